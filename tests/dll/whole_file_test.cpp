/*
 * Plays clips from start to end through a host and compares what its renderer recorded with the
 * same clip counted backwards. The clip suites go through PlayAndCheck, which opens the file,
 * plays it, stops and only then reads the recording. The sound tests at the end open their clips
 * themselves, because what they expect is computed on the spot.
 */
#include "tests/dll/per_clip.h"

namespace
{

// Matroska keeps times in milliseconds.
constexpr REFERENCE_TIME kRounding = Seconds(0.002);

// A sample is stamped with the distance from its end to the end of the file.
void ExpectMirroredTimes(const Recording& recording, const Clip& clip)
{
    for (const RecordedSample& sample : recording.samples)
    {
        // The sample that ends with the file is stamped 0, and one that ends 40 ms before it is
        // stamped 40 ms.
        ASSERT_NEAR(sample.tStart, clip.Duration() - clip.TimeOf(sample.number + 1), kRounding) << sample.number;
        ASSERT_EQ(sample.tMediaStart, sample.tStart);
        ASSERT_TRUE(sample.bSyncPoint && !sample.bPreroll);
    }
}

class WholeFile : public PerClip
{
protected:
    // Properties must be set on the host before this call, since it opens the file. The wait is
    // for a first end message; the exact count is taken after the stop, so that a second one would
    // show.
    void PlayAndCheck(Host& host, REFGUID subtype)
    {
        ASSERT_EQ(Open(host), S_OK);
        EXPECT_EQ(host.pRenderer->Input()->CurrentMediaType().subtype, subtype);
        EXPECT_NEAR(host.Duration(), clip.Duration(), kRounding);
        host.PlayToEnd();
        EXPECT_TRUE(WaitUntil([&] { return host.EndMessages() > 0; }));
        EXPECT_EQ(host.Position(), host.Duration());
        EXPECT_EQ(host.Stop(), S_OK);

        const Recording recording = host.pRenderer->Everything();
        ExpectWholeClipReversed(recording, clip);
        ExpectMirroredTimes(recording, clip);
        EXPECT_EQ(host.EndMessages(), 1);
        EXPECT_THAT(host.TakeEvents(), testing::Contains(EC_COMPLETE).Times(1));
    }
};

using WholeVideo = WholeFile;
using WholeSound = WholeFile;
// Both names stand for one class; having two lets each suite have its own list of clips.
INSTANTIATE_TEST_SUITE_P(, WholeVideo, testing::ValuesIn(kVideoClips), NameOfClip);
INSTANTIATE_TEST_SUITE_P(, WholeSound, testing::ValuesIn(kSoundClips), NameOfClip);

TEST_P(WholeVideo, InYuy2)
{
    Host host;
    PlayAndCheck(host, MEDIASUBTYPE_YUY2);
}

TEST_P(WholeVideo, InRgb32ToARendererThatNeverBlocks)
{
    Host host({.bBlockWhilePaused = false});
    ASSERT_EQ(host.SetProperty(PropertyId::Rgb32Output, TRUE), S_OK);
    PlayAndCheck(host, MEDIASUBTYPE_RGB32);
}

TEST_P(WholeSound, IsTheExactReverse)
{
    Host host;
    PlayAndCheck(host, MEDIASUBTYPE_PCM);
}

TEST(OtherSound, EightBitMonoIsTheExactReverse)
{
    Host host({.bBlockWhilePaused = false});
    ASSERT_EQ(host.OpenSound(kEightBitClip), S_OK);
    const Recording recording = host.PlayToEnd();

    std::vector<int> expected;
    // The sample at an index holds the index modulo kEightBitModulus, so counting the index down
    // gives the expected run.
    for (int index = kEightBitClip.count - 1; index >= 0; --index)
        expected.push_back(index % kEightBitModulus);
    EXPECT_EQ(Runs(recording.numbers), Runs(expected));
    ExpectOneWholeStream(recording);
}

TEST(OtherSound, Mp3PlaysToItsEnd)
{
    Host host;
    ASSERT_EQ(host.OpenSound(kMp3Clip), S_OK);
    const Recording recording = host.PlayToEnd();

    // The length may differ by as many samples as a tenth of a second holds, so only an
    // approximate count is asked for here.
    EXPECT_NEAR(recording.numbers.size(), kMp3Clip.count, kMp3Clip.rate / 10);
    ExpectOneWholeStream(recording);
}

} // namespace
