// The host's memory manager, which supplies frame memory and textures (IBackspin::SetMemMgr).
//
// These interfaces count no references, and their methods are found by position: Reserved<n> holds position n and is
// never called. A later version of an interface is reached with dynamic_cast. Calls come from several threads at once.
#pragma once

#include <windows.h>

#include <d3d11.h>

#include <cstddef>

struct IMFDXGIDeviceManager;

enum class MemObjFormat : UINT32
{
    Rgb32 = 1,
    Yuy2 = 3,
    Rgb10Bit = 15, // 2:10:10:10
};

// Every other value is a kind of CPU memory.
enum class MemObjKind : UINT32
{
    OtherGpuMemory = 3,
    D3D11Texture = 5,
};

struct NOX_MemObjDesc
{
    INT32 reserved0 = -1;
    MemObjKind kind = MemObjKind::D3D11Texture;
    INT32 reserved8 = 0;
    D3D11_TEXTURE2D_DESC texture = {};
};
static_assert(sizeof(NOX_MemObjDesc) == 56 && offsetof(NOX_MemObjDesc, texture) == 12, "shared layout");

enum class MemMgrInitKind : INT32
{
    Unset = -1,
    WithDeviceManager = 0, // The one in the record, which may be NULL.
    WithoutDeviceManager = 1,
};

struct NOX_MemMgrInitSetting
{
    MemMgrInitKind kind = MemMgrInitKind::Unset;
    IMFDXGIDeviceManager* pDeviceManager = nullptr;
    void* pReserved = nullptr;
};
static_assert(sizeof(NOX_MemMgrInitSetting) == 24 && offsetof(NOX_MemMgrInitSetting, pDeviceManager) == 8,
              "shared layout");

// One frame buffer or texture.
struct INOXMemObj
{
    virtual void STDMETHODCALLTYPE Reserved0() {}
    virtual MemObjKind STDMETHODCALLTYPE GetType() = 0;
    virtual void STDMETHODCALLTYPE Reserved2() {}
    virtual void STDMETHODCALLTYPE Reserved3() {}

    // The buffer, or the ID3D11Texture2D without a reference.
    virtual void* STDMETHODCALLTYPE GetPointer() = 0;

    // In bytes.
    virtual UINT32 STDMETHODCALLTYPE GetSize() = 0;

protected:
    ~INOXMemObj() = default;
};

// Backspin calls nothing that this version adds.
struct INOXMemObj2 : INOXMemObj
{
protected:
    ~INOXMemObj2() = default;
};

struct INOXMemMgr
{
    virtual void STDMETHODCALLTYPE Reserved0() {}

    // One frame in CPU memory. E_OUTOFMEMORY means that none is free now. The reserved arguments are 0.
    virtual HRESULT STDMETHODCALLTYPE CreateMemObj(INOXMemObj** ppObject, UINT32 reserved1, MemObjFormat format,
                                                   UINT32 width, UINT32 height, UINT32 reserved2, UINT32 reserved3) = 0;

    // Takes an object back. Each one comes back exactly once.
    virtual HRESULT STDMETHODCALLTYPE ReleaseMemObj(INOXMemObj** ppObject) = 0;

protected:
    ~INOXMemMgr() = default;
};

struct INOXMemMgr3 : INOXMemMgr
{
    virtual void STDMETHODCALLTYPE Reserved3() {}
    virtual void STDMETHODCALLTYPE Reserved4() {}
    virtual void STDMETHODCALLTYPE Reserved5() {}
    virtual void STDMETHODCALLTYPE Reserved6() {}
    virtual void STDMETHODCALLTYPE Reserved7() {}
    virtual void STDMETHODCALLTYPE Reserved8() {}
    virtual void STDMETHODCALLTYPE Reserved9() {}
    virtual void STDMETHODCALLTYPE Reserved10() {}
    virtual void STDMETHODCALLTYPE Reserved11() {}
    virtual void STDMETHODCALLTYPE Reserved12() {}
    virtual void STDMETHODCALLTYPE Reserved13() {}
    virtual void STDMETHODCALLTYPE Reserved14() {}
    virtual void STDMETHODCALLTYPE Reserved15() {}
    virtual void STDMETHODCALLTYPE Reserved16() {}
    virtual void STDMETHODCALLTYPE Reserved17() {}
    virtual void STDMETHODCALLTYPE Reserved18() {}
    virtual void STDMETHODCALLTYPE Reserved19() {}
    virtual void STDMETHODCALLTYPE Reserved20() {}

    // Gives the manager a device, and makes it drop its device.
    virtual HRESULT STDMETHODCALLTYPE Initialize(const NOX_MemMgrInitSetting* pSetting) = 0;
    virtual HRESULT STDMETHODCALLTYPE ResetDevice() = 0;

    // Both hand out a reference. The selector is 0xFFFFFFFF for the device manager and 0 for the device.
    virtual HRESULT STDMETHODCALLTYPE GetDXGIDeviceManager(IMFDXGIDeviceManager** ppManager, UINT32 selector) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetD3D11Device(ID3D11Device** ppDevice, UINT32 selector) = 0;

    virtual void STDMETHODCALLTYPE Reserved25() {}
    virtual void STDMETHODCALLTYPE Reserved26() {}

    // A texture on the device behind the manager's DXGI device manager.
    virtual HRESULT STDMETHODCALLTYPE CreateMemObjEx(INOXMemObj** ppObject, MemObjKind kind,
                                                     const NOX_MemObjDesc* pDesc) = 0;

protected:
    ~INOXMemMgr3() = default;
};
