#pragma once

#include "base/gpu_platform.h"
#include "gpu/module_handle.h"

// Wraps textures in Media Foundation buffers. The function that does it is looked up at run time, because not every
// system has it. The loader must outlive the buffers.
class CMFSurfaceBufferLoader
{
public:
    CMFSurfaceBufferLoader() { m_module.GetProc(&m_pCreate, "MFCreateDXGISurfaceBuffer"); }

    bool IsValid() const { return m_pCreate != nullptr; }

    // E_FAIL without the function.
    HRESULT CreateSurfaceBuffer(IUnknown* pTexture, IMFMediaBuffer** ppBuffer) const
    {
        return IsValid() ? m_pCreate(IID_ID3D11Texture2D, pTexture, 0, FALSE, ppBuffer) : E_FAIL;
    }

private:
    using CreateEntry = HRESULT(WINAPI*)(REFIID riid, IUnknown* pSurface, UINT subresource, BOOL bBottomUp,
                                         IMFMediaBuffer** ppBuffer);

    CreateEntry m_pCreate = nullptr;
    const CModuleHandle m_module{L"Mfplat.dll"};
};
