// From the video streams to the one picture that is wanted: decoding, and splitting and joining stereo views.
// A step that fails leaves its pin empty, and the branch fails when it needs that pin.
#include "graph/graph_building.h"
#include "graph/private_graph.h"
#include "outside/stereo_filters.h"

namespace
{

// The values of PropertyId::ViewMask.
constexpr DWORD kLeftView = 1;
constexpr DWORD kRightView = 2;
constexpr DWORD kBothViews = kLeftView | kRightView;

// The layouts of IVXStereoMode that need special care.
constexpr DWORD kNotPacked = 0;
constexpr DWORD kPassThroughLayout = 1; // With the left view first, it is what the composer would make.
constexpr DWORD kLastPackedLayout = 3;

struct StereoMode
{
    DWORD layout = kNotPacked;
    bool bLeftFirst = true;
    bool bTwoStreams = false;
};

// The modes count from 1, in pairs: one for each packed layout, and a last one for two streams.
StereoMode ReadStereoMode(DWORD mode)
{
    const DWORD pair = mode / 2 + mode % 2;
    if (pair == 0 || pair > kLastPackedLayout + 1)
        return {};
    const bool bTwoStreams = pair > kLastPackedLayout;
    return {bTwoStreams ? kNotPacked : pair, mode % 2 == 1, bTwoStreams};
}

void SetLayout(IBaseFilter* pFilter, DWORD layout)
{
    if (const auto pMode = QueryAs<IVXStereoMode>(pFilter))
        (void)pMode->SetLayout(layout);
}

} // namespace

void CPrivateGraph::DecodeViews(VideoChain& chain)
{
    // Wide-gamut pictures are converted right behind the decoder, for as long as nothing has failed.
    bool bConvertEarly = m_bColorConversionPending && (IsInputHDR10() || IsInputBT2020SDR());
    bool bConverted = false;
    const auto findStream = [&](int index)
    {
        CComPtr<IPin> pStream;
        bConvertEarly &= SUCCEEDED(GetFreeOutput(m_pVideoStreamFilter, MEDIATYPE_Video, pStream, index));
        return pStream;
    };
    const auto decode = [&](IPin* pStream, CComPtr<IPin>& pDecoded, LPCWSTR wszName)
    {
        bConvertEarly &= SUCCEEDED(AddVideoDecoder(pStream, pDecoded, wszName));
        if (bConvertEarly)
            bConverted |= SUCCEEDED(InsertColorTransform(pDecoded));
    };

    const StereoMode stereo = ReadStereoMode(m_settings.properties.stereoMode);
    if (stereo.bTwoStreams)
    {
        const CComPtr<IPin> pLeft = findStream(stereo.bLeftFirst ? 0 : 1);
        const CComPtr<IPin> pRight = findStream(stereo.bLeftFirst ? 1 : 0);
        if (m_settings.properties.viewMask & kLeftView)
            decode(pLeft, chain.pLeftView, L"VideoDecoder1");
        if (m_settings.properties.viewMask & kRightView)
            decode(pRight, chain.pRightView, L"VideoDecoder2");
    }
    else
    {
        decode(findStream(0), chain.pEnd, L"VideoDecoder1");
    }

    if (bConverted)
        m_bColorConversionPending = false;
}

void CPrivateGraph::SplitPackedViews(VideoChain& chain)
{
    const StereoMode stereo = ReadStereoMode(m_settings.properties.stereoMode);
    const bool bPassThrough =
        stereo.layout == kPassThroughLayout && stereo.bLeftFirst && m_settings.properties.viewMask == kBothViews;
    if (stereo.layout == kNotPacked || bPassThrough)
        return;

    const CComPtr<IBaseFilter> pDecomposer = AddStereoFilter(CLSID_VXStereoDecomposer, L"Stereo Decomposer");
    if (!pDecomposer)
        return;
    SetLayout(pDecomposer, stereo.layout);
    if (!chain.pEnd || FAILED(ConnectPinToFilter(m_pGraph, chain.pEnd, pDecomposer, kConnectIntelligently)))
        return;
    (void)GetFreeOutput(pDecomposer, MEDIATYPE_Video, chain.pLeftView, stereo.bLeftFirst ? 0 : 1);
    (void)GetFreeOutput(pDecomposer, MEDIATYPE_Video, chain.pRightView, stereo.bLeftFirst ? 1 : 0);
}

void CPrivateGraph::SelectViews(VideoChain& chain)
{
    const DWORD viewMask = m_settings.properties.viewMask;
    if (viewMask == kLeftView && chain.pLeftView)
        chain.pEnd = chain.pLeftView;
    if (viewMask == kRightView && chain.pRightView)
        chain.pEnd = chain.pRightView;
    if (viewMask != kBothViews || !chain.pLeftView || !chain.pRightView)
        return;

    const CComPtr<IBaseFilter> pComposer = AddStereoFilter(CLSID_VXStereoComposer, L"Stereo Composer");
    if (!pComposer)
        return;
    if (ReadStereoMode(m_settings.properties.stereoMode).layout == kLastPackedLayout)
        SetLayout(pComposer, kNotPacked);
    if (SUCCEEDED(ConnectPinToFilter(m_pGraph, chain.pLeftView, pComposer, kConnectIntelligently)) &&
        SUCCEEDED(ConnectPinToFilter(m_pGraph, chain.pRightView, pComposer, kConnectIntelligently)))
        (void)GetFreeOutput(pComposer, MEDIATYPE_Video, chain.pEnd);
}

// Empty on failure.
CComPtr<IBaseFilter> CPrivateGraph::AddStereoFilter(REFCLSID clsid, LPCWSTR wszName)
{
    CComPtr<IBaseFilter> pFilter;
    if (FAILED(CreateFilter(clsid, pFilter)))
        return nullptr;
    if (SUCCEEDED(AddFilterToGraph(m_pGraph, pFilter, wszName)))
        return pFilter;
    (void)RemoveFilterFromGraph(m_pGraph, pFilter);
    return nullptr;
}
