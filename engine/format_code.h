#pragma once

#include "sink_interfaces.h"

enum class EngineFormatCode : UINT32
{
    None = 0,
    Rgb32TopDown = 1,
    Ayuv = 2, // Before an open: asks for YUY2.
    Yuy2 = 3,
    Yv12 = 4,
    Rgb32BottomUp = 5,
    Rgb24 = 6,
    Packed24 = 7,
    Rgb10Bit = 9,
};

enum class FieldLayout : UINT32
{
    Progressive,
    Field1First,
    Field2First,
};

constexpr bool IsRgb32(EngineFormatCode code)
{
    return code == EngineFormatCode::Rgb32TopDown || code == EngineFormatCode::Rgb32BottomUp;
}

// 0 for a format that has no system-memory form here.
UINT32 BitsPerPixel(EngineFormatCode code);

// What to ask of the sink, and what its answer means.
SinkPixelType RequestedPixelType(EngineFormatCode code);
EngineFormatCode FormatCodeOf(SinkPixelType decoded);

// Played backwards, the second field comes first.
FieldLayout ReversedFieldLayout(SinkInterlaceMode decoded);
