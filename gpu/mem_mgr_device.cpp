/*
 * Brings the memory manager to a state where it has a Direct3D 11 device. InitMemMgrDevice tries
 * the way with a DXGI device manager first and falls back to a device without one. Both ways ask
 * the manager for what it already has before they initialise it.
 */
#include "gpu/mem_mgr_device.h"

#include "base/com_ptr.h"
#include "base/result.h"

namespace
{

constexpr UINT32 kDeviceManagerSelector = 0xFFFFFFFF;
constexpr UINT32 kDeviceSelector = 0;

HRESULT EnsureDeviceManager(INOXMemMgr3& manager, IMFDXGIDeviceManager* pWanted)
{
    CComPtr<IMFDXGIDeviceManager> pPresent;
    if (SUCCEEDED(manager.GetDXGIDeviceManager(&pPresent, kDeviceManagerSelector)))
    {
        // Without a wanted device manager, the one already there will do. Another than the wanted
        // one is replaced below.
        if (!pPresent || !pWanted || pPresent == pWanted)
            return S_OK;
        // Gives up this reference before the reset, which also leaves pPresent empty for the fetch
        // at the end.
        pPresent.Release();
        (void)manager.ResetDevice();
    }

    const NOX_MemMgrInitSetting setting = {.kind = MemMgrInitKind::WithDeviceManager, .pDeviceManager = pWanted};
    RETURN_IF_FAILED(manager.Initialize(&setting));
    // The result tells whether a device manager is really there now. The reference itself is
    // dropped on return.
    return manager.GetDXGIDeviceManager(&pPresent, kDeviceManagerSelector);
}

HRESULT EnsureDevice(INOXMemMgr3& manager)
{
    CComPtr<ID3D11Device> pDevice;
    // Only the result counts here; the device is let go when the function ends.
    const HRESULT hr = manager.GetD3D11Device(&pDevice, kDeviceSelector);
    const NOX_MemMgrInitSetting setting = {.kind = MemMgrInitKind::WithoutDeviceManager};
    return SUCCEEDED(hr) ? hr : manager.Initialize(&setting);
}

} // namespace

BOOL IsWin8OrLater()
{
    OSVERSIONINFOEXA version = {};
    version.dwOSVersionInfoSize = sizeof(version);
    // The constant is 0x0602, so this asks for 6.2. Version 10.0 passes although its minor number
    // is below 2, because the major number is compared first.
    version.dwMajorVersion = HIBYTE(_WIN32_WINNT_WIN8);
    version.dwMinorVersion = LOBYTE(_WIN32_WINNT_WIN8);
    const DWORDLONG conditions = VerSetConditionMask(VerSetConditionMask(0, VER_MAJORVERSION, VER_GREATER_EQUAL),
                                                     VER_MINORVERSION, VER_GREATER_EQUAL);
    return VerifyVersionInfoA(&version, VER_MAJORVERSION | VER_MINORVERSION, conditions);
}

HRESULT InitMemMgrDevice(INOXMemMgr3* pManager, BOOL* pbHasDeviceManager, IMFDXGIDeviceManager* pWanted)
{
    if (!pManager)
        return E_INVALIDARG;
    // Before Windows 8, E_FAIL leads straight to the fallback below, with the flag FALSE.
    const HRESULT hr = IsWin8OrLater() ? EnsureDeviceManager(*pManager, pWanted) : E_FAIL;
    SetIfGiven(pbHasDeviceManager, SUCCEEDED(hr));
    return SUCCEEDED(hr) ? hr : EnsureDevice(*pManager);
}

HRESULT GetMemMgrDXGIDeviceManager(INOXMemMgr3* pManager, IMFDXGIDeviceManager** ppDeviceManager)
{
    // Overwriting a pointer that is already set would lose its reference.
    if (!pManager || !ppDeviceManager || *ppDeviceManager)
        return E_INVALIDARG;
    BOOL bHasDeviceManager = FALSE;
    // InitMemMgrDevice also succeeds with a device alone, so the flag has to be looked at as well.
    if (FAILED(InitMemMgrDevice(pManager, &bHasDeviceManager, nullptr)) || !bHasDeviceManager)
        return E_FAIL;

    CComPtr<IMFDXGIDeviceManager> pDeviceManager;
    const HRESULT hr = pManager->GetDXGIDeviceManager(&pDeviceManager, kDeviceManagerSelector);
    if (SUCCEEDED(hr))
        *ppDeviceManager = pDeviceManager.Detach();
    return hr;
}
