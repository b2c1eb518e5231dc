// Random control calls, and many rounds of opening and closing. The environment makes the runs longer:
// BACKSPIN_STRESS_CALLS for each scenario, BACKSPIN_STRESS_SEED and BACKSPIN_STRESS_ROUNDS.
#include "tests/support/host.h"
#include "tests/support/media_types.h"
#include "tests/support/process_usage.h"
#include "tests/support/reverse_checks.h"
#include "tests/support/waiting.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <deque>
#include <optional>
#include <random>
#include <vector>

namespace
{

// Returns the usual value only if the variable is not set. Text that is no number gives 0, as atoi
// does.
int Setting(const char* szName, int usual)
{
    const char* szValue = std::getenv(szName);
    return szValue ? std::atoi(szValue) : usual;
}

// Which streams share the graph, and whether their renderers block while paused. Blocking
// renderers are also held, so Play lets samples in by number; the others take them freely and Play
// waits for a count.
struct Scenario
{
    const char* szName;
    bool bVideo;
    bool bAudio;
    bool bBlocking;
};

// One filter with its renderer, and what the renderer may expect since its last flush or start.
struct Stream
{
    CComPtr<IBaseFilter> pFilter;
    CComPtr<IBackspin> pBackspin;
    CComPtr<RecordingRenderer> pRenderer;
    Clip clip = {};
    // The output time at which the recording must begin. It is empty after a Stop, when the start
    // is not checked.
    std::optional<REFERENCE_TIME> tTarget = {};
    // Set by a quick seek of video. The numbers then need only fall, and gaps are allowed.
    bool bMaySkip = false;
};

// Drives one graph with a video stream, a sound stream or both through random calls. Step picks a
// call, Timed makes and logs it, and the expectations kept in each Stream are updated along the
// way. CheckRecordings then compares them with what the renderers got. Rebuild has to come first,
// as the other steps need a graph and its streams.
class Stress : public testing::TestWithParam<Scenario>, BackspinDll
{
protected:
    // Runs before the BackspinDll base goes, so the filters are gone and CanUnloadNow has been
    // asked by then.
    ~Stress() override { Release(); }

    void Step()
    {
        // Out of 100 steps about 20 run, 14 pause, 5 stop, 25 seek, 4 of these quickly, 2 reopen,
        // 1 rebuilds, 17 play on and 16 sleep for up to 7 ms.
        const int choice = Random(100);
        if (choice < 20)
            ChangeState("Run", State_Running, &IMediaControl::Run);
        else if (choice < 34)
            ChangeState("Pause", State_Paused, &IMediaControl::Pause);
        else if (choice < 39)
            Stop();
        else if (choice < 64)
            Seek(choice < 43);
        else if (choice < 66)
            Reopen();
        else if (choice < 67)
            Rebuild();
        else if (choice < 84)
            Play();
        else
            Sleep(Random(8)); // Lets the next call meet the threads at another point.
    }

    void Rebuild()
    {
        Release();
        ASSERT_EQ(m_pGraph.CoCreateInstance(CLSID_FilterGraph), S_OK);
        m_pControl = QueryAs<IMediaControl>(m_pGraph);
        // Video is added first, as Open takes the first of two streams for the video one.
        if (GetParam().bVideo)
            AddStream(true);
        if (GetParam().bAudio)
            AddStream(false);
        Open();
    }

    void CheckRecordings()
    {
        for (const Stream& stream : m_streams)
        {
            // Only a paused or running graph is checked.
            if (m_state != State_Stopped)
                CheckRecording(stream);
        }
    }

    std::string History() const
    {
        std::string text;
        for (const std::string& call : m_history)
            text += call + "; ";
        return text;
    }

    // The same seed gives the same choices in the same order. The threads' timing still differs,
    // and with it the positions that some seeks count from.
    std::mt19937 m_random{static_cast<unsigned>(Setting("BACKSPIN_STRESS_SEED", 1))};
    // Counts what goes through Timed, so playing on and sleeping do not use up the calls.
    int m_calls = 0;
    ULONGLONG m_longestCall = 0;

private:
    // From 0 to count - 1; count must be above 0.
    int Random(int count) { return m_random() % count; }

    template <class Call>
    void Timed(const std::string& name, Call call)
    {
        // Logged before the call is made, so a call that fails is the last in the history, after
        // up to 11 earlier ones.
        m_history.push_back(name);
        if (m_history.size() > 12)
            m_history.pop_front();
        const ULONGLONG start = GetTickCount64();
        // S_FALSE passes, as for a seek to the same place or a state change that is still under
        // way.
        EXPECT_HRESULT_SUCCEEDED(call()) << name;
        m_longestCall = std::max(m_longestCall, GetTickCount64() - start);
        ++m_calls;
    }

    void AddStream(bool bVideo)
    {
        Stream stream = {CreateFilter(), {}, new RecordingRenderer({.bBlockWhilePaused = GetParam().bBlocking})};
        stream.pBackspin = QueryAs<IBackspin>(stream.pFilter);
        EXPECT_EQ(stream.pBackspin->SetStreamKind(bVideo), S_OK);
        EXPECT_EQ(stream.pBackspin->SetPerformanceMode(Random(2)), S_OK);
        EXPECT_HRESULT_SUCCEEDED(m_pGraph->AddFilter(stream.pRenderer, nullptr));
        EXPECT_HRESULT_SUCCEEDED(m_pGraph->AddFilter(stream.pFilter, nullptr));
        // Held from the start, so samples get in only as Play allows.
        if (GetParam().bBlocking)
            stream.pRenderer->Hold();
        m_streams.push_back(stream);
    }

    // In whatever state the graph is.
    void Release()
    {
        // The streams' own references go first, so that releasing the graph can destroy the
        // filters and renderers. It is timed like other calls, as it may meet a running graph.
        // After that CanUnloadNow must find no object left.
        m_streams.clear();
        m_pControl.Release();
        Timed("release",
              [&]
              {
                  m_pGraph.Release();
                  return S_OK;
              });
        m_state = State_Stopped;
        EXPECT_EQ(CanUnloadNow(), S_OK);
    }

    void Open()
    {
        for (size_t i = 0; i < m_streams.size(); ++i)
        {
            Stream& stream = m_streams[i];
            // Two streams get the matching pair of clips; a single one gets a random clip of its
            // kind.
            stream.clip = m_streams.size() == 2 ? (i == 0 ? kBothVideoClip : kBothAudioClip)
                          : GetParam().bVideo   ? kVideoClips[Random(std::size(kVideoClips))]
                                                : kSoundClips[Random(std::size(kSoundClips))];
            // A newly opened clip plays from output time 0, which is the file's end.
            stream.tTarget = 0;
            stream.bMaySkip = false;
            Timed(std::string("Open ") + stream.clip.szName,
                  [&] { return stream.pBackspin->Open(stream.clip.Path().c_str(), 0); });
            // Connects anew after each opening and expects S_OK, so both pins must be free again
            // by the time a reopened clip gets here.
            EXPECT_EQ(m_pGraph->ConnectDirect(FirstPinOf(stream.pFilter), stream.pRenderer->Input(), nullptr), S_OK);
        }
    }

    void Reopen()
    {
        // Close comes before Stop on purpose of the order here: it may meet a graph that is
        // running or paused. Connecting in Open then needs the graph stopped.
        for (const Stream& stream : m_streams)
            Timed("Close", [&] { return stream.pBackspin->Close(); });
        Stop();
        Open();
    }

    void ChangeState(const char* szName, FILTER_STATE state, HRESULT (IMediaControl::*pfnChange)())
    {
        Timed(szName, [&] { return (m_pControl.Get()->*pfnChange)(); });
        // The state asked for, which the graph may still be on its way to.
        m_state = state;
    }

    void Stop()
    {
        for (Stream& stream : m_streams)
        {
            // Where playing resumes after a stop depends on the stream, so the target is dropped.
            // If the graph was stopped already, a seek made since then still counts and its target
            // stays.
            if (m_state != State_Stopped)
                stream.tTarget.reset();
        }
        ChangeState("Stop", State_Stopped, &IMediaControl::Stop);
    }

    // Half of the seeks go a little ahead, where the filter has decoded already.
    void Seek(bool bQuick)
    {
        LONGLONG tDuration = 0, tPosition = 0;
        EXPECT_EQ(m_streams[0].pBackspin->GetDuration(&tDuration), S_OK);
        EXPECT_EQ(m_streams[0].pBackspin->GetCurrentPosition(&tPosition), S_OK);
        // Either 1 unit to 1 second ahead of the present position, or anywhere. The remainder
        // keeps it below the duration: in a clip of 6 seconds, 5.8 + 0.5 becomes 0.3.
        const REFERENCE_TIME tTarget = (Random(2) ? tPosition + 1 + Random(kUnitsPerSecond) : m_random()) % tDuration;
        const std::string name = (bQuick ? "quick seek " : "seek ") + std::to_string(tTarget);

        const bool bThroughGraph = Random(2);
        for (Stream& stream : m_streams)
        {
            // Set for slow seeks as well, which withdraws a request that is still waiting.
            EXPECT_EQ(stream.pBackspin->SetQuickSeek(bQuick), S_OK);
            stream.tTarget = tTarget;
            stream.bMaySkip = bQuick && !stream.clip.IsSound();
            if (!bThroughGraph)
                Timed(name, [&] { return stream.pBackspin->SeekTo(tTarget); });
        }
        // One call moves all streams, so it comes after the loop, when each has its request and
        // target.
        if (bThroughGraph)
        {
            LONGLONG t = tTarget;
            const auto pSeeking = QueryAs<IMediaSeeking>(m_pGraph);
            Timed("graph " + name,
                  [&] { return pSeeking->SetPositions(&t, AM_SEEKING_AbsolutePositioning, nullptr, 0); });
        }
    }

    // A running stream must get on.
    void Play()
    {
        // A stopped or paused stream may rightly stand still.
        if (m_state != State_Running)
            return;
        for (const Stream& stream : m_streams)
        {
            RecordingRenderer& renderer = *stream.pRenderer.Get();
            // Three times out of four 1 to 10 samples, otherwise 1 to 80.
            const size_t more = 1 + Random(Random(4) ? 10 : 80);
            const size_t goal = renderer.Latest().sampleCount + more;
            const auto hasEnded = [&] { return renderer.Latest().endsOfStream > 0; };
            // LetIn also fails when the stream ends before so many samples have come, and that is
            // no fault.
            EXPECT_TRUE(GetParam().bBlocking
                            ? renderer.LetIn(more) || hasEnded()
                            : WaitUntil([&] { return renderer.Latest().sampleCount >= goal || hasEnded(); }))
                << "the stream stands still";
        }
    }

    static void CheckRecording(const Stream& stream)
    {
        const Recording recording = stream.pRenderer->Latest();
        const std::vector<int>& numbers = recording.numbers;
        EXPECT_LE(recording.endsOfStream, 1);
        EXPECT_EQ(recording.samplesAfterEnd, 0);
        // Equal stamps pass; only one that goes back fails.
        EXPECT_TRUE(std::ranges::is_sorted(recording.samples, {}, &RecordedSample::tStart));
        if (stream.bMaySkip)
        {
            // Finds a number that is not above the next one: 97, 95, 90 passes, 97, 97 does not.
            EXPECT_EQ(std::ranges::adjacent_find(numbers, std::less_equal()), numbers.end()) << Runs(numbers);
            return;
        }

        // With nothing delivered, an ended stream must have had its target at the very end.
        if (numbers.empty() && recording.endsOfStream == 0)
            return;
        // An ended stream without samples counts as being just past picture 0, which fits a target
        // within about one picture of the end.
        const int first = numbers.empty() ? -1 : numbers.front();
        if (stream.tTarget)
        {
            // How many pictures or blocks are left from the target on. With 6 seconds at 25 a
            // second and a target of 2, this is 100; the first number should be 99, and 98 to 101
            // pass.
            const double expected = (stream.clip.Duration() - *stream.tTarget) * stream.clip.rate / kUnitsPerSecond;
            EXPECT_NEAR(first + 0.5, expected, 1.5) << stream.clip.szName;
        }
        if (!numbers.empty())
        {
            // No gap and no repeat, down to 0 if the stream has ended, else down to the latest
            // one.
            EXPECT_EQ(Runs(numbers), RunOf(first, recording.endsOfStream ? 0 : numbers.back())) << stream.clip.szName;
        }
    }

    CComPtr<IGraphBuilder> m_pGraph;
    CComPtr<IMediaControl> m_pControl;
    std::vector<Stream> m_streams;
    FILTER_STATE m_state = State_Stopped;
    std::deque<std::string> m_history;
};

TEST_P(Stress, EverySeekIsFollowedByAnUnbrokenRun)
{
    const int calls = Setting("BACKSPIN_STRESS_CALLS", 200);
    Rebuild();
    // Ends at the first failure, so the history still shows the calls that led to it.
    while (m_calls < calls && !HasFailure())
    {
        Step();
        CheckRecordings();
    }
    EXPECT_FALSE(HasFailure()) << "after call " << m_calls << ": " << History();
    std::printf("%d calls, the longest %llu ms\n", m_calls, m_longestCall);
}

// Video, sound and both together, each with blocking and with free renderers.
constexpr Scenario kScenarios[] = {
    {"VideoBlocking", true, false, true}, {"VideoFree", true, false, false},  {"AudioBlocking", false, true, true},
    {"AudioFree", false, true, false},    {"BothBlocking", true, true, true}, {"BothFree", true, true, false},
};
INSTANTIATE_TEST_SUITE_P(All, Stress, testing::ValuesIn(kScenarios),
                         [](const auto& info) { return info.param.szName; });

// Of rounds of each kind, in the leak test.
constexpr int kBatches = 3;

// How many threads and handles a round leaves behind.
struct Leftovers
{
    double threads = 0;
    double handles = 0;
};

// Takes a copy, as nth_element reorders the values. There must be at least one; of three it
// returns the middle one, so 0, 2, 0 gives 0.
double Median(std::vector<double> values)
{
    std::ranges::nth_element(values, values.begin() + values.size() / 2);
    return values[values.size() / 2];
}

// How much more a round of the second kind leaves behind than one of the first. After a few rounds of each have filled
// the platform's caches, batches of the two kinds take turns. Now and then the platform takes a few more once, or from
// then on a few more for every graph of either kind: that shows in one pair of batches, and a leak in each.
template <class First, class Second>
Leftovers ExcessPerRound(int rounds, First first, Second second)
{
    for (int i = 0; i < 5 && !testing::Test::HasFailure(); ++i)
    {
        first();
        second();
    }
    ProcessUsage last = ProcessUsage::Now();
    // Runs a batch and returns the growth since the last measurement. Each batch begins where the
    // one before it ended, so growth between two batches is counted too.
    const auto growthOver = [&](auto round)
    {
        for (int i = 0; i < rounds && !testing::Test::HasFailure(); ++i)
            round();
        const ProcessUsage now = ProcessUsage::Now();
        const ProcessUsage growth = {now.threads - last.threads, now.handles - last.handles,
                                     now.megabytes - last.megabytes};
        last = now;
        return growth;
    };

    std::vector<double> threads, handles;
    for (int batch = 0; batch < kBatches; ++batch)
    {
        const ProcessUsage firstGrowth = growthOver(first);
        const ProcessUsage secondGrowth = growthOver(second);
        std::printf("%d rounds each: %+d and %+d threads, %+d and %+d handles, %+.1f and %+.1f MB\n", rounds,
                    firstGrowth.threads, secondGrowth.threads, firstGrowth.handles, secondGrowth.handles,
                    firstGrowth.megabytes, secondGrowth.megabytes);
        // A first batch that shrank counts as 0, or its loss would look like a leak in the second.
        // With 4 rounds, growth of 4 and then 8 gives 1 a round.
        threads.push_back(double(secondGrowth.threads - std::max(firstGrowth.threads, 0)) / rounds);
        handles.push_back(double(secondGrowth.handles - std::max(firstGrowth.handles, 0)) / rounds);
    }
    return {Median(threads), Median(handles)};
}

void PlayForward(const std::wstring& path, bool bSound)
{
    // Wine loses a handle with each graph manager, and playing backwards takes two.
    const PlaybackGraph second;
    PlaybackGraph graph({.accepted = {BareType(bSound ? MEDIATYPE_Audio : MEDIATYPE_Video)}, .bCountOnly = true});
    // A failed ASSERT only leaves this function; the loops in ExcessPerRound look at HasFailure
    // and stop.
    ASSERT_HRESULT_SUCCEEDED(graph.ConnectFile(path));
    ASSERT_HRESULT_SUCCEEDED(graph.Run());
    ASSERT_TRUE(graph.pRenderer->WaitForEnd());
}

void PlayBackward(const std::wstring& path, bool bSound)
{
    // Only counts samples, as the forward graph does, so the two kinds of round differ less in
    // what the renderer does.
    Host host({.bCountOnly = true});
    ASSERT_EQ(host.pBackspin->SetStreamKind(!bSound), S_OK);
    ASSERT_EQ(host.Open(path), S_OK);
    host.PlayToEnd();
    ASSERT_EQ(host.pBackspin->Close(), S_OK);
}

TEST(Rounds, LeaveNothingBehindThatForwardPlayDoesNot)
{
    // 12 rounds make 4 a batch. At least 1 is needed, as the growth is divided by it.
    const int rounds = std::max(Setting("BACKSPIN_STRESS_ROUNDS", 12) / kBatches, 1); // In each batch.
    const BackspinDll dll;
    for (const Clip& clip : {kMp4Clip, kStereoClip})
    {
        // Plays a copy, so that deleting it at the end also fails if a handle that does not share
        // deletion is still open.
        const std::wstring path = PathBesideProgram(L"rounds.tmp");
        ASSERT_TRUE(CopyFileW(clip.Path().c_str(), path.c_str(), FALSE));
        const Leftovers excess = ExcessPerRound(
            rounds, [&] { PlayForward(path, clip.IsSound()); }, [&] { PlayBackward(path, clip.IsSound()); });

        // The platform's thread pool comes and goes by a few; a leak would be one for each round.
        EXPECT_LT(excess.threads, 0.5);
        // With 4 rounds a batch, one extra handle in it is 0.25 and passes, while two are 0.5 and
        // fail.
        EXPECT_LT(excess.handles, 0.5);
        EXPECT_EQ(dll.CanUnloadNow(), S_OK);
        EXPECT_TRUE(DeleteFileW(path.c_str()));
    }
}

} // namespace
