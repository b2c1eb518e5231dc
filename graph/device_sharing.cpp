// Puts the filters of the private graph, and the output pin's textures, on the host's GPU device.
#include "gpu/dxgi_allocator.h"
#include "gpu/mem_mgr_device.h"
#include "graph/enumeration.h"
#include "graph/private_graph.h"
#include "outside/memory_manager.h"

#include <d3d9.h>

#include <dxva2api.h>

namespace
{

// E_NOINTERFACE means that the target takes no device manager at all; any other code is the
// target's own answer.
HRESULT SetDeviceManagerOn(IUnknown* pManager, IBaseFilter* pTarget)
{
    const auto pAcceleration = QueryAs<INOX_HW_Acceleration>(pTarget);
    return pAcceleration ? pAcceleration->SetDeviceManager(pManager) : E_NOINTERFACE;
}

// A source that succeeds without a manager has nothing to give, which is no failure.
template <class Source, class Manager>
HRESULT GiveFrom(Source* pSource, HRESULT (STDMETHODCALLTYPE Source::*pGetManager)(Manager**), IBaseFilter* pTarget)
{
    // The getter comes in as a member pointer, so one body serves both source interfaces and both
    // manager types. S_OK with an empty manager returns S_OK and leaves the target untouched.
    CComPtr<Manager> pManager;
    const HRESULT hr = (pSource->*pGetManager)(&pManager);
    return SUCCEEDED(hr) && pManager ? SetDeviceManagerOn(pManager, pTarget) : hr;
}

// The manager type selects the interface that is asked for. Failures on either side are swallowed,
// because passing a manager on is optional.
template <class Manager>
void PassOn(INOX_HW_Acceleration* pFrom, INOX_HW_Acceleration* pTo)
{
    CComPtr<Manager> pManager;
    if (SUCCEEDED(pFrom->GetDeviceManager(__uuidof(Manager), pManager.PutVoid())))
        (void)pTo->SetDeviceManager(pManager);
}

} // namespace

bool CPrivateGraph::HasDXGIResManager() const
{
    // The local pointer keeps the manager alive, so it can be questioned after m_hostLock has been
    // let go.
    const CComPtr<CDXGIResManager> pResManager = GetOutputResManager();
    return pResManager && pResManager->HasDeviceManager();
}

// The reference is counted while the lock is held, so the result stays valid if HoldResManager
// replaces the member a moment later.
CComPtr<CDXGIResManager> CPrivateGraph::GetResManager() const
{
    CAutoLock lock(m_hostLock);
    return m_pResManager;
}

// While there is a snapshot, its manager is the answer even when it is empty. One set through
// HoldResManager shows up here only when no snapshot exists.
CComPtr<CDXGIResManager> CPrivateGraph::GetOutputResManager() const
{
    CAutoLock lock(m_hostLock);
    return m_snapshot ? m_snapshot->pResManager : m_pResManager;
}

// The one that it replaces is released after the lock.
void CPrivateGraph::HoldResManager(CComPtr<CDXGIResManager> pResManager)
{
    // The parameter outlives this local lock, so a final release, with whatever the destructor
    // does, does not run under m_hostLock.
    CAutoLock lock(m_hostLock);
    std::swap(m_pResManager, pResManager);
}

// The first provider that applies decides, and its failure does not lead on to the next. The
// memory manager counts only for D3D11. The second source interface gives its D3D9 manager in both
// cases and, for D3D11, the DXGI one after it, whose result is then the one returned. The older
// interface has only D3D9 to give.
HRESULT CPrivateGraph::GiveDeviceManager(IBaseFilter* pTarget, bool bD3D11) const
{
    if (m_settings.pMemMgr && bD3D11)
    {
        CComPtr<IMFDXGIDeviceManager> pManager;
        RETURN_IF_FAILED(GetMemMgrDXGIDeviceManager(dynamic_cast<INOXMemMgr3*>(m_settings.pMemMgr), &pManager));
        return SetDeviceManagerOn(pManager, pTarget);
    }
    if (IBKDeviceManagerSource2* const pSource = m_settings.pDeviceManagerSource2)
    {
        const HRESULT hr = GiveFrom(pSource, &IBKDeviceManagerSource2::GetD3D9DeviceManager, pTarget);
        return bD3D11 ? GiveFrom(pSource, &IBKDeviceManagerSource2::GetDXGIDeviceManager, pTarget) : hr;
    }
    if (IBKDeviceManagerSource* const pSource = m_settings.pDeviceManagerSource)
        return GiveFrom(pSource, &IBKDeviceManagerSource::GetD3D9DeviceManager, pTarget);
    return E_NOINTERFACE;
}

void CPrivateGraph::PropagateHWAccel(IBaseFilter* pTarget, IPin* pUpstreamPin)
{
    const auto pTo = QueryAs<INOX_HW_Acceleration>(pTarget);
    if (!pTo)
        return; // The upstream filter is not even looked for.
    const auto pFrom = QueryAs<INOX_HW_Acceleration>(OwnerOf(pUpstreamPin));
    if (!pFrom)
        return;
    // Each kind is tried on its own, so an upstream filter that holds just one of them still
    // passes that one on.
    PassOn<IDirect3DDeviceManager9>(pFrom, pTo);
    PassOn<IMFDXGIDeviceManager>(pFrom, pTo);
}

HRESULT CPrivateGraph::CreateDXGIAllocator(IMemAllocator** ppAllocator, int kind)
{
    // The error tells the cases apart: E_OUTOFMEMORY for surfaces, E_UNEXPECTED for an unknown
    // kind. Neither writes *ppAllocator.
    if (kind != AllocatorKind::Textures)
        return kind == AllocatorKind::Surfaces ? E_OUTOFMEMORY : E_UNEXPECTED;
    const CComPtr<CDXGIResManager> pResManager = GetOutputResManager();
    if (!pResManager)
        return E_FAIL;
    return CreateTextureAllocator(pResManager, m_pSurfaceBufferLoader, m_settings.pMemMgr, ppAllocator);
}
