// The life of the private graph, from the first open to its release.
#include "graph/private_graph.h"

#include "graph/graph_building.h"
#include "graph/graph_control.h"

#include <shlwapi.h>

namespace
{

// Without a clock the filters stream as fast as the sink takes their samples.
void RemoveClock(IGraphBuilder* pGraph)
{
    const auto pMediaFilter = QueryAs<IMediaFilter>(pGraph);
    CComPtr<IReferenceClock> pClock;
    if (pMediaFilter && SUCCEEDED(pMediaFilter->GetSyncSource(&pClock)) && pClock)
        (void)pMediaFilter->SetSyncSource(nullptr);
}

// After a start that failed halfway the graph counts as stopped while some of its filters are paused. Those cannot be
// disconnected, and Wine's graph manager would try for ever when it is released.
void StopStragglers(IGraphBuilder* pGraph, IBaseFilter* pSink)
{
    // The sink goes first, as it may be holding the others' threads.
    if (pSink)
        (void)pSink->Stop();
    for (const CComPtr<IBaseFilter>& pFilter : FiltersOf(pGraph))
    {
        FILTER_STATE state = State_Stopped;
        if (SUCCEEDED(pFilter->GetState(0, &state)) && state != State_Stopped)
            (void)pFilter->Stop();
    }
}

// Wine's MPEG audio decoders free their state on Stop without waiting for a Receive under way, and a graph stops them
// just after the sink has let go of the streaming thread. Stopping the splitter in between ends that thread in time.
void EndMpegStreaming(IGraphBuilder* pGraph, IBaseFilter* pSink)
{
    CComPtr<IBaseFilter> pSplitter;
    if (!pSink || FAILED(FindFilterByCLSID(pGraph, CLSID_MPEG1Splitter, IID_IBaseFilter, pSplitter.PutVoid())))
        return;
    (void)pSink->Stop();
    (void)pSplitter->Stop();
}

} // namespace

HRESULT CPrivateGraph::EnsureOpened()
{
    if (!m_pEngine)
        return E_POINTER;
    if (m_pEngine->GetOpenFlag())
        return S_OK;
    return m_pEngine->Open(m_fileName.empty() ? nullptr : m_fileName.c_str());
}

HRESULT CPrivateGraph::PrepareGraph()
{
    // Each open of the engine first lets go of the sink and of a stop at the end of the file. One that failed after the
    // build, for want of memory say, is tried again on this graph.
    if (m_bGraphBuilt)
    {
        if (m_pVideoSink)
            m_pEngine->SetVideoSink(m_pVideoSink);
        else
            m_pEngine->SetAudioSink(static_cast<CBackspin_ASinkFilter*>(m_pSink.Get()));
        if (m_duration > 0)
            m_pEngine->SetDuration(m_duration);
        return S_OK;
    }
    if (m_fileName.empty() || !PathFileExistsW(m_fileName.c_str()))
        return E_FAIL;

    const HRESULT hrBuild = NoThrow([&] { return BuildGraph(); });
    RETURN_IF_FAILED(hrBuild);

    m_pGraphSeeking = QueryAs<IMediaSeeking>(m_pGraph);
    if (m_pGraphSeeking)
    {
        REFERENCE_TIME duration = 0;
        const bool bKnown = SUCCEEDED(m_pGraphSeeking->GetDuration(&duration));
        m_duration = bKnown ? duration : 0;
        if (bKnown)
            m_pEngine->SetDuration(duration);
    }

    const auto pGraphEvents = QueryAs<IMediaEventEx>(m_pGraph);
    if (!pGraphEvents)
        return E_FAIL;
    {
        CAutoLock lock(m_InterfaceLock);
        m_pGraphEvents = pGraphEvents;
    }

    RemoveClock(m_pGraph);
    m_bGraphBuilt = true;
    return hrBuild;
}

HRESULT CPrivateGraph::ReleaseGraph()
{
    EndMpegStreaming(m_pGraph, m_pSink);
    (void)StopGraph(m_pGraph); // RemoveAllFilters finds out whether it did.
    StopStragglers(m_pGraph, m_pSink);

    {
        // The references go after the lock, which is for copying only.
        CComPtr<IVXSeekingProperty> pSplitterSeeking;
        CComPtr<IMediaEventEx> pGraphEvents;
        CAutoLock lock(m_InterfaceLock);
        std::swap(pSplitterSeeking, m_pSplitterSeeking);
        std::swap(pGraphEvents, m_pGraphEvents);
    }
    m_pGraphSeeking.Release();

    m_pSource.Release();
    m_pSplitter.Release();
    m_pAudioDecoder.Release();
    m_pAudioStreamFilter.Release();
    m_pVideoStreamFilter.Release();
    m_pResampler.Release();
    {
        std::wstring fileName;
        CAutoLock lock(m_hostLock);
        m_fileName.swap(fileName);
    }

    if (m_pSink)
        (void)m_pSink->SetEventDelegate(nullptr);
    m_pVideoSink = nullptr;
    m_pSink.Release();
    m_bGraphBuilt = false;

    const HRESULT hr = RemoveAllFilters(m_pGraph);
    m_pGraph.Release();
    std::optional<HostSnapshot> snapshot; // Let go of after the lock.
    CAutoLock lock(m_hostLock);
    std::swap(snapshot, m_snapshot);
    return hr;
}

CComPtr<IMediaEventEx> CPrivateGraph::GetGraphEvents() const
{
    CAutoLock lock(m_InterfaceLock);
    return m_pGraphEvents;
}

CComPtr<IVXSeekingProperty> CPrivateGraph::GetSplitterSeeking() const
{
    CAutoLock lock(m_InterfaceLock);
    return m_pSplitterSeeking;
}

void CPrivateGraph::AdoptSink(IBaseFilter* pSink, LPCWSTR wszName)
{
    m_pSink = static_cast<CSinkFilter*>(pSink);
    (void)m_pSink->SetEventDelegate(&m_sinkEventHandler);
    (void)m_pGraph->AddFilter(pSink, wszName); // A failure shows when the sink is connected.
}

CComPtr<IBaseFilter> CPrivateGraph::FindSourceFilter() const
{
    CComPtr<IBaseFilter> pSource;
    (void)m_pGraph->FindFilterByName(FilterNameFor(m_fileName).c_str(), &pSource);
    return pSource;
}
