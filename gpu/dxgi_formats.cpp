/*
 * Translates media subtypes and Direct3D 9 format codes to DXGI formats and computes the unpadded
 * memory shape of a picture. MediaTypeToSurfaceDesc joins these steps: it reads the video header,
 * maps the subtype, and derives the pitch from the resulting format and size.
 */
#include "gpu/dxgi_formats.h"

#include "base/gpu_platform.h"
#include "base/video_format.h"

void MediaSubtypeToDXGIFormat(REFGUID subtype, DXGI_FORMAT* pFormat)
{
    if (subtype == MEDIASUBTYPE_NV12)
        *pFormat = DXGI_FORMAT_NV12;
    else if (subtype == MEDIASUBTYPE_YUY2)
        *pFormat = DXGI_FORMAT_YUY2;
    else if (subtype == MEDIASUBTYPE_ARGB32 || subtype == MEDIASUBTYPE_RGB32)
        *pFormat = DXGI_FORMAT_B8G8R8A8_UNORM;
}

void D3DFormatToDXGIFormat(UINT32 code, DXGI_FORMAT* pFormat)
{
    if (code == D3DFMT_A8R8G8B8 || code == D3DFMT_X8R8G8B8)
        *pFormat = DXGI_FORMAT_B8G8R8A8_UNORM;
    else if (code == MAKEFOURCC('N', 'V', '1', '2'))
        *pFormat = DXGI_FORMAT_NV12;
    else if (code == MAKEFOURCC('Y', 'U', 'Y', '2'))
        *pFormat = DXGI_FORMAT_YUY2;
}

HRESULT GetPitchAndRows(UINT32* pPitch, UINT32* pRows, DXGI_FORMAT format, UINT32 width, UINT32 height)
{
    switch (format)
    {
    case DXGI_FORMAT_B8G8R8X8_UNORM:
    case DXGI_FORMAT_R8G8B8A8_TYPELESS:
    case DXGI_FORMAT_AYUV:
    case DXGI_FORMAT_B8G8R8A8_UNORM:
        *pPitch = 4 * width;
        *pRows = height;
        return S_OK;
    case DXGI_FORMAT_YUY2:
        *pPitch = 2 * width;
        *pRows = height;
        return S_OK;
    // A full-size luma plane is followed by interleaved chroma at half height: 1920x1080 gives a
    // pitch of 1920 and 1080 + 540 = 1620 rows.
    case DXGI_FORMAT_NV12:
        *pPitch = width;
        *pRows = height + height / 2;
        return S_OK;
    default:
        // Both outputs keep their former values here.
        return E_FAIL;
    }
}

void MediaTypeToSurfaceDesc(const AM_MEDIA_TYPE* pType, DXGISurfaceDesc* pDesc)
{
    const auto format = ReadVideoFormat(*pType);
    if (!format)
        return;
    // An unmapped subtype leaves the format that the caller put into pDesc, and the pitch below is
    // then computed from that one, so pDesc must be initialised.
    MediaSubtypeToDXGIFormat(pType->subtype, &pDesc->format);
    pDesc->width = format->bitmap.biWidth;
    // The height in a bitmap header may be negative for top-down pictures; a surface needs its
    // magnitude.
    pDesc->height = format->AbsoluteHeight();
    UINT32 rows = 0;
    (void)GetPitchAndRows(&pDesc->pitch, &rows, pDesc->format, pDesc->width, pDesc->height);
}
