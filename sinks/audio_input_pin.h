#pragma once

#include "sinks/audio_sink.h"
#include "sinks/sink_input_pin.h"

// Answers yes to any audio type; the sink refuses all but PCM when the connection is made.
class CBackspin_AInputPin final : public CSinkInputPin
{
public:
    CBackspin_AInputPin(CBackspin_ASinkFilter& sink, CCritSec& rendererLock) : CSinkInputPin(sink, rendererLock) {}

    HRESULT CheckMediaType(const CMediaType* pType) override { return CBackspin_ASinkFilter::CheckAudioType(pType); }

    HRESULT GetMediaType(int position, CMediaType* pType) override
    {
        return pType ? CBackspin_ASinkFilter::GetPreferredMediaType(position, pType) : E_POINTER;
    }
};
