#pragma once

#include "base/sync.h"
#include "tests/support/gpu_device.h"

#include <climits>
#include <list>
#include <optional>

// A host's memory manager, for any number of threads. It fails the test when an object comes back twice, or has not
// come back by the time that the manager is destroyed: declare it before whatever holds samples.
class FakeMemoryManager : public INOXMemMgr3
{
public:
    struct FrameRequest
    {
        MemObjFormat format = {};
        UINT32 width = 0;
        UINT32 height = 0;

        bool operator==(const FrameRequest&) const = default;
    };

    struct Record
    {
        int frames = 0;   // Made in CPU memory.
        int textures = 0; // Made on the device.
        int out = 0;      // Not yet given back.
        int refusals = 0; // Answers of E_OUTOFMEMORY.
        FrameRequest lastFrame;
        NOX_MemObjDesc lastTexture;
    };

    // Without a device it makes no textures and has no device manager.
    explicit FakeMemoryManager(std::optional<GpuDevice> device = std::nullopt);
    ~FakeMemoryManager();

    // While it is dry, or this many objects are out, it answers E_OUTOFMEMORY.
    void SetDry(bool bDry);
    void SetPoolSize(int objects);

    Record Seen();

    STDMETHODIMP CreateMemObj(INOXMemObj** ppObject, UINT32, MemObjFormat format, UINT32 width, UINT32 height, UINT32,
                              UINT32) override;
    STDMETHODIMP ReleaseMemObj(INOXMemObj** ppObject) override;
    STDMETHODIMP Initialize(const NOX_MemMgrInitSetting*) override { return m_device ? S_OK : E_FAIL; }
    STDMETHODIMP ResetDevice() override { return S_OK; }
    STDMETHODIMP GetDXGIDeviceManager(IMFDXGIDeviceManager** ppManager, UINT32) override;
    STDMETHODIMP GetD3D11Device(ID3D11Device** ppDevice, UINT32) override;
    STDMETHODIMP CreateMemObjEx(INOXMemObj** ppObject, MemObjKind kind, const NOX_MemObjDesc* pDesc) override;

private:
    struct Object;

    bool Refuses();
    INOXMemObj* HandOut(Object object);

    const std::optional<GpuDevice> m_device;
    CCritSec m_lock;
    std::list<Object> m_objects; // Emptied but kept when they come back, so that no address is used twice.
    Record m_record;
    bool m_bDry = false;
    int m_poolSize = INT_MAX;
};

// A manager of the first version, which has only CPU memory.
struct OlderMemoryManager : INOXMemMgr
{
    STDMETHODIMP CreateMemObj(INOXMemObj** ppObject, UINT32, MemObjFormat format, UINT32 width, UINT32 height, UINT32,
                              UINT32) override
    {
        return pool.CreateMemObj(ppObject, 0, format, width, height, 0, 0);
    }
    STDMETHODIMP ReleaseMemObj(INOXMemObj** ppObject) override { return pool.ReleaseMemObj(ppObject); }

    FakeMemoryManager pool;
};
