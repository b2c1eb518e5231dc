#pragma once

#include "base/sync.h"

// The numbers are the priorities.
enum class Command
{
    Idle,
    Work,      // Read the next segment, or deliver the next sample.
    Continue,  // Look whether there is work.
    ReadFirst, // For the segment thread: start over at the current position.
    Exit,
};

// The mailbox of one worker thread. It holds one command, which the worker repeats until another is posted.
class CThreadCmd
{
public:
    virtual ~CThreadCmd() = default;

    bool IsValid() const { return m_commandEvent.IsValid() && m_replyEvent.IsValid(); }

    // Refused while a command that is no lower waits to be taken.
    bool SetCmd(Command command);

    // For the worker itself: refused while any command waits to be taken, so that it never overrules its controller.
    bool SetFollowUp(Command command);

    // For a worker that is about to be created: replaces whatever an earlier one left.
    void Reset(Command first);

    Command GetCmd();
    bool IsCmd(Command command);

    // Waits for a command that has not been taken, and takes it.
    Command WaitCmd();

    // Sleeps until there is a command to take, at most for the given time.
    void WaitForPost(DWORD dwMilliseconds) { m_commandEvent.Wait(dwMilliseconds); }

    // Whether the worker is inside WaitCmd with nothing to take. It replies whenever it gets there.
    bool IsWaiting();

    bool WaitReply(DWORD dwMilliseconds) { return m_replyEvent.Wait(dwMilliseconds); }
    void Reply() { m_replyEvent.Set(); }

private:
    void Post(Command command);

    CCritSec m_lock; // Guards the fields below. No other lock is taken inside it.
    Command m_command = Command::Idle;
    DWORD m_dwIssuer = 0; // The posting thread, for the debugger.
    bool m_bTaken = false;
    bool m_bWaiting = false;
    CAMEvent m_commandEvent{EventReset::Manual};
    CAMEvent m_replyEvent;
};
