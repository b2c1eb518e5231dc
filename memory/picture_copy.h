// Copies of a picture into a sample in CPU memory that may have another stride, size or orientation.
//
// They copy the part that both pictures have and set the target's data length to that of its bitmap. They fail, with
// the target unchanged, for a missing sample or buffer (E_POINTER), a layout that is not valid (E_INVALIDARG), too
// small a target (VFW_E_BUFFER_OVERFLOW) and a source whose data ends before its picture (VFW_E_BUFFER_UNDERFLOW).
#pragma once

#include "memory/picture_layout.h"

HRESULT CopySamplePicture(IMediaSample* pTarget, const PictureLayout& target, IMediaSample* pSource,
                          const PictureLayout& source);

// Reads a texture sample back. E_FAIL for a texture that is not 32-bit RGB or YUY2.
HRESULT CopyTextureToSample(IMediaSample* pTarget, const PictureLayout& target, IMediaSample* pSource);

// Whether the sample's texture has room for the whole picture. True for a sample that carries no texture, and for a
// texture in a format that no output type has, which every copy refuses.
bool TextureHoldsPicture(IMediaSample* pSample, const PictureLayout& picture);

// The buffer of a sample that holds the whole picture.
HRESULT GetPictureData(IMediaSample* pSample, const PictureLayout& layout, BYTE** ppData);
