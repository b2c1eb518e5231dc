#pragma once

#include "base/allocator.h"
#include "memory/page_warmer.h"

// An allocator whose number of buffers is fixed when it is made, whatever a pin asks for. They lie in one reserved
// range, which is committed buffer by buffer.
class CDynamicAllocator : public CMemAllocator
{
public:
    CDynamicAllocator(const char* szName, UINT32 bufferCount) : CMemAllocator(szName), m_bufferCount(bufferCount) {}

    // Also takes an alignment that is not a power of two, such as 12.
    STDMETHODIMP SetProperties(ALLOCATOR_PROPERTIES* pRequest, ALLOCATOR_PROPERTIES* pActual) override;
    STDMETHODIMP GetBuffer(IMediaSample** ppSample, REFERENCE_TIME* pStart, REFERENCE_TIME* pStop,
                           DWORD dwFlags) override;

    // So many buffers, those that are handed out first, are made ready in the background when they are committed.
    void SetWarmUpCount(UINT32 count) { m_warmUpCount = count; }

protected:
    HRESULT Alloc() override;

private:
    // Commits the next buffer and puts its sample on the free list. Called with m_lock held.
    bool CommitBuffer();

    const LONG m_bufferCount;
    LONG m_initialCommitCount = 1; // How many buffers Alloc commits; GetBuffer commits the rest. Under m_lock.
    std::atomic<UINT32> m_warmUpCount = 0;
    CPageWarmer m_warmer; // Under m_lock.
};

// The allocator comes without a reference: the caller adds the one that it keeps.
HRESULT CreateDynamicAllocator(IMemAllocator** ppAllocator, UINT32 bufferCount);
