#pragma once

#include "base/platform.h"

#include <utility>

// Holds one reference.
template <class T>
class CComPtr
{
public:
    CComPtr() = default;
    CComPtr(T* p) : m_p(p)
    {
        if (m_p)
            m_p->AddRef();
    }
    CComPtr(const CComPtr& other) : CComPtr(other.m_p) {}
    CComPtr(CComPtr&& other) noexcept : m_p(other.Detach()) {}
    ~CComPtr() { Release(); }

    CComPtr& operator=(CComPtr other) noexcept
    {
        std::swap(m_p, other.m_p);
        return *this;
    }

    operator T*() const { return m_p; }
    T* operator->() const { return m_p; }
    T* Get() const { return m_p; }

    // For an out-argument: lets go of what was held.
    T** operator&()
    {
        Release();
        return &m_p;
    }
    void** PutVoid() { return reinterpret_cast<void**>(operator&()); }

    void Release()
    {
        if (T* p = Detach())
            p->Release();
    }

    // Takes over a reference, and gives it up.
    void Attach(T* p) { *operator&() = p; }
    T* Detach() { return std::exchange(m_p, nullptr); }

    // Hands out a further reference.
    void CopyTo(T** pp) const { *pp = CComPtr(*this).Detach(); }

    HRESULT CoCreateInstance(REFCLSID clsid, DWORD dwContext = CLSCTX_INPROC_SERVER)
    {
        return ::CoCreateInstance(clsid, nullptr, dwContext, __uuidof(T), PutVoid());
    }

private:
    T* m_p = nullptr;
};

// Empty when there is no object or it lacks the interface.
template <class Interface>
CComPtr<Interface> QueryAs(IUnknown* pObject)
{
    CComPtr<Interface> pResult;
    if (pObject && FAILED(pObject->QueryInterface(__uuidof(Interface), pResult.PutVoid())))
        pResult.Detach(); // A failed query hands out no reference, whatever it wrote.
    return pResult;
}
