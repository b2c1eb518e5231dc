/*
 * Pools media samples that circulate between a free list and their users. SetProperties records
 * the sizes while no sample is out, Commit has Alloc make the samples, and GetBuffer pops one or
 * sleeps until one is free. A sample's last Release leads to ReleaseBuffer, which pushes it back,
 * wakes the waiters and may finish a decommit that waited for it. The list, counts and flags are
 * shared under m_lock. CMemAllocator adds the block of memory that its samples point into.
 */
#include "base/allocator.h"

#include <climits>

CMediaSample::CMediaSample(const char* szName, CBaseAllocator* pAllocator, BYTE* pBuffer, LONG size)
    : CSampleBase(szName, pBuffer, size), m_pAllocator(pAllocator)
{
}

STDMETHODIMP CMediaSample::QueryInterface(REFIID riid, void** ppv)
{
    if (riid == IID_IUnknown || riid == IID_IMediaSample || riid == IID_IMediaSample2)
        return GetInterface<IMediaSample2>(this, ppv);
    RETURN_IF_FAILED(SetResult(ppv, nullptr));
    return E_NOINTERFACE;
}

STDMETHODIMP_(ULONG) CMediaSample::AddRef()
{
    return ++m_references;
}

STDMETHODIMP_(ULONG) CMediaSample::Release()
{
    const ULONG remaining = --m_references;
    if (remaining == 0)
    {
        // The properties go first, while the sample still belongs to this thread. Once
        // ReleaseBuffer has it, another thread may take it or it may be deleted with its
        // allocator, so the count returned is the local one.
        ClearProperties();
        m_pAllocator->ReleaseBuffer(this);
    }
    return remaining;
}

STDMETHODIMP CBaseAllocator::NonDelegatingQueryInterface(REFIID riid, void** ppv)
{
    if (riid == IID_IMemAllocator || riid == IID_IMemAllocatorCallbackTemp)
        return GetInterface<IMemAllocatorCallbackTemp>(this, ppv);
    return CUnknown::NonDelegatingQueryInterface(riid, ppv);
}

STDMETHODIMP CBaseAllocator::SetProperties(ALLOCATOR_PROPERTIES* pRequest, ALLOCATOR_PROPERTIES* pActual)
{
    if (!pRequest || !pActual)
        return E_POINTER;
    // Copied before *pActual is cleared, so a caller may pass the same structure for both.
    const ALLOCATOR_PROPERTIES wanted = *pRequest;
    *pActual = {};
    if (wanted.cbAlign != 1)
        return VFW_E_BADALIGN;
    CAutoLock lock(m_lock);
    return AdoptProperties(wanted, pActual);
}

STDMETHODIMP CBaseAllocator::GetProperties(ALLOCATOR_PROPERTIES* pProperties)
{
    CAutoLock lock(m_lock);
    return SetResult(pProperties, m_properties);
}

STDMETHODIMP CBaseAllocator::Commit()
{
    CAutoLock lock(m_lock);
    if (m_bCommitted)
        return S_OK;

    // A decommit that still waits for samples is simply called off.
    if (!std::exchange(m_bDecommitPending, false))
    {
        // S_FALSE, for samples that still fit, passes as success. A failure returns before AddRef
        // and leaves the allocator decommitted. When a decommit was called off, the samples and
        // the reference of the earlier Commit are still there, so neither step is repeated.
        RETURN_IF_FAILED(Alloc());
        AddRef();
    }
    m_bCommitted = true;
    return S_OK;
}

STDMETHODIMP CBaseAllocator::Decommit()
{
    CComPtr<CBaseAllocator> pOwnReference; // Dropped after the lock, which it may destroy.
    CAutoLock lock(m_lock);
    if (std::exchange(m_bCommitted, false))
        m_bDecommitPending = true;
    // With 3 samples made and 3 free the decommit ends here. With only 2 free it stays pending,
    // and the ReleaseBuffer that brings back the third ends it.
    if (FinishDecommit())
        pOwnReference.Attach(this);
    // Threads asleep in GetBuffer wake, find m_bCommitted false and return VFW_E_NOT_COMMITTED.
    m_changed.WakeAll();
    return S_OK;
}

STDMETHODIMP CBaseAllocator::GetBuffer(IMediaSample** ppSample, REFERENCE_TIME*, REFERENCE_TIME*, DWORD dwFlags)
{
    RETURN_IF_FAILED(SetResult(ppSample, nullptr));
    CAutoLock lock(m_lock);
    // Tested again after each wake-up, because another thread may have taken the sample or
    // decommitted the allocator meanwhile.
    while (m_bCommitted)
    {
        // A sample on the free list has a count of 0. The temporary pointer raises it to 1, and
        // Detach hands that reference to the caller.
        if (CMediaSample* pSample = PopFree())
        {
            *ppSample = CComPtr<IMediaSample>(pSample).Detach();
            return S_OK;
        }
        if (dwFlags & AM_GBF_NOWAIT)
            return VFW_E_TIMEOUT;
        WaitForChange();
    }
    return VFW_E_NOT_COMMITTED;
}

STDMETHODIMP CBaseAllocator::ReleaseBuffer(IMediaSample* pSample)
{
    if (!pSample)
        return E_POINTER;

    CComPtr<CBaseAllocator> pOwnReference; // Dropped after the lock, which it may destroy.
    CComPtr<IMemAllocatorNotifyCallbackTemp> pNotify;
    {
        CAutoLock lock(m_lock);
        // The cast requires a CMediaSample, which is what CMediaSample::Release passes.
        TakeBack(static_cast<CMediaSample*>(pSample));
        if (FinishDecommit())
            pOwnReference.Attach(this);
        // Copied under the lock and called after it: the callback runs without m_lock, and a
        // SetNotify on another thread cannot release the object during the call.
        pNotify = m_pNotify;
        m_changed.WakeAll();
    }
    if (pNotify)
        (void)pNotify->NotifyRelease();
    return S_OK;
}

STDMETHODIMP CBaseAllocator::SetNotify(IMemAllocatorNotifyCallbackTemp* pNotify)
{
    CAutoLock lock(m_lock);
    m_pNotify = pNotify;
    return S_OK;
}

STDMETHODIMP CBaseAllocator::GetFreeCount(LONG* pCount)
{
    CAutoLock lock(m_lock);
    // Samples not made yet count as free: with 4 buffers, 3 made and 1 on the list, the answer is
    // 4 - 3 + 1 = 2.
    return SetResult(pCount, m_properties.cBuffers - m_samplesMade + m_samplesFree);
}

HRESULT CBaseAllocator::Alloc()
{
    if (m_properties.cBuffers <= 0 || m_properties.cbBuffer <= 0 || m_properties.cbAlign <= 0)
        return VFW_E_SIZENOTSET;
    return m_bChanged ? S_OK : S_FALSE;
}

void CBaseAllocator::TakeBack(CMediaSample* pSample)
{
    PushFree(pSample);
}

HRESULT CBaseAllocator::AdoptProperties(const ALLOCATOR_PROPERTIES& properties, ALLOCATOR_PROPERTIES* pActual)
{
    if (m_bCommitted)
        return VFW_E_ALREADY_COMMITTED;
    // After Decommit, samples may still be out with buffers of the old size, so new properties
    // have to wait for the last one.
    if (m_samplesFree < m_samplesMade)
        return VFW_E_BUFFERS_OUTSTANDING;
    *pActual = m_properties = properties;
    m_bChanged = true;
    return S_OK;
}

void CBaseAllocator::AddFreeSample(CMediaSample* pSample)
{
    ++m_samplesMade;
    PushFree(pSample);
}

// The sample that came back last goes out first: its memory is the most likely to be in the cache.
void CBaseAllocator::PushFree(CMediaSample* pSample)
{
    pSample->m_pNextFree = std::exchange(m_pFirstFree, pSample);
    ++m_samplesFree;
}

CMediaSample* CBaseAllocator::PopFree()
{
    if (!m_pFirstFree)
        return nullptr;
    --m_samplesFree;
    // The next pointer is read before the exchange, which then returns the old head. The sample
    // keeps its stale m_pNextFree until PushFree overwrites it.
    return std::exchange(m_pFirstFree, m_pFirstFree->m_pNextFree);
}

void CBaseAllocator::DeleteFreeSamples()
{
    // Reaches only samples on the list. Those still out stay counted in m_samplesMade.
    while (CMediaSample* pSample = PopFree())
    {
        delete pSample;
        --m_samplesMade;
    }
}

bool CBaseAllocator::WaitForChange(DWORD dwMilliseconds)
{
    return m_changed.Wait(m_lock, dwMilliseconds);
}

// True when the caller has to drop the reference that Commit took.
bool CBaseAllocator::FinishDecommit()
{
    if (!m_bDecommitPending || m_samplesFree < m_samplesMade)
        return false;
    // Cleared before returning true, so the reference that Commit took is dropped just once.
    m_bDecommitPending = false;
    Free();
    return true;
}

STDMETHODIMP CMemAllocator::SetProperties(ALLOCATOR_PROPERTIES* pRequest, ALLOCATOR_PROPERTIES* pActual)
{
    if (!pRequest || !pActual)
        return E_POINTER;
    ALLOCATOR_PROPERTIES wanted = *pRequest;
    *pActual = {};

    const LONG align = wanted.cbAlign;
    // The sign test comes first, as the remainder is computed unsigned and a zero would divide by
    // zero. With a granularity of 65536, 16 passes and 48 fails, leaving a remainder of 16.
    if (align <= 0 || AllocationGranularity() % align != 0)
        return VFW_E_BADALIGN;
    return AdoptAlignedProperties(wanted, pActual);
}

HRESULT CMemAllocator::AdoptAlignedProperties(ALLOCATOR_PROPERTIES wanted, ALLOCATOR_PROPERTIES* pActual)
{
    const LONG align = wanted.cbAlign;
    if (wanted.cbBuffer < 0 || wanted.cbPrefix < 0)
        return E_INVALIDARG;

    // For a size of 1000, a prefix of 4 and an alignment of 16, (1004 + 15) / 16 * 16 gives a
    // stride of 1008, and the size becomes 1004. The sum is 64-bit because three LONG values could
    // overflow a LONG.
    const INT64 stride = (INT64{wanted.cbBuffer} + wanted.cbPrefix + align - 1) / align * align;
    if (stride > LONG_MAX)
        return E_OUTOFMEMORY;
    wanted.cbBuffer = static_cast<LONG>(stride - wanted.cbPrefix);

    CAutoLock lock(m_lock);
    return AdoptProperties(wanted, pActual);
}

HRESULT CMemAllocator::Alloc()
{
    const HRESULT hr = CBaseAllocator::Alloc();
    // S_FALSE stops here too: the present block and samples are used again.
    if (hr != S_OK)
        return hr;

    RETURN_IF_FAILED(AllocateBlock(MEM_RESERVE | MEM_COMMIT));
    for (LONG i = 0; i < m_properties.cBuffers; ++i)
    {
        BYTE* const pBuffer = Slot(i) + m_properties.cbPrefix;
        auto* pSample = new (std::nothrow) CMediaSample(nullptr, this, pBuffer, m_properties.cbBuffer);
        // The samples made so far stay on the list and m_bChanged stays true, so the next Alloc
        // frees them with the block and starts over.
        if (!pSample)
            return E_OUTOFMEMORY;
        AddFreeSample(pSample);
    }
    m_bChanged = false;
    return S_OK;
}

HRESULT CMemAllocator::AllocateBlock(DWORD dwType)
{
    FreeAll();
    const UINT64 size = UINT64{Stride()} * m_properties.cBuffers;

    // The block starts on a multiple of the allocation granularity. For an alignment that does not divide it, the
    // first slot moves up to the next multiple of the alignment.
    const LONG align = m_properties.cbAlign;
    // An alignment of 48 does not divide 65536, so up to 47 extra bytes leave room for moving the
    // first slot.
    const UINT64 slack = AllocationGranularity() % align == 0 ? 0 : align - 1;
    if (size <= LONG_MAX)
        m_pBlock = AllocateVirtualMemory(size + slack, dwType);
    return m_pBlock ? S_OK : E_OUTOFMEMORY;
}

BYTE* CMemAllocator::Slot(size_t index) const
{
    const UINT_PTR align = m_properties.cbAlign;
    const UINT_PTR start = reinterpret_cast<UINT_PTR>(m_pBlock.get());
    // With a block at 65536 and an alignment of 48, the remainder is 16 and the first slot moves
    // up by 32 to 65568, which is 48 * 1366. The outer remainder turns a shift by a full alignment
    // into 0.
    return m_pBlock.get() + (align - start % align) % align + index * Stride();
}

DWORD CMemAllocator::AllocationGranularity()
{
    SYSTEM_INFO system;
    GetSystemInfo(&system);
    return system.dwAllocationGranularity;
}

void CMemAllocator::FreeAll()
{
    // The samples go before the block, because their buffers lie in it.
    DeleteFreeSamples();
    m_pBlock.reset();
}

HRESULT CreateMemoryAllocator(IMemAllocator** ppAllocator)
{
    return CoCreateInstance(CLSID_MemoryAllocator, nullptr, CLSCTX_INPROC_SERVER, IID_PPV_ARGS(ppAllocator));
}
