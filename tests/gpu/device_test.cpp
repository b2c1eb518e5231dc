/*
 * Checks how a Direct3D device manager is stored, found and replaced. CDXGIResManager is tested on
 * a real device, with reference counts as proof that a failed start keeps nothing. The two lookup
 * helpers, one asking a pin and one a memory manager, run against fakes instead: ServicePin
 * records the surface type chosen, and SetUpManager logs its calls as text, so the order of calls
 * is part of what is expected.
 */
#include "gpu/dxgi_res_manager.h"
#include "gpu/mem_mgr_device.h"

#include "tests/support/fake_filter.h"
#include "tests/support/fake_memory_manager.h"

#include <gmock/gmock.h>

#include <mfapi.h>

namespace
{

// Release returns the count that remains, so the pair reports the current number of references and
// leaves it unchanged. The object must not be null.
ULONG ReferencesOn(IUnknown* pObject)
{
    pObject->AddRef();
    return pObject->Release();
}

class ResManager : public testing::Test
{
protected:
    GpuDevice gpu;
    CComPtr<CDXGIResManager> pResources = CDXGIResManager::CreateInstance(nullptr, nullptr);
    CComPtr<IUnknown> pOut;
};

// The device manager is handed out for one pair of service and interface. Changing either half
// gives E_NOTIMPL, and QueryInterface doesn't lead to it at all.
TEST_F(ResManager, HandsOutWhatIsBehindTheDeviceManager)
{
    ASSERT_EQ(pResources->Initialize(gpu.pManager), S_OK);
    EXPECT_TRUE(pResources->IsDeviceManager(gpu.pManager));
    EXPECT_FALSE(pResources->IsDeviceManager(GpuDevice().pManager));
    ASSERT_EQ(pResources->GetDevice(pOut.PutVoid()), S_OK);
    EXPECT_EQ(pOut.Get(), gpu.pDevice.Get());
    ASSERT_EQ(pResources->GetDeviceContext(pOut.PutVoid()), S_OK);
    EXPECT_EQ(pOut.Get(), gpu.pContext.Get());
    ASSERT_EQ(pResources->GetService(MR_VIDEO_ACCELERATION_SERVICE, IID_IMFDXGIDeviceManager, pOut.PutVoid()), S_OK);
    EXPECT_EQ(pOut.Get(), gpu.pManager.Get());

    EXPECT_EQ(pResources->GetService(MR_BUFFER_SERVICE, IID_IMFDXGIDeviceManager, pOut.PutVoid()), E_NOTIMPL);
    EXPECT_EQ(pResources->GetService(MR_VIDEO_ACCELERATION_SERVICE, IID_IUnknown, pOut.PutVoid()), E_NOTIMPL);
    EXPECT_EQ(pResources->QueryInterface(IID_IMFDXGIDeviceManager, pOut.PutVoid()), E_NOINTERFACE);
}

// Each round first succeeds, so that the failing call has something to let go of. Afterwards the
// three reference counts must be back at their starting values, while the surface description and
// the upstream flag, set before the loop, are still there.
TEST_F(ResManager, AFailedInitializeLetsGoOfEverythingButTheSettings)
{
    CComPtr<IMFDXGIDeviceManager> pWithoutDevice;
    UINT token = 0;
    ASSERT_EQ(MFCreateDXGIDeviceManager(&token, &pWithoutDevice), S_OK);
    const DXGISurfaceDesc surface = SurfaceDescFor(MEDIASUBTYPE_A2B10G10R10, 10, 20);
    pResources->SetSurfaceDesc(&surface);
    pResources->SetUpstreamDXVA(TRUE);
    const auto references = [&]
    { return std::tuple(ReferencesOn(gpu.pManager), ReferencesOn(gpu.pDevice), ReferencesOn(gpu.pContext)); };
    const auto before = references();

    // The first object is no device manager at all. The second is one, but no device was ever
    // given to it through ResetDevice.
    for (IUnknown* pUseless : std::initializer_list<IUnknown*>{gpu.pDevice, pWithoutDevice})
    {
        ASSERT_EQ(pResources->Initialize(gpu.pManager), S_OK);
        EXPECT_HRESULT_FAILED(pResources->Initialize(pUseless));
        EXPECT_FALSE(pResources->HasDeviceManager());
        EXPECT_EQ(pResources->GetDevice(pOut.PutVoid()), E_NOINTERFACE);
        EXPECT_EQ(references(), before);
    }
    DXGISurfaceDesc kept;
    pResources->GetSurfaceDesc(&kept);
    // The last value is the pitch: 10 pixels of 4 bytes.
    EXPECT_THAT(kept, testing::FieldsAre(DXGI_FORMAT_R10G10B10A2_UNORM, 10, 20, 40));
    EXPECT_TRUE(pResources->GetUpstreamDXVA());
    EXPECT_FALSE(pResources->GetDownstreamDXGI());
}

// A renderer's pin. Only its services matter here.
class ServicePin : public FakeInputPin, public IMFGetService, public IDirectXVideoMemoryConfiguration
{
public:
    using FakeInputPin::FakeInputPin;

    // Answers for IMFGetService itself and leaves the rest to the base. The memory configuration
    // interface is not added here, so a caller has to go through GetService to reach it.
    STDMETHODIMP QueryInterface(REFIID riid, void** ppv) override
    {
        return riid == IID_IMFGetService ? GetInterface<IMFGetService>(this, ppv)
                                         : FakeInputPin::QueryInterface(riid, ppv);
    }
    // Several bases bring their own IUnknown. These overrides send all of them to the one count in
    // FakeInputPin; without them the two added interfaces would leave pure virtual functions
    // behind.
    STDMETHODIMP_(ULONG) AddRef() override { return FakeInputPin::AddRef(); }
    STDMETHODIMP_(ULONG) Release() override { return FakeInputPin::Release(); }

    // Serves two purposes: the configuration interface is this object, and a request for anything
    // else goes to pManager, which therefore has to be set before a test asks.
    STDMETHODIMP GetService(REFGUID service, REFIID riid, void** ppv) override
    {
        EXPECT_EQ(service, MR_VIDEO_ACCELERATION_SERVICE);
        return riid == __uuidof(IDirectXVideoMemoryConfiguration)
                   ? GetInterface<IDirectXVideoMemoryConfiguration>(this, ppv)
                   : pManager->QueryInterface(riid, ppv);
    }
    STDMETHODIMP GetAvailableSurfaceTypeByIndex(DWORD index, DXVA2_SurfaceType* pType) override
    {
        return index < types.size() ? SetResult(pType, types[index]) : MF_E_NO_MORE_TYPES;
    }
    STDMETHODIMP SetSurfaceType(DXVA2_SurfaceType type) override
    {
        chosen = type;
        return S_OK;
    }

    CComPtr<IMFDXGIDeviceManager> pManager;
    // By default the one type on offer is not the kind the lookup wants, so a search runs to the
    // end of the list.
    std::vector<DXVA2_SurfaceType> types = {DXVA2_SurfaceType_ProcessorRenderTarget};
    // Empty until SetSurfaceType is called, which lets a test tell that nothing was chosen.
    std::optional<DXVA2_SurfaceType> chosen;
};

// The lookup goes through the pin's surface types by index. With just the processor type it ends
// in MF_E_NO_MORE_TYPES and must not choose anything. Once the decoder type is added at index 1,
// the lookup passes over index 0, selects the new type and returns the pin's manager.
TEST(PinDeviceManager, ComesOnlyFromAPinThatTakesDecoderRenderTargets)
{
    const CComPtr<FakeFilter> pFilter = new FakeFilter;
    ServicePin* const pPin = pFilter->AddPin<ServicePin>(L"Texture");
    pPin->pManager = GpuDevice().pManager;
    CComPtr<IMFDXGIDeviceManager> pManager;
    EXPECT_EQ(GetPinDXGIDeviceManager(&pManager, nullptr), E_INVALIDARG);
    EXPECT_HRESULT_FAILED(GetPinDXGIDeviceManager(&pManager, pFilter->AddInput(L"Plain")));
    EXPECT_EQ(GetPinDXGIDeviceManager(&pManager, pPin), MF_E_NO_MORE_TYPES);
    EXPECT_FALSE(pPin->chosen);

    pPin->types.push_back(DXVA2_SurfaceType_DecoderRenderTarget);
    EXPECT_EQ(GetPinDXGIDeviceManager(&pManager, pPin), S_OK);
    EXPECT_EQ(pPin->chosen, DXVA2_SurfaceType_DecoderRenderTarget);
    EXPECT_EQ(pManager, pPin->pManager);
}

// Writes down the calls that set up its device.
struct SetUpManager : FakeMemoryManager
{
    // The attempt is logged before it is judged, so refused kinds show up in the log too. An
    // accepted call adopts the caller's device manager, or pOwn if none was given.
    STDMETHODIMP Initialize(const NOX_MemMgrInitSetting* pSetting) override
    {
        calls += "Init" + std::to_string(static_cast<int>(pSetting->kind)) + " ";
        if (pSetting->kind != accepted)
            return E_ACCESSDENIED;
        pPresent = pSetting->pDeviceManager ? pSetting->pDeviceManager : pOwn.Get();
        return S_OK;
    }
    STDMETHODIMP ResetDevice() override
    {
        calls += "Reset ";
        pPresent.Release();
        return S_OK;
    }
    STDMETHODIMP GetDXGIDeviceManager(IMFDXGIDeviceManager** ppManager, UINT32 selector) override
    {
        calls += "Manager ";
        EXPECT_EQ(selector, 0xFFFFFFFF);
        pPresent.CopyTo(ppManager);
        return pPresent ? S_OK : E_FAIL;
    }
    // Failing without exception, this keeps the helper from getting a device by the other route.
    STDMETHODIMP GetD3D11Device(ID3D11Device**, UINT32) override
    {
        calls += "Device ";
        return E_FAIL;
    }

    std::string calls;
    MemMgrInitKind accepted = MemMgrInitKind::WithDeviceManager;
    CComPtr<IMFDXGIDeviceManager> pOwn = GpuDevice().pManager;
    // The manager in use at the moment, null until Initialize succeeds or a test fills it in. pOwn
    // keeps its own reference, so ResetDevice doesn't destroy the object.
    CComPtr<IMFDXGIDeviceManager> pPresent;
};

// If a manager is present, Initialize is not called, so the first row works although no kind is
// accepted. In the second row Init0 is accepted and the manager can then be fetched. In the last
// two Init0 is refused, and the result is E_FAIL whether or not WithoutDeviceManager would be
// accepted.
TEST(MemMgrDevice, IsSetUpOnlyAsFarAsNeeded)
{
    const struct
    {
        bool bReady;
        MemMgrInitKind accepted;
        HRESULT hr;
        const char* szCalls;
    } cases[] = {
        {true, MemMgrInitKind::Unset, S_OK, "Manager Manager "},
        {false, MemMgrInitKind::WithDeviceManager, S_OK, "Manager Init0 Manager Manager "},
        {false, MemMgrInitKind::WithoutDeviceManager, E_FAIL, "Manager Init0 Device Init1 "},
        {false, MemMgrInitKind::Unset, E_FAIL, "Manager Init0 Device Init1 "},
    };
    for (const auto& c : cases)
    {
        SetUpManager manager;
        manager.accepted = c.accepted;
        manager.pPresent = c.bReady ? manager.pOwn : nullptr;
        CComPtr<IMFDXGIDeviceManager> pResult;
        EXPECT_EQ(GetMemMgrDXGIDeviceManager(&manager, &pResult), c.hr);
        EXPECT_EQ(manager.calls, c.szCalls);
        EXPECT_EQ(pResult.Get(), c.hr == S_OK ? manager.pOwn.Get() : nullptr);
        // Once the fake lets go, pOwn holds one reference and a successful result the second. A
        // higher count would mean that the helper had kept one.
        manager.pPresent.Release();
        EXPECT_EQ(ReferencesOn(manager.pOwn), pResult ? 2u : 1u);
    }
}

TEST(MemMgrDevice, MovesToTheWantedDeviceManager)
{
    SetUpManager manager;
    manager.pPresent = manager.pOwn;
    // A borrowed pointer without a reference of its own. The result pointer has to be null on
    // entry, so a filled one is refused rather than overwritten.
    IMFDXGIDeviceManager* pOccupied = manager.pOwn;
    EXPECT_EQ(GetMemMgrDXGIDeviceManager(&manager, &pOccupied), E_INVALIDARG);
    EXPECT_EQ(InitMemMgrDevice(nullptr, nullptr, nullptr), E_INVALIDARG);
    EXPECT_EQ(InitMemMgrDevice(&manager, nullptr, manager.pOwn), S_OK);

    const GpuDevice wanted;
    BOOL bHasDeviceManager = FALSE;
    EXPECT_EQ(InitMemMgrDevice(&manager, &bHasDeviceManager, wanted.pManager), S_OK);
    EXPECT_TRUE(bHasDeviceManager);
    // The first "Manager" belongs to the call with pOwn, which finds the wanted manager in place
    // and stops there. The rest is the move: look, reset the old device, initialize with the new
    // manager, look again.
    EXPECT_EQ(manager.calls, "Manager Manager Reset Init0 Manager ");
    EXPECT_EQ(manager.pPresent, wanted.pManager);
}

} // namespace
