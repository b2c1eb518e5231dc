/*
 * Registers a class factory under a CLSID in this process, so that CoCreateInstance yields a
 * test's own objects. Each creation passes through the factory's function, which counts it and
 * gives the maker the shared script. The destructor takes back both the filter mapper entry and
 * the factory.
 */
#include "tests/support/outside_class.h"

#include "base/registration.h"

#include <gtest/gtest.h>

namespace
{

class Factory : public CUnknown, public IClassFactory
{
public:
    explicit Factory(std::function<CUnknown*(IUnknown*)> make) : m_make(std::move(make)) {}

    DECLARE_IUNKNOWN
    STDMETHODIMP NonDelegatingQueryInterface(REFIID riid, void** ppv) override
    {
        return riid == IID_IClassFactory ? GetInterface<IClassFactory>(this, ppv)
                                         : CUnknown::NonDelegatingQueryInterface(riid, ppv);
    }

    STDMETHODIMP CreateInstance(IUnknown* pOuter, REFIID riid, void** ppv) override
    {
        CUnknown* const pObject = m_make(pOuter);
        // This reference holds the object during the query. After the release, only the reference
        // that the query gave the caller is left from here.
        pObject->NonDelegatingAddRef();
        const HRESULT hr = pObject->NonDelegatingQueryInterface(riid, ppv);
        pObject->NonDelegatingRelease();
        return hr;
    }
    STDMETHODIMP LockServer(BOOL) override { return S_OK; }

private:
    const std::function<CUnknown*(IUnknown*)> m_make;
};

} // namespace

OutsideClass::OutsideClass(REFCLSID clsid, Maker pMake) : m_clsid(clsid)
{
    // The function reaches m_pScript through this, so it must not run once the OutsideClass is
    // gone. Objects already made hold their own share of the script.
    const CComPtr<IClassFactory> pFactory = new Factory(
        [=, this](IUnknown* pOuter)
        {
            ++m_pScript->instances;
            return pMake(m_clsid, pOuter, m_pScript);
        });
    // REGCLS_MULTIPLEUSE lets one registration serve any number of creations.
    EXPECT_EQ(CoRegisterClassObject(clsid, pFactory, CLSCTX_INPROC_SERVER, REGCLS_MULTIPLEUSE, &m_dwCookie), S_OK);
}

OutsideClass::~OutsideClass()
{
    if (m_bListed)
    {
        // The mapper's entry is in the registry and would outlast the process.
        EXPECT_HRESULT_SUCCEEDED(UnregisterFromFilterMapper({&m_clsid, nullptr, 0, {}}));
    }
    EXPECT_EQ(CoRevokeClassObject(m_dwCookie), S_OK);
}

CComPtr<IBaseFilter> OutsideClass::Create() const
{
    CComPtr<IBaseFilter> pFilter;
    EXPECT_EQ(pFilter.CoCreateInstance(m_clsid), S_OK);
    return pFilter;
}

void OutsideClass::ListInMapper(LPCWSTR wszName, DWORD dwMerit, const AM_MEDIA_TYPE& input)
{
    const AMOVIESETUP_MEDIATYPE type = {&input.majortype, &input.subtype};
    // The zeroed flags matter too: bOutput stays FALSE, which makes this an input pin.
    AMOVIESETUP_PIN pin = {};
    pin.nMediaTypes = 1;
    pin.lpMediaType = &type;
    EXPECT_HRESULT_SUCCEEDED(RegisterWithFilterMapper({&m_clsid, wszName, dwMerit, {&pin, 1}}));
    m_bListed = true;
}

GUID OutsideClass::NewGuid()
{
    GUID guid;
    EXPECT_EQ(CoCreateGuid(&guid), S_OK);
    return guid;
}
