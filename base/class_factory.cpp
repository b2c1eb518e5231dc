#include "base/class_factory.h"

#include "base/com_ptr.h"

namespace
{

std::atomic<long> g_serverLocks = 0;

} // namespace

HRESULT CFactoryTemplate::CreateInstance(IUnknown* pOuter, REFIID riid, void** ppv) const
{
    RETURN_IF_FAILED(SetResult(ppv, nullptr));

    // An outer object needs the inner unknown, or it could never release what it aggregates.
    if (pOuter && riid != IID_IUnknown)
        return E_NOINTERFACE;

    return NoThrow(
        [&]
        {
            HRESULT hr = S_OK;
            CUnknown* const pObject = pfnCreate(pOuter, &hr);
            if (!pObject)
                return FAILED(hr) ? hr : E_OUTOFMEMORY;

            // The object goes again here unless the query succeeds.
            pObject->NonDelegatingAddRef();
            if (SUCCEEDED(hr))
                hr = pObject->NonDelegatingQueryInterface(riid, ppv);
            pObject->NonDelegatingRelease();
            return hr;
        });
}

STDMETHODIMP CClassFactory::NonDelegatingQueryInterface(REFIID riid, void** ppv)
{
    if (riid == IID_IClassFactory)
        return GetInterface<IClassFactory>(this, ppv);
    return CUnknown::NonDelegatingQueryInterface(riid, ppv);
}

STDMETHODIMP CClassFactory::CreateInstance(IUnknown* pOuter, REFIID riid, void** ppv)
{
    return m_template.CreateInstance(pOuter, riid, ppv);
}

STDMETHODIMP CClassFactory::LockServer(BOOL bLock)
{
    g_serverLocks += bLock ? 1 : -1;
    return S_OK;
}

HRESULT GetClassObject(std::span<const CFactoryTemplate> templates, REFCLSID clsid, REFIID riid, void** ppv)
{
    RETURN_IF_FAILED(SetResult(ppv, nullptr));
    for (const CFactoryTemplate& entry : templates)
    {
        if (*entry.pClsid != clsid)
            continue;
        const CComPtr<IClassFactory> pFactory = new (std::nothrow) CClassFactory(entry);
        return pFactory ? pFactory->QueryInterface(riid, ppv) : E_OUTOFMEMORY;
    }
    return CLASS_E_CLASSNOTAVAILABLE;
}

HRESULT CanUnloadNow()
{
    return CBaseObject::ObjectsActive() == 0 && g_serverLocks <= 0 ? S_OK : S_FALSE;
}
