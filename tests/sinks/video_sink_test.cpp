/*
 * Feeds a video sink through its input pin, as a decoder would, and checks which frames it stores,
 * how it describes them and which types it turns down. A typical test connects a type, starts the
 * sink, opens a time window with Begin and sends samples into it; the frames then come back latest
 * first, for backward playback. Where the bytes of a picture matter, PaintPicture numbers its
 * pixels and StoredPictures reads them back, so a wrong row offset or an overwritten buffer shows.
 * Some decoders here bring an allocator with one buffer, which forces the sink to copy. Where
 * cases loop over one sink, a flush or a disconnection parts them.
 */
#include "base/allocator.h"
#include "memory/sample_texture.h"
#include "sinks/video_input_pin.h"
#include "tests/sinks/fed_sink.h"
#include "tests/support/fake_memory_manager.h"
#include "tests/support/numbers.h"
#include "tests/support/references.h"
#include "tests/support/scripted_decoder.h"

#include <mferror.h>

using enum SinkPixelType;
using testing::FieldsAre;

namespace
{

// GoogleTest builds a new fixture for each test, so no format, segment or connection carries over
// from one test to the next.
class VideoSink : public testing::Test
{
protected:
    // Uses EXPECT because ASSERT cannot return from a function with a result. After a failure the
    // caller compares whatever the format then holds, so its own check is likely to fail too.
    SinkVideoFormat Format()
    {
        SinkVideoFormat format;
        EXPECT_EQ(sink->GetFormat(&format), S_OK);
        return format;
    }

    FedVideoSink sink;
};

// Takes the type by value, so a table can hold a damaged copy beside the intact original. A lambda
// passed here must not capture, or it would not convert to the function pointer.
CMediaType Changed(CMediaType type, void (*change)(CMediaType&))
{
    change(type);
    return type;
}

// The connected picture in rows of twice its width, in the header that also tells its aspect.
CMediaType Padded()
{
    // The bitmap is 16 pixels wide and the source rectangle keeps the left 8. At 4 bytes a pixel a
    // row takes 64 bytes, of which the first 32 are picture.
    CMediaType padded = VideoType(MEDIASUBTYPE_RGB32, 16, 4, 400'000, true);
    FormatBlockAs<VIDEOINFOHEADER2>(padded)->rcSource = {0, 0, 8, 4};
    return padded;
}

// Each pixel of the picture holds its frame's number and its place, wherever the type puts it; the rest is noise.
void PaintPicture(IMediaSample* pSample, const AM_MEDIA_TYPE& type, int number)
{
    const PictureLayout layout = PictureLayoutOf(type);
    BYTE* pData = nullptr;
    ASSERT_EQ(pSample->GetPointer(&pData), S_OK);
    // Checked before the fill, which writes the whole bitmap with its padding and would otherwise
    // run past a buffer meant for a smaller type.
    ASSERT_GE(pSample->GetSize(), LONG(layout.BitmapBytes()));
    // A reader that takes the wrong row length or start meets 0xEE bytes in place of a numbered
    // pixel.
    std::fill_n(pData, layout.BitmapBytes(), 0xEE);
    for (UINT32 row = 0; row < layout.rows; ++row)
    {
        for (UINT32 column = 0; column < layout.rowBytes / 4; ++column)
            reinterpret_cast<UINT32*>(pData + layout.RowOffset(row))[column] = NumberedPixel(number, row, column);
    }
    // The length covers the padding too. PictureNumber compares it with the end of the picture, so
    // a length left over from an earlier use of the sample could hide the frame.
    ASSERT_EQ(pSample->SetActualDataLength(LONG(layout.BitmapBytes())), S_OK);
}

// The number of a picture read as the type says, or kUnreadable.
int PictureNumber(IMediaSample* pSample, const AM_MEDIA_TYPE& type)
{
    const PictureLayout layout = PictureLayoutOf(type);
    BYTE* pData = nullptr;
    // Validity is tested before PictureEnd is used, and the length before a pixel is read. The
    // picture's own end is enough here; padding after it may be absent.
    if (FAILED(pSample->GetPointer(&pData)) || !layout.IsValid() ||
        pSample->GetActualDataLength() < LONG(layout.PictureEnd()))
        return kUnreadable;
    // The first pixel gives the number once its low eight bits are shifted out. The loop then
    // holds the whole picture to it, so a buffer that mixes two frames is unreadable rather than
    // half right.
    const int number = *reinterpret_cast<const UINT32*>(pData + layout.RowOffset(0)) >> 8;
    for (UINT32 row = 0; row < layout.rows; ++row)
    {
        for (UINT32 column = 0; column < layout.rowBytes / 4; ++column)
        {
            if (reinterpret_cast<const UINT32*>(pData + layout.RowOffset(row))[column] !=
                NumberedPixel(number, row, column))
                return kUnreadable;
        }
    }
    return number;
}

// Takes the stored pictures, as the engine reads them: by the type that a frame carries, else by the connected one.
std::vector<int> StoredPictures(FedVideoSink& sink, const AM_MEDIA_TYPE& connected)
{
    std::vector<int> stored;
    while (!sink->IsEmpty())
    {
        // Taking removes the frame from the sink, so the loop ends and a second call would find
        // nothing. The sample is held until its picture has been read.
        const CComPtr<IMediaSample> pSample = sink.Take();
        MediaTypePtr pType;
        // A sample without a type of its own answers S_FALSE, which SUCCEEDED would let through.
        // Its picture is then read by the connected type.
        const bool bTyped = pSample->GetMediaType(&pType) == S_OK && pType;
        stored.push_back(PictureNumber(pSample, bTyped ? *pType : connected));
    }
    return stored;
}

// An allocator of one committed buffer in system memory, as a decoder may keep. The caller decommits it.
CComPtr<IMemAllocator> OneBufferOf(LONG size)
{
    CComPtr<IMemAllocator> pAllocator;
    EXPECT_EQ(CreateMemoryAllocator(&pAllocator), S_OK);
    // One buffer of the given size, alignment 1, no prefix. While somebody holds that one sample,
    // a GetBuffer that does not wait fails, which is how the tests notice a sink that keeps it.
    ALLOCATOR_PROPERTIES wanted = {1, size, 1, 0}, actual = {};
    EXPECT_EQ(pAllocator->SetProperties(&wanted, &actual), S_OK);
    // GetBuffer fails on an allocator that is not committed, and the tests call it directly.
    EXPECT_EQ(pAllocator->Commit(), S_OK);
    return pAllocator;
}

} // namespace

TEST_F(VideoSink, AcceptsWhatItCanHoldAndWasAskedFor)
{
    const auto rgb = VideoType(MEDIASUBTYPE_RGB32, 8, -4), yuy2 = VideoType(MEDIASUBTYPE_YUY2, 8, 4);
    const auto tenBit = VideoType(MEDIASUBTYPE_A2B10G10R10, 8, 4);
    // A default request leaves size and pixel type open, yet ten-bit colour has to be asked for;
    // that request still admits RGB32. Asking for bottom-up RGB32 does not rule out the top-down
    // type used here. YUY2 shares its colour between two pixels, so a width of 7 is refused. The
    // last two rows are a format block one byte short and a frame time of 101 seconds.
    const struct
    {
        SinkVideoFormat requested;
        CMediaType type;
        bool bAccepted;
    } cases[] = {
        {{}, yuy2, true},
        {{}, VideoType(MEDIASUBTYPE_YUY2, 7, 4), false},
        {{}, tenBit, false},
        {{.pixelType = Yv12}, VideoType(MEDIASUBTYPE_YV12, 8, 4), false},
        {{.pixelType = Yuy2}, rgb, false},
        {{.pixelType = Rgb32BottomUp}, rgb, true},
        {{.pixelType = Rgb10Bit}, tenBit, true},
        {{.pixelType = Rgb10Bit}, rgb, true},
        {{.width = 8, .height = 4}, rgb, true},
        {{.width = 8, .height = 6}, rgb, false},
        {{}, PcmType(), false},
        {{}, Changed(rgb, [](CMediaType& type) { type.cbFormat -= 1; }), false},
        {{}, VideoType(MEDIASUBTYPE_RGB32, 8, 4, 101 * kUnitsPerSecond), false},
    };
    int index = 0;
    for (const auto& [requested, type, bAccepted] : cases)
    {
        SCOPED_TRACE(index++);
        ASSERT_EQ(sink->SetFormat(&requested), S_OK);
        // Calling the pin directly skips the negotiation between the pins, so the answer concerns
        // exactly this type and no substitute.
        EXPECT_EQ(SUCCEEDED(sink.pInput->ReceiveConnection(sink.pOutput, &type)), bAccepted);
        EXPECT_EQ(sink.pInput->IsConnected(), bAccepted);
        // Runs after a refusal as well, so that the next case meets an unconnected pin whatever
        // happened in this one.
        sink.Disconnect();
    }
}

TEST_F(VideoSink, ReportsTheConnectedFormatAndSizesItsListsByIt)
{
    EXPECT_EQ(sink->SetListCount(3), S_OK);
    EXPECT_EQ(sink.Capacity(), 90u);
    ASSERT_EQ(sink.Connect(VideoType(MEDIASUBTYPE_RGB32, 3840, -2160, 333'667)), S_OK);
    // The negative height comes back as a positive size and a top-down pixel type. The rate is in
    // hundredths: 10,000,000 / 333,667 is 29.97, hence 2997.
    EXPECT_THAT(Format(), FieldsAre(32, 3840, 2160, 3840, 2160, 2997, Rgb32TopDown, SinkInterlaceMode::Progressive));
    EXPECT_EQ(sink.Capacity(), 22u);
    // Three lists share 22 frames, so one gets 7. The length is counted at 30 frames a second: 7 /
    // 30 s is 2,333,333 units, whereas 7 times the connected frame time would be 2,335,669.
    EXPECT_EQ(sink->GetSegmentLength(0), 2'333'333);
    // The same call gave S_OK before the connection. S_FALSE is a success code too, so the exact
    // value is compared.
    EXPECT_EQ(sink->SetListCount(3), S_FALSE);

    const CMediaType other = FedVideoSink::UsualType();
    EXPECT_EQ(sink.pInput->ReceiveConnection(sink.pOutput, &other), VFW_E_ALREADY_CONNECTED);
    sink.Disconnect();

    CMediaType cropped = VideoType(MEDIASUBTYPE_YUY2, 1920, 1088, 0);
    // The last 8 rows are padding. The format must report 1080 visible rows but keep the bitmap's
    // 1088, and a frame time of 0 must come out as 3000 rather than divide by zero.
    FormatBlockAs<VIDEOINFOHEADER>(cropped)->rcSource = {0, 0, 1920, 1080};
    ASSERT_EQ(sink.Connect(cropped), S_OK);
    EXPECT_THAT(Format(), FieldsAre(32, 1920, 1080, 1920, 1088, 3000, Yuy2, SinkInterlaceMode::Progressive));
}

TEST_F(VideoSink, StoresTheFramesOfItsWindow)
{
    // The usual frame lasts 40 ms. A frame without length gets that much after its start, 120 to
    // 160 ms, and a trimmed one is extended backwards from its end, 110 to 120 ms becoming 80 to
    // 120 ms. A frame that starts at the stop is left out, except that an empty window still
    // yields one. The frame that ends where the window starts is kept as pre-roll, but not when it
    // lies before time 0.
    const struct
    {
        const char* szName;
        TimeSpan window;
        Spans sent;
        Spans stored;
        // In these cases it is the lower of the window's start and the first time sent. A frame
        // that is not stored counts as well: the one at -40 ms sets it.
        REFERENCE_TIME tEarliest;
    } cases[] = {
        {"pre-roll", {100_ms, 130_ms}, {{60_ms, 100_ms}, {100_ms, 140_ms}}, {{100_ms, 140_ms}, {60_ms, 100_ms}}, 60_ms},
        {"late, then past the stop",
         {100_ms, 200_ms},
         {{120_ms, 160_ms}, {200_ms, 240_ms}},
         {{120_ms, 160_ms}},
         100_ms},
        {"no length", {100_ms, 150_ms}, {{120_ms, 120_ms}}, {{120_ms, 160_ms}}, 100_ms},
        {"trimmed", {110_ms, 120_ms}, {{110_ms, 120_ms}}, {{80_ms, 120_ms}}, 110_ms},
        {"before the file", {0, 40_ms}, {{-40_ms, 0}, {0, 40_ms}}, {{0, 40_ms}}, -40_ms},
        {"empty window", {80_ms, 80_ms}, {{80_ms, 120_ms}}, {{80_ms, 120_ms}}, 80_ms},
    };
    sink.Start();
    for (const auto& [szName, window, sent, stored, tEarliest] : cases)
    {
        SCOPED_TRACE(szName);
        // Empties the lists and ends the previous segment while the sink keeps running; otherwise
        // Drain would also return frames of the case before.
        ASSERT_EQ(sink->Flush(), S_OK);
        sink.Begin(window);
        for (const TimeSpan times : sent)
            ASSERT_EQ(sink.Send(times), S_OK);
        EXPECT_EQ(sink.Drain(), stored);
        EXPECT_EQ(sink.Earliest(), tEarliest);
        // A time passed in that is already lower comes back unchanged.
        EXPECT_EQ(sink.Earliest(-1000_ms), -1000_ms);
    }
}

TEST_F(VideoSink, KeepsShortFramesInOrderAcrossABorder)
{
    sink.Start();
    // For backward playback the later window is filled first. The second one ends at 110 ms, where
    // this one begins.
    sink.Begin({110_ms, 165_ms});
    for (const TimeSpan times : Spans{{110_ms, 115_ms}, {115_ms, 140_ms}, {140_ms, 165_ms}})
        ASSERT_EQ(sink.Send(times), S_OK);
    sink.Begin({50_ms, 110_ms});
    for (const TimeSpan times : Spans{{50_ms, 80_ms}, {80_ms, 90_ms}, {90_ms, 115_ms}})
        ASSERT_EQ(sink.Send(times), S_OK);

    // The trimmed frame is not moved before the one at 80 ms, and that one is not stretched.
    const Spans stored = sink.Drain();
    // Six frames are sent. The one from 90 to 115 ms reaches over the border into time that the
    // later list already covers, so five remain.
    ASSERT_EQ(stored.size(), 5u);
    // Extended backwards to the usual 40 ms, this frame would start at 75 ms and so sort before
    // the one at 80 ms.
    EXPECT_EQ(stored[2], (TimeSpan{110_ms, 115_ms}));
    EXPECT_EQ(stored[3], (TimeSpan{80_ms, 90_ms}));
}

TEST_F(VideoSink, AStreamThatStartsAwayFromTheWindowGivesOneFrame)
{
    // The offset may be anything from -100 ms to 0. One unit of 100 ns beyond either end makes the
    // segment ready after a single frame, although its window is a second long. The final 0 shows
    // that the shortened state does not outlast a flush.
    sink.Start();
    for (const auto& [tMissedBy, bOneFrame] :
         {std::pair{0_ms, false}, {-100_ms, false}, {-100_ms - 1, true}, {1, true}, {0_ms, false}})
    {
        ASSERT_EQ(sink->Flush(), S_OK);
        sink.Begin({1000_ms, 2000_ms}, tMissedBy);
        ASSERT_EQ(sink.Send({1200_ms, 1240_ms}), S_OK);
        EXPECT_EQ(sink->HasReadyFrames(), bOneFrame) << tMissedBy;
    }
}

TEST_F(VideoSink, ALateAnnouncementOfAnAbortedSegmentDoesNotCutTheNextShort)
{
    const TimeSpan window = {0, 80_ms};
    sink.Start();
    ASSERT_EQ(sink->AbortSegment(), S_OK);
    ASSERT_EQ(sink->SetSegment(&window.tStart, &window.tStop), S_OK);
    // This start belongs to the aborted segment but arrives when the new window is already set.
    // Measured against that window it is 5 seconds off, which would reduce the segment to one
    // frame.
    ASSERT_EQ(sink.pInput->NewSegment(5000_ms, MAXLONGLONG, 1.0), S_OK);
    ASSERT_EQ(sink.pInput->BeginFlush(), S_OK);
    // The same announcement again, now inside the flush, since it can arrive on either side of
    // BeginFlush.
    ASSERT_EQ(sink.pInput->NewSegment(5000_ms, MAXLONGLONG, 1.0), S_OK);

    sink.Begin(window);
    ASSERT_EQ(sink.Send({0, 40_ms}), S_OK);
    // The frame covers 40 of the 80 ms, so an uncut segment still waits for more. Ready frames
    // here would mean that the old start had been applied.
    EXPECT_FALSE(sink->HasReadyFrames());
}

TEST_F(VideoSink, LeavesThinningToADecoderThatDoesIt)
{
    // A frame of 8 x 4 pixels at 4 bytes is 128 bytes, so the budget holds 90 of them.
    ASSERT_EQ(sink->SetMemoryBudget(90 * 128), S_OK);
    sink.Start(VideoType(MEDIASUBTYPE_RGB32, 8, 4, 166'667));
    for (const bool bDecimated : {false, true})
    {
        ASSERT_EQ(sink->Flush(), S_OK);
        // Set before the segment begins. With the flag the decoder has already halved the rate,
        // and thinning again would lose frames that are wanted.
        sink->SetDecimatedTo30Flag(bDecimated);
        sink.Begin({0, 100_ms});
        for (int i = 0; i < 6; ++i)
            ASSERT_EQ(sink.Send({i * 166'667, (i + 1) * 166'667}), S_OK);
        // Six frames of 1/60 s fill the 100 ms. The sink keeps every second one by itself, or the
        // whole six when the decoder does the thinning.
        EXPECT_EQ(sink.Drain().size(), bDecimated ? 6u : 3u);
    }
}

TEST_F(VideoSink, PassesANewTypeOnWithoutItsObject)
{
    const CComPtr<FakeFilter> pObject = new FakeFilter;
    CMediaType type = VideoType(MEDIASUBTYPE_RGB32, 8, 4, 400'000, true);
    // CopyTo adds a reference that the media type owns and releases when it is destroyed.
    CComPtr<IUnknown>(pObject->GetOwner()).CopyTo(&type.pUnk);

    sink.Start();
    sink.Begin({0, 160_ms});
    // Frame 2 brings the type and frame 3 follows in it without naming it, so the sink has to
    // remember it for the later frame.
    for (int i = 0; i < 4; ++i)
        ASSERT_EQ(sink.Send({i * 40_ms, (i + 1) * 40_ms}, i == 2 ? &type : nullptr), S_OK);

    // Played backwards, the type changes at frame 3, and back to the connected one at frame 1.
    const GUID* const formatTypes[] = {nullptr, &FORMAT_VideoInfo, &FORMAT_VideoInfo2, &FORMAT_VideoInfo2};
    for (const int frame : {3, 2, 1, 0})
    {
        SCOPED_TRACE(frame);
        MediaTypePtr pType;
        ASSERT_EQ(sink.Take()->GetMediaType(&pType), formatTypes[frame] ? S_OK : S_FALSE);
        if (formatTypes[frame])
        {
            EXPECT_EQ(pType->formattype, *formatTypes[frame]);
            EXPECT_EQ(pType->pUnk, nullptr);
        }
    }
    // One reference is pObject's and the other is held by type. A third would mean that the sink
    // had kept the object along with the type.
    EXPECT_EQ(ReferencesOf(pObject), 2u);
}

TEST_F(VideoSink, MarksNoFrameWithATypeThatCameAfterIt)
{
    CMediaType padded = VideoType(MEDIASUBTYPE_RGB32, 16, 4);
    // Still an 8 x 4 picture, only in longer rows, so the sink can take this type and has to tell
    // it apart by its layout.
    FormatBlockAs<VIDEOINFOHEADER>(padded)->rcSource = {0, 0, 8, 4};

    sink.Start();
    sink.Begin({0, 100_ms});
    ASSERT_EQ(sink.Send({0, 40_ms}), S_OK);
    ASSERT_EQ(sink.Send({40_ms, 80_ms}), S_OK);
    // It starts at the stop, so it is not stored, but it changes the type that the decoder is in.
    // The frames before it must not be labelled with that type.
    ASSERT_EQ(sink.Send({100_ms, 140_ms}, &padded), S_OK);

    // The newest frame carries the type that it was decoded in.
    MediaTypePtr pType;
    ASSERT_EQ(sink.Take()->GetMediaType(&pType), S_OK);
    EXPECT_EQ(PictureLayoutOf(*pType), PictureLayoutOf(FedVideoSink::UsualType()));
}

// A decoder that asks before it changes can stay with the connected picture; one that has changed already is taken.
TEST_F(VideoSink, RefusesToBeAskedForAnotherPictureButTakesOneThatComes)
{
    CMediaType padded = VideoType(MEDIASUBTYPE_RGB32, 16, 4);
    FormatBlockAs<VIDEOINFOHEADER>(padded)->rcSource = {0, 0, 8, 4};
    // Without a source rectangle of 8 pixels the whole 16 count as picture, twice the connected
    // width.
    CMediaType wider = VideoType(MEDIASUBTYPE_RGB32, 16, 4);

    sink.Start();
    EXPECT_EQ(sink.pInput->QueryAccept(&padded), S_OK);
    EXPECT_EQ(sink.pInput->QueryAccept(&wider), S_FALSE);
    sink.Begin({0, 100_ms});
    // Receive answers S_OK even for a type that QueryAccept turned down, because a failure would
    // make the decoder stop sending.
    EXPECT_EQ(sink.Send({0, 40_ms}, &wider), S_OK);
}

// The place of a picture in its bitmap counts as its size does: one that lies elsewhere is another picture.
TEST_F(VideoSink, LeavesOutAPictureThatLiesElsewhereInItsBitmap)
{
    CMediaType lower = VideoType(MEDIASUBTYPE_RGB32, 8, 8), shifted = FedVideoSink::UsualType();
    // The lower half of an 8 x 8 bitmap has the connected size but starts at row 4. The shifted
    // picture starts at column 2 and is 6 pixels wide.
    FormatBlockAs<VIDEOINFOHEADER>(lower)->rcSource = FormatBlockAs<VIDEOINFOHEADER>(lower)->rcTarget = {0, 4, 8, 8};
    FormatBlockAs<VIDEOINFOHEADER>(shifted)->rcSource = {2, 0, 8, 4};
    for (CMediaType& elsewhere : {std::ref(lower), std::ref(shifted)})
    {
        SCOPED_TRACE(&elsewhere == &lower ? "lower" : "shifted");
        CMediaType connected = FedVideoSink::UsualType();
        sink.Start();
        EXPECT_EQ(sink.pInput->QueryAccept(&elsewhere), S_FALSE);
        sink.Begin({0, 240_ms});
        for (int frame = 0; frame < 6; ++frame)
        {
            // Frame 2 names the other type and frame 4 the connected one. Frame 3 names none and
            // is still in the other type, so it has to be left out too.
            AM_MEDIA_TYPE* const pNamed = frame == 2 ? &elsewhere : frame == 4 ? &connected : nullptr;
            ASSERT_EQ(sink.Send({frame * 40_ms, (frame + 1) * 40_ms}, pNamed), S_OK);
        }
        EXPECT_EQ(sink.Drain(), (Spans{{200_ms, 240_ms}, {160_ms, 200_ms}, {40_ms, 80_ms}, {0, 40_ms}}));
        // Stopped first, because a DirectShow pin is not disconnected while its filter is active.
        ASSERT_EQ(sink->Stop(), S_OK);
        sink.Disconnect();
    }
}

// After a seek, the decoder goes on in the type that it named before it.
TEST_F(VideoSink, LeavesOutThePicturesOfATypeThatItCannotStoreUntilOneThatItCanComes)
{
    CMediaType oddYuy2 = VideoType(MEDIASUBTYPE_YUY2, 8, 4);
    FormatBlockAs<VIDEOINFOHEADER>(oddYuy2)->rcSource = {0, 0, 7, 4};
    const CMediaType types[] = {VideoType(MEDIASUBTYPE_AYUV, 8, 4),
                                VideoType(MEDIASUBTYPE_YV12, 8, 4),
                                VideoType(MEDIASUBTYPE_RGB24, 8, 4),
                                BareType(MEDIATYPE_Video, MEDIASUBTYPE_NV12),
                                oddYuy2,
                                PcmType()};
    sink.Start();
    for (const CMediaType& type : types)
    {
        SCOPED_TRACE(&type - types);
        // Copies, because Send takes pointers to types that are not const.
        CMediaType inBand = type, connected = FedVideoSink::UsualType();
        EXPECT_EQ(sink.pInput->QueryAccept(&type), S_FALSE);
        ASSERT_EQ(sink->Flush(), S_OK);
        // The three frames do not fill 400 ms, so the segment is unfinished when the next Begin
        // replaces it. Its first frame is storable but does not appear in the final list.
        sink.Begin({0, 400_ms});
        EXPECT_EQ(sink.Send({0, 40_ms}), S_OK);
        EXPECT_EQ(sink.Send({40_ms, 80_ms}, &inBand), S_OK);
        EXPECT_EQ(sink.Send({80_ms, 120_ms}), S_OK);
        sink.Begin({0, 120_ms});
        // No type comes with this frame, yet it is in the one named before the seek. Reading it by
        // the connected type would store a picture that is not there.
        EXPECT_EQ(sink.Send({0, 40_ms}), S_OK);
        EXPECT_EQ(sink.Send({40_ms, 80_ms}, &connected), S_OK);
        EXPECT_EQ(sink.Send({80_ms, 120_ms}), S_OK);
        // The last frames were in the connected type, so the next pass starts with a decoder back
        // in it.
        EXPECT_EQ(sink.Drain(), (Spans{{80_ms, 120_ms}, {40_ms, 80_ms}}));
    }
}

// A decoder with too few buffers of its own for the lists, which it makes larger for frames 2 and 3 and keeps for the
// connected type in frames 4 and 5. It leaves the length of each sample at that of its buffer.
TEST_F(VideoSink, CopiesAPictureInLongerRowsIntoTheConnectedLayout)
{
    CMediaType connected = FedVideoSink::UsualType(), padded = Padded();
    ASSERT_EQ(sink.pInput->ReceiveConnection(sink.pOutput, &connected), S_OK);
    // The connected bitmap takes 8 x 4 x 4 = 128 bytes and the padded one 256. Frames 4 and 5
    // therefore sit in buffers twice as long as their picture.
    const CComPtr<IMemAllocator> pConnectedFrames = OneBufferOf(connected.lSampleSize),
                                 pPaddedFrames = OneBufferOf(padded.lSampleSize);
    ASSERT_EQ(sink.pInput->NotifyAllocator(pConnectedFrames, FALSE), S_OK);
    ASSERT_EQ(sink->Run(0), S_OK);

    // decodedIn says how the pixels are laid out, and pNewType is set just where the layout
    // changes. The sink sees the second alone and has to work out the first from it.
    const struct
    {
        IMemAllocator* pAllocator;
        const CMediaType& decodedIn;
        AM_MEDIA_TYPE* pNewType;
    } frames[] = {{pConnectedFrames, connected, nullptr}, {pConnectedFrames, connected, nullptr},
                  {pPaddedFrames, padded, &padded},       {pPaddedFrames, padded, nullptr},
                  {pPaddedFrames, connected, &connected}, {pPaddedFrames, connected, nullptr},
                  {pConnectedFrames, connected, nullptr}, {pConnectedFrames, connected, nullptr}};
    sink.Begin({0, 320_ms});
    for (int frame = 0; frame < int(std::size(frames)); ++frame)
    {
        const auto& [pAllocator, decodedIn, pNewType] = frames[frame];
        CComPtr<IMediaSample> pSample;
        TimeSpan times = {frame * 40_ms, (frame + 1) * 40_ms};
        // Must not wait: if the sink still held the previous sample, a waiting call would hang the
        // test, while this one fails with the frame's number.
        ASSERT_EQ(pAllocator->GetBuffer(&pSample, nullptr, nullptr, AM_GBF_NOWAIT), S_OK) << frame;
        ASSERT_EQ(pSample->SetTime(&times.tStart, &times.tStop), S_OK);
        // The sample is reused, so a null pointer is needed to clear the type that an earlier
        // frame left on it.
        ASSERT_EQ(pSample->SetMediaType(pNewType), S_OK);
        PaintPicture(pSample, decodedIn, frame);
        // Replaces the length that PaintPicture set. For frames 4 and 5 this gives 256 bytes for a
        // 128-byte picture, so the length cannot tell the sink which layout it has.
        ASSERT_EQ(pSample->SetActualDataLength(pSample->GetSize()), S_OK);
        EXPECT_EQ(sink.pInput->Receive(pSample), S_OK) << frame;
    }

    EXPECT_THAT(StoredPictures(sink, connected), testing::ElementsAre(7, 6, 5, 4, 3, 2, 1, 0));
    ASSERT_EQ(sink->Stop(), S_OK);
    EXPECT_EQ(pPaddedFrames->Decommit(), S_OK);
}

// The type that the decoder named last belongs to its connection. The next one starts with its own.
TEST_F(VideoSink, ForgetsAtANewConnectionTheTypeThatTheDecoderNamedBefore)
{
    const CMediaType usual = FedVideoSink::UsualType(), wider = VideoType(MEDIASUBTYPE_RGB32, 16, 4);
    // A type remembered by mistake would do different harm: the wide and AYUV ones would drop the
    // new frames, and the padded one would have them read in 64-byte rows. The last row changes
    // the connected type itself.
    const struct
    {
        CMediaType named;
        CMediaType connectedAfter;
    } cases[] = {{wider, usual}, {VideoType(MEDIASUBTYPE_AYUV, 8, 4), usual}, {Padded(), usual}, {usual, wider}};
    for (const auto& oneCase : cases)
    {
        SCOPED_TRACE(&oneCase - cases);
        const auto& [named, connectedAfter] = oneCase;
        // The type a frame is painted in is separate from the one it names, so that a frame can
        // follow the connected type in silence.
        const auto send = [&](int frame, const CMediaType& decodedIn, const CMediaType* pNamed)
        {
            CComPtr<IMediaSample> pSample;
            ASSERT_EQ(sink.pOutput->GetDeliveryBuffer(&pSample), S_OK);
            TimeSpan times = {frame * 40_ms, (frame + 1) * 40_ms};
            ASSERT_EQ(pSample->SetTime(&times.tStart, &times.tStop), S_OK);
            CMediaType type;
            if (pNamed)
                type = *pNamed;
            ASSERT_EQ(pSample->SetMediaType(pNamed ? &type : nullptr), S_OK);
            PaintPicture(pSample, decodedIn, frame);
            EXPECT_EQ(sink.pOutput->Deliver(pSample), S_OK) << frame;
        };
        sink.Start();
        sink.Begin({0, 120_ms});
        // A single frame is enough to leave a type behind as the last one named. Its window stays
        // unfinished when the sink stops.
        send(0, named, &named);
        ASSERT_EQ(sink->Stop(), S_OK);
        sink.Disconnect();

        sink.Start(connectedAfter);
        sink.Begin({0, 120_ms});
        for (const int frame : {0, 1, 2})
            send(frame, connectedAfter, nullptr);
        // No frame of this connection named a type, so three readable pictures show that the sink
        // went by the connected one.
        EXPECT_THAT(StoredPictures(sink, connectedAfter), testing::ElementsAre(2, 1, 0));
        ASSERT_EQ(sink->Stop(), S_OK);
        sink.Disconnect();
    }
}

TEST_F(VideoSink, LabelsEachListWithTheAspectThatItsPicturesWereDecodedIn)
{
    // The aspect has fields only in VIDEOINFOHEADER2, hence the last argument. The copy has a
    // format block of its own, so the two can differ.
    CMediaType wide = VideoType(MEDIASUBTYPE_RGB32, 8, 4, 400'000, true), narrow = wide;
    FormatBlockAs<VIDEOINFOHEADER2>(wide)->dwPictAspectRatioX = 16;
    FormatBlockAs<VIDEOINFOHEADER2>(narrow)->dwPictAspectRatioX = 4;

    // The pictures are wide from 80 ms on. The later list comes first; for the earlier one the decoder names the
    // narrow type after the seek, and the wide one again on the frame at 80 ms, which the later list holds already.
    sink.Start();
    sink.Begin({100_ms, 200_ms});
    for (REFERENCE_TIME t = 80_ms; t < 200_ms; t += 40_ms)
        ASSERT_EQ(sink.Send({t, t + 40_ms}, t == 80_ms ? &wide : nullptr), S_OK);
    sink.Begin({0, 100_ms});
    for (REFERENCE_TIME t = 0; t < 120_ms; t += 40_ms)
        ASSERT_EQ(sink.Send({t, t + 40_ms}, t == 0 ? &narrow : t == 80_ms ? &wide : nullptr), S_OK);

    // Played backwards, a picture shows with the aspect that came with it or last before it.
    std::vector<DWORD> shownWith;
    DWORD aspect = 0;
    while (!sink->IsEmpty())
    {
        MediaTypePtr pType;
        // A frame without a type keeps the aspect of the frame shown before it, so the variable
        // lives outside the loop.
        if (sink.Take()->GetMediaType(&pType) == S_OK)
            aspect = ReadVideoFormat(*pType)->dwAspectX;
        shownWith.push_back(aspect);
    }
    // The frames start at 160, 120, 80, 40 and 0 ms. The repeated one at 80 ms is not stored
    // twice, and the wide type that it names must not reach the two narrow frames.
    EXPECT_THAT(shownWith, testing::ElementsAre(16, 16, 16, 4, 4));
}

TEST_F(VideoSink, PrefersTypesOfTheRequestedSize)
{
    const SinkVideoFormat requested = {.width = 7, .height = 4};
    ASSERT_EQ(sink->SetFormat(&requested), S_OK);

    CMediaType type;
    int index = 0;
    // The order is part of the check, as the index runs on. YUY2 needs an even width, so 7 becomes
    // 6, while the RGB types keep 7.
    for (const auto& [subtype, size, width] : {std::tuple{MEDIASUBTYPE_YUY2, sizeof(VIDEOINFOHEADER2), 6},
                                               {MEDIASUBTYPE_YUY2, sizeof(VIDEOINFO), 6},
                                               {MEDIASUBTYPE_RGB32, sizeof(VIDEOINFOHEADER2), 7},
                                               {MEDIASUBTYPE_RGB32, sizeof(VIDEOINFO), 7},
                                               {MEDIASUBTYPE_A2B10G10R10, sizeof(VIDEOINFOHEADER2), 7}})
    {
        ASSERT_EQ(sink->GetPreferredMediaType(index++, &type), S_OK);
        EXPECT_EQ(type.subtype, subtype);
        EXPECT_EQ(type.cbFormat, size);
        EXPECT_EQ(ReadVideoFormat(type)->bitmap.biWidth, width);
    }
    EXPECT_EQ(sink->GetPreferredMediaType(index, &type), VFW_S_NO_MORE_ITEMS);

    const auto* pHeader = sink->MakeRequestedVideoInfoType(&type, MEDIASUBTYPE_RGB32, BI_RGB, 32, 200, true);
    ASSERT_TRUE(pHeader);
    EXPECT_EQ(pHeader->bmiHeader.biHeight, -4);
    // Counted from the absolute height: 7 pixels x 4 bytes x 4 rows is 112 bytes, although
    // biHeight is -4.
    EXPECT_EQ(type.lSampleSize, 7u * 4 * 4);
}

TEST_F(VideoSink, PrefersTheOrientationOfTheConnectedBitmap)
{
    const SinkVideoFormat anySize = {};
    ASSERT_EQ(sink->SetFormat(&anySize), S_OK);
    // The sign comes from the connected bitmap and the size from its visible rows: -8 with 6
    // visible gives -6.
    const struct
    {
        LONG height;
        LONG visibleHeight; // 0: all of it
        LONG preferred;
    } cases[] = {{4, 0, 4}, {-4, 0, -4}, {8, 6, 6}, {-8, 6, -6}};
    for (const auto& [height, visibleHeight, preferred] : cases)
    {
        SCOPED_TRACE(height);
        CMediaType connected = VideoType(MEDIASUBTYPE_RGB32, 8, height);
        // A visible height of 0 leaves the rectangle empty, which stands for the full bitmap.
        FormatBlockAs<VIDEOINFOHEADER>(connected)->rcSource = {0, 0, 8, visibleHeight};
        ASSERT_EQ(sink.Connect(connected), S_OK);

        CMediaType type;
        int index = 0;
        for (; sink->GetPreferredMediaType(index, &type) == S_OK; ++index)
        {
            SCOPED_TRACE(index);
            const auto format = ReadVideoFormat(type);
            ASSERT_TRUE(format);
            EXPECT_EQ(format->bitmap.biHeight, preferred);
            EXPECT_EQ(format->source.bottom, std::abs(preferred));
            // Scaled by the bit count: at 4 rows a 32-bit type takes 128 bytes and a 16-bit type
            // 64.
            EXPECT_EQ(type.lSampleSize, 8u * 4 * std::abs(preferred) * format->bitmap.biBitCount / 32);
        }
        // Without this count the loop would also pass if no type were offered.
        EXPECT_EQ(index, 5);
        sink.Disconnect();
    }
}

TEST(VideoSinkMemory, OffersTheHostsFramesInTheConnectedFormat)
{
    // Declared before the sink, so it is destroyed after it and the sink can still give its frames
    // back.
    FakeMemoryManager memory;
    FedVideoSink sink;
    ASSERT_EQ(sink->SetMemMgr(&memory), S_OK);
    sink.pOutput->bufferSize = 0;
    sink.Start(VideoType(MEDIASUBTYPE_YUY2, 16, 4));
    sink.Fill({0, 80_ms});
    EXPECT_THAT(memory.Seen().lastFrame, FieldsAre(MemObjFormat::Yuy2, 16, 4));
    // At 40 ms a frame, 80 ms makes two frames, and both are still out because nothing has been
    // taken from the sink.
    EXPECT_EQ(memory.Seen().out, 2);
}

TEST(VideoSinkMemory, CopiesTheTexturesOfADecoderThatAskedForItsDevice)
{
    const GpuDevice device;
    FakeMemoryManager memory(device);
    FedVideoSink sink;
    const auto* pPin = static_cast<CBackspin_VInputPin*>(sink.pInput);
    CComPtr<IMFDXGIDeviceManager> pManager;
    // Asked twice: before the sink has a device manager the service is unsupported, and afterwards
    // it returns the very manager that was set.
    const auto askForDevice = [&]
    {
        return QueryAs<IMFGetService>(sink.pInput->GetOwner())
            ->GetService(MR_VIDEO_ACCELERATION_SERVICE, __uuidof(IMFDXGIDeviceManager), pManager.PutVoid());
    };

    EXPECT_EQ(askForDevice(), MF_E_UNSUPPORTED_SERVICE);
    ASSERT_EQ(sink->SetMemMgr(&memory), S_OK);
    ASSERT_EQ(sink->SetDeviceManager(device.pManager), S_OK);
    // Having a device manager does not switch the mode by itself; the decoder has not asked for it
    // yet.
    EXPECT_FALSE(pPin->IsHardwareMode());
    EXPECT_EQ(askForDevice(), S_OK);
    EXPECT_EQ(pManager.Get(), device.pManager.Get());

    const CMediaType type = FedVideoSink::UsualType();
    CComPtr<IMemAllocator> pAllocator;
    ASSERT_EQ(sink.pInput->ReceiveConnection(sink.pOutput, &type), S_OK);
    // A decoder that asked for the device has to bring its own textures, so the pin offers no
    // allocator.
    EXPECT_EQ(sink.pInput->GetAllocator(&pAllocator), VFW_E_NO_ALLOCATOR);
    // With one texture, the second GetBuffer below succeeds only if the sink copied the first
    // frame and released its sample.
    pAllocator = device.CreateAllocator(memory, SurfaceDescFor(MEDIASUBTYPE_RGB32, 8, 4), 1);
    ASSERT_EQ(sink.pInput->NotifyAllocator(pAllocator, FALSE), S_OK);
    ASSERT_EQ(sink->Run(0), S_OK);

    sink.Begin({0, 80_ms});
    for (const UINT32 frame : {0, 1})
    {
        CComPtr<IMediaSample> pSample;
        TimeSpan times = {frame * 40_ms, (frame + 1) * 40_ms};
        ASSERT_EQ(pAllocator->GetBuffer(&pSample, nullptr, nullptr, AM_GBF_NOWAIT), S_OK);
        ASSERT_EQ(pSample->SetTime(&times.tStart, &times.tStop), S_OK);
        // Both frames go through the same texture, first as 7 and then as 8. A sink that kept the
        // texture instead of a copy would show 8 twice.
        FillTexture(GetSampleTexture(pSample), std::vector(32, 7 + frame));
        ASSERT_EQ(sink.pInput->Receive(pSample), S_OK);
    }
    for (const UINT32 pixel : {8, 7})
        EXPECT_EQ(ReadTexture(GetSampleTexture(sink.Take())), std::vector(32, pixel));

    ASSERT_EQ(sink->Stop(), S_OK);
    sink.Disconnect();
    EXPECT_FALSE(pPin->IsHardwareMode());
}

namespace
{

// Collects the frames that the sink stores of a decoder with textures of its own: unless told otherwise, too few for
// the lists, so that the sink copies them. Frames 2 and 3 are in the changed type, in textures of the given width. The
// decoder names each type with the first frame in it, and stops at a failure.
void StoreTextures(CMediaType changed, UINT32 changedWidth, std::vector<UINT32>& stored, bool bCopied = true)
{
    const GpuDevice device;
    FakeMemoryManager memory(device);
    FedVideoSink sink;
    CComPtr<IMFDXGIDeviceManager> pManager;
    // An ASSERT that fails in this helper leaves the helper alone. The caller goes on, and its
    // comparison with the collected frames reports the gap.
    ASSERT_EQ(sink->SetMemMgr(&memory), S_OK);
    ASSERT_EQ(sink->SetDeviceManager(device.pManager), S_OK);
    // Asking before the connection is what puts the pin in hardware mode, which is asserted below.
    ASSERT_EQ(QueryAs<IMFGetService>(sink.pInput->GetOwner())
                  ->GetService(MR_VIDEO_ACCELERATION_SERVICE, __uuidof(IMFDXGIDeviceManager), pManager.PutVoid()),
              S_OK);
    CMediaType connected = FedVideoSink::UsualType();
    ASSERT_EQ(sink.pInput->ReceiveConnection(sink.pOutput, &connected), S_OK);
    ASSERT_TRUE(static_cast<CBackspin_VInputPin*>(sink.pInput)->IsHardwareMode());

    // One texture forces copies; as many as the sink's capacity let it keep the decoder's own
    // textures.
    const LONG textures = bCopied ? 1 : LONG(sink.Capacity());
    const auto framesOf = [&](UINT32 width)
    { return device.CreateAllocator(memory, SurfaceDescFor(MEDIASUBTYPE_RGB32, width, 4), textures); };
    const CComPtr<IMemAllocator> pConnectedFrames = framesOf(8), pChangedFrames = framesOf(changedWidth);
    ASSERT_EQ(sink.pInput->NotifyAllocator(pConnectedFrames, FALSE), S_OK);
    ASSERT_EQ(sink->Run(0), S_OK);

    // The width is that of the texture and may disagree with the type, which is how a caller
    // builds a faulty decoder.
    const struct
    {
        IMemAllocator* pAllocator;
        UINT32 width;
        AM_MEDIA_TYPE* pNewType;
    } frames[] = {{pConnectedFrames, 8, nullptr},           {pConnectedFrames, 8, nullptr},
                  {pChangedFrames, changedWidth, &changed}, {pChangedFrames, changedWidth, nullptr},
                  {pConnectedFrames, 8, &connected},        {pConnectedFrames, 8, nullptr}};
    sink.Begin({0, 240_ms});
    for (UINT32 frame = 0; frame < std::size(frames); ++frame)
    {
        const auto& [pAllocator, width, pNewType] = frames[frame];
        CComPtr<IMediaSample> pSample;
        TimeSpan times = {frame * 40_ms, (frame + 1) * 40_ms};
        ASSERT_EQ(pAllocator->GetBuffer(&pSample, nullptr, nullptr, AM_GBF_NOWAIT), S_OK) << frame;
        ASSERT_EQ(pSample->SetTime(&times.tStart, &times.tStop), S_OK);
        ASSERT_EQ(pSample->SetMediaType(pNewType), S_OK);

        // The top left 8 x 4 pixels are the picture.
        std::vector<UINT32> pixels;
        // Columns from 8 on get 99. A copy that takes in some of the padding is then no longer
        // uniform and fails the check below.
        for (UINT32 i = 0; i < width * 4; ++i)
            pixels.push_back(i % width < 8 ? frame : 99);
        FillTexture(GetSampleTexture(pSample), pixels);
        const HRESULT hr = sink.pInput->Receive(pSample);
        EXPECT_EQ(hr, S_OK) << frame;
        if (FAILED(hr))
            break;
    }

    while (!sink->IsEmpty())
    {
        const std::vector<UINT32> pixels = ReadTexture(GetSampleTexture(sink.Take()));
        // A stored texture must be 32 pixels, the connected 8 x 4, and of one value, the frame's
        // number.
        ASSERT_EQ(pixels, std::vector(32, pixels.front()));
        stored.push_back(pixels.front());
    }
    EXPECT_EQ(pChangedFrames->Decommit(), S_OK); // The sink's stop decommits only the allocator that it was given.
}

} // namespace

// The wide frames cover their time, so the segment is complete.
TEST(VideoSinkMemory, CopiesNoTextureOfAPictureThatItLeavesOut)
{
    std::vector<UINT32> stored;
    StoreTextures(VideoType(MEDIASUBTYPE_RGB32, 16, 4), 16, stored);
    EXPECT_THAT(stored, testing::ElementsAre(5, 4, 1, 0));
}

// A decoder fault: the texture lacks part of the picture, whose place would keep what an older frame left there.
TEST(VideoSinkMemory, LeavesOutATextureSmallerThanItsPicture)
{
    // Both paths have to compare the texture with the picture: 4 columns cannot hold 8, whether
    // they would be copied or stored as they are.
    for (const bool bCopied : {true, false})
    {
        for (const CMediaType& labelledWith : {FedVideoSink::UsualType(), Padded()})
        {
            SCOPED_TRACE(testing::Message()
                         << (bCopied ? "copied, " : "stored as given, ") << labelledWith.lSampleSize);
            std::vector<UINT32> stored;
            StoreTextures(labelledWith, 4, stored, bCopied);
            EXPECT_THAT(stored, testing::ElementsAre(5, 4, 1, 0));
        }
    }
}

TEST(VideoSinkMemory, CopiesTheTopLeftOfAPaddedTextureIntoOneOfTheConnectedSize)
{
    std::vector<UINT32> stored;
    StoreTextures(Padded(), 16, stored);
    // Frames 2 and 3 are present, unlike with a picture that is really 16 wide, because the padded
    // type marks just the left 8 columns as picture.
    EXPECT_THAT(stored, testing::ElementsAre(5, 4, 3, 2, 1, 0));
}
