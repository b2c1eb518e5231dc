/*
 * Seeks while stopped, paused and running, by SeekTo and through the graph, and checks that
 * playing goes on from the target without a gap. Targets are output times, which count from the
 * clip's end: in a clip of six seconds a seek to 2 plays the file from 4 back to 0. Most tests
 * first bring the renderer to a known sample with StartAndHold, then seek, and leave the rest to
 * ExpectPlaysFrom.
 */
#include "tests/dll/per_clip.h"

namespace
{

class Seeking : public PerClip
{
protected:
    // Plays on, and expects all that lies before the output time, stamped from zero.
    void ExpectPlaysFrom(Host& host, REFERENCE_TIME tTarget) const
    {
        SCOPED_TRACE(testing::Message() << "from " << tTarget);
        const Recording recording = host.PlayToEnd();
        ASSERT_NO_FATAL_FAILURE(ExpectReversedBetween(recording, clip, clip.Duration() - tTarget, 0));
        // The segment carries the target exactly, while the samples in it are stamped from the
        // segment's start.
        EXPECT_EQ(recording.segments.at(0).tStart, tTarget);
        EXPECT_NEAR(recording.samples.front().tStart, 0, EdgeAllowance(clip));
    }
};
INSTANTIATE_TEST_SUITE_P(, Seeking, testing::Values(kRawClip, kLongGopClip, kMp4Clip, kStereoClip), NameOfClip);

// Playback is held early in the first segment, which is half a second long, and the second is decoded meanwhile.
TEST_P(Seeking, NearAndFarBySeekToAndThroughTheGraph)
{
    for (const bool bThroughGraph : {false, true})
    {
        SCOPED_TRACE(bThroughGraph ? "through the graph" : "by SeekTo");
        // The first two targets lie within the first segment, the other two past it.
        for (const REFERENCE_TIME tTarget : {Seconds(0.05), Seconds(0.4), Seconds(1), Seconds(2.77)})
        {
            Host host;
            ASSERT_NO_FATAL_FAILURE(StartAndHold(host, 5));
            ASSERT_HRESULT_SUCCEEDED(bThroughGraph ? host.Seek(tTarget) : host.pBackspin->SeekTo(tTarget));
            ExpectPlaysFrom(host, tTarget);
        }
    }
}

TEST_P(Seeking, WhileStoppedAndWhilePaused)
{
    Host host;
    ASSERT_EQ(Open(host), S_OK);
    ASSERT_EQ(host.pBackspin->SeekTo(Seconds(2)), S_OK);
    ExpectPlaysFrom(host, Seconds(2));

    // The target is shown without a Run.
    ASSERT_HRESULT_SUCCEEDED(host.Pause());
    ASSERT_EQ(host.pBackspin->SeekTo(Seconds(1.3)), S_OK);
    // The renderer must get a sample while the graph is still paused; ExpectPlaysFrom would hide a
    // missing one, as it plays on.
    ASSERT_TRUE(host.pRenderer->WaitForSamples(1));
    ExpectPlaysFrom(host, Seconds(1.3));
}

TEST_P(Seeking, ToTheSamePlaceAgainCountsOnlyAfterPlaying)
{
    Host host;
    ASSERT_NO_FATAL_FAILURE(StartAndHold(host, 0));
    ASSERT_EQ(host.pBackspin->SeekTo(Seconds(2)), S_OK);
    // No sample was let in since the first seek, so the second has nothing to do. S_FALSE is a
    // success code and has to be compared for.
    EXPECT_EQ(host.pBackspin->SeekTo(Seconds(2)), S_FALSE);

    ASSERT_TRUE(host.pRenderer->LetIn(10));
    ASSERT_EQ(host.pBackspin->SeekTo(Seconds(2)), S_OK);
    ExpectPlaysFrom(host, Seconds(2));
}

TEST_P(Seeking, SetPositionsDoesNotLookUpTheTargetOfAnEarlierSeekTo)
{
    Host host;
    ASSERT_NO_FATAL_FAILURE(StartAndHold(host, 0));
    ASSERT_EQ(host.pBackspin->SeekTo(Seconds(0.2)), S_OK);
    // Lets nothing in, but waits until the renderer holds the first sample, so the earlier seek
    // has taken effect by then.
    ASSERT_TRUE(host.pRenderer->LetIn(0));
    ASSERT_HRESULT_SUCCEEDED(host.Seek(Seconds(2.5)));
    ExpectPlaysFrom(host, Seconds(2.5));
}

TEST_P(Seeking, ManySeeksInARowEndAtTheLast)
{
    Host host({.bBlockWhilePaused = false});
    ASSERT_EQ(Open(host), S_OK);
    ASSERT_HRESULT_SUCCEEDED(host.Run());
    // Near and far targets, ahead and back, follow each other without a wait, so a seek may meet
    // the work for the one before it.
    for (const double seconds : {3.0, 0.1, 0.3, 0.35, 2.9, 1.0, 1.5, 1.45, 2.2})
        ASSERT_HRESULT_SUCCEEDED(host.pBackspin->SeekTo(Seconds(seconds)));
    ExpectPlaysFrom(host, Seconds(2.2));
}

TEST_P(Seeking, ToTheVeryEndEndsTheStream)
{
    Host host;
    ASSERT_NO_FATAL_FAILURE(StartAndHold(host, 3));
    ASSERT_EQ(host.pBackspin->SeekTo(host.Duration()), S_OK);

    const Recording recording = host.PlayToEnd();
    // Nothing is left to play at the very end, but one sample at the edge is allowed.
    EXPECT_LE(recording.sampleCount, 1u);
    EXPECT_EQ(recording.endsOfStream, 1);
    EXPECT_TRUE(WaitUntil([&] { return host.EndMessages() == 1; }));
}

TEST(SeekEvents, ASeekSendsCompleteToTheGraphButNoEndMessage)
{
    Host host;
    ASSERT_EQ(host.Open(kRawClip), S_OK);
    // By default the graph manager keeps EC_COMPLETE to itself until every stream has ended;
    // without that handling the event goes straight to the queue, where TakeEvents finds it.
    ASSERT_HRESULT_SUCCEEDED(QueryAs<IMediaEvent>(host.pGraph)->CancelDefaultHandling(EC_COMPLETE));
    ASSERT_HRESULT_SUCCEEDED(host.Pause());
    ASSERT_EQ(host.pBackspin->SeekTo(Seconds(1)), S_OK);
    EXPECT_THAT(host.TakeEvents(), testing::Contains(EC_COMPLETE));
    EXPECT_EQ(host.EndMessages(), 0);
}

} // namespace
