/*
 * Builds full paths from the folder of the running executable, so that the working directory does
 * not matter.
 */
#include "tests/support/clips.h"

#include <cstring>

std::wstring Clip::Path() const
{
    return PathBesideProgram(L"clips\\" + std::wstring(szName, szName + std::strlen(szName)));
}

std::wstring PathBesideProgram(const std::wstring& name)
{
    std::wstring path(UNICODE_STRING_MAX_CHARS, L'\0');
    path.resize(GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size())));
    return path.substr(0, path.rfind(L'\\') + 1) + name;
}
