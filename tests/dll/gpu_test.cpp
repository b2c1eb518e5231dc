// Pictures that travel as textures, on a real Direct3D 11 device.
#include "mem_obj_sample.h"
#include "tests/support/fake_memory_manager.h"
#include "tests/support/host.h"
#include "tests/support/media_types.h"
#include "tests/support/recording_callback.h"
#include "tests/support/reverse_checks.h"
#include "tests/support/watchdog.h"
#include "tests/support/working_decoder.h"

#include <gmock/gmock.h>

#include <thread>

using namespace testing;

namespace
{

// In a bitmap header a negative height means that the rows run from the top down, and a positive
// one that they run from the bottom up. Both stand for 48 rows.
constexpr int kTopDown = -48;
constexpr int kBottomUp = 48;

// Where pictures lie. It is used for both ends of the filter: what the decoder hands out and what
// the renderer takes.
enum Memory
{
    kSystem,
    kTextures,
};

CMediaType Rgb32(LONG height)
{
    return VideoType(MEDIASUBTYPE_RGB32, 96, height, kRawClip.TimeOf(1), true);
}

CMediaType TenBit(LONG height)
{
    return VideoType(MEDIASUBTYPE_A2B10G10R10, 96, height, kRawClip.TimeOf(1), true);
}

// As a hardware decoder has them, rounded up to whole blocks.
CMediaType Padded()
{
    // The type starts as 96 by 64, top-down, and its stored rows are then widened to 128 pixels.
    // The source rectangle keeps the picture itself at 96 by 48, so 32 pixels at the right of each
    // row and the last 16 rows are padding.
    VideoFormat format = ReadVideoFormat(Rgb32(-64)).value();
    format.bitmap.biWidth = 128;
    format.source = {0, 0, 96, 48};
    CMediaType type;
    EXPECT_EQ(WriteVideoFormat(type, MEDIASUBTYPE_RGB32, format), S_OK);
    return type;
}

// Checks the frames and their order first, then that each sample came in the expected kind of
// memory: a texture for kTextures, none for kSystem.
void ExpectClipIn(Memory memory, const Recording& recording)
{
    ExpectWholeClipReversed(recording, kRawClip);
    EXPECT_THAT(recording.samples, Each(Field(&RecordedSample::bTexture, memory == kTextures)));
}

// The calls have an order: MakeHost fills the optional host, UseDecoder and SetDeviceManager then
// reach through it, and the settings are in place before a test opens its file. The filter and the
// renderer are given their device managers apart from each other, so a test can make them agree or
// differ.
class Gpu : public Test
{
protected:
    // The filter gets the device manager in either case, so it is the renderer's own manager,
    // present or null, that decides between textures and system memory. A second call destroys the
    // earlier host and starts with a new filter, which lets a test go through its cases in a loop.
    void MakeHost(Memory rendered)
    {
        host.emplace(RendererOptions{.pDeviceManager = rendered == kTextures ? device.pManager.Get() : nullptr});
        EXPECT_EQ(host->pBackspin->SetMemMgr(&memory), S_OK);
        SetDeviceManager(device.pManager);
    }

    void SetDeviceManager(IUnknown* pManager)
    {
        EXPECT_EQ(QueryAs<INOX_HW_Acceleration>(host->pFilter)->SetDeviceManager(pManager), S_OK);
    }

    // Makes the given type the decoder's one output and puts the decoder in the slot that fits its
    // memory: the hardware slot with hardware decoding on, or the plain slot with it off. A 10-bit
    // type also needs the output depth raised. The depth is not lowered for other types, so a
    // change of type on the same host keeps 10 bits.
    void UseDecoder(const CMediaType& type, Memory decoded)
    {
        decoder->outputs = {{type}};
        decoder->pDXGIManager = decoded == kTextures ? device.pManager.Get() : nullptr;
        // The decoder draws on a manager of its own, so that its objects can be counted apart from
        // those of the filter.
        decoder->pMemMgr = &decoderMemory;

        const UINT slot = decoded == kTextures ? FilterSlot::HardwareVideoDecoder : FilterSlot::VideoDecoder;
        EXPECT_EQ(host->pBackspin->SetFilterClsid(slot, &decoder.Clsid()), S_OK);
        EXPECT_EQ(host->pBackspin->SetHWDecoding(decoded == kTextures), S_OK);
        if (type.subtype == MEDIASUBTYPE_A2B10G10R10)
            SetOutputDepth(NOX_BitDepth::Bits10);
    }

    void SetOutputDepth(NOX_BitDepth depth)
    {
        NOX_ColorSpaceDesc desc;
        desc.bitDepth = depth;
        EXPECT_EQ(host->pBackspin->SetOutputColorSpace(&desc), S_OK);
    }

    // Puts a new renderer in the place of the host's.
    HRESULT Reconnect(IUnknown* pDeviceManager)
    {
        // The filters are stopped before one is taken out, and the old renderer leaves the graph
        // while the host still points to it. The seek is needed because the round before has
        // played to the end; without it the next play would not give the whole clip.
        RETURN_IF_FAILED(host->Stop());
        RETURN_IF_FAILED(host->pGraph->RemoveFilter(host->pRenderer));
        host->pRenderer = new RecordingRenderer({.pDeviceManager = pDeviceManager});
        RETURN_IF_FAILED(host->pGraph->AddFilter(host->pRenderer, L"Renderer"));
        RETURN_IF_FAILED(host->pBackspin->SeekTo(0));
        return host->Connect();
    }

    // Reads the type from the renderer's input pin, so it has a meaning only while that pin is
    // connected.
    CMediaType ConnectedType() const { return host->pRenderer->Input()->CurrentMediaType(); }

    // Members are destroyed from the last to the first. The host therefore goes before the
    // decoder, the two memory managers, the device and the DLL, all of which its filter may use
    // until then. Keep the host last.
    const BackspinDll dll;
    const GpuDevice device;
    FakeMemoryManager memory{device};
    FakeMemoryManager decoderMemory{device};
    const OutsideClass decoder{OutsideClass::NewGuid(), MakeWorkingDecoder};
    std::optional<Host> host;
};

// One way through the filter: the decoder's type and memory, and the memory at the renderer.
struct Route
{
    const char* szName;
    // A function and not a value, so that the type is made while a test runs and the check inside
    // Padded counts for that test.
    CMediaType (*makeType)();
    Memory decoded;
    Memory rendered;
};

// GoogleTest finds this by its name and argument type. PrintToStringParamName turns the printed
// text into the name of the test, so each name in the table must be unique and made of letters,
// digits or underscores.
void PrintTo(const Route& route, std::ostream* pStream)
{
    *pStream << route.szName;
}

// Uploads go from system memory to textures, copies from textures to textures, and reads back from
// textures to system memory. The last row has no texture at either end.
const Route kRoutes[] = {
    {"UploadTopDown", [] { return Rgb32(kTopDown); }, kSystem, kTextures},
    {"UploadBottomUp", [] { return Rgb32(kBottomUp); }, kSystem, kTextures},
    {"UploadPadded", Padded, kSystem, kTextures},
    {"UploadTenBit", [] { return TenBit(kBottomUp); }, kSystem, kTextures},
    {"Copy", [] { return Rgb32(kTopDown); }, kTextures, kTextures},
    {"CopyPadded", Padded, kTextures, kTextures},
    {"CopyTenBit", [] { return TenBit(kBottomUp); }, kTextures, kTextures},
    {"ReadBackTopDown", [] { return Rgb32(kTopDown); }, kTextures, kSystem},
    {"ReadBackBottomUp", [] { return Rgb32(kBottomUp); }, kTextures, kSystem},
    {"ReadBackPadded", Padded, kTextures, kSystem},
    {"ReadBackTenBit", [] { return TenBit(kBottomUp); }, kTextures, kSystem},
    {"SystemTenBit", [] { return TenBit(kTopDown); }, kSystem, kSystem},
};

class GpuRoute : public Gpu, public WithParamInterface<Route>
{
};

TEST_P(GpuRoute, CarriesEveryPictureInReverse)
{
    const Route& route = GetParam();
    MakeHost(route.rendered);
    UseDecoder(route.makeType(), route.decoded);
    ASSERT_EQ(host->Open(kRawClip), S_OK);

    ExpectClipIn(route.rendered, host->PlayToEnd());
    EXPECT_EQ(ConnectedType().subtype, route.makeType().subtype);

    // The decoder's four textures are too few for the sink, which copies into two seconds' worth of the host's.
    const bool bTextures = route.decoded == kTextures;
    // These counts tell the routes apart where the pictures alone could not. With textures from
    // the decoder the host's manager supplies 50 for the sink, and a texture renderer adds one
    // more. So a copy expects 51, a read back 50, an upload 1 and the system route 0.
    EXPECT_EQ(decoderMemory.Seen().textures, bTextures ? 4 : 0);
    EXPECT_EQ(memory.Seen().textures, (bTextures ? 50 : 0) + (route.rendered == kTextures));

    // The objects are counted only after the close and the stop, when neither the filter nor the
    // renderer has a reason to keep one.
    EXPECT_EQ(host->pBackspin->Close(), S_OK);
    EXPECT_EQ(host->Stop(), S_OK);
    EXPECT_EQ(memory.Seen().out + decoderMemory.Seen().out, 0);
}

INSTANTIATE_TEST_SUITE_P(, GpuRoute, ValuesIn(kRoutes), PrintToStringParamName());

TEST_F(Gpu, TexturesSurviveSeeksAndACloseDuringPlay)
{
    MakeHost(kTextures);
    UseDecoder(Rgb32(kTopDown), kTextures);
    ASSERT_EQ(host->Open(kH264Clip), S_OK);
    host->pRenderer->Hold();
    ASSERT_EQ(host->Run(), S_OK);
    // The renderer takes five samples and holds up the rest, so the seek below comes while the
    // filter is in the middle of its delivery.
    ASSERT_TRUE(host->pRenderer->LetIn(5));

    // Positions count from the start of reversed play. The clip has 250 frames, numbered 249 to 0,
    // so going to position 190 leaves the last 60: frames 59 to 0.
    ASSERT_EQ(host->pBackspin->SeekTo(kH264Clip.TimeOf(190)), S_OK);
    ExpectReversedBetween(host->PlayToEnd(), kH264Clip, kH264Clip.TimeOf(60), 0);

    host->pRenderer->Hold();
    ASSERT_EQ(host->pBackspin->SeekTo(0), S_OK);
    // Position 0 is the newest frame again, so 20 samples are frames 249 to 230. The remaining 230
    // are still to come when the file is closed, which is what makes this a close during play.
    ASSERT_TRUE(host->pRenderer->LetIn(20));
    EXPECT_EQ(Runs(host->pRenderer->Latest().numbers), "249..230");
    EXPECT_EQ(host->pBackspin->Close(), S_OK);
    EXPECT_EQ(host->Stop(), S_OK);
    EXPECT_EQ(memory.Seen().out + decoderMemory.Seen().out, 0);
}

TEST_F(Gpu, EachConnectionDecidesAnewOnTextures)
{
    MakeHost(kTextures);
    ASSERT_EQ(host->Open(kRawClip), S_OK);
    ExpectClipIn(kTextures, host->PlayToEnd());

    const GpuDevice otherDevice;
    // The filter stays the same while the renderer changes: without a manager, with the filter's
    // own device, then with another device. Only a shared device gives textures, since a texture
    // belongs to the device that made it. Going from textures to system memory and back shows that
    // no choice is carried over from the connection before.
    const std::pair<IUnknown*, Memory> renderers[] = {
        {nullptr, kSystem}, {device.pManager, kTextures}, {otherDevice.pManager, kSystem}};
    for (const auto& [pManager, rendered] : renderers)
    {
        ASSERT_EQ(Reconnect(pManager), S_OK);
        ExpectClipIn(rendered, host->PlayToEnd());
    }
}

TEST_F(Gpu, ATextureRendererIsNotConnectedWithoutAMemoryManager)
{
    MakeHost(kTextures);
    // MakeHost has just set a memory manager, so it has to be taken away again. The open must then
    // fail outright and not fall back to system memory, and the renderer's pin must stay
    // unconnected.
    ASSERT_EQ(host->pBackspin->SetMemMgr(nullptr), S_OK);
    EXPECT_EQ(host->Open(kRawClip), E_UNEXPECTED);
    EXPECT_FALSE(host->pRenderer->Input()->IsConnected());
}

TEST_F(Gpu, TheTenBitTypeFollowsTheFileThatIsOpen)
{
    MakeHost(kTextures);
    UseDecoder(TenBit(kBottomUp), kSystem);
    // The decoder now offers the 10-bit type first and RGB32 second, so the filter has a choice to
    // make. UseDecoder has already set 10 bits for the first file.
    decoder->outputs.front().push_back(Rgb32(kTopDown));

    // Each setting is for the next file.
    for (const bool bTenBit : {true, false})
    {
        // Opens through the filter and connects later, so that the depth can change between the
        // two steps. The first file opens under 10 bits and connects with them although 8 are set
        // by then. That 8 is what the second file opens under, and it connects as RGB32 although
        // 10 are set before its connection.
        ASSERT_EQ(host->pBackspin->Open(kRawClip.Path().c_str(), 0), S_OK);
        SetOutputDepth(bTenBit ? NOX_BitDepth::Bits8 : NOX_BitDepth::Bits10);
        ASSERT_EQ(host->Connect(), S_OK);
        EXPECT_EQ(ConnectedType().subtype, bTenBit ? MEDIASUBTYPE_A2B10G10R10 : MEDIASUBTYPE_RGB32);
        ExpectClipIn(kTextures, host->PlayToEnd());
        ASSERT_EQ(host->Stop(), S_OK);
        ASSERT_EQ(host->pBackspin->Close(), S_OK);
    }
}

// The host changes a setting on a thread of its own while a file opens, once the decoder is set up. The open goes on
// with the setting that it began with, as far as the renderer, and the next file takes the change.
TEST_F(Gpu, ASettingChangedWhileAFileOpensIsForTheNextFile)
{
    struct Outcome
    {
        bool bTenBit;
        Memory rendered;
    };
    const GpuDevice otherDevice;
    // Each case prepares the decoder, then names the change made during the first open. The first
    // outcome is that of the old setting, the next one that of the new setting.
    const struct
    {
        const char* szWhat;
        std::function<void()> setUp;
        std::function<void()> change;
        Outcome first, next;
    } cases[] = {
        {"10 bits",
         [&]
         {
             UseDecoder(Rgb32(kTopDown), kSystem);
             // The 10-bit type goes in front by hand, since asking UseDecoder for it would raise
             // the depth at once. The first file must pass over it and take RGB32.
             decoder->outputs.front().insert(decoder->outputs.front().begin(), TenBit(kBottomUp));
         },
         [&] { SetOutputDepth(NOX_BitDepth::Bits10); },
         {false, kTextures},
         {true, kTextures}},
        {"no device manager",
         [&] { UseDecoder(Rgb32(kTopDown), kTextures); },
         [&] { SetDeviceManager(nullptr); },
         {false, kTextures},
         {false, kSystem}},
        {"another device",
         [&] { UseDecoder(Rgb32(kTopDown), kTextures); },
         [&] { SetDeviceManager(otherDevice.pManager); },
         {false, kTextures},
         {false, kSystem}},
    };
    const Watchdog watchdog;
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.szWhat);
        MakeHost(kTextures);
        c.setUp();
        bool bChanged = false;
        decoder->onCall = [&](const std::string& call)
        {
            // Only the first matching call makes the change: the exchange leaves bChanged true, so
            // the second open goes undisturbed. The join keeps the decoder's call waiting until
            // the setter has returned. A setter that waited for a lock held by the opening thread
            // would therefore hang here.
            if (call.starts_with("Set2 0x57") && !std::exchange(bChanged, true))
                std::thread(c.change).join();
        };
        for (const Outcome& outcome : {c.first, c.next})
        {
            ASSERT_EQ(host->Open(kRawClip), S_OK);
            EXPECT_TRUE(bChanged);
            EXPECT_EQ(ConnectedType().subtype == MEDIASUBTYPE_A2B10G10R10, outcome.bTenBit);
            ExpectClipIn(outcome.rendered, host->PlayToEnd());
            ASSERT_EQ(host->Stop(), S_OK);
            ASSERT_EQ(host->pBackspin->Close(), S_OK);
        }
        // The lambda refers to bChanged and to the case, which end with this round, while the
        // decoder lives on into the next one.
        decoder->onCall = nullptr;
    }
}

TEST_F(Gpu, TheConnectionOutlivesTheFiltersDeviceManager)
{
    MakeHost(kTextures);
    ASSERT_EQ(host->Open(kRawClip), S_OK);
    SetDeviceManager(nullptr); // The textures have not been made yet.
    ExpectClipIn(kTextures, host->PlayToEnd());
}

TEST_F(Gpu, ATextureSampleOutlivesTheFilter)
{
    MakeHost(kTextures);
    ASSERT_EQ(host->Open(kRawClip), S_OK);
    const CMediaType type = ConnectedType();
    CComPtr<IMediaSample> pKept;
    // The type is copied and the callback made while the connection exists, because the sample is
    // read after the host is gone.
    const CComPtr<RecordingCallback> pCallback = new RecordingCallback(type, false);
    // The number of the current frame is already in the list when this runs. Each frame replaces
    // the one before, and only number 0 is kept, which comes last in reverse. The lambda captures
    // the smart pointer by reference, so the callback holds no count on itself.
    pCallback->onFrame = [&](IMediaSample* pSample) { pKept = pCallback->numbers.back() == 0 ? pSample : nullptr; };
    ASSERT_EQ(host->pBackspin->SetFrameCallback(pCallback), S_OK);
    ExpectClipIn(kTextures, host->PlayToEnd());
    host.reset();

    ASSERT_TRUE(pKept);
    // The kept sample alone must keep the DLL loaded and its one memory object out. Its picture
    // must still read as frame 0, and letting go of it gives the object back.
    EXPECT_EQ(dll.CanUnloadNow(), S_FALSE);
    EXPECT_EQ(memory.Seen().out, 1);
    EXPECT_EQ(QueryAs<IMEDIASAMPLEForMEMOBJ>(pKept)->RefreshMemObj(), S_OK);
    EXPECT_THAT(ReadSampleNumbers(pKept, type), ElementsAre(0));
    pKept.Release();
    EXPECT_EQ(memory.Seen().out, 0);
}

TEST_F(Gpu, TheFrameCallbackSeesEachFrameInItsForm)
{
    struct Case
    {
        bool bSecondForm;
        std::optional<CMediaType> decoded; // None: the platform's YUY2.
        Memory rendered;
        const char* szCall;
    };
    const Case cases[] = {
        {false, {}, kSystem, "OnFrame 96 48 2"},
        {true, {}, kSystem, "OnFrame2 96 48 2 0"},
        {false, Rgb32(kBottomUp), kSystem, "OnFrame 96 48 1"},
        {true, Rgb32(kBottomUp), kTextures, "OnFrame2 96 48 1 1"},
        {true, Rgb32(kTopDown), kTextures, "OnFrame2 96 48 1 0"},
        {true, TenBit(kBottomUp), kTextures, "OnFrame2 96 48 0 0"},
    };
    for (const Case& test : cases)
    {
        SCOPED_TRACE(test.szCall);
        MakeHost(test.rendered);
        if (test.decoded)
            UseDecoder(*test.decoded, kSystem);
        else
            SetDeviceManager(nullptr);
        ASSERT_EQ(host->Open(kRawClip), S_OK);

        const CComPtr<RecordingCallback> pCallback = new RecordingCallback(ConnectedType(), test.bSecondForm);
        // The list already includes the current frame, so its size less one is the number of
        // earlier frames. For the first frame that is 0: the renderer has no sample yet and the
        // start time is that of position 0.
        pCallback->onFrame = [&](IMediaSample* pSample)
        {
            // It comes before the renderer, and the times are set.
            const int earlier = static_cast<int>(pCallback->numbers.size()) - 1;
            REFERENCE_TIME tStart = -1, tStop = -1;
            EXPECT_EQ(host->pRenderer->Latest().sampleCount, static_cast<size_t>(earlier));
            EXPECT_EQ(pSample->GetTime(&tStart, &tStop), S_OK);
            EXPECT_EQ(tStart, kRawClip.TimeOf(earlier));
        };
        ASSERT_EQ(host->pBackspin->SetFrameCallback(pCallback), S_OK);

        ExpectClipIn(test.rendered, host->PlayToEnd());
        // The filter goes first, so the callback's records are complete when they are read.
        host.reset();
        EXPECT_EQ(Runs(pCallback->numbers), "99..0");
        // One entry is expected for a hundred frames: the form and its values must not change from
        // frame to frame.
        EXPECT_THAT(pCallback->calls, ElementsAre(test.szCall));
    }
}

} // namespace
