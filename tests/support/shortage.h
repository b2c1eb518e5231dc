#pragma once

#include "base/platform.h"

#include <atomic>

extern "C" decltype(&CreateThread) __imp_CreateThread;
extern "C" decltype(&VirtualAlloc) __imp_VirtualAlloc;

template <auto& rpfnImport, class Function = std::remove_reference_t<decltype(rpfnImport)>>
class Shortage;

// While it lives, the code linked into this program gets only so many more of what the import hands out; after that
// the import answers NULL. DLLs are not affected.
template <auto& rpfnImport, class Result, class... Arguments>
class Shortage<rpfnImport, Result(WINAPI*)(Arguments...)>
{
public:
    explicit Shortage(int allowed)
    {
        s_allowed = allowed;
        s_pfnReal = Redirect(IfAllowed);
    }
    Shortage(const Shortage&) = delete;
    Shortage& operator=(const Shortage&) = delete;
    ~Shortage() { Redirect(s_pfnReal); }

private:
    using Function = Result(WINAPI*)(Arguments...);

    static Function Redirect(Function pfn)
    {
        DWORD dwProtection = 0;
        VirtualProtect(&rpfnImport, sizeof(pfn), PAGE_READWRITE, &dwProtection);
        std::swap(rpfnImport, pfn);
        VirtualProtect(&rpfnImport, sizeof(pfn), dwProtection, &dwProtection);
        return pfn;
    }

    static Result WINAPI IfAllowed(Arguments... arguments)
    {
        return s_allowed-- > 0 ? s_pfnReal(arguments...) : nullptr;
    }

    static inline std::atomic<int> s_allowed = 0;
    static inline Function s_pfnReal = nullptr;
};

using ThreadShortage = Shortage<__imp_CreateThread>;
using MemoryShortage = Shortage<__imp_VirtualAlloc>; // Reserved or committed.
