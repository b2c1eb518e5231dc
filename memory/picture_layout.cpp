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

PictureSize VisibleSize(const VideoFormat& format)
{
    const PictureSize whole = {format.bitmap.biWidth, format.AbsoluteHeight()};
    for (const RECT& rect : {format.source, format.target})
    {
        const PictureSize size = {INT64{rect.right} - rect.left, INT64{rect.bottom} - rect.top};
        if (size.width > 0 && size.height > 0 && (size.width < whole.width || size.height < whole.height))
            return {std::min(size.width, whole.width), std::min(size.height, whole.height)};
    }
    return whole;
}

} // namespace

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
