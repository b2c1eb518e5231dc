#pragma once

#include "base/com_ptr.h"
#include "base/gpu_platform.h"
#include "base/sync.h"
#include "base/unknown.h"
#include "dxgi_resources.h"

// Holds the DXGI device manager that a filter was given. May be called from any thread.
class CDXGIResManager final : public CUnknown, public IDXGIResManager
{
public:
    // The object comes without a reference. phr may be NULL.
    static CDXGIResManager* CreateInstance(IUnknown* pOuter, HRESULT* phr);

    // Answers only IUnknown.
    HRESULT QueryInterface(REFIID riid, void** ppv) { return GetOwner()->QueryInterface(riid, ppv); }
    ULONG AddRef() { return GetOwner()->AddRef(); }
    ULONG Release() { return GetOwner()->Release(); }

    // Replaces the device manager and what is behind it; after a failure none is held. The flags and the surface
    // description outlast both calls.
    HRESULT Initialize(IUnknown* pDeviceManager);
    void ReleaseAll();

    BOOL IsDeviceManager(IUnknown* pCandidate);

    HRESULT GetDeviceManager(void** ppManager) override;
    HRESULT GetDevice(void** ppDevice) override;
    HRESULT GetDeviceContext(void** ppContext) override;
    BOOL GetUpstreamDXVA() override { return m_bUpstreamDXVA; }
    void SetUpstreamDXVA(BOOL bUsed) override { m_bUpstreamDXVA = bUsed; }
    HRESULT GetSurfaceDesc(DXGISurfaceDesc* pDesc) override;
    HRESULT SetSurfaceDesc(const DXGISurfaceDesc* pDesc) override;
    void SetDownstreamDXGI(BOOL bShared) override { m_bDownstreamDXGI = bShared; }
    BOOL GetDownstreamDXGI() override { return m_bDownstreamDXGI; }
    BOOL HasDeviceManager() override;
    HRESULT GetService(REFGUID service, REFIID riid, void** ppv) override;

private:
    // All four or none. They are released from the last to the first.
    struct Resources
    {
        CComPtr<IMFDXGIDeviceManager> pManager;
        CComPtr<ID3D11Device> pDevice;
        CComPtr<IDXGIFactory2> pFactory;
        CComPtr<ID3D11DeviceContext> pContext;
    };

    explicit CDXGIResManager(IUnknown* pOuter) : CUnknown("CDXGIResManager", pOuter) {}

    Resources Held();
    void Hold(Resources resources);

    CCritSec m_lock; // Guards the next two. No other lock is taken under it.
    Resources m_resources;
    DXGISurfaceDesc m_surface;
    std::atomic<BOOL> m_bUpstreamDXVA = FALSE;
    std::atomic<BOOL> m_bDownstreamDXGI = FALSE;
};

// INOX_HW_Acceleration for a filter with such a holder. NULL, or a manager that is refused, empties the holder.
HRESULT AdoptDeviceManager(CComPtr<CDXGIResManager>& pHolder, IUnknown* pDeviceManager);
HRESULT HandOutDeviceManager(CDXGIResManager* pHeld, REFIID riid, void** ppv);

// Format and pitch stay 0 for a subtype that does not travel as textures.
DXGISurfaceDesc SurfaceDescFor(REFGUID subtype, UINT32 width, UINT32 height);

// Tells a renderer's pin to expect decoder render targets.
HRESULT SetDecoderRenderTargetSurfaceType(IPin* pPin);

// Does that, and then asks the pin for its device manager.
HRESULT GetPinDXGIDeviceManager(IMFDXGIDeviceManager** ppManager, IPin* pPin);
