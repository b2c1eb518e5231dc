/*
 * Takes the graph through pause, run and stop at many points and checks that each sample arrives
 * once and in order. The pause tests read Everything, which spans all the pauses, so a repeated
 * sample shows as well as a lost one. The restart tests stop and start the filters one by one and
 * check where playing resumes: video where it stopped, sound at the last seek.
 */
#include "tests/dll/per_clip.h"

namespace
{

using States = PerClip;
INSTANTIATE_TEST_SUITE_P(, States, testing::Values(kRawClip, kMjpegClip, kLongGopClip, kMp4Clip, kStereoClip),
                         NameOfClip);

TEST_P(States, PauseAndRunLoseAndRepeatNothing)
{
    for (const bool bBlock : {true, false})
    {
        SCOPED_TRACE(bBlock ? "blocking" : "not blocking");
        Host host({.bBlockWhilePaused = bBlock});
        ASSERT_NO_FATAL_FAILURE(StartAndHold(host, 0));

        // Steps of changing length put the pauses at all sorts of places in a segment, up to the last sample.
        int pauses = 0;
        // LetIn fails once too few samples are left, which ends the loop. The steps go from 0 to
        // 10 and begin again, 55 samples for each turn.
        for (; host.pRenderer->LetIn(pauses % 11); ++pauses)
        {
            ASSERT_HRESULT_SUCCEEDED(host.Pause());
            ASSERT_HRESULT_SUCCEEDED(host.Run());
        }
        // With at least 11 pauses each step length has been used.
        EXPECT_GT(pauses, 10);
        ASSERT_EQ(host.Stop(), S_OK);
        ExpectWholeClipReversed(host.pRenderer->Everything(), clip);
    }
}

TEST_P(States, PauseAndRunMayComeAtAnyMoment)
{
    Host host;
    ASSERT_EQ(Open(host), S_OK);
    // Waits for 1, 7, 13 and so on up to 85 samples. The renderer is not held, so the pause may
    // come later than the count says.
    for (size_t count = 1; count < 90; count += 6)
    {
        ASSERT_HRESULT_SUCCEEDED(host.Run());
        ASSERT_TRUE(host.pRenderer->WaitForSamples(count));
        ASSERT_HRESULT_SUCCEEDED(host.Pause());
    }
    host.PlayToEnd();

    // Not even after the end does anything come again.
    ASSERT_HRESULT_SUCCEEDED(host.Pause());
    ASSERT_HRESULT_SUCCEEDED(host.Run());
    ASSERT_EQ(host.Stop(), S_OK);
    EXPECT_EQ(Runs(host.pRenderer->Everything().numbers), RunOf(clip.count - 1, 0));
}

TEST_P(States, PauseAloneDeliversTheLastPictureOrBlock)
{
    Host host;
    ASSERT_EQ(Open(host), S_OK);
    ASSERT_EQ(host.Pause(), S_OK);
    // With nothing delivered, at() throws and the test fails.
    EXPECT_EQ(host.pRenderer->Everything().samples.at(0).number, clip.count - 1);
    EXPECT_EQ(host.Stop(), S_OK);
}

TEST_P(States, AfterStopAndASeekToTheStartAllPlaysAgain)
{
    Host host;
    ASSERT_EQ(Open(host), S_OK);
    host.PlayToEnd();
    ASSERT_EQ(host.Stop(), S_OK);
    // The graph's Stop may have gone back to the start already, so S_FALSE passes too.
    ASSERT_HRESULT_SUCCEEDED(host.pBackspin->SeekTo(0));
    ExpectWholeClipReversed(host.PlayToEnd(), clip);
}

// Filter by filter, as the graph manager's own Stop also seeks.
void StopAndRestart(Host& host)
{
    // The renderer goes first in each change, as in the graph manager's own order. When stopping,
    // this frees a filter thread that waits inside the renderer; when starting, the renderer is
    // ready before samples come.
    EXPECT_EQ(host.pRenderer->Stop(), S_OK);
    EXPECT_EQ(host.pFilter->Stop(), S_OK);
    EXPECT_EQ(host.pRenderer->Pause(), S_OK);
    EXPECT_EQ(host.pFilter->Pause(), S_OK);
    EXPECT_EQ(host.pRenderer->Run(0), S_OK);
    EXPECT_EQ(host.pFilter->Run(0), S_OK);
}

using Restart = PerClip;
INSTANTIATE_TEST_SUITE_P(, Restart, testing::Values(kRawClip, kH264Clip), NameOfClip);

// Stream time starts at zero again, so a picture that kept its old time stamp would stand still until then.
TEST_P(Restart, VideoGoesOnWhereItStoppedWithTimeStampsFromZero)
{
    Host host;
    ASSERT_NO_FATAL_FAILURE(StartAndHold(host, 40));
    StopAndRestart(host);

    const Recording recording = host.PlayToEnd();
    // The 40 samples let in are the last 40 of the clip. Of 100 pictures these are 99 to 60, so
    // the rest begins at the time of 60 and runs back from there.
    ExpectReversedBetween(recording, clip, clip.TimeOf(clip.count - 40), 0);
    EXPECT_NEAR(recording.samples.at(0).tStart, 0, EdgeAllowance(clip));
}

TEST(RestartOfSound, BeginsAtTheLastSeek)
{
    Host host;
    ASSERT_EQ(host.OpenSound(kStereoClip), S_OK);
    ASSERT_EQ(host.pBackspin->SeekTo(Seconds(2)), S_OK);
    host.pRenderer->Hold();
    ASSERT_HRESULT_SUCCEEDED(host.Run());
    ASSERT_TRUE(host.pRenderer->LetIn(30));
    StopAndRestart(host);

    const Recording recording = host.PlayToEnd();
    // The 30 blocks already let in come again: the seek to 2 leaves the first 4 seconds of the
    // file.
    ExpectReversedBetween(recording, kStereoClip, Seconds(4), 0);
    EXPECT_NEAR(recording.samples.at(0).tStart, 0, EdgeAllowance(kStereoClip));
}

} // namespace
