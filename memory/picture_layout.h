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

// All zero for a type that is not packed video with a VIDEOINFOHEADER or VIDEOINFOHEADER2. The picture is placed by
// rcSource when that is set and stops short of the bitmap's right or bottom edge, else by rcTarget when that does, else
// by the first of them that is set. It is read from the bitmap's top left to the far corner of that rectangle, or of
// the bitmap.
PictureLayout PictureLayoutOf(const AM_MEDIA_TYPE& type);

// The top left corner of the rectangle that places the picture; {0, 0} when none does.
POINT PicturePlaceOf(const AM_MEDIA_TYPE& type);

// Copies what the two pictures have in common, in one block when their rows run alike. Both layouts are valid, and
// both buffers reach to the picture's end.
void CopyPicture(BYTE* pTarget, const PictureLayout& target, const BYTE* pSource, const PictureLayout& source);
