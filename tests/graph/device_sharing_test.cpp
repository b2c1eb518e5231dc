/*
 * Checks how one Direct3D device reaches the decoder, the transform, the regulator and the sink,
 * and what happens where a filter refuses it or the host takes it away. The fixture supplies a
 * real device with its manager, and fake filters that record their calls and the managers given to
 * them, so the tests can compare both the order of calls and the identity of the pointers. Some
 * tests go through a whole build; the later ones call the helpers that hand over a manager or
 * create an allocator directly.
 */
#include "outside/video_decoder.h"
#include "tests/graph/graph_fixture.h"
#include "tests/support/fake_filter.h"
#include "tests/support/fake_memory_manager.h"
#include "tests/support/references.h"

namespace
{

using Managers = std::vector<const void*>;

// The older query succeeds even without a manager, whereas the newer one fails without one. The
// cases below need both kinds of answer.
struct ManagerSource : IBKDeviceManagerSource, IBKDeviceManagerSource2
{
    STDMETHODIMP GetD3D9DeviceManager(IDirect3DDeviceManager9** ppManager) override
    {
        pD3D9.CopyTo(ppManager);
        return S_OK;
    }
    STDMETHODIMP GetDXGIDeviceManager(IMFDXGIDeviceManager** ppManager) override
    {
        pDXGI.CopyTo(ppManager);
        return pDXGI ? S_OK : kRefused;
    }

    CComPtr<IDirect3DDeviceManager9> pD3D9;
    CComPtr<IMFDXGIDeviceManager> pDXGI;
};

// Nobody calls more than IUnknown on it.
CComPtr<IDirect3DDeviceManager9> NewD3D9Manager()
{
    return static_cast<IDirect3DDeviceManager9*>((new CUnknown)->GetOwner());
}

// Counts the questions for its pin information.
class InfoCountingPin : public FakeOutputPin
{
public:
    using FakeOutputPin::FakeOutputPin;

    STDMETHODIMP QueryPinInfo(PIN_INFO* pInfo) override
    {
        ++infoQueries;
        return FakeOutputPin::QueryPinInfo(pInfo);
    }

    int infoQueries = 0;
};

// The host has given a device manager, and switched a hardware decoder on.
class DeviceSharing : public GraphTest
{
protected:
    DeviceSharing()
    {
        m_pResManager = CDXGIResManager::CreateInstance(nullptr, nullptr);
        EXPECT_EQ(m_pResManager->Initialize(gpu.pManager), S_OK);
        hardware->inputs = {{}};
        hardware->outputs = {DecodedVideo()};
        // The bind flags that the decoder reports when it is asked for them.
        hardware->dwAnswer = D3D11_BIND_DECODER;
        Use(FilterSlot::HardwareVideoDecoder, hardware);
        m_settings.dwHWDecoding = 1;
    }

    // What the hardware decoder is asked before the calls that every decoder gets.
    Calls BuildAndSeeHardwareCalls()
    {
        // Calls of earlier builds are dropped, so that each step sees only its own.
        StartOver();
        hardware->ForgetCalls();
        Build();
        Calls calls = hardware->Seen();
        // This call is the first of those that any decoder gets; it and everything after it are
        // cut off.
        calls.erase(std::ranges::find(calls, "Set2 0x57 ''"), calls.end());
        return calls;
    }

    // The last call returns the reported bind flags with D3D11_BIND_SHADER_RESOURCE added: 512 + 8
    // = 520.
    const Calls toTextures = {"Set2 0x46 0", "D3D11Output 1", "Set2 0x60 ?", "Set2 0x61 520"};
    // The way without textures. Its last call tells the two ways apart in the test below.
    const Calls toOwnHardware = {"Set2 0x46 0", "Set2 0x25 1"};

    // Must be declared before the memory manager, which is constructed from it.
    const GpuDevice gpu;
    FakeMemoryManager memory{gpu};
    OutsideClass hardware;
};

TEST_F(DeviceSharing, TheHardwareDecoderPutsOutTexturesOnlyWhenEverythingAllowsIt)
{
    // Each change stays in force for the steps after it, so their order matters. "Y210 allowed"
    // still has the Y210 input, for example, and the refusal of the bind flags replaces that of
    // the texture output.
    const struct
    {
        const char* szWhat;
        std::function<void()> change;
        Calls calls;
    } steps[] = {
        {"a device manager", [] {}, toTextures},
        {"Y210", [&] { m_settings.inputColorSpace = Color(kBT709Y210); }, toOwnHardware},
        {"Y210 allowed", [&] { m_settings.properties.allowHardwareY210 = 1; }, toTextures},
        {"the transform declines", [&] { m_settings.outputColorSpace = Color(kBT601); }, toOwnHardware},
        {"no conversion again", [&] { m_settings.outputColorSpace = nullptr; }, toTextures},
        {"its own hardware", [&] { m_settings.properties.decoderOwnHardware = 1; }, toOwnHardware},
        {"not its own", [&] { m_settings.properties.decoderOwnHardware = 0; }, toTextures},
        {"it refuses", [&] { hardware->refuses = {"D3D11"}; }, {"Set2 0x46 0", "D3D11Output 1", "Set2 0x25 1"}},
        {"no bind flags", [&] { hardware->refuses = {"Set2 0x60"}; }, {toTextures.begin(), toTextures.end() - 1}},
        {"no device manager", [&] { m_pResManager.Release(); }, toOwnHardware},
    };
    for (const auto& step : steps)
    {
        SCOPED_TRACE(step.szWhat);
        step.change();
        EXPECT_EQ(BuildAndSeeHardwareCalls(), step.calls);
        // The decoder counts as active only when it puts out textures. A failed question for the
        // bind flags does not change that; it merely leaves out the call that would set them.
        EXPECT_EQ(m_bHardwareDecoderActive, step.calls.back() != "Set2 0x25 1");
        EXPECT_EQ(SinkFormat().pixelType, m_pResManager ? SinkPixelType::Rgb32TopDown : SinkPixelType::Yuy2);
    }
    // Falling back to its own hardware still uses the hardware decoder, so the software one is
    // never created.
    EXPECT_EQ(decoder->instances, 0);
}

// The host removes its device manager after a build that failed; the graph is built again, before a new open.
TEST_F(DeviceSharing, ABuildTriedAgainGoesByTheDeviceManagerThatTheFirstFoundAndHoldsItOnce)
{
    const CComPtr<CDXGIResManager> pFirst = m_pResManager;
    // Taken while both the fixture and the test hold the manager.
    const ULONG references = ReferencesOf(pFirst);
    source->refuses = {"Load"};
    for (int attempt = 0; attempt < 3; ++attempt)
        EXPECT_EQ(PrepareGraph(), kRefused);
    // Three failed attempts add one reference in total: a retry must keep the manager already
    // found and not take it again.
    EXPECT_EQ(ReferencesOf(pFirst), references + 1);

    // From here on only the test and the graph hold the manager. The build must use the graph's,
    // and closing must give it up, which leaves one reference fewer than at the start.
    m_pResManager.Release();
    source->refuses = {};
    EXPECT_NE(Build(), "");
    EXPECT_EQ(GetOutputResManager(), pFirst);
    EXPECT_EQ(SinkFormat().pixelType, SinkPixelType::Rgb32TopDown);
    EXPECT_EQ(Close(), S_OK);
    EXPECT_EQ(ReferencesOf(pFirst), references - 1);
}

TEST_F(DeviceSharing, TheSoftwareDecoderReplacesAMissingHardwareDecoderButNotARejectedOne)
{
    // A hardware decoder that exists but rejects its setup makes the build fail, with no software
    // decoder in its place. The same goes for one that lacks the interface needed for the setup.
    hardware->refuses = {"Set2 0x46"};
    EXPECT_EQ(Rebuild(), "");
    EXPECT_FALSE(m_bHardwareDecoderActive);
    hardware->refuses = {};
    hardware->lacks = {IID_IVideoSet2};
    EXPECT_EQ(Rebuild(), "");
    EXPECT_EQ(decoder->instances, 0);

    // The software decoder steps in only when hardware decoding is off or the hardware class
    // cannot be created, once for each of these two builds.
    m_settings.dwHWDecoding = 0;
    EXPECT_EQ(Rebuild(), "Source > VideoDecoder1 > Sink");
    m_settings.dwHWDecoding = 1;
    m_settings.slots[FilterSlot::HardwareVideoDecoder] = OutsideClass::NewGuid();
    EXPECT_EQ(Rebuild(), "Source > VideoDecoder1 > Sink");
    EXPECT_EQ(decoder->instances, 2);
}

TEST_F(DeviceSharing, TheDevicePassesDownAChainOfTextures)
{
    Use(FilterSlot::VideoRegulator, regulator);
    m_settings.pMemMgr = &memory;
    m_settings.inputColorSpace = Color(kHDR10);
    m_settings.outputColorSpace = Color(kBT709);
    transform->dwAnswer = 1;
    transform->pD3D9Manager = NewD3D9Manager().Get();
    // Transform and regulator report the same manager as the host, so the whole chain is on one
    // device.
    transform->pDXGIManager = regulator->pDXGIManager = gpu.pManager.Get();

    ASSERT_EQ(Build(), "Source > VideoDecoder1 > Vividhue Transform > VideoRegulator > Sink");
    // Once the transform has said that it takes textures, it is given both descriptions a second
    // time, then the device, and only then is it connected.
    EXPECT_THAT(transform->Seen(),
                ElementsAre("InputColor 212325", "OutputColor 132214", "Value? 2 4", "InputColor 212325",
                            "OutputColor 132214", "DeviceManager", "Connected"));
    EXPECT_EQ(transform->deviceManagers, Managers{gpu.pManager});
    // The regulator gets the transform's own D3D9 manager first and the shared DXGI manager after
    // it, twice. The pointers are compared, so an equivalent manager from elsewhere would not
    // pass.
    EXPECT_EQ(regulator->deviceManagers, (Managers{transform->pD3D9Manager, gpu.pManager, gpu.pManager}));
    EXPECT_EQ(regulator->pMemMgr, &memory);
    EXPECT_THAT(regulator->Seen(), Contains("FullRange? 1 0 4"));

    // The sink has to end up with the same device manager and the same memory manager as the
    // filters before it.
    IBaseFilter* const pSink = m_pSink;
    CComPtr<IMFDXGIDeviceManager> pSinksManager;
    EXPECT_EQ(QueryAs<INOX_HW_Acceleration>(pSink)->GetDeviceManager(IID_IMFDXGIDeviceManager, pSinksManager.PutVoid()),
              S_OK);
    EXPECT_EQ(pSinksManager.Get(), gpu.pManager.Get());
    INOXMemMgr* pSinksMemory = nullptr;
    EXPECT_EQ(QueryAs<IBKSinkMemMgrConfig>(pSink)->GetMemMgr(&pSinksMemory), S_OK);
    EXPECT_EQ(pSinksMemory, &memory);
}

TEST_F(DeviceSharing, ATransformThatGetsNoDeviceFailsTheBuildAndIsLaterAskedWithoutDescriptions)
{
    m_settings.inputColorSpace = Color(kBT601);
    m_settings.outputColorSpace = Color(kBT709);
    // The transform is willing to take textures, but the settings hold neither a memory manager
    // nor a source of device managers, so there is nothing to give it.
    transform->dwAnswer = 1;
    EXPECT_EQ(PrepareGraph(), E_NOINTERFACE);

    StartOver();
    // The failed conversion is still pending, so the transform is created and asked about textures
    // before the missing descriptions end the build.
    m_settings.inputColorSpace = nullptr;
    m_settings.outputColorSpace = nullptr;
    EXPECT_EQ(PrepareGraph(), E_POINTER);
    EXPECT_THAT(transform->Seen(), ElementsAre("Value? 2 4"));
}

TEST_F(DeviceSharing, AManagerComesFromTheBestSourceThatTheHostGave)
{
    ManagerSource first, second, empty;
    first.pD3D9 = NewD3D9Manager();
    second.pD3D9 = NewD3D9Manager();
    // Comes from a second device, so it cannot be mistaken for the manager of the fixture's
    // device.
    second.pDXGI = GpuDevice().pManager;
    OlderMemoryManager older;

    // With D3D11 the memory manager comes first, and if it is too old the call fails without
    // trying the sources. Otherwise the newer source is preferred to the older. It gives its D3D9
    // manager before the DXGI one, so the former has arrived even where the latter is refused. An
    // empty older source counts as success with nothing given.
    const struct
    {
        INOXMemMgr* pMemMgr;
        ManagerSource *pSource2, *pSource;
        bool bD3D11;
        HRESULT hr;
        Managers given;
    } cases[] = {{&memory, &second, &first, true, S_OK, {gpu.pManager}},
                 {&older, &second, &first, true, E_INVALIDARG, {}},
                 {&memory, &second, &first, false, S_OK, {second.pD3D9}},
                 {nullptr, &second, &first, true, S_OK, {second.pD3D9, second.pDXGI}},
                 {nullptr, &first, nullptr, true, kRefused, {first.pD3D9}},
                 {nullptr, nullptr, &first, true, S_OK, {first.pD3D9}},
                 {nullptr, nullptr, &empty, false, S_OK, {}},
                 {&memory, nullptr, nullptr, false, E_NOINTERFACE, {}}};
    for (const auto& c : cases)
    {
        m_settings.pMemMgr = c.pMemMgr;
        m_settings.pDeviceManagerSource2 = c.pSource2;
        m_settings.pDeviceManagerSource = c.pSource;
        EXPECT_EQ(GiveDeviceManager(regulator.Create(), c.bD3D11), c.hr) << &c - cases;
        // Takes the list and empties it, so that each case sees only its own managers.
        EXPECT_EQ(std::exchange(regulator->deviceManagers, {}), c.given) << &c - cases;
    }

    regulator->lacks = {IID_INOX_HW_Acceleration};
    EXPECT_EQ(GiveDeviceManager(regulator.Create(), true), E_NOINTERFACE);
}

TEST_F(DeviceSharing, TheUpstreamFilterIsLookedForOnlyForATargetThatTakesADevice)
{
    const CComPtr<FakeFilter> pUpstream = new FakeFilter;
    // Asking a pin for its information is how its filter is found, so the counter shows whether
    // the search took place. For a target that cannot take a device it must be skipped.
    InfoCountingPin* pPin = pUpstream->AddPin<InfoCountingPin>(L"Out", DecodedVideo());
    for (const bool bTakes : {true, false})
    {
        regulator->lacks = bTakes ? std::vector<IID>{} : std::vector<IID>{__uuidof(INOX_HW_Acceleration)};
        pPin->infoQueries = 0;
        PropagateHWAccel(regulator.Create(), pPin);
        EXPECT_EQ(pPin->infoQueries, bTakes ? 1 : 0) << bTakes;
    }
}

TEST_F(DeviceSharing, OnlyATextureAllocatorIsMadeAndOnlyWithBothManagers)
{
    const DXGISurfaceDesc surface = SurfaceDescFor(MEDIASUBTYPE_RGB32, 64, 48);
    ASSERT_EQ(m_pResManager->SetSurfaceDesc(&surface), S_OK);
    CComPtr<IMemAllocator> pAllocator;
    // The device manager and its surface description are there, but the memory manager is not.
    EXPECT_EQ(CreateDXGIAllocator(&pAllocator, 2), E_UNEXPECTED);

    m_settings.pMemMgr = &memory;
    // With both managers present the kind decides: 0 is rejected outright, 1 yields no allocator,
    // and 2 is the one that works.
    EXPECT_EQ(CreateDXGIAllocator(&pAllocator, 0), E_UNEXPECTED);
    EXPECT_EQ(CreateDXGIAllocator(&pAllocator, 1), E_OUTOFMEMORY);
    EXPECT_EQ(CreateDXGIAllocator(&pAllocator, 2), S_OK);
    EXPECT_TRUE(pAllocator);

    // Without the device manager even the kind that just worked fails, and with a different code
    // than for a missing memory manager.
    m_pResManager.Release();
    EXPECT_EQ(CreateDXGIAllocator(&pAllocator, 2), E_FAIL);
}

} // namespace
