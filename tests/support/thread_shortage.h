/*
 * Replaces the program's import pointer for CreateThread with a function that counts down and then
 * returns NULL, and puts the old pointer back on destruction. The count and the saved pointer are
 * static, so only one object may live at a time: a second would save the substitute as the real
 * function.
 */
#pragma once

#include "base/platform.h"

#include <atomic>

extern "C" decltype(&CreateThread) __imp_CreateThread;

// While it lives, the code linked into this program can start only so many more threads. DLLs are not affected.
class ThreadShortage
{
public:
    explicit ThreadShortage(int allowed)
    {
        s_allowed = allowed;
        s_pfnReal = Redirect(CreateIfAllowed);
    }
    ThreadShortage(const ThreadShortage&) = delete;
    ThreadShortage& operator=(const ThreadShortage&) = delete;
    ~ThreadShortage() { Redirect(s_pfnReal); }

private:
    using Function = decltype(&CreateThread);

    static Function Redirect(Function pfn)
    {
        DWORD dwProtection = 0;
        VirtualProtect(&__imp_CreateThread, sizeof(pfn), PAGE_READWRITE, &dwProtection);
        std::swap(__imp_CreateThread, pfn);
        VirtualProtect(&__imp_CreateThread, sizeof(pfn), dwProtection, &dwProtection);
        return pfn;
    }

    static HANDLE WINAPI CreateIfAllowed(SECURITY_ATTRIBUTES* pSecurity, SIZE_T stack, LPTHREAD_START_ROUTINE pfnThread,
                                         void* pArgument, DWORD dwFlags, DWORD* pdwId)
    {
        // With two allowed, the calls find 2, then 1, and the third finds 0 and fails.
        return s_allowed-- > 0 ? s_pfnReal(pSecurity, stack, pfnThread, pArgument, dwFlags, pdwId) : nullptr;
    }

    static inline std::atomic<int> s_allowed = 0;
    static inline Function s_pfnReal = nullptr;
};
