/*
 * Checks recordings of clips played in reverse, reporting through test expectations. The
 * whole-clip and the partial check both compare the numbers with one descending run, then share
 * the check of stream order and ending.
 */
#include "tests/support/reverse_checks.h"

#include <algorithm>
#include <cmath>
#include <gtest/gtest.h>

namespace
{

constexpr REFERENCE_TIME kSoundBlock = kUnitsPerSecond / 20;

// How many pictures or sample frames lie before the time.
int CountBefore(const Clip& clip, REFERENCE_TIME t)
{
    // At a rate of 30, half a second gives 15, which stands for items 0 to 14. It is also the
    // number of the item starting there.
    return static_cast<int>(std::lround(t * clip.rate / kUnitsPerSecond));
}

} // namespace

void ExpectOneWholeStream(const Recording& recording)
{
    EXPECT_EQ(recording.endsOfStream, 1);
    EXPECT_EQ(recording.samplesAfterEnd, 0);
    EXPECT_EQ(recording.segments.size(), 1u);
    ASSERT_FALSE(recording.samples.empty());
    EXPECT_TRUE(recording.samples.front().bDiscontinuity);

    REFERENCE_TIME tPrevious = MINLONGLONG;
    for (const RecordedSample& sample : recording.samples)
    {
        // Equal start times pass, but a step back ends the check.
        ASSERT_GE(sample.tStart, tPrevious) << "at number " << sample.number;
        ASSERT_GE(sample.tStop, sample.tStart) << "at number " << sample.number;
        tPrevious = sample.tStart;
    }
}

void ExpectWholeClipReversed(const Recording& recording, const Clip& clip)
{
    EXPECT_EQ(Runs(recording.numbers), RunOf(clip.count - 1, 0));
    ExpectOneWholeStream(recording);
}

void ExpectReversedBetween(const Recording& recording, const Clip& clip, REFERENCE_TIME tFrom, REFERENCE_TIME tBackTo)
{
    ASSERT_FALSE(recording.numbers.empty());
    // The edges come from the recording itself, so order and completeness are tested exactly and
    // only the edges get an allowance.
    const int first = std::ranges::max(recording.numbers);
    const int last = std::ranges::min(recording.numbers);
    EXPECT_EQ(Runs(recording.numbers), RunOf(first, last));

    const int allowance = CountBefore(clip, EdgeAllowance(clip));
    // Playback begins with the item before tFrom, so a count of 15 means number 14. The clip's own
    // ends must match exactly.
    EXPECT_NEAR(first, CountBefore(clip, tFrom) - 1, tFrom == clip.Duration() ? 0 : allowance);
    EXPECT_NEAR(last, CountBefore(clip, tBackTo), tBackTo == 0 ? 0 : allowance);
    ExpectOneWholeStream(recording);
}

REFERENCE_TIME EdgeAllowance(const Clip& clip)
{
    return clip.IsSound() ? kSoundBlock : clip.TimeOf(1);
}
