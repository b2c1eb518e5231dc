/*
 * Tests how the graph is run, seeked and waited for, with a fake decoder that streams inside its
 * onRun callback. A test first shapes the fakes and settings, then builds with PrepareGraph or
 * Rebuild, and then runs through RunWindow or RunWithTimeLimit. Both of these put a Watchdog
 * around the call, because a missed event would otherwise leave the test waiting. The outcome is
 * read from the results, the graph's state, the samples in the sink and the calls that the decoder
 * has seen.
 */
#include "outside/video_decoder.h"
#include "tests/graph/graph_fixture.h"
#include "tests/support/fake_filter.h"
#include "tests/support/waiting.h"

namespace
{

constexpr REFERENCE_TIME kSecond = kUnitsPerSecond;

// When the time is up before its end, fails the test and ends the wait that the test is stuck in.
class Watchdog
{
public:
    explicit Watchdog(std::function<void()> endWait) : m_endWait(std::move(endWait))
    {
        // The period of 0 makes the timer fire once. It calls back on another thread, so endWait
        // has to work from there.
        EXPECT_TRUE(CreateTimerQueueTimer(&m_hTimer, nullptr, OnTimeUp, this, kTimeLimit, 0, WT_EXECUTEONLYONCE));
    }
    // INVALID_HANDLE_VALUE waits for a callback that is already running, which would otherwise use
    // a destroyed object.
    ~Watchdog() { DeleteTimerQueueTimer(nullptr, m_hTimer, INVALID_HANDLE_VALUE); }

private:
    static void CALLBACK OnTimeUp(void* pThis, BOOLEAN)
    {
        ADD_FAILURE() << "the wait did not end";
        static_cast<Watchdog*>(pThis)->m_endWait();
    }

    const std::function<void()> m_endWait;
    HANDLE m_hTimer = nullptr;
};

// The decoder, which is next to the sink, takes the seeks and does all its streaming inside Run.
class Running : public GraphTest
{
protected:
    using Outcome = std::pair<HRESULT, int>;

    // The pictures of one window, and then the end of the stream.
    void StreamAt(int framesPerSecond)
    {
        // Rounded up so that no extra frame slips into the window. At 60 frames a second this
        // gives 166,667, and a thirteenth frame would start at 2,000,004, just past the window's
        // 2,000,000. With 166,666 it would start at 1,999,992 and be sent.
        const REFERENCE_TIME tFrame = (kSecond + framesPerSecond - 1) / framesPerSecond;
        decoder->outputs = {DecodedVideo(64, 48, tFrame)};
        // Copies the frame time, since the callback runs after this method has returned.
        decoder->onRun = [=](FakeFilter& filter)
        {
            auto* const pOutput = static_cast<FakeOutputPin*>(filter.GetPin(1));
            for (REFERENCE_TIME tStart = 0, tStop = tFrame; tStart < kWindow; tStart = tStop, tStop += tFrame)
            {
                CComPtr<IMediaSample> pSample;
                // AM_GBF_NOWAIT turns a lack of buffers into an error instead of a wait inside
                // Run.
                RETURN_IF_FAILED(pOutput->GetDeliveryBuffer(&pSample, nullptr, nullptr, AM_GBF_NOWAIT));
                // The times count from the window's start at 0, while TakeFrames is expected to
                // find them counted from the start of the file.
                RETURN_IF_FAILED(pSample->SetTime(&tStart, &tStop));
                RETURN_IF_FAILED(pOutput->Deliver(pSample));
            }
            return pOutput->DeliverEndOfStream();
        };
    }

    // Wine's graph manager reports a filter's failure only when it starts from the stopped state, and no filter has
    // answered S_FALSE before, as the sink does. A loose filter that was added first is asked first.
    void PrepareUnableToStart()
    {
        // Without pins the filter stays unconnected.
        regulator->inputs = regulator->outputs = {};
        regulator->onPause = [] { return E_OUTOFMEMORY; };
        ASSERT_EQ(m_pGraph->AddFilter(regulator.Create(), L"Out of memory"), S_OK);
        // With a known width, PrepareGraph need not pause the graph to find the size. Such a pause
        // would already meet the failing filter.
        m_settings.sourceWidth = 64;
        ASSERT_EQ(PrepareGraph(), S_OK);
    }

    Outcome RunWindow()
    {
        const Watchdog watchdog([&] { (void)m_pSink->AbortSegment(); });
        // No expected outcome holds -1, so it would show that RunSegment did not write the flag.
        int bGraphError = -1;
        const HRESULT hr = RunSegment(2 * kSecond, 2 * kSecond + kWindow, &bGraphError);
        return {hr, bGraphError};
    }

    // The starts of what the sink holds, in its order.
    std::vector<REFERENCE_TIME> TakeFrames()
    {
        std::vector<REFERENCE_TIME> starts;
        while (!m_pSink->IsEmpty())
        {
            REFERENCE_TIME tStart = 0, tStop = 0;
            CComPtr<IMediaSample> pSample;
            // GetMediaTime overwrites the start from GetSample, so the media times are what is
            // returned.
            if (FAILED(m_pSink->GetSample(&tStart, &pSample)) || FAILED(pSample->GetMediaTime(&tStart, &tStop)))
                break;
            starts.push_back(tStart);
        }
        return starts;
    }

    static constexpr REFERENCE_TIME kWindow = kSecond / 5;
};

TEST_F(Running, ASegmentIsSeekedToCollectedAndLeftPaused)
{
    StreamAt(25);
    ASSERT_EQ(PrepareGraph(), S_OK);
    EXPECT_EQ(RunWindow(), Outcome(S_OK, 0));
    EXPECT_THAT(decoder->Seen("Seek "), ElementsAre("Seek 20000000"));
    EXPECT_EQ(State(), State_Paused);
    // The window of 2,000,000 units holds five frames of 400,000, and the sink hands out the
    // newest first.
    EXPECT_THAT(TakeFrames(), ElementsAre(21'600'000, 21'200'000, 20'800'000, 20'400'000, 20'000'000));
}

TEST_F(Running, AFailureSaysWhetherTheGraphCouldNotBeStarted)
{
    EXPECT_EQ(RunWindow(), Outcome(E_FAIL, 1)) << "not built";
    ASSERT_EQ(PrepareGraph(), S_OK);

    int runs = 0;
    // The segment is aborted from inside Run, so the graph did start and the flag is 0.
    decoder->onRun = [&](FakeFilter&)
    {
        ++runs;
        return m_pSink->AbortSegment();
    };
    EXPECT_EQ(RunWindow(), Outcome(E_FAIL, 0)) << "aborted";
    EXPECT_EQ(State(), State_Paused);

    m_bSeekInProgress = true;
    EXPECT_EQ(RunWindow(), Outcome(E_FAIL, 0)) << "the filter is seeking";
    m_bSeekInProgress = false;

    decoder->refuses = {"Seek"};
    EXPECT_EQ(RunWindow(), Outcome(E_FAIL, 1)) << "the seek fails";
    // Neither the run turned away by the seek flag nor the one with the refused seek got as far as
    // the decoder's Run.
    EXPECT_EQ(runs, 1);
}

TEST_F(Running, AFailureToStartIsPassedOnAndTheHalfStartedGraphCanBeReleased)
{
    PrepareUnableToStart();
    EXPECT_EQ(RunWindow(), Outcome(E_OUTOFMEMORY, 1));
    EXPECT_EQ(Close(), S_OK);
}

TEST_F(Running, FastVideoIsThinnedByTheDecoderOrElseByTheSink)
{
    // In the window, 60 frames a second send 12 frames and 30 send 6. If the decoder accepts the
    // request, the sink leaves the thinning to it and keeps all 12 that the fake still sends. If
    // the request is refused or the interface is missing, the sink keeps half.
    const struct
    {
        const char* szWhat;
        int framesPerSecond, engineMode;
        Calls refuses;
        std::vector<IID> lacks;
        size_t requests, framesKept;
    } cases[] = {{"accepted", 60, EngineMode::AllowThinning, {}, {}, 1, 12},
                 {"refused", 60, EngineMode::AllowThinning, {"Set3 0x43"}, {}, 1, 6},
                 {"no interface", 60, EngineMode::AllowThinning, {}, {IID_IVideoSet3}, 0, 6},
                 {"all frames wanted", 60, EngineMode::KeepAllFrames, {}, {}, 0, 12},
                 {"not fast", 30, EngineMode::AllowThinning, {}, {}, 0, 6}};
    m_settings.properties.memoryBudget = 60 * 64 * 48 * 2; // The sink thins only when a second does not fit.
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.szWhat);
        StreamAt(c.framesPerSecond);
        decoder->refuses = c.refuses;
        decoder->lacks = c.lacks;
        Use(FilterSlot::VideoDecoder, decoder);
        ASSERT_NE(Rebuild(), "");
        // Mode and slot change only after the build, so the run has to go by the current mode and
        // by the decoder in the graph, not by the slot.
        m_settings.properties.engineMode = c.engineMode;
        m_pSink->SetMode(c.engineMode);
        m_settings.slots[FilterSlot::VideoDecoder] = GUID_NULL; // Meant for the next file.

        EXPECT_EQ(RunWindow(), Outcome(S_OK, 0));
        EXPECT_EQ(decoder->Seen("Set3 0x43"), Calls(c.requests, "Set3 0x43 30"));
        EXPECT_EQ(TakeFrames().size(), c.framesKept);
    }
}

TEST_F(Running, ExactlyThirtyFramesASecondAreNotFast)
{
    StreamAt(30);
    // StreamAt rounds up to 333,334. With 333,333 the rate is a shade above 30 frames a second and
    // still must not count as fast.
    decoder->outputs = {DecodedVideo(64, 48, 333'333)};
    ASSERT_EQ(PrepareGraph(), S_OK);
    ASSERT_EQ(SinkFormat().frameRate100, 3000u);
    EXPECT_EQ(RunWindow(), Outcome(S_OK, 0));
    EXPECT_THAT(decoder->Seen("Set3 0x43"), IsEmpty());
}

TEST_F(Running, TheGraphIsSeekedUnderTheSeekFlag)
{
    LONGLONG tCurrent = 5, tStop = 7;
    const auto seek = [&]
    { return SeekPrivateGraph(&tCurrent, AM_SEEKING_AbsolutePositioning, &tStop, AM_SEEKING_AbsolutePositioning); };
    EXPECT_EQ(seek(), E_FAIL);
    ASSERT_EQ(PrepareGraph(), S_OK);

    bool bFlagSeen = false;
    // Looks at the flag in the middle of the seek, as it is cleared again afterwards, even after a
    // refused seek.
    decoder->onSeek = [&] { bFlagSeen = m_bSeekInProgress; };
    EXPECT_EQ(seek(), S_OK);
    EXPECT_TRUE(bFlagSeen);
    EXPECT_THAT(decoder->Seen("Seek "), ElementsAre("Seek 5 7"));

    decoder->refuses = {"Seek"};
    EXPECT_EQ(seek(), kRefused);
    EXPECT_FALSE(m_bSeekInProgress);
}

class Completion : public Running
{
protected:
    HRESULT RunWithTimeLimit()
    {
        // The wait is for completion, so posting that event ends it.
        const Watchdog watchdog([&] { (void)Post(EC_COMPLETE); });
        return RunToCompletion(3, 4);
    }

    // Default handling is cancelled first, as the graph manager would otherwise hold EC_COMPLETE
    // back until its renderers have all reported it.
    HRESULT Post(long code)
    {
        (void)m_pGraphEvents->CancelDefaultHandling(EC_COMPLETE);
        return QueryAs<IMediaEventSink>(m_pGraph)->Notify(code, 0, 0);
    }
};

TEST_F(Completion, IsNoticedAlsoWhenAnotherEventFollowsIt)
{
    ASSERT_EQ(PrepareGraph(), S_OK);
    // Both events are queued before Run returns, so completion must be found among several. S_OK
    // is 0, so the result is S_OK only if both posts give it.
    decoder->onRun = [&](FakeFilter&) { return Post(EC_COMPLETE) | Post(EC_USER); };
    EXPECT_EQ(RunWithTimeLimit(), S_OK);
    EXPECT_THAT(decoder->Seen("Seek "), ElementsAre("Seek 3 4"));
    // Unlike RunSegment, this leaves the graph running.
    EXPECT_EQ(State(), State_Running);
}

TEST_F(Completion, IsNotWaitedForWhenTheGraphDoesNotRun)
{
    EXPECT_EQ(RunWithTimeLimit(), E_FAIL);
    PrepareUnableToStart();
    EXPECT_EQ(RunWithTimeLimit(), E_OUTOFMEMORY);
}

TEST_F(Running, AnMpeg2SourceIsKnownByAConnectedOutputUnlessItIsOneOfTwoReaders)
{
    EXPECT_EQ(IsMpeg2VideoSource(), E_FAIL) << "no source";

    CMediaType mpeg2 = CodedVideo();
    mpeg2.subtype = MEDIASUBTYPE_MPEG2_VIDEO;
    source->outputs = {{CodedVideo()}, {mpeg2}};
    ASSERT_NE(Rebuild(), "");
    EXPECT_EQ(IsMpeg2VideoSource(), E_FAIL) << "not connected";

    // With audio on the first output, the MPEG-2 output is now the one that serves the video and
    // gets connected.
    source->outputs = {{PcmType()}, {mpeg2}};
    ASSERT_NE(Rebuild(), "");
    EXPECT_EQ(IsMpeg2VideoSource(), S_OK);
    // The graph stays the same; the setting alone changes the answer.
    m_settings.bVideo = false;
    EXPECT_EQ(IsMpeg2VideoSource(), E_FAIL) << "audio";
    m_settings.bVideo = true;

    for (const CLSID& clsid : {CLSID_WMAsfReader, CLSID_StreamBufferSource})
    {
        const OutsideClass reader(clsid);
        reader->outputs = source->outputs;
        Use(FilterSlot::Source, reader);
        ASSERT_NE(Rebuild(), "");
        EXPECT_EQ(IsMpeg2VideoSource(), E_FAIL);
    }

    EXPECT_EQ(Close(), S_OK);
    // After Close the answer is E_POINTER, not the E_FAIL of a graph without a source.
    EXPECT_EQ(IsMpeg2VideoSource(), E_POINTER);
}

} // namespace
