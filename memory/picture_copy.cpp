/*
 * Copies a picture into a sample's CPU buffer, either from another sample or from a texture. The
 * target must have room for its whole bitmap by GetSize, while the source needs only enough actual
 * data to reach the end of its picture. Both checks come before the first byte is written, and the
 * target's data length is set last.
 */
#include "memory/picture_copy.h"

#include "base/result.h"
#include "memory/texture_transfer.h"

namespace
{

HRESULT GetPictureBuffer(IMediaSample* pSample, const PictureLayout& layout, BYTE** ppBuffer)
{
    if (!pSample || FAILED(pSample->GetPointer(ppBuffer)) || !*ppBuffer)
        return E_POINTER;
    // The layout has to be valid before PictureEnd is called, which subtracts 1 from the number of
    // rows.
    return layout.IsValid() ? S_OK : E_INVALIDARG;
}

bool Fits(UINT64 bytes, LONG room)
{
    // A negative room would become a huge number in the cast, so it is refused first.
    return room >= 0 && bytes <= static_cast<UINT64>(room);
}

// The buffer of a sample that has room for the whole bitmap.
HRESULT GetBitmapRoom(IMediaSample* pSample, const PictureLayout& layout, BYTE** ppBuffer)
{
    RETURN_IF_FAILED(GetPictureBuffer(pSample, layout, ppBuffer));
    return Fits(layout.BitmapBytes(), pSample->GetSize()) ? S_OK : VFW_E_BUFFER_OVERFLOW;
}

// 0 for a format that no output type has.
UINT32 BytesPerPixel(DXGI_FORMAT format)
{
    switch (format)
    {
    case DXGI_FORMAT_B8G8R8A8_UNORM:
    case DXGI_FORMAT_B8G8R8X8_UNORM:
    case DXGI_FORMAT_R10G10B10A2_UNORM:
        return 4;
    case DXGI_FORMAT_YUY2:
        return 2;
    default:
        return 0;
    }
}

} // namespace

bool TextureHoldsPicture(IMediaSample* pSample, const PictureLayout& picture)
{
    const CComPtr<ID3D11Texture2D> pTexture = GetSampleTexture(pSample);
    if (!pTexture)
        return true;
    D3D11_TEXTURE2D_DESC desc = {};
    pTexture->GetDesc(&desc);
    const UINT32 bytesPerPixel = BytesPerPixel(desc.Format);
    // For example, a YUY2 texture 1920 pixels wide offers 3840 bytes a row, too few for a picture
    // with 3844.
    return bytesPerPixel == 0 ||
           (UINT64{desc.Width} * bytesPerPixel >= picture.rowBytes && desc.Height >= picture.rows);
}

HRESULT GetPictureData(IMediaSample* pSample, const PictureLayout& layout, BYTE** ppData)
{
    RETURN_IF_FAILED(GetPictureBuffer(pSample, layout, ppData));
    // With a stride of 16, 4 bitmap rows and 12 bytes a row, a bottom-up picture ends at 3 * 16 +
    // 12 = 60, however few rows it has, because its top row is last in memory.
    return Fits(layout.PictureEnd(), pSample->GetActualDataLength()) ? S_OK : VFW_E_BUFFER_UNDERFLOW;
}

HRESULT CopySamplePicture(IMediaSample* pTarget, const PictureLayout& target, IMediaSample* pSource,
                          const PictureLayout& source)
{
    BYTE* pTo = nullptr;
    BYTE* pFrom = nullptr;
    RETURN_IF_FAILED(GetBitmapRoom(pTarget, target, &pTo));
    RETURN_IF_FAILED(GetPictureData(pSource, source, &pFrom));
    CopyPicture(pTo, target, pFrom, source);
    // The cast loses nothing: GetBitmapRoom found the bitmap no larger than GetSize, itself a
    // LONG.
    return pTarget->SetActualDataLength(static_cast<LONG>(target.BitmapBytes()));
}

HRESULT CopyTextureToSample(IMediaSample* pTarget, const PictureLayout& target, IMediaSample* pSource)
{
    BYTE* pTo = nullptr;
    SampleSurface surface;
    RETURN_IF_FAILED(GetBitmapRoom(pTarget, target, &pTo));
    RETURN_IF_FAILED(GetSampleSurface(pSource, surface));
    const UINT32 rowBytes = surface.desc.Width * BytesPerPixel(surface.desc.Format);
    if (rowBytes == 0)
        return E_FAIL;
    RETURN_IF_FAILED(ReadSurface(surface, rowBytes, surface.desc.Height, pTo, target));
    return pTarget->SetActualDataLength(static_cast<LONG>(target.BitmapBytes()));
}
