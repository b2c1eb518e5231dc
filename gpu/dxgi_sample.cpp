/*
 * Hands out a texture-backed sample's Media Foundation buffer through IMFGetService. RefreshMemObj
 * makes the buffer from the memory object's texture, or SetBuffer puts in one made elsewhere.
 * Until one of them has succeeded, GetService has nothing to give.
 */
#include "gpu/dxgi_sample.h"

CMemDXGIMediaSample::CMemDXGIMediaSample(CBaseAllocator* pAllocator, INOXMemMgr* pManager, INOXMemObj* pObject,
                                         std::shared_ptr<CMFSurfaceBufferLoader> pLoader)
    : CMemObjMediaSample("CMemDXGIMediaSample", pAllocator, pManager), m_pLoader(std::move(pLoader))
{
    if (pObject)
        (void)SetMemObj(pObject);
}

STDMETHODIMP CMemDXGIMediaSample::QueryInterface(REFIID riid, void** ppv)
{
    if (riid == IID_IMFGetService)
        return GetInterface<IMFGetService>(this, ppv);
    return CMemObjMediaSample::QueryInterface(riid, ppv);
}

STDMETHODIMP CMemDXGIMediaSample::GetService(REFGUID service, REFIID riid, void** ppv)
{
    // Clears the caller's pointer first, so that the refusals below leave NULL in it.
    RETURN_IF_FAILED(SetResult(ppv, nullptr));
    if (service != MR_BUFFER_SERVICE)
        return E_FAIL;
    if (!m_pBuffer || riid != IID_IDirect3DSurface9)
        return E_NOINTERFACE;
    return GetInterface<IMFMediaBuffer>(m_pBuffer, ppv);
}

STDMETHODIMP CMemDXGIMediaSample::RefreshMemObj()
{
    if (!GetMemObj())
        return E_INVALIDARG;
    // The loader writes to a local, so a failure returns before m_pBuffer is touched.
    CComPtr<IMFMediaBuffer> pBuffer;
    RETURN_IF_FAILED(
        m_pLoader->CreateSurfaceBuffer(static_cast<ID3D11Texture2D*>(GetMemObj()->GetPointer()), &pBuffer));
    m_pBuffer = pBuffer;
    return S_OK;
}

HRESULT CMemDXGIMediaSample::SetBuffer(IMFMediaBuffer* pBuffer, UINT32 index)
{
    if (!pBuffer)
        return E_POINTER;
    m_pBuffer = pBuffer;
    m_index = index;
    return S_OK;
}
