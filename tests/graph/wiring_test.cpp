/*
 * Checks the helpers that search a filter graph and those that connect its pins. A test assembles
 * a small graph from fake filters with Add, Link and loose pins, keeps the pin pointers it expects
 * to meet again, calls a helper, and then asks the pins for their peers and owners. Several tests
 * also check what is left behind when a helper gives up halfway, since connections made or broken
 * by then stay as they are.
 */
#include "graph/graph_lookup.h"
#include "graph/graph_wiring.h"
#include "tests/graph/fake_filter_graph.h"
#include "tests/support/references.h"

using testing::ElementsAre;
using testing::UnorderedElementsAre;

using GraphLookup = FakeFilterGraph;
using GraphWiring = FakeFilterGraph;

TEST_F(GraphLookup, FindsAnInterfaceWithOrWithoutAName)
{
    Add(L"Before");
    // Stands between two fakes that lack the interface, so the search without a name has to pass
    // over a filter whichever end it starts from.
    EXPECT_EQ(AddFilterByCLSID(pGraph, CLSID_AsyncReader, "Reader"), S_OK);
    EXPECT_EQ(AddFilterByCLSID(pGraph, kClass, "Unknown"), E_FAIL);
    Add(L"After");

    const std::string tooLong(MAX_PATH, 'x');
    const std::pair<const char*, HRESULT> cases[] = {{nullptr, S_OK},
                                                     {"Reader", S_OK},
                                                     {"Before", E_NOINTERFACE},
                                                     {"Unknown", VFW_E_NOT_FOUND},
                                                     {tooLong.c_str(), E_FAIL}};
    // Used again for each case, so the failure right after a hit also shows that no earlier result
    // stays in it.
    CComPtr<IUnknown> pFound;
    for (const auto& [szName, hr] : cases)
    {
        EXPECT_EQ(FindFilterInterface(pGraph, szName, IID_IFileSourceFilter, pFound.PutVoid()), hr);
        EXPECT_EQ(pFound != nullptr, hr == S_OK);
    }
    EXPECT_EQ(FindFilterInterface(pGraph, nullptr, IID_IBasicAudio, pFound.PutVoid()), E_FAIL);
}

TEST_F(GraphLookup, FollowsTheLastOutputUntilAConnectionHasTheType)
{
    // The source has no audio connection, so the search moves on through its last output, to the
    // splitter. There the audio connection is taken although the video output comes later. The
    // audio behind the side branch is not found, because that branch is not the last.
    FakeFilter *pSource = Add(L"Source"), *pSplitter = Add(L"Splitter"), *pSide = Add(L"Side");
    Link(pSource, pSide, video);
    Link(pSide, Add(L"Side speaker"), audio);
    Link(pSource, pSplitter, video);
    IPin* pAudioOut = Link(pSplitter, Add(L"Speaker"), audio);
    Link(pSplitter, Add(L"Screen"), video);

    CComPtr<IPin> pPin;
    EXPECT_EQ(FindDownstreamOutputPin(pSource, &pPin, &MEDIATYPE_Audio), S_OK);
    EXPECT_EQ(pPin.Get(), pAudioOut);
    EXPECT_EQ(FindDownstreamOutputPin(pSource, &pPin, &MEDIATYPE_Text), E_FAIL);
    // This unconnected pin is now the last output, and the search ends there. That it offers audio
    // does not help, as the type of a connection is what counts.
    pSource->AddOutput(L"Loose", {audio});
    EXPECT_EQ(FindDownstreamOutputPin(pSource, &pPin, &MEDIATYPE_Audio), E_FAIL);
}

TEST_F(GraphLookup, FindsTheLastRendererOfEachKindAndKeepsNoOther)
{
    FakeFilter *pSource = Add(L"Source"), *pSpeaker = Add(L"Speaker"), *pTransform = Add(L"Transform");
    Link(pSource, Add(L"Screen"), video);
    Link(pSource, Add(L"Second screen"), video);
    Link(pSource, pTransform, audio);
    pTransform->AddOutput(L"Out", {audio});
    IPin* pSpeakerIn = pSpeaker->AddInput(L"In");

    CComPtr<IBaseFilter> pVideo, pAudio;
    EXPECT_EQ(FindRenderers(pGraph, &pVideo, &pAudio), S_OK);
    EXPECT_FALSE(pAudio);
    ASSERT_TRUE(pVideo);
    // Which screen is the last depends on the order in which the graph lists its filters, so the
    // expected one is read from that list. Both names end in "creen".
    auto names = FilterNames();
    std::erase_if(names, [](const std::wstring& name) { return !name.ends_with(L"creen"); });
    CComPtr<IBaseFilter> pLast;
    ASSERT_EQ(pGraph->FindFilterByName(names.back().c_str(), &pLast), S_OK);
    EXPECT_EQ(pVideo.Get(), pLast.Get());

    ASSERT_EQ(pGraph->ConnectDirect(pSource->AddOutput(L"Out", {audio}), pSpeakerIn, nullptr), S_OK);
    // Counted while pAudio is still empty, so the one additional reference afterwards is the one
    // returned to the caller.
    const ULONG before = ReferencesOf(pSpeaker);
    EXPECT_EQ(FindRenderers(pGraph, nullptr, &pAudio), S_OK);
    EXPECT_EQ(pAudio.Get(), pSpeaker);
    EXPECT_EQ(ReferencesOf(pSpeaker), before + 1);
}

TEST_F(GraphWiring, ConnectsPinsByIdByTypeOrTheFirst)
{
    FakeFilter *pSource = Add(L"Source"), *pSink = Add(L"Sink");
    FakeOutputPin* outputs[] = {pSource->AddOutput(L"a", {video}), pSource->AddOutput(L"b", {video}),
                                pSource->AddOutput(L"c", {audio})};
    IPin* inputs[] = {pSink->AddInput(L"x"), pSink->AddInput(L"y")};
    IPin* pSpeakerIn = Add(L"Speaker")->AddInput(L"In");

    EXPECT_EQ(ConnectByName(pGraph, "Source", "none", "Sink", nullptr, true, nullptr), E_FAIL);
    EXPECT_EQ(ConnectByName(pGraph, "Source", nullptr, nullptr, nullptr, true, nullptr), E_FAIL);

    const CMediaType larger = VideoType(MEDIASUBTYPE_YUY2, 16, 16);
    EXPECT_EQ(ConnectByName(pGraph, "Source", "b", "Sink", nullptr, true, &larger), S_OK);
    EXPECT_EQ(PeerOf(outputs[1]).Get(), inputs[0]);
    EXPECT_EQ(outputs[1]->CurrentMediaType().lSampleSize, larger.lSampleSize);
    // Without an output id the first pin, a, is used, and the input is found by its id.
    EXPECT_EQ(ConnectByName(pGraph, "Source", nullptr, "Sink", "y", false, nullptr), S_OK);
    EXPECT_EQ(PeerOf(outputs[0]).Get(), inputs[1]);
    EXPECT_EQ(ConnectByMajorType(pGraph, "Source", &MEDIATYPE_Audio, "Speaker", nullptr, true, nullptr), S_OK);
    EXPECT_EQ(PeerOf(outputs[2]).Get(), pSpeakerIn);
}

TEST_F(GraphWiring, ATableIsFollowedUpToItsFirstFailure)
{
    IPin* pGiven = Add(L"Source")->AddOutput(L"Out", {video});
    FakeFilter *pSplitter = Add(L"Splitter", kClass), *pSink = Add(L"Sink", kOtherClass);
    pSplitter->AddInput(L"In");
    IPin* pVideoOut = pSplitter->AddOutput(L"Video", {video});
    IPin* pAudioOut = pSplitter->AddOutput(L"Audio", {audio});
    IPin *pFirstIn = pSink->AddInput(L"First"), *pSecondIn = pSink->AddInput(L"Second");

    // Static, so that the lambda can reach it without a capture. It outlives a repeated run of the
    // test and is therefore cleared.
    static std::vector<UINT> reported;
    const auto report = [](UINT index) { reported.push_back(index); };
    reported.clear();
    // The second row gives both a pin and a filter class, and the class decides: the splitter's
    // audio output is connected, while pGiven keeps the peer from the first row.
    const ConnectionTableEntry table[] = {
        {pGiven, {}, {.szFilterName = "Splitter", .szPinId = "In"}},
        {pGiven,
         {.filterClsid = kClass, .majorType = MEDIATYPE_Audio},
         {.filterClsid = kOtherClass, .szPinId = "Second"}},
    };
    UINT index = 99;
    EXPECT_EQ(BuildFromTable(pGraph, table, 0, report, &index), E_FAIL);
    EXPECT_EQ(BuildFromTable(pGraph, table, 2, report, &index), S_OK);
    EXPECT_EQ(OwnerOf(PeerOf(pGiven)).Get(), pSplitter);
    EXPECT_EQ(PeerOf(pAudioOut).Get(), pSecondIn);
    EXPECT_THAT(reported, ElementsAre(0));

    // The first row takes the splitter's free video output and stays connected. The second fails,
    // index tells its position, 1, and the empty third row is not reached.
    const ConnectionTableEntry faulty[] = {
        {nullptr, {.szFilterName = "Splitter"}, {.szFilterName = "Sink"}},
        {nullptr, {.szFilterName = "Splitter"}, {.szFilterName = "Sink", .szPinId = "Third"}},
        {},
    };
    EXPECT_EQ(BuildFromTable(pGraph, faulty, 3, nullptr, &index), VFW_E_NOT_FOUND);
    EXPECT_EQ(index, 1u);
    EXPECT_EQ(PeerOf(pVideoOut).Get(), pFirstIn);
}

TEST_F(GraphWiring, SplicesAFilterIntoAConnectionAndUndoesNothing)
{
    FakeFilter* pSink = Add(L"Sink");
    IPin* pSourceOut = Link(Add(L"Source"), pSink, video);
    // Not in the graph yet: InsertFilterBefore adds them under the given name. pDeadEnd has no
    // output, so the second half of its splice cannot be made.
    const CComPtr<FakeFilter> pEffect = new FakeFilter, pDeadEnd = new FakeFilter;
    IPin *pEffectIn = pEffect->AddInput(L"In"), *pEffectOut = pEffect->AddOutput(L"Out", {video});
    pDeadEnd->AddInput(L"In");

    EXPECT_EQ(InsertFilterBefore(pGraph, pEffect, "Effect", pSink), S_OK);
    EXPECT_EQ(PeerOf(pSourceOut).Get(), pEffectIn);
    EXPECT_EQ(OwnerOf(PeerOf(pEffectOut)).Get(), pSink);

    // By the time this fails the old connection to the sink is broken, and the new filter remains
    // in the graph. The caller gets neither undone.
    EXPECT_EQ(InsertFilterBefore(pGraph, pDeadEnd, "Dead end", pSink), E_FAIL);
    EXPECT_FALSE(PeerOf(pEffectOut));
    EXPECT_THAT(FilterNames(), UnorderedElementsAre(L"Source", L"Sink", L"Effect", L"Dead end"));
    EXPECT_EQ(InsertFilterBefore(pGraph, pDeadEnd, "Again", pSink), E_FAIL) << "there is no connection";
}
