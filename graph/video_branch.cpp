// stream pin - decoder - [colour transform] - [stereo filters] - [colour transform] - [regulator] - sink
#include "graph/graph_building.h"
#include "graph/private_graph.h"
#include "sinks/sink_factories.h"

namespace
{

constexpr UINT kSampleLists = 2;
constexpr UINT kSampleListsForPerformance = 3;

} // namespace

HRESULT CPrivateGraph::BuildVideoBranch()
{
    if (!m_pGraph)
        return E_POINTER;
    CComPtr<IPin> pStreamPin;
    if (!m_settings.bVideo || !m_pVideoStreamFilter ||
        FAILED(GetFreeOutput(m_pVideoStreamFilter, MEDIATYPE_Video, pStreamPin)) || FAILED(PrepareVideoSink()))
        return E_FAIL;

    m_videoDecoderClsid = m_settings.slots[FilterSlot::VideoDecoder];
    m_bHardwareDecoderActive = false;
    m_bColorConversionPending |= ComputeColorConversionNeeded();

    VideoChain chain;
    DecodeViews(chain);
    SplitPackedViews(chain);
    SelectViews(chain);
    if (!chain.pEnd)
        return E_FAIL;

    if (m_bColorConversionPending)
    {
        RETURN_IF_FAILED(InsertColorTransform(chain.pEnd));
        m_bColorConversionPending = false;
    }

    const bool bSizeGiven = m_settings.sourceWidth != 0 || m_settings.sourceHeight != 0;
    if (bSizeGiven || SUCCEEDED(GetPinVideoSize(chain.pEnd, &m_settings.sourceWidth, &m_settings.sourceHeight)))
        InsertRegulator(chain.pEnd);

    const HRESULT hr = ConnectVideoSink(chain.pEnd);
    if (FAILED(hr))
    {
        (void)RemoveDownstreamOfPin(m_pGraph, pStreamPin);
        return hr;
    }
    return bSizeGiven ? hr : ProbeVideoSize();
}

HRESULT CPrivateGraph::CreateVideoSink(IBaseFilter** ppSink) const
{
    RETURN_IF_FAILED(g_VideoSinkTemplate.CreateInstance(nullptr, IID_IBaseFilter, reinterpret_cast<void**>(ppSink)));
    if (m_settings.properties.memoryBudget > 0)
        (void)static_cast<CSinkFilter*>(*ppSink)->SetMemoryBudget(m_settings.properties.memoryBudget);
    return S_OK;
}

HRESULT CPrivateGraph::PrepareVideoSink()
{
    if (!m_pSink)
    {
        CComPtr<IBaseFilter> pSink;
        RETURN_IF_FAILED(CreateVideoSink(&pSink));
        AdoptSink(pSink, kVideoSinkName);
        m_pVideoSink = static_cast<CBackspin_VSinkFilter*>(m_pSink.Get());
        (void)m_pVideoSink->SetMemMgr(m_settings.pMemMgr);
        m_pEngine->SetVideoSink(m_pVideoSink);
    }

    (void)m_pSink->SetListCount(m_settings.dwPerformanceMode ? kSampleListsForPerformance : kSampleLists);
    if (m_settings.bVideoFormatRequested)
    {
        // The engine chose before the build took its copy of the descriptions, which may no longer ask for 10 bits.
        // A build for them asks in ConnectVideoSink; one that is not takes top-down RGB32 in their place, as the
        // engine does with a 10-bit code that is left over from the last file.
        SinkVideoFormat format = {.pixelType = m_settings.requestedVideoFormat.pixelType};
        if (format.pixelType == SinkPixelType::Rgb10Bit && !BuildsTenBitOutput())
            format.pixelType = SinkPixelType::Rgb32TopDown;
        (void)m_pSink->SetFormat(&format);
    }
    return S_OK;
}

HRESULT CPrivateGraph::ConnectVideoSink(IPin* pChainEnd)
{
    // Textures come in these two forms only.
    if (BuildsTenBitOutput() || m_bHardwareDecoderActive || HasDXGIResManager())
    {
        SinkVideoFormat format;
        (void)m_pSink->GetFormat(&format);
        format.pixelType = BuildsTenBitOutput() ? SinkPixelType::Rgb10Bit : SinkPixelType::Rgb32TopDown;
        (void)m_pSink->SetFormat(&format);
    }
    if (m_bD3D11DecodingActive && HasDXGIResManager())
        PropagateHWAccel(m_pSink, pChainEnd);
    return ConnectPinToFilter(m_pGraph, pChainEnd, m_pSink, kConnectIntelligently);
}
