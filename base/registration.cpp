#include "base/registration.h"

#include "base/com_ptr.h"
#include "base/handles.h"

#include <string>

namespace
{

HINSTANCE g_hModule = nullptr;

HRESULT IgnoreMissing(HRESULT hr)
{
    return hr == HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND) ? S_OK : hr;
}

std::wstring ClassKey(REFCLSID clsid)
{
    wchar_t text[39];
    StringFromGUID2(clsid, text, std::size(text));
    return std::wstring(L"CLSID\\") + text;
}

HRESULT WriteText(const std::wstring& key, LPCWSTR wszValueName, const std::wstring& text)
{
    const LSTATUS status = RegSetKeyValueW(HKEY_CLASSES_ROOT, key.c_str(), wszValueName, REG_SZ, text.c_str(),
                                           (text.size() + 1) * sizeof(wchar_t));
    return HRESULT_FROM_WIN32(status);
}

HRESULT RegisterServerClass(const CFactoryTemplate& entry)
{
    std::wstring path(UNICODE_STRING_MAX_CHARS, L'\0');
    path.resize(GetModuleFileNameW(g_hModule, path.data(), path.size()));
    if (path.empty())
        return E_FAIL;

    const std::wstring classKey = ClassKey(*entry.pClsid);
    const std::wstring serverKey = classKey + L"\\InprocServer32";
    RETURN_IF_FAILED(WriteText(classKey, nullptr, entry.wszName));
    RETURN_IF_FAILED(WriteText(serverKey, nullptr, path));
    RETURN_IF_FAILED(WriteText(serverKey, L"ThreadingModel", L"Both"));
    return entry.pSetup ? RegisterWithFilterMapper(*entry.pSetup) : S_OK;
}

HRESULT UnregisterServerClass(const CFactoryTemplate& entry)
{
    const HRESULT hrMapper = entry.pSetup ? UnregisterFromFilterMapper(*entry.pSetup) : S_OK;
    const LSTATUS status = RegDeleteTreeW(HKEY_CLASSES_ROOT, ClassKey(*entry.pClsid).c_str());
    RETURN_IF_FAILED(hrMapper);
    return IgnoreMissing(HRESULT_FROM_WIN32(status));
}

} // namespace

HRESULT RegisterWithFilterMapper(const AMOVIESETUP_FILTER& setup)
{
    const CMultithreadedApartment apartment;
    CComPtr<IFilterMapper2> pMapper;
    RETURN_IF_FAILED(pMapper.CoCreateInstance(CLSID_FilterMapper2));

    REGFILTER2 record = {};
    record.dwVersion = 1;
    record.dwMerit = setup.dwMerit;
    record.cPins = setup.pins.size();
    record.rgPins = setup.pins.data();
    return pMapper->RegisterFilter(*setup.pClsid, setup.wszName, nullptr, &CLSID_LegacyAmFilterCategory, nullptr,
                                   &record);
}

HRESULT UnregisterFromFilterMapper(const AMOVIESETUP_FILTER& setup)
{
    const CMultithreadedApartment apartment;
    CComPtr<IFilterMapper2> pMapper;
    RETURN_IF_FAILED(pMapper.CoCreateInstance(CLSID_FilterMapper2));
    return IgnoreMissing(pMapper->UnregisterFilter(&CLSID_LegacyAmFilterCategory, nullptr, *setup.pClsid));
}

BOOL DllEntryPoint(std::span<const CFactoryTemplate> templates, HINSTANCE hModule, DWORD dwReason)
{
    if (dwReason != DLL_PROCESS_ATTACH && dwReason != DLL_PROCESS_DETACH)
        return TRUE;

    const bool bLoading = dwReason == DLL_PROCESS_ATTACH;
    if (bLoading)
    {
        g_hModule = hModule;
        DisableThreadLibraryCalls(hModule);
    }
    for (const CFactoryTemplate& entry : templates)
    {
        if (entry.pfnInit)
            entry.pfnInit(bLoading, entry.pClsid);
    }
    return TRUE;
}

HRESULT AMovieDllRegisterServer2(std::span<const CFactoryTemplate> templates, BOOL bRegister)
{
    return NoThrow(
        [&]
        {
            for (const CFactoryTemplate& entry : templates)
                RETURN_IF_FAILED(bRegister ? RegisterServerClass(entry) : UnregisterServerClass(entry));
            return S_OK;
        });
}
