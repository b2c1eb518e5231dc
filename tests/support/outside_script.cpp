/*
 * Keeps the log of calls made on test doubles and decides the answer to each, with small helpers
 * that turn values into text. One lock guards the log, so calls can be recorded on several threads
 * while a test reads a copy.
 */
#include "tests/support/outside_script.h"

#include <algorithm>

HRESULT OutsideScript::RecordText(const std::string& text)
{
    // The hook runs before the lock is taken, so one that waits does not block other threads that
    // record or read.
    if (onCall)
        onCall(text);
    CAutoLock lock(m_lock);
    m_calls.push_back(text);
    // Entries match as prefixes: "Connected" also refuses "Connected 1". A refused call has
    // already been logged by now.
    return std::ranges::any_of(refuses, [&](const auto& start) { return text.starts_with(start); }) ? kRefused : S_OK;
}

Calls OutsideScript::Seen(const std::string& start) const
{
    CAutoLock lock(m_lock);
    Calls calls = m_calls;
    std::erase_if(calls, [&](const std::string& call) { return !call.starts_with(start); });
    return calls;
}

void OutsideScript::ForgetCalls()
{
    CAutoLock lock(m_lock);
    m_calls.clear();
}

std::string Hex(DWORD value)
{
    std::ostringstream text;
    text << "0x" << std::hex << std::uppercase << value;
    return text.str();
}

std::string ColorDigits(const NOX_ColorSpaceDesc& desc)
{
    std::ostringstream text;
    text << UINT(desc.bitDepth) << UINT(desc.format) << UINT(desc.range) << UINT(desc.matrix) << UINT(desc.transfer)
         << UINT(desc.primaries);
    return text.str();
}

std::string Narrow(const std::wstring& text)
{
    return {text.begin(), text.end()};
}
