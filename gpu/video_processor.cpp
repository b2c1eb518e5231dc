/*
 * Asks a Direct3D 11 video processor enumerator about formats and deinterlacing, and fills in a
 * colour space for the processor. CheckVideoProcessorFormats makes its own enumerator from the
 * sizes of the two surfaces, while FindBobRateConversionIndex searches one that the caller
 * supplies.
 */
#include "gpu/video_processor.h"

#include "base/com_ptr.h"
#include "base/result.h"

namespace
{

// About 29.97 frames per second.
constexpr DXGI_RATIONAL kNtscFrameRate = {30000, 1001};

HRESULT RequireFormat(ID3D11VideoProcessorEnumerator* pEnumerator, DXGI_FORMAT format,
                      D3D11_VIDEO_PROCESSOR_FORMAT_SUPPORT use)
{
    UINT support = 0;
    // The query can succeed and still report no support, so the flag for the wanted direction is
    // tested as well. A failed query and a missing flag give the same answer.
    const bool bSupported = SUCCEEDED(pEnumerator->CheckVideoProcessorFormat(format, &support)) && (support & use);
    return bSupported ? S_OK : VFW_E_TYPE_NOT_ACCEPTED;
}

} // namespace

// Both descriptions are read without a check and must not be NULL. Errors from the device come
// back as they are, so VFW_E_TYPE_NOT_ACCEPTED isn't the only failure to expect.
HRESULT CheckVideoProcessorFormats(ID3D11Device* pDevice, const DXGISurfaceDesc* pInput, const DXGISurfaceDesc* pOutput)
{
    if (!pDevice)
        return E_NOINTERFACE;
    CComPtr<ID3D11VideoDevice> pVideoDevice;
    RETURN_IF_FAILED(pDevice->QueryInterface(__uuidof(ID3D11VideoDevice), pVideoDevice.PutVoid()));

    // The enumerator answers for this content: interlaced, top field first, with the same rate in
    // and out.
    const D3D11_VIDEO_PROCESSOR_CONTENT_DESC content = {.InputFrameFormat =
                                                            D3D11_VIDEO_FRAME_FORMAT_INTERLACED_TOP_FIELD_FIRST,
                                                        .InputFrameRate = kNtscFrameRate,
                                                        .InputWidth = pInput->width,
                                                        .InputHeight = pInput->height,
                                                        .OutputFrameRate = kNtscFrameRate,
                                                        .OutputWidth = pOutput->width,
                                                        .OutputHeight = pOutput->height,
                                                        .Usage = D3D11_VIDEO_USAGE_PLAYBACK_NORMAL};
    CComPtr<ID3D11VideoProcessorEnumerator> pEnumerator;
    RETURN_IF_FAILED(pVideoDevice->CreateVideoProcessorEnumerator(&content, &pEnumerator));
    D3D11_VIDEO_PROCESSOR_CAPS caps = {};
    RETURN_IF_FAILED(pEnumerator->GetVideoProcessorCaps(&caps));

    RETURN_IF_FAILED(RequireFormat(pEnumerator, pInput->format, D3D11_VIDEO_PROCESSOR_FORMAT_SUPPORT_INPUT));
    RETURN_IF_FAILED(RequireFormat(pEnumerator, pOutput->format, D3D11_VIDEO_PROCESSOR_FORMAT_SUPPORT_OUTPUT));
    // For YUY2, B8G8R8A8 must also work as output and as input, which is what a detour through
    // such a picture takes. NV12 to YUY2 thus passes four format checks, NV12 to B8G8R8A8 two.
    if (pOutput->format != DXGI_FORMAT_YUY2)
        return S_OK;
    RETURN_IF_FAILED(
        RequireFormat(pEnumerator, DXGI_FORMAT_B8G8R8A8_UNORM, D3D11_VIDEO_PROCESSOR_FORMAT_SUPPORT_OUTPUT));
    return RequireFormat(pEnumerator, DXGI_FORMAT_B8G8R8A8_UNORM, D3D11_VIDEO_PROCESSOR_FORMAT_SUPPORT_INPUT);
}

// After E_FAIL the index reads 0, which is also a valid index, so callers must go by the result.
HRESULT FindBobRateConversionIndex(UINT32* pIndex, ID3D11VideoProcessorEnumerator* pEnumerator)
{
    if (!pIndex || !pEnumerator)
        return E_INVALIDARG;
    *pIndex = 0;
    D3D11_VIDEO_PROCESSOR_CAPS caps = {};
    RETURN_IF_FAILED(pEnumerator->GetVideoProcessorCaps(&caps));
    for (UINT32 index = 0; index < caps.RateConversionCapsCount; ++index)
    {
        D3D11_VIDEO_PROCESSOR_RATE_CONVERSION_CAPS conversion = {};
        // An entry that can't be read ends the search, even if a later one could bob.
        RETURN_IF_FAILED(pEnumerator->GetVideoProcessorRateConversionCaps(index, &conversion));
        if (conversion.ProcessorCaps & D3D11_VIDEO_PROCESSOR_PROCESSOR_CAPS_DEINTERLACE_BOB)
            return SetResult(pIndex, index);
    }
    return E_FAIL;
}

// Only the matrix has an effect; the other three arguments are ignored.
D3D11_VIDEO_PROCESSOR_COLOR_SPACE MakeVideoProcessorColorSpace(UINT32, UINT32 matrix, UINT32, UINT32)
{
    // The fields left at zero mean playback and full-range RGB.
    D3D11_VIDEO_PROCESSOR_COLOR_SPACE colorSpace = {};
    colorSpace.YCbCr_Matrix = matrix == 1;
    return colorSpace;
}
