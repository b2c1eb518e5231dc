// What a device's video processor can do.
#pragma once

#include "base/gpu_platform.h"
#include "dxgi_resources.h"

// S_OK when it converts the one surface into the other, VFW_E_TYPE_NOT_ACCEPTED when it lacks a format.
HRESULT CheckVideoProcessorFormats(ID3D11Device* pDevice, const DXGISurfaceDesc* pInput,
                                   const DXGISurfaceDesc* pOutput);

// The first rate conversion that deinterlaces by bobbing, or E_FAIL.
HRESULT FindBobRateConversionIndex(UINT32* pIndex, ID3D11VideoProcessorEnumerator* pEnumerator);

// A matrix of 1 is BT.709, any other BT.601.
D3D11_VIDEO_PROCESSOR_COLOR_SPACE MakeVideoProcessorColorSpace(UINT32, UINT32 matrix, UINT32, UINT32);
