#include "memory/mem_managed_allocator.h"

namespace
{

constexpr DWORD kRetryMilliseconds = 1;

// What MakeSample answers when the manager has no object free.
constexpr HRESULT kShortage = S_FALSE;

} // namespace

CMemManagedSample::CMemManagedSample(const char* szName, CBaseAllocator* pAllocator, INOXMemMgr* pManager,
                                     MemObjFormat format, UINT32 width, UINT32 height, HRESULT* phr)
    : CMemObjMediaSample(szName, pAllocator, pManager)
{
    if (FAILED(*phr) || !pManager)
        return;
    INOXMemObj* pObject = nullptr;
    *phr = pManager->CreateMemObj(&pObject, 0, format, width, height, 0, 0);
    if (SUCCEEDED(*phr) && pObject)
        *phr = SetMemObj(pObject);
}

CMemManagedSample::CMemManagedSample(const char* szName, CBaseAllocator* pAllocator, INOXMemObj* pObject, HRESULT* phr)
    : CMemObjMediaSample(szName, pAllocator, nullptr)
{
    if (SUCCEEDED(*phr) && pObject)
        *phr = SetMemObj(pObject);
}

CMemManagedAllocator::CMemManagedAllocator(const char* szName, INOXMemMgr* pManager, INT32 reserved,
                                           UINT32 maximumCount, UINT32 width, UINT32 height, MemObjFormat format)
    : CBaseAllocator(szName), m_pManager(pManager), m_reserved(reserved), m_maximumCount(maximumCount), m_width(width),
      m_height(height), m_format(format)
{
}

STDMETHODIMP CMemManagedAllocator::SetProperties(ALLOCATOR_PROPERTIES* pRequest, ALLOCATOR_PROPERTIES* pActual)
{
    if (!pRequest || !pActual)
        return E_POINTER;
    ALLOCATOR_PROPERTIES wanted = *pRequest;
    wanted.cBuffers = m_maximumCount;
    *pActual = {};
    return wanted.cbPrefix == 0 ? CBaseAllocator::SetProperties(&wanted, pActual) : VFW_E_BADALIGN;
}

STDMETHODIMP CMemManagedAllocator::GetBuffer(IMediaSample** ppSample, REFERENCE_TIME*, REFERENCE_TIME*, DWORD dwFlags)
{
    RETURN_IF_FAILED(SetResult(ppSample, nullptr));
    const bool bWait = !(dwFlags & AM_GBF_NOWAIT);
    for (;;)
    {
        const HRESULT hr = MakeSample(ppSample, bWait);
        if (hr != kShortage)
            return hr;
        if (!bWait)
            return VFW_E_TIMEOUT;

        ReportShortage();
        CAutoLock lock(m_lock);
        if (m_bCommitted)
            WaitForChange(kRetryMilliseconds);
    }
}

void CMemManagedAllocator::SetShortageHandler(std::function<void()> handler)
{
    CAutoLock lock(m_handlerLock);
    m_shortageHandler = std::move(handler);
}

// No sample is ever free, so the samples made are the samples that are out.
void CMemManagedAllocator::TakeBack(CMediaSample* pSample)
{
    delete pSample;
    --m_samplesMade;
}

HRESULT CMemManagedAllocator::MakeSample(IMediaSample** ppSample, bool bWait)
{
    CAutoLock lock(m_lock);
    while (m_bCommitted && m_samplesMade >= m_maximumCount)
    {
        if (!bWait)
            return VFW_E_TIMEOUT;
        WaitForChange();
    }
    if (!m_bCommitted)
        return VFW_E_NOT_COMMITTED;

    HRESULT hr = S_OK;
    std::unique_ptr<CMemManagedSample> pSample(new (std::nothrow) CMemManagedSample(
        "A Memory Managed Sample.", this, m_pManager, m_format, m_width, m_height, &hr));
    if (!pSample)
        return E_OUTOFMEMORY;
    if (FAILED(hr))
        return hr == E_OUTOFMEMORY ? kShortage : hr;
    if (!pSample->GetMemObj())
        return E_FAIL;

    ++m_samplesMade;
    *ppSample = CComPtr<IMediaSample>(pSample.release()).Detach();
    return S_OK;
}

void CMemManagedAllocator::ReportShortage()
{
    CAutoLock lock(m_handlerLock);
    (void)NoThrow(
        [this]
        {
            if (m_shortageHandler)
                m_shortageHandler();
            return S_OK;
        });
}

HRESULT CreateMemManagedAllocator(IMemAllocator** ppAllocator, INOXMemMgr* pManager, INT32 reserved,
                                  UINT32 maximumCount, UINT32 width, UINT32 height, MemObjFormat format)
{
    if (!ppAllocator)
        return E_POINTER;
    *ppAllocator =
        new (std::nothrow) CMemManagedAllocator(nullptr, pManager, reserved, maximumCount, width, height, format);
    return *ppAllocator ? S_OK : E_OUTOFMEMORY;
}
