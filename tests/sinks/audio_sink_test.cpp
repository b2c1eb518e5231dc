/*
 * Feeds blocks to the audio sink and compares what it stores with the window it was given. A test
 * opens a window, sends blocks in file times, and completes the list by ending the stream or by
 * reaching the window's stop. The usual type has 1000 frames of 4 bytes a second, so one
 * millisecond is one frame and lengths can be checked in bytes. Other tests cover which types may
 * connect and which may arrive in mid-stream.
 */
#include "tests/sinks/fed_sink.h"

TEST(AudioSink, ConnectsOnlyToPcmThatItCanMeasure)
{
    // Apart from the compressed one, each refused type leaves the frame size or the rate unknown:
    // 4 bits in one channel, for instance, make half a byte a frame, and 8 bytes are too short for
    // a WAVEFORMATEX.
    CMediaType compressed = PcmType(), shortBlock = PcmType();
    compressed.subtype = MEDIASUBTYPE_MPEG1AudioPayload;
    shortBlock.cbFormat = 8;
    CMediaType noBlock = BareType(MEDIATYPE_Audio, MEDIASUBTYPE_PCM);
    noBlock.formattype = FORMAT_WaveFormatEx;

    FedAudioSink sink;
    for (const CMediaType& type : {compressed, shortBlock, noBlock, PcmType(2, 0), PcmType(0), PcmType(1, 8000, 4)})
    {
        EXPECT_EQ(sink.pInput->ReceiveConnection(sink.pOutput, &type), E_INVALIDARG);
        EXPECT_FALSE(sink.pInput->IsConnected());
    }
    const CMediaType video = FedVideoSink::UsualType();
    EXPECT_EQ(sink.pInput->ReceiveConnection(sink.pOutput, &video), VFW_E_TYPE_NOT_ACCEPTED);
}

TEST(AudioSink, ReportsTheConnectedFormatWithTheRequestedBlockSize)
{
    FedAudioSink sink;
    SinkAudioFormat format = {.channels = 6, .samplesPerSecond = 96000, .bitsPerSample = 24, .samplesPerBlock = 735};
    ASSERT_EQ(sink->SetFormat(&format), S_OK);
    ASSERT_EQ(sink.Connect(PcmType(1, 8000, 8)), S_OK);
    ASSERT_EQ(sink->GetFormat(&format), S_OK);
    // Of the requested format just the 735 samples a block survive; channels, rate and bits come
    // from the connected type.
    EXPECT_THAT(format, testing::FieldsAre(20, 1, 8000, 8, 735));
}

TEST(AudioSink, StoresTheBlocksOfItsWindow)
{
    // A block that starts before the window is skipped, and the earliest time moves to its end,
    // 120 ms for a block of 80 to 120. It is stored when it covers the whole window, since nothing
    // after it would belong there; its front then stays uncut, as in 80 to 110 ms. A stop at 129.5
    // ms lies between two frames and rounds up to 130.
    const struct
    {
        const char* szName;
        TimeSpan window;
        Spans sent;
        Spans stored;
        std::optional<REFERENCE_TIME> tEarliest;
    } cases[] = {
        {"cut", {100_ms, 130_ms}, {{100_ms, 140_ms}}, {{100_ms, 130_ms}}, 100_ms},
        {"cut, rounded up", {100_ms, 1'295'000}, {{100_ms, 140_ms}}, {{100_ms, 130_ms}}, 100_ms},
        {"lead-in", {100_ms, 160_ms}, {{40_ms, 80_ms}, {80_ms, 120_ms}, {120_ms, 160_ms}}, {{120_ms, 160_ms}}, 120_ms},
        {"lead-in, then the end", {100_ms, 160_ms}, {{80_ms, 120_ms}}, {}, 120_ms},
        {"lead-in, then a gap", {100_ms, 160_ms}, {{80_ms, 120_ms}, {200_ms, 240_ms}}, {}, 120_ms},
        {"lead-in over the whole window", {100_ms, 110_ms}, {{80_ms, 120_ms}}, {{80_ms, 110_ms}}, 80_ms},
        {"lead-in of the file", {0, 20_ms}, {{-20_ms, 20_ms}}, {{-20_ms, 20_ms}}, -20_ms},
        {"no length past the stop", {100_ms, 160_ms}, {{100_ms, 140_ms}, {170_ms, 170_ms}}, {{100_ms, 140_ms}}, 100_ms},
        {"nothing", {0, 100_ms}, {}, {}, std::nullopt},
    };
    // One sink serves every row, so a block left over from one would show up in the next.
    FedAudioSink sink;
    sink.Start();
    for (const auto& [szName, window, sent, stored, tEarliest] : cases)
    {
        SCOPED_TRACE(szName);
        ASSERT_EQ(sink->SelectList(-1, 0), S_OK); // Lets later times pass again, but keeps the earliest time.
        sink.Begin(window);
        for (const TimeSpan times : sent)
            ASSERT_EQ(sink.Send(times), S_OK);
        // Completes a list that has not reached the window's stop; reading it would wait
        // otherwise.
        ASSERT_EQ(sink.pInput->EndOfStream(), S_OK);

        for (const TimeSpan times : stored)
        {
            const auto pBlock = sink.Take();
            EXPECT_EQ(MediaTimesOf(pBlock), times);
            // At 4 bytes a millisecond, a block cut from 40 to 30 ms must hold 120 bytes.
            EXPECT_EQ(pBlock->GetActualDataLength(), 4 * times.Length() / 1_ms);
        }
        EXPECT_TRUE(sink->IsEmpty());
        EXPECT_EQ(sink.Earliest(-1000_ms), tEarliest);
    }
}

TEST(AudioSink, CountsTimesFromWhereTheStreamSaysItStarts)
{
    FedAudioSink sink;
    sink.Start();
    // The stream starts at 120 ms, 20 ms late, so the block goes out with the times 0 to 40 ms.
    // Adding the window's start instead would store it as 100 to 140 ms.
    sink.Begin({100_ms, 160_ms}, 20_ms);
    ASSERT_EQ(sink.Send({120_ms, 160_ms}), S_OK);
    EXPECT_EQ(sink.Drain(), (Spans{{120_ms, 160_ms}}));
}

TEST(AudioSink, ANewWindowWaitsForTheFlushUnlessTheSinkIsStopped)
{
    FedAudioSink sink;
    const TimeSpan first = {0, 20_ms}, second = {0, 30_ms};
    // Set while the sink is stopped, the first window holds at once. The second comes while it
    // runs and without a flush, so the block is still cut at 20 ms and not at 30.
    ASSERT_EQ(sink->SetSegment(&first.tStart, &first.tStop), S_OK);
    sink.Start();
    ASSERT_EQ(sink->SetSegment(&second.tStart, &second.tStop), S_OK);
    ASSERT_EQ(sink.Send({0, 40_ms}), S_OK);
    EXPECT_EQ(sink.Drain(), Spans{first});
}

// The cut here and the reversal in the engine count sample frames by the connected format.
TEST(AudioSink, RefusesABlockWhoseTypeChangesTheFormat)
{
    // The usual type with one thing changed in its wave format, which leaves its subtype PCM.
    const auto changed = [](auto change)
    {
        CMediaType type = FedAudioSink::UsualType();
        WAVEFORMATEXTENSIBLE wave = {};
        wave.Format = *FormatBlockAs<WAVEFORMATEX>(type);
        change(wave);
        // Writes as much of the extension as cbSize counts, 22 bytes once extensible() has set it.
        EXPECT_EQ(type.SetFormat(&wave, sizeof(WAVEFORMATEX) + wave.Format.cbSize), S_OK);
        return type;
    };
    const auto extensible = [](GUID subFormat)
    {
        // Captures by value, because the returned function outlives subFormat.
        return [=](WAVEFORMATEXTENSIBLE& wave)
        {
            wave.Format.wFormatTag = WAVE_FORMAT_EXTENSIBLE;
            wave.Format.cbSize = sizeof(wave) - sizeof(wave.Format);
            wave.Samples.wValidBitsPerSample = wave.Format.wBitsPerSample;
            wave.dwChannelMask = SPEAKER_FRONT_LEFT | SPEAKER_FRONT_RIGHT;
            wave.SubFormat = subFormat;
        };
    };
    CMediaType floats = FedAudioSink::UsualType();
    floats.subtype = MEDIASUBTYPE_IEEE_FLOAT;

    const struct
    {
        const char* szName;
        CMediaType type;
        bool bAccepted;
    } cases[] = {
        {"the same", FedAudioSink::UsualType(), true},
        {"another byte rate", changed([](WAVEFORMATEXTENSIBLE& wave) { wave.Format.nAvgBytesPerSec /= 2; }), true},
        {"the same, extensible", changed(extensible(MEDIASUBTYPE_PCM)), true},
        {"channels", changed([](WAVEFORMATEXTENSIBLE& wave) { wave.Format.nChannels = 1; }), false},
        {"rate", changed([](WAVEFORMATEXTENSIBLE& wave) { wave.Format.nSamplesPerSec = 2000; }), false},
        {"bits", changed([](WAVEFORMATEXTENSIBLE& wave) { wave.Format.wBitsPerSample = 32; }), false},
        {"block alignment", changed([](WAVEFORMATEXTENSIBLE& wave) { wave.Format.nBlockAlign = 8; }), false},
        {"tag", changed([](WAVEFORMATEXTENSIBLE& wave) { wave.Format.wFormatTag = WAVE_FORMAT_IEEE_FLOAT; }), false},
        {"sub format", changed(extensible(MEDIASUBTYPE_IEEE_FLOAT)), false},
        {"subtype", floats, false},
        {"no wave format", BareType(MEDIATYPE_Audio, MEDIASUBTYPE_PCM), false},
    };
    for (const auto& [szName, type, bAccepted] : cases)
    {
        SCOPED_TRACE(szName);
        FedAudioSink sink;
        sink.Start();
        // The window is longer than both blocks, so accepted blocks need EndOfStream to complete
        // their list, while a refused one ends the segment itself.
        sink.Begin({0, 200_ms});
        ASSERT_EQ(sink.Send({0, 40_ms}), S_OK);
        CMediaType inBand = type;
        ASSERT_EQ(sink.Send({40_ms, 80_ms}, &inBand), bAccepted ? S_OK : VFW_E_INVALIDMEDIATYPE);
        if (!bAccepted)
        {
            // As after a decoder's failure: the segment ends with what came before, and takes nothing more.
            EXPECT_EQ(sink->WaitSegmentComplete(), S_OK);
            EXPECT_EQ(sink.Send({80_ms, 120_ms}), VFW_E_RUNTIME_ERROR);
        }
        (void)sink.pInput->EndOfStream();
        const Spans stored = bAccepted ? Spans{{40_ms, 80_ms}, {0, 40_ms}} : Spans{{0, 40_ms}};
        EXPECT_EQ(sink.Drain(), stored);
    }
}
