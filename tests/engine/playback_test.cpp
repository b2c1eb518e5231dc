// Every frame and every PCM sample frame leaves once, newest first, whatever the decoder is like and the host does.
#include "tests/support/engine_rig.h"
#include "tests/support/fake_memory_manager.h"

#include <gmock/gmock.h>

#include <random>

using testing::AnyOf;

namespace
{

// One parameter of the suite: make builds the script, change then bends it to one habit of a
// decoder or file.
struct Clip
{
    // Becomes the last part of the test's name, so it has to be unique and made of letters, digits
    // and underscores.
    const char* szName;
    // EdgeSlack compares this pointer with Jittery. A clip with those lengths has to name that
    // function itself; wrapped in a lambda it would get no slack.
    DecoderScript (*make)();
    void (*change)(DecoderScript&) = [](DecoderScript&) {};
    UINT framesInBudget = 0;
};

// Found by GoogleTest through its name and the type of its argument; without it a failure would
// print the bytes of the struct.
void PrintTo(const Clip& clip, std::ostream* pStream)
{
    *pStream << clip.szName;
}

// The frames last these times, over and over; the media type says 40 ms.
DecoderScript UnevenVideo(std::initializer_list<REFERENCE_TIME> lengths)
{
    // The units are laid end to end, with tDuration as the running end. With lengths of 10, 25 and
    // 85 ms the first three lie at 0 to 10, 10 to 35 and 35 to 120 ms, and the fourth begins at
    // 120.
    DecoderScript script = DecoderScript::Video(120);
    script.tDuration = 0;
    for (DecoderScript::Unit& unit : script.units)
    {
        unit.times = {script.tDuration, script.tDuration + lengths.begin()[unit.first % lengths.size()]};
        script.tDuration = unit.times.tStop;
    }
    return script;
}

// clang-format off
DecoderScript Pal() { return DecoderScript::Video(130); }
// A frame lasts about 33.37 ms, which whole milliseconds cannot express, so neighbouring frames
// differ in length.
DecoderScript Ntsc() { return DecoderScript::Video(150, 30000.0 / 1001, 1_ms); }
DecoderScript Slides() { return UnevenVideo({40_ms, 40_ms, 40_ms, 40_ms, 40_ms, 40_ms, 40_ms, 40_ms, 40_ms, 1300_ms}); }
DecoderScript Jittery() { return UnevenVideo({10_ms, 25_ms, 85_ms}); }
DecoderScript Cd() { return DecoderScript::Audio(190'000); }
// The total is not a multiple of the block: 195 blocks of 256 make 49,920, and 81 sample frames
// are left over.
DecoderScript OddRate() { return DecoderScript::Audio(50'001, 256, 11025, 24); }
// A block of 13,000 sample frames lasts 1.625 s at 8 kHz.
DecoderScript LongBlocks() { return DecoderScript::Audio(60'000, 13'000, 8000); }

void Trim(DecoderScript& script) { script.edge = SeekEdge::Trimmed; }
void TrimToNothing(DecoderScript& script) { script.edge = SeekEdge::TrimmedToNothing; }
void Skip(DecoderScript& script) { script.edge = SeekEdge::Skipped; }
void PreRoll(DecoderScript& script) { script.keyInterval = 12; }
// More than the number of frames in the clips that use it, so the first frame is the only key
// frame and each window has to be decoded from there.
void OneKeyFrame(DecoderScript& script) { script.keyInterval = 1000; }
void NoStopTimes(DecoderScript& script) { script.bStopTimes = false; }
void Stubborn(DecoderScript& script) { script.bOwnAllocator = script.bIgnoresRefusal = true; }
void StubbornFromTheStart(DecoderScript& script) { Stubborn(script), OneKeyFrame(script); }
// The duration promises 2.7 s more than the units fill, so the stretch played first is empty.
void EndEarly(DecoderScript& script) { script.tDuration += 2700_ms; }
// clang-format on

void StartLate(DecoderScript& script)
{
    // The units move and the duration grows by the same amount, which leaves the first 2.3 s of
    // the source, played last, without content.
    for (DecoderScript::Unit& unit : script.units)
        unit.times = unit.times.MovedBy(2300_ms);
    script.tDuration += 2300_ms;
}

// Far apart, so that a window can begin in one block and end before the next.
void LeaveGaps(DecoderScript& script)
{
    for (size_t i = 0; i < script.units.size(); ++i)
        script.units[i].times = script.units[i].times.MovedBy(i / 45 * 1700_ms);
    script.tDuration = script.units.back().times.tStop;
}

const Clip kClips[] = {
    {"Video", Pal},
    {"VideoTrimmed", Pal, Trim},
    {"VideoTrimmedToNothing", [] { return DecoderScript::Video(100, 20); }, TrimToNothing},
    {"VideoInMillisecondsTrimmed", Ntsc, TrimToNothing},
    {"VideoSkipping", Ntsc, Skip},
    {"VideoWithPreRoll", Ntsc, PreRoll},
    {"VideoWithMorePreRollThanBuffers", Pal, OneKeyFrame},
    {"VideoCopiedWithMorePreRollThanBuffers", Pal, StubbornFromTheStart},
    {"VideoWithABudgetOfOneFrame", [] { return DecoderScript::Video(70); }, Trim, 1},
    {"VideoWithASmallBudgetAndPreRoll", Ntsc, PreRoll, 10},
    {"VideoWithoutStopTimes", Pal, NoStopTimes},
    {"VideoWithFramesLongerThanAWindow", Slides, Trim},
    {"VideoWithShortFrames", Jittery},
    {"VideoWithShortFramesAndPreRoll", Jittery, PreRoll},
    {"VideoWithShortFramesTrimmed", Jittery, Trim},
    {"VideoWithShortFramesTrimmedToNothing", Jittery, TrimToNothing},
    {"VideoEndingEarly", Pal, EndEarly},
    {"VideoStartingLate", Pal, StartLate},
    {"Audio", Cd},
    {"AudioTrimmed", Cd, Trim},
    {"AudioAtAnOddRate", OddRate},
    {"AudioAtAnOddRateTrimmed", OddRate, Trim},
    {"AudioSkipping", Cd, Skip},
    {"AudioWithPreRoll", Cd, PreRoll},
    {"AudioCopied", Cd, Stubborn},
    {"AudioWithBlocksLongerThanAWindow", LongBlocks},
    {"AudioEndingEarly", Cd, EndEarly},
    {"AudioStartingLate", Cd, StartLate},
    {"AudioWithGaps", Cd, LeaveGaps},
    {"AudioWithLongBlocksTrimmed", LongBlocks, Trim},
};

// The file is open but the threads are not started when a test begins, so that holds, ranges and
// seeks can be set up first. The script stays at hand as the source of the expected numbers and
// times.
class Playback : public testing::TestWithParam<Clip>
{
protected:
    void SetUp() override
    {
        script = GetParam().make();
        GetParam().change(script);
        rig.memoryBudget = GetParam().framesInBudget * kPictureBytes;
        // Divisible by neither 4 nor 6, the sizes of a sample frame with 16 and 24 bits in stereo,
        // so a full buffer is not a whole number of them.
        rig.audioBufferSize = 1501;
        ASSERT_EQ(rig.Open(script), S_OK);
    }

    // The output time at which the units before this one begin.
    REFERENCE_TIME OutputTimeOf(const DecoderScript::Unit& unit) const { return script.tDuration - unit.times.tStart; }

    // A stretched frame reaches over the next, so it can move the edge of a range or a seek by one.
    static int EdgeSlack() { return GetParam().make == Jittery; }

    // Declared before trace and random, which are both initialised from it. The trace adds the
    // seed to each failure message, so that a random sequence can be repeated.
    const int seed = testing::UnitTest::GetInstance()->random_seed();
    const testing::ScopedTrace trace{__FILE__, __LINE__, "--gtest_random_seed=" + std::to_string(seed)};
    std::minstd_rand random{static_cast<unsigned>(seed)};
    DecoderScript script;
    EngineRig rig;
};

INSTANTIATE_TEST_SUITE_P(, Playback, testing::ValuesIn(kClips), [](const auto& info) { return info.param.szName; });

} // namespace

TEST_P(Playback, DeliversEverythingOnce)
{
    ASSERT_EQ(rig.engine.StartThreads(), S_OK);
    EXPECT_EQ(rig.PlayOut(), RunOf(script.LastNumber(), 0));
    // This holds for clips that begin late or end early too: the empty stretches count as played.
    EXPECT_EQ(rig.engine.GetCurrentPosition(), script.tDuration);
}

TEST_P(Playback, ResumesUnderABlockedDeliveryWithoutRepeatOrLoss)
{
    // Set before the start, or the stream could run past the first hold of the loop.
    rig.HoldAt(1);
    ASSERT_EQ(rig.engine.StartThreads(), S_OK);
    // The counts rise, so each round lets the stream go on to a later delivery and resumes while
    // that one is blocked.
    for (const size_t count : {1, 2, 3, 14, 15, 38, 64})
    {
        rig.HoldAt(count);
        ASSERT_TRUE(rig.WaitUntilHeld());
        // Counted before the resume, so that a larger number proves that reading has begun anew
        // while the delivery is still held.
        const size_t windows = rig.Seen().windows.size();
        ASSERT_EQ(rig.engine.Resume(), S_OK);

        // The position is read while the sample in flight has not moved it yet.
        ASSERT_TRUE(WaitUntil([&] { return rig.Seen().windows.size() > windows; }));
    }
    EXPECT_EQ(rig.PlayOut(), RunOf(script.LastNumber(), 0));
}

TEST_P(Playback, ResumesAtAnyMomentWithoutRepeatOrLoss)
{
    ASSERT_EQ(rig.engine.StartThreads(), S_OK);
    for (int i = 0; i < 40; ++i)
    {
        // The hold lies 0 to 11 deliveries ahead and the pause lasts 0 to 2 ms, so a resume can
        // meet the output either blocked or running.
        rig.HoldAt(rig.Seen().deliveries.size() + random() % 12);
        Sleep(random() % 3);
        ASSERT_EQ(rig.engine.Resume(), S_OK);
    }
    EXPECT_EQ(rig.PlayOut(), RunOf(script.LastNumber(), 0));
}

// Short hops land in what the sink holds, long and backward ones do not.
TEST_P(Playback, GoesOnFromTheTargetOfAnySeek)
{
    const size_t count = script.units.size();
    ASSERT_EQ(rig.engine.StartThreads(), S_OK);
    for (int round = 0; round < 4; ++round)
    {
        // The later half of the source is the earlier half of the output, which leaves room for
        // the hops that follow.
        size_t index = count / 2 + random() % (count / 2);
        for (int hop = 0; hop <= round; ++hop)
        {
            Sleep(random() % 8);
            rig.HoldAt(1 + random() % 4);
            // A smaller index is a later output time. The last round makes four hops of at most an
            // eighth each, so 130 units starting from 65 can come down to 1; the lower limit keeps
            // a unit before the target, as that is the one to be played first.
            index = std::max<INT64>(index - random() % (count / 8 + 1), 1);
            rig.Seek(OutputTimeOf(script.units[index]));
        }
        // Seeking to the output time at which a unit ends in reverse means that the one before it
        // is next. In the clip of 130 frames, unit 100 starts at 4000 of 5200 ms, so a seek to
        // 1200 ms plays frame 99 first.
        const int first = script.units[index].first - 1;
        ASSERT_THAT(rig.PlayOut(), AnyOf(RunOf(first, 0), RunOf(first - EdgeSlack(), 0)));
        EXPECT_TRUE(rig.Seen().deliveries.front().bDiscontinuity);
    }
}

// Each hop lands in what the sink holds, and sooner or later on the trimmed frame at a segment's border.
TEST(Hops, StartAtTheirTargetThoughTimesAreRounded)
{
    DecoderScript script = Ntsc();
    TrimToNothing(script);
    EngineRig rig;
    ASSERT_EQ(rig.Open(script), S_OK);
    rig.HoldAt(1);
    ASSERT_EQ(rig.engine.StartThreads(), S_OK);
    const int count = static_cast<int>(script.units.size());
    // Six starting points with hops of two frames, so that the targets fall differently against
    // the borders of the segments each time.
    for (int from = count - 1; from > count - 7; --from)
    {
        for (int index = from; index > 0; index -= 2)
        {
            rig.Seek(script.tDuration - script.units[index].times.tStart);
            ASSERT_TRUE(WaitUntil([&] { return !rig.Seen().numbers.empty(); }));
            ASSERT_EQ(rig.Seen().numbers.front(), index - 1);
        }
    }
}

TEST_P(Playback, KeepsToThePlayRange)
{
    const DecoderScript::Unit& first = script.units[script.units.size() / 4];
    const DecoderScript::Unit& after = script.units[script.units.size() - 2];
    // The stop is where unit after starts, so that unit is outside. With 130 frames the range
    // reaches from the start of frame 32 to that of frame 128, and the run is "127..32".
    rig.engine.SetRange(first.times.tStart, after.times.tStart);
    ASSERT_EQ(rig.engine.StartThreads(), S_OK);
    EXPECT_THAT(rig.PlayOut(),
                AnyOf(RunOf(after.first - 1, first.first), RunOf(after.first - 1, first.first - EdgeSlack())));
}

TEST(HostMemory, APoolSmallerThanASegmentLosesNothing)
{
    // Declared before the rig, so it outlives the engine that takes memory from it.
    FakeMemoryManager memory;
    memory.SetPoolSize(7);
    EngineRig rig;
    rig.pMemoryManager = &memory;
    ASSERT_EQ(rig.Open(DecoderScript::Video(40)), S_OK);
    ASSERT_EQ(rig.engine.StartThreads(), S_OK);
    EXPECT_EQ(rig.PlayOut(), "39..0");
    // Proves that the pool did run out; without a refusal the complete run would say nothing.
    EXPECT_GT(memory.Seen().refusals, 0);
}

TEST(HostMemory, ADecoderThatWaitsForMemoryDoesNotHoldUpASeek)
{
    FakeMemoryManager memory;
    memory.SetDry(true);
    EngineRig rig;
    rig.pMemoryManager = &memory;
    ASSERT_EQ(rig.Open(DecoderScript::Video(100)), S_OK);
    ASSERT_EQ(rig.engine.StartThreads(), S_OK);
    // From here on the decoder is known to be stuck, which is the state the seeks have to get out
    // of.
    ASSERT_TRUE(WaitUntil([&] { return memory.Seen().refusals > 0; }));

    rig.Seek(1000_ms);
    // A window is asked for though no memory has come back yet.
    ASSERT_TRUE(WaitUntil([&] { return !rig.Seen().windows.empty(); }));
    rig.Seek(2000_ms);
    memory.SetDry(false);
    // Output time 2000 of 4000 ms is where frame 50 starts, so 49 is the first to go out.
    EXPECT_EQ(rig.PlayOut(), "49..0");
}
