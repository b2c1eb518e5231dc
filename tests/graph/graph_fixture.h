// A private graph with the real engine, sinks and graph manager, and doubles for the outside filters.
#pragma once

#include "graph/enumeration.h"
#include "graph/graph_control.h"
#include "graph/private_graph.h"
#include "outside/color_transform.h"
#include "tests/graph/graph_owner.h"
#include "tests/support/media_types.h"
#include "tests/support/outside_class.h"

#include <gmock/gmock.h>

using testing::Contains;
using testing::ElementsAre;
using testing::IsEmpty;
using testing::Not;

// A video type that nothing on the platform decodes.
inline CMediaType CodedVideo(LONG width = 64, LONG height = 48)
{
    constexpr GUID kCodec = {0x5A5A5A5A, 0x6D2C, 0x4B1E, {0x9A, 0x41, 0x0C, 0x77, 0x3E, 0x58, 0xB2, 0x19}};
    CMediaType type = VideoType(kCodec, width, height);
    FormatBlockAs<VIDEOINFOHEADER>(type)->bmiHeader.biCompression = kCodec.Data1;
    return type;
}

// A type that is neither video nor audio, and that nothing else knows.
inline CMediaType NewPrivateType()
{
    return BareType(OutsideClass::NewGuid(), OutsideClass::NewGuid());
}

// What the sink takes, best first.
inline std::vector<CMediaType> DecodedVideo(LONG width = 64, LONG height = 48, REFERENCE_TIME tFrame = 400'000)
{
    return {VideoType(MEDIASUBTYPE_YUY2, width, height, tFrame), VideoType(MEDIASUBTYPE_RGB32, width, -height, tFrame)};
}

// From the digits of ColorDigits, with a "+" behind them for an HDR10 extension. Empty for an empty text.
inline ColorSpaceHolder Color(const std::string& digits)
{
    if (digits.empty())
        return nullptr;
    ColorSpaceHolder pSpace = CreateColorSpace(NOX_ExtensionKind(digits.ends_with('+')));
    pSpace->SetBitDepth(NOX_BitDepth(digits[0] - '0'));
    pSpace->SetFormat(NOX_PixelFormat(digits[1] - '0'));
    pSpace->SetRange(NOX_Range(digits[2] - '0'));
    pSpace->SetMatrix(NOX_Matrix(digits[3] - '0'));
    pSpace->SetTransfer(NOX_Transfer(digits[4] - '0'));
    pSpace->SetPrimaries(NOX_Primaries(digits[5] - '0'));
    return pSpace;
}

constexpr char kBT601[] = "132112";
constexpr char kBT709[] = "132214";
constexpr char kBT709Full[] = "131214";
constexpr char kBT709P010[] = "212214";
constexpr char kBT709Y210[] = "252214";
constexpr char kBT2020P010[] = "212345";
constexpr char kHDR10[] = "212325+";
constexpr char kTenBitOutput[] = "262214";

// It starts as a source of coded video with a decoder configured. Every other double has to be put into its slot.
class GraphTest : public testing::Test, public GraphOwner
{
protected:
    GraphTest()
    {
        source->outputs = {{CodedVideo()}};
        for (const OutsideClass* pClass : {&decoder, &regulator, &transform})
        {
            (*pClass)->inputs = {{}};
            (*pClass)->outputs = {DecodedVideo()};
        }
        Use(FilterSlot::Source, source);
        Use(FilterSlot::VideoDecoder, decoder);
        StartOver();
    }

    void TearDown() override { (void)Close(); }

    void Use(UINT slot, const OutsideClass& outside) { m_settings.slots[slot] = outside.Clsid(); }

    HRESULT Close()
    {
        (void)m_pEngine->Close();
        return ReleaseGraph();
    }

    // An empty graph for a file that exists, with the same settings but no known picture size.
    void StartOver()
    {
        (void)Close();
        for (const OutsideClass* pClass : {&source, &decoder, &regulator, &transform})
            (*pClass)->ForgetCalls();
        m_settings.sourceWidth = m_settings.sourceHeight = 0;
        wchar_t wszProgram[MAX_PATH];
        GetModuleFileNameW(nullptr, wszProgram, MAX_PATH);
        m_fileName = wszProgram;
        ASSERT_EQ(m_pGraph.CoCreateInstance(CLSID_FilterGraphNoThread), S_OK);
    }

    // As "Source[1] > VideoDecoder1 > Sink", with the output's index where a filter has several. Empty on failure.
    std::string Build() { return SUCCEEDED(PrepareGraph()) ? PathTo(m_pSink) : ""; }

    std::string Rebuild()
    {
        StartOver();
        return Build();
    }

    // All filters in the graph, connected or not, sorted.
    std::vector<std::string> FilterNames() const
    {
        std::vector<std::string> names;
        for (IBaseFilter* pFilter : FiltersOf(m_pGraph))
            names.push_back(NameOf(pFilter));
        std::ranges::sort(names);
        return names;
    }

    SinkVideoFormat SinkFormat() const
    {
        SinkVideoFormat format;
        EXPECT_EQ(m_pSink->GetFormat(&format), S_OK);
        return format;
    }

    OAFilterState State() const
    {
        OAFilterState state = -1;
        EXPECT_EQ(GetGraphState(m_pGraph, 20'000, &state), S_OK);
        return state;
    }

    OutsideClass source;
    OutsideClass decoder;
    OutsideClass regulator;
    OutsideClass transform{CLSID_VXVividhueTransform};

private:
    std::string NameOf(IBaseFilter* pFilter) const
    {
        FILTER_INFO info = {};
        EXPECT_EQ(pFilter->QueryFilterInfo(&info), S_OK);
        CComPtr<IFilterGraph>().Attach(info.pGraph);
        const std::wstring name = info.achName;
        if (name == (m_settings.bVideo ? L"Vantorel Backspin (Sink Video)" : L"Vantorel Backspin (Sink Audio)"))
            return "Sink";
        return name == m_fileName.substr(0, 127) ? "Source" : Narrow(name);
    }

    std::string PathTo(IBaseFilter* pFilter) const
    {
        std::string path;
        int inputs = 0;
        for (IPin* pInput : PinsOf(pFilter, PINDIR_INPUT))
        {
            const CComPtr<IPin> pOutput = PeerOf(pInput);
            if (!pOutput)
                continue;
            path += (inputs++ ? " + " : "") + PathTo(OwnerOf(pOutput));
            const auto outputs = PinsOf(OwnerOf(pOutput), PINDIR_OUTPUT).items;
            if (outputs.size() > 1)
                path +=
                    "[" + std::to_string(std::find(outputs.begin(), outputs.end(), pOutput) - outputs.begin()) + "]";
        }
        return (inputs > 1 ? "(" + path + ") > " : inputs ? path + " > " : "") + NameOf(pFilter);
    }
};
