// The formats that the video sink accepts, reports and prefers.
#include "sinks/video_sink.h"

#include <span>

namespace
{

// AM_VIDEO_FLAG_FIELD1FIRST, which the toolchain's headers lack.
constexpr DWORD kField1FirstFlag = 0x4;

SinkPixelType PixelTypeOf(REFGUID subtype, LONG bitmapHeight)
{
    if (subtype == MEDIASUBTYPE_RGB32)
        return bitmapHeight > 0 ? SinkPixelType::Rgb32BottomUp : SinkPixelType::Rgb32TopDown;
    if (subtype == MEDIASUBTYPE_YUY2)
        return SinkPixelType::Yuy2;
    if (subtype == MEDIASUBTYPE_YV12)
        return SinkPixelType::Yv12;
    return subtype == MEDIASUBTYPE_A2B10G10R10 ? SinkPixelType::Rgb10Bit : SinkPixelType::Any;
}

bool MeetsRequest(REFGUID subtype, SinkPixelType requested)
{
    switch (requested)
    {
    case SinkPixelType::Any:
        return subtype == MEDIASUBTYPE_YUY2 || subtype == MEDIASUBTYPE_YV12 || subtype == MEDIASUBTYPE_RGB32;
    case SinkPixelType::Rgb32TopDown:
    case SinkPixelType::Rgb32BottomUp:
        return subtype == MEDIASUBTYPE_RGB32;
    case SinkPixelType::Yuy2:
        return subtype == MEDIASUBTYPE_YUY2;
    case SinkPixelType::Yv12:
        return subtype == MEDIASUBTYPE_YV12;
    case SinkPixelType::Rgb10Bit:
        return subtype == MEDIASUBTYPE_A2B10G10R10 || subtype == MEDIASUBTYPE_RGB32;
    }
    return false;
}

bool IsField1First(IMediaSample2* pSample)
{
    AM_SAMPLE2_PROPERTIES properties = {};
    return SUCCEEDED(pSample->GetProperties(sizeof(properties), reinterpret_cast<BYTE*>(&properties))) &&
           (properties.dwTypeSpecificFlags & kField1FirstFlag);
}

// A bitmap's width or height, unless the source rectangle ends before it.
UINT32 VisibleExtent(LONG sourceEnd, UINT32 bitmapExtent)
{
    return sourceEnd > 0 ? std::min<UINT32>(sourceEnd, bitmapExtent) : bitmapExtent;
}

// Pads the format block with zeros, as the room for a palette.
HRESULT GrowFormatBlock(CMediaType& type, ULONG size)
{
    const CMediaType original = type;
    if (size <= original.cbFormat)
        return S_OK;
    if (!original.pbFormat || !type.AllocFormatBuffer(size))
        return E_OUTOFMEMORY;
    std::copy_n(original.pbFormat, original.cbFormat, type.pbFormat);
    return S_OK;
}

// Gives a type the bitmap and the rectangles of a format.
template <class Header>
void TakeBitmap(CMediaType& type, const VideoFormat& from)
{
    if (Header* const pHeader = FormatBlockAs<Header>(type))
    {
        pHeader->rcSource = from.source;
        pHeader->rcTarget = from.target;
        pHeader->bmiHeader = from.bitmap;
    }
}

struct PreferredType
{
    const GUID& subtype;
    bool bVideoInfo2;
};

std::span<const PreferredType> PreferredTypes(SinkPixelType requested)
{
    static constexpr PreferredType kTenBit[] = {{MEDIASUBTYPE_A2B10G10R10, true}, {MEDIASUBTYPE_RGB32, true}};
    static constexpr PreferredType kUsual[] = {{MEDIASUBTYPE_YUY2, true},
                                               {MEDIASUBTYPE_YUY2, false},
                                               {MEDIASUBTYPE_RGB32, true},
                                               {MEDIASUBTYPE_RGB32, false},
                                               {MEDIASUBTYPE_A2B10G10R10, true}};
    if (requested == SinkPixelType::Rgb10Bit)
        return kTenBit;
    return kUsual;
}

} // namespace

SinkInterlaceMode InterlaceModeOf(DWORD dwInterlaceFlags, bool bField1First)
{
    if (!(dwInterlaceFlags & AMINTERLACE_IsInterlaced))
        return SinkInterlaceMode::Progressive;
    return bField1First ? SinkInterlaceMode::Field1First : SinkInterlaceMode::Field2First;
}

STDMETHODIMP CBackspin_VSinkFilter::SetFormat(const void* pBlock)
{
    RETURN_IF_FAILED(CheckFormatBlock<SinkVideoFormat>(pBlock));
    CAutoLock lock(m_ListLock);
    m_requested = *static_cast<const SinkVideoFormat*>(pBlock);
    m_bFormatRequested = true;
    return S_OK;
}

STDMETHODIMP CBackspin_VSinkFilter::GetFormat(void* pBlock)
{
    RETURN_IF_FAILED(CheckFormatBlock<SinkVideoFormat>(pBlock));
    CAutoLock lock(m_ListLock);
    return SetResult(static_cast<SinkVideoFormat*>(pBlock), m_connected);
}

PictureLayout CBackspin_VSinkFilter::GetPictureLayout()
{
    CAutoLock lock(m_ListLock);
    return m_layout;
}

PictureLayout CBackspin_VSinkFilter::GetDecodedLayout()
{
    CAutoLock lock(m_ListLock);
    return m_decodedLayout;
}

HRESULT CBackspin_VSinkFilter::CheckVideoType(const AM_MEDIA_TYPE* pType)
{
    if (!pType)
        return E_FAIL;
    const auto format = ReadVideoFormat(*pType);
    if (pType->majortype != MEDIATYPE_Video || !format)
        return VFW_E_TYPE_NOT_ACCEPTED;

    const LONG width = format->source.right != 0 ? format->source.right : format->bitmap.biWidth;
    const bool bAccepted = (pType->subtype == MEDIASUBTYPE_YUY2 && width % 2 == 0) ||
                           pType->subtype == MEDIASUBTYPE_RGB32 || pType->subtype == MEDIASUBTYPE_A2B10G10R10;
    return bAccepted ? S_OK : VFW_E_TYPE_NOT_ACCEPTED;
}

HRESULT CBackspin_VSinkFilter::CheckRequestedFormat(const CMediaType* pType)
{
    if (!pType)
        return E_FAIL;
    CAutoLock lock(m_ListLock);
    const SinkVideoFormat requested = m_bFormatRequested ? m_requested : SinkVideoFormat();
    if (pType->majortype != MEDIATYPE_Video || !MeetsRequest(pType->subtype, requested.pixelType))
        return E_INVALIDARG;
    const auto format = ReadVideoFormat(*pType);
    if (!format)
        return E_FAIL;

    const bool bAnySize = requested.width == 0 || requested.height == 0;
    const bool bSameSize =
        UINT32(format->bitmap.biWidth) == requested.width && format->AbsoluteHeight() == requested.height;
    return bAnySize || bSameSize ? S_OK : VFW_E_TYPE_NOT_ACCEPTED;
}

// The output keeps its type while it plays, so the pictures that can be stored have the connected size, place in the
// bitmap, format and orientation. They may lie in the buffer otherwise.
bool CBackspin_VSinkFilter::IsConnectedPicture(const AM_MEDIA_TYPE& type) const
{
    const auto format = ReadVideoFormat(type);
    const PictureLayout layout = PictureLayoutOf(type);
    const POINT place = PicturePlaceOf(type), connectedPlace = PicturePlaceOf(m_connectedType);
    return CheckVideoType(&type) == S_OK && format && layout.IsValid() && layout.rowBytes == m_layout.rowBytes &&
           layout.rows == m_layout.rows && layout.bBottomUp == m_layout.bBottomUp && place.x == connectedPlace.x &&
           place.y == connectedPlace.y && PixelTypeOf(type.subtype, format->bitmap.biHeight) == m_connected.pixelType;
}

// What a copy of a connected picture into the connected layout is in: the type with the connected bitmap.
CMediaType CBackspin_VSinkFilter::InConnectedLayout(const AM_MEDIA_TYPE& type) const
{
    CMediaType copy = type;
    const auto connected = ReadVideoFormat(m_connectedType);
    if (!connected)
        return copy;
    if (type.formattype == FORMAT_VideoInfo)
        TakeBitmap<VIDEOINFOHEADER>(copy, *connected);
    else if (type.formattype == FORMAT_VideoInfo2)
        TakeBitmap<VIDEOINFOHEADER2>(copy, *connected);
    copy.SetSampleSize(m_connectedType.lSampleSize);
    return copy;
}

HRESULT CBackspin_VSinkFilter::SetConnectedFormat(const CMediaType* pType)
{
    if (!pType)
        return E_FAIL;
    const auto format = ReadVideoFormat(*pType);
    if (pType->majortype != MEDIATYPE_Video)
        return E_INVALIDARG;
    if (!format)
        return E_FAIL;
    const SinkPixelType pixelType = PixelTypeOf(pType->subtype, format->bitmap.biHeight);
    const bool bRateRoundsToZero = format->tFrame > kFrameRate100TimesDuration;
    if (pixelType == SinkPixelType::Any || bRateRoundsToZero)
        return E_INVALIDARG;

    CAutoLock lock(m_ListLock);
    if (format->tFrame > 0)
        m_connected.frameRate100 = static_cast<UINT32>(kFrameRate100TimesDuration / format->tFrame);
    else if (!format->bVideoInfo2)
        m_connected.frameRate100 = 3000;
    m_tFrame = kFrameRate100TimesDuration / m_connected.frameRate100;

    m_connected.width = format->bitmap.biWidth;
    m_connected.height = format->AbsoluteHeight();
    m_bConnectedTopDown = false;
    m_connected.aspectX = format->bVideoInfo2 ? format->dwAspectX : ~0u;
    m_connected.aspectY = format->bVideoInfo2 ? format->dwAspectY : ~0u;
    m_connected.pixelType = pixelType;
    m_connected.interlaceMode =
        InterlaceModeOf(format->dwInterlaceFlags, format->dwInterlaceFlags & AMINTERLACE_Field1First);
    m_connectedType = *pType;
    m_layout = m_decodedLayout = PictureLayoutOf(*pType);
    m_storedType = *pType;
    m_inBandType.reset(); // The decoder names its types anew for a new connection.
    m_bInBandTypePending = m_bInBandTypeLeftOut = false;
    UpdateCapacity();

    if (!m_pResManager)
        return S_OK;
    const DXGISurfaceDesc surface = SurfaceDescFor(pType->subtype, m_connected.width, m_connected.height);
    return m_pResManager->SetSurfaceDesc(&surface);
}

HRESULT CBackspin_VSinkFilter::UpdateOutputFormat(const AM_MEDIA_TYPE* pType, IMediaSample2* pSample)
{
    if (!pType)
        return E_INVALIDARG;
    const auto format = ReadVideoFormat(*pType);
    if (!format)
        return E_FAIL;

    CAutoLock lock(m_ListLock);
    m_connected.aspectX = format->bVideoInfo2 ? format->dwAspectX : format->bitmap.biWidth;
    m_connected.aspectY = format->bVideoInfo2 ? format->dwAspectY : format->AbsoluteHeight();
    m_connected.width = VisibleExtent(format->source.right, format->bitmap.biWidth);
    m_connected.height = VisibleExtent(format->source.bottom, format->AbsoluteHeight());
    m_bConnectedTopDown = format->bitmap.biHeight < 0;
    m_connected.pixelType = PixelTypeOf(pType->subtype, format->bitmap.biHeight);
    if (m_connected.pixelType == SinkPixelType::Any || m_connected.pixelType == SinkPixelType::Yv12)
    {
        m_connected.pixelType = SinkPixelType::Any;
        return E_FAIL;
    }

    if (m_outputAspectX == 0 || m_outputAspectY == 0)
    {
        m_outputAspectX = m_connected.width;
        m_outputAspectY = m_connected.height;
    }
    m_outputInterlace = InterlaceModeOf(format->dwInterlaceFlags, !pSample || IsField1First(pSample));
    return S_OK;
}

void CBackspin_VSinkFilter::NoteInBandType(const AM_MEDIA_TYPE& type, bool bCopied)
{
    AM_MEDIA_TYPE withoutObject = type;
    withoutObject.pUnk = nullptr;
    const VideoFormat format = ReadVideoFormat(type).value_or(VideoFormat());

    CAutoLock lock(m_ListLock);
    if (!std::exchange(m_bInBandTypePending, true) && m_inBandType)
        m_storedType = *m_inBandType;
    m_bInBandTypeLeftOut = !IsConnectedPicture(type);
    m_inBandType.emplace(bCopied && !m_bInBandTypeLeftOut ? InConnectedLayout(withoutObject)
                                                          : CMediaType(withoutObject));
    m_decodedLayout = PictureLayoutOf(type);
    m_outputAspectX = format.bVideoInfo2 ? format.dwAspectX : format.bitmap.biWidth;
    m_outputAspectY = format.bVideoInfo2 ? format.dwAspectY : format.AbsoluteHeight();
    m_outputInterlace = InterlaceModeOf(format.dwInterlaceFlags, true);
}

HRESULT CBackspin_VSinkFilter::GetPreferredMediaType(int index, CMediaType* pType)
{
    if (index < 0)
        return E_INVALIDARG;
    if (!pType)
        return E_FAIL;
    CAutoLock lock(m_ListLock);
    const auto types = PreferredTypes(m_requested.pixelType);
    if (static_cast<size_t>(index) >= types.size())
        return VFW_S_NO_MORE_ITEMS;

    const bool bYuy2 = types[index].subtype == MEDIASUBTYPE_YUY2;
    const LONG width = (m_requested.width ? m_requested.width : m_connected.width) & (bYuy2 ? ~1u : ~0u);
    const LONG height = m_requested.height ? m_requested.height : m_connected.height;
    const bool bHasAspect = m_outputAspectX != 0 && m_outputAspectY != 0;

    VideoFormat format;
    format.bVideoInfo2 = types[index].bVideoInfo2;
    format.source = format.target = {0, 0, width, height};
    format.bitmap.biWidth = width;
    format.bitmap.biHeight = !m_requested.height && m_bConnectedTopDown ? -height : height;
    format.bitmap.biBitCount = bYuy2 ? 16 : 32;
    format.bitmap.biCompression = bYuy2 ? MEDIASUBTYPE_YUY2.Data1 : BI_RGB;
    format.dwAspectX = bHasAspect ? m_outputAspectX : width;
    format.dwAspectY = bHasAspect ? m_outputAspectY : height;
    if (m_outputInterlace != SinkInterlaceMode::Progressive)
        format.dwInterlaceFlags |= AMINTERLACE_IsInterlaced;
    if (m_outputInterlace == SinkInterlaceMode::Field1First)
        format.dwInterlaceFlags |= AMINTERLACE_Field1First;

    RETURN_IF_FAILED(WriteVideoFormat(*pType, types[index].subtype, format));
    return format.bVideoInfo2 ? S_OK : GrowFormatBlock(*pType, sizeof(VIDEOINFO));
}

VIDEOINFOHEADER* CBackspin_VSinkFilter::MakeRequestedVideoInfoType(CMediaType* pType, REFGUID subtype,
                                                                   DWORD dwCompression, WORD bitCount, ULONG formatSize,
                                                                   bool bTopDown)
{
    CAutoLock lock(m_ListLock);
    const LONG width = m_requested.width, height = m_requested.height;
    const bool bRgb = dwCompression == BI_RGB || dwCompression == BI_BITFIELDS;

    VideoFormat format;
    if (m_bFormatRequested)
        format.source = format.target = {0, 0, width, height};
    format.bitmap.biWidth = width;
    format.bitmap.biHeight = bTopDown && bRgb ? -height : height;
    format.bitmap.biBitCount = bitCount;
    format.bitmap.biCompression = dwCompression;

    if (!pType || FAILED(WriteVideoFormat(*pType, subtype, format)) || FAILED(GrowFormatBlock(*pType, formatSize)))
        return nullptr;
    return FormatBlockAs<VIDEOINFOHEADER>(*pType);
}
