#pragma once

#include "base/media_type.h"

#include <optional>

// What VIDEOINFOHEADER and VIDEOINFOHEADER2 say about a stream, in one form.
struct VideoFormat
{
    bool bVideoInfo2 = false;
    RECT source = {};
    RECT target = {};
    REFERENCE_TIME tFrame = 0;
    BITMAPINFOHEADER bitmap = {};

    // Only in VIDEOINFOHEADER2.
    DWORD dwAspectX = 0;
    DWORD dwAspectY = 0;
    DWORD dwInterlaceFlags = 0;

    UINT32 AbsoluteHeight() const { return bitmap.biHeight < 0 ? 0u - bitmap.biHeight : bitmap.biHeight; }
};

// Nothing for another format type, or for a block that is missing or short.
std::optional<VideoFormat> ReadVideoFormat(const AM_MEDIA_TYPE& type);

// Makes a video type with fixed-size samples. The bitmap's own size, planes and image size are filled in here.
HRESULT WriteVideoFormat(CMediaType& type, REFGUID subtype, const VideoFormat& format);

// Bitmap rows are padded to four bytes.
constexpr UINT64 BitmapStride(UINT32 width, UINT32 bitsPerPixel)
{
    return (UINT64{width} * bitsPerPixel + 31) / 32 * 4;
}

// A frame rate in hundredths of a frame per second and a frame duration are each this divided by the other.
constexpr REFERENCE_TIME kFrameRate100TimesDuration = 100 * kUnitsPerSecond;
