/*
 * Fills an allocator with samples that wrap textures from the host's memory manager. Alloc takes
 * the surface description from the resource manager and makes samples until the agreed buffer
 * count is reached; each gets its memory object, then a Media Foundation buffer over the same
 * texture, and then joins the free list. CreateTextureAllocator checks the device, the memory
 * manager and the format before it builds such an allocator.
 */
#include "gpu/dxgi_allocator.h"

#include "gpu/dxgi_sample.h"
#include "gpu/textures.h"

CMemDXGIAllocator::CMemDXGIAllocator(CComPtr<CDXGIResManager> pResources,
                                     std::shared_ptr<CMFSurfaceBufferLoader> pLoader, INOXMemMgr* pManager)
    : CBaseAllocator("DXGIAllocatorForMemObj"), m_pManager(pManager), m_pResources(std::move(pResources)),
      m_pLoader(std::move(pLoader))
{
}

HRESULT CMemDXGIAllocator::Alloc()
{
    const HRESULT hr = CBaseAllocator::Alloc();
    // A success code other than S_OK means that the present samples stay in use; callers see it as
    // S_OK.
    if (hr != S_OK)
        return FAILED(hr) ? hr : S_OK;
    FreeAllSamples();

    CComPtr<ID3D11Device> pDevice;
    DXGISurfaceDesc surface;
    // The device is not used further here. Asking for it ends the call before any texture is made
    // when the resource manager holds none.
    RETURN_IF_FAILED(m_pResources->GetDevice(pDevice.PutVoid()));
    RETURN_IF_FAILED(m_pResources->GetSurfaceDesc(&surface));
    auto* pManager = dynamic_cast<INOXMemMgr3*>(m_pManager);
    if (!pManager)
        return E_INVALIDARG;

    // If one of four samples fails, those made before it stay on the free list and m_bChanged is
    // not cleared. The next pass that gets this far frees them first.
    while (m_samplesMade < m_properties.cBuffers)
        RETURN_IF_FAILED(AddTextureSample(*pManager, surface));
    m_bChanged = false;
    return S_OK;
}

void CMemDXGIAllocator::FreeAllSamples()
{
    CAutoLock lock(m_lock);
    DeleteFreeSamples();
}

HRESULT CMemDXGIAllocator::AddTextureSample(INOXMemMgr3& manager, const DXGISurfaceDesc& surface)
{
    // The sample comes first, so that the object has an owner on every way out.
    std::unique_ptr<CMemDXGIMediaSample> pSample(new (std::nothrow)
                                                     CMemDXGIMediaSample(this, m_pManager, nullptr, m_pLoader));
    if (!pSample)
        return E_OUTOFMEMORY;

    const NOX_MemObjDesc desc = {.texture = TextureDescFor(surface)};
    INOXMemObj* pObject = nullptr;
    RETURN_IF_FAILED(manager.CreateMemObjEx(&pObject, MemObjKind::D3D11Texture, &desc));
    if (!pObject)
        return E_FAIL;
    (void)pSample->SetMemObj(pObject);

    CComPtr<IMFMediaBuffer> pBuffer;
    RETURN_IF_FAILED(m_pLoader->CreateSurfaceBuffer(static_cast<ID3D11Texture2D*>(pObject->GetPointer()), &pBuffer));
    RETURN_IF_FAILED(pSample->SetBuffer(pBuffer, m_samplesMade));
    // From here on the free list owns the sample; until this point every early return destroys it.
    AddFreeSample(pSample.release());
    return S_OK;
}

HRESULT CreateTextureAllocator(CDXGIResManager* pResources, std::shared_ptr<CMFSurfaceBufferLoader> pLoader,
                               INOXMemMgr* pManager, IMemAllocator** ppAllocator)
{
    RETURN_IF_FAILED(SetResult(ppAllocator, nullptr));
    if (!pResources || !pResources->HasDeviceManager())
        return E_FAIL;
    DXGISurfaceDesc surface;
    RETURN_IF_FAILED(pResources->GetSurfaceDesc(&surface));
    if (!pManager || surface.format == DXGI_FORMAT_NV12)
        return E_UNEXPECTED;

    // The smart pointer takes the first reference and Detach passes it to the caller. A failed
    // allocation travels the same way as NULL and becomes E_OUTOFMEMORY.
    CComPtr<IMemAllocator> pAllocator = new (std::nothrow) CMemDXGIAllocator(pResources, std::move(pLoader), pManager);
    *ppAllocator = pAllocator.Detach();
    return *ppAllocator ? S_OK : E_OUTOFMEMORY;
}
