#pragma once

#include "base/platform.h"

// A name or path in the system's code page, as COM wants it.
class WideName
{
public:
    explicit WideName(const char* szName)
        : m_bValid(szName && MultiByteToWideChar(CP_ACP, 0, szName, -1, m_text, MAX_PATH) > 0)
    {
    }

    // NULL for no name, and for one that is too long: cut short, it would name something else.
    operator LPCWSTR() const { return m_bValid ? m_text : nullptr; }

private:
    wchar_t m_text[MAX_PATH];
    const bool m_bValid;
};
