#pragma once

#include "base/com_ptr.h"
#include "base/sample_base.h"
#include "base/sync.h"

class CBaseAllocator;

// A sample that goes back to its allocator when its last reference goes. The allocator deletes it.
class CMediaSample : public CSampleBase
{
public:
    CMediaSample(const char* szName, CBaseAllocator* pAllocator, BYTE* pBuffer = nullptr, LONG size = 0);
    ~CMediaSample() override = default;

    STDMETHODIMP QueryInterface(REFIID riid, void** ppv) override;
    STDMETHODIMP_(ULONG) AddRef() override;
    STDMETHODIMP_(ULONG) Release() override;

private:
    friend class CBaseAllocator;

    CBaseAllocator* const m_pAllocator;
    CMediaSample* m_pNextFree = nullptr;
    std::atomic<ULONG> m_references = 0;
};

// A pool of samples. From Commit until the last sample is back after Decommit it holds a reference on itself.
class CBaseAllocator : public CUnknown, public IMemAllocatorCallbackTemp
{
public:
    DECLARE_IUNKNOWN
    STDMETHODIMP NonDelegatingQueryInterface(REFIID riid, void** ppv) override;

    // Accepts only an alignment of 1.
    STDMETHODIMP SetProperties(ALLOCATOR_PROPERTIES* pRequest, ALLOCATOR_PROPERTIES* pActual) override;
    STDMETHODIMP GetProperties(ALLOCATOR_PROPERTIES* pProperties) override;
    STDMETHODIMP Commit() override;
    STDMETHODIMP Decommit() override;
    STDMETHODIMP GetBuffer(IMediaSample** ppSample, REFERENCE_TIME* pStart, REFERENCE_TIME* pStop,
                           DWORD dwFlags) override;
    STDMETHODIMP ReleaseBuffer(IMediaSample* pSample) override;
    STDMETHODIMP SetNotify(IMemAllocatorNotifyCallbackTemp* pNotify) override;
    STDMETHODIMP GetFreeCount(LONG* pCount) override;

protected:
    explicit CBaseAllocator(const char* szName) : CUnknown(szName) {}

    // Everything below is called with m_lock held.

    // Makes the samples, at Commit. This version only checks: VFW_E_SIZENOTSET, or S_FALSE when the samples that exist
    // still fit the properties. An override clears m_bChanged when it has succeeded.
    virtual HRESULT Alloc();

    // The allocator is decommitted and all samples are back.
    virtual void Free() {}

    // Takes back one sample. This version puts it on the free list.
    virtual void TakeBack(CMediaSample* pSample);

    // Adopts the properties unless the allocator is committed or has samples out.
    HRESULT AdoptProperties(const ALLOCATOR_PROPERTIES& properties, ALLOCATOR_PROPERTIES* pActual);

    // Counts a new sample as made and puts it on the free list.
    void AddFreeSample(CMediaSample* pSample);

    void PushFree(CMediaSample* pSample);
    CMediaSample* PopFree();
    void DeleteFreeSamples();

    // Sleeps, without m_lock, until a sample comes back or the allocator is decommitted. False after the time is up.
    bool WaitForChange(DWORD dwMilliseconds = INFINITE);

    CCritSec m_lock;
    ALLOCATOR_PROPERTIES m_properties = {};
    LONG m_samplesMade = 0;
    LONG m_samplesFree = 0;
    bool m_bChanged = false;
    bool m_bCommitted = false;

private:
    bool FinishDecommit();

    CMediaSample* m_pFirstFree = nullptr;
    bool m_bDecommitPending = false;
    CComPtr<IMemAllocatorNotifyCallbackTemp> m_pNotify;
    CCondition m_changed;
};

// Keeps all buffers in one block of virtual memory, which it holds until the properties change or it is destroyed.
class CMemAllocator : public CBaseAllocator
{
public:
    explicit CMemAllocator(const char* szName = nullptr) : CBaseAllocator(szName) {}
    ~CMemAllocator() override { FreeAll(); }

    // The alignment must be a power of two. The size grows until prefix plus size is a multiple of it.
    STDMETHODIMP SetProperties(ALLOCATOR_PROPERTIES* pRequest, ALLOCATOR_PROPERTIES* pActual) override;

protected:
    HRESULT Alloc() override;

    // Takes properties whose alignment is positive and has been checked: rounds the size up so that prefix plus
    // size is a multiple of the alignment.
    HRESULT AdoptAlignedProperties(ALLOCATOR_PROPERTIES wanted, ALLOCATOR_PROPERTIES* pActual);

    // Replaces the block by a new one for the present properties. It stays below 2 GiB.
    HRESULT AllocateBlock(DWORD dwType);

    // Where a buffer's prefix starts in the block: on a multiple of the alignment.
    BYTE* Slot(size_t index) const;

    static DWORD AllocationGranularity();

    // Deletes the samples and releases the block.
    void FreeAll();

    // The distance from one buffer to the next.
    size_t Stride() const { return size_t(m_properties.cbPrefix) + m_properties.cbBuffer; }

    VirtualMemory m_pBlock;
};

// The platform's memory allocator, with a reference for the caller. Other filters may keep it after this DLL is gone.
HRESULT CreateMemoryAllocator(IMemAllocator** ppAllocator);
