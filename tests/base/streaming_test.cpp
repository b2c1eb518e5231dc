// The base classes among the platform's own filters. It also shows that the clips hold what the other tests expect.
#include "tests/support/clips.h"
#include "tests/support/media_types.h"
#include "tests/support/playback_graph.h"
#include "tests/support/waiting.h"

#include <gmock/gmock.h>

namespace
{

// The renderer takes this one type and no other, so the graph has to supply whatever decoding or
// conversion leads to it.
RendererOptions Accepting(REFGUID majorType, REFGUID subtype)
{
    return {.accepted = {BareType(majorType, subtype)}};
}

void ExpectPlaysForwards(const Clip& clip, const RendererOptions& options)
{
    // Many clips run through the same checks, so a failure has to name its clip.
    SCOPED_TRACE(clip.szName);
    PlaybackGraph graph(options);
    ASSERT_HRESULT_SUCCEEDED(graph.ConnectFile(clip.Path()));
    ASSERT_HRESULT_SUCCEEDED(graph.Run());

    long code = 0;
    ASSERT_EQ(QueryAs<IMediaEvent>(graph.pGraph)->WaitForCompletion(kTimeLimit, &code), S_OK);
    // The wait also succeeds when playback was aborted by an error, so the event code has to be
    // checked as well.
    EXPECT_EQ(code, EC_COMPLETE);
    // Numbers in sequence are joined into runs, so a lost, repeated or misplaced sample breaks the
    // single run from 0 to the last.
    EXPECT_EQ(Runs(graph.pRenderer->Everything().numbers), RunOf(0, clip.count - 1));
}

TEST(Streaming, EveryClipPlaysForwards)
{
    for (const Clip& clip : kVideoClips)
        ExpectPlaysForwards(clip, Accepting(MEDIATYPE_Video, MEDIASUBTYPE_YUY2));
    ExpectPlaysForwards(kH264Clip, Accepting(MEDIATYPE_Video, MEDIASUBTYPE_RGB32));
    for (const Clip& clip : kSoundClips)
        ExpectPlaysForwards(clip, Accepting(MEDIATYPE_Audio, MEDIASUBTYPE_PCM));
}

TEST(Streaming, ASeekPassesUpstreamAndFlushesTheSampleThatWaits)
{
    PlaybackGraph graph(Accepting(MEDIATYPE_Video, MEDIASUBTYPE_YUY2));
    ASSERT_HRESULT_SUCCEEDED(graph.ConnectFile(kRawClip.Path()));
    // Holding must begin before the graph runs, or samples could slip through uncounted.
    graph.pRenderer->Hold();
    ASSERT_HRESULT_SUCCEEDED(graph.Run());
    // Samples 0 to 9 pass, and the next one is left waiting in the renderer.
    ASSERT_TRUE(graph.pRenderer->LetIn(10));

    LONGLONG tPosition = kRawClip.TimeOf(60);
    const auto pSeeking = QueryAs<IMediaSeeking>(graph.pRenderer->GetOwner());
    // The seek is made on the renderer and has to travel upstream. Its flush must free the waiting
    // sample, or the streaming thread would stay blocked.
    ASSERT_HRESULT_SUCCEEDED(pSeeking->SetPositions(&tPosition, AM_SEEKING_AbsolutePositioning, nullptr, 0));
    // Opened after the seek, so the held sample 10 cannot be let in and recorded.
    graph.pRenderer->LetAllIn();
    ASSERT_TRUE(graph.pRenderer->WaitForEnd());

    EXPECT_EQ(Runs(graph.pRenderer->Everything().numbers), "0..9 60..99");
    const Recording latest = graph.pRenderer->Latest();
    ASSERT_FALSE(latest.segments.empty());
    EXPECT_EQ(latest.segments.back().tStart, kRawClip.TimeOf(60));
    // Sample times count from the start of their segment, so the first one after the seek is 0 and
    // not the time of sample 60.
    EXPECT_EQ(latest.samples.at(0).tStart, 0);
    EXPECT_EQ(pSeeking->GetCurrentPosition(&tPosition), S_OK);
    // At the end the position is that of the last sample shown, 99, in clip time.
    EXPECT_EQ(tPosition, kRawClip.TimeOf(99));
}

} // namespace
