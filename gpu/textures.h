#pragma once

#include "base/gpu_platform.h"
#include "dxgi_resources.h"

// The kind of texture in which video travels: one picture that can be both sampled and rendered to.
D3D11_TEXTURE2D_DESC TextureDescFor(const DXGISurfaceDesc& surface);

HRESULT CreateTexture2DFromDesc(ID3D11Texture2D** ppTexture, const DXGISurfaceDesc* pDesc, ID3D11Device* pDevice);

// Reads a whole texture. Width and height must be its own, and the target has the pitch and the rows that
// GetPitchAndRows gives.
HRESULT DownloadTexture(ID3D11Device* pDevice, ID3D11DeviceContext* pContext, ID3D11Texture2D* pTexture, BYTE* pTarget,
                        UINT32 width, UINT32 height, UINT32 stride);
