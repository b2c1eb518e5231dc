#include "base/debug_trace.h"

#include "base/platform.h"

#include <cstdarg>
#include <cstdio>
#include <cwchar>
#include <memory>

namespace
{

template <class Char>
void Trace(const Char* pFormat, va_list arguments, int (*pfnMeasure)(const Char*, va_list),
           int (*pfnFormat)(Char*, size_t, const Char*, va_list), void(WINAPI* pfnOutput)(const Char*))
{
    va_list measured;
    va_copy(measured, arguments);
    const int length = pfnMeasure(pFormat, measured);
    va_end(measured);

    const std::unique_ptr<Char[]> pText(length >= 0 ? new (std::nothrow) Char[length + 1]() : nullptr);
    if (pText && pfnFormat(pText.get(), length, pFormat, arguments) >= 0)
        pfnOutput(pText.get());
}

} // namespace

void DebugTraceA(const char* szFormat, ...)
{
    va_list arguments;
    va_start(arguments, szFormat);
    Trace(szFormat, arguments, _vscprintf, _vsnprintf, OutputDebugStringA);
    va_end(arguments);
}

void DebugTraceW(const wchar_t* wszFormat, ...)
{
    va_list arguments;
    va_start(arguments, wszFormat);
    Trace(wszFormat, arguments, _vscwprintf, _vsnwprintf, OutputDebugStringW);
    va_end(arguments);
}
