/*
 * Plays clips backwards under different options and compares the numbers of the pictures that
 * reached the renderer with the clip's own, counted down to 0. Options that shape decoding or
 * output are set on a fresh Host before the clip is opened. Quick seeks are mostly tried in the
 * middle of playing instead, with the renderer held so that the request and the seek come at a
 * known sample. PlayToEnd then hands back the Recording that the checks read.
 */
#include "tests/dll/per_clip.h"
#include "tests/support/media_types.h"

#include <optional>

namespace
{

// YUY2 takes two bytes a pixel, so one picture of 96 by 48 is 9216 bytes.
constexpr DWORD kYuy2FrameBytes = 96 * 48 * 2;

TEST(MemoryBudget, ASmallOneLosesNothing)
{
    // One byte is too little for a single picture; the other budgets come to 3, 7 and 24 pictures
    // of 96 by 48.
    const std::pair<Clip, DWORD> cases[] = {
        {kRawClip, 1},
        {kTwoFrameClip, 1},
        {kMjpegClip, 3 * kYuy2FrameBytes},
        {kMp4Clip, 7 * kYuy2FrameBytes},
        {kLongGopClip, 24 * kYuy2FrameBytes},
    };
    for (const auto& [clip, dwBudget] : cases)
    {
        SCOPED_TRACE(clip.szName);
        Host host;
        ASSERT_EQ(host.SetProperty(PropertyId::MemoryBudget, dwBudget), S_OK);
        ASSERT_EQ(host.Open(clip), S_OK);
        ExpectWholeClipReversed(host.PlayToEnd(), clip);
    }
}

TEST(PerformanceMode, LosesNothing)
{
    for (const Clip& clip : {kRawClip, kMp4Clip})
    {
        Host host;
        ASSERT_EQ(host.pBackspin->SetPerformanceMode(1), S_OK);
        ASSERT_EQ(host.Open(clip), S_OK);
        ExpectWholeClipReversed(host.PlayToEnd(), clip);
    }
}

// The checks are EXPECT, as ASSERT returns without a value and would not compile in a function
// that returns a Recording.
Recording PlayFastClipOnASmallBudget(DWORD dwEngineMode)
{
    Host host;
    EXPECT_EQ(host.SetProperty(PropertyId::MemoryBudget, 60 * kYuy2FrameBytes), S_OK);
    EXPECT_EQ(host.SetProperty(PropertyId::EngineMode, dwEngineMode), S_OK);
    EXPECT_EQ(host.Open(kSixtyFpsClip), S_OK);
    return host.PlayToEnd();
}

TEST(Thinning, FastVideoOnASmallBudgetIsHalvedUnlessTheEngineModeForbidsIt)
{
    const Recording thinned = PlayFastClipOnASmallBudget(0);
    EXPECT_NEAR(thinned.numbers.size(), kSixtyFpsClip.count / 2, kSixtyFpsClip.count / 10);
    // adjacent_find passes the number delivered first as the first argument, and that is the later
    // one in the file. 10 then 8 is a step of 2 and passes; 10 then 10, or 10 then 6, does not.
    const auto isOddStep = [](int later, int earlier) { return later - earlier < 1 || later - earlier > 3; };
    EXPECT_EQ(std::ranges::adjacent_find(thinned.numbers, isOddStep), thinned.numbers.end()) << Runs(thinned.numbers);
    ExpectOneWholeStream(thinned);

    ExpectWholeClipReversed(PlayFastClipOnASmallBudget(1), kSixtyFpsClip);
}

TEST(QuickSeek, SkipsFramesNearTheTargetOnly)
{
    Host host;
    ASSERT_EQ(host.Open(kH264Clip), S_OK);
    host.pRenderer->Hold();
    ASSERT_HRESULT_SUCCEEDED(host.Run());
    ASSERT_TRUE(host.pRenderer->LetIn(3));
    // The request has to come before the seek, which is what takes it up.
    ASSERT_EQ(host.pBackspin->SetQuickSeek(1), S_OK);
    ASSERT_EQ(host.pBackspin->SeekTo(Seconds(6)), S_OK);

    const Recording recording = host.PlayToEnd();
    ExpectOneWholeStream(recording);
    ASSERT_GT(recording.numbers.size(), 90u);
    EXPECT_NEAR(recording.numbers[0], 99, 2);
    EXPECT_THAT(recording.numbers[0] - recording.numbers[1], testing::AllOf(testing::Ge(1), testing::Le(3)));
    // Only the step after the first picture may leave some out: 99, 97, 96 and so on down to 0
    // passes, 99, 97, 95 does not.
    EXPECT_EQ(Runs({recording.numbers.begin() + 1, recording.numbers.end()}), RunOf(recording.numbers[1], 0));
}

TEST(QuickSeek, ARequestCutsNothingUntilASeekTakesIt)
{
    const struct
    {
        const char* szWhen;
        bool bBeforePause;
        std::optional<REFERENCE_TIME> tSeek; // After the request.
        // Also picks the case: with S_FALSE an extra seek to the same place is made before the
        // request, so that the seek after it has nothing to change.
        HRESULT hrSeek;
    } cases[] = {
        {"before the first Pause", true, {}, S_OK},
        {"while playing", false, {}, S_OK},
        {"before a seek to where the last one went", false, 0, S_FALSE},
        {"before a seek beyond the range", false, Seconds(100), E_FAIL},
    };
    for (const Clip& clip : {kRawClip, kMp4Clip})
    {
        for (const auto& [szWhen, bBeforePause, tSeek, hrSeek] : cases)
        {
            SCOPED_TRACE(testing::Message() << clip.szName << ", " << szWhen);
            Host host;
            ASSERT_EQ(host.Open(clip), S_OK);
            const auto request = [&] { EXPECT_EQ(host.pBackspin->SetQuickSeek(1), S_OK); };
            if (bBeforePause)
                request();
            host.pRenderer->Hold();
            ASSERT_HRESULT_SUCCEEDED(host.Run());
            ASSERT_TRUE(host.pRenderer->LetIn(3));
            if (hrSeek == S_FALSE)
            {
                ASSERT_EQ(host.pBackspin->SeekTo(*tSeek), S_OK);
            }
            if (!bBeforePause)
                request();
            if (tSeek)
            {
                ASSERT_EQ(host.pBackspin->SeekTo(*tSeek), hrSeek);
            }
            ExpectWholeClipReversed(host.PlayToEnd(), clip);
        }
    }
}

TEST(UseMediaTimes, StampsPicturesWithTheirFileTimes)
{
    Host host;
    ASSERT_EQ(host.SetProperty(PropertyId::UseMediaTimes, TRUE), S_OK);
    ASSERT_EQ(host.Open(kRawClip), S_OK);
    ASSERT_EQ(host.pBackspin->SeekTo(Seconds(1)), S_OK);

    const Recording recording = host.PlayToEnd();
    EXPECT_THAT(Runs(recording.numbers), testing::AnyOf("75..0", "74..0", "73..0"));
    // The stamps follow the file, so they fall from picture to picture as the numbers do.
    for (const RecordedSample& sample : recording.samples)
        ASSERT_EQ(sample.tStart, kRawClip.TimeOf(sample.number));
}

TEST(RendererWishes, AWiderStrideAndTheOtherOrientationKeepThePicture)
{
    const struct
    {
        bool bRgb32;
        LONG extraStridePixels;
        bool bNegateHeight; // YUY2 is top-down with either sign.
    } cases[] = {{false, 28, false}, {false, 0, true}, {true, 28, false}, {true, 0, true}, {true, 156, true}};
    for (const auto& [bRgb32, extraStridePixels, bNegateHeight] : cases)
    {
        SCOPED_TRACE(testing::Message() << bRgb32 << ' ' << extraStridePixels << ' ' << bNegateHeight);
        Host host({.extraStridePixels = extraStridePixels, .bNegateHeight = bNegateHeight});
        ASSERT_EQ(host.SetProperty(PropertyId::Rgb32Output, bRgb32), S_OK);
        ASSERT_EQ(host.Open(kOddSizeClip), S_OK);

        const Recording recording = host.PlayToEnd();
        // A fatal failure in the helper ends only the helper; the wrapper ends the test too,
        // before the samples are read.
        ASSERT_NO_FATAL_FAILURE(ExpectWholeClipReversed(recording, kOddSizeClip));
        EXPECT_TRUE(recording.samples.front().bNewType);
        // Stride times rows times bytes a pixel: 28 more pixels in YUY2 make 128 * 54 * 2 = 13,824
        // bytes, 156 more in RGB32 make 256 * 54 * 4 = 55,296.
        EXPECT_EQ(recording.samples.back().length, (100 + extraStridePixels) * 54 * (bRgb32 ? 4 : 2));
    }
}

TEST(RendererWishes, ASubtypeThatIsNotTheDecodedOneIsRefused)
{
    Host host;
    ASSERT_EQ(host.pBackspin->Open(kRawClip.Path().c_str(), 0), S_OK);
    const CMediaType yuy2 = VideoType(MEDIASUBTYPE_YUY2, 96, 48), rgb32 = VideoType(MEDIASUBTYPE_RGB32, 96, 48);
    EXPECT_EQ(host.OutputPin()->QueryAccept(&yuy2), S_OK);
    // QueryAccept may refuse with S_FALSE, which is a success code, so the answer is compared with
    // S_OK and not tested for failure.
    EXPECT_NE(host.OutputPin()->QueryAccept(&rgb32), S_OK);
}

} // namespace
