/*
 * Lets a decoder get at a renderer's device manager through IMFGetService, and offers it one
 * surface type through IDirectXVideoMemoryConfiguration. GetService answers for the second
 * interface itself and passes other requests on.
 */
#pragma once

#include "base/com_ptr.h"
#include "base/gpu_platform.h"
#include "base/unknown.h"

// What the pin of a renderer that takes textures offers beside its own interfaces. The pin aggregates it.
class DeviceServices : public CUnknown, public IMFGetService, public IDirectXVideoMemoryConfiguration
{
public:
    DeviceServices(IUnknown* pOuter, IUnknown* pDeviceManager)
        : CUnknown(nullptr, pOuter), m_pDeviceManager(pDeviceManager)
    {
    }

    DECLARE_IUNKNOWN

    STDMETHODIMP GetService(REFGUID service, REFIID riid, void** ppv) override
    {
        if (service != MR_VIDEO_ACCELERATION_SERVICE)
            return MF_E_UNSUPPORTED_SERVICE;
        if (riid == __uuidof(IDirectXVideoMemoryConfiguration))
            return GetInterface<IDirectXVideoMemoryConfiguration>(this, ppv);
        // The device manager decides about any other interface, so its error for an unknown one
        // reaches the caller unchanged.
        return m_pDeviceManager->QueryInterface(riid, ppv);
    }

    STDMETHODIMP GetAvailableSurfaceTypeByIndex(DWORD index, DXVA2_SurfaceType* pType) override
    {
        // Index 0 is the single type; from 1 on, the error ends the caller's enumeration.
        return index == 0 ? SetResult(pType, DXVA2_SurfaceType_DecoderRenderTarget) : MF_E_NO_MORE_TYPES;
    }
    STDMETHODIMP SetSurfaceType(DXVA2_SurfaceType) override { return S_OK; }

private:
    const CComPtr<IUnknown> m_pDeviceManager;
};
