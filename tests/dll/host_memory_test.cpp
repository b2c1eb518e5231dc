// Decoded frames in the host's memory objects. The manager fails the test unless each comes back exactly once.
#include "tests/support/fake_memory_manager.h"
#include "tests/support/host.h"
#include "tests/support/reverse_checks.h"
#include "tests/support/waiting.h"

#include <gtest/gtest.h>

namespace
{

// The manager is declared before the host and so outlives it, which lets the filter give back
// objects even while the host is being destroyed.
class HostMemory : public testing::Test
{
protected:
    HostMemory() { EXPECT_EQ(host.pBackspin->SetMemMgr(&memory), S_OK); }

    // Leaves the filter running with the renderer held after the given number of frames. A failed
    // ASSERT returns from this helper alone, so callers wrap it in ASSERT_NO_FATAL_FAILURE.
    void PlayAndHold(size_t frames)
    {
        ASSERT_EQ(host.Open(kH264Clip), S_OK);
        host.pRenderer->Hold();
        ASSERT_EQ(host.Run(), S_OK);
        ASSERT_TRUE(host.pRenderer->LetIn(frames));
    }

    // The decoder asks again and again.
    bool WaitUntilStuck()
    {
        // The count of refusals is taken once, when the lambda is made. With 10 refusals before,
        // the wait ends at 61.
        return WaitUntil([&, before = memory.Seen().refusals] { return memory.Seen().refusals > before + 50; });
    }

    // The manager runs dry while the renderer is held, so the shortage begins in the middle of the
    // clip. The renderer is then let loose to use up the frames already made. The lack of more
    // must not pass for the end of the stream.
    void RunDry()
    {
        ASSERT_NO_FATAL_FAILURE(PlayAndHold(20));
        memory.SetDry(true);
        host.pRenderer->LetAllIn();
        ASSERT_TRUE(WaitUntilStuck());
        ASSERT_EQ(host.pRenderer->Latest().endsOfStream, 0);
    }

    void ExpectCloseGivesAllBack()
    {
        EXPECT_EQ(host.pBackspin->Close(), S_OK);
        EXPECT_EQ(memory.Seen().out, 0);
    }

    FakeMemoryManager memory;
    Host host;
};

TEST_F(HostMemory, HoldsTheDecodedFrames)
{
    for (const MemObjFormat format : {MemObjFormat::Yuy2, MemObjFormat::Rgb32})
    {
        const int framesBefore = memory.Seen().frames;
        ASSERT_EQ(host.SetProperty(PropertyId::Rgb32Output, format == MemObjFormat::Rgb32), S_OK);
        ASSERT_EQ(host.Open(kRawClip), S_OK);
        ExpectWholeClipReversed(host.PlayToEnd(), kRawClip);
        // At least one object for each frame; the filter may ask for more.
        EXPECT_GE(memory.Seen().frames - framesBefore, kRawClip.count);
        EXPECT_EQ(memory.Seen().lastFrame, (FakeMemoryManager::FrameRequest{format, 96, 48}));
        ASSERT_EQ(host.Stop(), S_OK);
        ExpectCloseGivesAllBack();
    }
}

TEST_F(HostMemory, ADrySpellOnlyDelaysTheFrames)
{
    ASSERT_NO_FATAL_FAILURE(RunDry());
    memory.SetDry(false);
    ASSERT_TRUE(host.pRenderer->WaitForEnd());
    ExpectWholeClipReversed(host.pRenderer->Latest(), kH264Clip);
}

TEST_F(HostMemory, APoolSmallerThanASegmentLosesNoFrame)
{
    for (const int objects : {10, 2})
    {
        SCOPED_TRACE(objects);
        const int refusalsBefore = memory.Seen().refusals;
        memory.SetPoolSize(objects);
        ASSERT_EQ(host.Open(kRawClip), S_OK);
        ExpectWholeClipReversed(host.PlayToEnd(), kRawClip);
        // More refusals show that the pool did run out, so the whole clip was played in spite of
        // it.
        EXPECT_GT(memory.Seen().refusals, refusalsBefore);
        ASSERT_EQ(host.Stop(), S_OK);
        ExpectCloseGivesAllBack();
    }
}

TEST_F(HostMemory, ACloseDuringPlayGivesAllBack)
{
    ASSERT_NO_FATAL_FAILURE(PlayAndHold(20));
    EXPECT_GT(memory.Seen().out, 0);
    ExpectCloseGivesAllBack();
}

TEST_F(HostMemory, ACloseDoesNotWaitForADryManager)
{
    ASSERT_NO_FATAL_FAILURE(RunDry());
    ExpectCloseGivesAllBack();
}

TEST_F(HostMemory, OpenSeekAndStopDoNotWaitForADryManager)
{
    memory.SetDry(true);
    ASSERT_EQ(host.Open(kH264Clip), S_OK);
    // No frame can arrive, so the pause may still be under way when the call returns. Any success
    // code will do.
    ASSERT_HRESULT_SUCCEEDED(host.pControl->Pause());
    ASSERT_TRUE(WaitUntilStuck());
    EXPECT_EQ(host.Seek(kH264Clip.TimeOf(200)), S_OK);
    ASSERT_TRUE(WaitUntilStuck());
    EXPECT_EQ(host.Stop(), S_OK);

    memory.SetDry(false);
    // The seek made during the shortage outlasts the stop. Of 250 frames, position 200 leaves 50:
    // frames 49 to 0.
    ExpectReversedBetween(host.PlayToEnd(), kH264Clip, kH264Clip.TimeOf(50), 0);
}

} // namespace
