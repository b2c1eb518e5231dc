/*
 * Describes and creates textures for video, and copies a texture's content to memory.
 * DownloadTexture works out the layout from the texture itself and goes on to ReadSurface only if
 * the caller's figures agree with it.
 */
#include "gpu/textures.h"

#include "base/result.h"
#include "gpu/dxgi_formats.h"
#include "memory/texture_transfer.h"

D3D11_TEXTURE2D_DESC TextureDescFor(const DXGISurfaceDesc& surface)
{
    // One mip level and one sample per pixel. Without CPU access such a texture can't be mapped
    // directly.
    return {.Width = surface.width,
            .Height = surface.height,
            .MipLevels = 1,
            .ArraySize = 1,
            .Format = surface.format,
            .SampleDesc = {1, 0},
            .Usage = D3D11_USAGE_DEFAULT,
            .BindFlags = D3D11_BIND_SHADER_RESOURCE | D3D11_BIND_RENDER_TARGET,
            .CPUAccessFlags = 0,
            .MiscFlags = 0};
}

HRESULT CreateTexture2DFromDesc(ID3D11Texture2D** ppTexture, const DXGISurfaceDesc* pDesc, ID3D11Device* pDevice)
{
    if (!ppTexture || !pDesc || !pDevice)
        return E_INVALIDARG;
    const D3D11_TEXTURE2D_DESC desc = TextureDescFor(*pDesc);
    // No initial data is given, so the content is undefined until something is written to it.
    return pDevice->CreateTexture2D(&desc, nullptr, ppTexture);
}

HRESULT DownloadTexture(ID3D11Device* pDevice, ID3D11DeviceContext* pContext, ID3D11Texture2D* pTexture, BYTE* pTarget,
                        UINT32 width, UINT32 height, UINT32 stride)
{
    if (!pTexture || !pTarget)
        return E_INVALIDARG;
    if (!pDevice || !pContext)
        return E_NOINTERFACE;

    SampleSurface surface = {.pTexture = pTexture, .pDevice = pDevice, .pContext = pContext};
    pTexture->GetDesc(&surface.desc);
    UINT32 pitch = 0;
    UINT32 rows = 0;
    RETURN_IF_FAILED(GetPitchAndRows(&pitch, &rows, surface.desc.Format, surface.desc.Width, surface.desc.Height));
    // The target comes without a size, so these figures are the one check on it. The stride must
    // match exactly: a target with wider, padded rows is refused too.
    if (width != surface.desc.Width || height != surface.desc.Height || stride != pitch)
        return E_INVALIDARG;
    return ReadSurface(surface, pitch, rows, pTarget, {pitch, rows, pitch, rows});
}
