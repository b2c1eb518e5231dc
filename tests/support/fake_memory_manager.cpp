/*
 * Hands out memory objects made of CPU pages or D3D11 textures, and keeps count of them. Both
 * creation methods note the request, ask Refuses and pass the new object to HandOut; ReleaseMemObj
 * empties it again. One lock covers the list, the record and the limits, so Seen returns a
 * consistent copy.
 */
#include "tests/support/fake_memory_manager.h"

#include "base/result.h"
#include "base/video_format.h"

#include <gtest/gtest.h>

// Either pMemory or pTexture is set while the object is out. Both are empty after its return, so a
// null GetPointer marks it as back.
struct FakeMemoryManager::Object : INOXMemObj2
{
    STDMETHODIMP_(MemObjKind) GetType() override { return pTexture ? MemObjKind::D3D11Texture : MemObjKind{1}; }
    STDMETHODIMP_(void*) GetPointer() override { return pTexture ? static_cast<void*>(pTexture.Get()) : pMemory.get(); }
    STDMETHODIMP_(UINT32) GetSize() override { return size; }

    VirtualMemory pMemory; // A use after the object has come back is an access violation.
    CComPtr<ID3D11Texture2D> pTexture;
    UINT32 size = 0;
};

FakeMemoryManager::FakeMemoryManager(std::optional<GpuDevice> device) : m_device(std::move(device)) {}

FakeMemoryManager::~FakeMemoryManager()
{
    EXPECT_EQ(Seen().out, 0) << "Memory objects were not given back";
}

void FakeMemoryManager::SetDry(bool bDry)
{
    CAutoLock lock(m_lock);
    m_bDry = bDry;
}

void FakeMemoryManager::SetPoolSize(int objects)
{
    CAutoLock lock(m_lock);
    m_poolSize = objects;
}

FakeMemoryManager::Record FakeMemoryManager::Seen()
{
    CAutoLock lock(m_lock);
    return m_record;
}

STDMETHODIMP FakeMemoryManager::CreateMemObj(INOXMemObj** ppObject, UINT32, MemObjFormat format, UINT32 width,
                                             UINT32 height, UINT32, UINT32)
{
    CAutoLock lock(m_lock);
    // Noted before the refusal, so that a test can see what was asked for even when nothing was
    // made.
    m_record.lastFrame = {format, width, height};
    if (Refuses())
        return E_OUTOFMEMORY;

    Object object;
    // Yuy2 takes 16 bits a pixel and other formats count as 32: a frame of 96 by 48 needs 192 * 48
    // = 9216 bytes, or 384 * 48 = 18432.
    object.size = static_cast<UINT32>(BitmapStride(width, format == MemObjFormat::Yuy2 ? 16 : 32) * height);
    object.pMemory = AllocateVirtualMemory(object.size);
    if (!object.pMemory)
        return E_INVALIDARG;
    ++m_record.frames;
    return SetResult(ppObject, HandOut(std::move(object)));
}

STDMETHODIMP FakeMemoryManager::CreateMemObjEx(INOXMemObj** ppObject, MemObjKind kind, const NOX_MemObjDesc* pDesc)
{
    CAutoLock lock(m_lock);
    m_record.lastTexture = *pDesc;
    // This check precedes Refuses, so a request that could not be met anyway is not counted as a
    // refusal.
    if (!m_device || kind != MemObjKind::D3D11Texture)
        return E_INVALIDARG;
    if (Refuses())
        return E_OUTOFMEMORY;

    Object object;
    object.size = 4 * pDesc->texture.Width * pDesc->texture.Height;
    RETURN_IF_FAILED(m_device->pDevice->CreateTexture2D(&pDesc->texture, nullptr, &object.pTexture));
    ++m_record.textures;
    return SetResult(ppObject, HandOut(std::move(object)));
}

STDMETHODIMP FakeMemoryManager::ReleaseMemObj(INOXMemObj** ppObject)
{
    CAutoLock lock(m_lock);
    for (Object& object : m_objects)
    {
        // The address alone proves nothing, as emptied objects stay in the list. A second return
        // finds its address but no pointer, and so reaches the failure below.
        if (&object == *ppObject && object.GetPointer())
        {
            object = {};
            --m_record.out;
            return S_OK;
        }
    }
    ADD_FAILURE() << "A memory object was given back that is not out";
    return E_INVALIDARG;
}

STDMETHODIMP FakeMemoryManager::GetDXGIDeviceManager(IMFDXGIDeviceManager** ppManager, UINT32)
{
    return m_device ? m_device->pManager->QueryInterface(IID_PPV_ARGS(ppManager)) : E_FAIL;
}

STDMETHODIMP FakeMemoryManager::GetD3D11Device(ID3D11Device** ppDevice, UINT32)
{
    return m_device ? m_device->pDevice->QueryInterface(IID_PPV_ARGS(ppDevice)) : E_FAIL;
}

bool FakeMemoryManager::Refuses()
{
    // With a pool size of 2, the third request is refused until an object comes back. The caller
    // holds the lock.
    const bool bRefuses = m_bDry || m_record.out >= m_poolSize;
    m_record.refusals += bRefuses;
    return bRefuses;
}

INOXMemObj* FakeMemoryManager::HandOut(Object object)
{
    ++m_record.out;
    // A std::list does not move its elements, so this address stays valid while others are added.
    // The caller holds the lock.
    return &m_objects.emplace_front(std::move(object));
}
