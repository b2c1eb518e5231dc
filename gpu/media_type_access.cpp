/*
 * Finds the video header in a media type's format block and reads fields from it. FromHeader tries
 * the two header layouts in turn and applies one generic lambda to the one that fits, so the
 * getters built on it needn't know which it was.
 */
#include "gpu/media_type_access.h"

#include "base/handles.h"
#include "base/media_type.h"

namespace
{

// pick is compiled once for each header type, because bmiHeader lies at a different offset in the
// two. Without a header the result is NULL or 0.
template <class Result, class Pick>
Result FromHeader(const AM_MEDIA_TYPE* pType, Pick pick)
{
    if (VIDEOINFOHEADER* pHeader = GetVideoInfoHeader(pType))
        return pick(*pHeader);
    if (VIDEOINFOHEADER2* pHeader = GetVideoInfoHeader2(pType))
        return pick(*pHeader);
    return {};
}

} // namespace

VIDEOINFOHEADER* GetVideoInfoHeader(const AM_MEDIA_TYPE* pType)
{
    return IsFormatVideoInfo(pType) ? FormatBlockAs<VIDEOINFOHEADER>(*pType) : nullptr;
}

VIDEOINFOHEADER2* GetVideoInfoHeader2(const AM_MEDIA_TYPE* pType)
{
    return IsFormatVideoInfo2(pType) ? FormatBlockAs<VIDEOINFOHEADER2>(*pType) : nullptr;
}

void* GetVideoHeader(const AM_MEDIA_TYPE* pType)
{
    return FromHeader<void*>(pType, [](auto& header) { return &header; });
}

REFERENCE_TIME GetAvgTimePerFrame(const AM_MEDIA_TYPE* pType)
{
    return FromHeader<REFERENCE_TIME>(pType, [](auto& header) { return header.AvgTimePerFrame; });
}

RECT* GetTargetRect(const AM_MEDIA_TYPE* pType)
{
    return FromHeader<RECT*>(pType, [](auto& header) { return &header.rcTarget; });
}

BITMAPINFOHEADER* GetBitmapInfoHeader(const AM_MEDIA_TYPE* pType)
{
    return FromHeader<BITMAPINFOHEADER*>(pType, [](auto& header) { return &header.bmiHeader; });
}

std::wstring CLSIDToString(REFCLSID clsid)
{
    LPOLESTR wszText = nullptr;
    if (FAILED(StringFromCLSID(clsid, &wszText)))
        return {};
    // The string belongs to the caller of StringFromCLSID. The temporary holds it until the
    // returned wstring has been copied from it.
    return TaskMemory<OLECHAR>(wszText).get();
}
