/*
 * Reads back the numbers hidden in a sample, from its texture when it has one and otherwise from
 * its memory. A texture whose format or size differs from the type's gives a single kUnreadable,
 * and so does a buffer that is missing or empty.
 */
#include "tests/support/sample_numbers.h"

#include "memory/sample_texture.h"
#include "tests/support/gpu_device.h"

namespace
{

int ReadTextureNumber(ID3D11Texture2D* pTexture, const AM_MEDIA_TYPE& type)
{
    D3D11_TEXTURE2D_DESC desc = {};
    pTexture->GetDesc(&desc);
    VideoFormat format = ReadVideoFormat(type).value();
    const bool bTenBit = type.subtype == MEDIASUBTYPE_A2B10G10R10;
    if (desc.Format != (bTenBit ? DXGI_FORMAT_R10G10B10A2_UNORM : DXGI_FORMAT_B8G8R8A8_UNORM) ||
        desc.Width != static_cast<UINT>(format.bitmap.biWidth) || desc.Height != format.AbsoluteHeight())
        return kUnreadable;

    // The negative height says that the rows are top-down, so a type with a positive height does
    // not get the texture's rows read upside down.
    format.bitmap.biHeight = -static_cast<LONG>(desc.Height);
    const std::vector<UINT32> pixels = ReadTexture(pTexture);
    return ReadPictureNumber({reinterpret_cast<const BYTE*>(pixels.data()), 4 * pixels.size()}, format, bTenBit);
}

} // namespace

std::vector<int> ReadSampleNumbers(IMediaSample* pSample, const AM_MEDIA_TYPE& type)
{
    if (const auto pTexture = GetSampleTexture(pSample))
        return {ReadTextureNumber(pTexture, type)};

    BYTE* pData = nullptr;
    const LONG length = pSample->GetActualDataLength();
    if (FAILED(pSample->GetPointer(&pData)) || !pData || length <= 0)
        return {kUnreadable};
    return ReadNumbers({pData, static_cast<size_t>(length)}, type);
}
