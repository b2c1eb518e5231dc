#pragma once

#include "base/result.h"

#include <atomic>

// Keeps the DLL loaded while it lives.
class CBaseObject
{
public:
    explicit CBaseObject(const char* szName = nullptr) : m_szName(szName) { ++s_objectsActive; }
    CBaseObject(const CBaseObject&) = delete;
    CBaseObject& operator=(const CBaseObject&) = delete;

    // For the debugger. May be NULL.
    const char* GetObjectName() const { return m_szName; }

    static long ObjectsActive() { return s_objectsActive; }

protected:
    ~CBaseObject() { --s_objectsActive; }

private:
    static inline std::atomic<long> s_objectsActive = 0;
    const char* m_szName;
};

// What an object does for itself, whether it is aggregated or not.
struct INonDelegatingUnknown
{
    STDMETHOD(NonDelegatingQueryInterface)(REFIID riid, void** ppv) PURE;
    STDMETHOD_(ULONG, NonDelegatingAddRef)() PURE;
    STDMETHOD_(ULONG, NonDelegatingRelease)() PURE;
};

// A COM object. It starts without references and deletes itself when the last one goes.
class CUnknown : public INonDelegatingUnknown, public CBaseObject
{
public:
    explicit CUnknown(const char* szName = nullptr, IUnknown* pOuter = nullptr) : CBaseObject(szName), m_pOuter(pOuter)
    {
    }
    virtual ~CUnknown() = default;

    // Answers IUnknown. An override passes on what it does not know.
    STDMETHODIMP NonDelegatingQueryInterface(REFIID riid, void** ppv) override;
    STDMETHODIMP_(ULONG) NonDelegatingAddRef() override;
    STDMETHODIMP_(ULONG) NonDelegatingRelease() override;

    // The object's identity: the outer object when there is one.
    IUnknown* GetOwner() { return m_pOuter ? m_pOuter : &m_inner; }

private:
    class CInner final : public IUnknown
    {
    public:
        explicit CInner(CUnknown& object) : m_object(object) {}
        STDMETHODIMP QueryInterface(REFIID riid, void** ppv) override;
        STDMETHODIMP_(ULONG) AddRef() override { return m_object.NonDelegatingAddRef(); }
        STDMETHODIMP_(ULONG) Release() override { return m_object.NonDelegatingRelease(); }

    private:
        CUnknown& m_object;
    };

    IUnknown* const m_pOuter;
    CInner m_inner{*this};
    std::atomic<ULONG> m_references = 0;
};

// Hands out one face of an object with a reference: GetInterface<IPin>(this, ppv).
template <class Interface>
HRESULT GetInterface(std::type_identity_t<Interface>* pInterface, void** ppv)
{
    RETURN_IF_FAILED(SetResult(ppv, pInterface));
    pInterface->AddRef();
    return S_OK;
}

// The body of a creation function: the object that the step makes, or NULL and the reason in *phr.
template <class Step>
CUnknown* NewObject(HRESULT* phr, Step&& step)
{
    CUnknown* pObject = nullptr;
    SetIfGiven(phr, NoThrow(
                        [&]
                        {
                            pObject = step();
                            return S_OK;
                        }));
    return pObject;
}

// Goes into each class that adds COM interfaces to a CUnknown.
#define DECLARE_IUNKNOWN                                                                                               \
    STDMETHODIMP QueryInterface(REFIID riid, void** ppv) override                                                      \
    {                                                                                                                  \
        return GetOwner()->QueryInterface(riid, ppv);                                                                  \
    }                                                                                                                  \
    STDMETHODIMP_(ULONG) AddRef() override                                                                             \
    {                                                                                                                  \
        return GetOwner()->AddRef();                                                                                   \
    }                                                                                                                  \
    STDMETHODIMP_(ULONG) Release() override                                                                            \
    {                                                                                                                  \
        return GetOwner()->Release();                                                                                  \
    }
