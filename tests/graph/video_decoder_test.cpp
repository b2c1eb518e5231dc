/*
 * Builds a graph from m_settings around a recording decoder and checks what that decoder was told.
 * A test changes the settings, the source's outputs or what the decoder offers and refuses, and
 * then builds, because a change takes effect at the next build. Seen covers the latest build, and
 * a text passed to it picks the calls that begin with it.
 */
#include "outside/video_decoder.h"
#include "tests/graph/graph_fixture.h"

namespace
{

using VideoDecoder = GraphTest;

// Compared as a whole, so an additional call or another order fails too. One setting has to arrive
// before the connection, the other four after it.
const Calls kUsualCalls = {"Set2 0x57 ''", "Connected", "Set3 0x31 1", "Set3 0x16 1", "Set3 0x18 4", "Set3 0x1D 1"};

TEST_F(VideoDecoder, AFilterIsSetUpAroundItsConnectionAndMayRefuseEverySetting)
{
    m_settings.properties.decoderThreads = 4;
    decoder->decimationModes = {19, 20};
    EXPECT_EQ(Build(), "Source > VideoDecoder1 > Sink");
    EXPECT_EQ(decoder->Seen(), kUsualCalls);

    m_settings.dwPerformanceMode = 1;
    m_settings.properties.regulatorOption4 = 1;
    Rebuild();
    EXPECT_THAT(decoder->Seen("Set3 0x1D"), ElementsAre("Set3 0x1D 4"));
    EXPECT_THAT(decoder->Seen("DecodeMode"), ElementsAre("DecodeMode 0x80001"));

    // Each refused value is followed by one fallback, 1 after 4 and 0x4 after 0x80001. When the
    // fallbacks are refused as well, the decoder still stays connected.
    decoder->refuses = {"Set", "Dec"};
    EXPECT_EQ(Rebuild(), "Source > VideoDecoder1 > Sink");
    EXPECT_THAT(decoder->Seen("Set3 0x1D"), ElementsAre("Set3 0x1D 4", "Set3 0x1D 1"));
    EXPECT_THAT(decoder->Seen("DecodeMode"), ElementsAre("DecodeMode 0x80001", "DecodeMode 0x4"));
}

TEST_F(VideoDecoder, AMediaObjectIsWrappedAndSetUpLikeAFilter)
{
    const OutsideClass mediaObject(OutsideClass::NewGuid(), OutsideClass::MakeMediaObject);
    mediaObject->outputs = {DecodedVideo()};
    Use(FilterSlot::VideoDecoder, mediaObject);
    EXPECT_EQ(Build(), "Source > VideoDecoder1 > Sink");
    EXPECT_EQ(mediaObject->Seen(), kUsualCalls);
}

TEST_F(VideoDecoder, WithoutAUsableOneTheStreamGoesOnUndecodedButOneThatWillNotConnectFails)
{
    // The sink can take this type directly. Even so, a refused connection fails the build instead
    // of going around the decoder, which is taken out of the graph again.
    source->outputs = {DecodedVideo()};
    decoder->refuses = {"Connected"};
    EXPECT_EQ(PrepareGraph(), E_FAIL);
    EXPECT_THAT(FilterNames(), ElementsAre("Sink", "Source"));

    for (const GUID& slot : {GUID_NULL, OutsideClass::NewGuid()})
    {
        m_settings.slots[FilterSlot::VideoDecoder] = slot;
        EXPECT_EQ(Rebuild(), "Source > Sink");
    }
}

TEST_F(VideoDecoder, ItsTextStaysValidWhenTheHostReplacesTheSetting)
{
    const std::wstring text(100, L'a');
    m_settings.decoderString = text;
    ASSERT_EQ(PrepareGraph(), S_OK);
    m_settings.decoderString = std::wstring(100, L'b');
    EXPECT_EQ(decoder->wszDecoderString, text);
}

TEST_F(VideoDecoder, InPerformanceModeTheQualityChoosesAnOfferedDecimation)
{
    // 19 or 20 must be offered, but the quality picks the value: 20 for 0, 19 for 1. So an offer
    // of 20 alone with quality 1 still sets 19.
    const struct
    {
        std::vector<DWORD> offered;
        DWORD quality;
        Calls expected;
    } cases[] = {{{3, 20}, 0, {"Decimation 2 20"}},
                 {{20}, 1, {"Decimation 2 19"}},
                 {{19}, 0, {"Decimation 2 20"}},
                 {{19, 20}, 2, {}},
                 {{18, 21}, 1, {}},
                 {{}, 1, {}}};
    m_settings.dwPerformanceMode = 1;
    for (const auto& c : cases)
    {
        decoder->decimationModes = c.offered;
        m_settings.properties.quality = c.quality;
        Rebuild();
        EXPECT_EQ(decoder->Seen("Decimation"), c.expected) << &c - cases;
    }
}

TEST_F(VideoDecoder, IsToldTheInputFormatAndWhetherAllItsBitsAreNeeded)
{
    // In these rows the first number follows the input alone and the second follows both:
    // kBT709P010 gives 1 towards kBT601 but 0 towards kTenBitOutput.
    const struct
    {
        const char *szInput, *szOutput;
        int inputFlags, preferredOutput;
    } cases[] = {
        {kBT709, "", 2, 0},         {"142214", "", 0, 0}, {kBT709P010, "", 1, 0}, {kBT709P010, kTenBitOutput, 1, 0},
        {kBT709P010, kBT601, 1, 1}, {"212325", "", 1, 1}, {kBT709Y210, "", 3, 0}, {kBT709Y210, kTenBitOutput, 3, 2},
        {kBT709Y210, kBT601, 3, 2}, {"252335", "", 3, 2}};
    for (const auto& c : cases)
    {
        m_settings.inputColorSpace = Color(c.szInput);
        m_settings.outputColorSpace = Color(c.szOutput);
        Rebuild();
        EXPECT_THAT(decoder->Seen("Set2 0x6"), ElementsAre("Set2 0x62 " + std::to_string(c.inputFlags),
                                                           "Set2 0x63 " + std::to_string(c.preferredOutput)))
            << c.szInput << " to " << c.szOutput;
    }
}

} // namespace
