/*
 * Converts YUY2 and packed ten-bit pictures to 32-bit pixels. ConvertRows walks the target and
 * asks a function for each pixel. For YUY2 that is ReadYuy2, which takes off the black level,
 * followed by fixed-point or floating-point arithmetic; for ten-bit pixels it is UnpackPixel.
 * Strides are in bytes, and the caller must provide buffers that hold all the rows.
 */
#include "gpu/pixel_converters.h"

#include <algorithm>
#include <cstring>

namespace
{

// Limited range puts black at luma 16, and chroma 128 means no colour.
constexpr int kBlackLuma = 16;
constexpr int kNeutralChroma = 128;

// Less the values of black.
struct Yuv
{
    int y;
    int u;
    int v;
};

// The green weights are negative, so the terms are added throughout.
struct ChromaWeights
{
    float redV;
    float greenU;
    float greenV;
    float blueU;
};

// This is 255 / 219, which stretches luma 16 to 235 over 0 to 255.
constexpr float kLumaWeight = 1.1644f;
constexpr ChromaWeights kBT709 = {1.7927f, -0.213f, -0.5328f, 2.1125f};
constexpr ChromaWeights kBT601 = {1.596f, -0.3918f, -0.813f, 2.0172f};

template <class Number>
BYTE ToByte(Number value)
{
    // Clamps before the cast, which would turn an int of 256 into 0. The fraction of a float is
    // cut off.
    return static_cast<BYTE>(std::clamp<Number>(value, 0, 255));
}

// A row of odd width may end in the middle of a pair, before its V: the pair before it then stands in.
Yuv ReadYuy2(const BYTE* pRow, size_t x, size_t stride)
{
    // Four bytes, Y U Y V, hold two pixels. For x = 5 the pair starts at byte 8, with U at 9, this
    // pixel's Y at 10 and V at 11.
    const size_t pair = x / 2 * 4;
    // With five pixels in a stride of 10, x = 4 would need byte 11, so V comes from byte 7. A
    // first pair without V counts as neutral.
    const int v = pair + 3 < stride ? pRow[pair + 3] : pair > 0 ? pRow[pair - 1] : kNeutralChroma;
    return {pRow[2 * x] - kBlackLuma, pRow[pair + 1] - kNeutralChroma, v - kNeutralChroma};
}

// pixelAt(source row, x) gives each pixel of the target.
template <class PixelAt>
void ConvertRows(const BYTE* pSource, size_t sourceStride, BYTE* pTarget, size_t targetStride, size_t width,
                 size_t height, PixelAt pixelAt)
{
    for (size_t row = 0; row < height; ++row)
    {
        for (size_t x = 0; x < width; ++x)
        {
            // RGBQUAD lies in memory as blue, green, red and a fourth byte, which gives the target
            // its byte order.
            const RGBQUAD pixel = pixelAt(pSource + row * sourceStride, x);
            std::memcpy(pTarget + row * targetStride + x * sizeof(pixel), &pixel, sizeof(pixel));
        }
    }
}

// The weights are those of BT.601 times 4096, and the 2048 rounds.
RGBQUAD FixedPointRgb(Yuv pixel)
{
    // White has y = 219: 219 * 4768 + 2048 is 1046240, and shifted by 12 that is 255. Negative
    // sums stay negative after the shift, and ToByte lifts them to 0.
    const int luma = pixel.y * 4768 + 2048;
    return {ToByte((luma + 8265 * pixel.u) >> 12), ToByte((luma - 1602 * pixel.u - 3330 * pixel.v) >> 12),
            ToByte((luma + 6537 * pixel.v) >> 12), 255};
}

RGBQUAD FloatingPointRgb(Yuv pixel, const ChromaWeights& weights)
{
    const float luma = kLumaWeight * pixel.y;
    return {ToByte(luma + weights.blueU * pixel.u), ToByte(luma + weights.greenU * pixel.u + weights.greenV * pixel.v),
            ToByte(luma + weights.redV * pixel.v), 0};
}

RGBQUAD UnpackPixel(const BYTE* pRow, size_t x)
{
    UINT32 packed = 0;
    std::memcpy(&packed, pRow + x * sizeof(packed), sizeof(packed));
    // Red is in the lowest ten bits, then green, then blue. The shift drops a channel's two low
    // bits and the cast cuts off its neighbours, so 1023 becomes 255 and 512 becomes 128.
    const auto topBitsOf = [packed](int channel) { return static_cast<BYTE>(packed >> (10 * channel + 2)); };
    // Times 85 spreads the two alpha bits over 0, 85, 170 and 255.
    return {topBitsOf(2), topBitsOf(1), topBitsOf(0), static_cast<BYTE>((packed >> 30) * 85)};
}

} // namespace

void ConvertYUY2ToRGB32(const BYTE* pSource, UINT32 sourceWidth, UINT32 sourceHeight, UINT32 sourceStride,
                        BYTE* pTarget, UINT32 targetWidth, UINT32 targetHeight, UINT32 targetStride)
{
    if (sourceWidth != targetWidth || sourceHeight != targetHeight)
        return;
    ConvertRows(pSource, sourceStride, pTarget, targetStride, targetWidth, targetHeight,
                [&](const BYTE* pRow, size_t x) { return FixedPointRgb(ReadYuy2(pRow, x, sourceStride)); });
}

void ConvertYUY2ToBGRX(BOOL bBT709, const BYTE* pSource, BYTE* pTarget, UINT32 width, UINT32 height,
                       UINT32 sourceStride, UINT32 targetStride)
{
    const ChromaWeights& weights = bBT709 ? kBT709 : kBT601;
    // A width of 5 is converted as 4, and the last column of the target stays as it was.
    ConvertRows(pSource, sourceStride, pTarget, targetStride, width / 2 * 2, height,
                [&](const BYTE* pRow, size_t x) { return FloatingPointRgb(ReadYuy2(pRow, x, sourceStride), weights); });
}

void UnpackR10G10B10A2ToBGRA(const BYTE* pSource, BYTE* pTarget, UINT32 width, UINT32 height, UINT32 sourcePitch,
                             UINT32 targetPitch)
{
    ConvertRows(pSource, sourcePitch, pTarget, targetPitch, width, height, UnpackPixel);
}
