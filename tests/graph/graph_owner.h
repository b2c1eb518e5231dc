/*
 * Lets a private graph and its engine run with no host filter around them. The engine calls back
 * through IEngineOwner: questions about the graph are passed on to CPrivateGraph, while those
 * about output pins are answered as if none were connected. Buffers are therefore refused and
 * deliveries dropped.
 */
#pragma once

#include "graph/private_graph.h"

// The least that owns a private graph and its engine: a filter without an output pin.
class GraphOwner : public CPrivateGraph, private IEngineOwner
{
public:
    // IEngineOwner is a private base, so the conversion has to be made here; std::make_unique has
    // no access to it.
    GraphOwner() { m_pEngine = std::make_unique<CReverseEngine>(static_cast<IEngineOwner&>(*this)); }

    // The qualified names matter in these four: without them each method would call itself without
    // end.
    bool IsOutput10Bit() const override { return CPrivateGraph::IsOutput10Bit(); }
    HRESULT PrepareGraph() override { return CPrivateGraph::PrepareGraph(); }
    bool BuildsTenBitOutput() const override { return CPrivateGraph::BuildsTenBitOutput(); }
    HRESULT RunSegment(REFERENCE_TIME tStart, REFERENCE_TIME tStop, int* pbGraphError) override
    {
        return CPrivateGraph::RunSegment(tStart, tStop, pbGraphError);
    }

private:
    // Accepts whatever format is requested and keeps nothing of it.
    HRESULT SetRequestedVideoFormat(const SinkVideoFormat*) override { return S_OK; }
    UINT32 GetAudioBufferSize() override { return 0; }
    bool IsVideoPinConnected() override { return false; }
    HRESULT GetVideoDeliveryBuffer(IMediaSample**, bool, const AM_MEDIA_TYPE*, PictureLayout*) override
    {
        return VFW_E_NOT_CONNECTED;
    }
    void DeliverVideoSample(REFERENCE_TIME, REFERENCE_TIME, bool, LONG) override {}
    void VideoEndOfStream() override {}
    CLSID GetVideoDecoderClsid() override { return GUID_NULL; }
    bool IsAudioPinConnected() override { return false; }
    HRESULT GetAudioDeliveryBuffer(BYTE**, LONG*) override { return VFW_E_NOT_CONNECTED; }
    void DeliverAudioSample(REFERENCE_TIME, REFERENCE_TIME, bool, LONG) override {}
    void AudioEndOfStream() override {}
    void DiscardDeliveryBuffer() override {}
    void DeliverBeginFlush() override {}
    void DeliverEndFlush() override {}
    HRESULT NotifyGraphEvent(long, LONG_PTR, LONG_PTR) override { return S_OK; }
};
