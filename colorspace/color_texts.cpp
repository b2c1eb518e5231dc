/*
 * Turns colour values into words and formats lines of text. The lookups share TextOf, which counts
 * names from 1, so each list must keep the order of its enumeration. The words are string literals
 * and stay valid after the list itself is gone.
 */
#include "colorspace/color_texts.h"

#include <cstdarg>
#include <cwchar>

namespace
{

constexpr size_t kLineLimit = 260;

// The names are those of the values from 1 up.
template <class Enum>
const wchar_t* TextOf(Enum value, std::initializer_list<const wchar_t*> names)
{
    const auto index = static_cast<UINT32>(value);
    if (index == 0)
        return L"Unknown";
    // In the list for bit depths, 3 gives index 2, "16", and 4 is past the end and gives
    // "Undefined".
    return index <= names.size() ? names.begin()[index - 1] : L"Undefined";
}

} // namespace

const wchar_t* BitDepthToText(NOX_BitDepth bitDepth)
{
    return TextOf(bitDepth, {L"8", L"10", L"16"});
}

const wchar_t* FormatToText(NOX_PixelFormat format)
{
    return TextOf(format, {L"P010", L"RGB32", L"YUY2", L"NV12", L"Y210", L"R10G10B10A2", L"R16G16B16A16"});
}

const wchar_t* RangeToText(NOX_Range range)
{
    return TextOf(range, {L"Full", L"16-235"});
}

const wchar_t* MatrixToText(NOX_Matrix matrix)
{
    return TextOf(matrix, {L"BT601", L"BT709", L"BT2020"});
}

const wchar_t* TransferToText(NOX_Transfer transfer)
{
    return TextOf(transfer, {L"ITU-R BT.709", L"PQ", L"HLG", L"ITU-R BT.2020"});
}

const wchar_t* PrimariesToText(NOX_Primaries primaries)
{
    return TextOf(primaries, {L"Custom", L"BT601 PAL", L"BT601 NTSC", L"BT709", L"BT2020", L"DCI-P3"});
}

const wchar_t* MasteringPrimariesToText(NOX_Primaries primaries)
{
    return PrimariesToText(primaries);
}

std::wstring FormatLine(const wchar_t* wszFormat, ...)
{
    wchar_t wszLine[kLineLimit] = {}; // A line that is cut gets no terminator of its own.
    va_list arguments;
    va_start(arguments, wszFormat);
    // Writes at most 259 characters, so the last element keeps its zero from the initialisation
    // and ends a line that was cut.
    _vsnwprintf(wszLine, kLineLimit - 1, wszFormat, arguments);
    va_end(arguments);
    return wszLine;
}
