// The setters, the registry path and the services.
#include "tests/filter/filter_fixture.h"
#include "tests/support/gpu_device.h"
#include "tests/support/media_types.h"
#include "tests/support/outside_class.h"
#include "tests/support/recording_callback.h"
#include "tests/support/references.h"
#include "tests/support/watchdog.h"

#include <map>

using namespace testing;

namespace
{

// Adds direct sight of the filter's settings, so a test can compare what a setter stored with what
// it answered.
class Settings : public FilterTest
{
protected:
    // Passes no second value, which is an error for the ids that need two.
    HRESULT Set(DWORD id, int value) { return pFilter->SetProperty(id, &value, nullptr); }

    // By id.
    std::map<DWORD, std::vector<INT64>> Properties() const
    {
        // Gathers the fields under the ids that set them. Comparing the whole map also finds a
        // value that went to the wrong field.
        const GraphProperties& p = settings.properties;
        return {{1, {p.quality}},
                {2, {p.outputWidth, p.outputHeight}},
                {3, {p.regulatorOption3}},
                {4, {p.regulatorOption4}},
                {5, {p.regulatorOption5}},
                {6, {p.decoderThreads}},
                {7, {p.stereoMode}},
                {8, {p.viewMask}},
                {9, {p.regulatorOption9}},
                {11, {p.memoryBudget}},
                {12, {p.engineMode}},
                {14, {p.keep8BitColor}},
                {16, {p.rotation}},
                {17, {p.rotationOption1, p.rotationOption2}},
                {18, {p.decoderOwnHardware}},
                {19, {p.allowHardwareY210}}};
    }

    // "root path length flags", as the wide getter answers with a buffer of that size.
    std::string Path(int size = 64)
    {
        // The 99s show up in the text when the getter leaves an output unwritten.
        UINT64 root = 99;
        DWORD dwLength = 99, dwFlags = 99;
        std::wstring buffer(100, L'#');
        EXPECT_EQ(pFilter->GetRegistryPath(&root, size ? buffer.data() : nullptr, size, &dwLength, &dwFlags), S_OK);
        // The character just behind the given size must still be the filler, or the getter wrote
        // past the end. This needs size to stay below 100.
        EXPECT_EQ(buffer[size], L'#');
        return std::to_string(root) + " '" + (size ? Narrow(buffer.c_str()) : "") + "' " + std::to_string(dwLength) +
               " " + std::to_string(dwFlags);
    }

    // Refers to the live settings of the filter, which the base class has already made by now, so
    // later changes are seen without asking again.
    GraphSettings& settings = Inside::SettingsOf(pFilter);
    // 1099511627776, too large for 32 bits, so a root cut to a DWORD would come back as 0.
    UINT64 root = 1ull << 40;
};

TEST_F(Settings, EachPropertyGoesToItsOwnField)
{
    auto expected = Properties();
    for (auto& [id, values] : expected)
    {
        // A different value for each id, and a multiple of 90 because the rotation takes nothing
        // else: id 16 gets 1440.
        int given[] = {90 * static_cast<int>(id), 5};
        EXPECT_EQ(pFilter->SetProperty(id, &given[0], &given[1]), S_OK);
        // Copies one or two values, as many as the id has. Where it has one, the 5 must not turn
        // up anywhere.
        std::copy_n(given, values.size(), values.begin());
        ASSERT_EQ(Properties(), expected) << id;
    }
}

TEST_F(Settings, RefusedAndUnknownPropertiesChangeNothing)
{
    ASSERT_EQ(Set(PropertyId::Rotation, -90), S_OK);
    const auto before = Properties();
    EXPECT_THAT(before.at(16), ElementsAre(-90));

    // An id that is not known is accepted and ignored as long as it comes with a value. Without
    // one the call fails.
    EXPECT_EQ(Set(0, 5), S_OK);
    EXPECT_EQ(Set(20, 5), S_OK);
    EXPECT_EQ(pFilter->SetProperty(20, nullptr, nullptr), E_FAIL);
    // Two values belong to this id and Set gives only the first. Neither must be stored.
    EXPECT_EQ(Set(PropertyId::OutputSize, 5), E_FAIL);
    EXPECT_EQ(Set(PropertyId::RotationOptions, 5), E_FAIL);
    EXPECT_EQ(Set(PropertyId::Rotation, 45), E_INVALIDARG);
    EXPECT_EQ(Properties(), before);
}

TEST_F(Settings, TheOutputFormatIsChosenOnlyWhileNoFileIsOpen)
{
    for (const bool bRgb32 : {true, false})
    {
        ASSERT_EQ(Set(PropertyId::Rgb32Output, bRgb32), S_OK);
        ASSERT_EQ(Open(kRawClip), S_OK);
        // The opposite format is refused while the file is open, and the connection below proves
        // that the first choice still holds.
        EXPECT_EQ(Set(PropertyId::Rgb32Output, !bRgb32), E_FAIL);
        ASSERT_EQ(Connect(), S_OK);
        EXPECT_EQ(Pin()->CurrentMediaType().subtype, bRgb32 ? MEDIASUBTYPE_RGB32 : MEDIASUBTYPE_YUY2);
        // Closing allows the next pass to choose again.
        ASSERT_EQ(pFilter->Close(), S_OK);
    }
}

TEST_F(Settings, HardwareDecodingCountsAsUsedOnlyWhenADecoderDoesIt)
{
    DWORD dwUsed = 9;
    ASSERT_EQ(pFilter->SetHWDecoding(5), S_OK);
    EXPECT_EQ(pFilter->GetHWDecoding(), 5u);
    // Here SetProperty works as a getter: the value pointer is the output, and the 9 is
    // overwritten.
    EXPECT_EQ(pFilter->SetProperty(PropertyId::HardwareDecodingUsed, &dwUsed, nullptr), S_OK);
    EXPECT_EQ(dwUsed, 0u);

    // The 7 is reported as plain 1. The 5 set with SetHWDecoding was a wish and did not count as
    // use by itself.
    ASSERT_EQ(Set(PropertyId::DecoderOwnHardware, 7), S_OK);
    EXPECT_EQ(pFilter->SetProperty(PropertyId::HardwareDecodingUsed, &dwUsed, nullptr), S_OK);
    EXPECT_EQ(dwUsed, 1u);
}

TEST_F(Settings, SettersCheckTheirArguments)
{
    GUID clsid = {};
    // Slots run from 0 to 6, so 7 is the first to be refused.
    EXPECT_EQ(pFilter->SetFilterClsid(6, &CLSID_MjpegDec), S_OK);
    EXPECT_EQ(pFilter->GetFilterClsid(6, &clsid), S_OK);
    EXPECT_EQ(clsid, CLSID_MjpegDec);
    EXPECT_EQ(pFilter->SetFilterClsid(7, &clsid), E_INVALIDARG);
    EXPECT_EQ(pFilter->GetFilterClsid(7, &clsid), E_INVALIDARG);
    EXPECT_EQ(pFilter->SetFilterClsid(0, nullptr), E_INVALIDARG);
    EXPECT_EQ(pFilter->GetFilterClsid(0, nullptr), E_INVALIDARG);

    EXPECT_EQ(pFilter->SetDeviceManagerSource(nullptr), E_NOINTERFACE);
    EXPECT_EQ(pFilter->SetDeviceManagerSource2(nullptr), E_NOINTERFACE);
    EXPECT_EQ(pFilter->SetDecoderString(nullptr), E_POINTER);
    EXPECT_EQ(pFilter->Reserved18(), E_NOTIMPL);

    NOX_ColorSpaceDesc desc;
    EXPECT_EQ(pFilter->SetInputColorSpace(&desc), S_OK);
    EXPECT_TRUE(settings.inputColorSpace && !settings.outputColorSpace);
    desc.extension.kind = NOX_ExtensionKind{2};
    // A description with this extension is refused, and the one stored before is dropped with it,
    // as the next line checks.
    EXPECT_EQ(pFilter->SetInputColorSpace(&desc), E_INVALIDARG);
    EXPECT_FALSE(settings.inputColorSpace);
}

TEST_F(Settings, TheRegistryPathIsCutToEitherLength)
{
    // Without a path the getter still writes a terminator, and the length of 1 counts it.
    EXPECT_EQ(Path(), "0 '' 1 0");
    EXPECT_EQ(pFilter->SetRegistryPath(&root, L"Soft\\Tools", 4, 3), S_OK);
    // Four characters were taken from the text, and the length includes the terminator.
    EXPECT_EQ(Path(), "1099511627776 'Soft' 5 3");

    EXPECT_EQ(pFilter->SetRegistryPath(nullptr, L"Soft\\Tools", 0, 7), S_OK);
    // Without a text both forms fail and leave the path, root and flags as the call before set
    // them.
    EXPECT_EQ(pFilter->SetRegistryPath(&root, nullptr, 0, 1), E_FAIL);
    EXPECT_EQ(pFilter->SetRegistryPathA(&root, nullptr, 0, 1), E_FAIL);
    // A length of 0 takes the whole text, 10 characters and the terminator. A NULL root is stored
    // as 0.
    EXPECT_EQ(Path(), "0 'Soft\\Tools' 11 7");
    // A buffer of 5 holds four characters and the terminator, so the path is cut and the call
    // still succeeds.
    EXPECT_EQ(Path(5), "0 'Soft' 5 7");
    EXPECT_EQ(Path(1), "0 '' 1 7");
    // Without a buffer the length is that of the text alone, 10 and not 11.
    EXPECT_EQ(Path(0), "0 '' 10 7");
}

TEST_F(Settings, AHugeRegistryPathLengthIsNeitherAllocatedNorHandedOn)
{
    const OutsideClass source;
    ASSERT_EQ(pFilter->SetFilterClsid(FilterSlot::Source, &source.Clsid()), S_OK);
    // Adding a terminator to the first wraps to 0 in 32 bits, and doubling the last for wide
    // characters does too. The text has four characters, and that is what has to be stored.
    for (const DWORD dwLength : {0xFFFFFFFFu, 0xFFFFFFFEu, 0x80000000u})
    {
        EXPECT_EQ(pFilter->SetRegistryPath(nullptr, L"Soft", dwLength, 2), S_OK);
        EXPECT_EQ(Path(), "0 'Soft' 5 2");
    }
    (void)Open(kRawClip); // This source has no pins.
    // The source is told the true length 4, not the huge one that the caller gave.
    EXPECT_THAT(source->Seen("RegistryPath"), ElementsAre("RegistryPath 0 Soft 4 2"));
}

TEST_F(Settings, TheRegistryPathHasNarrowForms)
{
    char buffer[8] = {};
    DWORD dwLength = 99;
    const auto get = [&](DWORD dwSize)
    { return pFilter->GetRegistryPathA(nullptr, buffer, dwSize, &dwLength, nullptr); };
    // Unlike the wide getter, the narrow one fails when no path has been set.
    EXPECT_EQ(get(8), E_FAIL);
    EXPECT_EQ(dwLength, 0u);

    EXPECT_EQ(pFilter->SetRegistryPathA(&root, "Software", 6, 1), S_OK);
    EXPECT_EQ(Path(), "1099511627776 'Softwa' 7 1");
    EXPECT_EQ(get(8), S_OK);
    EXPECT_STREQ(buffer, "Softwa");
    EXPECT_EQ(dwLength, 7u);
    // With the top bit set in the size, the length comes back without the terminator, as it does
    // from the wide getter without a buffer.
    EXPECT_EQ(get(0x80000000), S_OK);
    EXPECT_EQ(dwLength, 6u);
    // Six characters need seven bytes. The narrow form fails where the wide one would cut.
    EXPECT_EQ(get(6), E_FAIL);
}

TEST_F(Settings, TheDeviceManagerIsHandedOutWhileItIsHeld)
{
    const GpuDevice device;
    // The count before the filter has seen the manager, for the comparison at the end.
    const ULONG references = ReferencesOf(device.pManager);
    const auto expectHeld = [&](bool bHeld)
    {
        CComPtr<IMFDXGIDeviceManager> pAsked, pServed;
        EXPECT_EQ(pFilter->GetDeviceManager(IID_PPV_ARGS(&pAsked)), bHeld ? S_OK : E_NOINTERFACE);
        EXPECT_EQ(pFilter->GetService(MR_VIDEO_ACCELERATION_SERVICE, IID_PPV_ARGS(&pServed)),
                  bHeld ? S_OK : MF_E_UNSUPPORTED_SERVICE);
        EXPECT_THAT((std::vector{pAsked.Get(), pServed.Get()}), Each(bHeld ? device.pManager.Get() : nullptr));
    };
    expectHeld(false);

    ASSERT_EQ(pFilter->SetDeviceManager(device.pManager), S_OK);
    expectHeld(true);
    CComPtr<IDirect3DDeviceManager9> pOther;
    // Holding a manager is not enough: the interface asked for has to be one that it offers.
    EXPECT_EQ(pFilter->GetDeviceManager(IID_PPV_ARGS(&pOther)), E_NOINTERFACE);
    EXPECT_EQ(pFilter->GetService(MR_VIDEO_ACCELERATION_SERVICE, IID_PPV_ARGS(&pOther)), MF_E_UNSUPPORTED_SERVICE);

    // The device is not a manager and is refused, but the manager held until now is let go all the
    // same.
    EXPECT_EQ(pFilter->SetDeviceManager(device.pDevice), E_NOINTERFACE);
    expectHeld(false);
    EXPECT_EQ(ReferencesOf(device.pManager), references);
}

TEST_F(Settings, AFrameCallbackMayRemoveItself)
{
    ASSERT_EQ(Open(kRawClip), S_OK);
    ASSERT_EQ(Connect(), S_OK);
    const CComPtr<RecordingCallback> pCallback = new RecordingCallback(Pin()->CurrentMediaType(), false);
    // Removes the callback while it is being called. The filter needs a reference of its own for
    // the length of the call, so that the object does not depend on the one being dropped.
    pCallback->onFrame = [&](IMediaSample*) { (void)pFilter->SetFrameCallback(nullptr); };
    ASSERT_EQ(pFilter->SetFrameCallback(pCallback), S_OK);
    // With a callback set a NULL sample is an error. Without one, as at the end of this test, the
    // same call gives S_FALSE.
    EXPECT_EQ(pFilter->CallFrameCallback(nullptr), E_POINTER);

    EXPECT_EQ(PlayToEnd().sampleCount, 100u);
    // Playback is reversed, so the first of the 100 frames has number 99. The callback saw that
    // one and was gone for the rest, which still reached the renderer.
    EXPECT_THAT(pCallback->numbers, ElementsAre(99));
    EXPECT_EQ(ReferencesOf(pCallback), 1u);
    EXPECT_EQ(pFilter->CallFrameCallback(nullptr), S_FALSE);
}

// The host replaces them on a thread of its own while a build is under way: when the source loads the file, before the
// decoder is set up, and when the regulator is asked about full range, after the build has read the description that
// it then gives the regulator. The build goes on with what it began with, and the regulator may keep its record.
TEST_F(Settings, ABuildKeepsTheDescriptionsAndTheTextThatItBeganWith)
{
    const OutsideClass source, decoder, regulator;
    // Each class offers one video output, and the two below also take an input, so the build can
    // connect them in a row.
    for (const OutsideClass* pClass : {&source, &decoder, &regulator})
        (*pClass)->outputs = {{VideoType(MEDIASUBTYPE_YUY2, 64, 48)}};
    decoder->inputs = regulator->inputs = {{}};
    ASSERT_EQ(pFilter->SetFilterClsid(FilterSlot::Source, &source.Clsid()), S_OK);
    ASSERT_EQ(pFilter->SetFilterClsid(FilterSlot::VideoDecoder, &decoder.Clsid()), S_OK);
    ASSERT_EQ(pFilter->SetFilterClsid(FilterSlot::VideoRegulator, &regulator.Clsid()), S_OK);

    NOX_ColorSpaceDesc first, second;
    // Different primaries, so that the digits compared below tell the two descriptions apart.
    first.primaries = NOX_Primaries::BT709;
    second.primaries = NOX_Primaries::BT601PAL;
    const auto set = [&](const NOX_ColorSpaceDesc& desc, LPCWSTR wszText)
    {
        EXPECT_EQ(pFilter->SetInputColorSpace(&desc), S_OK);
        EXPECT_EQ(pFilter->SetOutputColorSpace(&desc), S_OK);
        EXPECT_EQ(pFilter->SetDecoderString(wszText), S_OK);
    };
    set(first, L"first");
    const auto replace = [&](const std::string& call)
    {
        // The build waits here until the other thread's setters have returned. If they needed a
        // lock that the build holds, neither would get any further.
        if (call == "Load" || call.starts_with("FullRange?"))
            std::thread([&] { set(second, L"second"); }).join();
    };
    source->onCall = regulator->onCall = replace;

    const Watchdog watchdog;
    (void)Open(kRawClip);
    EXPECT_THAT(decoder->Seen("Set2 0x57"), ElementsAre("Set2 0x57 'first'"));
    EXPECT_THAT(regulator->Seen("Color"), ElementsAre("Color " + ColorDigits(first)));
    ASSERT_TRUE(regulator->pColorSpace);
    // Reads the record through the pointer that the regulator kept, after the filter's own
    // description has been replaced twice. It must still exist and be unchanged.
    EXPECT_EQ(ColorDigits(*regulator->pColorSpace), ColorDigits(first));
    // Confirms that the second replacement really took place, and just once.
    EXPECT_THAT(regulator->Seen("FullRange?"), SizeIs(1));
}

// What a host may do on its own thread while the frame callback runs.
struct HostControl
{
    const char* szName;
    HRESULT (*pAct)(CBackspinSrcFilter* pFilter);
};

// Each of these has to interrupt playback, and the renderer sees that as a flush.
const HostControl kHostControls[] = {
    {"Stop", [](CBackspinSrcFilter* pFilter) { return pFilter->Stop(); }},
    {"Seek", [](CBackspinSrcFilter* pFilter) { return pFilter->SeekTo(kRawClip.TimeOf(50)); }},
    {"Close", [](CBackspinSrcFilter* pFilter) { return pFilter->Close(); }},
};

// What the frame callback may do meanwhile, and what it must find.
struct CallbackCall
{
    const char* szName;
    void (*pCall)(CBackspinSrcFilter* pFilter);
};

const CallbackCall kCallbackCalls[] = {
    {"DeviceManager",
     [](CBackspinSrcFilter* pFilter)
     {
         // Letting go of the device manager must work while the host's call is still under way.
         EXPECT_EQ(pFilter->SetDeviceManager(nullptr), S_OK);
         CComPtr<IMFDXGIDeviceManager> pManager;
         EXPECT_EQ(pFilter->GetDeviceManager(IID_PPV_ARGS(&pManager)), E_NOINTERFACE);
     }},
    {"DescriptionsAndText",
     [](CBackspinSrcFilter* pFilter)
     {
         const NOX_ColorSpaceDesc desc;
         EXPECT_EQ(pFilter->SetInputColorSpace(&desc), S_OK);
         EXPECT_EQ(pFilter->SetOutputColorSpace(&desc), S_OK);
         EXPECT_EQ(pFilter->SetDecoderString(L"text"), S_OK);
     }},
    {"CurFile",
     [](CBackspinSrcFilter* pFilter)
     {
         LPOLESTR wszFile = nullptr;
         EXPECT_EQ(pFilter->GetCurFile(&wszFile, nullptr), S_OK);
         // Holds even while the host is in Close: the name may not disappear before the output
         // thread has left the callback.
         EXPECT_EQ(std::wstring(wszFile ? wszFile : L"(none)"), kRawClip.Path());
         CoTaskMemFree(wszFile);
     }},
    {"SizeMax",
     [](CBackspinSrcFilter* pFilter)
     {
         // The size that a new filter saves without a name. The file's name adds its characters
         // and one terminator, two bytes each.
         constexpr ULONGLONG kVideoWithoutName = 196;
         ULARGE_INTEGER size = {};
         EXPECT_EQ(pFilter->GetSizeMax(&size), S_OK);
         EXPECT_EQ(size.QuadPart, kVideoWithoutName + (kRawClip.Path().size() + 1) * sizeof(wchar_t));
     }},
    {"OtherGetters",
     [](CBackspinSrcFilter* pFilter)
     {
         CLSID clsid = {};
         EXPECT_TRUE(pFilter->GetClassID(&clsid) == S_OK && clsid == CLSID_Backspin);
         EXPECT_EQ(pFilter->IsDirty(), S_FALSE);
         EXPECT_TRUE(pFilter->GetFilterClsid(FilterSlot::Source, &clsid) == S_OK && clsid == GUID_NULL);
         EXPECT_EQ(pFilter->GetHWDecoding(), 0u);
         LONGLONG duration = 0, current = -1, stop = 0;
         EXPECT_TRUE(pFilter->GetDuration(&duration) == S_OK && duration == kRawClip.Duration());
         EXPECT_EQ(pFilter->GetCurrentPosition(&current), S_OK);
         EXPECT_TRUE(pFilter->GetPositions(&current, &stop) == S_OK && stop == kRawClip.Duration());
         long code = 0;
         (void)pFilter->GetGraphEvent(&code);
         DWORD dwOption = 1;
         EXPECT_TRUE(pFilter->GetSeekingOption(&dwOption) == S_OK && dwOption == 0);
         UINT64 root = 1;
         DWORD dwLength = 1, dwFlags = 1;
         // No path has been set and no buffer is given, so the length is 0. The narrow form fails
         // in the same state.
         EXPECT_EQ(pFilter->GetRegistryPath(&root, nullptr, 0, &dwLength, &dwFlags), S_OK);
         EXPECT_EQ(dwLength, 0u);
         char buffer[8] = {};
         EXPECT_EQ(pFilter->GetRegistryPathA(&root, buffer, sizeof(buffer), &dwLength, &dwFlags), E_FAIL);
     }},
};

// Runs the three host controls against each of the five calls, 15 tests in all.
class CallbackAndControl : public Settings, public WithParamInterface<std::tuple<HostControl, CallbackCall>>
{
};

// Joins the two names, as in Stop_CurFile, so that a failure tells which pair got stuck.
INSTANTIATE_TEST_SUITE_P(, CallbackAndControl, Combine(ValuesIn(kHostControls), ValuesIn(kCallbackCalls)),
                         [](const TestParamInfo<std::tuple<HostControl, CallbackCall>>& info)
                         { return std::string(get<0>(info.param).szName) + "_" + get<1>(info.param).szName; });

// The host's thread holds the filter's lock while it waits for the output thread, which is in the callback.
TEST_P(CallbackAndControl, TheCallbackMayMakeTheCall)
{
    const auto& [control, call] = GetParam();
    ASSERT_EQ(Open(kRawClip), S_OK);
    ASSERT_EQ(Connect(), S_OK);
    const CComPtr<RecordingCallback> pCallback = new RecordingCallback(Pin()->CurrentMediaType(), false);
    CAMEvent inCallback;
    std::atomic<bool> bFirst = true;
    pCallback->onFrame = [&](IMediaSample*)
    {
        // Exchange returns true once, so the first frame does the work and later ones, such as
        // those after a seek, pass straight through.
        if (!bFirst.exchange(false))
            return;
        // Counted before the event is set, because the host may flush as soon as it wakes, and
        // that flush would then be missed.
        const int flushes = pRenderer->Everything().flushes;
        inCallback.Set();
        // A further flush shows that the host's call is in progress. Calling the filter any
        // earlier could miss the moment when the two threads compete.
        EXPECT_TRUE(WaitUntil([&] { return pRenderer->Everything().flushes > flushes; }));
        call.pCall(pFilter);
    };
    ASSERT_EQ(pFilter->SetFrameCallback(pCallback), S_OK);
    pRenderer->LetAllIn();
    ASSERT_HRESULT_SUCCEEDED(PlaybackGraph::Run());

    const Watchdog watchdog;
    ASSERT_TRUE(inCallback.Wait(kTimeLimit));
    // This cannot finish until the callback returns. If the callback's call waited for the
    // filter's lock, both threads would wait for each other.
    EXPECT_EQ(control.pAct(pFilter), S_OK);
}

} // namespace
