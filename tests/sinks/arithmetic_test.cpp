/*
 * Checks the sinks' arithmetic: cutting audio blocks, finding a block's true start, sizing the
 * video buffer, and choosing segment lengths and the frames to thin out. Tables drive the plain
 * functions row by row. The frame thinner keeps its due time from call to call, so its checks
 * depend on their order.
 */
#include "sinks/audio_cut.h"
#include "sinks/video_capacity.h"
#include "tests/support/times.h"

#include <gmock/gmock.h>

TEST(AudioCut, KeepsWholeSampleFramesUpToTheCut)
{
    // The cut goes to the nearest frame border and its time is rounded down: 123'457 of 200'000 is
    // 592.6 of 960 frames, so 593 frames or 1186 bytes stay, ending at 123'541. When the cut
    // reaches the last whole frame, odd bytes behind it stay too, as in the row of 10 bytes.
    const struct
    {
        REFERENCE_TIME tLength;
        LONG length;
        UINT32 frameSize;
        REFERENCE_TIME tCut;
        AudioCut expected;
    } cases[] = {
        {200'000, 1920, 2, 123'457, {1186, 123'541}},
        {200'000, 3528, 4, 100'001, {1764, 100'000}},
        {200'000, 3528, 4, 30, {0, 0}},
        {200'000, 3528, 4, 199'999, {3528, 200'000}},
        {200'000, 882, 1, 22'675, {100, 22'675}}, // The border of the hundredth frame, rounded down.
        {200'000, 3528, 4, -5000, {0, 0}},
        {0, 3528, 4, -1, {0, 0}},
        {200'000, 10, 4, 190'000, {10, 200'000}},
        {300'000_ms, 52'920'000, 4, 250'000_ms, {44'100'000, 250'000_ms}},
    };
    for (const auto& [tLength, length, frameSize, tCut, expected] : cases)
    {
        constexpr REFERENCE_TIME tStart = 1000_ms;
        EXPECT_THAT(CutAudioBlock({tStart, tStart + tLength}, length, frameSize, tStart + tCut),
                    testing::FieldsAre(expected.length, tStart + expected.tStop))
            << tCut;
    }
}

TEST(AudioCut, ABlockGetsBackNoMoreThanOneSampleFrameOfItsStart)
{
    // Ten frames at 1000 a second that stop at 10 ms began at 0. A start 1 ms late is put back,
    // while 2 ms is more than one frame and stays.
    for (const auto& [tStamped, tTrue] : {std::pair{0_ms, 0_ms}, {4000, 0}, {1_ms, 0}, {2_ms, 2_ms}, {-4000, -4000}})
        EXPECT_EQ(UntrimmedStart({tStamped, 10_ms}, 10, 1000), tTrue);
}

TEST(VideoCapacity, IsASecondForEachListWithinTheBudget)
{
    using enum SinkPixelType;
    constexpr UINT64 kUsual = 746'496'000;
    // At 1920 by 1080 and 4 bytes a pixel the usual budget holds 90 frames, so 59.94 frames a
    // second get 90 instead of 3 * 60. Each list gets at least one frame, which makes 3 the floor.
    // The area of the 65536 square would wrap to 0 in 32 bits.
    const struct
    {
        UINT32 width, height, frameRate100;
        SinkPixelType pixelType;
        UINT64 budget;
        UINT32 capacity;
    } cases[] = {
        {1920, 1080, 2997, Rgb32BottomUp, kUsual, 90},
        {1920, 1080, 5994, Rgb10Bit, kUsual, 90},
        {1920, 1080, 5994, Yuy2, kUsual, 180},
        {3840, 2160, 2997, Rgb32TopDown, kUsual, 22},
        {65536, 65536, 2500, Yuy2, kUsual, 3},
        {640, 480, 2500, Yuy2, 0, 3},
        {640, 480, 50, Yuy2, kUsual, 3},
        {0, 0, 3000, Any, 0, 90},
    };
    for (const auto& [width, height, frameRate100, pixelType, budget, capacity] : cases)
    {
        const SinkVideoFormat format = {
            .width = width, .height = height, .frameRate100 = frameRate100, .pixelType = pixelType};
        EXPECT_EQ(VideoCapacity(format, 3, budget), capacity) << width << " at " << frameRate100;
    }
}

TEST(VideoCapacity, DecidesTheSegmentLengthAndTheThinning)
{
    // The rate is rounded to whole frames: 7 / 30 s gives 2'333'333. At 59.94, 30 frames last 500
    // ms complete but 1000 ms thinned, and 60 frames fill the second without thinning.
    const struct
    {
        UINT32 framesPerList, frameRate100;
        REFERENCE_TIME tThinned, tComplete;
        bool bThinning;
    } cases[] = {
        {30, 3000, 1000_ms, 1000_ms, false}, {7, 2997, 2'333'333, 2'333'333, false}, {30, 5994, 1000_ms, 500_ms, true},
        {60, 5994, 1000_ms, 1000_ms, false}, {10, 5000, 200_ms, 200_ms, true},
    };
    for (const auto& [framesPerList, frameRate100, tThinned, tComplete, bThinning] : cases)
    {
        SCOPED_TRACE(testing::Message() << framesPerList << " at " << frameRate100);
        EXPECT_EQ(VideoSegmentLength(framesPerList, frameRate100, EngineMode::AllowThinning), tThinned);
        EXPECT_EQ(VideoSegmentLength(framesPerList, frameRate100, EngineMode::KeepAllFrames), tComplete);
        EXPECT_EQ(VideoSegmentLength(framesPerList, frameRate100, 2), 0);
        EXPECT_EQ(NeedsThinning(framesPerList, frameRate100), bThinning);
    }
}

TEST(FrameThinner, PassesThirtyFramesASecondAndCatchesUpAfterAGap)
{
    CFrameThinner thinner;
    const auto passed = [&](REFERENCE_TIME tFirst, REFERENCE_TIME tStep)
    {
        std::string marks;
        for (int i = 0; i < 10; ++i)
            marks += thinner.Accepts(tFirst + i * tStep) ? 'x' : '.';
        return marks;
    };
    // Ten frames leave the due time at frame 10. The next call begins at frame 14, and each
    // accepted frame moves the due time by two frames, so 14 to 18 pass, 19 comes too early and 20
    // is on time.
    EXPECT_EQ(passed(5000_ms, 166'667), "x.x.x.x.x.");
    EXPECT_EQ(passed(5000_ms + 14 * 166'667, 166'667), "xxxxx.x.x.");
    thinner.Restart();
    EXPECT_EQ(passed(0, 40_ms), "xxxxxxxxxx");
}
