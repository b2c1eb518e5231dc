// The words of the colour descriptions. A value without a name is "Undefined".
#pragma once

#include "backspin.h"

#include <string>

const wchar_t* BitDepthToText(NOX_BitDepth bitDepth);
const wchar_t* FormatToText(NOX_PixelFormat format);
const wchar_t* RangeToText(NOX_Range range);
const wchar_t* MatrixToText(NOX_Matrix matrix);
const wchar_t* TransferToText(NOX_Transfer transfer);
const wchar_t* PrimariesToText(NOX_Primaries primaries);
const wchar_t* MasteringPrimariesToText(NOX_Primaries primaries);

// Formats as printf does, and cuts the result to 259 characters.
std::wstring FormatLine(const wchar_t* wszFormat, ...);
