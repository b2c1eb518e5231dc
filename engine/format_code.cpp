/*
 * Maps the engine's format codes to the sink's pixel types and back through one constant table,
 * searched by either column. A round trip can change the code: Ayuv asks for Yuy2, and a decoded
 * Yuy2 comes back as Yuy2. Field order is swapped here too, for playing backwards.
 */
#include "engine/format_code.h"

#include <algorithm>

namespace
{

struct FormatFacts
{
    EngineFormatCode code;
    SinkPixelType pixelType;
    UINT32 bitsPerPixel;
};

// Where two codes share a pixel type, the first is the one that it stands for.
constexpr FormatFacts kFormats[] = {
    {EngineFormatCode::None, SinkPixelType::Any, 0},
    {EngineFormatCode::Rgb32TopDown, SinkPixelType::Rgb32TopDown, 32},
    {EngineFormatCode::Rgb32BottomUp, SinkPixelType::Rgb32BottomUp, 32},
    {EngineFormatCode::Yuy2, SinkPixelType::Yuy2, 16},
    {EngineFormatCode::Ayuv, SinkPixelType::Yuy2, 32},
    {EngineFormatCode::Yv12, SinkPixelType::Yv12, 12},
    {EngineFormatCode::Rgb24, SinkPixelType::Any, 24},
    {EngineFormatCode::Packed24, SinkPixelType::Any, 24},
    {EngineFormatCode::Rgb10Bit, SinkPixelType::Rgb10Bit, 0},
};

template <class Value>
const FormatFacts& Find(Value FormatFacts::*pField, Value value)
{
    // A value without a row gets the first one, None with Any and 0 bits, so that row has to stay
    // first.
    const auto found = std::ranges::find(kFormats, value, pField);
    return found != std::end(kFormats) ? *found : kFormats[0];
}

} // namespace

UINT32 BitsPerPixel(EngineFormatCode code)
{
    return Find(&FormatFacts::code, code).bitsPerPixel;
}

SinkPixelType RequestedPixelType(EngineFormatCode code)
{
    return Find(&FormatFacts::code, code).pixelType;
}

EngineFormatCode FormatCodeOf(SinkPixelType decoded)
{
    // Any gives None, although Rgb24 and Packed24 carry it too.
    return Find(&FormatFacts::pixelType, decoded).code;
}

FieldLayout ReversedFieldLayout(SinkInterlaceMode decoded)
{
    if (decoded == SinkInterlaceMode::Progressive)
        return FieldLayout::Progressive;
    return decoded == SinkInterlaceMode::Field1First ? FieldLayout::Field2First : FieldLayout::Field1First;
}
