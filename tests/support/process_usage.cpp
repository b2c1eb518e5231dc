/*
 * Measures what the current process uses: threads, handles, memory and processor time. Each call
 * takes a fresh reading and keeps no state, so a test compares two readings.
 */
#include "tests/support/process_usage.h"

#include "base/handles.h"

#include <psapi.h>
#include <tlhelp32.h>

namespace
{

int CountThreads()
{
    // A thread snapshot covers the whole system whatever process ID is passed, hence the
    // comparison of owners below.
    const UniqueHandle snapshot(CreateToolhelp32Snapshot(TH32CS_SNAPTHREAD, 0));
    THREADENTRY32 entry = {};
    // Thread32First fails unless the size is filled in beforehand.
    entry.dwSize = sizeof(entry);
    int count = 0;
    for (BOOL bMore = Thread32First(snapshot.get(), &entry); bMore; bMore = Thread32Next(snapshot.get(), &entry))
        count += entry.th32OwnerProcessID == GetCurrentProcessId();
    return count;
}

// Wine's GetProcessHandleCount answers 0. Handles are small multiples of four, so each can be tried.
int CountHandles()
{
    constexpr UINT_PTR kHighest = 0x40000;
    int count = 0;
    // This tries 0x40000 / 4 = 65536 values, and a handle above the limit is not counted.
    for (UINT_PTR value = 4; value <= kHighest; value += 4)
    {
        DWORD dwFlags;
        count += GetHandleInformation(reinterpret_cast<HANDLE>(value), &dwFlags) != FALSE;
    }
    return count;
}

double Seconds(FILETIME time)
{
    // FILETIME counts units of 100 ns in two halves, so a high part of 1 alone is 4294967296
    // units, about 429.5 seconds.
    return (UINT64{time.dwHighDateTime} << 32 | time.dwLowDateTime) / double(kUnitsPerSecond);
}

} // namespace

double ProcessorSeconds()
{
    FILETIME created, ended, kernel, user;
    GetProcessTimes(GetCurrentProcess(), &created, &ended, &kernel, &user);
    return Seconds(kernel) + Seconds(user);
}

ProcessUsage ProcessUsage::Now()
{
    constexpr double kMegabyte = 1e6;
    PROCESS_MEMORY_COUNTERS memory = {};
    GetProcessMemoryInfo(GetCurrentProcess(), &memory, sizeof(memory));
    return {CountThreads(), CountHandles(), memory.WorkingSetSize / kMegabyte, memory.PeakWorkingSetSize / kMegabyte};
}
