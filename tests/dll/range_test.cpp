/*
 * Limits playing to a part of the clip and checks that just this part comes out, from its stop
 * back to its start. PlayRange sets the range before or after opening and plays it through, while
 * SeekInRange begins each test paused with the renderer held and then seeks. Output times run
 * forward from the range's start as the file runs back from its stop, so output time t shows the
 * file at start + stop - t.
 */
#include "tests/dll/per_clip.h"

namespace
{

using PlayRange = PerClip;
INSTANTIATE_TEST_SUITE_P(, PlayRange, testing::Values(kRawClip, kLongGopClip, kMp4Clip, kStereoClip), NameOfClip);

TEST_P(PlayRange, AppliesWhetherSetBeforeOrAfterOpen)
{
    const struct
    {
        REFERENCE_TIME tStart, tStop;
        bool bBeforeOpen;
    } cases[] = {
        {Seconds(1), Seconds(3), true},      {Seconds(0.71), Seconds(2.93), false}, {0, Seconds(1.5), true},
        {Seconds(2.1), Seconds(2.3), false}, {Seconds(1.9), Seconds(1000), true},
    };
    for (const auto& [tStart, tStop, bBeforeOpen] : cases)
    {
        SCOPED_TRACE(tStart);
        Host host;
        ASSERT_EQ(bBeforeOpen ? host.pBackspin->SetPlayRange(tStart, tStop) : Open(host), S_OK);
        ASSERT_EQ(bBeforeOpen ? Open(host) : host.pBackspin->SetPlayRange(tStart, tStop), S_OK);
        // A stop past the end counts as the end: 1.9 to 1000 seconds plays from the clip's end
        // back to 1.9.
        ExpectReversedBetween(host.PlayToEnd(), clip, std::min(tStop, clip.Duration()), tStart);

        EXPECT_EQ(host.Position(), std::min(tStop, host.Duration()) - tStart);
        EXPECT_NEAR(host.pRenderer->Latest().samples.at(0).tMediaStart, tStart, EdgeAllowance(clip));
    }
}

// The range of one to three seconds is open and paused.
class SeekInRange : public PerClip
{
protected:
    void SetUp() override
    {
        ASSERT_EQ(host.pBackspin->SetPlayRange(Seconds(1), Seconds(3)), S_OK);
        ASSERT_EQ(Open(host), S_OK);
        // Held before the pause, as a pause alone already delivers a sample.
        host.pRenderer->Hold();
        ASSERT_HRESULT_SUCCEEDED(host.Pause());
    }

    HRESULT SetPositions(LONGLONG tCurrent, DWORD dwCurrentFlags, LONGLONG tStop = 0, DWORD dwStopFlags = 0)
    {
        // Both times are this method's own copies, so what AM_SEEKING_ReturnTime writes back is
        // dropped.
        return QueryAs<IMediaSeeking>(host.OutputPin())->SetPositions(&tCurrent, dwCurrentFlags, &tStop, dwStopFlags);
    }

    Host host;
};
INSTANTIATE_TEST_SUITE_P(, SeekInRange, testing::Values(kH264Clip, kStereoClip), NameOfClip);

TEST_P(SeekInRange, TakesOutputTimesInsideTheRangeOnly)
{
    EXPECT_EQ(host.pBackspin->SeekTo(Seconds(1) - 1), E_FAIL);
    EXPECT_EQ(host.pBackspin->SeekTo(Seconds(3) + 1), E_FAIL);
    EXPECT_EQ(SetPositions(0, AM_SEEKING_NoPositioning, Seconds(0.5), AM_SEEKING_AbsolutePositioning), E_FAIL);

    // The file is then at 1 + 3 - 1.6 = 2.4 seconds.
    ASSERT_EQ(host.pBackspin->SeekTo(Seconds(1.6)), S_OK);
    ExpectReversedBetween(host.PlayToEnd(), clip, Seconds(2.4), Seconds(1));
}

TEST_P(SeekInRange, ARelativeSeekCountsFromThePresentPlace)
{
    ASSERT_EQ(host.pBackspin->SeekTo(Seconds(1.6)), S_OK);
    // 1.6 + 0.8 is output time 2.4, which shows the file at 1 + 3 - 2.4 = 1.6.
    ASSERT_EQ(SetPositions(Seconds(0.8), AM_SEEKING_RelativePositioning), S_OK);
    ExpectReversedBetween(host.PlayToEnd(), clip, Seconds(1.6), Seconds(1));
}

// The stop is the range's: the progress made counts from the new one.
TEST_P(SeekInRange, AStopOnlySeekKeepsTheProgress)
{
    ASSERT_EQ(host.pBackspin->SeekTo(Seconds(1.4)), S_OK);
    // Under NoPositioning the 2 seconds must have no effect. The progress is 1.4 - 1 = 0.4, and
    // 2.6 - 0.4 = 2.2.
    ASSERT_EQ(SetPositions(Seconds(2), AM_SEEKING_NoPositioning | AM_SEEKING_ReturnTime, Seconds(2.6),
                           AM_SEEKING_AbsolutePositioning),
              S_OK);
    ExpectReversedBetween(host.PlayToEnd(), clip, Seconds(2.2), Seconds(1));
}

} // namespace
