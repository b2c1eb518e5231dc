#pragma once

#include "base/com_ptr.h"
#include "engine/reverse_engine.h"
#include "engine/sink_event_handler.h"
#include "gpu/dxgi_res_manager.h"
#include "gpu/surface_buffer_loader.h"
#include "graph/graph_settings.h"
#include "sinks/video_sink.h"

#include <memory>
#include <optional>
#include <vector>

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
// It is built and released by one thread at a time, and only while the engine's threads are not running; between the
// two, the segment thread calls RunSegment. Its two locks guard only what a host may replace or reach on any thread,
// and a build reads the host's settings once, at its start.
class CPrivateGraph
{
public:
    // Opens the engine on the present file name, unless it is open.
    HRESULT EnsureOpened();

    // Builds the graph, unless it is built, and hands the engine its sink and the duration. After a failure what was
    // added stays until ReleaseGraph.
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

    // For any thread, also while the file is closed: a reference of the caller's own, or NULL.
    CComPtr<IMediaEventEx> GetGraphEvents() const;
    CComPtr<IVXSeekingProperty> GetSplitterSeeking() const;

    // Whether the host asks for it now.
    bool IsOutput10Bit() const;

    // The host's present holder of its device manager, and the one that a build, and the output pin after it, go by:
    // that of the present graph's snapshot, or the host's while there is none. HasDXGIResManager is about the
    // second.
    CComPtr<CDXGIResManager> GetResManager() const;
    CComPtr<CDXGIResManager> GetOutputResManager() const;
    bool HasDXGIResManager() const;
    bool HasResampler() const { return m_pResampler != nullptr; }

    // The caller releases the allocator.
    HRESULT CreateDXGIAllocator(IMemAllocator** ppAllocator, int kind);

protected:
    CPrivateGraph() = default;
    ~CPrivateGraph() = default;

    // What the host may replace while a graph is built, as a build found it at its start.
    struct HostSnapshot
    {
        std::shared_ptr<const NOX_ColorSpace> pInputColorSpace;
        std::shared_ptr<const NOX_ColorSpace> pOutputColorSpace;
        std::wstring decoderString;
        CComPtr<CDXGIResManager> pResManager;
    };

    // From the start of a build until the graph is released.
    const HostSnapshot& Snapshot() const { return *m_snapshot; }

    // source_and_splitter.cpp
    HRESULT BuildGraph();
    HRESULT AddSourceFilter();
    HRESULT BuildSplitterAndBranch();
    HRESULT CreateFilter(REFCLSID clsid, CComPtr<IBaseFilter>& pFilter) const;
    HRESULT PassRegistryPath(IBaseFilter* pFilter) const;

    // stream_search.cpp. E_FAIL also when the wanted stream had been found before.
    HRESULT FindElementaryStreams(IBaseFilter* pFilter, int depth = 0);

    // video_branch.cpp, video_views.cpp, video_regulator.cpp and size_probe.cpp
    HRESULT BuildVideoBranch();
    HRESULT CreateVideoSink(IBaseFilter** ppSink) const;
    static void SetRegulatorRotation(IBaseFilter* pRegulator, int degrees);
    HRESULT ProbeVideoSize();

    // video_decoder.cpp. Without a usable decoder pDecoderOut becomes pSourceOut; S_FALSE when none was configured.
    HRESULT AddVideoDecoder(IPin* pSourceOut, CComPtr<IPin>& pDecoderOut, LPCWSTR wszName);
    HRESULT ConfigureVideoDecoder(IBaseFilter* pDecoder);
    static HRESULT SetDXVA11BindFlags(IBaseFilter* pDecoder);
    bool IsInputY210Blocked() const;
    void SetDecoderInputFlags(IBaseFilter* pDecoder) const;
    void SetDecoderPreferOutput(IBaseFilter* pDecoder) const;
    static HRESULT PassDecoderString(IBaseFilter* pDecoder, LPCWSTR wszText);

    // color_handling.cpp
    bool BuildsTenBitOutput() const;
    bool IsInputHDR10() const;
    bool IsInputBT2020SDR() const;
    static bool ColorSpacesNeedConversion(const NOX_ColorSpace* pInput, const NOX_ColorSpace* pOutput);
    DWORD RegulatorSupportsFullRange(DWORD mode) const;
    bool RegulatorPassesFullRange(const NOX_ColorSpace* pInput, const NOX_ColorSpace* pOutput) const;
    bool ComputeColorConversionNeeded() const;
    DWORD QueryColorTransformHW(bool bAskForD3D11, DWORD* pD3D11) const;
    HRESULT InsertColorTransform(CComPtr<IPin>& pChainEnd);

    // device_sharing.cpp
    HRESULT GiveDeviceManager(IBaseFilter* pTarget, bool bD3D11) const;
    static void PropagateHWAccel(IBaseFilter* pTarget, IPin* pUpstreamPin);
    void HoldResManager(CComPtr<CDXGIResManager> pResManager);

    // audio_branch.cpp
    HRESULT BuildAudioBranch();
    static HRESULT CreateAudioSink(IBaseFilter** ppSink);
    static HRESULT GetPinAudioFormat(IPin* pPin, DWORD* pChannels, DWORD* pSamplesPerSecond, DWORD* pBitsPerSample);

    // The last lock of all: nothing is waited for, called or locked under it, so that it may be taken on any thread,
    // the engine's included, whatever that thread holds. Guards what is marked so here and in GraphSettings.
    mutable CCritSec m_hostLock;

    GraphSettings m_settings;
    std::wstring m_fileName; // Empty: none. Written under m_hostLock.
    BKSinkEventHandler m_sinkEventHandler;
    CComPtr<CDXGIResManager> m_pResManager; // Under m_hostLock. Replaced whole, as a build may hold it.
    const std::shared_ptr<CMFSurfaceBufferLoader> m_pSurfaceBufferLoader = std::make_shared<CMFSurfaceBufferLoader>();

    // The snapshot that the first build of the present graph took; a build that is tried again on the graph goes by it
    // too. Outside filters may keep the addresses of the records and the text that they were given, so it stays until
    // the graph is released. Written under m_hostLock.
    std::optional<HostSnapshot> m_snapshot;

    CComPtr<IGraphBuilder> m_pGraph; // The subclass supplies an empty one for each file.
    CComPtr<IMediaSeeking> m_pGraphSeeking;
    // Like m_hostLock, held only to copy or replace these two, and never together with it. The threads that build, run
    // and release the graph read them without it.
    mutable CCritSec m_InterfaceLock;
    CComPtr<IMediaEventEx> m_pGraphEvents;          // Written under m_InterfaceLock.
    CComPtr<IVXSeekingProperty> m_pSplitterSeeking; // Written under m_InterfaceLock.
    CComPtr<CSinkFilter> m_pSink;
    std::unique_ptr<CReverseEngine> m_pEngine; // The subclass makes it.

    std::atomic<REFERENCE_TIME> m_duration = 0;
    std::atomic<bool> m_bSeekInProgress = false;
    std::atomic<bool> m_bNestedSeekGuard = false;
    std::atomic<bool> m_bHardwareDecoderActive = false;

private:
    // The ends of the video branch while it grows.
    struct VideoChain
    {
        CComPtr<IPin> pEnd;
        CComPtr<IPin> pLeftView;
        CComPtr<IPin> pRightView;
    };

    HRESULT ConnectSplitter();
    bool HasWantedStream() const { return m_settings.bVideo ? m_pVideoStreamFilter : m_pAudioStreamFilter; }
    void TryCandidates(IPin* pPin, const std::vector<GUID>& typePairs, int depth);
    CComPtr<IBaseFilter> FindSourceFilter() const;
    void AdoptSink(IBaseFilter* pSink, LPCWSTR wszName);

    HRESULT PrepareVideoSink();
    void DecodeViews(VideoChain& chain);
    void SplitPackedViews(VideoChain& chain);
    void SelectViews(VideoChain& chain);
    CComPtr<IBaseFilter> AddStereoFilter(REFCLSID clsid, LPCWSTR wszName);
    void InsertRegulator(CComPtr<IPin>& pChainEnd);
    void DescribeColorToRegulator(IBaseFilter* pRegulator) const;
    void ConfigureRegulator(IBaseFilter* pRegulator) const;
    HRESULT ConnectVideoSink(IPin* pChainEnd);
    HRESULT CreateVideoDecoder(CComPtr<IBaseFilter>& pDecoder);
    HRESULT SetUpHardwareDecoder(IBaseFilter* pDecoder);

    void InsertAudioDecoder(CComPtr<IPin>& pChainEnd);
    void InsertResampler(CComPtr<IPin>& pChainEnd);

    void LimitDecoderFrameRate();

    bool m_bGraphBuilt = false;
    CComPtr<IBaseFilter> m_pSource;
    CComPtr<IBaseFilter> m_pSplitter;
    CComPtr<IBaseFilter> m_pVideoStreamFilter; // The first filter found with a free video pin.
    CComPtr<IBaseFilter> m_pAudioStreamFilter;
    CComPtr<IBaseFilter> m_pAudioDecoder;
    CComPtr<IBaseFilter> m_pResampler;
    CBackspin_VSinkFilter* m_pVideoSink = nullptr; // m_pSink, when that is for video.
    CLSID m_videoDecoderClsid = {};                // The slot as it was at the build, for the segment thread.

    // These outlast the file.
    bool m_bD3D11DecodingActive = false;
    bool m_bDecimationCapable = false;
    bool m_bColorConversionPending = false;
};
