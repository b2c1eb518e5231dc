/*
 * Checks the frames that carry pictures and sound from the decoder side to delivery, and the pool
 * that hands them out. Small buffers with known numbers go in, and what comes out is compared
 * value by value, so that padding, clipping and reversal show in the result. Locks decide who may
 * use a frame: the pool hands out an unlocked one again, and a frame that only shows a sample's
 * buffer lets go of it at its last unlock.
 */
#include "engine/audio_frame.h"
#include "engine/frame_pool.h"
#include "engine/video_frame.h"
#include "memory/media_sample.h"
#include "tests/support/references.h"

#include <gmock/gmock.h>

#include <numeric>
#include <set>

using enum EngineFormatCode;
using testing::Each;
using testing::ElementsAre;

namespace
{

// Copies the buffer, so the result stays valid when the frame changes. Bytes at the end that do
// not fill a whole Value are left out.
template <class Value, class Frame>
std::vector<Value> ContentsOf(const Frame& frame)
{
    const auto* pValues = reinterpret_cast<const Value*>(frame.GetBuffer());
    return {pValues, pValues + frame.GetBufferSize() / sizeof(Value)};
}

template <class Value>
BYTE* BytesOf(std::vector<Value>& values)
{
    return reinterpret_cast<BYTE*>(values.data());
}

// The buffer is 8 bytes longer than the data, so a frame that took its size from the buffer would
// be found out. Attach takes over the reference that the new sample starts with.
CComPtr<IMediaSample> SampleOfLength(LONG length)
{
    CComPtr<IMediaSample> pSample;
    pSample.Attach(new MediaSample(length + 8));
    (void)pSample->SetActualDataLength(length);
    return pSample;
}

} // namespace

// A row is rounded up to a multiple of four: three Rgb24 pixels take 9 bytes and get 12, three
// Yuy2 pixels take 6 and get 8. Yv12 has 12 bits for a pixel, so 640 make 960 bytes. Rgb10Bit is
// accepted but gets no buffer.
TEST(VideoFrame, RowsArePaddedToFourBytes)
{
    const struct
    {
        EngineFormatCode format;
        UINT32 width;
        UINT32 stride;
    } cases[] = {{Rgb32BottomUp, 641, 2564}, {Yv12, 640, 960}, {Rgb24, 3, 12}, {Yuy2, 3, 8}, {Rgb10Bit, 8, 0}};
    for (const auto& [format, width, stride] : cases)
    {
        CNOX_Video_Frame frame;
        ASSERT_EQ(frame.Init(format, width, 6), S_OK);
        EXPECT_EQ(frame.GetStride(), stride);
        EXPECT_EQ(frame.GetBufferSize(), stride * 6);
        EXPECT_EQ(reinterpret_cast<UINT_PTR>(frame.GetBuffer()) % 32, 0u);
    }
}

// 2 by 3 and 3 by 2 pixels both take 24 bytes, so the contents stay; 3 by 3 takes 36 and gets a
// new, zeroed buffer. The last size is 65536 * 4 * 16384 = 2^32 bytes, which would wrap to 0 in 32
// bits.
TEST(VideoFrame, KeepsItsBufferWhileTheSizeStays)
{
    CNOX_Video_Frame frame;
    ASSERT_EQ(frame.Init(Rgb32TopDown, 2, 3), S_OK);
    ASSERT_EQ(frame.Fill(RGB(0, 0, 7)), S_OK);
    ASSERT_EQ(frame.Init(Rgb32TopDown, 3, 2), S_OK);
    EXPECT_THAT(ContentsOf<UINT32>(frame), Each(7u));
    ASSERT_EQ(frame.Init(Rgb32TopDown, 3, 3), S_OK);
    EXPECT_THAT(ContentsOf<UINT32>(frame), Each(0u));
    EXPECT_EQ(frame.Init(Rgb32TopDown, 65536, 16384), E_OUTOFMEMORY);
}

// A COLORREF has red in its lowest byte and the pixel has blue there, so 0x332211 becomes
// 0x112233, while the top byte is kept. In the Ayuv pixel, Y, U and V follow below the top byte.
// Yuy2 is not filled: S_FALSE, and the zeros stay.
TEST(VideoFrame, FillsInItsOwnFormat)
{
    const struct
    {
        EngineFormatCode format;
        COLORREF color;
        HRESULT hr;
        UINT32 pixel;
    } cases[] = {{Rgb32TopDown, 0x80332211, S_OK, 0x80112233},
                 {Ayuv, RGB(0, 0, 255), S_OK, 40 << 16 | 239 << 8 | 109},
                 {Yuy2, RGB(0, 0, 255), S_FALSE, 0}};
    for (const auto& [format, color, hr, pixel] : cases)
    {
        CNOX_Video_Frame frame;
        ASSERT_EQ(frame.Init(format, 7, 2), S_OK);
        EXPECT_EQ(frame.Fill(color), hr);
        EXPECT_THAT(ContentsOf<UINT32>(frame), Each(pixel));
    }
}

TEST(VideoFrame, CopiesRowByRow)
{
    // Rows lie 12 bytes apart; the 99s are padding and must not get into the frame.
    std::vector<UINT32> source = {1, 2, 99, 3, 4, 99};
    CNOX_Video_Frame frame;
    EXPECT_EQ(frame.CopyFrom(BytesOf(source), Ayuv, 0, 0, 0), E_POINTER);
    ASSERT_EQ(frame.Init(Ayuv, 2, 2), S_OK);
    EXPECT_EQ(frame.CopyFrom(BytesOf(source), Ayuv, 3, 2, 0), E_INVALIDARG);
    ASSERT_EQ(frame.CopyFrom(BytesOf(source), Ayuv, 2, 2, 12), S_OK);

    // The nines show what CopyTo leaves alone. Zero for width or height means the whole frame,
    // larger values are cut to it, and a stride of zero packs the rows. A stride of 4 cannot hold
    // a row of 8 bytes, so only stride times height, 8 bytes, is cleared.
    const struct
    {
        UINT32 width, height, stride;
        std::vector<UINT32> expected;
    } cases[] = {{0, 0, 0, {1, 2, 3, 4, 9, 9}},
                 {5, 5, 12, {1, 2, 9, 3, 4, 9}},
                 {1, 2, 0, {1, 3, 9, 9, 9, 9}},
                 {2, 1, 0, {1, 2, 9, 9, 9, 9}},
                 {2, 2, 4, {0, 0, 9, 9, 9, 9}}};
    for (const auto& [width, height, stride, expected] : cases)
    {
        std::vector<UINT32> target(6, 9);
        EXPECT_EQ(frame.CopyTo(BytesOf(target), Ayuv, width, height, stride), S_OK);
        EXPECT_EQ(target, expected);
    }
}

// Lock tells whether the frame was locked before. After two locks, the first Unlock reports that
// one is left, the second that the frame is free, and the third fails.
TEST(VideoFrame, RefusesTimesThatRunBackwardsAndAnUnlockTooMany)
{
    CNOX_Video_Frame frame;
    EXPECT_EQ(frame.SetTime(5, 4), E_INVALIDARG);
    EXPECT_EQ(frame.GetTimes(), (TimeSpan{-1, -1}));
    EXPECT_FALSE(frame.Lock());
    EXPECT_TRUE(frame.Lock());
    for (const HRESULT hr : {S_FALSE, S_OK, E_FAIL})
        EXPECT_EQ(frame.Unlock(), hr);
}

TEST(VideoFrame, HoldsASampleUntilItIsReleased)
{
    const auto pSample = SampleOfLength(24);
    CNOX_Video_Frame_MediaSample frame;
    CComPtr<IMediaSample> pHeld;
    ASSERT_EQ(frame.SetMediaSample(pSample), S_OK);
    EXPECT_EQ(frame.GetBufferSize(), 24u);
    EXPECT_EQ(frame.QueryMediaSample(&pHeld), S_OK);
    EXPECT_EQ(pHeld.Get(), pSample.Get());

    ASSERT_EQ(frame.ReleaseMediaSample(), S_OK);
    EXPECT_EQ(frame.QueryMediaSample(&pHeld), E_POINTER);
    // Only the test's own reference is left: the failed query also emptied pHeld.
    EXPECT_EQ(ReferencesOf(pSample), 1u);
}

TEST(InPlaceFrames, ShowASamplesBufferAndLetGoOfItAtTheLastUnlock)
{
    const auto pSample = SampleOfLength(24);
    BYTE* pData = nullptr;
    ASSERT_EQ(pSample->GetPointer(&pData), S_OK);
    std::iota(reinterpret_cast<UINT32*>(pData), reinterpret_cast<UINT32*>(pData + 24), 1);

    std::vector<UINT32> target(4);
    // Shows 2 by 2 pixels of a picture 3 wide, so the third number of each row is skipped. The
    // frames start out locked and give up their references at the last Unlock, so neither pointer
    // may be used after it.
    CNOX_Video_Frame* const pVideo = new CNOX_Video_Frame_InPlace(pSample, Ayuv, 2, 2, 3, 2);
    EXPECT_EQ(pVideo->CopyTo(BytesOf(target), Ayuv, 0, 0, 0), S_OK);
    EXPECT_THAT(target, ElementsAre(1, 2, 4, 5));
    EXPECT_EQ(pVideo->Fill(0), E_NOTIMPL);

    CNOX_Audio_Frame* const pAudio = new CNOX_Audio_Frame_InPlace(pSample, 2, 8000, 16, 6);
    EXPECT_THAT(ContentsOf<UINT32>(*pAudio), ElementsAre(1, 2, 3, 4, 5, 6));

    EXPECT_EQ(ReferencesOf(pSample), 3u);
    EXPECT_EQ(pVideo->Unlock(), S_OK);
    EXPECT_EQ(pAudio->Unlock(), S_OK);
    EXPECT_EQ(ReferencesOf(pSample), 1u);
}

// Silence is 0x80 in unsigned 8-bit sound and 0 in 16-bit. A last argument of 0 has the size
// computed, 2 * 1471 = 2942 bytes; otherwise it is the size itself, as 1471 16-bit stereo samples
// would take 5884.
TEST(AudioFrame, StartsSilent)
{
    CNOX_Audio_Frame frame;
    EXPECT_EQ(frame.Clear(), E_POINTER);
    ASSERT_EQ(frame.Init(2, 44100, 8, 1471, 0), S_OK);
    EXPECT_EQ(ContentsOf<BYTE>(frame), std::vector<BYTE>(2942, 0x80));
    ASSERT_EQ(frame.Init(2, 44100, 16, 1471, 2942), S_OK);
    EXPECT_EQ(ContentsOf<BYTE>(frame), std::vector<BYTE>(2942, 0));
}

// Of the 14 bytes, 12 make three whole sample frames; the half one at the end is dropped. The
// buffer, set up for a single frame, has to grow.
TEST(AudioFrame, ReversesSampleFramesButNotTheirChannels)
{
    std::vector<WORD> source = {0x100, 0x101, 0x200, 0x201, 0x300, 0x301, 0x400};
    CNOX_Audio_Frame frame;
    ASSERT_EQ(frame.Init(2, 44100, 16, 1, 0), S_OK);
    ASSERT_EQ(frame.SetReversedData(BytesOf(source), 14), S_OK);

    std::vector<WORD> target(7);
    ASSERT_EQ(frame.Read(BytesOf(target), 14, 0, 0), S_OK);
    EXPECT_THAT(target, ElementsAre(0x300, 0x301, 0x200, 0x201, 0x100, 0x101, 0));
}

TEST(AudioFrame, IsReadInPieces)
{
    std::vector<BYTE> source = {8, 7, 6, 5, 4, 3, 2, 1}, target(3);
    CNOX_Audio_Frame frame;
    ASSERT_EQ(frame.Init(1, 8000, 8, 100, 0), S_OK);
    ASSERT_EQ(frame.SetReversedData(source.data(), 8), S_OK);

    // Each read moves on only by the bytes it copied, not by the offset. After 1, 2, 3, an offset
    // of 1 skips the 4, and a reserve of 2 holds back 7 and 8, so 5 and 6 are read; the position
    // is then 3 + 2 = 5, and the next read starts at 6. An offset of 2 with a reserve of UINT_MAX
    // would wrap to 1 if added in 32 bits, and has to fail.
    const struct
    {
        UINT32 offset, reserve;
        HRESULT hr;
        std::vector<BYTE> read;
    } steps[] = {{0, 0, S_OK, {1, 2, 3}}, {0, 6, E_FAIL, {0, 0, 0}}, {2, UINT_MAX, E_FAIL, {0, 0, 0}},
                 {1, 2, S_OK, {5, 6, 0}}, {0, 0, S_OK, {6, 7, 8}},   {0, 0, E_FAIL, {0, 0, 0}}};
    for (const auto& [offset, reserve, hr, read] : steps)
    {
        std::ranges::fill(target, 0);
        EXPECT_EQ(frame.Read(target.data(), 3, offset, reserve), hr);
        EXPECT_EQ(target, read);
    }

    // Unlike a video frame, an audio frame takes only one lock. Once locked, it can be read from
    // its beginning again.
    EXPECT_EQ(frame.Lock(), S_OK);
    EXPECT_EQ(frame.Lock(), E_FAIL);
    EXPECT_EQ(frame.GetRemaining(), 8u);
}

TEST(FramePool, GrowsOnlyWhenAllFramesAreTaken)
{
    HRESULT hrInit = S_OK;
    const auto init = [&](CNOX_Audio_Frame&) { return hrInit; };
    CFramePool<CNOX_Audio_Frame> pool;
    ASSERT_EQ(pool.Fill(init), S_OK);

    std::set<CNOX_Audio_Frame*> taken;
    for (int i = 0; i < 5; ++i)
        taken.insert(pool.Take(init));
    EXPECT_EQ(taken.size(), 5u);

    // From here a new frame cannot be set up, so Take succeeds only by handing out an unlocked one
    // again.
    hrInit = E_OUTOFMEMORY;
    EXPECT_EQ(pool.Take(init), nullptr);
    ASSERT_EQ((*taken.begin())->Unlock(), S_OK);
    EXPECT_EQ(pool.Take(init), *taken.begin());
}
