// The engine's calls, passed on to the graph, the pin and the host.
#include "filter/source_filter.h"

bool CBackspinSrcFilter::IsOutput10Bit() const
{
    CAutoLock lock(m_outputLock);
    return CPrivateGraph::IsOutput10Bit();
}

HRESULT CBackspinSrcFilter::RunSegment(REFERENCE_TIME tStart, REFERENCE_TIME tStop, int* pbGraphError)
{
    return CPrivateGraph::RunSegment(tStart, tStop, pbGraphError);
}

HRESULT CBackspinSrcFilter::SetRequestedVideoFormat(const SinkVideoFormat* pFormat)
{
    if (!pFormat)
        return E_POINTER;
    if (pFormat->size != sizeof(SinkVideoFormat))
        return E_INVALIDARG;
    m_settings.requestedVideoFormat = *pFormat;
    m_settings.bVideoFormatRequested = true;
    return S_OK;
}

HRESULT CBackspinSrcFilter::GetVideoDeliveryBuffer(IMediaSample** ppSample, bool bFormatChanged,
                                                   const AM_MEDIA_TYPE* pDecodedType, PictureLayout* pLayout)
{
    CBackspinOutputPin* const pPin = OutputPin();
    if (!pPin)
        return E_POINTER;
    RETURN_IF_FAILED(pPin->GetOutputSample(ppSample, nullptr, bFormatChanged, pDecodedType));
    *pLayout = GetOutputVideoDesc().layout;
    return S_OK;
}

HRESULT CBackspinSrcFilter::GetAudioDeliveryBuffer(BYTE** ppBuffer, LONG* pSize)
{
    CBackspinOutputPin* const pPin = OutputPin();
    return pPin ? pPin->GetOutputBuffer(ppBuffer, pSize, false, nullptr) : E_POINTER;
}

// What the renderer answers makes no difference: the engine goes on until it is told to stop.
void CBackspinSrcFilter::DeliverVideoSample(REFERENCE_TIME tStart, REFERENCE_TIME tStop, bool bDiscontinuity,
                                            LONG length)
{
    if (CBackspinOutputPin* pPin = OutputPin())
        (void)pPin->DeliverCurrentSample(tStart, tStop, true, bDiscontinuity, &length);
}

void CBackspinSrcFilter::DeliverAudioSample(REFERENCE_TIME tStart, REFERENCE_TIME tStop, bool bDiscontinuity,
                                            LONG length)
{
    DeliverVideoSample(tStart, tStop, bDiscontinuity, length);
}

void CBackspinSrcFilter::DiscardDeliveryBuffer()
{
    if (CBackspinOutputPin* pPin = OutputPin())
        pPin->DiscardCurrentSample();
}

void CBackspinSrcFilter::EndOfStreamNoNotify()
{
    if (CBackspinOutputPin* pPin = ConnectedPin())
    {
        pPin->OnEndOfStream();
        (void)pPin->DeliverEndOfStream();
    }
}

void CBackspinSrcFilter::VideoEndOfStream()
{
    EndOfStreamNoNotify();
    CAutoLock lock(m_outputLock);
    if (m_hNotifyWindow)
        PostMessageA(m_hNotifyWindow, m_notifyMessage, 1, 0);
}

void CBackspinSrcFilter::DeliverBeginFlush()
{
    if (CBackspinOutputPin* pPin = IsStopped() ? nullptr : ConnectedPin())
        (void)pPin->DeliverBeginFlush();
}

void CBackspinSrcFilter::DeliverEndFlush()
{
    if (CBackspinOutputPin* pPin = IsStopped() ? nullptr : ConnectedPin())
        (void)pPin->DeliverEndFlush();
}

// Unlike NotifyEvent, this leaves the parameters of EC_COMPLETE alone.
HRESULT CBackspinSrcFilter::NotifyGraphEvent(long code, LONG_PTR param1, LONG_PTR param2)
{
    IMediaEventSink* const pSink = GetEventSink();
    return pSink ? pSink->Notify(code, param1, param2) : E_FAIL;
}
