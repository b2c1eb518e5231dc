#pragma once

#include "base/unknown.h"
#include "tests/support/outside_script.h"

#include <memory>

// While it lives, this process can create recording doubles by a CLSID. They all follow its script.
class OutsideClass
{
public:
    using Maker = CUnknown* (*)(REFCLSID clsid, IUnknown* pOuter, std::shared_ptr<OutsideScript> pScript);

    // A filter with the script's pins, which passes no samples on. It records "Connected" for each input. Its outputs
    // record "Format" from IAMStreamConfig and "Seek" from IMediaSeeking, which flushes and starts a segment.
    static CUnknown* MakeFilter(REFCLSID clsid, IUnknown* pOuter, std::shared_ptr<OutsideScript> pScript);

    // A DirectX Media Object that takes anything and offers the first type of the script's first output.
    static CUnknown* MakeMediaObject(REFCLSID clsid, IUnknown* pOuter, std::shared_ptr<OutsideScript> pScript);

    explicit OutsideClass(REFCLSID clsid = NewGuid(), Maker pMake = MakeFilter);
    OutsideClass(const OutsideClass&) = delete;
    OutsideClass& operator=(const OutsideClass&) = delete;
    ~OutsideClass();

    OutsideScript* operator->() const { return m_pScript.get(); }
    const CLSID& Clsid() const { return m_clsid; }
    CComPtr<IBaseFilter> Create() const;

    // Lets the filter mapper offer the class for that input. The registry is shared, so use a type of the test's own.
    void ListInMapper(LPCWSTR wszName, DWORD dwMerit, const AM_MEDIA_TYPE& input);

    static GUID NewGuid();

private:
    const CLSID m_clsid;
    const std::shared_ptr<OutsideScript> m_pScript = std::make_shared<OutsideScript>();
    DWORD m_dwCookie = 0;
    bool m_bListed = false;
};
