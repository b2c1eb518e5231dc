#pragma once

#include "memory/sample_for_mem_obj.h"

#include <functional>

// A frame in the CPU memory of the host's memory manager. Both constructors do nothing after an earlier failure in
// *phr.
class CMemManagedSample final : public CMemObjMediaSample
{
public:
    // Asks the manager for an object and writes its answer to *phr.
    CMemManagedSample(const char* szName, CBaseAllocator* pAllocator, INOXMemMgr* pManager, MemObjFormat format,
                      UINT32 width, UINT32 height, HRESULT* phr);

    // Borrows an object, which it does not give back.
    CMemManagedSample(const char* szName, CBaseAllocator* pAllocator, INOXMemObj* pObject, HRESULT* phr);
};

// An allocator whose pool is the host's memory manager: each sample is made on demand and destroyed when it comes back.
class CMemManagedAllocator : public CBaseAllocator
{
public:
    CMemManagedAllocator(const char* szName, INOXMemMgr* pManager, INT32 reserved, UINT32 maximumCount, UINT32 width,
                         UINT32 height, MemObjFormat format);

    // The count is always the maximum count. Accepts only an alignment of 1 without a prefix.
    STDMETHODIMP SetProperties(ALLOCATOR_PROPERTIES* pRequest, ALLOCATOR_PROPERTIES* pActual) override;

    // While the manager has no object free, asks again every millisecond.
    STDMETHODIMP GetBuffer(IMediaSample** ppSample, REFERENCE_TIME* pStart, REFERENCE_TIME* pStop,
                           DWORD dwFlags) override;

    // The handler runs in a waiting GetBuffer each time that the manager has no object free. The allocator is not
    // locked then, so it may release samples. An empty function removes it. This waits for a call under way: do not
    // call it from the handler, nor with a lock that the handler takes.
    void SetShortageHandler(std::function<void()> handler);

protected:
    void TakeBack(CMediaSample* pSample) override;

private:
    HRESULT MakeSample(IMediaSample** ppSample, bool bWait);
    void ReportShortage();

    INOXMemMgr* const m_pManager;
    const INT32 m_reserved;
    const LONG m_maximumCount;
    const UINT32 m_width;
    const UINT32 m_height;
    const MemObjFormat m_format;

    CCritSec m_handlerLock; // Taken before m_lock.
    std::function<void()> m_shortageHandler;
};

// The allocator, a CMemManagedAllocator, comes without a reference: the caller adds the one that it keeps.
HRESULT CreateMemManagedAllocator(IMemAllocator** ppAllocator, INOXMemMgr* pManager, INT32 reserved,
                                  UINT32 maximumCount, UINT32 width, UINT32 height, MemObjFormat format);
