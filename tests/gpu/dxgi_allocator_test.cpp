/*
 * Tests the allocator whose media samples carry GPU textures instead of memory addresses. A
 * surface description in the resource manager fixes format and size, Commit gets the textures from
 * a fake memory manager, and GetBuffer hands them out as samples. The fake counts the textures
 * made and those still out, which is how reuse, return and leaks become visible. Properties are
 * set before a commit, and a committed allocator is decommitted before they change.
 */
#include "gpu/dxgi_allocator.h"

#include "gpu/dxgi_sample.h"
#include "memory/sample_copy.h"
#include "memory/sample_texture.h"
#include "tests/support/fake_memory_manager.h"

#include <gmock/gmock.h>

#include <array>
#include <bit>

namespace
{

class TextureAllocator : public testing::Test
{
protected:
    TextureAllocator()
    {
        EXPECT_EQ(pResources->Initialize(gpu.pManager), S_OK);
        Describe(DXGI_FORMAT_B8G8R8A8_UNORM, 64);
    }
    // A test may have released the allocator itself, so the pointer can be null here.
    ~TextureAllocator() override
    {
        if (pAllocator)
            pAllocator->Decommit();
    }

    // The pitch assumes 4 bytes per pixel, so a width of 64 gives 256. An allocator that already
    // exists picks up a new description at its next Commit with new properties.
    void Describe(DXGI_FORMAT format, UINT32 width)
    {
        const DXGISurfaceDesc surface = {format, width, 48, 4 * width};
        pResources->SetSurfaceDesc(&surface);
    }

    HRESULT Create(INOXMemMgr* pMemory) { return CreateTextureAllocator(pResources, pLoader, pMemory, &pAllocator); }

    // One structure serves as request and as answer. The 100 bytes asked for don't limit a sample,
    // whose size follows from the surface.
    HRESULT Commit(LONG count)
    {
        ALLOCATOR_PROPERTIES properties = {count, 100, 1, 0};
        RETURN_IF_FAILED(pAllocator->SetProperties(&properties, &properties));
        return pAllocator->Commit();
    }

    // Doesn't wait: if no sample is free, the result is null instead of a blocked test. A sample
    // returns to the allocator when its last reference goes.
    CComPtr<IMediaSample> Take()
    {
        CComPtr<IMediaSample> pSample;
        (void)pAllocator->GetBuffer(&pSample, nullptr, nullptr, AM_GBF_NOWAIT);
        return pSample;
    }

    GpuDevice gpu;
    // Built from gpu, so it has to be declared after it. pAllocator comes last and is therefore
    // destroyed before the memory manager it draws from.
    FakeMemoryManager memory{gpu};
    CComPtr<CDXGIResManager> pResources = CDXGIResManager::CreateInstance(nullptr, nullptr);
    std::shared_ptr<CMFSurfaceBufferLoader> pLoader = std::make_shared<CMFSurfaceBufferLoader>();
    CComPtr<IMemAllocator> pAllocator;
};

TEST_F(TextureAllocator, AsksForTheDescribedTextures)
{
    ASSERT_EQ(Create(&memory), S_OK);
    ASSERT_EQ(Commit(3), S_OK);
    // The cast compiles only if the description is exactly 14 values of 32 bits, and the
    // comparison depends on their order. 64 and 48 are the described size, 87 is
    // DXGI_FORMAT_B8G8R8A8_UNORM.
    EXPECT_THAT((std::bit_cast<std::array<INT32, 14>>(memory.Seen().lastTexture)),
                testing::ElementsAre(-1, 5, 0, 64, 48, 1, 1, 87, 1, 0, 0, 0x28, 0, 0));

    // All three samples are held at once, which is why the fourth request comes back empty.
    const CComPtr<IMediaSample> samples[] = {Take(), Take(), Take()};
    EXPECT_FALSE(Take());
    std::vector<UINT32> indexes;
    for (IMediaSample* pSample : samples)
        indexes.push_back(dynamic_cast<CMemDXGIMediaSample&>(*pSample).GetIndex());
    EXPECT_THAT(indexes, testing::UnorderedElementsAre(0, 1, 2));
}

TEST_F(TextureAllocator, SamplesLeadToTheirTextureButHaveNoAddress)
{
    ASSERT_EQ(Create(&memory), S_OK);
    ASSERT_EQ(Commit(1), S_OK);
    const auto pSample = Take();
    EXPECT_EQ(GetSampleTexture(pSample).Get(), QueryAs<IMEDIASAMPLEForMEMOBJ>(pSample)->GetMemObj()->GetPointer());
    EXPECT_FALSE(IsSystemMemorySample(pSample));
    EXPECT_EQ(pSample->GetSize(), 4 * 64 * 48);
    BYTE* pData = nullptr;
    EXPECT_EQ(pSample->GetPointer(&pData), E_NOTIMPL);

    const auto pServices = QueryAs<IMFGetService>(pSample);
    CComPtr<IUnknown> pBuffer;
    EXPECT_EQ(pServices->GetService(MR_VIDEO_ACCELERATION_SERVICE, IID_IDirect3DSurface9, pBuffer.PutVoid()), E_FAIL);
    EXPECT_EQ(pServices->GetService(MR_BUFFER_SERVICE, IID_IMFMediaBuffer, pBuffer.PutVoid()), E_NOINTERFACE);
}

// DetachMemObj hands the object over and leaves the donor with none, so its refresh fails.
// SetMemObj gives the carrier's former object back, which brings the count from 2 to 1. The
// texture is compared after the carrier's refresh.
TEST_F(TextureAllocator, ASampleFollowsANewObjectOnceRefreshed)
{
    ASSERT_EQ(Create(&memory), S_OK);
    ASSERT_EQ(Commit(2), S_OK);
    const auto pSample = Take();
    const auto pCarrier = QueryAs<IMEDIASAMPLEForMEMOBJ>(pSample);
    const auto pDonor = QueryAs<IMEDIASAMPLEForMEMOBJ>(Take());
    INOXMemObj* const pObject = pDonor->DetachMemObj();
    EXPECT_EQ(pDonor->RefreshMemObj(), E_INVALIDARG);

    ASSERT_EQ(pCarrier->SetMemObj(pObject), S_OK);
    EXPECT_EQ(memory.Seen().out, 1);
    ASSERT_EQ(pCarrier->RefreshMemObj(), S_OK);
    EXPECT_EQ(GetSampleTexture(pSample).Get(), pObject->GetPointer());
}

TEST_F(TextureAllocator, KeepsItsTexturesUntilThePropertiesChange)
{
    ASSERT_EQ(Create(&memory), S_OK);
    ASSERT_EQ(Commit(3), S_OK);
    pAllocator->Decommit();
    // Commits directly, without setting properties again, so the three textures are reused and
    // none is added.
    ASSERT_EQ(pAllocator->Commit(), S_OK);
    EXPECT_EQ(memory.Seen().textures, 3);

    pAllocator->Decommit();
    Describe(DXGI_FORMAT_R10G10B10A2_UNORM, 32);
    ASSERT_EQ(Commit(2), S_OK);
    // Two out means that the three old textures went back before the new ones were taken.
    EXPECT_EQ(memory.Seen().out, 2);
    D3D11_TEXTURE2D_DESC desc = {};
    GetSampleTexture(Take())->GetDesc(&desc);
    EXPECT_EQ(desc.Format, DXGI_FORMAT_R10G10B10A2_UNORM);
    EXPECT_EQ(desc.Width, 32u);
}

// A pool of two can't serve three samples, and a partial success must not hand out any. The next
// attempt needs no new properties, and exactly three textures out shows that nothing is left over
// from the first.
TEST_F(TextureAllocator, AFailedCommitStartsOverNextTime)
{
    ASSERT_EQ(Create(&memory), S_OK);
    memory.SetPoolSize(2);
    EXPECT_EQ(Commit(3), E_OUTOFMEMORY);
    EXPECT_FALSE(Take());

    memory.SetPoolSize(3);
    EXPECT_EQ(pAllocator->Commit(), S_OK);
    EXPECT_EQ(memory.Seen().out, 3);
}

// A memory manager that can't make textures is noticed at Commit, a missing one already at Create.
// Without a device both fail, each with its own code.
TEST_F(TextureAllocator, NeedsADeviceAndAManagerThatMakesTextures)
{
    OlderMemoryManager older;
    ASSERT_EQ(Create(&older), S_OK);
    EXPECT_EQ(Commit(1), E_INVALIDARG);
    EXPECT_EQ(Create(nullptr), E_UNEXPECTED);

    ASSERT_EQ(Create(&memory), S_OK);
    pResources->ReleaseAll();
    EXPECT_EQ(Commit(1), E_NOINTERFACE);
    EXPECT_EQ(Create(&memory), E_FAIL);

    // The device has to be back, or the next Create would fail for that reason and not for the
    // NV12 format.
    ASSERT_EQ(pResources->Initialize(gpu.pManager), S_OK);
    Describe(DXGI_FORMAT_NV12, 64);
    EXPECT_EQ(Create(&memory), E_UNEXPECTED);
    EXPECT_EQ(memory.Seen().textures, 0);
}

// The loader and the resource manager must live as long as something needs them. The allocator
// keeps them after the fixture lets go, and a sample still in use keeps the loader after the
// allocator is released, so its refresh works. When that sample goes, the loader goes too and no
// texture is out.
TEST_F(TextureAllocator, WorksOnAfterItsMakerIsGone)
{
    ASSERT_EQ(Create(&memory), S_OK);
    // The exchanged pointer dies at the end of this statement, so from here on the fixture no
    // longer keeps the loader alive.
    const std::weak_ptr<CMFSurfaceBufferLoader> pWatched = std::exchange(pLoader, nullptr);
    const long objects = CBaseObject::ObjectsActive();
    pResources.Release();
    // An unchanged count shows that releasing the fixture's pointer did not destroy the resource
    // manager.
    ASSERT_EQ(CBaseObject::ObjectsActive(), objects);
    ASSERT_EQ(Commit(2), S_OK);

    auto pKept = QueryAs<IMEDIASAMPLEForMEMOBJ>(Take());
    pAllocator->Decommit();
    pAllocator.Release();
    ASSERT_FALSE(pWatched.expired());
    EXPECT_EQ(pKept->RefreshMemObj(), S_OK);

    pKept.Release();
    EXPECT_TRUE(pWatched.expired());
    EXPECT_EQ(memory.Seen().out, 0);
}

} // namespace
