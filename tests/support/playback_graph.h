#pragma once

#include "tests/support/recording_renderer.h"

// The platform's graph manager with a recording renderer in it.
class PlaybackGraph
{
public:
    explicit PlaybackGraph(RendererOptions options = {});
    PlaybackGraph(const PlaybackGraph&) = delete;
    PlaybackGraph& operator=(const PlaybackGraph&) = delete;
    ~PlaybackGraph() { (void)Stop(); }

    // Plays the file forwards, through the platform's source and splitter.
    HRESULT ConnectFile(const std::wstring& path);

    // These return when the state is reached.
    HRESULT Run() { return Settle(pControl->Run()); }
    HRESULT Pause() { return Settle(pControl->Pause()); }
    HRESULT Stop() { return pControl->Stop(); }

    // Through the graph manager's IMediaSeeking.
    HRESULT Seek(REFERENCE_TIME tPosition);

    // Empties the graph's event queue.
    std::vector<long> TakeEvents();

    CComPtr<IGraphBuilder> pGraph;
    CComPtr<IMediaControl> pControl;
    CComPtr<RecordingRenderer> pRenderer;

private:
    HRESULT Settle(HRESULT hrChange);
};

// Empty for a filter without pins.
CComPtr<IPin> FirstPinOf(IBaseFilter* pFilter);
