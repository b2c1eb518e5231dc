#pragma once

#include "base/platform.h"

#include <utility>

// Keeps a library loaded.
class CModuleHandle
{
public:
    CModuleHandle() = default;
    explicit CModuleHandle(LPCWSTR wszFile) { Load(wszFile); }
    CModuleHandle(const CModuleHandle&) = delete;
    CModuleHandle& operator=(const CModuleHandle&) = delete;
    ~CModuleHandle() { Free(); }

    bool IsLoaded() const { return m_hModule != nullptr; }

    // Lets go of the held library first. NULL on failure.
    HMODULE Load(LPCWSTR wszFile)
    {
        Free();
        return m_hModule = LoadLibraryW(wszFile);
    }

    HMODULE GetOrLoad(LPCWSTR wszFile) { return m_hModule ? m_hModule : Load(wszFile); }

    // The entry is valid while the library is held.
    template <class Entry>
    bool GetProc(Entry* pEntry, LPCSTR szName) const
    {
        if (!m_hModule || !szName)
            return false;
        *pEntry = reinterpret_cast<Entry>(reinterpret_cast<void*>(GetProcAddress(m_hModule, szName)));
        return *pEntry != nullptr;
    }

    void Free()
    {
        if (const HMODULE hModule = std::exchange(m_hModule, nullptr))
            FreeLibrary(hModule);
    }

private:
    HMODULE m_hModule = nullptr;
};
