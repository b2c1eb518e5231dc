/*
 * Takes samples from the connected output pin and keeps the allocator agreed with it. While
 * connecting, GetAllocator offers one and NotifyAllocator stores the final choice. While
 * streaming, Receive asks CheckStreaming first, then notes the times and checks a type that came
 * with the sample. The flush and error flags that steer this are atomic, since they change without
 * the state lock.
 */
#include "base/base_input_pin.h"

#include "base/allocator.h"

CBaseInputPin::CBaseInputPin(CBaseFilter& filter, CCritSec& stateLock, LPCWSTR wszName)
    : CBasePin(filter, stateLock, wszName, PINDIR_INPUT)
{
}

STDMETHODIMP CBaseInputPin::NonDelegatingQueryInterface(REFIID riid, void** ppv)
{
    if (riid == IID_IMemInputPin)
        return GetInterface<IMemInputPin>(this, ppv);
    return CBasePin::NonDelegatingQueryInterface(riid, ppv);
}

STDMETHODIMP CBaseInputPin::BeginFlush()
{
    m_bFlushing = true;
    return S_OK;
}

STDMETHODIMP CBaseInputPin::EndFlush()
{
    // The error goes before the flush flag, so a Receive that gets past the flush test does not
    // meet the old error.
    m_bRuntimeError = false;
    m_bFlushing = false;
    return S_OK;
}

STDMETHODIMP CBaseInputPin::GetAllocator(IMemAllocator** ppAllocator)
{
    RETURN_IF_FAILED(SetResult(ppAllocator, nullptr));
    CAutoLock lock(m_stateLock);
    // Made at the first request. Later calls offer the same allocator until NotifyAllocator
    // replaces it or BreakConnect drops it.
    if (!m_pAllocator)
        RETURN_IF_FAILED(CreateMemoryAllocator(&m_pAllocator));
    m_pAllocator.CopyTo(ppAllocator);
    return S_OK;
}

STDMETHODIMP CBaseInputPin::NotifyAllocator(IMemAllocator* pAllocator, BOOL bReadOnly)
{
    if (!pAllocator)
        return E_POINTER;
    CAutoLock lock(m_stateLock);
    m_pAllocator = pAllocator;
    m_bReadOnly = bReadOnly;
    return S_OK;
}

STDMETHODIMP CBaseInputPin::Receive(IMediaSample* pSample)
{
    if (!pSample)
        return E_POINTER;
    const HRESULT hr = CheckStreaming();
    // S_FALSE during a flush is a success code, so only a comparison with S_OK catches it.
    if (hr != S_OK)
        return hr;

    REFERENCE_TIME tStart = 0, tStop = 0;
    (void)pSample->GetTime(&tStart, &tStop);
    m_tLastStart = tStart;
    m_tLastStop = tStop;

    // A type that comes with a sample has been changed to already: a pin may take it where it would refuse to be asked.
    MediaTypePtr pNewType;
    if (pSample->GetMediaType(&pNewType) != S_OK || !pNewType)
        return S_OK;
    if (const CMediaType newType(*pNewType); CheckMediaType(&newType) == S_OK)
        return S_OK;

    // The other pin should have asked first. The stream cannot go on.
    (void)EndOfStream();
    // From now on CheckStreaming answers VFW_E_RUNTIME_ERROR, until EndFlush or Inactive clears
    // the flag.
    m_bRuntimeError = true;
    (void)m_filter.NotifyEvent(EC_ERRORABORT, VFW_E_TYPE_NOT_ACCEPTED, 0);
    return VFW_E_INVALIDMEDIATYPE;
}

STDMETHODIMP CBaseInputPin::ReceiveMultiple(IMediaSample** ppSamples, LONG count, LONG* pProcessed)
{
    if (!ppSamples || !pProcessed)
        return E_POINTER;
    // Counts accepted samples only: if the third of five is refused, *pProcessed is 2 and the last
    // two are not tried.
    for (*pProcessed = 0; *pProcessed < count; ++*pProcessed)
    {
        const HRESULT hr = Receive(ppSamples[*pProcessed]);
        if (hr != S_OK)
            return hr;
    }
    return S_OK;
}

HRESULT CBaseInputPin::Inactive()
{
    m_bRuntimeError = false;
    m_bFlushing = false;
    return m_pAllocator ? m_pAllocator->Decommit() : VFW_E_NO_ALLOCATOR;
}

HRESULT CBaseInputPin::CheckStreaming()
{
    // The order decides which answer wins: stopped before flushing, and flushing before an earlier
    // error.
    if (m_filter.IsStopped())
        return VFW_E_WRONG_STATE;
    if (m_bFlushing)
        return S_FALSE;
    return m_bRuntimeError ? VFW_E_RUNTIME_ERROR : S_OK;
}

HRESULT CBaseInputPin::BreakConnect()
{
    // May be empty, as this also runs after an attempt that failed before an allocator was chosen.
    if (m_pAllocator)
        (void)m_pAllocator->Decommit();
    m_pAllocator.Release();
    return S_OK;
}
