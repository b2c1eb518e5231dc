/*
 * Builds media types for tests from a few numbers, and reports a failed build as a test failure.
 */
#include "tests/support/media_types.h"

#include <gtest/gtest.h>

CMediaType BareType(REFGUID majorType, REFGUID subtype)
{
    CMediaType type;
    type.majortype = majorType;
    type.subtype = subtype;
    return type;
}

CMediaType VideoType(REFGUID subtype, LONG width, LONG height, REFERENCE_TIME tFrame, bool bVideoInfo2)
{
    const bool bYuy2 = subtype == MEDIASUBTYPE_YUY2;
    const bool bYv12 = subtype == MEDIASUBTYPE_YV12;

    VideoFormat format;
    format.bVideoInfo2 = bVideoInfo2;
    format.tFrame = tFrame;
    format.bitmap.biWidth = width;
    format.bitmap.biHeight = height;
    // Average bits per pixel: YV12 has 8 of luma and 4 of shared chroma, which makes 12.
    format.bitmap.biBitCount = bYuy2 ? 16 : bYv12 ? 12 : subtype == MEDIASUBTYPE_RGB24 ? 24 : 32;
    // Data1 of these two subtypes is their FOURCC, which is what biCompression holds for YUV.
    format.bitmap.biCompression = bYuy2 || bYv12 ? subtype.Data1 : BI_RGB;

    CMediaType type;
    EXPECT_HRESULT_SUCCEEDED(WriteVideoFormat(type, subtype, format));
    return type;
}

CMediaType PcmType(WORD channels, DWORD samplesPerSecond, WORD bits)
{
    // Two channels of 16 bits give 2 * 16 / 8 = 4 bytes a frame, and at 44100 Hz 176,400 bytes a
    // second.
    const WORD frameSize = channels * bits / 8;
    const WAVEFORMATEX format = {
        WAVE_FORMAT_PCM, channels, samplesPerSecond, samplesPerSecond * frameSize, frameSize, bits, 0};
    CMediaType type;
    EXPECT_HRESULT_SUCCEEDED(CreateAudioMediaType(&format, &type, TRUE));
    return type;
}
