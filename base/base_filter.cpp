/*
 * Moves a filter between stopped, paused and running and passes the changes on to its connected
 * pins in index order. The subclass supplies the pins through GetPinCount and GetPin, which
 * FindPin walks as well. The state lock serialises the transitions, while m_graphLock covers name,
 * graph, clock and start time, so StreamTime can answer in the middle of a transition.
 * JoinFilterGraph stores the event sink that NotifyEvent sends to.
 */
#include "base/base_filter.h"

#include "base/base_pin.h"
#include "base/enumerators.h"
#include "base/registration.h"

CBaseFilter::CBaseFilter(const char* szName, IUnknown* pOuter, CCritSec& stateLock, REFCLSID clsid)
    : CUnknown(szName, pOuter), m_stateLock(stateLock), m_clsid(clsid)
{
}

STDMETHODIMP CBaseFilter::NonDelegatingQueryInterface(REFIID riid, void** ppv)
{
    if (riid == IID_IBaseFilter || riid == IID_IMediaFilter || riid == IID_IPersist)
        return GetInterface<IBaseFilter>(this, ppv);
    if (riid == IID_IAMovieSetup)
        return GetInterface<IAMovieSetup>(this, ppv);
    return CUnknown::NonDelegatingQueryInterface(riid, ppv);
}

STDMETHODIMP CBaseFilter::GetClassID(CLSID* pClsid)
{
    return SetResult(pClsid, m_clsid);
}

// Visits them all, and answers the first failure.
template <class Step>
HRESULT CBaseFilter::ForEachConnectedPin(Step step)
{
    HRESULT hrFirstFailure = S_OK;
    for (int i = 0; i < GetPinCount(); ++i)
    {
        CBasePin* const pPin = GetPin(i);
        const HRESULT hr = pPin && pPin->IsConnected() ? step(*pPin) : S_OK;
        // A failure does not end the loop, so Stop still reaches the pins behind one that failed.
        if (FAILED(hr) && SUCCEEDED(hrFirstFailure))
            hrFirstFailure = hr;
    }
    return hrFirstFailure;
}

STDMETHODIMP CBaseFilter::Stop()
{
    CAutoLock lock(m_stateLock);
    // The state changes before the pins are told, so an input pin's CheckStreaming already refuses
    // samples while the allocators are being decommitted.
    if (m_state.exchange(State_Stopped) == State_Stopped)
        return S_OK;
    return ForEachConnectedPin([](CBasePin& pin) { return pin.Inactive(); });
}

STDMETHODIMP CBaseFilter::Pause()
{
    CAutoLock lock(m_stateLock);

    // The state changes first: an active pin may start to stream at once.
    if (m_state.exchange(State_Paused) != State_Stopped)
        return S_OK;
    // Reached only from the stopped state. From running to paused just the state changes, as the
    // pins are active already.
    const HRESULT hr = ForEachConnectedPin([](CBasePin& pin) { return pin.Active(); });
    // Undoes the pins that did become active. The qualified call bypasses an override of Stop, and
    // it takes the state lock a second time on this thread.
    if (FAILED(hr))
        (void)CBaseFilter::Stop();
    return hr;
}

STDMETHODIMP CBaseFilter::Run(REFERENCE_TIME tStart)
{
    CAutoLock lock(m_stateLock);
    {
        CAutoLock graphLock(m_graphLock);
        // Stored before any pin runs, so a pin that starts streaming at once gets the right stream
        // time.
        m_tStart = tStart;
    }
    // Pause is a virtual call, so a subclass's own Pause takes part. It runs with the state lock
    // already held.
    if (IsStopped())
        RETURN_IF_FAILED(Pause());
    // When a pin fails, the filter stays paused. A Run while already running only replaces the
    // start time.
    if (m_state != State_Running)
        RETURN_IF_FAILED(ForEachConnectedPin([&](CBasePin& pin) { return pin.Run(tStart); }));
    m_state = State_Running;
    return S_OK;
}

STDMETHODIMP CBaseFilter::GetState(DWORD, FILTER_STATE* pState)
{
    return SetResult(pState, m_state.load());
}

STDMETHODIMP CBaseFilter::SetSyncSource(IReferenceClock* pClock)
{
    CAutoLock lock(m_graphLock);
    m_pClock = pClock;
    return S_OK;
}

STDMETHODIMP CBaseFilter::GetSyncSource(IReferenceClock** ppClock)
{
    if (!ppClock)
        return E_POINTER;
    CAutoLock lock(m_graphLock);
    m_pClock.CopyTo(ppClock);
    return S_OK;
}

HRESULT CBaseFilter::StreamTime(REFERENCE_TIME& tStream)
{
    CAutoLock lock(m_graphLock);
    if (!m_pClock)
        return VFW_E_NO_CLOCK;
    RETURN_IF_FAILED(m_pClock->GetTime(&tStream));
    // Both times are in units of 100 ns: a clock at 50000000 and a start at 20000000 give
    // 30000000, or 3 seconds.
    tStream -= m_tStart;
    return S_OK;
}

STDMETHODIMP CBaseFilter::EnumPins(IEnumPins** ppEnum)
{
    return CreatePinEnumerator(*this, ppEnum);
}

STDMETHODIMP CBaseFilter::FindPin(LPCWSTR wszId, IPin** ppPin)
{
    RETURN_IF_FAILED(SetResult(ppPin, nullptr));
    if (!wszId)
        return E_POINTER;
    for (int i = 0; i < GetPinCount(); ++i)
    {
        const CComPtr<CBasePin> pPin = GetPin(i);
        if (pPin && pPin->Name() == wszId)
            return GetInterface<IPin>(pPin, reinterpret_cast<void**>(ppPin));
    }
    return VFW_E_NOT_FOUND;
}

STDMETHODIMP CBaseFilter::QueryFilterInfo(FILTER_INFO* pInfo)
{
    if (!pInfo)
        return E_POINTER;
    CAutoLock lock(m_graphLock);
    lstrcpynW(pInfo->achName, m_name.c_str(), MAX_FILTER_NAME);
    // The caller gets a reference of its own and has to release it, although the filter itself
    // holds none on the graph.
    pInfo->pGraph = CComPtr<IFilterGraph>(m_pJoinedGraph).Detach();
    return S_OK;
}

STDMETHODIMP CBaseFilter::JoinFilterGraph(IFilterGraph* pGraph, LPCWSTR wszName)
{
    // Copying the name can throw for lack of memory, and an exception must not leave a COM method.
    // The name is assigned first, so such a failure leaves graph and sink as they were.
    return NoThrow(
        [&]
        {
            CAutoLock lock(m_graphLock);
            m_name = wszName ? wszName : L"";
            m_pJoinedGraph = pGraph;
            // The reference from the query ends with this statement. Keeping it would tie graph
            // and filter together in a cycle.
            m_pEventSink = QueryAs<IMediaEventSink>(pGraph).Get();
            return S_OK;
        });
}

STDMETHODIMP CBaseFilter::Register()
{
    const AMOVIESETUP_FILTER* pSetup = GetSetupData();
    return pSetup ? RegisterWithFilterMapper(*pSetup) : S_FALSE;
}

STDMETHODIMP CBaseFilter::Unregister()
{
    const AMOVIESETUP_FILTER* pSetup = GetSetupData();
    return pSetup ? UnregisterFromFilterMapper(*pSetup) : S_FALSE;
}

HRESULT CBaseFilter::NotifyEvent(long code, LONG_PTR param1, LONG_PTR param2)
{
    // Read once, so that the pointer tested is also the one called if the filter leaves the graph
    // meanwhile.
    IMediaEventSink* const pSink = GetEventSink();
    if (!pSink)
        return E_NOTIMPL;
    if (code == EC_COMPLETE)
        param2 = reinterpret_cast<LONG_PTR>(static_cast<IBaseFilter*>(this));
    return pSink->Notify(code, param1, param2);
}
