// What an open makes of the decoded format, and what the deliveries look like.
#include "tests/support/engine_rig.h"
#include "tests/support/fake_memory_manager.h"
#include "tests/support/media_types.h"

#include <gmock/gmock.h>

using testing::ElementsAre;
using testing::FieldsAre;

namespace
{

// In the strings compared here, the numbers of frames or PCM sample frames stand in the order in
// which they left: "9..0" is ten frames, newest first, and a break such as in "9..8 6..5" means
// that frame 7 is missing.
class Output : public testing::Test
{
protected:
    // Closes the file before and throws away what was recorded of it, so that Seen() afterwards
    // tells of this run alone. The settings of the rig and the engine are not reset: a test makes
    // them before the call, and they last into later calls.
    std::string Play(DecoderScript script)
    {
        rig.Close();
        (void)rig.TakeRecord();
        EXPECT_EQ(rig.Open(std::move(script)), S_OK);
        EXPECT_EQ(engine.StartThreads(), S_OK);
        return rig.PlayOut();
    }

    EngineRig rig;
    // Refers to a member of rig, so rig has to be declared before it.
    CReverseEngine& engine = rig.engine;
};

using Opening = Output;

struct Gpu
{
    // The allocator is kept in the list as well as returned, since the destructor decommits what
    // it finds there, whoever else still holds a reference.
    CComPtr<IMemAllocator> Textures(LONG count, SIZE size = {kPictureWidth, kPictureHeight})
    {
        const DXGISurfaceDesc surface = SurfaceDescFor(MEDIASUBTYPE_RGB32, size.cx, size.cy);
        return allocators.emplace_back(device.CreateAllocator(memory, surface, count));
    }

    // The allocators are decommitted while the device still exists. The members then go in reverse
    // order of declaration: allocators, memory manager, device.
    ~Gpu()
    {
        for (const auto& pAllocator : allocators)
            (void)pAllocator->Decommit();
    }

    GpuDevice device;
    FakeMemoryManager memory{device};
    std::vector<CComPtr<IMemAllocator>> allocators;
};

// The order of the bases matters: Gpu is built before the rig and destroyed after it, so the
// engine is gone by the time the textures and the device go.
class OnGpu : protected Gpu, public Output
{
};

// Three frames, so a complete run reads "2..0".
DecoderScript VideoOfType(const CMediaType& type)
{
    DecoderScript script = DecoderScript::Video(3);
    script.type = type;
    return script;
}

} // namespace

TEST_F(Opening, AFailureBecomesAnEventForTheHost)
{
    // A null argument is answered directly and raises no event; the list at the end has entries
    // for the three failed opens alone.
    EXPECT_EQ(engine.Open(nullptr), E_POINTER);
    for (const HRESULT hr : {VFW_E_NOT_CONNECTED, VFW_E_RUNTIME_ERROR, E_OUTOFMEMORY})
    {
        rig.hrPrepare = hr;
        EXPECT_EQ(rig.Open(DecoderScript::Video(1)), E_FAIL);
        EXPECT_FALSE(engine.GetOpenFlag());
    }
    // The caller sees E_FAIL each time, so the event is what tells the causes apart: not connected
    // gives 0x8003, a runtime error 0x8004 and lack of memory 0x8002.
    EXPECT_THAT(rig.Seen().events, ElementsAre(0x8003, 0x8004, 0x8002));
}

TEST_F(Opening, TheFormatCodeIsAskedForAndThenFollowsTheDecoder)
{
    using enum EngineFormatCode;
    // The code set before the open decides what is requested, and the decoded type decides what
    // the code is afterwards. A positive RGB height means bottom-up, so the second case asks for
    // top-down rows, gets height 4 and ends as Rgb32BottomUp. The last case shows that ten bits
    // take precedence over both the code and the decoded type.
    const struct
    {
        EngineFormatCode before;
        bool bTenBit;
        SinkPixelType requested;
        CMediaType decoded;
        EngineFormatCode after;
    } cases[] = {
        {Ayuv, false, SinkPixelType::Yuy2, VideoType(MEDIASUBTYPE_YUY2, 8, 4), Yuy2},
        {Rgb32TopDown, false, SinkPixelType::Rgb32TopDown, VideoType(MEDIASUBTYPE_RGB32, 8, 4), Rgb32BottomUp},
        {Rgb24, false, SinkPixelType::Any, VideoType(MEDIASUBTYPE_RGB32, 8, -4), Rgb32TopDown},
        {Ayuv, true, SinkPixelType::Rgb10Bit, VideoType(MEDIASUBTYPE_RGB32, 8, 4), Rgb10Bit},
    };
    for (const auto& format : cases)
    {
        SCOPED_TRACE(&format - cases);
        engine.SetVideoFormatCode(format.before);
        // From the second round on a file is open at this point, so this checks that setting the
        // code clears the open flag.
        EXPECT_FALSE(engine.GetOpenFlag());
        rig.bTenBit = format.bTenBit;
        ASSERT_EQ(rig.Open(VideoOfType(format.decoded)), S_OK);
        EXPECT_EQ(rig.requested.pixelType, format.requested);
        EXPECT_EQ(engine.GetVideoFormatCode(), format.after);
    }
}

TEST_F(Opening, TheFieldOrderIsSwapped)
{
    CMediaType type = VideoType(MEDIASUBTYPE_YUY2, 720, 576, 400'000, true);
    // Points into the format block of type, so each round below edits that block in place, and
    // VideoOfType then copies the result into its script.
    auto* const pHeader = FormatBlockAs<VIDEOINFOHEADER2>(type);
    pHeader->dwPictAspectRatioX = 16;
    pHeader->dwPictAspectRatioY = 9;
    for (const bool bField1First : {true, false})
    {
        // Reversed play shows the later field of a frame first, so an order of field 1 first has
        // to be reported as field 2 first, and the other way round.
        pHeader->dwInterlaceFlags = AMINTERLACE_IsInterlaced | (bField1First ? AMINTERLACE_Field1First : 0);
        ASSERT_EQ(rig.Open(VideoOfType(type)), S_OK);
        // The 2500 is the frame rate times 100: 10,000,000 / 400,000 units of 100 ns gives 25
        // frames a second.
        EXPECT_THAT(
            engine.GetVideoFormat(),
            FieldsAre(720, 576, 16, 9, 2500, bField1First ? FieldLayout::Field2First : FieldLayout::Field1First));
    }
}

TEST_F(Opening, AnAudioBlockLastsAsLongAsAVideoFrame)
{
    ASSERT_EQ(rig.Open(DecoderScript::Audio(10, 10, 48000, 24)), S_OK);
    // A frame at 30000/1001 a second lasts 1601.6 sample frames at 48 kHz, cut to 1601. With two
    // channels of 24 bits a sample frame has 6 bytes, which makes a block of 9606 bytes.
    EXPECT_THAT(engine.GetAudioFormat(), FieldsAre(20, 2, 48000, 24, 1601));
    EXPECT_EQ(engine.GetAudioBlockBytes(), 1601u * 6);
}

TEST_F(Opening, SoundIsReadInWindowsOfItsOwnAfterPictures)
{
    const DecoderScript sound = DecoderScript::Audio(80'000, 320, 8000);
    (void)Play(sound);
    // A copy, since the next Play discards the record it comes from.
    const std::vector<TimeSpan> alone = rig.Seen().windows;

    // Lists of one picture make windows of a frame's length.
    rig.memoryBudget = kPictureBytes;
    engine.SetMode(EngineMode::KeepAllFrames);
    (void)Play(DecoderScript::Video(10));
    // With the budget back at 0, the windows can differ from the first run only through something
    // left behind by the video or by the mode, which stays at KeepAllFrames.
    rig.memoryBudget = 0;
    (void)Play(sound);
    EXPECT_EQ(rig.Seen().windows, alone);
}

TEST_F(Opening, ARangeIsKeptWithinTheFile)
{
    engine.SetDuration(50);
    // With a duration of 50, a stop past the end becomes 50, and a start below zero or past the
    // end becomes 0: {80, 20} is kept as {0, 20}.
    for (const auto& [given, kept] :
         {std::pair<TimeSpan, TimeSpan>{{-5, 100}, {0, 50}}, {{80, 20}, {0, 20}}, {{10, 40}, {10, 40}}})
    {
        engine.SetRange(given.tStart, given.tStop);
        EXPECT_EQ((TimeSpan{engine.GetRangeStart(), engine.GetRangeStop()}), kept);
    }
}

TEST_F(Opening, OnlyAStopThatTheHostChoseCarriesOverToTheNextFile)
{
    EXPECT_EQ(Play(DecoderScript::Video(10)), "9..0");
    // The first file ended at 400 ms. Had that end been taken for a chosen stop, this one would
    // begin at frame 9.
    EXPECT_EQ(Play(DecoderScript::Video(40)), "39..0");
    // Only the stop is carried over: at 40 ms a frame, 800 ms lies behind frame 19, and the run
    // still goes down to 0 because the start of 200 ms is dropped.
    engine.SetRange(200_ms, 800_ms);
    EXPECT_EQ(Play(DecoderScript::Video(50)), "19..0");
}

TEST_F(Opening, TheSinkOfAClosedFileIsForgotten)
{
    for (const DecoderScript& script : {DecoderScript::Audio(100), DecoderScript::Video(1)})
    {
        ASSERT_EQ(rig.Open(script), S_OK);
        ASSERT_EQ(engine.Close(), S_OK);

        // The engine has let go of the file, so the test itself drives the old sink and decoder
        // through one whole segment. The sink is started first, to be ready for what the decoder
        // sends.
        REFERENCE_TIME t = 0;
        ASSERT_EQ(rig.pSink->SetSegment(&t, &script.tDuration), S_OK);
        ASSERT_EQ(rig.pSink->Run(0), S_OK);
        ASSERT_EQ(rig.pDecoder->Run(0), S_OK);
        ASSERT_EQ(rig.pSink->WaitSegmentComplete(), S_OK);
        ASSERT_EQ(engine.EndSeek(&t, &t), S_OK); // It flushes the engine's sink.
        // The samples are still there, so the flush did not reach this sink.
        EXPECT_FALSE(rig.pSink->IsEmpty());
    }
}

TEST_F(Output, VideoTimesAreMirroredInTheRange)
{
    // The range holds frames 5 to 7. Frame 7, at 280 to 320 ms, is mirrored to the front of the
    // range, 200 to 240 ms, and frame 5 takes the last place.
    engine.SetRange(200_ms, 320_ms);
    EXPECT_EQ(Play(DecoderScript::Video(10)), "7..5");
    EXPECT_THAT(rig.Seen().deliveries, ElementsAre(FieldsAre(TimeSpan{200_ms, 240_ms}, true, kPictureBytes),
                                                   FieldsAre(TimeSpan{240_ms, 280_ms}, false, kPictureBytes),
                                                   FieldsAre(TimeSpan{280_ms, 320_ms}, false, kPictureBytes)));
}

TEST_F(Output, ATrimmedFrameKeepsItsWholeTime)
{
    DecoderScript script = DecoderScript::Video(60);
    script.edge = SeekEdge::Trimmed;
    // This has to be an assertion that ends the test on failure, since the loop below indexes
    // sixty deliveries.
    ASSERT_EQ(Play(script), "59..0");
    const auto deliveries = rig.Seen().deliveries;
    for (int i = 0; i < 60; ++i)
        EXPECT_EQ(deliveries[i].times, (TimeSpan{i * 40_ms, (i + 1) * 40_ms}));
}

TEST_F(Output, MediaTimesAreMovedByTheLastSeek)
{
    engine.SetUseMediaTime(true);
    ASSERT_EQ(rig.Open(DecoderScript::Video(100)), S_OK);
    // Holding the second delivery lets the times and the position be read with just one frame
    // played.
    rig.HoldAt(2);
    rig.Seek(3000_ms);
    ASSERT_EQ(engine.StartThreads(), S_OK);
    ASSERT_TRUE(rig.WaitUntilHeld());
    // Output time 3000 ms faces source time 1000 ms in this clip of 4000 ms, so frame 24 comes
    // first. Its own time of 960 to 1000 ms is not mirrored but moved by the 3000 ms of the seek.
    EXPECT_EQ(rig.Seen().deliveries[0].times, (TimeSpan{3960_ms, 4000_ms}));
    // The position stays in output time: the 3000 ms sought and the 40 ms of one frame.
    EXPECT_EQ(engine.GetCurrentPosition(), 3040_ms);
}

TEST_F(Output, AudioPiecesAreWholeSampleFramesAndShareTheBlocksTime)
{
    // A sample frame has 4 bytes, so 1503 bytes hold 375 of them, or 1500 bytes. At 25,000 a
    // second these last 15 ms, and the 4000 bytes of the block split into 1500, 1500 and 1000.
    rig.audioBufferSize = 1503;
    EXPECT_EQ(Play(DecoderScript::Audio(1000, 1000, 25000)), "999..0");
    EXPECT_THAT(rig.Seen().deliveries,
                ElementsAre(FieldsAre(TimeSpan{0, 15_ms}, true, 1500), FieldsAre(TimeSpan{15_ms, 30_ms}, false, 1500),
                            FieldsAre(TimeSpan{30_ms, 40_ms}, false, 1000)));
}

TEST_F(Output, APictureGetsTheRenderersStrideAndOrientation)
{
    // The sign of the height turns the decoded rows over, so both orientations meet each layout of
    // the renderer.
    for (const LONG decodedHeight : {kPictureHeight, -kPictureHeight})
    {
        for (const auto& [stride, bBottomUp] : {std::pair{32u, false}, {64u, true}, {64u, false}})
        {
            rig.outputLayout.stride = stride;
            rig.outputLayout.bBottomUp = bBottomUp;
            EXPECT_EQ(Play(VideoOfType(VideoType(MEDIASUBTYPE_RGB32, kPictureWidth, decodedHeight))), "2..0");
            EXPECT_EQ(rig.Seen().deliveries[0].length, LONG(stride * kPictureHeight));
            // The next round changes the layout before Play gets to its own close, so the file is
            // closed here first.
            rig.Close();
        }
    }
}

TEST_F(Output, ANewTypeGoesToThePinWithItsFrame)
{
    DecoderScript script = DecoderScript::Video(10);
    script.newTypeAt = 6;
    EXPECT_EQ(Play(script), "9..0");
    // Newest first, the frames in the changed type are played before those in the first one. So a
    // type already goes out with frame 9, and again with frame 5, where playback crosses back over
    // the change.
    EXPECT_THAT(rig.Seen().newTypesAt, ElementsAre(9, 6, 5));
}

TEST_F(Output, AnAudioBlockOfAnotherFormatEndsItsSegmentAndTheEarlierOnesPlay)
{
    // Two seconds, read from 1.52 s on first. What that segment has from 1.8 s on is lost.
    DecoderScript script = DecoderScript::Audio(16'000, 320, 8000);
    // Sample frame 14,400 lies at 1.8 s, so the last one in the first format is 14,399, where the
    // run has to begin.
    script.newTypeAt = 14'400;
    script.changedType = PcmType(1, 8000);
    EXPECT_EQ(Play(script), "14399..0");
}

TEST_F(Output, AFrameThatHasNoBufferOrDoesNotFitIsDropped)
{
    // The index counts requests for a buffer from 0, and frame 9 makes the first. Request 2 fails,
    // which costs frame 7; request 5 is told that the bitmap has no rows, which costs frame 4. A
    // dropped frame does not stop those after it.
    rig.beforeBuffer = [&](size_t index)
    {
        rig.outputLayout.bitmapRows = index == 5 ? 0 : kPictureHeight;
        return index == 2 ? E_FAIL : S_OK;
    };
    EXPECT_EQ(Play(DecoderScript::Video(10)), "9..8 6..5 3..0");
}

TEST_F(Output, AStoppedRendererDoesNotUseUpTheStream)
{
    std::atomic<bool> bRefused = false;
    // The assignment in the condition is meant: it notes the refusal and yields true. The fourth
    // request, for frame 6, is turned away as by a renderer that has been stopped.
    rig.beforeBuffer = [&](size_t index) { return index == 3 && (bRefused = true) ? VFW_E_NOT_COMMITTED : S_OK; };
    ASSERT_EQ(rig.Open(DecoderScript::Video(10)), S_OK);
    ASSERT_EQ(engine.StartThreads(), S_OK);
    // The flag alone would be too early, as it is set before the engine has seen the answer.
    ASSERT_TRUE(WaitUntil([&] { return bRefused && engine.GetState() == EngineState::Idle; }));
    ASSERT_EQ(engine.StopThreads(), S_OK);
    ASSERT_EQ(engine.StartThreads(), S_OK);
    // Frame 6 was refused in the first run and has to be the first of the second, neither lost nor
    // repeated.
    EXPECT_EQ(rig.PlayOut(), "9..0");
}

TEST_F(Output, AFastStreamIsThinnedOnlyWhenTheModeAllowsIt)
{
    rig.memoryBudget = 96 * kPictureBytes;
    engine.SetMode(EngineMode::KeepAllFrames);
    EXPECT_EQ(Play(DecoderScript::Video(180, 60)), "179..0");

    engine.SetMode(EngineMode::AllowThinning);
    (void)Play(DecoderScript::Video(180, 60));
    const std::vector<int> numbers = rig.Seen().numbers;
    // Of 60 frames a second about every other one stays, which makes 90 of 180, with some play at
    // the borders.
    EXPECT_NEAR(numbers.size(), 90, 4);
    // A step of 2 leaves out one frame, so this forbids losing two neighbours, or repeating one.
    for (size_t i = 1; i < numbers.size(); ++i)
        EXPECT_THAT(numbers[i - 1] - numbers[i], testing::AnyOf(1, 2));
}

TEST_F(OnGpu, TheKindOfMemoryIsDecidedForEachFile)
{
    // The four combinations run through the same engine, so what was chosen for one file must not
    // stick when the next has other memory.
    for (const bool bTextureOutput : {false, true})
    {
        for (const bool bTextureDecoder : {true, false})
        {
            SCOPED_TRACE(testing::Message() << "output " << bTextureOutput << ", decoder " << bTextureDecoder);
            DecoderScript script = DecoderScript::Video(5);
            script.pTextures = bTextureDecoder ? Textures(75) : nullptr;
            rig.pOutputTextures = bTextureOutput ? Textures(1) : nullptr;
            EXPECT_EQ(Play(script), "4..0");
        }
    }
}

TEST_F(OnGpu, AnUploadTakesTheDecodersStrideAndMakesMjpegOpaque)
{
    rig.pOutputTextures = Textures(1);
    CMediaType padded = VideoType(MEDIASUBTYPE_RGB32, 2 * kPictureWidth, -kPictureHeight);
    // The bitmap is twice as wide as the picture, so rows copied with the picture's own width as
    // stride would come out sheared.
    FormatBlockAs<VIDEOINFOHEADER>(padded)->rcSource = {0, 0, kPictureWidth, kPictureHeight};
    EXPECT_EQ(Play(VideoOfType(padded)), "2..0");
    EXPECT_EQ(rig.Seen().lastAlpha, 0u);

    rig.decoderClsid = CLSID_MjpegDec;
    EXPECT_EQ(Play(VideoOfType(padded)), "2..0");
    // The same pictures as before, which came out with alpha 0; only the decoder's class differs.
    EXPECT_EQ(rig.Seen().lastAlpha, 0xFFu);
}

// The frames from 6 on are in the type, until the first type is back. A decoder that gives them buffers or textures of
// their own keeps those for the frames after.
TEST_F(OnGpu, AFormatThatChangesInMidStreamIsFollowedOrLeftOutButNeverSheared)
{
    const CMediaType connected = VideoType(MEDIASUBTYPE_RGB32, kPictureWidth, kPictureHeight);
    const CMediaType wider = VideoType(MEDIASUBTYPE_RGB32, 2 * kPictureWidth, kPictureHeight);
    CMediaType padded = wider;
    FormatBlockAs<VIDEOINFOHEADER>(padded)->rcSource = {0, 0, kPictureWidth, kPictureHeight};
    const SIZE narrow = {kPictureWidth / 2, kPictureHeight};
    const struct
    {
        const char* szName;
        CMediaType type;
        // INT_MAX lies beyond the ten frames, so the first type does not return. With 8, frames 6
        // and 7 alone are in the changed type.
        int typeBackAt;
        // "9..0" means that the change is followed, "5..0" that frames 6 to 9 are left out.
        const char* szPlayed;
        SIZE textures = {}; // Of the frames in the type, when not the bitmap's size: only textures can differ.
    } cases[] = {
        {"longer rows", padded, INT_MAX, "9..0"},
        {"a wider picture", wider, INT_MAX, "5..0"},
        {"upside down", VideoType(MEDIASUBTYPE_RGB32, kPictureWidth, -kPictureHeight), INT_MAX, "5..0"},
        {"longer rows and back", padded, 8, "9..0"},
        {"narrower textures", connected, INT_MAX, "5..0", narrow},
        {"longer rows in narrower textures", padded, INT_MAX, "5..0", narrow},
    };
    // The decoder's own buffers, and two textures, are too few for the sink's lists; 75 textures are enough.
    const struct
    {
        const char* szName;
        bool bOwnBuffers;
        LONG textures;
    } decoders[] = {{"", false, 0},
                    {", copied by the sink", true, 0},
                    {", textures copied by the sink", false, 2},
                    {", textures stored as given", false, 75}};
    for (const bool bTextureOutput : {false, true})
    {
        for (const auto& [szDecoder, bOwnBuffers, textureCount] : decoders)
        {
            const bool bTextures = textureCount > 0;
            for (const auto& [szName, type, typeBackAt, szPlayed, textures] : cases)
            {
                // A texture size of its own means nothing to a decoder that delivers plain memory.
                if (textures.cx != 0 && !bTextures)
                    continue;
                SCOPED_TRACE(testing::Message() << szName << (bTextureOutput ? ", into a texture" : "") << szDecoder);
                rig.pOutputTextures = bTextureOutput ? Textures(1) : nullptr;
                // Both managers are set in each round, also back to null, because the rig keeps
                // them from the round before.
                rig.pMemoryManager = bTextures ? &memory : nullptr;
                rig.pDeviceManager = bTextures ? device.pManager.Get() : nullptr;
                DecoderScript script = DecoderScript::Video(10);
                script.bOwnAllocator = bOwnBuffers;
                script.newTypeAt = 6;
                script.changedType = type;
                script.typeBackAt = typeBackAt;
                if (bTextures)
                {
                    // RGB32 has 4 bytes a pixel, so a quarter of the stride is the width of the
                    // bitmap, padding included. The textures then match the bitmap unless the case
                    // names a size.
                    const PictureLayout bitmap = PictureLayoutOf(type);
                    script.pTextures = Textures(textureCount);
                    script.pChangedTextures =
                        Textures(textureCount,
                                 textures.cx != 0 ? textures : SIZE{LONG(bitmap.stride / 4), LONG(bitmap.bitmapRows)});
                }
                EXPECT_EQ(Play(script), szPlayed);
            }
        }
    }
}

TEST_F(Output, APictureFormatThatIsNotFollowedLosesOnlyItsOwnPictures)
{
    // Three seconds, with other pictures from 0.6 s to 1.6 s. The window that reaches over 1.6 s begins in them.
    const struct
    {
        const char* szName;
        CMediaType type;
    } cases[] = {
        {"a wider picture", VideoType(MEDIASUBTYPE_RGB32, 2 * kPictureWidth, kPictureHeight)},
        {"upside down", VideoType(MEDIASUBTYPE_RGB32, kPictureWidth, -kPictureHeight)},
        {"another format", VideoType(MEDIASUBTYPE_YUY2, kPictureWidth, kPictureHeight)},
        {"a format that cannot be stored", VideoType(MEDIASUBTYPE_AYUV, kPictureWidth, kPictureHeight)},
    };
    for (const bool bCopied : {false, true})
    {
        for (const auto& [szName, type] : cases)
        {
            SCOPED_TRACE(testing::Message() << szName << (bCopied ? ", copied by the sink" : ""));
            DecoderScript script = DecoderScript::Video(75);
            script.bOwnAllocator = bCopied;
            script.newTypeAt = 15;
            script.changedType = type;
            script.typeBackAt = 40;
            // Unlike the sound above, pictures that follow the change in the same segment are
            // kept, so both outer runs are complete.
            EXPECT_EQ(Play(script), "74..40 14..0");
        }
    }
}
