/*
 * Pushes samples and stream events to the connected input pin and settles which allocator the
 * samples come from. CheckConnect finds the peer's IMemInputPin, CompleteConnect negotiates the
 * allocator, and Active commits it, after which buffers can be fetched and delivered until
 * Inactive decommits it. Samples travel through m_pInput, while end of stream, flushes and
 * segments go through the peer's IPin.
 */
#include "base/base_output_pin.h"

#include "base/allocator.h"

CBaseOutputPin::CBaseOutputPin(CBaseFilter& filter, CCritSec& stateLock, LPCWSTR wszName)
    : CBasePin(filter, stateLock, wszName, PINDIR_OUTPUT)
{
}

HRESULT CBaseOutputPin::CheckConnect(IPin* pOther)
{
    RETURN_IF_FAILED(CBasePin::CheckConnect(pOther));
    // Stored before a type is agreed. If the attempt fails later, BreakConnect releases it.
    m_pInput = QueryAs<IMemInputPin>(pOther);
    return m_pInput ? S_OK : E_NOINTERFACE;
}

HRESULT CBaseOutputPin::CompleteConnect(IPin*)
{
    // The other pin has accepted the connection by now, so it is ready to talk about allocators.
    return DecideAllocator(m_pInput, &m_pAllocator);
}

HRESULT CBaseOutputPin::BreakConnect()
{
    // A committed allocator may hold a reference on itself, as CBaseAllocator does, so releasing
    // the pointer alone would not let it go.
    if (m_pAllocator)
        (void)m_pAllocator->Decommit();
    m_pAllocator.Release();
    m_pInput.Release();
    return S_OK;
}

HRESULT CBaseOutputPin::DecideAllocator(IMemInputPin* pInput, IMemAllocator** ppAllocator)
{
    CComPtr<IMemAllocator> pTheirs;
    // If any of the three steps fails, the pin falls back on its own allocator.
    if (SUCCEEDED(pInput->GetAllocator(&pTheirs)) && pTheirs && SUCCEEDED(Propose(pInput, pTheirs, ppAllocator)))
        return S_OK;
    pTheirs.Release();
    return UseOwnAllocator(pInput, ppAllocator);
}

HRESULT CBaseOutputPin::UseOwnAllocator(IMemInputPin* pInput, IMemAllocator** ppAllocator)
{
    CComPtr<IMemAllocator> pOurs;
    RETURN_IF_FAILED(InitAllocator(&pOurs));
    return Propose(pInput, pOurs, ppAllocator);
}

HRESULT CBaseOutputPin::Propose(IMemInputPin* pInput, const CComPtr<IMemAllocator>& pAllocator,
                                IMemAllocator** ppAgreed)
{
    ALLOCATOR_PROPERTIES wanted = {};
    (void)pInput->GetAllocatorRequirements(&wanted); // Most pins have none.
    // Zero means that the other pin asked for nothing. CBaseAllocator and CMemAllocator both
    // refuse an alignment of 0.
    if (wanted.cbAlign == 0)
        wanted.cbAlign = 1;
    // The properties are set before the other pin hears of the allocator. *ppAgreed is written
    // only after both steps succeed, so a failed proposal leaves it free for the next one.
    RETURN_IF_FAILED(DecideBufferSize(pAllocator, &wanted));
    RETURN_IF_FAILED(pInput->NotifyAllocator(pAllocator, FALSE));
    pAllocator.CopyTo(ppAgreed);
    return S_OK;
}

HRESULT CBaseOutputPin::InitAllocator(IMemAllocator** ppAllocator)
{
    return CreateMemoryAllocator(ppAllocator);
}

HRESULT CBaseOutputPin::Active()
{
    return m_pAllocator ? m_pAllocator->Commit() : VFW_E_NO_ALLOCATOR;
}

HRESULT CBaseOutputPin::Inactive()
{
    return m_pAllocator ? m_pAllocator->Decommit() : VFW_E_NO_ALLOCATOR;
}

HRESULT CBaseOutputPin::GetDeliveryBuffer(IMediaSample** ppSample, REFERENCE_TIME* pStart, REFERENCE_TIME* pStop,
                                          DWORD dwFlags)
{
    // With CBaseAllocator this sleeps until a sample is free, unless dwFlags has AM_GBF_NOWAIT. A
    // Decommit ends the wait.
    return m_pAllocator ? m_pAllocator->GetBuffer(ppSample, pStart, pStop, dwFlags) : E_NOINTERFACE;
}

HRESULT CBaseOutputPin::Deliver(IMediaSample* pSample)
{
    return m_pInput ? m_pInput->Receive(pSample) : VFW_E_NOT_CONNECTED;
}

HRESULT CBaseOutputPin::DeliverEndOfStream()
{
    // The local reference keeps the peer alive during the call, which runs without
    // m_connectionLock. The methods below do the same.
    const CComPtr<IPin> pPeer = GetConnected();
    return pPeer ? pPeer->EndOfStream() : VFW_E_NOT_CONNECTED;
}

HRESULT CBaseOutputPin::DeliverBeginFlush()
{
    const CComPtr<IPin> pPeer = GetConnected();
    return pPeer ? pPeer->BeginFlush() : VFW_E_NOT_CONNECTED;
}

HRESULT CBaseOutputPin::DeliverEndFlush()
{
    const CComPtr<IPin> pPeer = GetConnected();
    return pPeer ? pPeer->EndFlush() : VFW_E_NOT_CONNECTED;
}

HRESULT CBaseOutputPin::DeliverNewSegment(REFERENCE_TIME tStart, REFERENCE_TIME tStop, double rate)
{
    const CComPtr<IPin> pPeer = GetConnected();
    return pPeer ? pPeer->NewSegment(tStart, tStop, rate) : VFW_E_NOT_CONNECTED;
}
