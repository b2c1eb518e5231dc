/*
 * Tests the video part of the graph: the sink's settings, the stereo chain, the regulator and the
 * reading of the picture size. A test shapes the fakes and the settings, builds, and compares the
 * chain, written as text such as "Source > VideoDecoder1 > Sink", and the calls that the fakes
 * have noted. An empty chain stands for a build that failed. Some of the size tests link filters
 * by hand instead and call ProbeVideoSize directly.
 */
#include "outside/stereo_filters.h"
#include "outside/video_regulator.h"
#include "tests/graph/graph_fixture.h"
#include "tests/support/fake_filter.h"

namespace
{

using VideoBranch = GraphTest;

TEST_F(VideoBranch, TheSinkGetsItsListsBudgetAndPixelType)
{
    UINT capacity = 0, lists = 0;
    ASSERT_EQ(PrepareGraph(), S_OK);
    ASSERT_EQ(m_pSink->GetSampleListCount(&capacity, &lists), S_OK);
    EXPECT_EQ(lists, 2u);
    EXPECT_EQ(SinkFormat().pixelType, SinkPixelType::Yuy2);
    // Kept for the comparison with the capacity under a budget below.
    const UINT capacityWithoutBudget = capacity;

    m_settings.dwPerformanceMode = 1;
    // Room for 24 pictures of 64 by 48 at 4 bytes a pixel, 294,912 bytes.
    m_settings.properties.memoryBudget = 24 * 64 * 48 * 4;
    m_settings.bVideoFormatRequested = true; // Its size of 352 by 240 must not bind.
    m_settings.requestedVideoFormat.pixelType = SinkPixelType::Rgb32TopDown;
    ASSERT_NE(Rebuild(), "");
    ASSERT_EQ(m_pSink->GetSampleListCount(&capacity, &lists), S_OK);
    EXPECT_EQ(lists, 3u);
    EXPECT_LT(capacity, capacityWithoutBudget);
    EXPECT_EQ(SinkFormat().pixelType, SinkPixelType::Rgb32TopDown);
}

TEST_F(VideoBranch, ARefusedSinkConnectionRemovesTheChainAndFailsUntilTheClose)
{
    Use(FilterSlot::VideoRegulator, regulator);
    // The sink does not take coded video, so the last connection of the chain fails.
    regulator->outputs = {{CodedVideo()}};
    EXPECT_HRESULT_FAILED(PrepareGraph());
    EXPECT_THAT(FilterNames(), ElementsAre("Sink", "Source"));

    regulator->outputs = {DecodedVideo()};
    // The regulator would now fit, but the failure is remembered until Rebuild makes the graph
    // anew.
    EXPECT_EQ(PrepareGraph(), E_FAIL);
    EXPECT_EQ(Rebuild(), "Source > VideoDecoder1 > VideoRegulator > Sink");
}

class Stereo : public GraphTest
{
protected:
    Stereo()
    {
        source->outputs = {{CodedVideo()}, {CodedVideo()}};
        // One input that lists no types; the composer gets two, one for each view.
        decomposer->inputs = {{}};
        decomposer->outputs = {DecodedVideo(), DecodedVideo()};
        composer->inputs = {{}, {}};
        composer->outputs = {DecodedVideo()};
    }

    std::string BuildFor(DWORD mode, DWORD viewMask)
    {
        m_settings.properties.stereoMode = mode;
        m_settings.properties.viewMask = viewMask;
        // The fakes keep their notes from build to build, so they are cleared for each case.
        decomposer->ForgetCalls();
        composer->ForgetCalls();
        return Rebuild();
    }

    OutsideClass decomposer{CLSID_VXStereoDecomposer};
    OutsideClass composer{CLSID_VXStereoComposer};
    const std::string whole = "Source[0] > VideoDecoder1";
    const std::string first = whole + " > Stereo Decomposer[0]";
    const std::string second = whole + " > Stereo Decomposer[1]";
};

TEST_F(Stereo, TheModeAndTheViewMaskChooseTheChain)
{
    const auto joined = [](const std::string& left, const std::string& right)
    { return "(" + left + " + " + right + ") > Stereo Composer"; };
    // Modes 1 to 6 split one picture, and the even ones swap the views: with mask 1, mode 1 takes
    // decomposer output 0 and mode 2 takes output 1. Modes 7 and 8 take the views from two source
    // outputs, mode 8 again swapped. Other values show the whole picture.
    const struct
    {
        // Bit 1 asks for the first view and bit 2 for the second, so 3 asks for both.
        DWORD mode, viewMask;
        // For both views the order of the composer's inputs matters. Mode 1 with both views needs
        // no splitting and stays whole. In mode 8 the decoders are numbered in the order of the
        // composer's inputs, not of the source's outputs.
        std::string chain;
        // Of the joined cases, only mode 5 sets a layout on the composer.
        Calls decomposerLayout, composerLayout;
    } cases[] = {
        {0, 3, whole, {}, {}},
        {9, 2, whole, {}, {}},
        {0xFFFFFFFF, 1, whole, {}, {}},
        {1, 3, whole, {}, {}},
        {1, 1, first, {"Layout 1"}, {}},
        {2, 1, second, {"Layout 1"}, {}},
        {2, 3, joined(second, first), {"Layout 1"}, {}},
        {3, 2, second, {"Layout 2"}, {}},
        {4, 2, first, {"Layout 2"}, {}},
        {5, 3, joined(first, second), {"Layout 3"}, {"Layout 0"}},
        {6, 1, second, {"Layout 3"}, {}},
        {7, 1, whole, {}, {}},
        {7, 2, "Source[1] > VideoDecoder2", {}, {}},
        {7, 3, joined(whole, "Source[1] > VideoDecoder2"), {}, {}},
        {8, 3, joined("Source[1] > VideoDecoder1", "Source[0] > VideoDecoder2"), {}, {}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "mode " << c.mode << ", views " << c.viewMask);
        EXPECT_EQ(BuildFor(c.mode, c.viewMask), c.chain + " > Sink");
        EXPECT_EQ(decomposer->Seen("Layout"), c.decomposerLayout);
        EXPECT_EQ(composer->Seen("Layout"), c.composerLayout);
    }
}

TEST_F(Stereo, AMissingViewFailsOnlyWhenNothingElseCanBeShown)
{
    decomposer->refuses = composer->refuses = {"Connected"};
    // Mode 3 can fall back on the whole picture when the decomposer refuses. Mode 7 with both
    // views cannot do without the composer and fails.
    EXPECT_EQ(BuildFor(3, 2), whole + " > Sink");
    EXPECT_EQ(BuildFor(7, 3), "");
    EXPECT_EQ(BuildFor(7, 0), "");

    source->outputs = {{CodedVideo()}};
    EXPECT_EQ(BuildFor(7, 1), "Source > VideoDecoder1 > Sink");
    EXPECT_EQ(BuildFor(7, 2), "");
}

TEST_F(Stereo, TheDecomposerIsSetUpEvenWhenNoPictureReachesIt)
{
    decoder->refuses = {"Connected"};
    EXPECT_EQ(BuildFor(3, 2), "");
    // The layout is set although the decoder refuses its connection, so the setup does not depend
    // on a picture arriving.
    EXPECT_THAT(decomposer->Seen("Layout"), ElementsAre("Layout 2"));
    EXPECT_THAT(FilterNames(), Contains("Stereo Decomposer"));
}

TEST_F(Stereo, EarlyColorConversionIsDoneForEachViewAndLateOnceForBoth)
{
    // From HDR10 each view is converted before the composer, while from BT.601, with the same
    // output, one conversion follows it.
    m_settings.inputColorSpace = Color(kHDR10);
    m_settings.outputColorSpace = Color(kBT709);
    EXPECT_THAT(BuildFor(7, 3),
                testing::MatchesRegex("\\(.*VideoDecoder1 > Vividhue Transform \\+ "
                                      ".*VideoDecoder2 > Vividhue Transform.*\\) > Stereo Composer > Sink"));
    m_settings.inputColorSpace = Color(kBT601);
    EXPECT_THAT(BuildFor(7, 3), testing::EndsWith("VideoDecoder2) > Stereo Composer > Vividhue Transform > Sink"));
}

class Regulator : public GraphTest
{
protected:
    Regulator() { Use(FilterSlot::VideoRegulator, regulator); }
};

TEST_F(Regulator, GetsTheDefaultsAndThenTheHostsValuesInOrder)
{
    EXPECT_EQ(Build(), "Source > VideoDecoder1 > VideoRegulator > Sink");
    // ElementsAre also checks the order. Enlarging 64 by 48 to 640 by 480 gives "Scaling 2", while
    // shrinking to 32 by 24 below gives "Scaling 1". Without a rotation, no rotation call is made.
    EXPECT_THAT(regulator->Seen(), ElementsAre("Connected", "OutputSize 640 480", "Option3 0", "Quality 1", "Option4 0",
                                               "Option5 0", "Scaling 2", "Option9 0"));

    GraphProperties& properties = m_settings.properties;
    properties.outputWidth = 32;
    properties.outputHeight = 24;
    properties.quality = 2;
    properties.regulatorOption3 = 33;
    properties.regulatorOption4 = 44;
    properties.regulatorOption5 = 55;
    properties.regulatorOption9 = 99;
    // Sent as quarter turns: 270 / 90 = 3.
    properties.rotation = 270;
    properties.rotationOption1 = 171;
    properties.rotationOption2 = 172;
    Rebuild();
    EXPECT_THAT(regulator->Seen(),
                ElementsAre("Connected", "OutputSize 32 24", "Option3 33", "RotationOptions 171 172", "Rotation 3",
                            "Quality 2", "Option4 44", "Option5 55", "Scaling 1", "Option9 99"));

    regulator->lacks = {IID_IVideoRegulator5};
    Rebuild();
    // Without this interface only Option9 is still set.
    EXPECT_THAT(regulator->Seen(), ElementsAre("Connected", "Option9 99"));
}

TEST_F(Regulator, OddValuesAreMappedOrNotSent)
{
    m_settings.properties.quality = 7;
    // Both are multiples of 90, but outside the range that is sent. Only the options go out,
    // without a turn, and the unknown quality 7 becomes 1.
    for (const int degrees : {360, -90})
    {
        m_settings.properties.rotation = degrees;
        Rebuild();
        EXPECT_THAT(regulator->Seen("Rotation"), ElementsAre("RotationOptions 0 0"));
        EXPECT_THAT(regulator->Seen(), Contains("Quality 1"));
    }
}

TEST_F(Regulator, OneThatCannotBeConnectedIsSetUpButBypassed)
{
    regulator->refuses = {"Connected"};
    EXPECT_EQ(Build(), "Source > VideoDecoder1 > Sink");
    // The values are sent even though the filter never gets into the chain.
    EXPECT_THAT(regulator->Seen(), Contains("OutputSize 640 480"));
}

TEST_F(Regulator, IsLeftOutWhenThePictureSizeCannotBeRead)
{
    // One byte short of the header, so the size must not be read, and the regulator is not even
    // created.
    decoder->outputs[0][0].cbFormat = sizeof(VIDEOINFOHEADER) - 1;
    EXPECT_EQ(Build(), "Source > VideoDecoder1 > Sink");
    EXPECT_EQ(regulator->instances, 0);
}

TEST_F(Regulator, ASizeFromTheHostIsUsedAndSparesThePause)
{
    // Much larger than the real picture, so "Scaling 1" instead of 2 shows that the host's size
    // was used. The stopped state shows that no pause was made to measure it.
    m_settings.sourceWidth = 1920;
    m_settings.sourceHeight = 960;
    EXPECT_EQ(PrepareGraph(), S_OK);
    EXPECT_THAT(regulator->Seen(), Contains("Scaling 1"));
    EXPECT_EQ(m_settings.sourceWidth, 1920);
    EXPECT_EQ(State(), State_Stopped);
}

class SizeProbe : public GraphTest
{
protected:
    CComPtr<FakeFilter> Add(LPCWSTR wszName)
    {
        const CComPtr<FakeFilter> pFilter = new FakeFilter;
        EXPECT_HRESULT_SUCCEEDED(m_pGraph->AddFilter(pFilter, wszName));
        return pFilter;
    }

    // Gives each of them a further pin.
    void Link(FakeFilter* pFrom, const CMediaType& type, FakeFilter* pTo)
    {
        // Connects pin to pin without the graph manager, so it also works for filters that are not
        // in the graph.
        EXPECT_EQ(pFrom->AddOutput(L"Out", {type})->Connect(pTo->AddInput(L"In"), &type), S_OK);
    }

    CComPtr<FakeFilter> AddSource() { return Add(m_fileName.c_str()); }
    std::pair<LONG, LONG> Size() const { return {m_settings.sourceWidth, m_settings.sourceHeight}; }
};

TEST_F(SizeProbe, TakesTheSizeNearestToTheSource)
{
    source->outputs = {{PcmType()}, {CodedVideo(720, -576)}};
    EXPECT_EQ(PrepareGraph(), S_OK);
    // The audio output is passed over, and the negative height is kept as it is.
    EXPECT_EQ(Size(), std::pair(720L, -576L));
}

TEST_F(SizeProbe, LooksBehindAShortFormatBlockAndComesBackFromADeadEnd)
{
    CMediaType shortBlock = CodedVideo(1, 1);
    // Too short for the header, so its size of 1 by 1 must be ignored.
    shortBlock.cbFormat = 56;
    CMediaType mpeg2 = VideoType(MEDIASUBTYPE_YUY2, 352, 288, 400'000, true);
    mpeg2.formattype = FORMAT_MPEG2Video;

    const auto pSplitter = Add(L"Splitter"), pDeadEnd = Add(L"Dead end");
    Link(AddSource(), BareType(MEDIATYPE_Stream), pSplitter);
    // Linked before the decoder, so the walk enters the dead end first, finds only a free output
    // there and has to return to the splitter's second output.
    Link(pSplitter, shortBlock, pDeadEnd);
    pDeadEnd->AddOutput(L"Free", {});
    Link(pSplitter, mpeg2, Add(L"Decoder"));

    EXPECT_EQ(ProbeVideoSize(), S_OK);
    EXPECT_EQ(Size(), std::pair(352L, 288L));
}

TEST_F(SizeProbe, FailsWhereTheWalkEndsWithoutASize)
{
    EXPECT_EQ(ProbeVideoSize(), E_FAIL) << "no source";
    StartOver();
    AddSource()->AddOutput(L"Free", {});
    // A source whose output leads nowhere gives another error than a missing source.
    EXPECT_EQ(ProbeVideoSize(), VFW_E_NOT_CONNECTED);
}

TEST_F(SizeProbe, EndsOnARing)
{
    // The graph manager could not order a ring, so only its way in is part of the graph.
    const CComPtr<FakeFilter> pFirst = new FakeFilter, pSecond = new FakeFilter;
    Link(AddSource(), BareType(MEDIATYPE_Stream), pFirst);
    Link(pFirst, BareType(MEDIATYPE_Stream), pSecond);
    // Closes the ring. The types carry no format block, so no size can end the walk early.
    Link(pSecond, BareType(MEDIATYPE_Video), pFirst);

    EXPECT_EQ(ProbeVideoSize(), E_FAIL);
    for (IBaseFilter* pFilter : {pFirst.Get(), pSecond.Get()})
    {
        for (IPin* pPin : PinsOf(pFilter))
            EXPECT_EQ(pPin->Disconnect(), S_OK);
    }
}

TEST_F(SizeProbe, DoesNotWaitForAGraphThatCouldNotPause)
{
    source->onPause = [] { return kRefused; };
    EXPECT_EQ(PrepareGraph(), S_OK);
    // Waiting would mean asking for the state again and again.
    EXPECT_LE(source->stateQueries, 1);
    // The size is still found, as it comes from the connected types and needs no paused graph.
    EXPECT_EQ(Size(), std::pair(64L, 48L));
}

} // namespace
