/*
 * Registers a class factory with COM for as long as the object lives, so that creating the class
 * in this process calls the given function. COM must be initialised on the thread first.
 */
#pragma once

#include "base/class_factory.h"
#include "base/com_ptr.h"

#include <gtest/gtest.h>

// While it lives, this process makes a class through the given function, whatever the registry says.
class ClassStandIn
{
public:
    // The template keeps the address of clsid, which must therefore outlive this object.
    ClassStandIn(REFCLSID clsid, CUnknown* (*pfnCreate)(IUnknown*, HRESULT*))
        : m_template{L"Stand-in", &clsid, pfnCreate, nullptr, nullptr}
    {
        const CComPtr<IClassFactory> pFactory = new CClassFactory(m_template);
        EXPECT_EQ(CoRegisterClassObject(clsid, pFactory, CLSCTX_INPROC_SERVER, REGCLS_MULTIPLEUSE, &m_dwCookie), S_OK);
    }
    // A copy would revoke the same cookie twice.
    ClassStandIn(const ClassStandIn&) = delete;
    ClassStandIn& operator=(const ClassStandIn&) = delete;
    ~ClassStandIn() { EXPECT_EQ(CoRevokeClassObject(m_dwCookie), S_OK); }

    static CUnknown* Refuse(IUnknown*, HRESULT* phr)
    {
        *phr = E_ACCESSDENIED;
        return nullptr;
    }

private:
    const CFactoryTemplate m_template;
    DWORD m_dwCookie = 0;
};
