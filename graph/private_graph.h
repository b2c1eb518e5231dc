#pragma once

#include "base/com_ptr.h"
#include "engine/reverse_engine.h"
#include "engine/sink_event_handler.h"
#include "gpu/dxgi_res_manager.h"
#include "gpu/surface_buffer_loader.h"
#include "graph/graph_settings.h"
#include "sinks/video_sink.h"

#include <forward_list>
#include <memory>

// The kinds of CPrivateGraph::CreateDXGIAllocator. Only Textures can be made.
struct AllocatorKind
{
    enum : int
    {
        Surfaces = 1,
        Textures = 2,
    };
};

// The graph that decodes one file forwards into a sink, a segment at a time:
//
//   source - [splitter] - [what the stream search inserts] - the video or the audio branch - sink
//
// It has no lock. It is built and released by one thread at a time, and only while the engine's threads are not
// running; between the two, the segment thread calls RunSegment.
class CPrivateGraph
{
public:
    // Opens the engine on the present file name, unless it is open.
    HRESULT EnsureOpened();

    // Builds the graph, unless it is built. After a failure what was added stays until ReleaseGraph.
    HRESULT PrepareGraph();

    // Seeks, runs until the sink has the window, and pauses. *pbGraphError is set when the graph could not be started.
    HRESULT RunSegment(REFERENCE_TIME tStart, REFERENCE_TIME tStop, int* pbGraphError);

    // Lets go of all that belongs to the file, its name included. Close the engine first. E_POINTER without a graph.
    HRESULT ReleaseGraph();

    HRESULT SeekPrivateGraph(LONGLONG* pCurrent, DWORD dwCurrentFlags, LONGLONG* pStop, DWORD dwStopFlags);

    // Waits for EC_COMPLETE without a time limit, and leaves the graph running.
    HRESULT RunToCompletion(REFERENCE_TIME tStart, REFERENCE_TIME tStop);

    // S_OK for yes, E_FAIL for no.
    HRESULT IsMpeg2VideoSource();

    bool IsOutput10Bit() const;
    bool HasDXGIResManager() const;
    bool HasResampler() const { return m_pResampler != nullptr; }

    // The caller releases the allocator.
    HRESULT CreateDXGIAllocator(IMemAllocator** ppAllocator, int kind);

protected:
    CPrivateGraph() = default;
    ~CPrivateGraph() = default;

    GraphSettings m_settings;
    std::wstring m_fileName; // Empty: none.
    CComPtr<CDXGIResManager> m_pResManager;
    const std::shared_ptr<CMFSurfaceBufferLoader> m_pSurfaceBufferLoader = std::make_shared<CMFSurfaceBufferLoader>();
    BKSinkEventHandler m_sinkEventHandler;

    CComPtr<IGraphBuilder> m_pGraph; // The subclass supplies an empty one for each file.
    CComPtr<IMediaEventEx> m_pGraphEvents;
    CComPtr<IVXSeekingProperty> m_pSplitterSeeking;
    CComPtr<CSinkFilter> m_pSink;
    std::unique_ptr<CReverseEngine> m_pEngine; // The subclass makes it.

    std::atomic<REFERENCE_TIME> m_duration = 0;
    std::atomic<bool> m_bSeekInProgress = false;
    std::atomic<bool> m_bNestedSeekGuard = false;
    std::atomic<bool> m_bHardwareDecoderActive = false;
};
