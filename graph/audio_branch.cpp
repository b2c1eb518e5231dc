// stream pin - [decoder] - [resampler, when the sink refuses what comes] - sink
#include "graph/graph_building.h"
#include "graph/private_graph.h"
#include "sinks/audio_sink.h"
#include "sinks/sink_factories.h"

namespace
{

WAVEFORMATEX PcmFormat(const SinkAudioFormat& format)
{
    // Bytes for one sample of all channels: 16 bits and 2 channels give 4, and at 48000 samples
    // per second that makes 192000 bytes per second.
    const auto blockAlign = static_cast<WORD>(format.bitsPerSample * format.channels / 8);
    return {.wFormatTag = WAVE_FORMAT_PCM,
            .nChannels = static_cast<WORD>(format.channels),
            .nSamplesPerSec = format.samplesPerSecond,
            .nAvgBytesPerSec = format.samplesPerSecond * blockAlign,
            .nBlockAlign = blockAlign,
            .wBitsPerSample = static_cast<WORD>(format.bitsPerSample),
            .cbSize = 0};
}

// Whether the resampler obeyed shows when the sink is connected.
void ConfigureResampler(IBaseFilter* pResampler, const SinkAudioFormat& format)
{
    // The interface is optional: a resampler without it goes on with its own options.
    if (const auto pSetting = QueryAs<IAuRsmplSetting>(pResampler))
        (void)pSetting->SetOptions(1, 1);

    CComPtr<IPin> pOutput;
    (void)FindPin(pResampler, GUID_NULL, PINDIR_OUTPUT, &pOutput);
    const auto pConfig = QueryAs<IAMStreamConfig>(pOutput);
    const WAVEFORMATEX wave = PcmFormat(format);
    CMediaType type;
    if (pConfig && SUCCEEDED(CreateAudioMediaType(&wave, &type, TRUE)))
        (void)pConfig->SetFormat(&type);
}

} // namespace

// Tries the sink directly behind the stream or decoder, and puts in the resampler only when that
// fails. The sink and the filters are kept in members, so a later build can use them again.
HRESULT CPrivateGraph::BuildAudioBranch()
{
    if (!m_pGraph)
        return E_POINTER;
    CComPtr<IPin> pStreamPin;
    // These refusals come before any sink or decoder is created.
    if (m_settings.bVideo || !m_pAudioStreamFilter ||
        FAILED(GetFreeOutput(m_pAudioStreamFilter, MEDIATYPE_Audio, pStreamPin)))
        return E_FAIL;

    if (!m_pSink)
    {
        CComPtr<IBaseFilter> pSink;
        if (FAILED(CreateAudioSink(&pSink)))
            return E_FAIL;
        AdoptSink(pSink, kAudioSinkName);
        // Must follow AdoptSink, since m_pSink was empty until then. The cast is unchecked and
        // relies on CreateAudioSink making this very class.
        m_pEngine->SetAudioSink(static_cast<CBackspin_ASinkFilter*>(m_pSink.Get()));
    }

    // Moves pStreamPin on to the decoder's output if the decoder connects. Otherwise it stays on
    // the stream, and the sink is tried there.
    InsertAudioDecoder(pStreamPin);
    if (SUCCEEDED(ConnectPinToFilter(m_pGraph, pStreamPin, m_pSink, kConnectIntelligently)))
        return S_OK;

    // The copy moves past the resampler while pStreamPin stays in front of it. If the sink refuses
    // again, what hangs behind pStreamPin can be removed, and a connected decoder before it
    // remains.
    CComPtr<IPin> pChainEnd = pStreamPin;
    InsertResampler(pChainEnd);
    // If no resampler got in, this tries the same pin once more. Its result is the one returned;
    // that of the first try is dropped.
    const HRESULT hr = ConnectPinToFilter(m_pGraph, pChainEnd, m_pSink, kConnectIntelligently);
    if (SUCCEEDED(hr))
        return S_OK;
    (void)RemoveDownstreamOfPin(m_pGraph, pStreamPin);
    return hr;
}

HRESULT CPrivateGraph::CreateAudioSink(IBaseFilter** ppSink)
{
    return g_AudioSinkTemplate.CreateInstance(nullptr, IID_IBaseFilter, reinterpret_cast<void**>(ppSink));
}

// The decoder is optional, so nothing is reported. The caller sees from pChainEnd where the chain
// now ends.
void CPrivateGraph::InsertAudioDecoder(CComPtr<IPin>& pChainEnd)
{
    const CLSID& clsid = m_settings.slots[FilterSlot::AudioDecoder];
    // A decoder from an earlier build is used again. A failure to create one isn't handled here,
    // as the result of AddHeldFilter decides whether to go on.
    if (!m_pAudioDecoder && clsid != GUID_NULL)
        (void)CreateFilter(clsid, m_pAudioDecoder);
    if (FAILED(AddHeldFilter(m_pGraph, m_pAudioDecoder, L"AudioDecoder")))
        return;

    // A decoder that refuses the stream leaves the graph again but stays in m_pAudioDecoder, and
    // pChainEnd keeps its place.
    if (SUCCEEDED(ConnectPinToFilter(m_pGraph, pChainEnd, m_pAudioDecoder, kConnectIntelligently)))
        (void)GetFreeOutput(m_pAudioDecoder, MEDIATYPE_Audio, pChainEnd);
    else
        (void)m_pGraph->RemoveFilter(m_pAudioDecoder);
}

void CPrivateGraph::InsertResampler(CComPtr<IPin>& pChainEnd)
{
    if (!m_pResampler && m_settings.resamplerClsid != GUID_NULL)
        (void)CreateFilter(m_settings.resamplerClsid, m_pResampler);
    if (FAILED(AddHeldFilter(m_pGraph, m_pResampler, L"AudioResampler")))
        return;

    // Comes before the connections, because a format set on an output pin is meant for the
    // connection it makes next.
    ConfigureResampler(m_pResampler, m_settings.audioFormat);
    if (SUCCEEDED(ConnectPinToFilter(m_pGraph, pChainEnd, m_pResampler, kConnectIntelligently)))
        (void)GetFreeOutput(m_pResampler, MEDIATYPE_Audio, pChainEnd);
}

// Reads the pin's first preferred type. Nothing is written when there is none (S_FALSE) or it is no wave format (S_OK).
HRESULT CPrivateGraph::GetPinAudioFormat(IPin* pPin, DWORD* pChannels, DWORD* pSamplesPerSecond, DWORD* pBitsPerSample)
{
    if (!pPin || !pChannels || !pSamplesPerSecond || !pBitsPerSample)
        return E_POINTER;
    CMediaType type;
    // Compares with S_OK and not by FAILED, so that S_FALSE, with no type to read, goes back as
    // well.
    if (const HRESULT hr = GetFirstPreferredType(pPin, type); hr != S_OK)
        return hr;

    if (type.majortype != MEDIATYPE_Audio && type.majortype != MEDIATYPE_Midi &&
        type.majortype != MEDIATYPE_MPEG2_PES && type.majortype != kMediaTypeAlternateAudio)
        return E_FAIL;
    if (type.formattype != FORMAT_WaveFormatEx)
        return S_OK;

    // PCMWAVEFORMAT is WAVEFORMATEX without cbSize, so a block of 16 bytes is long enough where
    // the full structure would need 18.
    const auto* const pWave = FormatBlockAs<PCMWAVEFORMAT>(type);
    if (!pWave)
        return E_FAIL;
    *pChannels = pWave->wf.nChannels;
    *pSamplesPerSecond = pWave->wf.nSamplesPerSec;
    *pBitsPerSample = pWave->wBitsPerSample;
    // A zero among the three gives E_FAIL, as with compressed formats that state 0 bits per
    // sample. The values have been written by then, so the caller must not take them as valid.
    return *pChannels && *pSamplesPerSecond && *pBitsPerSample ? S_OK : E_FAIL;
}
