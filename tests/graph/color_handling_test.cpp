/*
 * Checks when the colour transform joins the video chain, at which of two places, and which
 * descriptions the transform, the regulator and the sink receive. A table of input and output
 * descriptions covers the decision; the other tests cover failed answers, ten-bit output and
 * settings that change between steps. State carried from one build to the next matters: a
 * conversion that could not be inserted is remembered until a later build manages it, and an
 * engine opened later follows the finished build rather than the current settings.
 */
#include "outside/stereo_filters.h"
#include "tests/graph/graph_fixture.h"

namespace
{

// A stereo decomposer stands between the early and the late place of the transform, to tell them apart.
class ColorHandling : public GraphTest
{
protected:
    ColorHandling()
    {
        Use(FilterSlot::VideoRegulator, regulator);
        m_settings.properties.stereoMode = 1;
        m_decomposer->inputs = {{}};
        m_decomposer->outputs = {DecodedVideo()};
    }

    // Builds anew on each call, while settings other than the two descriptions, and the state of
    // the fakes, carry over from the call before.
    std::string BuildFor(const char* szInput, const char* szOutput)
    {
        m_settings.inputColorSpace = Color(szInput);
        m_settings.outputColorSpace = Color(szOutput);
        return Rebuild();
    }

    const std::string none = "Source > VideoDecoder1 > Stereo Decomposer > VideoRegulator > Sink";
    const std::string early = "Source > VideoDecoder1 > Vividhue Transform > Stereo Decomposer > VideoRegulator > Sink";
    const std::string late = "Source > VideoDecoder1 > Stereo Decomposer > Vividhue Transform > VideoRegulator > Sink";

private:
    OutsideClass m_decomposer{CLSID_VXStereoDecomposer};
};

TEST_F(ColorHandling, TheDescriptionsDecideWhetherAndWhereToConvert)
{
    enum Option
    {
        Plain,
        RegulatorPassesFullRange,
        Keep8Bit
    };
    // toTransform is the input description as the transform receives it, which may differ from the
    // one in the settings, as for 10-bit BT.709. toRegulator is normally the output description,
    // but the input's when the regulator passes full range and no transform is needed. An empty
    // string in either means that no such call is made.
    const struct
    {
        const char *szWhat, *szInput, *szOutput;
        Option option;
        std::string chain, toTransform, toRegulator;
    } cases[] = {
        {"no descriptions", "", "", Plain, none, "", ""},
        {"only an input", kHDR10, "", Plain, none, "", ""},
        {"only an output", "", kBT709, Plain, none, "", kBT709},
        {"the same", kBT709, kBT709, RegulatorPassesFullRange, none, "", kBT709},
        {"only the depth differs", kBT709P010, kBT709, Plain, none, "", kBT709},
        {"RGB to RGB", "121112", "121214", Plain, none, "", "121214"},
        {"another gamut", kBT601, kBT709, Plain, late, kBT601, kBT709},
        {"8 bits kept", kBT601, kBT709, Keep8Bit, none, "", kBT709},
        {"full range", kBT709Full, kBT709, Plain, late, kBT709Full, kBT709},
        {"full range passed", kBT709Full, kBT709, RegulatorPassesFullRange, none, "", kBT709Full},
        {"full range, other gamut", kBT709Full, kBT601, RegulatorPassesFullRange, late, kBT709Full, kBT601},
        {"10-bit BT.709", kBT709P010, "132345", Keep8Bit, late, "112214", "132345"},
        {"10-bit NTSC", "212113", kBT709, Plain, late, "112113", kBT709},
        {"HDR10", kHDR10, kBT709, Plain, early, "212325", kBT709},
        {"HDR10 with HLG, full range", "211335+", kBT709, Plain, early, "211335", kBT709},
        {"PQ without the extension", "212325", kBT709, Plain, late, "212325", kBT709},
        {"HDR10 in P3", "212326+", kBT709, Plain, late, "212326", kBT709},
        {"BT.2020", kBT2020P010, kBT709, Plain, early, kBT2020P010, kBT709},
        {"BT.2020 in P3", "212346", kBT709, Plain, early, "212346", kBT709},
        {"BT.2020 of unknown range", "210345", kBT709, Plain, late, "210345", kBT709},
        {"8-bit BT.2020", "142345", kBT709, Plain, late, "142345", kBT709},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.szWhat);
        // Both options are set anew for every row, so that none leaks into the next.
        regulator->dwAnswer = c.option == RegulatorPassesFullRange;
        m_settings.properties.keep8BitColor = c.option == Keep8Bit;
        EXPECT_EQ(BuildFor(c.szInput, c.szOutput), c.chain);

        // The order matters: both descriptions must be given before the transform is connected.
        // The output description is passed on unchanged.
        const Calls conversion = {"InputColor " + c.toTransform, std::string("OutputColor ") + c.szOutput, "Connected"};
        EXPECT_EQ(transform->Seen(), c.toTransform.empty() ? Calls() : conversion);
        EXPECT_EQ(regulator->Seen("Color"), c.toRegulator.empty() ? Calls() : Calls{"Color " + c.toRegulator});
        // None of the outputs in the table asks for ten bits, so the regulator must not be asked
        // to switch.
        EXPECT_THAT(regulator->Seen("Value"), IsEmpty());
    }
}

TEST_F(ColorHandling, ARegulatorWhoseAnswerFailsDoesNotPassFullRange)
{
    // The answer says yes but the call itself fails. The failure has to win, so full range is
    // converted by the transform.
    regulator->dwAnswer = 1;
    regulator->refuses = {"FullRange?"};
    EXPECT_EQ(BuildFor(kBT709Full, kBT709), late);
    EXPECT_THAT(regulator->Seen(), Contains("FullRange? 2 0 4"));
}

TEST_F(ColorHandling, ATenBitOutputIsAskedOfTheRegulatorAndTheSink)
{
    regulator->outputs = {{DecodedVideo()[0], VideoType(MEDIASUBTYPE_A2B10G10R10, 64, -48)}};
    EXPECT_EQ(BuildFor("", kTenBitOutput), none);
    EXPECT_THAT(regulator->Seen(), Contains("Value 14 1 4"));
    EXPECT_EQ(SinkFormat().pixelType, SinkPixelType::Rgb10Bit);
}

// The engine asks for its pixel type before the build takes its copy of the descriptions, which the host may replace in
// between: the sink is asked for what the build goes by.
TEST_F(ColorHandling, TheSinkIsAskedForTenBitsExactlyWhenTheBuildIsForThem)
{
    // The regulator offers both depths, so the connected type shows what the sink asked for and
    // not what was available.
    regulator->outputs = {{VideoType(MEDIASUBTYPE_A2B10G10R10, 64, -48), DecodedVideo()[0], DecodedVideo()[1]}};
    const struct
    {
        SinkPixelType requested;
        const char* szOutput;
        SinkPixelType connected;
    } cases[] = {
        {SinkPixelType::Yuy2, kTenBitOutput, SinkPixelType::Rgb10Bit},
        {SinkPixelType::Rgb10Bit, kBT709, SinkPixelType::Rgb32TopDown},
    };
    // The requested pixel type contradicts the output description in both cases; the description
    // must win.
    m_settings.bVideoFormatRequested = true;
    for (const auto& c : cases)
    {
        m_settings.requestedVideoFormat.pixelType = c.requested;
        EXPECT_EQ(BuildFor("", c.szOutput), none) << c.szOutput;
        EXPECT_EQ(SinkFormat().pixelType, c.connected) << c.szOutput;
    }
}

TEST_F(ColorHandling, AConversionThatCannotBeInsertedFailsTheBuildAndStaysPending)
{
    m_settings.inputColorSpace = Color(kHDR10);
    m_settings.outputColorSpace = Color(kBT709);
    // The early place is tried first. When the transform refuses there, a new instance is tried at
    // the late place, and after the second refusal neither may be left in the graph.
    transform->refuses = {"OutputColor"};
    EXPECT_EQ(PrepareGraph(), kRefused);
    EXPECT_EQ(transform->instances, 2) << "early, and then late";
    EXPECT_THAT(FilterNames(), Not(Contains("Vividhue Transform")));

    StartOver();
    transform->lacks = {IID_IVXVividhueTransform};
    EXPECT_EQ(PrepareGraph(), E_NOINTERFACE);

    StartOver();
    // Without an input description there would normally be nothing to convert. The conversion
    // still pending from the failed builds is attempted all the same and fails on the null
    // pointer.
    m_settings.inputColorSpace = nullptr;
    EXPECT_EQ(PrepareGraph(), E_POINTER);

    transform->lacks = {};
    transform->refuses = {"InputColor"};
    // Equal descriptions need no transform, yet the pending conversion puts one in. A refused
    // input description is tolerated, unlike a refused output description. Success ends the
    // pending state, so the same build once more leaves the transform out.
    EXPECT_EQ(BuildFor(kBT709, kBT709), late);
    EXPECT_EQ(BuildFor(kBT709, kBT709), none);
}

// An open of the engine that failed after the build is tried again on the same graph, and the host may have replaced
// the output description meanwhile. The engine goes by the build, as the sink does.
TEST_F(ColorHandling, TheEngineIsOpenedAgainByTheBuildOfItsGraph)
{
    using enum EngineFormatCode;
    const std::tuple<const char*, const char*, EngineFormatCode> cases[] = {{"", kTenBitOutput, Yuy2},
                                                                            {kTenBitOutput, "", Rgb10Bit}};
    for (const auto& [szBuilt, szLater, code] : cases)
    {
        EXPECT_EQ(BuildFor("", szBuilt), none) << szBuilt;
        // Changed after the build and before the open. In the first case a ten-bit output arrives
        // too late and the engine must still report YUY2; in the second the ten bits of the build
        // must survive its removal.
        m_settings.outputColorSpace = Color(szLater);
        ASSERT_EQ(m_pEngine->Open(m_fileName.c_str()), S_OK);
        EXPECT_EQ(m_pEngine->GetVideoFormatCode(), code) << szBuilt;
    }
}

} // namespace
