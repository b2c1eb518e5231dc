// What is done with a built graph. Between two segments it stands paused.
#include "graph/decoder_control.h"
#include "graph/graph_building.h"
#include "graph/graph_control.h"
#include "graph/private_graph.h"
#include "outside/video_decoder.h"

namespace
{

// In frames per second, whereas the sink's frameRate100 counts hundredths.
constexpr DWORD kThinnedFrameRate = 30;

// Empties the queue. True when EC_COMPLETE was among the events.
bool TakeEvents(IMediaEvent* pEvents)
{
    bool bComplete = false;
    long code = 0;
    LONG_PTR param1 = 0;
    LONG_PTR param2 = 0;
    // The timeout of 0 makes GetEvent fail as soon as the queue is empty, which ends the loop.
    // Events behind EC_COMPLETE are drained too.
    while (SUCCEEDED(pEvents->GetEvent(&code, &param1, &param2, 0)))
    {
        bComplete |= code == EC_COMPLETE;
        (void)pEvents->FreeEventParams(code, param1, param2);
    }
    return bComplete;
}

// Goes by the types of existing connections, so the source must already be wired up. Two source
// classes are ruled out whatever they carry; a source whose class cannot be read is still judged
// by its pins.
HRESULT CheckCarriesMpeg2(IBaseFilter* pSource)
{
    CLSID clsid = GUID_NULL;
    if (!pSource ||
        (SUCCEEDED(pSource->GetClassID(&clsid)) && (clsid == CLSID_WMAsfReader || clsid == CLSID_StreamBufferSource)))
        return E_FAIL;

    for (const CComPtr<IPin>& pPin : PinsOf(pSource, PINDIR_OUTPUT))
    {
        const auto type = ConnectionTypeOf(pPin);
        if (type && (type->subtype == MEDIASUBTYPE_MPEG2_PROGRAM || type->subtype == MEDIASUBTYPE_MPEG2_VIDEO))
            return S_OK;
    }
    return E_FAIL;
}

} // namespace

// Plays one segment and blocks until the sink reports its end. *pbGraphError tells failures apart:
// it stays TRUE until the graph runs, so FALSE with a failure code means that a seek intervened or
// that the wait itself failed.
HRESULT CPrivateGraph::RunSegment(REFERENCE_TIME tStart, REFERENCE_TIME tStop, int* pbGraphError)
{
    *pbGraphError = TRUE;
    if (!m_pGraph || !m_pGraphSeeking || !m_pGraphEvents || !m_pSink)
        return E_FAIL;

    (void)m_pSink->SetSegment(&tStart, &tStop);
    // The graph gets only the start. The stop time goes to the sink alone, whose
    // WaitSegmentComplete marks the end of the segment.
    if (FAILED(
            m_pGraphSeeking->SetPositions(&tStart, AM_SEEKING_AbsolutePositioning, nullptr, AM_SEEKING_NoPositioning)))
        return E_FAIL;
    if (m_bSeekInProgress)
    {
        *pbGraphError = FALSE; // That seek starts the segments anew.
        return E_FAIL;
    }

    if (m_pVideoSink && m_settings.properties.engineMode == EngineMode::AllowThinning)
        LimitDecoderFrameRate();

    RETURN_IF_FAILED(RunGraph(m_pGraph));
    *pbGraphError = FALSE;
    const HRESULT hr = m_pSink->WaitSegmentComplete();
    (void)PauseGraph(m_pGraph);
    return hr;
}

// A decoder that drops frames saves the work of decoding them. When it will not, the sink goes on thinning.
void CPrivateGraph::LimitDecoderFrameRate()
{
    SinkVideoFormat format;
    // A rate of 5994 (59.94 frames per second) exceeds 3000 and is limited, while 2997 is left
    // alone.
    if (FAILED(m_pSink->GetFormat(&format)) || format.frameRate100 <= 100 * kThinnedFrameRate)
        return;

    CComPtr<IVideoSet3> pDecoder;
    const DWORD finalFrameRate = kThinnedFrameRate;
    if (SUCCEEDED(FindFilterByCLSID(m_pGraph, m_videoDecoderClsid, IID_IVideoSet3, pDecoder.PutVoid())) &&
        SUCCEEDED(SendControl(pDecoder, DecoderControl::FinalFrameRate, finalFrameRate)))
        m_pVideoSink->SetDecimatedTo30Flag(true);
}

HRESULT CPrivateGraph::SeekPrivateGraph(LONGLONG* pCurrent, DWORD dwCurrentFlags, LONGLONG* pStop, DWORD dwStopFlags)
{
    if (!m_pGraph || !m_pEngine || !m_pGraphSeeking)
        return E_FAIL;

    // Stays set during SetPositions, so that a RunSegment that checks it meanwhile gives up before
    // it starts the graph.
    m_bSeekInProgress = true;
    m_bNestedSeekGuard = false;
    const HRESULT hr = m_pGraphSeeking->SetPositions(pCurrent, dwCurrentFlags, pStop, dwStopFlags);
    m_bNestedSeekGuard = false;
    m_bSeekInProgress = false;
    return hr;
}

// Unlike RunSegment, this gives the stop time to the graph itself and waits for the graph's events
// rather than for the sink. The graph is not paused afterwards.
HRESULT CPrivateGraph::RunToCompletion(REFERENCE_TIME tStart, REFERENCE_TIME tStop)
{
    if (!m_pGraph || !m_pGraphSeeking || !m_pGraphEvents)
        return E_FAIL;

    // A graph that cannot seek still completes; one that does not run never will.
    (void)m_pGraphSeeking->SetPositions(&tStart, AM_SEEKING_AbsolutePositioning, &tStop,
                                        AM_SEEKING_AbsolutePositioning);
    RETURN_IF_FAILED(RunGraph(m_pGraph));

    OAEVENT event = 0;
    RETURN_IF_FAILED(m_pGraphEvents->GetEventHandle(&event));
    // The handle is signalled for other events as well, so waking up does not yet mean the end:
    // the queue is drained and the wait repeated until EC_COMPLETE turns up.
    do
    {
        if (WaitForSingleObject(reinterpret_cast<HANDLE>(event), INFINITE) != WAIT_OBJECT_0)
            return E_FAIL;
    } while (!TakeEvents(m_pGraphEvents));
    return S_OK;
}

HRESULT CPrivateGraph::IsMpeg2VideoSource()
{
    if (!m_settings.bVideo)
        return E_FAIL;
    if (!m_pGraph)
        return E_POINTER;
    return NoThrow([&] { return CheckCarriesMpeg2(FindSourceFilter()); });
}
