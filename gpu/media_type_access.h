// Questions about a media type, and the way into its video header.
#pragma once

#include "base/platform.h"

#include <string>

inline bool IsSubtypeNV12(const AM_MEDIA_TYPE* pType)
{
    return pType->subtype == MEDIASUBTYPE_NV12;
}

inline bool IsSubtypeIMC3(const AM_MEDIA_TYPE* pType)
{
    return pType->subtype == MEDIASUBTYPE_IMC3;
}

inline bool IsSubtypeYUY2(const AM_MEDIA_TYPE* pType)
{
    return pType->subtype == MEDIASUBTYPE_YUY2;
}

inline bool IsSubtypeARGB32(const AM_MEDIA_TYPE* pType)
{
    return pType->subtype == MEDIASUBTYPE_ARGB32;
}

inline bool IsSubtypeRGB32(const AM_MEDIA_TYPE* pType)
{
    return pType->subtype == MEDIASUBTYPE_RGB32;
}

inline bool IsSubtypeRGB24(const AM_MEDIA_TYPE* pType)
{
    return pType->subtype == MEDIASUBTYPE_RGB24;
}

inline bool IsMajorTypeVideo(const AM_MEDIA_TYPE* pType)
{
    return pType->majortype == MEDIATYPE_Video;
}

inline bool IsFormatVideoInfo(const AM_MEDIA_TYPE* pType)
{
    return pType->formattype == FORMAT_VideoInfo;
}

inline bool IsFormatVideoInfo2(const AM_MEDIA_TYPE* pType)
{
    return pType->formattype == FORMAT_VideoInfo2;
}

// These point into the format block. They answer NULL or 0 when it is of another kind, missing or short.
VIDEOINFOHEADER* GetVideoInfoHeader(const AM_MEDIA_TYPE* pType);
VIDEOINFOHEADER2* GetVideoInfoHeader2(const AM_MEDIA_TYPE* pType);
void* GetVideoHeader(const AM_MEDIA_TYPE* pType);
REFERENCE_TIME GetAvgTimePerFrame(const AM_MEDIA_TYPE* pType);
RECT* GetTargetRect(const AM_MEDIA_TYPE* pType);
BITMAPINFOHEADER* GetBitmapInfoHeader(const AM_MEDIA_TYPE* pType);

// The usual form in braces.
std::wstring CLSIDToString(REFCLSID clsid);
