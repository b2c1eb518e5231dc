// The video sink as a COM object: its interfaces, settings and GPU services.
#include "sinks/video_sink.h"

#include "gpu/dxgi_allocator.h"
#include "sinks/video_input_pin.h"

#include <mferror.h>

// Creates the video sink with its pin, answers for its interfaces, and keeps the settings and
// managers that the pin works with. The list count, the budget and the connected format meet in
// UpdateCapacity, whose results set the segment length and the pin's buffer counts. A decoder's
// query for a GPU interface switches the resource manager to upstream DXVA, which the pin reads as
// hardware mode until it disconnects.
CUnknown* CBackspin_VSinkFilter::CreateInstance(IUnknown* pOuter, HRESULT* phr)
{
    return NewObject(phr, [&] { return new CBackspin_VSinkFilter(pOuter); });
}

CBackspin_VSinkFilter::CBackspin_VSinkFilter(IUnknown* pOuter)
    : CSinkFilter("Vantorel Backspin (Sink Video)", pOuter, CLSID_BackspinVideoSink, {"BK VIDEO SINK 1.0"})
{
    AttachPin(std::make_unique<CBackspin_VInputPin>(*this, m_RendererLock));
}

STDMETHODIMP CBackspin_VSinkFilter::NonDelegatingQueryInterface(REFIID riid, void** ppv)
{
    if (riid == IID_INOX_HW_Acceleration)
        return GetInterface<INOX_HW_Acceleration>(this, ppv);
    if (riid == IID_IBKSinkMemMgrConfig)
        return GetInterface<IBKSinkMemMgrConfig>(this, ppv);
    if (!IsHardwareDecoderQuery(riid))
        return CSinkFilter::NonDelegatingQueryInterface(riid, ppv);

    // The query itself is the signal, also when it comes through the pin. The device manager must
    // be set before it: without one the interface is still handed out, but the pin stays out of
    // hardware mode.
    if (m_pResManager)
        m_pResManager->SetUpstreamDXVA(TRUE);
    return riid == __uuidof(IMFGetService) ? GetInterface<IMFGetService>(this, ppv)
                                           : GetInterface<IDirectXVideoMemoryConfiguration>(this, ppv);
}

STDMETHODIMP CBackspin_VSinkFilter::SetOption(UINT value)
{
    m_option = value;
    return S_OK;
}

STDMETHODIMP CBackspin_VSinkFilter::GetOption(UINT* pValue)
{
    return pValue ? SetResult(pValue, m_option.load()) : E_INVALIDARG;
}

STDMETHODIMP CBackspin_VSinkFilter::SetListCount(UINT lists)
{
    // UpdateCapacity divides by this count, so zero must not get through.
    if (lists < 2)
        return E_INVALIDARG;
    CAutoLock lock(m_ListLock);
    m_listCount = lists;
    UpdateCapacity();
    // S_FALSE means that a pin was already connected. The new count is stored all the same.
    return IsPinConnected() ? S_FALSE : S_OK;
}

STDMETHODIMP CBackspin_VSinkFilter::SetMemoryBudget(UINT bytes)
{
    CAutoLock lock(m_ListLock);
    // The capacity follows at the next UpdateCapacity, such as the one in SetListCount.
    m_memoryBudget = bytes;
    return S_OK;
}

void CBackspin_VSinkFilter::UpdateCapacity()
{
    // Four lists of 1920x1080 YUY2 at 25 frames per second would take 100 frames; a budget of
    // 200,000,000 bytes holds 48, which makes 12 for each list.
    m_capacity = VideoCapacity(m_connected, m_listCount, m_memoryBudget);
    m_framesPerList = m_capacity / m_listCount;
}

STDMETHODIMP_(REFERENCE_TIME) CBackspin_VSinkFilter::GetSegmentLength(int enMode)
{
    CAutoLock lock(m_ListLock);
    // Twelve frames at 25 per second give 0.48 seconds. When thinning is allowed, 30 frames or
    // more in a list count as a full second at any rate.
    return VideoSegmentLength(m_framesPerList, m_connected.frameRate100, enMode);
}

STDMETHODIMP CBackspin_VSinkFilter::GetService(REFGUID service, REFIID riid, void** ppv)
{
    RETURN_IF_FAILED(SetResult(ppv, nullptr));
    if (riid == __uuidof(IMFDXGIDeviceManager) && m_pResManager)
        return m_pResManager->GetService(service, riid, ppv);
    if (riid == __uuidof(IDirectXVideoMemoryConfiguration))
        return GetInterface<IDirectXVideoMemoryConfiguration>(this, ppv);
    return MF_E_UNSUPPORTED_SERVICE;
}

STDMETHODIMP CBackspin_VSinkFilter::GetAvailableSurfaceTypeByIndex(DWORD index, DXVA2_SurfaceType* pType)
{
    constexpr DXVA2_SurfaceType kTypes[] = {DXVA2_SurfaceType_DecoderRenderTarget,
                                            DXVA2_SurfaceType_ProcessorRenderTarget,
                                            DXVA2_SurfaceType_D3DRenderTargetTexture};
    if (!pType)
        return E_POINTER;
    // A caller can count up from 0 until index 3 ends the enumeration.
    return index < std::size(kTypes) ? SetResult(pType, kTypes[index]) : MF_E_NO_MORE_TYPES;
}

STDMETHODIMP CBackspin_VSinkFilter::SetDeviceManager(IUnknown* pManager)
{
    return AdoptDeviceManager(m_pResManager, pManager);
}

STDMETHODIMP CBackspin_VSinkFilter::GetDeviceManager(REFIID riid, void** ppv)
{
    return HandOutDeviceManager(m_pResManager, riid, ppv);
}

STDMETHODIMP CBackspin_VSinkFilter::SetMemMgr(INOXMemMgr* pMemMgr)
{
    // The pin looks at this when it creates an allocator; without a manager it offers system
    // memory.
    m_pMemMgr = pMemMgr;
    return S_OK;
}

HRESULT CBackspin_VSinkFilter::CreateTextureAllocator(IMemAllocator** ppAllocator)
{
    if (!m_pResManager || !m_pMemMgr || !m_pResManager->GetUpstreamDXVA())
        return E_FAIL;
    // The scope operator is needed, since the method hides the free function of the same name.
    return ::CreateTextureAllocator(m_pResManager, m_pLoader, m_pMemMgr, ppAllocator);
}
