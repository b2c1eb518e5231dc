#include "base/unknown.h"

STDMETHODIMP CUnknown::NonDelegatingQueryInterface(REFIID riid, void** ppv)
{
    if (riid == IID_IUnknown)
        return GetInterface<IUnknown>(&m_inner, ppv);
    RETURN_IF_FAILED(SetResult(ppv, nullptr));
    return E_NOINTERFACE;
}

STDMETHODIMP_(ULONG) CUnknown::NonDelegatingAddRef()
{
    return ++m_references;
}

STDMETHODIMP_(ULONG) CUnknown::NonDelegatingRelease()
{
    const ULONG remaining = --m_references;
    if (remaining == 0)
    {
        // The destructor may take and drop references; they must not delete the object again.
        m_references = 1;
        delete this;
    }
    return remaining;
}

STDMETHODIMP CUnknown::CInner::QueryInterface(REFIID riid, void** ppv)
{
    RETURN_IF_FAILED(SetResult(ppv, nullptr));
    return m_object.NonDelegatingQueryInterface(riid, ppv);
}
