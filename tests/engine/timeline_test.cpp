/*
 * Checks the time arithmetic of reversed play on plain numbers, without an engine: mirroring a
 * span in a range, choosing the first window and cutting a block of sound.
 */
#include "engine/timeline.h"
#include "tests/support/times.h"

#include <gmock/gmock.h>

TEST(Timeline, MirrorsAboutTheMiddleOfTheRange)
{
    EXPECT_EQ(Mirror({99'966'633, 100'000'000}, {0, 100'000'000}), (TimeSpan{0, 33'367}));
    EXPECT_EQ(Mirror({99'966'633, 100'000'000}, {20'000'000, 100'000'000}), (TimeSpan{20'000'000, 20'033'367}));
}

TEST(Timeline, TheFirstWindowIsHalfAsLongAndStaysInTheRange)
{
    // Half of 11 is cut to 5, and the window ends at 100 less the position: 77 gives 18 to 23,
    // which the range shortens to 20 to 23.
    const struct
    {
        REFERENCE_TIME tPosition;
        TimeSpan window;
    } cases[] = {{0, {95, 100}}, {30, {65, 70}}, {77, {20, 23}}, {80, {20, 20}}, {500, {20, 20}}, {-9, {95, 100}}};
    for (const auto& [tPosition, window] : cases)
        EXPECT_EQ(FirstWindow(tPosition, 11, {20, 100}), window) << tPosition;
}

TEST(Timeline, AnAudioPartIsCutAtTheNearestSampleFrames)
{
    // Each sample frame lasts 10, so 124 to 176 rounds to the borders 2 and 8, six frames.
    const struct
    {
        TimeSpan wanted;
        INT64 firstFrame;
        INT64 frameCount;
    } cases[] = {{{0, MAXLONGLONG}, 0, 10}, {{124, 176}, 2, 6}, {{126, 174}, 3, 4},
                 {{200, 300}, 10, 0},       {{0, 104}, 0, 0},   {{180, 120}, 8, 0}};
    for (const auto& [wanted, firstFrame, frameCount] : cases)
        EXPECT_THAT(AudioPartWithin({100, 200}, 10, wanted), testing::FieldsAre(firstFrame, frameCount, testing::_));

    EXPECT_EQ(AudioPartWithin({100, 200}, 10, {130, 999}).times, (TimeSpan{130, 200}));
    EXPECT_EQ(AudioPartWithin({100, 100}, 10, {0, 999}).frameCount, 0);
}
