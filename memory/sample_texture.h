// The way from a sample to its texture.
#pragma once

#include "base/com_ptr.h"
#include "base/gpu_platform.h"

// Both are empty for a sample that carries no texture.
CComPtr<IMFDXGIBuffer> GetSampleDXGIBuffer(IMediaSample* pSample);
CComPtr<ID3D11Texture2D> GetSampleTexture(IMediaSample* pSample);

// Which picture of its texture the sample means. E_NOINTERFACE for a sample that carries no texture.
HRESULT GetSampleSubresourceIndex(IMediaSample* pSample, UINT* pIndex);

// All that a copy from or to a texture sample needs.
struct SampleSurface
{
    CComPtr<ID3D11Texture2D> pTexture;
    UINT subresource = 0;
    D3D11_TEXTURE2D_DESC desc = {};
    CComPtr<ID3D11Device> pDevice;
    CComPtr<ID3D11DeviceContext> pContext;
};

// E_POINTER when the sample, its texture, the device or its context is missing.
HRESULT GetSampleSurface(IMediaSample* pSample, SampleSurface& surface);

// The immediate context, after switching on the device's own lock around each call on it. The decoder's thread, the
// output thread and the renderer all use the context, and a DXGI device manager leaves that switch to its users.
CComPtr<ID3D11DeviceContext> GetProtectedContext(ID3D11Device* pDevice);
