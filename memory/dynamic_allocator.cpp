#include "memory/dynamic_allocator.h"

namespace
{

// The more buffers there are, the longer it pays to wait for one of them before committing another.
constexpr DWORD kMillisecondsPerBuffer = 10;

} // namespace

STDMETHODIMP CDynamicAllocator::SetProperties(ALLOCATOR_PROPERTIES* pRequest, ALLOCATOR_PROPERTIES* pActual)
{
    if (!pRequest)
        return E_FAIL;
    if (!pActual)
        return E_POINTER;
    ALLOCATOR_PROPERTIES wanted = *pRequest;
    wanted.cBuffers = m_bufferCount;
    *pActual = {};

    // Any alignment whose low bits the allocation granularity leaves clear, also one that is not a power of two: the
    // slots are placed on its multiples. One below 1 would turn the rounding of the sizes around.
    if (wanted.cbAlign <= 0 || (AllocationGranularity() & (wanted.cbAlign - 1)) != 0)
        return VFW_E_BADALIGN;

    CAutoLock lock(m_lock);
    RETURN_IF_FAILED(AdoptAlignedProperties(wanted, pActual));
    m_initialCommitCount = m_bufferCount;
    return S_OK;
}

STDMETHODIMP CDynamicAllocator::GetBuffer(IMediaSample** ppSample, REFERENCE_TIME* pStart, REFERENCE_TIME* pStop,
                                          DWORD dwFlags)
{
    if (!ppSample)
        return E_FAIL;
    {
        CAutoLock lock(m_lock);
        const auto needsBuffer = [this] { return m_bCommitted && m_samplesFree == 0 && m_samplesMade < m_bufferCount; };
        if (needsBuffer() && !(dwFlags & AM_GBF_NOWAIT))
            WaitForChange((m_samplesMade - 1) * kMillisecondsPerBuffer);
        if (needsBuffer())
            CommitBuffer();
    }
    return CMemAllocator::GetBuffer(ppSample, pStart, pStop, dwFlags);
}

HRESULT CDynamicAllocator::Alloc()
{
    const HRESULT hr = CBaseAllocator::Alloc();
    if (hr != S_OK)
        return FAILED(hr) ? hr : S_OK;

    m_warmer.Stop();
    RETURN_IF_FAILED(AllocateBlock(MEM_RESERVE));
    while (m_samplesMade < m_initialCommitCount)
    {
        if (!CommitBuffer())
            return E_OUTOFMEMORY;
    }
    m_bChanged = false;

    // The buffer that was made last goes out first.
    const std::span committed(Slot(0), m_samplesMade * Stride());
    m_warmer.Start(committed.last(std::min<size_t>(m_warmUpCount, m_samplesMade) * Stride()));
    return S_OK;
}

bool CDynamicAllocator::CommitBuffer()
{
    BYTE* const pSlot = Slot(m_samplesMade);
    if (!VirtualAlloc(pSlot, Stride(), MEM_COMMIT, PAGE_READWRITE))
        return false;
    auto* pSample =
        new (std::nothrow) CMediaSample(nullptr, this, pSlot + m_properties.cbPrefix, m_properties.cbBuffer);
    if (pSample)
        AddFreeSample(pSample);
    return pSample != nullptr;
}

HRESULT CreateDynamicAllocator(IMemAllocator** ppAllocator, UINT32 bufferCount)
{
    if (!ppAllocator)
        return E_FAIL;
    *ppAllocator = new (std::nothrow) CDynamicAllocator(nullptr, bufferCount);
    return *ppAllocator ? S_OK : E_OUTOFMEMORY;
}
