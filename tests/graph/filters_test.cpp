/*
 * Runs the graph helpers against the platform's graph manager: state changes, registration in the
 * running object table, and finding, adding and removing filters. Most tests fill the graph with
 * fakes, call one helper and compare the names that remain. The last test needs no graph and walks
 * the platform's registered filters instead.
 */
#include "graph/graph_control.h"
#include "graph/graph_filters.h"
#include "graph/matching_filter_enum.h"
#include "tests/graph/fake_filter_graph.h"
#include "tests/support/class_stand_in.h"

using testing::ElementsAre;
using testing::UnorderedElementsAre;

using GraphControl = FakeFilterGraph;
using GraphFilters = FakeFilterGraph;

TEST_F(GraphControl, ChangesTheStateOfTheFilters)
{
    FakeFilter* pFilter = Add(L"Filter");
    // All three commands share the signature of RunGraph, so one loop can take the graph through
    // pause, run and stop.
    const std::pair<decltype(&RunGraph), FILTER_STATE> steps[] = {
        {PauseGraph, State_Paused}, {RunGraph, State_Running}, {StopGraph, State_Stopped}};
    for (const auto& [command, expected] : steps)
    {
        EXPECT_EQ(command(nullptr), E_FAIL);
        // A state change may finish later and then returns S_FALSE, which is a success too.
        EXPECT_HRESULT_SUCCEEDED(command(pGraph));
        // No state has the value -1, so a call that wrote nothing would show.
        OAFilterState state = -1;
        EXPECT_EQ(GetGraphState(pGraph, 10'000, &state), S_OK);
        EXPECT_EQ(state, expected);
        EXPECT_EQ(pFilter->IsStopped(), expected == State_Stopped);
    }
}

TEST_F(GraphControl, ShowsTheGraphInTheRunningObjectTableUntilItIsRemoved)
{
    wchar_t wszItem[64];
    // Built here independently, so IsRunning finds the graph only if AddGraphToRot registers
    // exactly this text: the graph's address in 16 hex digits and the process id in 8. Process
    // 4660 gives "pid 00001234".
    std::swprintf(wszItem, std::size(wszItem), L"FilterGraph %016llx pid %08lx", reinterpret_cast<UINT64>(pGraph.Get()),
                  GetCurrentProcessId());
    CComPtr<IMoniker> pMoniker;
    CComPtr<IRunningObjectTable> pTable;
    ASSERT_EQ(CreateItemMoniker(L"!", wszItem, &pMoniker), S_OK);
    ASSERT_EQ(GetRunningObjectTable(0, &pTable), S_OK);

    DWORD dwCookie = 0;
    ASSERT_EQ(AddGraphToRot(pGraph, &dwCookie), S_OK);
    EXPECT_EQ(pTable->IsRunning(pMoniker), S_OK);

    // Removal zeroes the cookie it is given. The copy still names the ended registration, and the
    // failed second removal must leave it as it is.
    DWORD dwStale = dwCookie;
    EXPECT_EQ(RemoveGraphFromRot(&dwCookie), S_OK);
    EXPECT_EQ(dwCookie, 0u);
    EXPECT_EQ(pTable->IsRunning(pMoniker), S_FALSE);
    EXPECT_HRESULT_FAILED(RemoveGraphFromRot(&dwStale));
    EXPECT_NE(dwStale, 0u);
}

TEST_F(GraphFilters, AnyNumberIsRemovedButOnlyFromAStoppedGraph)
{
    Link(Add(L"Source"), Add(L"Sink"), video);
    // With the linked pair this makes 152 filters. Each removal puts a platform enumerator out of
    // step with the graph, so a simple walk would not reach them all.
    for (int i = 0; i < 150; ++i)
        Add(std::to_wstring(i).c_str());

    ASSERT_HRESULT_SUCCEEDED(PauseGraph(pGraph));
    EXPECT_EQ(RemoveAllFilters(pGraph), E_FAIL);
    EXPECT_EQ(FilterNames().size(), 152u);
    EXPECT_EQ(GraphHasFilters(pGraph), 1);

    ASSERT_EQ(StopGraph(pGraph), S_OK);
    EXPECT_EQ(RemoveAllFilters(pGraph), S_OK);
    EXPECT_EQ(GraphHasFilters(pGraph), 0);
}

TEST_F(GraphFilters, RemovingDownstreamLeavesWhatIsUpstreamAndBeside)
{
    // Source feeds Splitter, which feeds Decoder, Speaker and Headphones; Decoder feeds Screen.
    // Cutting at the video output must take Decoder and Screen and leave the two audio branches.
    FakeFilter *pSplitter = Add(L"Splitter"), *pDecoder = Add(L"Decoder");
    Link(Add(L"Source"), pSplitter, video);
    IPin* pVideoOut = Link(pSplitter, pDecoder, video);
    Link(pDecoder, Add(L"Screen"), video);
    Link(pSplitter, Add(L"Speaker"), audio);
    Link(pSplitter, Add(L"Headphones"), audio);

    EXPECT_EQ(RemoveDownstreamOfPin(pGraph, pSplitter->GetPin(0)), S_OK) << "an input";
    EXPECT_EQ(RemoveDownstreamOfPin(pGraph, pVideoOut), S_OK);
    EXPECT_EQ(RemoveDownstreamOfPin(pGraph, pVideoOut), S_OK) << "no longer connected";
    EXPECT_THAT(FilterNames(), UnorderedElementsAre(L"Source", L"Splitter", L"Speaker", L"Headphones"));

    // The flag says whether the filter itself goes as well: false takes only Speaker and
    // Headphones, true then takes Splitter.
    EXPECT_EQ(RemoveDownstream(pGraph, pSplitter, false), S_OK);
    EXPECT_THAT(FilterNames(), UnorderedElementsAre(L"Source", L"Splitter"));
    EXPECT_EQ(RemoveDownstream(pGraph, pSplitter, true), S_OK);
    EXPECT_THAT(FilterNames(), ElementsAre(L"Source"));
}

TEST_F(GraphFilters, AreFoundByClass)
{
    Add(L"Before");
    IBaseFilter* pWanted = Add(L"Wanted", kClass);
    Add(L"After");

    CComPtr<IBaseFilter> pFound;
    EXPECT_EQ(FindFilterByCLSID(pGraph, kClass, IID_IBaseFilter, pFound.PutVoid()), S_OK);
    EXPECT_EQ(pFound.Get(), pWanted);
    // The class is in the graph, but its filter does not give this interface.
    EXPECT_EQ(FindFilterByCLSID(pGraph, kClass, IID_IMediaSeeking, pFound.PutVoid()), E_FAIL);
    EXPECT_EQ(FindFilterByCLSID(pGraph, kOtherClass, IID_IBaseFilter, pFound.PutVoid()), E_FAIL);
    // Before and After were added with GUID_NULL, yet it never counts as a class to look for.
    EXPECT_EQ(FindFilterByCLSID(pGraph, GUID_NULL, IID_IBaseFilter, pFound.PutVoid()), E_FAIL);
}

TEST_F(GraphFilters, AreMadeByClassAddedAndRemoved)
{
    CComPtr<IBaseFilter> pFilter;
    EXPECT_EQ(CreateAndAddFilter(pGraph, CLSID_AsyncReader, pFilter, L"Reader"), S_OK);
    EXPECT_THAT(FilterNames(), ElementsAre(L"Reader"));
    EXPECT_EQ(RemoveFilterFromGraph(pGraph, pFilter), S_OK);

    EXPECT_EQ(CreateAndAddFilter(pGraph, kClass, pFilter, L"Unknown"), E_FAIL);
    // A failure leaves the pointer empty, although it was filled by the call for Reader.
    EXPECT_FALSE(pFilter);
    EXPECT_EQ(RemoveFilterFromGraph(pGraph, pFilter), E_FAIL);
    EXPECT_THAT(FilterNames(), ElementsAre());
}

TEST_F(GraphFilters, TheWrapperOfAMissingMediaObjectIsKept)
{
    CComPtr<IBaseFilter> pFilter;
    // No media object has this class, so the call fails but still hands out the wrapper. Callers
    // must not take a failure to mean an empty pointer.
    EXPECT_HRESULT_FAILED(CreateDMOVideoDecoder(kClass, pFilter));
    EXPECT_TRUE(pFilter);
}

TEST(MatchingFilterEnum, MakesTheRegisteredFiltersForAType)
{
    CMatchingFilterEnum candidates;
    CComPtr<IBaseFilter> pFilter;
    // Until EnumMatchingFilters has succeeded there is nothing to walk, and the two methods report
    // that with different codes.
    EXPECT_EQ(candidates.Reset(), E_FAIL);
    EXPECT_EQ(candidates.Next(pFilter, nullptr, 0), E_POINTER);

    const GUID avi[] = {MEDIATYPE_Stream, MEDIASUBTYPE_Avi};
    // The 1 counts pairs of major type and subtype, not GUIDs.
    ASSERT_EQ(candidates.EnumMatchingFilters(avi, 1, nullptr), S_OK);
    wchar_t wszName[64] = L"";
    ASSERT_EQ(candidates.Next(pFilter, wszName, std::size(wszName)), S_OK);
    EXPECT_STREQ(wszName, L"AVI Splitter");
    EXPECT_TRUE(pFilter);
    EXPECT_EQ(candidates.Next(pFilter, nullptr, 0), E_FAIL) << "only exact matches count";

    const ClassStandIn broken(CLSID_AviSplitter, ClassStandIn::Refuse);
    wchar_t wszShort[] = L"......";
    EXPECT_EQ(candidates.Reset(), S_OK);
    // S_FALSE stands for a candidate that is registered but could not be made, unlike the E_FAIL
    // at the end of the list. The name is still given, cut to the 4 characters allowed: "AVI" and
    // its terminator. The dots behind them stay untouched.
    EXPECT_EQ(candidates.Next(pFilter, wszShort, 4), S_FALSE);
    EXPECT_THAT(wszShort, ElementsAre('A', 'V', 'I', 0, '.', '.', 0));
}
