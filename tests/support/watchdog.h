#pragma once

#include "base/sync.h"
#include "tests/support/waiting.h"

#include <cstdio>
#include <thread>

// The time limit for calls that have none of their own: ends the program unless it is destroyed in time.
class Watchdog
{
public:
    ~Watchdog()
    {
        m_done.Set();
        m_thread.join();
    }

private:
    void Watch()
    {
        if (m_done.Wait(3 * kTimeLimit))
            return;
        std::puts("The test hangs.");
        std::fflush(stdout);
        ExitProcess(1);
    }

    CAMEvent m_done;
    std::thread m_thread{[this] { Watch(); }};
};
