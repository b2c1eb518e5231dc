/*
 * Reads and writes the extension block of a colour record as HDR10 metadata. The base class owns
 * the block and the constructor fixes its size; the getters and setters reach it through
 * GetMetadata and keep no copy.
 */
#pragma once

#include "colorspace/color_space.h"

// A description whose extension data tells of the mastering display.
class NOX_ColorSpaceHDR10 : public NOX_ColorSpace
{
public:
    NOX_ColorSpaceHDR10() : NOX_ColorSpace(NOX_ExtensionKind::HDR10, sizeof(NOX_HDR10Metadata)) {}

    // CreateColorSpace answers an empty holder when memory runs out and CopyInto passes that on,
    // so no exception needs catching here.
    ColorSpaceHolder Clone() const override { return CopyInto(CreateColorSpace(NOX_ExtensionKind::HDR10)); }

    NOX_Primaries GetMasteringPrimaries() const override { return GetMetadata()->masteringPrimaries; }
    NOX_Chromaticity GetRed() const override { return GetMetadata()->red; }
    NOX_Chromaticity GetGreen() const override { return GetMetadata()->green; }
    NOX_Chromaticity GetBlue() const override { return GetMetadata()->blue; }
    NOX_Chromaticity GetWhitePoint() const override { return GetMetadata()->whitePoint; }
    float GetMaxLuminance() const override { return GetMetadata()->maxLuminance; }
    float GetMinLuminance() const override { return GetMetadata()->minLuminance; }
    void SetMasteringPrimaries(NOX_Primaries primaries) override { GetMetadata()->masteringPrimaries = primaries; }
    void SetRed(NOX_Chromaticity point) override { GetMetadata()->red = point; }
    void SetGreen(NOX_Chromaticity point) override { GetMetadata()->green = point; }
    void SetBlue(NOX_Chromaticity point) override { GetMetadata()->blue = point; }
    void SetWhitePoint(NOX_Chromaticity point) override { GetMetadata()->whitePoint = point; }
    void SetMinLuminance(float luminance) override { GetMetadata()->minLuminance = luminance; }
    void SetMaxLuminance(float luminance) override { GetMetadata()->maxLuminance = luminance; }

    // The kind alone decides: bit depth, primaries and transfer function are not looked at, unlike
    // in the base class.
    bool IsHDR() const override { return true; }

    std::wstring Describe() const override;
    std::wstring DescribeShort(const wchar_t* wszTag) const override;

    // The record is const but the data it points to is not, so no const_cast is needed. The
    // constructor gives the block the size of NOX_HDR10Metadata, which makes the cast valid.
    NOX_HDR10Metadata* GetMetadata() { return static_cast<NOX_HDR10Metadata*>(GetDescPtr()->extension.pData); }
    const NOX_HDR10Metadata* GetMetadata() const
    {
        return static_cast<const NOX_HDR10Metadata*>(GetDescPtr()->extension.pData);
    }
};
