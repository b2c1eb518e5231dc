#include "base/video_format.h"

namespace
{

template <class Header>
std::optional<VideoFormat> Read(const AM_MEDIA_TYPE& type)
{
    const Header* pHeader = FormatBlockAs<Header>(type);
    if (!pHeader)
        return std::nullopt;

    VideoFormat format;
    format.source = pHeader->rcSource;
    format.target = pHeader->rcTarget;
    format.tFrame = pHeader->AvgTimePerFrame;
    format.bitmap = pHeader->bmiHeader;
    if constexpr (std::is_same_v<Header, VIDEOINFOHEADER2>)
    {
        format.bVideoInfo2 = true;
        format.dwAspectX = pHeader->dwPictAspectRatioX;
        format.dwAspectY = pHeader->dwPictAspectRatioY;
        format.dwInterlaceFlags = pHeader->dwInterlaceFlags;
    }
    return format;
}

template <class Header>
HRESULT Write(CMediaType& type, const VideoFormat& format, DWORD dwImageSize)
{
    Header header = {};
    header.rcSource = format.source;
    header.rcTarget = format.target;
    header.AvgTimePerFrame = format.tFrame;
    header.bmiHeader = format.bitmap;
    header.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    header.bmiHeader.biPlanes = 1;
    header.bmiHeader.biSizeImage = dwImageSize;
    if constexpr (std::is_same_v<Header, VIDEOINFOHEADER2>)
    {
        header.dwPictAspectRatioX = format.dwAspectX;
        header.dwPictAspectRatioY = format.dwAspectY;
        header.dwInterlaceFlags = format.dwInterlaceFlags;
    }
    return type.SetFormat(&header, sizeof(header));
}

} // namespace

std::optional<VideoFormat> ReadVideoFormat(const AM_MEDIA_TYPE& type)
{
    if (type.formattype == FORMAT_VideoInfo)
        return Read<VIDEOINFOHEADER>(type);
    if (type.formattype == FORMAT_VideoInfo2)
        return Read<VIDEOINFOHEADER2>(type);
    return std::nullopt;
}

HRESULT WriteVideoFormat(CMediaType& type, REFGUID subtype, const VideoFormat& format)
{
    const auto dwImageSize =
        static_cast<DWORD>(BitmapStride(format.bitmap.biWidth, format.bitmap.biBitCount) * format.AbsoluteHeight());
    RETURN_IF_FAILED(format.bVideoInfo2 ? Write<VIDEOINFOHEADER2>(type, format, dwImageSize)
                                        : Write<VIDEOINFOHEADER>(type, format, dwImageSize));
    type.majortype = MEDIATYPE_Video;
    type.subtype = subtype;
    type.formattype = format.bVideoInfo2 ? FORMAT_VideoInfo2 : FORMAT_VideoInfo;
    type.SetSampleSize(dwImageSize);
    return S_OK;
}
