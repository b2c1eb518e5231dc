// A real Direct3D 11 device, and pixels in and out of its textures without the code under test.
#pragma once

#include "base/com_ptr.h"
#include "base/gpu_platform.h"
#include "dxgi_resources.h"
#include "outside/memory_manager.h"

#include <vector>

// A copy shares the device. Throws when there is none to be had.
struct GpuDevice
{
    GpuDevice();

    CComPtr<ID3D11Texture2D> CreateTexture(UINT32 width, UINT32 height, DXGI_FORMAT format = DXGI_FORMAT_B8G8R8A8_UNORM,
                                           UINT32 arraySize = 1) const;

    // A committed allocator of texture samples, as a texture decoder has. The caller decommits it.
    CComPtr<IMemAllocator> CreateAllocator(INOXMemMgr& memory, const DXGISurfaceDesc& surface, LONG count) const;

    CComPtr<ID3D11Device> pDevice;
    CComPtr<ID3D11DeviceContext> pContext;
    CComPtr<IMFDXGIDeviceManager> pManager;
};

// For 32-bit formats. The pixels run from the top row down, without padding.
void FillTexture(ID3D11Texture2D* pTexture, const std::vector<UINT32>& pixels, UINT subresource = 0);
std::vector<UINT32> ReadTexture(ID3D11Texture2D* pTexture);
