/*
 * Touches a buffer once every 4096 bytes on a second thread; Start hands the range over in
 * m_memory, and Stop ends and joins that thread.
 */
#include "memory/page_warmer.h"

namespace
{

constexpr size_t kPageSize = 4096;
constexpr size_t kLeastWorthAThread = 8 << 20;

} // namespace

void CPageWarmer::Start(std::span<BYTE> memory)
{
    // A running thread reads m_memory, so it has to end before that changes.
    Stop();
    m_memory = memory;
    m_bStop = false;
    if (memory.size() >= kLeastWorthAThread)
        m_thread.reset(CreateThread(nullptr, 0, ThreadProc, this, 0, nullptr));
}

void CPageWarmer::Stop()
{
    m_bStop = true;
    if (const UniqueHandle thread = std::move(m_thread))
        WaitForSingleObject(thread.get(), INFINITE);
}

DWORD WINAPI CPageWarmer::ThreadProc(void* pWarmer)
{
    const auto& warmer = *static_cast<CPageWarmer*>(pWarmer);
    // A range of 8 << 20 bytes takes 2048 steps; a rest under 4096 bytes at the start stays
    // untouched.
    for (size_t left = warmer.m_memory.size(); left >= kPageSize && !warmer.m_bStop; left -= kPageSize)
    {
        // A write that changes nothing, and cannot undo another thread's.
        BYTE zero = 0;
        std::atomic_ref(warmer.m_memory[left - 1]).compare_exchange_strong(zero, 0);
    }
    return 0;
}
