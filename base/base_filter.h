#pragma once

#include "base/com_ptr.h"
#include "base/sync.h"
#include "base/unknown.h"

#include <string>

class CBasePin;
struct AMOVIESETUP_FILTER;

// A filter's states, pins and place in a graph.
class CBaseFilter : public CUnknown, public IBaseFilter, public IAMovieSetup
{
public:
    DECLARE_IUNKNOWN
    STDMETHODIMP NonDelegatingQueryInterface(REFIID riid, void** ppv) override;

    STDMETHODIMP GetClassID(CLSID* pClsid) override;

    // These tell the connected pins. Run pauses a stopped filter first; a Pause that fails leaves it stopped.
    STDMETHODIMP Stop() override;
    STDMETHODIMP Pause() override;
    STDMETHODIMP Run(REFERENCE_TIME tStart) override;

    STDMETHODIMP GetState(DWORD dwMilliseconds, FILTER_STATE* pState) override;
    STDMETHODIMP SetSyncSource(IReferenceClock* pClock) override;
    STDMETHODIMP GetSyncSource(IReferenceClock** ppClock) override;
    STDMETHODIMP EnumPins(IEnumPins** ppEnum) override;
    STDMETHODIMP FindPin(LPCWSTR wszId, IPin** ppPin) override;
    STDMETHODIMP QueryFilterInfo(FILTER_INFO* pInfo) override;
    STDMETHODIMP JoinFilterGraph(IFilterGraph* pGraph, LPCWSTR wszName) override;
    STDMETHODIMP QueryVendorInfo(LPWSTR*) override { return E_NOTIMPL; }

    // S_FALSE for a filter without set-up data.
    STDMETHODIMP Register() override;
    STDMETHODIMP Unregister() override;
    virtual const AMOVIESETUP_FILTER* GetSetupData() { return nullptr; }

    // GetPin adds no reference, and answers NULL for an index without a pin.
    virtual int GetPinCount() = 0;
    virtual CBasePin* GetPin(int index) = 0;

    // Changes when the set of pins does, which puts enumerators out of sync.
    virtual LONG GetPinVersion() { return m_pinVersion; }
    void IncrementPinVersion() { ++m_pinVersion; }

    // The time since the start given to Run. VFW_E_NO_CLOCK without a clock.
    virtual HRESULT StreamTime(REFERENCE_TIME& tStream);

    bool IsStopped() const { return m_state == State_Stopped; }

    // EC_COMPLETE gets the filter as its second parameter. E_NOTIMPL outside a graph.
    HRESULT NotifyEvent(long code, LONG_PTR param1, LONG_PTR param2);

protected:
    // The lock guards the state changes. It is not used before the first call, so it may be a member of the subclass.
    CBaseFilter(const char* szName, IUnknown* pOuter, CCritSec& stateLock, REFCLSID clsid);

    // The graph's, without a reference, as the graph owns the filter. NULL outside a graph.
    IMediaEventSink* GetEventSink() const { return m_pEventSink; }

    std::atomic<FILTER_STATE> m_state = State_Stopped; // Written under the state lock.

private:
    template <class Step>
    HRESULT ForEachConnectedPin(Step step);

    CCritSec& m_stateLock;
    const CLSID m_clsid;
    std::atomic<LONG> m_pinVersion = 1;
    std::atomic<IMediaEventSink*> m_pEventSink = nullptr;

    // Guards the fields below. Streaming threads may ask for them during a state change, so it is not the state lock.
    CCritSec m_graphLock;
    IFilterGraph* m_pJoinedGraph = nullptr;
    std::wstring m_name;
    CComPtr<IReferenceClock> m_pClock;
    REFERENCE_TIME m_tStart = 0;
};
