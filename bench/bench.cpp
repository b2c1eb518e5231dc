// Measures backward against forward play. scripts/bench makes the clips and runs it.
#include "tests/support/host.h"
#include "tests/support/media_types.h"
#include "tests/support/process_usage.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>

namespace
{

constexpr int kRepeats = 7;
constexpr int kFramesPerSecond = 30;
constexpr REFERENCE_TIME kHalfSegment = kUnitsPerSecond / 2;

void Check(bool bDone, const char* szWhat)
{
    if (!bDone)
        throw std::runtime_error(szWhat);
}

RendererOptions CountingRenderer()
{
    return {.accepted = {BareType(MEDIATYPE_Video, MEDIASUBTYPE_YUY2)}, .bBlockWhilePaused = false, .bCountOnly = true};
}

struct Forward : PlaybackGraph
{
    explicit Forward(const std::wstring& path) : PlaybackGraph(CountingRenderer())
    {
        Check(SUCCEEDED(ConnectFile(path)), "the clip cannot be played forwards");
    }
};

struct Backward : Host
{
    explicit Backward(const std::wstring& path) : Host(CountingRenderer())
    {
        Check(SUCCEEDED(Open(path)), "the clip cannot be played backwards");
    }
};

template <class Step>
double SecondsFor(Step step)
{
    const auto start = std::chrono::steady_clock::now();
    step();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// Takes a copy because it sorts. The list must not be empty. Seven values give index 3, the true
// middle; an even count gives the upper of the two middle values.
double Median(std::vector<double> values)
{
    std::ranges::sort(values);
    return values[values.size() / 2];
}

size_t PlayAll(PlaybackGraph& graph)
{
    Check(SUCCEEDED(graph.Run()), "the graph does not run");
    // Whenever WaitForEnd answers false, the count must have grown since the round before. If it
    // reads 120 in the first round and still 120 in the second, the run is given up.
    for (size_t seen = 0; !graph.pRenderer->WaitForEnd(); seen = graph.pRenderer->Latest().sampleCount)
        Check(graph.pRenderer->Latest().sampleCount > seen, "the stream stands still");
    return graph.pRenderer->Latest().sampleCount;
}

template <class Graph>
double FramesPerSecond(const std::wstring& path, size_t* pFrames)
{
    Graph graph(path);
    // The graph is built before the clock starts and torn down after it stops, so only Run and the
    // play to the end are timed.
    const double seconds = SecondsFor([&] { *pFrames = PlayAll(graph); });
    return *pFrames / seconds;
}

// What the platform allows: the same windows decoded from the end, with no copy and no second thread.
double BareLoopFramesPerSecond(const std::wstring& path, size_t frames)
{
    Forward graph(path);
    graph.pRenderer->Hold();
    Check(SUCCEEDED(graph.Pause()) && graph.pRenderer->LetIn(0), "the graph does not pause");
    const auto decode = [&](size_t first, size_t count)
    {
        // Multiplying before dividing keeps the position exact to one unit: frame 45 gives one and
        // a half seconds. LetIn counts frames from 0, hence count - 1, which would wrap if count
        // were 0.
        Check(SUCCEEDED(graph.Seek(first * kUnitsPerSecond / kFramesPerSecond)) && SUCCEEDED(graph.Run()) &&
                  graph.pRenderer->LetIn(count - 1) && SUCCEEDED(graph.Pause()),
              "a window cannot be decoded");
    };
    const auto decodeAll = [&]
    {
        // Walks from the end in windows, the first of half a second. With 100 frames they are 85
        // to 99, 55 to 84, 25 to 54 and 0 to 24; min shortens the last one, so that left ends at
        // exactly 0.
        for (size_t left = frames, count = kFramesPerSecond / 2; left > 0; left -= count, count = kFramesPerSecond)
        {
            count = std::min(count, left);
            decode(left - count, count);
        }
    };
    return frames / SecondsFor(decodeAll);
}

void MeasureSpeed(const std::wstring& path)
{
    std::vector<double> forward, backward, bare;
    // The three ways take turns within each round, so a slow spell of the machine is less likely
    // to burden just one of them.
    for (int i = 0; i < kRepeats; ++i)
    {
        size_t forwardFrames, backwardFrames;
        forward.push_back(FramesPerSecond<Forward>(path, &forwardFrames));
        backward.push_back(FramesPerSecond<Backward>(path, &backwardFrames));
        Check(forwardFrames == backwardFrames, "backward play has another number of frames");
        bare.push_back(BareLoopFramesPerSecond(path, forwardFrames));
    }
    std::printf("  frames a second: forward %.0f, backward %.0f, ratio %.2f; a bare loop of seeks reaches %.2f\n",
                Median(forward), Median(backward), Median(backward) / Median(forward), Median(bare) / Median(forward));
}

// From the seek until the renderer has the given frame in its hands.
template <class Seek>
double MillisecondsToFrame(PlaybackGraph& graph, size_t frame, Seek seek)
{
    return 1000 * SecondsFor([&] { Check(SUCCEEDED(seek()) && graph.pRenderer->LetIn(frame), "a seek failed"); });
}

void MeasureSeeks(const std::wstring& path)
{
    Forward forward(path);
    Backward backward(path);
    for (PlaybackGraph* pGraph : std::initializer_list<PlaybackGraph*>{&forward, &backward})
    {
        pGraph->pRenderer->Hold();
        Check(SUCCEEDED(pGraph->Run()) && pGraph->pRenderer->LetIn(0), "the graph does not run");
    }

    // Each target lies beyond what the filter has decoded for the one before.
    std::vector<double> bare, ours;
    for (int i = 1; i <= 3 * kRepeats; ++i)
    {
        // Scatters the targets in tenths of a second: 3.7, 7.4, 2.1 and so on, without a repeat in
        // the 21 rounds. The largest is 8.9, so the clip must last at least 9.4 seconds or the
        // forward seek below goes negative.
        const REFERENCE_TIME tTarget = i * 37 % 90 * (kUnitsPerSecond / 10);
        Sleep(600); // The other graph's decoder comes to rest.
        // Backward time counts from the end of the clip: in a clip of 10 seconds the target 3.7
        // lies at 6.3 forwards. The bare graph starts half a second earlier, at 5.8, and is timed
        // up to index 14, its fifteenth frame.
        bare.push_back(MillisecondsToFrame(forward, kFramesPerSecond / 2 - 1,
                                           [&] { return forward.Seek(backward.Duration() - tTarget - kHalfSegment); }));
        Sleep(100);
        ours.push_back(MillisecondsToFrame(backward, 0, [&] { return backward.pBackspin->SeekTo(tTarget); }));
    }
    std::printf("  seek to first frame: %.0f ms; the bare graph decodes that half segment in %.0f ms\n", Median(ours),
                Median(bare));
}

// Returns when the decoder has filled the lists and come to rest.
void PauseUntilFull(Backward& backward)
{
    backward.pRenderer->Hold();
    Check(SUCCEEDED(backward.Pause()), "the graph does not pause");
    // Fullness is judged by time alone; the filter is not asked.
    Sleep(3000);
}

void MeasurePause(const std::wstring& path)
{
    Backward backward(path);
    PauseUntilFull(backward);
    const double before = ProcessorSeconds();
    const double seconds = SecondsFor([] { Sleep(5000); });
    // Divides by the measured time, since Sleep may last longer than asked. Half a second of
    // processor time in 5 seconds prints 10.0 %.
    std::printf("  paused with full lists: %.1f %% of one core\n", 100 * (ProcessorSeconds() - before) / seconds);
}

// The peak is the process's, so each of these needs a process of its own.
void MeasureForwardMemory(const std::wstring& path)
{
    Forward forward(path);
    PlayAll(forward);
    std::printf("  peak memory forward: %.0f MB\n", ProcessUsage::Now().peakMegabytes);
}

void MeasureBackwardMemory(const std::wstring& path)
{
    // Worked out, not measured, and valid only for 1920 by 1080 at two bytes a pixel: 60 frames of
    // 4,147,200 bytes are about 249 MB.
    constexpr double kCapacityMegabytes = 2.0 * kFramesPerSecond * 1920 * 1080 * 2 / 1e6;
    Backward backward(path);
    PauseUntilFull(backward);
    backward.pRenderer->LetAllIn();
    PlayAll(backward);
    std::printf("  peak memory backward: %.0f MB, of which the sink's frames are %.0f MB\n",
                ProcessUsage::Now().peakMegabytes, kCapacityMegabytes);
}

} // namespace

int main(int argc, char** argv)
{
    const std::pair<std::string_view, void (*)(const std::wstring&)> measurements[] = {
        {"speed", MeasureSpeed},
        {"seeks", MeasureSeeks},
        {"pause", MeasurePause},
        {"forward-memory", MeasureForwardMemory},
        {"backward-memory", MeasureBackwardMemory},
    };
    // Stands outside the try block and so outlives the graphs of the measurements, even when one
    // throws.
    const CMultithreadedApartment apartment;
    try
    {
        for (const auto& [name, measure] : measurements)
        {
            // argc is tested first, so argv[1] is read only when there is a clip too. A wrong
            // count skips each row and ends at the usage text.
            if (argc != 3 || name != argv[1])
                continue;
            measure(std::filesystem::absolute(argv[2]));
            return 0;
        }
        std::fprintf(stderr, "usage: bench speed|seeks|pause|forward-memory|backward-memory clip\n");
    }
    catch (const std::exception& error)
    {
        std::fprintf(stderr, "error: %s\n", error.what());
    }
    return 1;
}
