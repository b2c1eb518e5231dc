/*
 * Receives the decoder's samples for a sink and settles whose buffers they occupy. The sink holds
 * on to many samples at once, so an upstream allocator with too few buffers would run dry; in that
 * case the pin copies samples into an allocator of its own. Whether m_pCopyAllocator is set
 * decides this for each sample in Receive. The remaining methods pass connection, state, flush and
 * segment changes on to the sink, in an order that matters against the streaming thread.
 */
#include "sinks/sink_input_pin.h"

#include "memory/dynamic_allocator.h"
#include "memory/sample_copy.h"
#include "sinks/sink_filter.h"

CSinkInputPin::CSinkInputPin(CSinkFilter& sink, CCritSec& rendererLock)
    : CBaseInputPin(sink, rendererLock, L"In"), m_sink(sink)
{
}

CSinkInputPin::~CSinkInputPin()
{
    DropCopyAllocator();
}

HRESULT CSinkInputPin::SetMediaType(const CMediaType* pType)
{
    // The sink has the last word: a type that passed CheckMediaType can still be refused here.
    RETURN_IF_FAILED(CBaseInputPin::SetMediaType(pType));
    return m_sink.SetConnectedFormat(pType);
}

HRESULT CSinkInputPin::BreakConnect()
{
    DropCopyAllocator();
    return CBaseInputPin::BreakConnect();
}

STDMETHODIMP CSinkInputPin::GetAllocator(IMemAllocator** ppAllocator)
{
    RETURN_IF_FAILED(SetResult(ppAllocator, nullptr));
    CAutoLock lock(m_stateLock);
    // Made on the first request and handed out again afterwards.
    if (!m_pAllocator)
        RETURN_IF_FAILED(CreateOfferedAllocator(m_pAllocator));
    m_pAllocator.CopyTo(ppAllocator);
    return S_OK;
}

STDMETHODIMP CSinkInputPin::NotifyAllocator(IMemAllocator* pAllocator, BOOL bReadOnly)
{
    if (!pAllocator)
        return E_FAIL;
    CAutoLock lock(m_stateLock);

    // The allocator that was offered has the right count, even before it is given a size.
    ALLOCATOR_PROPERTIES upstream = {};
    (void)pAllocator->GetProperties(&upstream);
    // With a capacity of 90, an upstream allocator of 4 buffers calls for copies. A count of 0
    // does too, unless it is the allocator offered here, which was created for the full capacity.
    // The comparison has to come before the base class records the agreed allocator.
    const bool bTooSmall =
        upstream.cBuffers < INT64{Capacity()} && (upstream.cBuffers > 0 || pAllocator != m_pAllocator);

    // A copy allocator from an earlier agreement must not survive, or Receive would go on copying.
    DropCopyAllocator();
    if (bTooSmall)
        RETURN_IF_FAILED(CreateCopyAllocator(upstream, m_pCopyAllocator));
    RETURN_IF_FAILED(CBaseInputPin::NotifyAllocator(pAllocator, bReadOnly));
    return m_sink.OnAllocatorAgreed(Capacity());
}

HRESULT CSinkInputPin::CreateOfferedAllocator(CComPtr<IMemAllocator>& pAllocator)
{
    IMemAllocator* pNew = nullptr;
    RETURN_IF_FAILED(CreateDynamicAllocator(&pNew, Capacity()));
    pAllocator = pNew;
    static_cast<CDynamicAllocator*>(pNew)->SetWarmUpCount(BuffersUsedAtOnce());
    return S_OK;
}

HRESULT CSinkInputPin::CreateCopyAllocator(ALLOCATOR_PROPERTIES upstream, CComPtr<IMemAllocator>& pAllocator)
{
    // The qualified name fixes the call to this class's allocator, whatever a derived pin offers
    // upstream.
    RETURN_IF_FAILED(CSinkInputPin::CreateOfferedAllocator(pAllocator));
    ALLOCATOR_PROPERTIES actual;
    (void)pAllocator->SetProperties(&upstream, &actual); // A refusal shows when the allocator is committed.
    return S_OK;
}

void CSinkInputPin::DropCopyAllocator()
{
    (void)DecommitOwnAllocator();
    m_pCopyAllocator.Release();
}

UINT32 CSinkInputPin::Capacity() const
{
    // Asked anew each time, since loading a saved stream can change it. The call takes the sink's
    // m_ListLock.
    UINT capacity = 0;
    (void)m_sink.GetSampleListCount(&capacity, nullptr);
    return capacity;
}

HRESULT CSinkInputPin::Active()
{
    // Both allocators are committed before the sink opens, and a failure leaves the sink
    // untouched.
    if (m_pAllocator)
        RETURN_IF_FAILED(m_pAllocator->Commit());
    RETURN_IF_FAILED(CommitOwnAllocator());
    m_sink.OnActive();
    return S_OK;
}

HRESULT CSinkInputPin::Inactive()
{
    const HRESULT hr = CBaseInputPin::Inactive();
    (void)DecommitOwnAllocator();
    // The sink is told only if the base class succeeded, but the pin's own allocator is
    // decommitted either way.
    if (SUCCEEDED(hr))
        m_sink.OnInactive();
    return hr;
}

STDMETHODIMP CSinkInputPin::BeginFlush()
{
    CAutoLock stateLock(m_stateLock);
    // Taken after the state lock, as in EndFlush, and held throughout so that no end of stream can
    // complete a list halfway through the flush.
    CAutoLock sampleLock(m_sink.m_SampleLock);
    RETURN_IF_FAILED(CBaseInputPin::BeginFlush());
    m_sink.OnBeginFlush();
    m_sink.ResetForFlush();
    return S_OK;
}

STDMETHODIMP CSinkInputPin::EndFlush()
{
    CAutoLock stateLock(m_stateLock);
    CAutoLock sampleLock(m_sink.m_SampleLock);
    // The sink gets ready first, while the base class still counts as flushing, so that the next
    // samples meet the new window.
    m_sink.OnEndFlush();
    return CBaseInputPin::EndFlush();
}

STDMETHODIMP CSinkInputPin::NewSegment(REFERENCE_TIME tStart, REFERENCE_TIME tStop, double rate)
{
    // Only the start is passed on; the sink has its window's stop from SetSegment.
    m_sink.OnNewSegment(tStart);
    return CBaseInputPin::NewSegment(tStart, tStop, rate);
}

STDMETHODIMP CSinkInputPin::Receive(IMediaSample* pSample)
{
    RETURN_IF_FAILED(CBaseInputPin::Receive(pSample));
    // A sample that is not stored only covers its time, so the sink may have it without a copy.
    const bool bMayBeStored = m_sink.NoteSampleType(pSample, m_pCopyAllocator != nullptr);
    if (!m_pCopyAllocator || !bMayBeStored)
        return m_sink.ProcessSample(pSample);

    CComPtr<IMediaSample> pCopy;
    // Waits while all buffers are out, until the sink gives one back or a decommit makes the call
    // fail.
    RETURN_IF_FAILED(m_pCopyAllocator->GetBuffer(&pCopy, nullptr, nullptr, 0));
    RETURN_IF_FAILED(Copy(pCopy, pSample));
    return m_sink.ProcessSample(pCopy);
}

HRESULT CSinkInputPin::Copy(IMediaSample* pTarget, IMediaSample* pSource)
{
    return CopySample(pTarget, pSource, TRUE);
}

STDMETHODIMP CSinkInputPin::EndOfStream()
{
    CAutoLock lock(m_sink.m_SampleLock);
    const HRESULT hr = CheckStreaming();
    // Only exactly S_OK completes the list. While flushing, CheckStreaming gives S_FALSE, which is
    // a success code but must not close the segment.
    return hr == S_OK ? m_sink.CompleteList() : hr;
}
