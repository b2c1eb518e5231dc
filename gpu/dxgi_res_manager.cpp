/*
 * Keeps a DXGI device manager together with the device, factory and context reached through it,
 * and hands them out to any thread. Initialize collects a complete set in a local structure before
 * Hold swaps it in under the lock; getters work on a copy from Held, so no foreign interface is
 * called under that lock. The free functions below manage a filter's optional holder, describe
 * texture surfaces and negotiate with a renderer's pin.
 */
#include "gpu/dxgi_res_manager.h"

#include "base/video_format.h"
#include "memory/sample_texture.h"

namespace
{

// A device handle of a device manager, closed when the owner goes.
class CDeviceHandle
{
public:
    explicit CDeviceHandle(IMFDXGIDeviceManager* pManager) : m_pManager(pManager) {}
    CDeviceHandle(const CDeviceHandle&) = delete;
    CDeviceHandle& operator=(const CDeviceHandle&) = delete;
    ~CDeviceHandle()
    {
        // The handle is still invalid if Open was never called or failed, and then there is
        // nothing to close.
        if (m_hDevice != INVALID_HANDLE_VALUE)
            (void)m_pManager->CloseDeviceHandle(m_hDevice);
    }

    HRESULT Open()
    {
        // Opened into a local, so that whatever a failing call writes there never reaches the
        // destructor.
        HANDLE hDevice = INVALID_HANDLE_VALUE;
        RETURN_IF_FAILED(m_pManager->OpenDeviceHandle(&hDevice));
        m_hDevice = hDevice;
        return S_OK;
    }

    HRESULT GetDevice(ID3D11Device** ppDevice)
    {
        return m_pManager->GetVideoService(m_hDevice, IID_PPV_ARGS(ppDevice));
    }

private:
    IMFDXGIDeviceManager* const m_pManager;
    HANDLE m_hDevice = INVALID_HANDLE_VALUE;
};

// Climbs from the device to its DXGI side, then to the adapter, whose parent is the factory that
// made it. Creating a new factory instead would give one unrelated to this device.
HRESULT GetFactory(ID3D11Device* pDevice, IDXGIFactory2** ppFactory)
{
    CComPtr<IDXGIDevice1> pDxgiDevice;
    CComPtr<IDXGIAdapter> pAdapter;
    CComPtr<IDXGIAdapter1> pAdapter1;
    RETURN_IF_FAILED(pDevice->QueryInterface(IID_IDXGIDevice1, pDxgiDevice.PutVoid()));
    RETURN_IF_FAILED(pDxgiDevice->GetAdapter(&pAdapter));
    RETURN_IF_FAILED(pAdapter->QueryInterface(IID_IDXGIAdapter1, pAdapter1.PutVoid()));
    return pAdapter1->GetParent(IID_PPV_ARGS(ppFactory));
}

template <class Interface>
HRESULT HandOut(const CComPtr<Interface>& pHeld, void** ppv)
{
    // The output is cleared first, so it is NULL on every failure that follows. pHeld refers to
    // the caller's copy, which keeps the object alive until QueryInterface has added the reference
    // for the receiver.
    RETURN_IF_FAILED(SetResult(ppv, nullptr));
    return pHeld ? pHeld->QueryInterface(__uuidof(Interface), ppv) : E_NOINTERFACE;
}

} // namespace

CDXGIResManager* CDXGIResManager::CreateInstance(IUnknown* pOuter, HRESULT* phr)
{
    auto* pManager = new (std::nothrow) CDXGIResManager(pOuter);
    SetIfGiven(phr, pManager ? S_OK : E_OUTOFMEMORY);
    return pManager;
}

HRESULT CDXGIResManager::Initialize(IUnknown* pDeviceManager)
{
    // The old set goes before the new manager is even examined, so a refused manager does not
    // leave the former one in place. Other threads may find nothing held in the meantime.
    ReleaseAll();

    Resources resources;
    RETURN_IF_FAILED(pDeviceManager->QueryInterface(IID_IMFDXGIDeviceManager, resources.pManager.PutVoid()));

    // Closed last: after the device and all that is behind it are held, or after the step that failed.
    CDeviceHandle device(resources.pManager);
    RETURN_IF_FAILED(device.Open());
    RETURN_IF_FAILED(device.GetDevice(&resources.pDevice));
    RETURN_IF_FAILED(GetFactory(resources.pDevice, &resources.pFactory));
    resources.pContext = GetProtectedContext(resources.pDevice);
    if (!resources.pContext)
        return E_FAIL;
    Hold(std::move(resources));
    return S_OK;
}

void CDXGIResManager::ReleaseAll()
{
    Hold({});
}

BOOL CDXGIResManager::IsDeviceManager(IUnknown* pCandidate)
{
    // Compares plain pointers without asking for an interface, so the candidate should be the
    // IMFDXGIDeviceManager pointer itself. NULL matches while nothing is held.
    return pCandidate == Held().pManager.Get();
}

HRESULT CDXGIResManager::GetDeviceManager(void** ppManager)
{
    return HandOut(Held().pManager, ppManager);
}

HRESULT CDXGIResManager::GetDevice(void** ppDevice)
{
    return HandOut(Held().pDevice, ppDevice);
}

HRESULT CDXGIResManager::GetDeviceContext(void** ppContext)
{
    return HandOut(Held().pContext, ppContext);
}

HRESULT CDXGIResManager::GetSurfaceDesc(DXGISurfaceDesc* pDesc)
{
    CAutoLock lock(m_lock);
    return SetResult(pDesc, m_surface);
}

HRESULT CDXGIResManager::SetSurfaceDesc(const DXGISurfaceDesc* pDesc)
{
    if (!pDesc)
        return E_POINTER;
    CAutoLock lock(m_lock);
    m_surface = *pDesc;
    return S_OK;
}

BOOL CDXGIResManager::HasDeviceManager()
{
    CAutoLock lock(m_lock);
    return m_resources.pManager != nullptr;
}

HRESULT CDXGIResManager::GetService(REFGUID service, REFIID riid, void** ppv)
{
    if (service != MR_VIDEO_ACCELERATION_SERVICE || riid != IID_IMFDXGIDeviceManager)
        return E_NOTIMPL;
    return GetDeviceManager(ppv);
}

CDXGIResManager::Resources CDXGIResManager::Held()
{
    CAutoLock lock(m_lock);
    // The copy adds its own references under the lock. A ReleaseAll on another thread can then
    // empty the member without destroying what a getter is still using.
    return m_resources;
}

// The old ones leave in the argument, after the lock.
void CDXGIResManager::Hold(Resources resources)
{
    CAutoLock lock(m_lock);
    std::swap(m_resources, resources);
}

HRESULT AdoptDeviceManager(CComPtr<CDXGIResManager>& pHolder, IUnknown* pDeviceManager)
{
    HRESULT hr = S_OK;
    // An existing holder is reused, so its flags and surface description survive a change of
    // device manager.
    if (pDeviceManager && !pHolder)
        pHolder = CDXGIResManager::CreateInstance(nullptr, &hr);
    if (pDeviceManager && pHolder)
        hr = pHolder->Initialize(pDeviceManager);
    // This drops one reference, not the resources themselves: an allocator that shares the holder
    // keeps it, and for a NULL manager also what it holds. In that case hr is still S_OK.
    if (!pDeviceManager || FAILED(hr))
        pHolder.Release();
    return hr;
}

HRESULT HandOutDeviceManager(CDXGIResManager* pHeld, REFIID riid, void** ppv)
{
    RETURN_IF_FAILED(SetResult(ppv, nullptr));
    return pHeld && riid == IID_IMFDXGIDeviceManager ? pHeld->GetDeviceManager(ppv) : E_NOINTERFACE;
}

DXGISurfaceDesc SurfaceDescFor(REFGUID subtype, UINT32 width, UINT32 height)
{
    // Both supported formats take four bytes per pixel, so a width of 1920 gives a pitch of 7680.
    constexpr UINT32 kBytesPerPixel = 4;
    if (subtype == MEDIASUBTYPE_RGB32)
        return {DXGI_FORMAT_B8G8R8A8_UNORM, width, height, kBytesPerPixel * width};
    if (subtype == MEDIASUBTYPE_A2B10G10R10)
        return {DXGI_FORMAT_R10G10B10A2_UNORM, width, height, kBytesPerPixel * width};
    return {DXGI_FORMAT_UNKNOWN, width, height, 0};
}

HRESULT SetDecoderRenderTargetSurfaceType(IPin* pPin)
{
    if (!pPin)
        return E_INVALIDARG;
    CComPtr<IDirectXVideoMemoryConfiguration> pConfiguration;
    RETURN_IF_FAILED(MFGetService(pPin, MR_VIDEO_ACCELERATION_SERVICE, __uuidof(IDirectXVideoMemoryConfiguration),
                                  pConfiguration.PutVoid()));
    // The loop has no bound of its own. It ends at the first decoder render target, or when the
    // pin reports an error for an index past its last type, and that error is returned. If the
    // target is at index 2, the types at 0 and 1 are skipped.
    for (DWORD index = 0;; ++index)
    {
        DXVA2_SurfaceType type = {};
        RETURN_IF_FAILED(pConfiguration->GetAvailableSurfaceTypeByIndex(index, &type));
        if (type == DXVA2_SurfaceType_DecoderRenderTarget)
            return pConfiguration->SetSurfaceType(type);
    }
}

HRESULT GetPinDXGIDeviceManager(IMFDXGIDeviceManager** ppManager, IPin* pPin)
{
    // The surface type must be accepted first; if that fails, the pin is not asked for its manager
    // and ppManager is left as it was.
    RETURN_IF_FAILED(SetDecoderRenderTargetSurfaceType(pPin));
    return MFGetService(pPin, MR_VIDEO_ACCELERATION_SERVICE, IID_PPV_ARGS(ppManager));
}
