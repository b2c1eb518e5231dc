// Copies from one sample into another. A copy that fails leaves the target as it was.
#pragma once

#include "base/platform.h"

// The data as it is, between CPU buffers. VFW_E_BUFFER_OVERFLOW when it does not fit.
HRESULT CopySample(IMediaSample* pTarget, IMediaSample* pSource, BOOL bCopyProperties);

// On the GPU. E_FAIL unless the two textures agree in device, format and size.
HRESULT CopyTextureSample(IMediaSample* pTarget, IMediaSample* pSource, BOOL bCopyProperties);

// The same without properties, and for textures of any sizes: copies the top left part that both have.
HRESULT CopyTexturePicture(IMediaSample* pTarget, IMediaSample* pSource);

// Times, media times, media type and flags. What the source lacks is cleared. Always S_OK.
HRESULT CopySampleProperties(IMediaSample* pTarget, IMediaSample* pSource);

// FALSE only for a sample that carries a memory object on the GPU.
BOOL IsSystemMemorySample(IMediaSample* pSample);

// Uploads the top rows of a bitmap, as far as they fit the texture. Height and stride describe the source; the width is
// not needed. VFW_E_BUFFER_UNDERFLOW when the source's data ends before those rows do.
HRESULT CopySampleToTexture(IMediaSample* pTarget, IMediaSample* pSource, BOOL bTopDown, UINT32 width, UINT32 height,
                            UINT32 stride);
