#pragma once

#include "sinks/audio_sink.h"
#include "sinks/sink_input_pin.h"

// Answers yes to any audio type until it is connected; the sink refuses all but PCM when the connection is made. Then
// only the connected format passes: a block that brings another one is refused, which ends the segment there.
class CBackspin_AInputPin final : public CSinkInputPin
{
public:
    CBackspin_AInputPin(CBackspin_ASinkFilter& sink, CCritSec& rendererLock) : CSinkInputPin(sink, rendererLock) {}

    HRESULT CheckMediaType(const CMediaType* pType) override
    {
        RETURN_IF_FAILED(CBackspin_ASinkFilter::CheckAudioType(pType));
        return IsConnected() ? CBackspin_ASinkFilter::CheckSameFormat(*pType, CurrentMediaType()) : S_OK;
    }

    HRESULT GetMediaType(int position, CMediaType* pType) override
    {
        return pType ? CBackspin_ASinkFilter::GetPreferredMediaType(position, pType) : E_POINTER;
    }
};
