#pragma once

#include "base/allocator.h"
#include "mem_obj_sample.h"

// Owns a memory object and gives it back to its manager, which must outlive it. A derived class adds IUnknown.
class CSampleForMemObj : public IMEDIASAMPLEForMEMOBJ
{
public:
    STDMETHODIMP_(INOXMemObj*) GetMemObj() override { return m_pObject; }
    STDMETHODIMP RefreshMemObj() override { return S_OK; }
    STDMETHODIMP SetMemObj(INOXMemObj* pObject) override;
    STDMETHODIMP_(INOXMemObj*) DetachMemObj() override { return std::exchange(m_pObject, nullptr); }

protected:
    // Without an owner, objects are not given back.
    explicit CSampleForMemObj(INOXMemMgr* pOwner = nullptr, INOXMemObj* pObject = nullptr)
        : m_pOwner(pOwner), m_pObject(pObject)
    {
    }
    CSampleForMemObj(const CSampleForMemObj&) = delete;
    CSampleForMemObj& operator=(const CSampleForMemObj&) = delete;
    ~CSampleForMemObj() { ReleaseMemObj(); }

    void ReleaseMemObj();

private:
    INOXMemMgr* const m_pOwner;
    INOXMemObj* m_pObject;
};

// An allocator's sample whose buffer, size and data length come from its memory object.
class CMemObjMediaSample : public CMediaSample, public CSampleForMemObj
{
public:
    STDMETHODIMP QueryInterface(REFIID riid, void** ppv) override;
    STDMETHODIMP_(ULONG) AddRef() override { return CMediaSample::AddRef(); }
    STDMETHODIMP_(ULONG) Release() override { return CMediaSample::Release(); }

    STDMETHODIMP SetMemObj(INOXMemObj* pObject) override;

protected:
    CMemObjMediaSample(const char* szName, CBaseAllocator* pAllocator, INOXMemMgr* pOwner)
        : CMediaSample(szName, pAllocator), CSampleForMemObj(pOwner)
    {
    }
};
