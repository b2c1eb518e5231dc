/*
 * Opens a hardware Direct3D 11 device with a DXGI device manager, makes textures and texture
 * allocators on it, and copies 32-bit pixels between vectors and textures. Require turns a failed
 * creation or mapping into std::runtime_error, so callers check no HRESULT. The two pixel
 * functions take no GpuDevice: TextureHome asks the texture itself for its device and immediate
 * context.
 */
#include "tests/support/gpu_device.h"

#include "gpu/dxgi_allocator.h"

#include <mfapi.h>

#include <stdexcept>

namespace
{

// szWhat completes the sentence "Could not ...", so it has to begin with a verb.
void Require(bool bDone, const char* szWhat)
{
    if (!bDone)
        throw std::runtime_error(std::string("Could not ") + szWhat);
}

struct TextureHome
{
    explicit TextureHome(ID3D11Texture2D* pTexture)
    {
        // Comes before the first use of pTexture, so a null texture throws instead of being
        // dereferenced.
        Require(pTexture, "find a texture");
        pTexture->GetDesc(&desc);
        pTexture->GetDevice(&pDevice);
        pDevice->GetImmediateContext(&pContext);
    }

    D3D11_TEXTURE2D_DESC desc = {};
    CComPtr<ID3D11Device> pDevice;
    CComPtr<ID3D11DeviceContext> pContext;
};

} // namespace

GpuDevice::GpuDevice()
{
    Require(SUCCEEDED(D3D11CreateDevice(nullptr, D3D_DRIVER_TYPE_HARDWARE, nullptr, D3D11_CREATE_DEVICE_BGRA_SUPPORT,
                                        nullptr, 0, D3D11_SDK_VERSION, &pDevice, nullptr, &pContext)),
            "create a Direct3D 11 device");
    UINT token = 0;
    // ResetDevice accepts only the token that came with this manager. The && keeps pManager from
    // being used when its creation failed.
    Require(SUCCEEDED(MFCreateDXGIDeviceManager(&token, &pManager)) && SUCCEEDED(pManager->ResetDevice(pDevice, token)),
            "create a DXGI device manager");
}

CComPtr<ID3D11Texture2D> GpuDevice::CreateTexture(UINT32 width, UINT32 height, DXGI_FORMAT format,
                                                  UINT32 arraySize) const
{
    // With a single mip level, a subresource index is the same as an array slice index.
    const CD3D11_TEXTURE2D_DESC desc(format, width, height, arraySize, 1);
    CComPtr<ID3D11Texture2D> pTexture;
    Require(SUCCEEDED(pDevice->CreateTexture2D(&desc, nullptr, &pTexture)), "create a texture");
    return pTexture;
}

CComPtr<IMemAllocator> GpuDevice::CreateAllocator(INOXMemMgr& memory, const DXGISurfaceDesc& surface, LONG count) const
{
    const CComPtr<CDXGIResManager> pResources = CDXGIResManager::CreateInstance(nullptr, nullptr);
    CComPtr<IMemAllocator> pAllocator;
    // Four bytes for each pixel: a 1920 x 1080 surface gives 8,294,400. SetProperties writes the
    // actual values back into this same structure.
    ALLOCATOR_PROPERTIES properties = {count, static_cast<LONG>(4 * surface.width * surface.height), 1, 0};
    // The order matters: the manager and the surface description go in before the allocator is
    // made, and the buffer count is set before Commit.
    Require(SUCCEEDED(pResources->Initialize(pManager)) && SUCCEEDED(pResources->SetSurfaceDesc(&surface)) &&
                SUCCEEDED(CreateTextureAllocator(pResources, std::make_shared<CMFSurfaceBufferLoader>(), &memory,
                                                 &pAllocator)) &&
                SUCCEEDED(pAllocator->SetProperties(&properties, &properties)) && SUCCEEDED(pAllocator->Commit()),
            "create a texture allocator");
    return pAllocator;
}

void FillTexture(ID3D11Texture2D* pTexture, const std::vector<UINT32>& pixels, UINT subresource)
{
    const TextureHome home(pTexture);
    // UpdateSubresource takes a bare pointer and reads Width * Height pixels from it, so a shorter
    // vector would be read past its end.
    Require(pixels.size() == size_t{home.desc.Width} * home.desc.Height, "fill a texture of another size");
    home.pContext->UpdateSubresource(pTexture, subresource, nullptr, pixels.data(), 4 * home.desc.Width, 0);
}

std::vector<UINT32> ReadTexture(ID3D11Texture2D* pTexture)
{
    const TextureHome home(pTexture);
    // The CPU cannot map a default texture, hence the staging copy, which may have no bind flags.
    // CopyResource needs equal layouts, so pTexture must have one mip level, one slice and one
    // sample per pixel.
    const CD3D11_TEXTURE2D_DESC desc(home.desc.Format, home.desc.Width, home.desc.Height, 1, 1, 0, D3D11_USAGE_STAGING,
                                     D3D11_CPU_ACCESS_READ);
    CComPtr<ID3D11Texture2D> pStaging;
    Require(SUCCEEDED(home.pDevice->CreateTexture2D(&desc, nullptr, &pStaging)), "create a staging texture");
    home.pContext->CopyResource(pStaging, pTexture);

    D3D11_MAPPED_SUBRESOURCE mapped = {};
    // Without a do-not-wait flag, Map blocks until the GPU has finished the copy.
    Require(SUCCEEDED(home.pContext->Map(pStaging, 0, D3D11_MAP_READ, 0, &mapped)), "map a staging texture");
    std::vector<UINT32> pixels;
    for (UINT row = 0; row < desc.Height; ++row)
    {
        // Rows lie RowPitch bytes apart, which can exceed 4 * Width. Copying row by row leaves the
        // padding out.
        const auto* pRow = reinterpret_cast<UINT32*>(static_cast<BYTE*>(mapped.pData) + row * mapped.RowPitch);
        pixels.insert(pixels.end(), pRow, pRow + desc.Width);
    }
    home.pContext->Unmap(pStaging, 0);
    return pixels;
}
