#include "memory/picture_layout.h"

#include "base/video_format.h"

#include <algorithm>
#include <climits>
#include <cstring>

namespace
{

struct PackedFormat
{
    const GUID& subtype;
    UINT32 bitsPerPixel;
    bool bRgb;
};

const PackedFormat* FindPackedFormat(REFGUID subtype)
{
    static const PackedFormat kFormats[] = {
        {MEDIASUBTYPE_YUY2, 16, false},  {MEDIASUBTYPE_RGB32, 32, true},       {MEDIASUBTYPE_ARGB32, 32, true},
        {MEDIASUBTYPE_RGB24, 24, true},  {MEDIASUBTYPE_A2B10G10R10, 32, true}, {MEDIASUBTYPE_RGB565, 16, true},
        {MEDIASUBTYPE_RGB555, 16, true},
    };
    const auto* pFound = std::ranges::find_if(kFormats, [&](const auto& format) { return format.subtype == subtype; });
    return pFound == std::end(kFormats) ? nullptr : pFound;
}

struct PictureSize
{
    INT64 width;
    INT64 height;
};

// The rectangle that places the picture in its bitmap, or NULL for all of the bitmap.
const RECT* PictureRect(const VideoFormat& format)
{
    const auto isSet = [](const RECT& rect) { return rect.right > rect.left && rect.bottom > rect.top; };
    const auto stopsShort = [&](const RECT& rect)
    { return rect.right < format.bitmap.biWidth || rect.bottom < INT64{format.AbsoluteHeight()}; };
    for (const RECT* pRect : {&format.source, &format.target})
    {
        if (isSet(*pRect) && stopsShort(*pRect))
            return pRect;
    }
    for (const RECT* pRect : {&format.source, &format.target})
    {
        if (isSet(*pRect))
            return pRect;
    }
    return nullptr;
}

// From the bitmap's top left to the far corner of the picture's rectangle. The output has that size, so a picture at an
// offset keeps its place in it, and nothing of it is left unwritten.
PictureSize VisibleSize(const VideoFormat& format)
{
    const PictureSize whole = {format.bitmap.biWidth, format.AbsoluteHeight()};
    const RECT* const pRect = PictureRect(format);
    if (!pRect)
        return whole;
    return {std::min<INT64>(pRect->right, whole.width), std::min<INT64>(pRect->bottom, whole.height)};
}

} // namespace

POINT PicturePlaceOf(const AM_MEDIA_TYPE& type)
{
    const auto format = ReadVideoFormat(type);
    const RECT* const pRect = format ? PictureRect(*format) : nullptr;
    return pRect ? POINT{pRect->left, pRect->top} : POINT{};
}

PictureLayout PictureLayoutOf(const AM_MEDIA_TYPE& type)
{
    const PackedFormat* pPacked = FindPackedFormat(type.subtype);
    const auto format = ReadVideoFormat(type);
    if (!pPacked || !format || format->bitmap.biWidth <= 0 || format->bitmap.biHeight == 0)
        return {};

    const UINT64 stride = BitmapStride(format->bitmap.biWidth, pPacked->bitsPerPixel);
    if (stride > LONG_MAX / format->AbsoluteHeight())
        return {}; // No sample is that large.

    // YUY2 comes in pairs of pixels, and its top row is first whatever the sign of the height.
    const PictureSize visible = VisibleSize(*format);
    const INT64 width = pPacked->bRgb ? visible.width : visible.width + visible.width % 2;
    return {.rowBytes = static_cast<UINT32>(width * pPacked->bitsPerPixel / 8),
            .rows = static_cast<UINT32>(visible.height),
            .stride = static_cast<UINT32>(stride),
            .bitmapRows = format->AbsoluteHeight(),
            .bBottomUp = pPacked->bRgb && format->bitmap.biHeight > 0};
}

void CopyPicture(BYTE* pTarget, const PictureLayout& target, const BYTE* pSource, const PictureLayout& source)
{
    const UINT32 rowBytes = std::min(target.rowBytes, source.rowBytes);
    const UINT32 rows = std::min(target.rows, source.rows);
    if (target.stride == source.stride && target.bBottomUp == source.bBottomUp)
    {
        const UINT32 firstInMemory = source.bBottomUp ? rows - 1 : 0;
        std::memcpy(pTarget + target.RowOffset(firstInMemory), pSource + source.RowOffset(firstInMemory),
                    size_t{rows - 1} * source.stride + rowBytes);
        return;
    }
    for (UINT32 row = 0; row < rows; ++row)
        std::memcpy(pTarget + target.RowOffset(row), pSource + source.RowOffset(row), rowBytes);
}
