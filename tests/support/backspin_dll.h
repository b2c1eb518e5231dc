#pragma once

#include "base/com_ptr.h"

#include <string>

// The built DLL, loaded without registration. Its last holder expects that it can be unloaded, and unloads it.
class BackspinDll
{
public:
    BackspinDll();
    BackspinDll(const BackspinDll&) = delete;
    BackspinDll& operator=(const BackspinDll&) = delete;
    ~BackspinDll();

    static std::wstring Path();
    HMODULE Module() const { return m_hModule; }

    HRESULT GetClassObject(REFCLSID clsid, CComPtr<IClassFactory>& pFactory) const;
    HRESULT CanUnloadNow() const;
    CComPtr<IBaseFilter> CreateFilter() const;

private:
    template <class Function>
    Function* Export(const char* szName) const
    {
        return reinterpret_cast<Function*>(reinterpret_cast<void*>(GetProcAddress(m_hModule, szName)));
    }

    const HMODULE m_hModule;
};
