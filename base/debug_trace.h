#pragma once

// Send a printf-style message to the debugger. In the wide format, a wide text is %ls.
void DebugTraceA(const char* szFormat, ...);
void DebugTraceW(const wchar_t* wszFormat, ...);
