#pragma once

#include "base/platform.h"

// Long enough for a busy machine. Only a failing test waits this long.
constexpr DWORD kTimeLimit = 20'000;

// False when the time is up first.
template <class Condition>
bool WaitUntil(Condition condition, DWORD dwMilliseconds = kTimeLimit)
{
    const ULONGLONG deadline = GetTickCount64() + dwMilliseconds;
    while (!condition())
    {
        if (GetTickCount64() >= deadline)
            return false;
        Sleep(1);
    }
    return true;
}
