// The filter as a COM object: its interfaces, its pin, and what exists for as long as it does.
#include "base/class_factory.h"
#include "filter/host_settings.h"
#include "tests/filter/filter_fixture.h"
#include "tests/support/references.h"
#include "tests/support/reverse_checks.h"
#include "tests/support/shortage.h"

#include <shlwapi.h>

namespace
{

using Object = FilterTest;

// The face, without a reference. NULL when it is refused.
void* FaceOf(IUnknown* pObject, REFIID riid)
{
    // The local reference ends with the function, so the caller must hold the object itself. The
    // result serves for comparing addresses.
    CComPtr<IUnknown> pFace;
    const HRESULT hr = pObject->QueryInterface(riid, pFace.PutVoid());
    // Result and pointer have to agree: S_OK with a face, E_NOINTERFACE without one.
    EXPECT_EQ(hr, pFace ? S_OK : E_NOINTERFACE);
    return pFace.Get();
}

TEST_F(Object, HandsOutItsFaces)
{
    CBackspinSrcFilter* const p = pFilter;
    IBaseFilter* const pBase = p;
    // All six versions must lead to the same IBackspin6 base, so a pointer got for an older
    // version has the same address as one got for the newest.
    for (const IID& iid :
         {IID_IBackspin, IID_IBackspin2, IID_IBackspin3, IID_IBackspin4, IID_IBackspin5, IID_IBackspin6})
        EXPECT_EQ(FaceOf(pBase, iid), static_cast<IBackspin6*>(p));
    // IBaseFilter derives from IMediaFilter, so both share one address.
    EXPECT_EQ(FaceOf(pBase, IID_IMediaFilter), pBase);
    EXPECT_EQ(FaceOf(pBase, IID_IMediaSeeking), static_cast<IMediaSeeking*>(p));
    EXPECT_EQ(FaceOf(pBase, IID_IPersistStream), static_cast<IPersistStream*>(p));
    EXPECT_EQ(FaceOf(pBase, IID_IVXSeekingProperty), static_cast<IVXSeekingProperty2*>(p));
    EXPECT_EQ(FaceOf(pBase, IID_IVXRegPath), static_cast<IVXRegPath*>(p));
    EXPECT_EQ(FaceOf(pBase, IID_INOX_HW_Acceleration), static_cast<INOX_HW_Acceleration*>(p));
    EXPECT_EQ(FaceOf(pBase, IID_IFileSourceFilter), nullptr);
    EXPECT_EQ(FaceOf(pBase, IID_IMFGetService), nullptr);
    // The pin has no seeking object of its own. It answers with the filter's, so a seek that
    // arrives through the pin lands in the same methods.
    EXPECT_EQ(FaceOf(static_cast<IPin*>(Pin()), IID_IMediaSeeking), static_cast<IMediaSeeking*>(p));

    CLSID clsid = {};
    EXPECT_EQ(static_cast<IPersistStream*>(p)->GetClassID(&clsid), S_OK);
    EXPECT_EQ(clsid, CLSID_Backspin);
}

TEST(Aggregation, EveryFaceAndThePinCountOnTheOuterObject)
{
    const CComPtr<IUnknown> pOuter = (new CUnknown)->GetOwner();
    const CFactoryTemplate factory = {kFilterName, &CLSID_Backspin, CBackspinSrcFilter::CreateInstance, nullptr,
                                      nullptr};
    CComPtr<IUnknown> pInner;
    // COM allows an aggregated object to be created only through IUnknown. What comes back is the
    // inner object's own unknown, which the outer object would hold privately.
    ASSERT_EQ(factory.CreateInstance(pOuter, IID_IUnknown, pInner.PutVoid()), S_OK);

    for (const IID& iid : {IID_IBaseFilter, IID_IBackspin, IID_IMediaSeeking, IID_IPersistStream,
                           IID_IVXSeekingProperty, IID_IVXRegPath, IID_INOX_HW_Acceleration})
    {
        CComPtr<IUnknown> pFace;
        ASSERT_EQ(pInner->QueryInterface(iid, pFace.PutVoid()), S_OK);
        // One reference is pOuter's and one is pFace's. A face that counted on the inner object
        // would leave this at 1.
        EXPECT_EQ(ReferencesOf(pOuter), 2u);
        // COM identity: asked for IUnknown, a face of an aggregate must give the outer object's.
        EXPECT_EQ(FaceOf(pFace, IID_IUnknown), pOuter.Get());
    }

    // The temporary IBaseFilter pointer is released at the end of this statement, so the pin's is
    // the one extra reference on the outer object, and the inner count stays at pInner's own 1.
    const CComPtr<IPin> pPin = FirstPinOf(QueryAs<IBaseFilter>(pInner));
    EXPECT_EQ(ReferencesOf(pOuter), 2u);
    EXPECT_EQ(ReferencesOf(pInner), 1u);
}

TEST_F(Object, AReplacedPinLivesWhileItIsHeldAndConnectsNoMore)
{
    ASSERT_EQ(Open(kBothVideoClip), S_OK);
    ASSERT_EQ(Connect(), S_OK);
    // A counted reference, since the filter replaces this pin below and the test goes on using it.
    CComPtr<CBackspinOutputPin> pOld = Pin();
    EXPECT_EQ(pFilter->GetPin(1), nullptr);

    ASSERT_EQ(pFilter->SetStreamKind(FALSE), S_OK);
    // Asks again for the kind that is already set, which has to succeed as well.
    ASSERT_EQ(pFilter->SetStreamKind(FALSE), S_OK);
    EXPECT_EQ(Pin()->Name(), L"Backspin AudioOut");
    EXPECT_EQ(pOld->Name(), L"Backspin VideoOut");
    // Replacing the pin has to break the connection at both ends, or the renderer could not be
    // connected to the new pin.
    EXPECT_FALSE(pOld->IsConnected());
    EXPECT_FALSE(pRenderer->Input()->IsConnected());
    EXPECT_HRESULT_FAILED(pOld->Connect(pRenderer->Input(), nullptr));

    // Replaced pins do not pile up.
    const long objects = CBaseObject::ObjectsActive();
    // This must free exactly one object. If the filter still held a reference to the old pin after
    // Stop, the count would stay where it was.
    pOld.Release();
    EXPECT_EQ(pFilter->Stop(), S_OK);
    EXPECT_EQ(CBaseObject::ObjectsActive(), objects - 1);
}

TEST_F(Object, AFileOpenedDuringPlayConnectsToTheSameRendererAfterAStop)
{
    ASSERT_EQ(Open(kH264Clip), S_OK);
    ASSERT_EQ(Connect(), S_OK);
    // Holding the renderer keeps the clip from playing out before the second file is opened. Three
    // samples are let in first, so that playback is truly under way.
    pRenderer->Hold();
    ASSERT_EQ(PlaybackGraph::Run(), S_OK);
    ASSERT_TRUE(pRenderer->LetIn(3));

    // A running renderer cannot be disconnected, and here it is the last to stop.
    ASSERT_EQ(Open(kRawClip), S_OK);
    // Both ends have to be stopped before the new pin can connect to the renderer's input.
    ASSERT_EQ(pFilter->Stop(), S_OK);
    ASSERT_EQ(pRenderer->Stop(), S_OK);
    ASSERT_EQ(Pin()->Connect(pRenderer->Input(), nullptr), S_OK);

    // The two filters were stopped directly and not through the graph, so the graph itself is
    // stopped as well before it is run again.
    ASSERT_EQ(Stop(), S_OK);
    ExpectWholeClipReversed(PlayToEnd(), kRawClip);
}

TEST_F(Object, KeepsTheNameOfAFileThatFailedUntilItIsClosed)
{
    const auto currentFile = [&]
    {
        LPOLESTR wszFile = nullptr;
        AM_MEDIA_TYPE type = {};
        // Filled in beforehand, so that GUID_NULL afterwards proves that the call wrote the type.
        type.majortype = MEDIATYPE_Video;
        EXPECT_EQ(pFilter->GetCurFile(&wszFile, &type), S_OK);
        EXPECT_EQ(type.majortype, GUID_NULL);
        const std::wstring name = wszFile ? wszFile : L"(none)";
        // The caller owns the returned string. CoTaskMemFree accepts NULL, which is what comes
        // back when no file is named.
        CoTaskMemFree(wszFile);
        return name;
    };
    EXPECT_EQ(pFilter->Open(L"missing.avi", 0), E_FAIL);
    EXPECT_EQ(currentFile(), L"missing.avi");
    EXPECT_EQ(pFilter->Close(), S_OK);
    EXPECT_EQ(currentFile(), L"(none)");
    EXPECT_EQ(pFilter->GetCurFile(nullptr, nullptr), E_POINTER);
}

TEST_F(Object, HandsOutTheEventsOfThePrivateGraphOneAtATime)
{
    long code = -1;
    EXPECT_EQ(pFilter->GetGraphEvent(&code), 0);
    ASSERT_EQ(Open(kRawClip), S_OK);
    const auto pEventSink = QueryAs<IMediaEventSink>(Inside::GraphOf(pFilter));
    ASSERT_TRUE(pEventSink);

    // Those that the platform sent while the graph was built come first.
    for (int i = 0; i < 10 && pFilter->GetGraphEvent(&code) == 1; ++i)
        code = -1;
    // The loop above ended either on an empty queue or after ten events, and in the second case
    // this call fails if more are waiting. Code was set back to -1 after each event taken, so the
    // -1 below shows that an empty queue leaves the output untouched.
    EXPECT_EQ(pFilter->GetGraphEvent(&code), 0);
    EXPECT_EQ(code, -1);

    for (const long sent : {EC_USER + 1, EC_USER + 2})
        ASSERT_EQ(pEventSink->Notify(sent, 0, 0), S_OK);
    // A NULL pointer gets 0 and must not use up an event: both that were just sent are still read
    // below, in the order they were sent.
    EXPECT_EQ(pFilter->GetGraphEvent(nullptr), 0);
    for (const long expected : {EC_USER + 1, EC_USER + 2})
    {
        EXPECT_EQ(pFilter->GetGraphEvent(&code), 1);
        EXPECT_EQ(code, expected);
    }
    EXPECT_EQ(pFilter->GetGraphEvent(&code), 0);

    // An event still waiting at Close is gone with the private graph.
    ASSERT_EQ(pEventSink->Notify(EC_USER + 3, 0, 0), S_OK);
    ASSERT_EQ(pFilter->Close(), S_OK);
    EXPECT_EQ(pFilter->GetGraphEvent(&code), 0);
}

TEST_F(Object, AnOpenThatFoundNoMemoryForItsFramesIsRetriedByTheNextStart)
{
    ASSERT_EQ(pFilter->SetStreamKind(FALSE), S_OK);
    {
        // The shortage lasts for this block alone, so the later Pause finds memory again.
        const MemoryShortage shortage(0);
        EXPECT_EQ(Open(kBriefSoundClip), E_FAIL);
    }
    EXPECT_THAT(TakeEvents(), testing::ElementsAre(EC_BACKSPIN_OPEN_FAILED));
    // The connected sink shows that building got as far as the graph, so what is left for the next
    // start is the memory for the frames.
    CSinkFilter* const pSink = Inside::SinkOf(pFilter);
    ASSERT_TRUE(pSink && pSink->GetPin(0)->IsConnected()) << "the graph was not built";

    // Without a connection, so that a failure leaves no renderer paused in the host's graph.
    ASSERT_EQ(pFilter->Pause(), S_OK);
    ASSERT_EQ(pFilter->Stop(), S_OK);
    ASSERT_EQ(Connect(), S_OK);
    ExpectWholeClipReversed(PlayToEnd(), kBriefSoundClip);
    // Other events may have arrived during playback, so only the absence of a second failure is
    // checked.
    EXPECT_THAT(TakeEvents(), testing::Not(testing::Contains(EC_BACKSPIN_OPEN_FAILED)));
}

TEST(Creation, FailsWithoutEitherOfItsThreads)
{
    // The number is how many threads can still be made: with 0 the first is refused, with 1 the
    // second.
    for (const int threads : {0, 1})
    {
        const ThreadShortage shortage(threads);
        // Starts as success, so that E_OUTOFMEMORY must have been written by CreateInstance.
        HRESULT hr = S_OK;
        EXPECT_EQ(CBackspinSrcFilter::CreateInstance(nullptr, &hr), nullptr);
        EXPECT_EQ(hr, E_OUTOFMEMORY);
    }
}

// How many of the two can be made.
int CreatableSinks()
{
    int count = 0;
    for (const CLSID& wanted : {CLSID_BackspinVideoSink, CLSID_BackspinAudioSink})
    {
        CComPtr<IBaseFilter> pSink;
        CLSID clsid = {};
        // Each class adds 1 when an object can be made and reports the wanted CLSID, so the sum
        // runs from 0 to 2.
        count += SUCCEEDED(pSink.CoCreateInstance(wanted)) && pSink->GetClassID(&clsid) == S_OK && clsid == wanted;
    }
    return count;
}

TEST(SinkClasses, ExistUntilTheLastFilterIsGone)
{
    // Releasing in both orders shows that the classes belong to neither filter in particular. The
    // second pass also shows that they come back after they have been removed once.
    for (const int firstToGo : {0, 1})
    {
        SCOPED_TRACE(firstToGo);
        CComPtr<CBackspinSrcFilter> filters[] = {NewFilter(), NewFilter()};
        EXPECT_EQ(CreatableSinks(), 2);
        filters[firstToGo].Release();
        EXPECT_EQ(CreatableSinks(), 2);
        filters[1 - firstToGo].Release();
        EXPECT_EQ(CreatableSinks(), 0);
    }
}

// Writes the ExposeGraph value for the user and for the machine, and counts the graphs that this
// process has listed in the running object table.
class ExposeGraph : public testing::Test
{
protected:
    static constexpr wchar_t kKey[] = L"Software\\Vantorel\\Backspin\\filter_object_test";

    // Runs after a failed assertion too, so no value is left in the registry for the next test.
    ~ExposeGraph() override { Set({}, {}); }

    static void Set(std::optional<DWORD> user, std::optional<DWORD> machine)
    {
        for (const auto& [hive, value] : {std::pair(HKEY_CURRENT_USER, user), std::pair(HKEY_LOCAL_MACHINE, machine)})
        {
            // The old key goes first, so an empty optional means that the value does not exist,
            // which is a different case from a stored 0.
            SHDeleteKeyW(hive, kKey);
            EXPECT_TRUE(!value || SHSetValueW(hive, kKey, L"ExposeGraph", REG_DWORD, &*value, sizeof(DWORD)) == 0);
        }
    }

    // This process's entries in the running object table.
    static int ExposedGraphs()
    {
        CComPtr<IRunningObjectTable> pTable;
        CComPtr<IEnumMoniker> pMonikers;
        CComPtr<IBindCtx> pContext;
        // A failed lookup gives -1, which matches neither of the expected counts 0 and 1.
        if (FAILED(GetRunningObjectTable(0, &pTable)) || FAILED(pTable->EnumRunning(&pMonikers)) ||
            FAILED(CreateBindCtx(0, &pContext)))
            return -1;

        wchar_t wszPattern[64];
        // Other processes can have entries in the same table, so the pattern ends in this
        // process's id as eight hexadecimal digits: id 4660 becomes 00001234.
        wsprintfW(wszPattern, L"!FilterGraph * pid %08x", GetCurrentProcessId());
        int count = 0;
        for (CComPtr<IMoniker> pMoniker; pMonikers->Next(1, &pMoniker, nullptr) == S_OK;)
        {
            LPOLESTR wszName = nullptr;
            count +=
                SUCCEEDED(pMoniker->GetDisplayName(pContext, nullptr, &wszName)) && PathMatchSpecW(wszName, wszPattern);
            CoTaskMemFree(wszName);
        }
        return count;
    }
};

TEST_F(ExposeGraph, TheUsersValueComesBeforeTheMachines)
{
    // User value, machine value, expected answer. Any value but 0 exposes the graph, as the 7
    // shows, and a user's 0 wins over a machine's 1.
    const std::tuple<std::optional<DWORD>, std::optional<DWORD>, bool> cases[] = {
        {{}, {}, false}, {7, {}, true}, {{}, 1, true}, {0, 1, false}, {1, 0, true}};
    // Filters made in this process must read the very key that Set writes, which the next test
    // relies on.
    EXPECT_EQ(SettingsKey(), kKey);
    for (const auto& [user, machine, bExposed] : cases)
    {
        Set(user, machine);
        // In the failure text 9 stands for a value that does not exist.
        EXPECT_EQ(ReadExposeGraph(kKey), bExposed) << user.value_or(9) << " " << machine.value_or(9);
    }
}

TEST_F(ExposeGraph, ListsThePrivateGraphWhileItsFileIsOpen)
{
    for (const int exposed : {0, 1})
    {
        Set(exposed, {});
        CComPtr<CBackspinSrcFilter> pFilter = NewFilter();
        // The second clip is opened over the first without a Close. The count must still be 1
        // then, so the old graph's entry has to go when the new one is listed.
        for (const Clip& clip : {kRawClip, kMjpegClip})
        {
            ASSERT_EQ(pFilter->Open(clip.Path().c_str(), 0), S_OK);
            EXPECT_EQ(ExposedGraphs(), exposed);
        }
        pFilter.Release();
        EXPECT_EQ(ExposedGraphs(), 0);
    }
}

} // namespace
