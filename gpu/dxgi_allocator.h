#pragma once

#include "base/allocator.h"
#include "gpu/dxgi_res_manager.h"
#include "gpu/surface_buffer_loader.h"
#include "outside/memory_manager.h"

#include <memory>

// Hands out textures that the host's memory manager makes at Commit, after the resource manager's surface description.
// It keeps them until the properties change or it is destroyed. A renderer may keep it longer than the filter lives.
class CMemDXGIAllocator final : public CBaseAllocator
{
public:
    CMemDXGIAllocator(CComPtr<CDXGIResManager> pResources, std::shared_ptr<CMFSurfaceBufferLoader> pLoader,
                      INOXMemMgr* pManager);
    ~CMemDXGIAllocator() override { FreeAllSamples(); }

protected:
    HRESULT Alloc() override;

private:
    void FreeAllSamples();
    HRESULT AddTextureSample(INOXMemMgr3& manager, const DXGISurfaceDesc& surface);

    INOXMemMgr* const m_pManager;
    const CComPtr<CDXGIResManager> m_pResources;
    const std::shared_ptr<CMFSurfaceBufferLoader> m_pLoader;
};

// A CMemDXGIAllocator with a reference for the caller. E_FAIL without a device; E_UNEXPECTED without a memory manager
// and for NV12 surfaces.
HRESULT CreateTextureAllocator(CDXGIResManager* pResources, std::shared_ptr<CMFSurfaceBufferLoader> pLoader,
                               INOXMemMgr* pManager, IMemAllocator** ppAllocator);
