/*
 * Follows a sample to its texture: the sample's service gives a DXGI buffer, the buffer gives the
 * texture and the subresource index, and the texture gives its description and device.
 * GetSampleSurface runs the whole chain and adds the device's protected context, so that copies
 * can work from one struct.
 */
#include "memory/sample_texture.h"

#include "base/result.h"

CComPtr<IMFDXGIBuffer> GetSampleDXGIBuffer(IMediaSample* pSample)
{
    // Texture samples answer this identifier with a media buffer, not with a Direct3D 9 surface.
    CComPtr<IUnknown> pBuffer;
    if (const auto pServices = QueryAs<IMFGetService>(pSample))
        (void)pServices->GetService(MR_BUFFER_SERVICE, IID_IDirect3DSurface9, pBuffer.PutVoid());
    return QueryAs<IMFDXGIBuffer>(pBuffer);
}

CComPtr<ID3D11Texture2D> GetSampleTexture(IMediaSample* pSample)
{
    CComPtr<ID3D11Texture2D> pTexture;
    if (const auto pBuffer = GetSampleDXGIBuffer(pSample))
        (void)pBuffer->GetResource(IID_ID3D11Texture2D, pTexture.PutVoid());
    return pTexture;
}

HRESULT GetSampleSubresourceIndex(IMediaSample* pSample, UINT* pIndex)
{
    const auto pBuffer = GetSampleDXGIBuffer(pSample);
    return pBuffer ? pBuffer->GetSubresourceIndex(pIndex) : E_NOINTERFACE;
}

// A failure part way leaves the earlier fields filled in, so use the surface only after success.
HRESULT GetSampleSurface(IMediaSample* pSample, SampleSurface& surface)
{
    surface.pTexture = GetSampleTexture(pSample);
    if (!surface.pTexture)
        return E_POINTER;
    RETURN_IF_FAILED(GetSampleSubresourceIndex(pSample, &surface.subresource));
    surface.pTexture->GetDesc(&surface.desc);
    surface.pTexture->GetDevice(&surface.pDevice);
    if (!surface.pDevice)
        return E_POINTER;
    surface.pContext = GetProtectedContext(surface.pDevice);
    return surface.pContext ? S_OK : E_POINTER;
}

CComPtr<ID3D11DeviceContext> GetProtectedContext(ID3D11Device* pDevice)
{
    const auto pMultithread = QueryAs<ID3D10Multithread>(pDevice);
    // This comes before the context is handed out. The lock covers single calls, not a sequence of
    // them, and a device without this interface still gives its context.
    if (pMultithread && !pMultithread->GetMultithreadProtected())
        pMultithread->SetMultithreadProtected(TRUE);

    CComPtr<ID3D11DeviceContext> pContext;
    pDevice->GetImmediateContext(&pContext);
    return pContext;
}
