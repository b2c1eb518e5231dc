#pragma once

#include "base/handles.h"

#include <atomic>
#include <span>

// The first write to a fresh page is slow: a decoder that fills new frame buffers spends more time on that than on
// decoding. This takes those page faults on a thread of its own. The memory keeps its contents and may be in use.
class CPageWarmer
{
public:
    ~CPageWarmer() { Stop(); }

    // Works from the end of the memory to its start. Does nothing for a small range, or when no thread can be made.
    void Start(std::span<BYTE> memory);

    // Call it before the memory is released.
    void Stop();

private:
    static DWORD WINAPI ThreadProc(void* pWarmer);

    std::span<BYTE> m_memory;
    std::atomic<bool> m_bStop = false;
    UniqueHandle m_thread;
};
