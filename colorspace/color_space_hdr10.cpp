/*
 * Adds the mastering display to the texts of the base class, as further lines or as a tail on the
 * one line. The values come through the virtual getters, which read the extension data.
 */
#include "colorspace/color_space_hdr10.h"

#include "colorspace/color_texts.h"

std::wstring NOX_ColorSpaceHDR10::Describe() const
{
    return NOX_ColorSpace::Describe() + L"\n[HDR10 Metadata]\n" +
           FormatLine(L"- Mastering Display Primaries: %ls, Luminance: max(%f) min(%f)\n",
                      MasteringPrimariesToText(GetMasteringPrimaries()), GetMaxLuminance(), GetMinLuminance()) +
           FormatLine(L"- R(%f, %f) G(%f, %f) B(%f, %f) W(%f, %f)\n", GetRed().x, GetRed().y, GetGreen().x,
                      GetGreen().y, GetBlue().x, GetBlue().y, GetWhitePoint().x, GetWhitePoint().y);
}

std::wstring NOX_ColorSpaceHDR10::DescribeShort(const wchar_t* wszTag) const
{
    // The base text is formatted by a call of its own, so the 259 characters of FormatLine apply
    // to each part and not to the whole line.
    return NOX_ColorSpace::DescribeShort(wszTag) +
           FormatLine(L"|HDR10|MasPri:%ls|Lum(max/min):%.3f/%.3f|VP(R/G/B/W):%.3f,%.3f/%.3f,%.3f/%.3f,%.3f/%.3f,%.3f",
                      MasteringPrimariesToText(GetMasteringPrimaries()), GetMaxLuminance(), GetMinLuminance(),
                      GetRed().x, GetRed().y, GetGreen().x, GetGreen().y, GetBlue().x, GetBlue().y, GetWhitePoint().x,
                      GetWhitePoint().y);
}
