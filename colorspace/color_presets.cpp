/*
 * Builds ready-made colour descriptions. Each public function hands six constants to CreatePreset,
 * which puts them in a record with an empty extension and lets CreateColorSpaceFromDesc make the
 * object. The caller owns the result and must expect an empty holder.
 */
#include "colorspace/color_space.h"

namespace
{

// The value that the 16-bit preset carries. It has no name.
constexpr NOX_Transfer kRgba16Transfer{5};

ColorSpaceHolder CreatePreset(NOX_BitDepth bitDepth, NOX_PixelFormat format, NOX_Range range, NOX_Primaries primaries,
                              NOX_Matrix matrix, NOX_Transfer transfer)
{
    // Designated initialisers have to follow the field order of the record, so primaries stands
    // last here although it comes before matrix among the parameters.
    const NOX_ColorSpaceDesc desc = {.bitDepth = bitDepth,
                                     .format = format,
                                     .range = range,
                                     .matrix = matrix,
                                     .transfer = transfer,
                                     .primaries = primaries,
                                     .extension = {}};
    return CreateColorSpaceFromDesc(&desc);
}

} // namespace

ColorSpaceHolder CreateColorSpaceYUY2BT601()
{
    return CreatePreset(NOX_BitDepth::Bits8, NOX_PixelFormat::YUY2, NOX_Range::Limited, NOX_Primaries::BT601PAL,
                        NOX_Matrix::BT601, NOX_Transfer::BT709);
}

ColorSpaceHolder CreateColorSpaceYUY2BT709()
{
    return CreatePreset(NOX_BitDepth::Bits8, NOX_PixelFormat::YUY2, NOX_Range::Limited, NOX_Primaries::BT709,
                        NOX_Matrix::BT709, NOX_Transfer::BT709);
}

ColorSpaceHolder CreateColorSpaceP010HLG()
{
    return CreatePreset(NOX_BitDepth::Bits10, NOX_PixelFormat::P010, NOX_Range::Limited, NOX_Primaries::BT2020,
                        NOX_Matrix::BT2020, NOX_Transfer::HLG);
}

ColorSpaceHolder CreateColorSpaceP010PQ()
{
    // Differs from the HLG preset only in the transfer function. Both pass NOX_ColorSpace::IsHDR
    // without any mastering data.
    return CreatePreset(NOX_BitDepth::Bits10, NOX_PixelFormat::P010, NOX_Range::Limited, NOX_Primaries::BT2020,
                        NOX_Matrix::BT2020, NOX_Transfer::PQ);
}

ColorSpaceHolder CreateColorSpaceRGBA16BT2020()
{
    // With 16 bits this fails the 10-bit test in IsHDR, and TransferToText, which has four names,
    // calls transfer 5 "Undefined".
    return CreatePreset(NOX_BitDepth::Bits16, NOX_PixelFormat::R16G16B16A16, NOX_Range::Full, NOX_Primaries::BT2020,
                        NOX_Matrix::BT2020, kRgba16Transfer);
}
