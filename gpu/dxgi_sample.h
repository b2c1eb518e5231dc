#pragma once

#include "gpu/surface_buffer_loader.h"
#include "memory/sample_for_mem_obj.h"

#include <memory>

// A sample whose memory object is a texture. GetSampleTexture shows the way to it.
class CMemDXGIMediaSample final : public CMemObjMediaSample, public IMFGetService
{
public:
    // Takes over the object, which may be NULL.
    CMemDXGIMediaSample(CBaseAllocator* pAllocator, INOXMemMgr* pManager, INOXMemObj* pObject,
                        std::shared_ptr<CMFSurfaceBufferLoader> pLoader);

    STDMETHODIMP QueryInterface(REFIID riid, void** ppv) override;
    STDMETHODIMP_(ULONG) AddRef() override { return CMediaSample::AddRef(); }
    STDMETHODIMP_(ULONG) Release() override { return CMediaSample::Release(); }

    // A texture has no CPU address.
    STDMETHODIMP GetPointer(BYTE**) override { return E_NOTIMPL; }

    // MR_BUFFER_SERVICE with IID_IDirect3DSurface9 yields the IMFMediaBuffer, which is what renderers expect.
    STDMETHODIMP GetService(REFGUID service, REFIID riid, void** ppv) override;

    // Makes a new buffer over the object's texture. After a failure the old one stays.
    STDMETHODIMP RefreshMemObj() override;

    // The index is the sample's place among those of its allocator.
    HRESULT SetBuffer(IMFMediaBuffer* pBuffer, UINT32 index);
    UINT32 GetIndex() const { return m_index; }

private:
    const std::shared_ptr<CMFSurfaceBufferLoader> m_pLoader; // Outlives the buffer, whose code it keeps loaded.
    CComPtr<IMFMediaBuffer> m_pBuffer;
    UINT32 m_index = 0;
};
