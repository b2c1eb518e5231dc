#include "engine/video_frame.h"

#include "base/video_format.h"

#include <climits>
#include <cstring>

namespace
{

UINT32 StrideOf(EngineFormatCode format, UINT32 width)
{
    return static_cast<UINT32>(BitmapStride(width, BitsPerPixel(format)));
}

UINT32 Pack(UINT32 top, UINT32 high, UINT32 middle, UINT32 low)
{
    return top << 24 | high << 16 | middle << 8 | low;
}

// A target row that is too narrow for the bytes is zeroed instead.
void CopyFrameRows(BYTE* pTarget, size_t targetStride, const BYTE* pSource, size_t sourceStride, size_t rowBytes,
                   UINT32 rows)
{
    if (rowBytes > targetStride)
        std::memset(pTarget, 0, targetStride * rows);
    else if (rowBytes == targetStride && rowBytes == sourceStride)
        std::memcpy(pTarget, pSource, rowBytes * rows);
    else
        for (UINT32 row = 0; row < rows; ++row)
            std::memcpy(pTarget + row * targetStride, pSource + row * sourceStride, rowBytes);
}

} // namespace

HRESULT CNOX_Video_Frame::Unlock()
{
    if (m_lockCount == 0)
        return E_FAIL;
    return --m_lockCount > 0 ? S_FALSE : S_OK;
}

HRESULT CNOX_Video_Frame::SetGeometry(EngineFormatCode format, UINT32 width, UINT32 height)
{
    const UINT64 stride = BitmapStride(width, BitsPerPixel(format));
    if (stride > UINT_MAX || stride * height > UINT_MAX)
        return E_OUTOFMEMORY;
    m_format = format;
    m_full = {width, height, static_cast<UINT32>(stride)};
    m_actual = {};
    m_size = m_full.stride * height;
    return S_OK;
}

HRESULT CNOX_Video_Frame::Init(EngineFormatCode format, UINT32 width, UINT32 height)
{
    const UINT32 oldSize = m_size;
    RETURN_IF_FAILED(SetGeometry(format, width, height));
    return GetBuffer() && m_size == oldSize ? S_OK : m_memory.Allocate(m_size);
}

HRESULT CNOX_Video_Frame::Fill(COLORREF color)
{
    if (!IsRgb32(m_format) && m_format != EngineFormatCode::Ayuv)
        return S_FALSE;
    if (!GetBuffer())
        return E_POINTER;

    const UINT32 alpha = color >> 24, r = GetRValue(color), g = GetGValue(color), b = GetBValue(color);
    const auto y = static_cast<UINT32>(0.257 * r + 0.504 * g + 0.098 * b + 16);
    const auto u = static_cast<UINT32>(-0.148 * r - 0.291 * g + 0.439 * b + 128);
    const auto v = static_cast<UINT32>(0.439 * r - 0.368 * g - 0.071 * b + 128);
    FillRect32(GetBuffer(), m_full.width, m_full.height, m_full.stride,
               IsRgb32(m_format) ? Pack(alpha, r, g, b) : Pack(alpha, y, u, v));
    return S_OK;
}

HRESULT CNOX_Video_Frame::CopyTo(BYTE* pTarget, EngineFormatCode format, UINT32 width, UINT32 height, UINT32 stride)
{
    if (!pTarget || !GetBuffer())
        return E_POINTER;

    // The rows of the visible part are as far apart as those of the whole picture.
    const Extent visible = Visible();
    width = width > 0 ? std::min(width, visible.width) : visible.width;
    height = height > 0 ? std::min(height, visible.height) : visible.height;
    stride = stride > 0 ? stride : StrideOf(format, width);
    if (visible.stride > m_full.stride || !Holds({width, height, m_full.stride}))
        return E_FAIL;

    const bool bCropped = width < visible.width || height < visible.height;
    const UINT32 rowBytes = bCropped ? std::min(stride, visible.stride) : visible.stride;
    CopyFrameRows(pTarget, stride, GetBuffer(), m_full.stride, rowBytes, height);
    return S_OK;
}

HRESULT CNOX_Video_Frame::CopyFrom(const BYTE* pSource, EngineFormatCode format, UINT32 width, UINT32 height,
                                   UINT32 stride)
{
    if (!pSource || !GetBuffer())
        return E_POINTER;

    const Extent visible = Visible();
    if ((width > 0 && width != visible.width) || (height > 0 && height != visible.height))
        return E_INVALIDARG;
    if (!Holds({visible.width, visible.height, m_full.stride}))
        return E_FAIL;

    stride = stride > 0 ? stride : StrideOf(format, visible.width);
    CopyFrameRows(GetBuffer(), m_full.stride, pSource, stride, std::min(stride, visible.stride), visible.height);
    return S_OK;
}

HRESULT CNOX_Video_Frame::SetActualSize(UINT32 width, UINT32 height)
{
    m_actual = {width, height, StrideOf(m_format, width)};
    return S_OK;
}

HRESULT CNOX_Video_Frame::GetActualSize(UINT32* pWidth, UINT32* pHeight) const
{
    if (!pWidth || !pHeight)
        return E_POINTER;
    *pWidth = Visible().width;
    *pHeight = Visible().height;
    return *pWidth == m_full.width && *pHeight == m_full.height ? S_FALSE : S_OK;
}

void CNOX_Video_Frame::GetExtraSize(UINT32* pWidth, UINT32* pHeight) const
{
    SetIfGiven(pWidth, m_extra.width);
    SetIfGiven(pHeight, m_extra.height);
}

CNOX_Video_Frame_InPlace::CNOX_Video_Frame_InPlace(IUnknown* pSample, EngineFormatCode format, UINT32 pictureWidth,
                                                   UINT32 pictureHeight, UINT32 bufferWidth, UINT32 bufferHeight)
{
    const bool bPadded = bufferWidth > 0 && bufferHeight > 0;
    (void)SetGeometry(format, bPadded ? bufferWidth : pictureWidth, bPadded ? bufferHeight : pictureHeight);
    if (bPadded)
        (void)CNOX_Video_Frame::SetActualSize(pictureWidth, pictureHeight);
    m_pSample = QueryAs<IMediaSample>(pSample);
    m_size = m_memory.Borrow(m_pSample);
    Lock();
}

HRESULT CNOX_Video_Frame_InPlace::Unlock()
{
    const HRESULT hr = CNOX_Video_Frame::Unlock();
    if (hr == S_OK)
        delete this;
    return hr;
}

HRESULT CNOX_Video_Frame_MediaSample::SetMediaSample(IMediaSample* pSample)
{
    m_pSample = pSample;
    if (pSample)
        m_size = pSample->GetActualDataLength();
    return S_OK;
}

HRESULT CNOX_Video_Frame_MediaSample::ReleaseMediaSample()
{
    m_pSample.Release();
    m_size = 0;
    return S_OK;
}

HRESULT CNOX_Video_Frame_MediaSample::QueryMediaSample(IMediaSample** ppSample) const
{
    return m_pSample && ppSample ? m_pSample->QueryInterface(IID_PPV_ARGS(ppSample)) : E_POINTER;
}

HRESULT CNOX_Video_Frame_MediaSample::GetMediaTime(REFERENCE_TIME* pStart, REFERENCE_TIME* pStop) const
{
    return m_pSample ? m_pSample->GetMediaTime(pStart, pStop) : E_POINTER;
}
