/*
 * Moves pixels between a CPU buffer and a texture, using a staging texture because the CPU can map
 * it and the GPU can copy to or from it. WriteSurface fills the staging texture and then queues
 * the GPU copy; ReadSurface queues the copy first and then maps the result. CopyPicture deals with
 * differing strides, sizes and orientation on both ways.
 */
#include "memory/texture_transfer.h"

#include "base/result.h"

namespace
{

HRESULT CreateStagingTexture(const SampleSurface& surface, D3D11_CPU_ACCESS_FLAG access, ID3D11Texture2D** ppStaging)
{
    D3D11_TEXTURE2D_DESC desc = surface.desc;
    // The staging texture holds a single picture, so its subresource is 0 whichever array slice
    // the surface means.
    desc.MipLevels = desc.ArraySize = 1;
    desc.Usage = D3D11_USAGE_STAGING;
    // Direct3D refuses to create a staging texture that has bind flags.
    desc.BindFlags = desc.MiscFlags = 0;
    desc.CPUAccessFlags = access;
    return surface.pDevice->CreateTexture2D(&desc, nullptr, ppStaging);
}

template <class Use>
HRESULT WhileMapped(ID3D11DeviceContext* pContext, ID3D11Texture2D* pTexture, UINT subresource, D3D11_MAP access,
                    Use use)
{
    D3D11_MAPPED_SUBRESOURCE mapped = {};
    RETURN_IF_FAILED(pContext->Map(pTexture, subresource, access, 0, &mapped));
    // The pointer is good only until Unmap, so the callback must not keep it.
    use(static_cast<BYTE*>(mapped.pData), mapped.RowPitch);
    pContext->Unmap(pTexture, subresource);
    return S_OK;
}

} // namespace

HRESULT WriteSurface(const SampleSurface& surface, const BYTE* pSource, const PictureLayout& source)
{
    CComPtr<ID3D11Texture2D> pStaging;
    RETURN_IF_FAILED(CreateStagingTexture(surface, D3D11_CPU_ACCESS_WRITE, &pStaging));
    RETURN_IF_FAILED(
        WhileMapped(surface.pContext, pStaging, 0, D3D11_MAP_WRITE,
                    [&](BYTE* pMapped, UINT32 pitch) {
                        // The pitch stands in for the row size, and CopyPicture takes the smaller
                        // one: a source row of 5120 bytes under a pitch of 5376 copies 5120.
                        // Mapped rows run top-down.
                        CopyPicture(pMapped, {pitch, surface.desc.Height, pitch, surface.desc.Height}, pSource, source);
                    }));
    // Only after Unmap, since the GPU cannot copy from a texture that is still mapped.
    surface.pContext->CopySubresourceRegion(surface.pTexture, surface.subresource, 0, 0, 0, pStaging, 0, nullptr);
    return S_OK;
}

HRESULT ReadSurface(const SampleSurface& surface, UINT32 rowBytes, UINT32 rows, BYTE* pTarget,
                    const PictureLayout& target)
{
    const auto copy = [&](const BYTE* pMapped, UINT32 pitch) {
        CopyPicture(pTarget, target, pMapped, {rowBytes, rows, pitch, rows});
    };
    if (surface.desc.Usage == D3D11_USAGE_STAGING)
        return WhileMapped(surface.pContext, surface.pTexture, surface.subresource, D3D11_MAP_READ, copy);

    CComPtr<ID3D11Texture2D> pStaging;
    RETURN_IF_FAILED(CreateStagingTexture(surface, D3D11_CPU_ACCESS_READ, &pStaging));
    surface.pContext->CopySubresourceRegion(pStaging, 0, 0, 0, 0, surface.pTexture, surface.subresource, nullptr);
    // Mapping for reading waits until the GPU has finished the copy queued above.
    return WhileMapped(surface.pContext, pStaging, 0, D3D11_MAP_READ, copy);
}
