#pragma once

#include "base/platform.h"

// Where a picture lies in a buffer: it is the top left rowBytes by rows of a bitmap of bitmapRows rows.
struct PictureLayout
{
    UINT32 rowBytes = 0;
    UINT32 rows = 0;
    UINT32 stride = 0;
    UINT32 bitmapRows = 0;
    bool bBottomUp = false;

    bool operator==(const PictureLayout&) const = default;

    // Whether there is a picture, and it lies within the bitmap.
    bool IsValid() const { return rowBytes > 0 && rows > 0 && rowBytes <= stride && rows <= bitmapRows; }

    UINT64 BitmapBytes() const { return UINT64{stride} * bitmapRows; }

    // Where a row of the picture starts in the buffer. Row 0 is the top one.
    UINT64 RowOffset(UINT32 row) const { return UINT64{stride} * (bBottomUp ? bitmapRows - 1 - row : row); }

    // How much of the buffer it takes to hold the picture.
    UINT64 PictureEnd() const { return RowOffset(bBottomUp ? 0 : rows - 1) + rowBytes; }
};

// All zero for a type that is not packed video with a VIDEOINFOHEADER or VIDEOINFOHEADER2. The picture has the size of
// rcSource when that is set and smaller than the bitmap, else of rcTarget when that is, else of the bitmap.
PictureLayout PictureLayoutOf(const AM_MEDIA_TYPE& type);

// Copies what the two pictures have in common, in one block when their rows run alike. Both layouts are valid, and
// both buffers reach to the picture's end.
void CopyPicture(BYTE* pTarget, const PictureLayout& target, const BYTE* pSource, const PictureLayout& source);
