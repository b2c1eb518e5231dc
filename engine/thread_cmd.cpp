#include "engine/thread_cmd.h"

bool CThreadCmd::SetCmd(Command command)
{
    CAutoLock lock(m_lock);
    const bool bAccepted = m_bTaken || command > m_command;
    if (bAccepted)
        Post(command);
    return bAccepted;
}

bool CThreadCmd::SetFollowUp(Command command)
{
    CAutoLock lock(m_lock);
    return m_bTaken && SetCmd(command);
}

void CThreadCmd::Reset(Command first)
{
    CAutoLock lock(m_lock);
    Post(first);
}

void CThreadCmd::Post(Command command)
{
    m_command = command;
    m_dwIssuer = GetCurrentThreadId();
    m_bTaken = m_bWaiting = false;
    m_commandEvent.Set();
}

Command CThreadCmd::GetCmd()
{
    CAutoLock lock(m_lock);
    if (!m_bTaken)
        m_commandEvent.Reset();
    m_bTaken = true;
    return m_command;
}

bool CThreadCmd::IsCmd(Command command)
{
    CAutoLock lock(m_lock);
    return m_command == command;
}

Command CThreadCmd::WaitCmd()
{
    {
        CAutoLock lock(m_lock);
        m_bWaiting = m_bTaken;
    }
    Reply();
    m_commandEvent.Wait();
    return GetCmd();
}

bool CThreadCmd::IsWaiting()
{
    CAutoLock lock(m_lock);
    return m_bWaiting;
}
