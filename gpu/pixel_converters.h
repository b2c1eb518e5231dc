// Conversions to 32-bit pixels with blue in the first byte.
#pragma once

#include "base/platform.h"

// BT.601 with limited range, in fixed point; alpha is 255. Does nothing unless the sizes agree.
void ConvertYUY2ToRGB32(const BYTE* pSource, UINT32 sourceWidth, UINT32 sourceHeight, UINT32 sourceStride,
                        BYTE* pTarget, UINT32 targetWidth, UINT32 targetHeight, UINT32 targetStride);

// BT.709 or BT.601 with limited range, in floating point; the fourth byte is 0. Converts only whole pairs of pixels.
void ConvertYUY2ToBGRX(BOOL bBT709, const BYTE* pSource, BYTE* pTarget, UINT32 width, UINT32 height,
                       UINT32 sourceStride, UINT32 targetStride);

void UnpackR10G10B10A2ToBGRA(const BYTE* pSource, BYTE* pTarget, UINT32 width, UINT32 height, UINT32 sourcePitch,
                             UINT32 targetPitch);
