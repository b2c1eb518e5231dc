// From media subtypes and Direct3D 9 formats to DXGI's. What has no counterpart leaves the output as it was.
#pragma once

#include "base/platform.h"
#include "dxgi_resources.h"

void MediaSubtypeToDXGIFormat(REFGUID subtype, DXGI_FORMAT* pFormat);
void D3DFormatToDXGIFormat(UINT32 code, DXGI_FORMAT* pFormat);

// The shape of a picture without padding; the rows of NV12 include its chroma. E_FAIL for an unknown format.
HRESULT GetPitchAndRows(UINT32* pPitch, UINT32* pRows, DXGI_FORMAT format, UINT32 width, UINT32 height);

// Does nothing for a type without a video header.
void MediaTypeToSurfaceDesc(const AM_MEDIA_TYPE* pType, DXGISurfaceDesc* pDesc);
