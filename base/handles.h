// Owners for the platform's resources.
#pragma once

#include "base/platform.h"

#include <memory>

struct HandleCloser
{
    void operator()(HANDLE handle) const { CloseHandle(handle); }
};
using UniqueHandle = std::unique_ptr<void, HandleCloser>;

struct VirtualMemoryReleaser
{
    void operator()(BYTE* p) const { VirtualFree(p, 0, MEM_RELEASE); }
};
using VirtualMemory = std::unique_ptr<BYTE, VirtualMemoryReleaser>;

// Empty on failure.
inline VirtualMemory AllocateVirtualMemory(size_t size, DWORD dwType = MEM_RESERVE | MEM_COMMIT)
{
    return VirtualMemory(static_cast<BYTE*>(VirtualAlloc(nullptr, size, dwType, PAGE_READWRITE)));
}

struct TaskMemoryFreer
{
    void operator()(void* p) const { CoTaskMemFree(p); }
};
template <class T>
using TaskMemory = std::unique_ptr<T, TaskMemoryFreer>;

// Keeps the calling thread in the multithreaded apartment.
class CMultithreadedApartment
{
public:
    CMultithreadedApartment() = default;
    CMultithreadedApartment(const CMultithreadedApartment&) = delete;
    CMultithreadedApartment& operator=(const CMultithreadedApartment&) = delete;
    ~CMultithreadedApartment()
    {
        if (m_bEntered)
            CoUninitialize();
    }

private:
    const bool m_bEntered = SUCCEEDED(CoInitializeEx(nullptr, COINIT_MULTITHREADED));
};
