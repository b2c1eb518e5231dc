/*
 * Derives a registry key from the host executable's name, without folder or extension, and reads
 * an on/off value under it. An empty key reads as off.
 */
#include "filter/host_settings.h"

#include "base/platform.h"

#include <shlwapi.h>

std::wstring SettingsKey()
{
    wchar_t path[MAX_PATH];
    const DWORD length = GetModuleFileNameW(nullptr, path, MAX_PATH);
    // A truncated path returns the full buffer size, so MAX_PATH counts as failure.
    if (length == 0 || length >= MAX_PATH)
        return {};
    PathRemoveExtensionW(path);
    return std::wstring(L"Software\\Vantorel\\Backspin\\") + PathFindFileNameW(path);
}

bool ReadExposeGraph(const std::wstring& settingsKey)
{
    if (settingsKey.empty())
        return false;
    for (HKEY hive : {HKEY_CURRENT_USER, HKEY_LOCAL_MACHINE})
    {
        DWORD dwValue = 0, size = sizeof(dwValue);
        // A stored 0 also ends the search; the machine's hive is tried only when this read fails.
        if (RegGetValueW(hive, settingsKey.c_str(), L"ExposeGraph", RRF_RT_ANY, nullptr, &dwValue, &size) ==
            ERROR_SUCCESS)
            return dwValue != 0;
    }
    return false;
}
