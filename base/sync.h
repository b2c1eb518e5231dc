#pragma once

#include "base/handles.h"

// A lock that its holder may take again.
class CCritSec
{
public:
    CCritSec() { InitializeCriticalSection(&m_section); }
    CCritSec(const CCritSec&) = delete;
    CCritSec& operator=(const CCritSec&) = delete;
    ~CCritSec() { DeleteCriticalSection(&m_section); }

    void Lock() { EnterCriticalSection(&m_section); }
    void Unlock() { LeaveCriticalSection(&m_section); }

private:
    friend class CCondition;

    CRITICAL_SECTION m_section;
};

class CAutoLock
{
public:
    explicit CAutoLock(CCritSec& lock) : m_lock(lock) { m_lock.Lock(); }
    CAutoLock(const CAutoLock&) = delete;
    CAutoLock& operator=(const CAutoLock&) = delete;
    ~CAutoLock() { m_lock.Unlock(); }

private:
    CCritSec& m_lock;
};

// Wakes the threads that wait for a change of the data behind a lock.
class CCondition
{
public:
    CCondition() = default;
    CCondition(const CCondition&) = delete;
    CCondition& operator=(const CCondition&) = delete;

    void WakeAll() { WakeAllConditionVariable(&m_variable); }

    // The caller holds the lock exactly once, and tests its condition again afterwards. False after the time is up.
    bool Wait(CCritSec& lock, DWORD dwMilliseconds = INFINITE)
    {
        return SleepConditionVariableCS(&m_variable, &lock.m_section, dwMilliseconds);
    }

private:
    CONDITION_VARIABLE m_variable = CONDITION_VARIABLE_INIT;
};

enum class EventReset
{
    Automatic,
    Manual,
};

// Starts unsignalled. Its owner checks IsValid before relying on it.
class CAMEvent
{
public:
    explicit CAMEvent(EventReset reset = EventReset::Automatic)
        : m_handle(CreateEventW(nullptr, reset == EventReset::Manual, FALSE, nullptr))
    {
    }

    bool IsValid() const { return m_handle != nullptr; }
    HANDLE Handle() const { return m_handle.get(); }

    void Set() { SetEvent(Handle()); }
    void Reset() { ResetEvent(Handle()); }
    bool Wait(DWORD dwMilliseconds = INFINITE)
    {
        return WaitForSingleObject(Handle(), dwMilliseconds) == WAIT_OBJECT_0;
    }

private:
    UniqueHandle m_handle;
};
