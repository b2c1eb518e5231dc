// The segment thread's windows and failures, and starting, stopping and seeking.
#include "tests/support/engine_rig.h"
#include "tests/support/process_usage.h"

#include <gmock/gmock.h>

using testing::ElementsAre;
using testing::IsEmpty;

namespace
{

// Both clips last ten seconds.
DecoderScript TenSeconds(bool bVideo = true)
{
    // 250 pictures, or 80,000 samples in units of 320 at 8000 a second, which also makes 250
    // units. Either way a unit lasts 40 ms, so tests can use the same times for both kinds.
    return bVideo ? DecoderScript::Video(250) : DecoderScript::Audio(80'000, 320, 8000);
}

class Control : public testing::Test
{
protected:
    // Ranges and holds are set before this call, because the threads run as soon as it returns. A
    // failed assertion leaves only this helper, not the test that called it.
    void Start(DecoderScript script)
    {
        ASSERT_EQ(rig.Open(std::move(script)), S_OK);
        ASSERT_EQ(engine.StartThreads(), S_OK);
    }

    // With delivery held at the first sample: until three segments fill the lists, and the fourth waits for one of
    // them.
    void FillSink()
    {
        ASSERT_TRUE(rig.WaitUntilHeld());
        // The count must be exactly four, so the record has to be empty when play starts.
        ASSERT_TRUE(WaitUntil([&] { return rig.Seen().windows.size() == 4; }));
    }

    // The rig comes first because the reference below is bound to its engine.
    EngineRig rig;
    CReverseEngine& engine = rig.engine;
};

// The parameter is true for video and false for audio.
class EitherKind : public Control, public testing::WithParamInterface<bool>
{
protected:
    // What is played from this file time back to the start.
    static std::string Before(REFERENCE_TIME t) { return RunOf(t * (GetParam() ? 25 : 8000) / kUnitsPerSecond - 1, 0); }

    DecoderScript script = TenSeconds(GetParam());
};

INSTANTIATE_TEST_SUITE_P(, EitherKind, testing::Bool(),
                         [](const auto& info) { return info.param ? "Video" : "Audio"; });

} // namespace

// The first window is 500 ms long and later ones 1000 ms. With a key picture every 200 ms, reading
// from 9500 ms has to begin at picture 235, at 9400 ms, so the second window ends there. The
// starts at 8400 and 7400 ms fall on key pictures and need no step back. The last window is cut at
// the start of the range, 7000 ms, where picture 175 begins.
TEST_F(Control, EachWindowEndsAtTheEarliestSampleOfTheOneBefore)
{
    DecoderScript script = TenSeconds();
    script.keyInterval = 5;
    engine.SetRange(7000_ms, 10000_ms);
    Start(script);
    EXPECT_EQ(rig.PlayOut(), "249..175");
    EXPECT_THAT(rig.Seen().windows, ElementsAre(TimeSpan{9500_ms, 10000_ms}, TimeSpan{8400_ms, 9400_ms},
                                                TimeSpan{7400_ms, 8400_ms}, TimeSpan{7000_ms, 7400_ms}));
}

// Key units stand 4 seconds apart, so decoding for 3000 ms has to begin at the start of the file.
// Delivered times mirror the range: the unit that ends at 5000 ms is stamped 3000 ms, and the one
// that starts there at 3000 ms is stamped 4960 ms.
TEST_P(EitherKind, PreRollFromBeforeTheRangeIsNotDelivered)
{
    script.keyInterval = 100;
    engine.SetRange(3000_ms, 5000_ms);
    Start(script);
    EXPECT_EQ(rig.PlayOut(), GetParam() ? "124..75" : "39999..24000");
    EXPECT_EQ(rig.Seen().deliveries.front().times, (TimeSpan{3000_ms, 3040_ms}));
    EXPECT_EQ(rig.Seen().deliveries.back().times, (TimeSpan{4960_ms, 5000_ms}));
}

TEST_P(EitherKind, ARangeWithoutSamplesEnds)
{
    // Fifty units end at 2000 ms, so the first range lies behind the last sample and the second
    // even behind the ten seconds.
    script.units.resize(50);
    for (const TimeSpan range : {TimeSpan{5000_ms, 8000_ms}, TimeSpan{11000_ms, 12000_ms}})
    {
        engine.SetRange(range.tStart, range.tStop);
        Start(script);
        EXPECT_EQ(rig.PlayOut(), "");
        // At half a second and then a second at a time, 5 to 8 seconds takes four windows. More
        // would mean that the search ran on past the start of the range.
        EXPECT_LE(rig.TakeRecord().windows.size(), 4u);
        rig.Close();
    }
}

TEST_P(EitherKind, AnUnconnectedPinEndsTheStreamAtOnce)
{
    rig.bConnected = false;
    Start(script);
    EXPECT_EQ(rig.PlayOut(), "");
}

TEST_P(EitherKind, AResumeWhenAllIsReadDoesNotEndTheStreamEarly)
{
    engine.SetRange(0, 1200_ms);
    rig.HoldAt(2);
    Start(script);
    ASSERT_TRUE(rig.WaitUntilHeld());
    // Once file time 0 is in the sink, the whole range has been read, while delivery still stands
    // at the second sample.
    ASSERT_TRUE(WaitUntil([&] { return rig.pSink->FindList(0) >= 0; }));

    // Set before the resume, so that the reading it starts gets stuck at unit 20, 800 ms into the
    // file. When delivery then runs, the stream may not end, because that reading is unfinished.
    rig.pDecoder->stallAt = 20;
    ASSERT_EQ(engine.Resume(), S_OK);
    rig.LetRun();
    ASSERT_TRUE(WaitUntil([&] { return rig.pDecoder->stalls > 0 && engine.GetState() == EngineState::Idle; }));
    EXPECT_EQ(rig.Seen().ends, 0);

    rig.pDecoder->stallAt = -1;
    EXPECT_EQ(rig.PlayOut(), Before(1200_ms));
}

TEST_P(EitherKind, AResumeAfterTheEndDeliversNothingMore)
{
    Start(script);
    EXPECT_EQ(rig.PlayOut(), Before(10000_ms));
    // A further window proves that the resume was served; without that wait the pause below could
    // pass before the segment thread had done anything.
    const size_t windows = rig.Seen().windows.size();
    ASSERT_EQ(engine.Resume(), S_OK);
    ASSERT_TRUE(WaitUntil([&] { return rig.Seen().windows.size() > windows; }));
    Sleep(50); // Time for a second end, if there were one.
    EXPECT_EQ(rig.PlayOut(), Before(10000_ms));
}

TEST_P(EitherKind, ASeekFoundInTheSinkStartsAtTheTargetAndReadsOnBeforeWhatIsKept)
{
    // These targets are file times 9800, 9000 and 7600 ms, which lie in the first, second and
    // third segment held.
    for (const REFERENCE_TIME tTarget : {200_ms, 1000_ms, 2400_ms})
    {
        SCOPED_TRACE(tTarget);
        rig.HoldAt(1);
        Start(script);
        FillSink();
        REFERENCE_TIME tOldest = 0;
        ASSERT_EQ(rig.pSink->GetBufferedRange(&tOldest, nullptr), S_OK);

        rig.Seek(tTarget);
        EXPECT_EQ(rig.PlayOut(), Before(10000_ms - tTarget));
        const EngineRig::Record record = rig.TakeRecord();
        // Reading goes on directly before the oldest time kept. A window that ended at the target
        // would mean that the sink had been emptied and its segments read again.
        EXPECT_EQ(record.windows.front(), (TimeSpan{tOldest - 1000_ms, tOldest}));
        EXPECT_EQ(record.deliveries.front().times.tStart, tTarget);
        EXPECT_TRUE(record.deliveries[0].bDiscontinuity);
        EXPECT_FALSE(record.deliveries[1].bDiscontinuity);
        EXPECT_THAT(record.events, ElementsAre(EC_COMPLETE));
        EXPECT_EQ(engine.GetTimeOffset(), tTarget);
    }
}

// The hook puts the second segment into the sink itself and then reports E_FAIL without a graph
// error, which makes the engine try again. If the engine went by the result alone, the segment
// would be read twice and its numbers would show up twice in the run.
TEST_P(EitherKind, ASegmentThatCameInDespiteAnInterruptionIsNotReadAgainAfterASeek)
{
    rig.beforeSegment = [&](size_t, int* pbGraphError)
    {
        const TimeSpan window = rig.Seen().windows.back();
        if (window.tStart < 8000_ms || window.tStart > 9000_ms)
            return S_OK;
        (void)rig.pSink->SetSegment(&window.tStart, &window.tStop);
        // Leaves the decoder where reading this window would have left it.
        rig.pDecoder->Seek(window.tStart);
        *pbGraphError = FALSE;
        return E_FAIL;
    };
    rig.HoldAt(1);
    Start(script);
    ASSERT_TRUE(WaitUntil([&] { return rig.pSink->FindList(9000_ms) >= 0; }));
    rig.Seek(200_ms);
    EXPECT_EQ(rig.PlayOut(), Before(9800_ms));
}

TEST_P(EitherKind, ASeekThatMovesTheStopDoesNotUseTheSink)
{
    rig.HoldAt(1);
    Start(script);
    FillSink();
    // Positions count back from the stop, so 1000 ms with a stop at 6000 ms is file time 5000 ms.
    // The half-second window that ends there shows a fresh start.
    rig.Seek(1000_ms, 6000_ms);
    EXPECT_EQ(rig.PlayOut(), Before(5000_ms));
    EXPECT_EQ(rig.Seen().windows.front(), (TimeSpan{4500_ms, 5000_ms}));
}

TEST_P(EitherKind, AStalledDecoderCostsNoProcessorTimeAndHoldsUpNoSeekOrStop)
{
    ASSERT_EQ(rig.Open(script), S_OK);
    // Set between opening and starting, before a thread can read past unit 220. That unit begins
    // at 8800 ms, so the first window, from 9500 ms, stays clear of it, and the seek to file time
    // 9000 ms meets it again.
    rig.pDecoder->stallAt = 220;
    ASSERT_EQ(engine.StartThreads(), S_OK);
    ASSERT_TRUE(WaitUntil([&] { return rig.pDecoder->stalls == 1 && engine.GetState() == EngineState::Idle; }));

    const double before = ProcessorSeconds();
    Sleep(300);
    // A thread that polled the decoder would use up nearly all of the 0.3 seconds.
    EXPECT_LT(ProcessorSeconds() - before, 0.1);

    rig.Seek(1000_ms);
    ASSERT_TRUE(WaitUntil([&] { return rig.pDecoder->stalls == 2; }));
    EXPECT_EQ(engine.StopThreads(), S_OK);
    EXPECT_EQ(engine.GetState(), EngineState::NoThread);
    EXPECT_EQ(engine.Resume(), E_FAIL);
    EXPECT_THAT(rig.Seen().deliveries, IsEmpty());
    EXPECT_EQ(rig.Seen().ends, 0);
}

// The sleeps of 0 to 4 ms make the stops fall at different points of the start and of the first
// segments. The hold at the third sample keeps the stream from ending. The last seek, to 6000 ms,
// must then play from file time 4000 ms with nothing left over from earlier rounds.
TEST_P(EitherKind, AStopAtAnyMomentLeavesNothingForTheNextStart)
{
    ASSERT_EQ(rig.Open(script), S_OK);
    rig.HoldAt(3);
    for (int i = 0; i < 30; ++i)
    {
        ASSERT_EQ(engine.StartThreads(), S_OK);
        Sleep(i % 5);
        ASSERT_EQ(engine.StopThreads(), S_OK);
        ASSERT_EQ(rig.Seen().ends, 0);
        rig.Seek(6000_ms);
    }
    ASSERT_EQ(engine.StartThreads(), S_OK);
    EXPECT_EQ(rig.PlayOut(), Before(4000_ms));
    EXPECT_EQ(engine.GetTimeOffset(), 6000_ms);
}

TEST_F(Control, ClosingWaitsForAWorkerHoweverLongItTakes)
{
    std::atomic<bool> bInside = false;
    rig.beforeSegment = [&](size_t, int*)
    {
        bInside = true;
        Sleep(200);
        bInside = false;
        return S_OK;
    };
    Start(TenSeconds());
    // The window is recorded before the hook is called, so the worker is about to enter its sleep
    // or is already in it.
    ASSERT_TRUE(WaitUntil([&] { return !rig.Seen().windows.empty(); }));
    EXPECT_EQ(engine.Close(), S_OK);
    EXPECT_FALSE(bInside);
    // The hook refers to a local variable, and the rig outlives the body of the test.
    rig.beforeSegment = nullptr;
}

// Twenty pictures of 40 ms are delivered before the stop, the held one included. The next start
// goes on with picture 229, and its times begin at 2000 + 800 = 2800 ms.
TEST_F(Control, VideoGoesOnAfterAStopWithItsTimesCountedAnew)
{
    engine.SetRange(2000_ms, 10000_ms);
    rig.HoldAt(20);
    Start(TenSeconds());
    ASSERT_TRUE(rig.WaitUntilHeld());
    EXPECT_EQ(engine.GetState(), EngineState::Busy);
    EXPECT_EQ(engine.GetTimeOffset(), 0);
    ASSERT_EQ(engine.StopThreads(), S_OK);
    EXPECT_EQ(Runs(rig.TakeRecord().numbers), "249..230");

    ASSERT_EQ(engine.StartThreads(), S_OK);
    EXPECT_EQ(rig.PlayOut(), "229..50");
    EXPECT_EQ(engine.GetTimeOffset(), 2800_ms);
    EXPECT_EQ(rig.Seen().deliveries.front().times.tStart, 2800_ms);
}

TEST_F(Control, AudioGoesBackToItsLastSeekAfterAStop)
{
    rig.HoldAt(20);
    Start(TenSeconds(false));
    rig.Seek(7000_ms);
    ASSERT_TRUE(rig.WaitUntilHeld());
    ASSERT_EQ(engine.StopThreads(), S_OK);
    (void)rig.TakeRecord();

    // Unlike video, audio repeats what was already heard: 7000 ms is file time 3000 ms, so the run
    // begins again at sample 23,999.
    ASSERT_EQ(engine.StartThreads(), S_OK);
    EXPECT_EQ(rig.PlayOut(), "23999..0");
    EXPECT_EQ(engine.GetTimeOffset(), 7000_ms);
}

// A quick seek reads a window of 50 ms instead of 500 first. From 8950 to 9000 ms it touches
// pictures 223 and 224, and play begins with 223; an ordinary seek to the same place begins with
// 224. The first number played thus tells whether a request was served.
TEST_F(Control, AQuickSeekShowsOneFrameFirstAndOnlyOnce)
{
    rig.HoldAt(1);
    Start(TenSeconds());
    FillSink();
    engine.SetQuickSeek(1);
    rig.Seek(1000_ms);
    EXPECT_EQ(rig.PlayOut(), "223..0");
    EXPECT_EQ(rig.Seen().windows[0], (TimeSpan{8950_ms, 9000_ms}));
    EXPECT_EQ(rig.Seen().windows[1], (TimeSpan{7950_ms, 8950_ms}));

    rig.Seek(1000_ms);
    EXPECT_EQ(rig.PlayOut(), "224..0");
}

TEST_F(Control, AQuickSeekRequestCutsNoSegmentAndServesTheNextSeek)
{
    enum class When
    {
        BeforeTheStart,
        BeforeASeekWhileStopped,
        WhilePlaying,
        WithinASeekFoundInTheSink,
    };
    // A request made without a seek, or during one that the sink can serve, waits for the next
    // seek. One made before a seek while stopped is used up by that seek, though the start then
    // reads as usual.
    const struct
    {
        When when;
        const char* szWhen;
        const char* szPlayed;
        bool bLeftForTheNextSeek;
    } cases[] = {
        {When::BeforeTheStart, "before the start", "249..0", true},
        {When::BeforeASeekWhileStopped, "before a seek while stopped", "224..0", false},
        {When::WhilePlaying, "while playing", "249..0", true},
        {When::WithinASeekFoundInTheSink, "within a seek found in the sink", "224..0", true},
    };
    for (const auto& [when, szWhen, szPlayed, bLeftForTheNextSeek] : cases)
    {
        // The record is emptied for each case, because FillSink counts its windows from zero.
        SCOPED_TRACE(szWhen);
        (void)rig.TakeRecord();
        rig.HoldAt(1);
        ASSERT_EQ(rig.Open(TenSeconds()), S_OK);
        if (when == When::BeforeTheStart || when == When::BeforeASeekWhileStopped)
            engine.SetQuickSeek(1);
        if (when == When::BeforeASeekWhileStopped)
            rig.Seek(1000_ms);
        ASSERT_EQ(engine.StartThreads(), S_OK);
        FillSink();
        if (when == When::WhilePlaying)
            engine.SetQuickSeek(1);
        if (when == When::WithinASeekFoundInTheSink)
        {
            rig.withinSeek = [&] { engine.SetQuickSeek(1); };
            rig.Seek(1000_ms);
            // Without this, the seeks below would make a new request each time.
            rig.withinSeek = nullptr;
        }
        EXPECT_EQ(rig.PlayOut(), szPlayed);

        // A run from 223 shows that the request was still there, and the same seek again, now from
        // 224, that it was served only once.
        rig.Seek(1000_ms);
        if (bLeftForTheNextSeek)
        {
            EXPECT_EQ(rig.PlayOut(), "223..0");
            EXPECT_EQ(rig.Seen().windows[0], (TimeSpan{8950_ms, 9000_ms}));
            rig.Seek(1000_ms);
        }
        EXPECT_EQ(rig.PlayOut(), "224..0");
        rig.Close();
    }
}

// The seek's first segment fails before a picture reaches the sink, as when the host stops at once.
TEST_F(Control, AQuickSeekThatReadNothingIsForgottenAtAStop)
{
    rig.HoldAt(1);
    Start(TenSeconds());
    FillSink();
    engine.SetQuickSeek(1);
    // The index counts from zero again after the seek, so this fails the quick window itself.
    rig.beforeSegment = [](size_t index, int*) { return index == 0 ? E_FAIL : S_OK; };
    rig.Seek(1000_ms);
    ASSERT_TRUE(WaitUntil([&] { return !rig.Seen().windows.empty(); }));
    ASSERT_EQ(engine.StopThreads(), S_OK);
    rig.beforeSegment = nullptr;
    (void)rig.TakeRecord();

    ASSERT_EQ(engine.StartThreads(), S_OK);
    EXPECT_EQ(rig.PlayOut(), "224..0");
}

// The refused call with a null stop leaves the seek open, so the next EndSeek needs no new
// BeginSeek. The position 90 lies beyond the new stop and is cut to 50, also in the caller's
// variable.
TEST_F(Control, ASeekIsCheckedAndKeptWithinItsStop)
{
    EXPECT_EQ(engine.BeginSeek(), E_FAIL);
    EXPECT_EQ(engine.StartThreads(), E_FAIL);
    ASSERT_EQ(rig.Open(TenSeconds()), S_OK);
    engine.SetRange(20, 100);

    REFERENCE_TIME tCurrent = 90, tStop = 50;
    ASSERT_EQ(engine.BeginSeek(), S_OK);
    EXPECT_EQ(engine.EndSeek(&tCurrent, nullptr), E_POINTER);
    EXPECT_EQ(engine.EndSeek(&tCurrent, &tStop), S_OK);
    EXPECT_EQ(tCurrent, 50);
    EXPECT_EQ(engine.GetCurrentPosition(), 30);
    EXPECT_EQ(engine.GetRangeStop(), 50);
}

// Only E_FAIL without a graph error is tried again at once, and all 250 pictures follow unaided.
// In the other cases reading rests until a resume, and the event is sent only for lack of memory
// that the graph reported. The 13 pictures are those of the first window, 237 to 249; picture 237
// starts at 9480 ms but reaches past 9500.
TEST_F(Control, AFailedSegmentIsTriedAgainOrLeftToTheNextResume)
{
    const struct
    {
        size_t index;
        HRESULT hr;
        bool bGraphError;
        size_t framesBefore;
        std::vector<long> events;
    } cases[] = {
        {0, E_FAIL, false, 250, {}},           {0, E_FAIL, true, 0, {}},
        {0, E_OUTOFMEMORY, true, 0, {0x8006}}, {1, E_OUTOFMEMORY, true, 13, {0x8006}},
        {1, E_OUTOFMEMORY, false, 13, {}},
    };
    for (const auto& failure : cases)
    {
        SCOPED_TRACE(&failure - cases);
        // The flag is also set for segments that succeed, which must make no difference.
        rig.beforeSegment = [&](size_t index, int* pbGraphError)
        {
            *pbGraphError = index != failure.index || failure.bGraphError;
            return index == failure.index ? failure.hr : S_OK;
        };
        Start(TenSeconds());
        ASSERT_TRUE(WaitUntil(
            [&]
            {
                const EngineRig::Record record = rig.Seen();
                return record.windows.size() > failure.index && record.numbers.size() == failure.framesBefore;
            }));
        if (failure.framesBefore < 250)
        {
            ASSERT_EQ(engine.PauseThreads(), S_OK);
            EXPECT_EQ(rig.Seen().ends, 0);
            // No window beyond the failed one may have been asked for before the resume.
            EXPECT_EQ(rig.Seen().windows.size(), failure.index + 1);
            ASSERT_EQ(engine.Resume(), S_OK);
        }
        EXPECT_EQ(rig.PlayOut(), "249..0");
        rig.Close();
        EXPECT_EQ(rig.TakeRecord().events, failure.events);
    }
}

TEST_F(Control, BuffersThatCannotBeCommittedReachTheHostAsLackOfMemory)
{
    DecoderScript script = TenSeconds();
    // One gibibyte for each sample. The start itself still succeeds; the failure comes later, on a
    // thread, so an event has to carry it to the host.
    script.type.lSampleSize = 1 << 30;
    Start(script);
    ASSERT_TRUE(WaitUntil([&] { return !rig.Seen().events.empty(); }));
    EXPECT_THAT(rig.Seen().events, ElementsAre(0x8006));
}
