#pragma once

#include "engine/thread_cmd.h"

#include <atomic>

// A thread and its mailbox. One controller at a time starts it and waits for it.
class CWorker
{
public:
    // False when the thread cannot be made.
    bool Start(LPTHREAD_START_ROUTINE pfnThread, void* pArgument, Command first)
    {
        mailbox.Reset(first);
        if (mailbox.IsValid())
            m_thread.reset(CreateThread(nullptr, 0, pfnThread, pArgument, 0, nullptr));
        return m_bExists = m_thread != nullptr;
    }

    bool Exists() const { return m_bExists; }

    // The thread's body: performs one command after another until it is told to exit.
    template <class Perform>
    void Serve(Perform perform)
    {
        const CMultithreadedApartment apartment;
        for (Command command = mailbox.GetCmd(); command != Command::Exit;)
        {
            if (command != Command::Idle)
                perform(command);
            command = command == Command::Idle ? mailbox.WaitCmd() : mailbox.GetCmd();
        }
    }

    // Both repeat the command and the interruption, as the thread may be just about to block when they come.
    template <class Interrupt>
    void WaitUntilIdle(Interrupt interrupt)
    {
        while (Exists() && !mailbox.IsWaiting())
        {
            mailbox.SetCmd(Command::Idle);
            interrupt();
            mailbox.WaitReply(kRepeatMilliseconds);
        }
    }

    template <class Interrupt>
    void WaitUntilGone(Interrupt interrupt)
    {
        if (!Exists())
            return;
        SetThreadPriority(m_thread.get(), THREAD_PRIORITY_HIGHEST);
        do
        {
            mailbox.SetCmd(Command::Exit);
            interrupt();
        } while (WaitForSingleObject(m_thread.get(), kRepeatMilliseconds) == WAIT_TIMEOUT);
        m_thread.reset();
        m_bExists = false;
    }

    static constexpr DWORD kRepeatMilliseconds = 10;

    CThreadCmd mailbox;

private:
    UniqueHandle m_thread;
    std::atomic<bool> m_bExists = false;
};
