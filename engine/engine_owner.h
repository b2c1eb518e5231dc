#pragma once

#include "memory/picture_layout.h"
#include "sink_interfaces.h"

// What the engine needs of the filter that owns it.
class IEngineOwner
{
public:
    // While the engine opens. PrepareGraph hands the engine the duration and a sink. IsOutput10Bit answers what the
    // host asks for now, BuildsTenBitOutput what the graph that PrepareGraph has built or kept was built for.
    virtual bool IsOutput10Bit() const = 0;
    virtual HRESULT SetRequestedVideoFormat(const SinkVideoFormat* pFormat) = 0;
    virtual HRESULT PrepareGraph() = 0;
    virtual bool BuildsTenBitOutput() const = 0;
    virtual CLSID GetVideoDecoderClsid() = 0;
    virtual UINT32 GetAudioBufferSize() = 0;

    // On the segment thread: decodes the window into the sink. After a failure, *pbGraphError says that the graph could
    // not be started; otherwise the segment was interrupted.
    virtual HRESULT RunSegment(REFERENCE_TIME tStart, REFERENCE_TIME tStop, int* pbGraphError) = 0;

    // On the output thread. It takes one buffer at a time, and then either delivers or discards it.
    virtual bool IsVideoPinConnected() = 0;
    virtual HRESULT GetVideoDeliveryBuffer(IMediaSample** ppSample, bool bFormatChanged,
                                           const AM_MEDIA_TYPE* pDecodedType, PictureLayout* pLayout) = 0;
    virtual void DeliverVideoSample(REFERENCE_TIME tStart, REFERENCE_TIME tStop, bool bDiscontinuity, LONG length) = 0;
    virtual void VideoEndOfStream() = 0;

    virtual bool IsAudioPinConnected() = 0;
    virtual HRESULT GetAudioDeliveryBuffer(BYTE** ppBuffer, LONG* pSize) = 0;
    virtual void DeliverAudioSample(REFERENCE_TIME tStart, REFERENCE_TIME tStop, bool bDiscontinuity, LONG length) = 0;
    virtual void AudioEndOfStream() = 0;

    virtual void DiscardDeliveryBuffer() = 0;

    // On the controlling thread. The first makes a blocked delivery return.
    virtual void DeliverBeginFlush() = 0;
    virtual void DeliverEndFlush() = 0;

    // On any thread.
    virtual HRESULT NotifyGraphEvent(long code, LONG_PTR param1, LONG_PTR param2) = 0;

protected:
    ~IEngineOwner() = default;
};
