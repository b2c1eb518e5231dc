/*
 * Reads back the number drawn in a picture as vertical stripes, or held in each PCM frame, and
 * folds lists of numbers into short text. ReadNumbers chooses the reader by the media type.
 * Picture hides pixel format and row order, so the decoding sees only shades, counted from the top
 * row. What does not fit the pattern becomes kUnreadable.
 */
#include "tests/support/numbers.h"

namespace
{

constexpr int kStripes = 12;
constexpr int kBands = 3;
constexpr int kBlurredRows = 2; // At the edges of a band.
constexpr int kChannelStep = 1000;

enum class Shade
{
    Black,
    Grey,
    White,
};

class Picture
{
public:
    Picture(std::span<const BYTE> data, const VideoFormat& format, bool bTenBit)
        : width(format.source.right ? format.source.right : format.bitmap.biWidth), height(format.AbsoluteHeight()),
          m_data(data), m_stride(BitmapStride(format.bitmap.biWidth, format.bitmap.biBitCount)),
          m_bRgb(format.bitmap.biBitCount == 32), m_bBottomUp(m_bRgb && format.bitmap.biHeight > 0), m_bTenBit(bTenBit)
    {
    }

    // ShadeAt does no bounds check of its own, so this has to hold before it is called.
    bool IsWhole() const { return m_data.size() >= m_stride * height; }

    // Judges by green, or by luma.
    Shade ShadeAt(int stripe, int y) const
    {
        // The middle of the stripe: at width 640, stripe 0 is read at 640 / 24 = 26 and stripe 11
        // at 23 * 640 / 24 = 613.
        const int x = (2 * stripe + 1) * width / (2 * kStripes);
        // Green is the second byte of a 32-bit pixel, and luma is each even byte of YUY2.
        const size_t at = (m_bBottomUp ? height - 1 - y : y) * m_stride + (m_bRgb ? 4 * x + 1 : 2 * x);
        // Ten-bit green fills bits 10 to 19 of the pixel, and this takes its upper eight. Green
        // 512 has only bit 19 set, so the second byte read is 8 and the level is 8 << 4 = 128.
        const BYTE level = m_bTenBit ? m_data[at] >> 4 | m_data[at + 1] << 4 : m_data[at];
        return level < 80 ? Shade::Black : level < 176 ? Shade::Grey : Shade::White;
    }

    bool StripeHasShade(int stripe, int band, Shade shade) const
    {
        // At height 480 the middle band is checked from row 162 to row 317.
        for (int y = band * height / kBands + kBlurredRows; y < (band + 1) * height / kBands - kBlurredRows; ++y)
        {
            if (ShadeAt(stripe, y) != shade)
                return false;
        }
        return true;
    }

    const int width;
    const int height;

private:
    const std::span<const BYTE> m_data;
    const size_t m_stride;
    const bool m_bRgb;
    const bool m_bBottomUp;
    const bool m_bTenBit;
};

int ReadSoundIndex(const BYTE* pFrame, const WAVEFORMATEX& format)
{
    if (format.wBitsPerSample == 8)
        return *pFrame;
    if (format.wBitsPerSample != 16 || format.nChannels < 2)
        return kUnreadable;

    // Flipping the top bit turns a signed little-endian sample into an unsigned one: -32768
    // becomes 0, and 0 becomes 32768.
    const auto value = [&](int channel) { return pFrame[2 * channel] | (pFrame[2 * channel + 1] ^ 0x80) << 8; };
    // Channel 0 has the low 16 bits and channel 1 the high ones, so 65537 is 1 in both. Plain
    // silence is 32768 in both, which makes the index negative and thus unreadable.
    const int index = value(0) | value(1) << 16;
    for (int channel = 2; channel < format.nChannels; ++channel)
    {
        // Further channels repeat channel 0 with an offset: if that is 65000, channel 2 must be
        // 67000 - 65536 = 1464.
        if (value(channel) != (value(0) + kChannelStep * channel) % 0x10000)
            return kUnreadable;
    }
    return index < 0 ? kUnreadable : index;
}

} // namespace

int ReadPictureNumber(std::span<const BYTE> data, const VideoFormat& format, bool bTenBit)
{
    const Picture picture(data, format, bTenBit);
    if (!picture.IsWhole())
        return kUnreadable;

    int number = 0;
    for (int stripe = 0; stripe < kStripes; ++stripe)
    {
        // A set bit is white over black, a clear one black over white, and the lowest band is grey
        // either way. Stripe 0 is the lowest bit, so number 5 has white tops in stripes 0 and 2. A
        // flipped picture has grey on top and fails.
        const bool bSet = picture.StripeHasShade(stripe, 0, Shade::White);
        if (!picture.StripeHasShade(stripe, bSet ? 1 : 0, Shade::Black) ||
            !picture.StripeHasShade(stripe, bSet ? 0 : 1, Shade::White) ||
            !picture.StripeHasShade(stripe, 2, Shade::Grey))
            return kUnreadable;
        number |= bSet << stripe;
    }
    return number;
}

std::vector<int> ReadNumbers(std::span<const BYTE> data, const AM_MEDIA_TYPE& type)
{
    if (const auto format = ReadVideoFormat(type))
        return {ReadPictureNumber(data, *format, type.subtype == MEDIASUBTYPE_A2B10G10R10)};

    const auto* pFormat = FormatBlockAs<WAVEFORMATEX>(type);
    if (type.formattype != FORMAT_WaveFormatEx || !pFormat || data.size() % pFormat->nBlockAlign != 0)
        return {kUnreadable};
    std::vector<int> numbers;
    for (size_t offset = 0; offset < data.size(); offset += pFormat->nBlockAlign)
        numbers.push_back(ReadSoundIndex(&data[offset], *pFormat));
    return numbers;
}

std::string Runs(const std::vector<int>& numbers)
{
    std::string text;
    for (size_t first = 0, last = 0; first < numbers.size(); first = ++last)
    {
        // The first two numbers fix the direction. For 50 50 48 47 the step is -1, the second 50
        // is not 49, and so the text is "50 50 48..47".
        const int step = first + 1 < numbers.size() && numbers[first + 1] > numbers[first] ? 1 : -1;
        while (last + 1 < numbers.size() && numbers[last + 1] - step == numbers[last])
            ++last;
        text += (first ? " " : "") + RunOf(numbers[first], numbers[last]);
    }
    return text;
}

std::string RunOf(int first, int last)
{
    return first == last ? std::to_string(first) : std::to_string(first) + ".." + std::to_string(last);
}
