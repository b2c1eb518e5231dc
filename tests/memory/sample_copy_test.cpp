/*
 * Checks how samples are cloned and copied: as plain bytes, as pictures between memory layouts,
 * and to, from and between textures. CpuSample supplies samples in system memory and TextureCopy
 * supplies samples over textures. Pixels are small numbers, mostly with 9 for places a copy must
 * leave alone, so the expected contents can be read row by row. The failing calls are checked for
 * what they leave untouched as well as for their result.
 */
#include "memory/sample_copy.h"

#include "gpu/dxgi_sample.h"
#include "memory/media_sample.h"
#include "memory/picture_copy.h"
#include "memory/sample_texture.h"
#include "tests/support/fake_memory_manager.h"
#include "tests/support/media_types.h"

#include <gmock/gmock.h>

#include <mfapi.h>

#include <future>
#include <numeric>

namespace
{

using testing::ElementsAre;
using Pixels = std::vector<UINT32>;

// A sample in CPU memory that answers IMediaSample2. Its buffer ends where memory ends.
class CpuSample : public CMediaSample
{
public:
    explicit CpuSample(const Pixels& pixels) : CMediaSample(nullptr, nullptr), m_count(pixels.size())
    {
        // Commits the first half of the reserved pages. The second half stays without memory, so
        // an access just past the last pixel faults instead of going unnoticed.
        auto* pPage = static_cast<UINT32*>(VirtualAlloc(m_pPages.get(), kRoom, MEM_COMMIT, PAGE_READWRITE));
        // Counts in pixels: 65536 / 4 = 16384 fit, and three pixels start at index 16381. More
        // than 16384 would start before the page.
        m_pPixels = pPage + kRoom / 4 - m_count;
        std::ranges::copy(pixels, m_pPixels);
        SetPointer(reinterpret_cast<BYTE*>(m_pPixels), static_cast<LONG>(4 * m_count));
        AddRef(); // Never goes back to an allocator.
    }

    // Returns the whole buffer whatever the actual data length is, so bytes beyond the copied part
    // can be checked too.
    Pixels Read() const { return {m_pPixels, m_pPixels + m_count}; }

private:
    static constexpr size_t kRoom = 65536;
    const VirtualMemory m_pPages = AllocateVirtualMemory(2 * kRoom, MEM_RESERVE);
    const size_t m_count;
    UINT32* m_pPixels;
};

void SetAllProperties(IMediaSample* pSample)
{
    // Four different times, so that a start and a stop, or the two kinds of time, cannot be mixed
    // up unseen.
    REFERENCE_TIME times[] = {10, 20, 30, 45};
    CMediaType type = PcmType(1, 8000);
    pSample->SetTime(&times[0], &times[1]);
    pSample->SetMediaTime(&times[2], &times[3]);
    pSample->SetMediaType(&type);
    pSample->SetDiscontinuity(TRUE);
    pSample->SetPreroll(TRUE);
    pSample->SetSyncPoint(TRUE);
}

std::string PropertiesOf(IMediaSample* pSample)
{
    std::ostringstream text;
    REFERENCE_TIME tStart = 0;
    REFERENCE_TIME tStop = 0;
    MediaTypePtr pType;
    // Compared with S_OK because IMediaSample also has success codes for an absent value, such as
    // S_FALSE for no media type, which SUCCEEDED would let through.
    if (pSample->GetTime(&tStart, &tStop) == S_OK)
        text << "time " << tStart << "-" << tStop << ";";
    if (pSample->GetMediaTime(&tStart, &tStop) == S_OK)
        text << "media " << tStart << "-" << tStop << ";";
    if (pSample->GetMediaType(&pType) == S_OK)
        text << "type " << FormatBlockAs<WAVEFORMAT>(*pType)->nSamplesPerSec << ";";
    text << (pSample->IsDiscontinuity() == S_OK ? "D" : "") << (pSample->IsPreroll() == S_OK ? "P" : "")
         << (pSample->IsSyncPoint() == S_OK ? "S" : "");
    return text.str();
}

const std::string kAllProperties = "time 10-20;media 30-45;type 8000;DPS";

TEST(CloneMediaSample, OwnsExactlyTheDataAndTheProperties)
{
    CComPtr<IMediaSample> pCopy;
    {
        // The source is gone before the clone is examined, so the clone cannot still point into
        // it.
        CpuSample source({1, 2, 3});
        source.SetActualDataLength(0);
        EXPECT_EQ(CloneMediaSample(&source, &pCopy), E_INVALIDARG);
        // Two of the three pixels count as data. The clone gets 8 bytes and not the 12 of the
        // buffer, and the third pixel of the target below stays 0.
        source.SetActualDataLength(8);
        SetAllProperties(&source);
        ASSERT_EQ(CloneMediaSample(&source, &pCopy), S_OK);
    }
    EXPECT_EQ(pCopy->GetSize(), 8);
    EXPECT_EQ(PropertiesOf(pCopy), kAllProperties);
    EXPECT_FALSE(QueryAs<IMediaSample2>(pCopy));
    EXPECT_EQ(QueryAs<IMediaSample>(pCopy), pCopy);
    CpuSample target({0, 0, 0});
    ASSERT_EQ(CopySample(&target, pCopy, FALSE), S_OK);
    EXPECT_THAT(target.Read(), ElementsAre(1, 2, 0));
    EXPECT_EQ(target.GetActualDataLength(), 8);
    EXPECT_EQ(PropertiesOf(&target), "");
}

TEST(CopySample, ReplacesEveryProperty)
{
    CpuSample source(Pixels{1});
    REFERENCE_TIME tStart = 5;
    // A start without a stop. The copy ends one unit after its start, which gives the 5-6 expected
    // below.
    source.SetTime(&tStart, nullptr);
    source.SetPreroll(TRUE);
    const DWORD record[] = {8, 0x44}; // Its size, and the type-specific flags.
    source.SetProperties(sizeof(record), reinterpret_cast<const BYTE*>(record));

    CpuSample target({0, 0});
    CComPtr<IMediaSample> pWithoutRecord;
    pWithoutRecord.Attach(new MediaSample(8));
    for (IMediaSample* pTarget : {static_cast<IMediaSample*>(&target), pWithoutRecord.Get()})
    {
        // Filled first, so that the media time, the type and the flags that the source lacks must
        // be cleared and not just left alone.
        SetAllProperties(pTarget);
        ASSERT_EQ(CopySample(pTarget, &source, TRUE), S_OK);
        EXPECT_EQ(PropertiesOf(pTarget), "time 5-6;P");
    }
    DWORD copied[2] = {};
    // The size passed in limits the answer to the first two fields of the record.
    target.GetProperties(sizeof(copied), reinterpret_cast<BYTE*>(copied));
    EXPECT_THAT(copied, testing::ElementsAreArray(record));
}

TEST(CopySample, FailsAndChangesNothingWhenItCannotCopy)
{
    CpuSample source({1, 2, 3});
    SetAllProperties(&source);
    CpuSample target({7, 7});
    EXPECT_EQ(CopySample(&target, nullptr, TRUE), E_INVALIDARG);
    EXPECT_EQ(CopySample(&target, &source, TRUE), VFW_E_BUFFER_OVERFLOW);
    // Four bytes would fit into the target, so now it is the missing pointer that makes the copy
    // fail.
    source.SetPointer(nullptr, 4);
    EXPECT_EQ(CopySample(&target, &source, TRUE), E_POINTER);
    EXPECT_THAT(target.Read(), ElementsAre(7, 7));
    EXPECT_EQ(target.GetActualDataLength(), 8);
    EXPECT_EQ(PropertiesOf(&target), "");
}

CMediaType WithRectangles(RECT source, RECT target)
{
    // The bitmap behind the rectangles is 16 pixels wide, which makes rows of 64 bytes, and has 10
    // rows from the top down.
    CMediaType type = VideoType(MEDIASUBTYPE_RGB32, 16, -10);
    FormatBlockAs<VIDEOINFOHEADER>(type)->rcSource = source;
    FormatBlockAs<VIDEOINFOHEADER>(type)->rcTarget = target;
    return type;
}

TEST(PictureLayout, FollowsTheMediaType)
{
    CMediaType accelerated = VideoType(MEDIASUBTYPE_A2B10G10R10, 5, 4, 1, true);
    FormatBlockAs<VIDEOINFOHEADER2>(accelerated)->bmiHeader.biCompression = MAKEFOURCC('d', 'x', 'v', 'a');
    CMediaType cut = VideoType(MEDIASUBTYPE_RGB32, 5, 4);
    // One byte short of its format structure, so nothing can be read from it and the layout stays
    // empty.
    --cut.cbFormat;
    // A layout holds the bytes and rows of the picture, the bytes and rows of the bitmap, and
    // whether the bottom row comes first. Five RGB24 pixels take 15 bytes in a row of 16; five
    // YUY2 pixels need three pairs, 12 bytes. A positive height means bottom-up for RGB but not
    // for YUY2. A width of 0x4000'0001 is refused, as its row of 0x1'0000'0004 bytes would wrap to
    // 4.
    const std::pair<CMediaType, PictureLayout> cases[] = {
        {VideoType(MEDIASUBTYPE_RGB32, 5, 4), {20, 4, 20, 4, true}},
        {VideoType(MEDIASUBTYPE_RGB24, 5, -4), {15, 4, 16, 4, false}},
        {VideoType(MEDIASUBTYPE_YUY2, 6, 4), {12, 4, 12, 4, false}},
        {VideoType(MEDIASUBTYPE_YUY2, 5, -4), {12, 4, 12, 4, false}},
        {accelerated, {20, 4, 20, 4, true}},
        {WithRectangles({0, 0, 12, 8}, {0, 0, 10, 6}), {48, 8, 64, 10, false}},
        {WithRectangles({0, 0, 16, 10}, {0, 0, 10, 10}), {40, 10, 64, 10, false}},
        {WithRectangles({}, {0, 0, 99, 6}), {64, 6, 64, 10, false}},
        {VideoType(MEDIASUBTYPE_YV12, 16, 10), {}},
        {VideoType(MEDIASUBTYPE_RGB32, 16, 0), {}},
        {VideoType(MEDIASUBTYPE_RGB32, 0x4000'0001, 2), {}},
        {cut, {}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(PictureLayoutOf(c.first), c.second) << "case " << &c - cases;

    // A picture at an offset is read from the top left of its bitmap to its own far corner, the size that the output
    // is given, so that it keeps its place there.
    const std::tuple<CMediaType, PictureLayout, std::pair<LONG, LONG>> placed[] = {
        {WithRectangles({0, 4, 16, 10}, {0, 4, 16, 10}), {64, 10, 64, 10, false}, {0, 4}},
        {WithRectangles({2, 0, 12, 8}, {}), {48, 8, 64, 10, false}, {2, 0}},
        {WithRectangles({0, 0, 16, 10}, {3, 1, 10, 10}), {40, 10, 64, 10, false}, {3, 1}},
        {WithRectangles({}, {}), {64, 10, 64, 10, false}, {0, 0}},
    };
    for (const auto& onePlace : placed)
    {
        SCOPED_TRACE(&onePlace - placed);
        const auto& [type, layout, place] = onePlace;
        EXPECT_EQ(PictureLayoutOf(type), layout);
        const POINT corner = PicturePlaceOf(type);
        EXPECT_EQ(std::pair(corner.x, corner.y), place);
    }
}

TEST(CopySamplePicture, KeepsThePictureWhateverTheStrideAndOrientation)
{
    // The picture is 1 2 over 3 4; 9 is not part of it.
    const struct
    {
        PictureLayout layout;
        Pixels pixels;
    } forms[] = {
        {{8, 2, 8, 2, false}, {1, 2, 3, 4}},       {{8, 2, 8, 2, true}, {3, 4, 1, 2}},
        {{8, 2, 8, 3, true}, {9, 9, 3, 4, 1, 2}},  {{8, 2, 12, 3, false}, {1, 2, 9, 3, 4, 9, 9, 9, 9}},
        {{8, 2, 12, 2, true}, {3, 4, 9, 1, 2, 9}},
    };
    for (const auto& from : forms)
    {
        for (const auto& to : forms)
        {
            SCOPED_TRACE(testing::Message() << &from - forms << " to " << &to - forms);
            CpuSample source(from.pixels);
            // Filled with 9, so the comparison also shows that the padding and the spare rows were
            // not written.
            CpuSample target(Pixels(to.pixels.size(), 9));
            // Starts at 0 so that the copy has to set the length itself, to the whole buffer.
            target.SetActualDataLength(0);
            ASSERT_EQ(CopySamplePicture(&target, to.layout, &source, from.layout), S_OK);
            EXPECT_EQ(target.Read(), to.pixels);
            EXPECT_EQ(target.GetActualDataLength(), target.GetSize());
        }
    }
}

TEST(CopySamplePicture, CopiesWhatBothPicturesHaveAndNoMoreThanTheSamplesHold)
{
    // One pixel by three rows, stored bottom-up, so the source 3 2 1 reads 1 2 3 from the top. The
    // other picture is two pixels by two rows. They share one column and two rows, which puts 1
    // and 2 at the row starts of the target.
    const PictureLayout tall = {4, 3, 4, 3, true};
    const PictureLayout wide = {8, 2, 8, 2, false};
    CpuSample source({3, 2, 1});
    CpuSample target({9, 9, 9, 9});
    // The whole bitmap has to fit, not just the picture: three rows of 8 bytes are 24, and the
    // target has 16.
    EXPECT_EQ(CopySamplePicture(&target, {8, 2, 8, 3}, &source, tall), VFW_E_BUFFER_OVERFLOW);
    EXPECT_EQ(CopySamplePicture(&target, wide, &source, {}), E_INVALIDARG);
    EXPECT_EQ(CopySamplePicture(&target, wide, nullptr, tall), E_POINTER);
    // One byte less than the 3 * 4 that the layout needs. The actual data length is what counts,
    // though the buffer still holds 12.
    source.SetActualDataLength(11);
    EXPECT_EQ(CopySamplePicture(&target, wide, &source, tall), VFW_E_BUFFER_UNDERFLOW);
    EXPECT_THAT(target.Read(), testing::Each(9));

    source.SetActualDataLength(12);
    ASSERT_EQ(CopySamplePicture(&target, wide, &source, tall), S_OK);
    EXPECT_THAT(target.Read(), ElementsAre(1, 9, 2, 9));
}

// Supplies samples whose picture lies in a texture, either one of their own or one slice of a
// given texture.
class TextureCopy : public testing::Test
{
protected:
    // The sample outlives its allocator's commit.
    CComPtr<IMediaSample> TextureSample(UINT32 width, UINT32 height, DXGI_FORMAT format = DXGI_FORMAT_B8G8R8A8_UNORM)
    {
        const auto pAllocator = gpu.CreateAllocator(memory, {format, width, height, 4 * width}, 1);
        CComPtr<IMediaSample> pSample;
        EXPECT_EQ(pAllocator->GetBuffer(&pSample, nullptr, nullptr, AM_GBF_NOWAIT), S_OK);
        pAllocator->Decommit();
        return pSample;
    }

    CComPtr<IMediaSample> SampleOver(ID3D11Texture2D* pTexture, UINT subresource)
    {
        CComPtr<IMFMediaBuffer> pBuffer;
        EXPECT_EQ(MFCreateDXGISurfaceBuffer(IID_ID3D11Texture2D, pTexture, subresource, FALSE, &pBuffer), S_OK);
        // Takes an ordinary texture sample as the carrier and replaces its 1 by 1 texture with the
        // chosen subresource.
        const auto pSample = TextureSample(1, 1);
        dynamic_cast<CMemDXGIMediaSample&>(*pSample).SetBuffer(pBuffer, 0);
        return pSample;
    }

    // Declared before memory, which is constructed from it and must be destroyed first.
    GpuDevice gpu;
    FakeMemoryManager memory{gpu};
};

TEST_F(TextureCopy, UploadsTheTopLeftOfAnyBitmap)
{
    const struct
    {
        bool bTopDown;
        UINT32 height;
        UINT32 stride;
        Pixels pixels;
    } cases[] = {
        {true, 2, 8, {1, 2, 3, 4}},
        {false, 2, 8, {3, 4, 1, 2}},
        {true, 3, 12, {1, 2, 9, 3, 4, 9, 9, 9, 9}},
        {false, 3, 12, {9, 9, 9, 3, 4, 9, 1, 2, 9}},
    };
    // Both formats have four bytes per pixel, and the values must arrive without any conversion.
    for (const DXGI_FORMAT format : {DXGI_FORMAT_B8G8R8A8_UNORM, DXGI_FORMAT_R10G10B10A2_UNORM})
    {
        for (const auto& c : cases)
        {
            const auto pTarget = TextureSample(2, 2, format);
            CpuSample source(c.pixels);
            ASSERT_EQ(CopySampleToTexture(pTarget, &source, c.bTopDown, 2, c.height, c.stride), S_OK);
            EXPECT_THAT(ReadTexture(GetSampleTexture(pTarget)), ElementsAre(1, 2, 3, 4)) << "case " << &c - cases;
        }
    }
}

TEST_F(TextureCopy, UploadsNoMoreThanTheSourceHolds)
{
    const auto pTarget = TextureSample(3, 3);
    CpuSample source({1, 2, 3, 4});
    // Needs 3 * 12 = 36 bytes and the next call 5 * 4 = 20, while the source holds 16.
    EXPECT_EQ(CopySampleToTexture(pTarget, &source, TRUE, 3, 3, 12), VFW_E_BUFFER_UNDERFLOW);
    EXPECT_EQ(CopySampleToTexture(pTarget, &source, FALSE, 1, 5, 4), VFW_E_BUFFER_UNDERFLOW);
    EXPECT_EQ(CopySampleToTexture(&source, &source, TRUE, 2, 2, 8), E_POINTER);
    ASSERT_EQ(CopySampleToTexture(pTarget, &source, TRUE, 2, 2, 8), S_OK);
    using testing::_;
    // The texture is larger than the upload, and nothing else was written to it, so the remaining
    // pixels may have any value.
    EXPECT_THAT(ReadTexture(GetSampleTexture(pTarget)), ElementsAre(1, 2, _, 3, 4, _, _, _, _));
}

TEST_F(TextureCopy, ReadsBackIntoTheTargetsLayout)
{
    const auto pSource = TextureSample(2, 2);
    FillTexture(GetSampleTexture(pSource), {1, 2, 3, 4});
    CpuSample target(Pixels(10, 9));
    // Two rows of 24 bytes are 48, more than the 40 of the target.
    EXPECT_EQ(CopyTextureToSample(&target, {8, 2, 24, 2}, pSource), VFW_E_BUFFER_OVERFLOW);
    EXPECT_EQ(CopyTextureToSample(&target, {8, 2, 8, 2}, &target), E_POINTER);
    EXPECT_EQ(CopyTextureToSample(&target, {8, 2, 8, 2}, TextureSample(2, 2, DXGI_FORMAT_R8_UNORM)), E_FAIL);
    // The layout describes three columns and rows, the texture has two. Its top row goes to the
    // last row in memory, and the first row, the third column and the tenth pixel, which lies
    // outside the layout, keep their 9. The length becomes 3 * 12 = 36.
    ASSERT_EQ(CopyTextureToSample(&target, {12, 3, 12, 3, true}, pSource), S_OK);
    EXPECT_THAT(target.Read(), ElementsAre(9, 9, 9, 3, 4, 9, 1, 2, 9, 9));
    EXPECT_EQ(target.GetActualDataLength(), 36);
}

TEST_F(TextureCopy, CopiesOnlyBetweenLikeTextures)
{
    const auto pSource = TextureSample(2, 1);
    FillTexture(GetSampleTexture(pSource), {1, 2});
    SetAllProperties(pSource);
    // These differ in width, height, format and, for the last, in the device that owns the
    // texture. Each must be refused before any property is copied.
    for (const auto& pUnlike : {TextureSample(3, 1), TextureSample(2, 2), TextureSample(2, 1, DXGI_FORMAT_R8_UNORM),
                                SampleOver(GpuDevice().CreateTexture(2, 1), 0)})
    {
        EXPECT_EQ(CopyTextureSample(pUnlike, pSource, TRUE), E_FAIL);
        EXPECT_EQ(PropertiesOf(pUnlike), "");
    }
    CpuSample plain({0, 0});
    EXPECT_TRUE(IsSystemMemorySample(&plain));
    EXPECT_EQ(CopyTextureSample(&plain, pSource, TRUE), E_POINTER);

    for (const BOOL bProperties : {FALSE, TRUE})
    {
        const auto pTarget = TextureSample(2, 1);
        ASSERT_EQ(CopyTextureSample(pTarget, pSource, bProperties), S_OK);
        EXPECT_THAT(ReadTexture(GetSampleTexture(pTarget)), ElementsAre(1, 2));
        EXPECT_EQ(PropertiesOf(pTarget), bProperties ? kAllProperties : "");
    }
}

TEST_F(TextureCopy, TakesTheSliceOfAnArrayThatTheSampleMeans)
{
    const auto pArray = gpu.CreateTexture(2, 1, DXGI_FORMAT_B8G8R8A8_UNORM, 2);
    FillTexture(pArray, {1, 2}, 0);
    FillTexture(pArray, {3, 4}, 1);
    const auto pTarget = TextureSample(2, 1);
    // The sample refers to subresource 1, the second slice. A copy that ignored the index would
    // bring 1 2.
    ASSERT_EQ(CopyTextureSample(pTarget, SampleOver(pArray, 1), FALSE), S_OK);
    EXPECT_THAT(ReadTexture(GetSampleTexture(pTarget)), ElementsAre(3, 4));
}

TEST_F(TextureCopy, TwoThreadsShareTheContext)
{
    // Sends pixels through two textures and back. Both threads do this on one device, whose
    // immediate context does not synchronise calls by itself, so a call that slips between the
    // steps of another would spoil a picture.
    const auto roundTrips = [](CComPtr<IMediaSample> pFirst, CComPtr<IMediaSample> pSecond, UINT32 seed)
    {
        Pixels pixels(64 * 64);
        for (UINT32 round = 0; round < 100; ++round)
        {
            std::iota(pixels.begin(), pixels.end(), seed + round);
            CpuSample source(pixels);
            CpuSample target(Pixels(pixels.size(), 0));
            ASSERT_EQ(CopySampleToTexture(pFirst, &source, TRUE, 64, 64, 256), S_OK);
            ASSERT_EQ(CopyTextureSample(pSecond, pFirst, FALSE), S_OK);
            ASSERT_EQ(CopyTextureToSample(&target, {256, 64, 256, 64}, pSecond), S_OK);
            ASSERT_EQ(target.Read(), pixels);
        }
    };
    const auto other = std::async(std::launch::async, roundTrips, TextureSample(64, 64), TextureSample(64, 64), 0);
    // The seed keeps the two value ranges apart: the other thread stays below 4195, so a pixel
    // that strays between threads is noticed. At the end the future waits for that thread before
    // the fixture and its device go.
    roundTrips(TextureSample(64, 64), TextureSample(64, 64), 0x1000'0000);
}

} // namespace
