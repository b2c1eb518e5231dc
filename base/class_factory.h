#pragma once

#include "base/unknown.h"

#include <span>

struct AMOVIESETUP_FILTER;

// Describes one class that a DLL serves.
struct CFactoryTemplate
{
    LPCWSTR wszName;
    const CLSID* pClsid;

    // Answers an object without references, or NULL. It may answer an object together with a failure in *phr.
    CUnknown* (*pfnCreate)(IUnknown* pOuter, HRESULT* phr);

    // Optional: called when the DLL is loaded and when it is unloaded.
    void (*pfnInit)(BOOL bLoading, const CLSID* pClsid);

    // Optional: the entry for the filter mapper.
    const AMOVIESETUP_FILTER* pSetup;

    // As IClassFactory::CreateInstance.
    HRESULT CreateInstance(IUnknown* pOuter, REFIID riid, void** ppv) const;
};

class CClassFactory : public CUnknown, public IClassFactory
{
public:
    // The template is static data.
    explicit CClassFactory(const CFactoryTemplate& factoryTemplate) : m_template(factoryTemplate) {}

    DECLARE_IUNKNOWN
    STDMETHODIMP NonDelegatingQueryInterface(REFIID riid, void** ppv) override;
    STDMETHODIMP CreateInstance(IUnknown* pOuter, REFIID riid, void** ppv) override;
    STDMETHODIMP LockServer(BOOL bLock) override;

private:
    const CFactoryTemplate& m_template;
};

// The bodies of DllGetClassObject and DllCanUnloadNow.
HRESULT GetClassObject(std::span<const CFactoryTemplate> templates, REFCLSID clsid, REFIID riid, void** ppv);
HRESULT CanUnloadNow();
