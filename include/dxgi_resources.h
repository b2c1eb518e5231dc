#pragma once

#include <windows.h>

#include <dxgiformat.h>

// The video surfaces that travel as textures.
struct DXGISurfaceDesc
{
    DXGI_FORMAT format = DXGI_FORMAT_UNKNOWN;
    UINT32 width = 0;
    UINT32 height = 0;
    UINT32 pitch = 0; // Bytes per row.
};

// A DXGI device manager, what is behind it, and what the connections have agreed on. Counts no references.
struct IDXGIResManager
{
    // The IMFDXGIDeviceManager, the ID3D11Device and its immediate ID3D11DeviceContext, each with a reference for the
    // caller. E_NOINTERFACE without a device manager.
    virtual HRESULT GetDeviceManager(void** ppManager) = 0;
    virtual HRESULT GetDevice(void** ppDevice) = 0;
    virtual HRESULT GetDeviceContext(void** ppContext) = 0;

    // Whether the decoder works with DXVA on the sink.
    virtual BOOL GetUpstreamDXVA() = 0;
    virtual void SetUpstreamDXVA(BOOL bUsed) = 0;

    virtual HRESULT GetSurfaceDesc(DXGISurfaceDesc* pDesc) = 0;
    virtual HRESULT SetSurfaceDesc(const DXGISurfaceDesc* pDesc) = 0;

    // Whether the renderer uses the same device manager.
    virtual void SetDownstreamDXGI(BOOL bShared) = 0;
    virtual BOOL GetDownstreamDXGI() = 0;

    virtual BOOL HasDeviceManager() = 0;

    // Serves IMFDXGIDeviceManager for MR_VIDEO_ACCELERATION_SERVICE. Anything else is E_NOTIMPL.
    virtual HRESULT GetService(REFGUID service, REFIID riid, void** ppv) = 0;

protected:
    ~IDXGIResManager() = default;
};
