// Gets a Direct3D 11 device out of the host's memory manager.
#pragma once

#include "base/gpu_platform.h"
#include "outside/memory_manager.h"

BOOL IsWin8OrLater();

// Brings the manager to have a device: from Windows 8 on with a DXGI device manager if it can, the wanted one when
// that is given. pbHasDeviceManager may be NULL.
HRESULT InitMemMgrDevice(INOXMemMgr3* pManager, BOOL* pbHasDeviceManager, IMFDXGIDeviceManager* pWanted);

// Does that and hands out the device manager, or answers E_FAIL. *ppDeviceManager must be NULL beforehand.
HRESULT GetMemMgrDXGIDeviceManager(INOXMemMgr3* pManager, IMFDXGIDeviceManager** ppDeviceManager);
