// Pixels between CPU memory and a texture. The layouts are valid, and the buffers reach to the picture's end.
#pragma once

#include "memory/picture_layout.h"
#include "memory/sample_texture.h"

// Writes as much of the picture as fits, through a staging texture.
HRESULT WriteSurface(const SampleSurface& surface, const BYTE* pSource, const PictureLayout& source);

// Reads as much of the surface's rowBytes by rows as fits, through a staging texture unless it is one.
HRESULT ReadSurface(const SampleSurface& surface, UINT32 rowBytes, UINT32 rows, BYTE* pTarget,
                    const PictureLayout& target);
