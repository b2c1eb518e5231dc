/*
 * Loads the built DLL from the test program's folder and calls its exports directly, so that a
 * filter can be made without the registry. Each instance has its own load of the module, and a
 * shared count tells the last one to check for living objects.
 */
#include "tests/support/backspin_dll.h"

#include "backspin.h"
#include "tests/support/clips.h"

#include <atomic>
#include <gtest/gtest.h>

namespace
{

std::atomic<int> g_holders = 0;

} // namespace

BackspinDll::BackspinDll() : m_hModule(LoadLibraryW(Path().c_str()))
{
    if (!m_hModule)
        throw std::runtime_error("backspin.dll could not be loaded");
    // A constructor that throws runs no destructor, so only successful loads are counted.
    ++g_holders;
}

BackspinDll::~BackspinDll()
{
    // The question must come before FreeLibrary, as the DLL itself answers it. If objects live on,
    // this load is kept, because their code is in the module.
    if (--g_holders == 0 && CanUnloadNow() != S_OK)
        ADD_FAILURE() << "objects of the DLL were left alive";
    else
        FreeLibrary(m_hModule);
}

std::wstring BackspinDll::Path()
{
    return PathBesideProgram(L"backspin.dll");
}

HRESULT BackspinDll::GetClassObject(REFCLSID clsid, CComPtr<IClassFactory>& pFactory) const
{
    return Export<decltype(DllGetClassObject)>("DllGetClassObject")(clsid, IID_IClassFactory, pFactory.PutVoid());
}

HRESULT BackspinDll::CanUnloadNow() const
{
    return Export<decltype(DllCanUnloadNow)>("DllCanUnloadNow")();
}

CComPtr<IBaseFilter> BackspinDll::CreateFilter() const
{
    CComPtr<IClassFactory> pFactory;
    CComPtr<IBaseFilter> pFilter;
    if (FAILED(GetClassObject(CLSID_Backspin, pFactory)) ||
        FAILED(pFactory->CreateInstance(nullptr, IID_IBaseFilter, pFilter.PutVoid())))
        throw std::runtime_error("the filter could not be created");
    return pFilter;
}
