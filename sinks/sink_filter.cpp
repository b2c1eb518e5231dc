// A sink as a COM object and a filter: interfaces, state changes and persistence.
#include "sinks/sink_filter.h"

#include "sinks/sink_input_pin.h"

CSinkFilter::CSinkFilter(const char* szName, IUnknown* pOuter, REFCLSID clsid, const StreamTag& tag)
    : CBaseFilter(szName, pOuter, m_RendererLock, clsid), m_tag(tag)
{
}

// Members are destroyed in reverse order of declaration, so without the explicit clearing the pin
// would go before the lists.
CSinkFilter::~CSinkFilter()
{
    // The samples go back before the pin lets go of their allocators.
    m_lists.Clear();
}

// A derived constructor calls this, since the pin needs the sink to exist. The pass-through refers
// to the pin, so the pin is stored first, and both must be in place before the other methods use
// them.
void CSinkFilter::AttachPin(std::unique_ptr<CSinkInputPin> pPin)
{
    m_pPin = std::move(pPin);
    m_passThru.emplace(GetOwner(), *m_pPin);
}

bool CSinkFilter::IsPinConnected() const
{
    return m_pPin->IsConnected();
}

CBasePin* CSinkFilter::GetPin(int index)
{
    return index == 0 ? m_pPin.get() : nullptr;
}

STDMETHODIMP CSinkFilter::NonDelegatingQueryInterface(REFIID riid, void** ppv)
{
    if (riid == IID_IPersistStream)
        return GetInterface<IPersistStream>(this, ppv);
    if (riid == IID_IMediaPosition || riid == IID_IMediaSeeking)
        return GetPositionInterface(riid, ppv);
    if (riid == IID_IBK_Sink)
        return GetInterface<IBK_Sink>(this, ppv);
    if (riid == IID_IBKSinkEventSetter)
        return GetInterface<IBKSinkEventSetter>(this, ppv);
    return CBaseFilter::NonDelegatingQueryInterface(riid, ppv);
}

HRESULT CSinkFilter::GetPositionInterface(REFIID riid, void** ppv)
{
    // The pass-through was given the filter's owner, so its non-delegating method is called; the
    // delegating one would lead back to the filter.
    return m_passThru->NonDelegatingQueryInterface(riid, ppv);
}

STDMETHODIMP CSinkFilter::SetEventDelegate(IBKSinkEventDelegate* pDelegate)
{
    // No reference is taken, so the delegate must outlive its use here or be replaced by NULL
    // first.
    m_pDelegate = pDelegate;
    return S_OK;
}

STDMETHODIMP CSinkFilter::Stop()
{
    CAutoLock lock(m_RendererLock);
    (void)CBaseFilter::Stop(); // The filter stops whatever its pin answers.
    {
        // Also when the pin could not be made inactive, and so kept the sink as it was, no wait outlasts the stop.
        CAutoLock listLock(m_ListLock);
        WakeAll();
    }
    // Waits with m_ListLock released, so that a woken thread can take it on its way out.
    WaitUntilIdle();
    return S_OK;
}

STDMETHODIMP CSinkFilter::Pause()
{
    CAutoLock lock(m_RendererLock);
    // Read before the base class changes the state, because the result depends on where the pause
    // came from.
    const FILTER_STATE previous = m_state;
    RETURN_IF_FAILED(CBaseFilter::Pause());
    return PauseResult(previous);
}

HRESULT CSinkFilter::PauseResult(FILTER_STATE previous)
{
    // S_FALSE tells the graph that the pause is not complete yet. A connected sink coming from
    // Stopped always gives it; one coming from Running gives S_OK if it has samples.
    return !IsPinConnected() || (previous != State_Stopped && !IsEmpty()) ? S_OK : S_FALSE;
}

STDMETHODIMP CSinkFilter::Run(REFERENCE_TIME tStart)
{
    CAutoLock lock(m_RendererLock);
    // The graph waits for EC_COMPLETE from each renderer, so an unconnected sink reports it at
    // once. The state check keeps a repeated Run from sending it twice.
    if (m_state != State_Running && !IsPinConnected())
        (void)NotifyEvent(EC_COMPLETE, S_OK, 0); // Nothing will ever arrive.
    return CBaseFilter::Run(tStart);
}

HRESULT CSinkFilter::OnAllocatorAgreed(UINT32 bufferCount)
{
    CAutoLock lock(m_ListLock);
    m_bufferCount = bufferCount;
    // Only the first agreement makes the lists; later ones update just the buffer count.
    return m_lists.Create(m_listCount, m_capacity);
}

STDMETHODIMP CSinkFilter::GetSampleListCount(UINT* pCapacity, UINT* pLists)
{
    if (!pCapacity && !pLists)
        return E_INVALIDARG;
    CAutoLock lock(m_ListLock);
    SetIfGiven(pCapacity, m_capacity);
    SetIfGiven(pLists, m_listCount);
    return S_OK;
}

HRESULT CSinkFilter::WriteToStream(IStream* pStream)
{
    if (!pStream)
        return E_FAIL;
    UINT capacity = 0;
    RETURN_IF_FAILED(GetSampleListCount(&capacity, nullptr));
    // The order and sizes must match ReadFromStream and SizeMax: the tag, then a 32-bit capacity.
    RETURN_IF_FAILED(WriteExactly(pStream, &m_tag, sizeof(m_tag)));
    return WriteExactly(pStream, &capacity, sizeof(capacity));
}

HRESULT CSinkFilter::ReadFromStream(IStream* pStream)
{
    if (!pStream)
        return E_FAIL;
    StreamTag tag;
    RETURN_IF_FAILED(ReadExactly(pStream, &tag, sizeof(tag)));
    // A foreign tag is no error: the present capacity stays and nothing after the tag is read.
    if (!tag.Matches(m_tag))
        return S_OK;

    UINT32 capacity = 0;
    RETURN_IF_FAILED(ReadExactly(pStream, &capacity, sizeof(capacity)));
    CAutoLock lock(m_ListLock);
    // At least one sample for each list: a saved 1 with 3 lists becomes 3.
    m_capacity = std::max(capacity, m_listCount);
    return S_OK;
}
