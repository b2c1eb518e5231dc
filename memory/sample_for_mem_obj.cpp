/*
 * Exchanges the memory object behind a sample: the old one goes back to the owner, then the new
 * one is stored and supplies the media sample's buffer pointer and size.
 */
#include "memory/sample_for_mem_obj.h"

STDMETHODIMP CSampleForMemObj::SetMemObj(INOXMemObj* pObject)
{
    if (!pObject)
        return E_INVALIDARG;
    // Setting the same object again must not give it back while it stays in use.
    if (pObject != m_pObject)
        ReleaseMemObj();
    m_pObject = pObject;
    return S_OK;
}

void CSampleForMemObj::ReleaseMemObj()
{
    if (m_pOwner && m_pObject)
        (void)m_pOwner->ReleaseMemObj(&m_pObject);
    m_pObject = nullptr;
}

STDMETHODIMP CMemObjMediaSample::QueryInterface(REFIID riid, void** ppv)
{
    if (riid == IID_IMEDIASAMPLEForMEMOBJ)
        return GetInterface<IMEDIASAMPLEForMEMOBJ>(this, ppv);
    return CMediaSample::QueryInterface(riid, ppv);
}

STDMETHODIMP CMemObjMediaSample::SetMemObj(INOXMemObj* pObject)
{
    RETURN_IF_FAILED(CSampleForMemObj::SetMemObj(pObject));
    return SetPointer(static_cast<BYTE*>(pObject->GetPointer()), static_cast<LONG>(pObject->GetSize()));
}
