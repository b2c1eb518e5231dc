#include "sinks/audio_sink.h"

#include "memory/media_sample.h"
#include "sinks/audio_cut.h"
#include "sinks/audio_input_pin.h"

#include <tuple>

namespace
{

// Wine's MPEG audio decoder counts in unsigned nanoseconds, so the negative times of the lead-in after a seek come out
// some 584 years late.
REFERENCE_TIME Unwrapped(REFERENCE_TIME t)
{
    constexpr REFERENCE_TIME kPeriod = UINT64_MAX / 100;
    return t > kPeriod / 2 ? t - kPeriod : t;
}

// What the cut and the engine's reversal go by: the encoding and the shape of a sample frame. None without a wave
// format.
using SampleLayout = std::tuple<GUID, GUID, WORD, DWORD, WORD, WORD>;
std::optional<SampleLayout> SampleLayoutOf(const AM_MEDIA_TYPE& type)
{
    const WAVEFORMATEX* pWave = FormatBlockAs<WAVEFORMATEX>(type);
    if (type.formattype != FORMAT_WaveFormatEx || !pWave)
        return std::nullopt;
    const size_t size = std::min<size_t>(type.cbFormat, sizeof(WAVEFORMATEX) + pWave->cbSize);
    return SampleLayout{type.subtype,          WaveSubtype(*pWave, size), pWave->nChannels,
                        pWave->nSamplesPerSec, pWave->wBitsPerSample,     pWave->nBlockAlign};
}

} // namespace

CUnknown* CBackspin_ASinkFilter::CreateInstance(IUnknown* pOuter, HRESULT* phr)
{
    return NewObject(phr, [&] { return new CBackspin_ASinkFilter(pOuter); });
}

CBackspin_ASinkFilter::CBackspin_ASinkFilter(IUnknown* pOuter)
    : CSinkFilter("Vantorel Backspin (Sink Audio)", pOuter, CLSID_BackspinAudioSink, {"BK AUDIO SINK 1.0"})
{
    AttachPin(std::make_unique<CBackspin_AInputPin>(*this, m_RendererLock));
}

STDMETHODIMP CBackspin_ASinkFilter::SetFormat(const void* pBlock)
{
    RETURN_IF_FAILED(CheckFormatBlock<SinkAudioFormat>(pBlock));
    CAutoLock lock(m_ListLock);
    m_format.samplesPerBlock = static_cast<const SinkAudioFormat*>(pBlock)->samplesPerBlock;
    return S_OK;
}

STDMETHODIMP CBackspin_ASinkFilter::GetFormat(void* pBlock)
{
    RETURN_IF_FAILED(CheckFormatBlock<SinkAudioFormat>(pBlock));
    CAutoLock lock(m_ListLock);
    return SetResult(static_cast<SinkAudioFormat*>(pBlock), m_format);
}

HRESULT CBackspin_ASinkFilter::CheckAudioType(const AM_MEDIA_TYPE* pType)
{
    if (!pType)
        return E_FAIL;
    return pType->majortype == MEDIATYPE_Audio ? S_OK : E_INVALIDARG;
}

HRESULT CBackspin_ASinkFilter::CheckSameFormat(const AM_MEDIA_TYPE& type, const AM_MEDIA_TYPE& connected)
{
    const auto layout = SampleLayoutOf(type);
    return layout && layout == SampleLayoutOf(connected) ? S_OK : VFW_E_TYPE_NOT_ACCEPTED;
}

HRESULT CBackspin_ASinkFilter::SetConnectedFormat(const CMediaType* pType)
{
    if (FAILED(CheckAudioType(pType)) || pType->subtype != MEDIASUBTYPE_PCM || pType->formattype != FORMAT_WaveFormatEx)
        return E_INVALIDARG;
    const WAVEFORMATEX* pWave = FormatBlockAs<WAVEFORMATEX>(*pType);
    if (!pWave || pWave->nSamplesPerSec == 0 || SampleFrameSize(pWave->nChannels, pWave->wBitsPerSample) == 0)
        return E_INVALIDARG;

    CAutoLock lock(m_ListLock);
    m_format.channels = pWave->nChannels;
    m_format.samplesPerSecond = pWave->nSamplesPerSec;
    m_format.bitsPerSample = pWave->wBitsPerSample;
    return S_OK;
}

void CBackspin_ASinkFilter::OnSetSegment(TimeSpan window)
{
    // An earlier segment's time must not pass for this one's, or an empty window would be read again and again.
    m_tEarliestReceived.reset();
    if (IsStopped())
        m_window = window;
    else
        m_pendingWindow = window;
}

STDMETHODIMP CBackspin_ASinkFilter::GetEarliestReceived(REFERENCE_TIME* pTime)
{
    CAutoLock lock(m_ListLock);
    return m_tEarliestReceived ? SetResult(pTime, *m_tEarliestReceived) : E_FAIL;
}

// A block that begins before the window is left to the next, earlier segment, which will end where the first block of
// this one starts. Not so when it covers the whole window: there would be no such block.
bool CBackspin_ASinkFilter::IsLeadIn(TimeSpan streamTimes) const
{
    const bool bStartsEarlier = m_window.tStart > 0 && streamTimes.tStart < 0;
    return m_bFirstSamplePending &&
           (streamTimes.tStop < 0 || (bStartsEarlier && streamTimes.tStop < m_window.Length()));
}

bool CBackspin_ASinkFilter::TakeIn(IMediaSample* pSample)
{
    TimeSpan streamTimes;
    (void)pSample->GetTime(&streamTimes.tStart, &streamTimes.tStop);
    streamTimes = {Unwrapped(streamTimes.tStart), Unwrapped(streamTimes.tStop)};
    const LONG length = pSample->GetActualDataLength();
    if (length <= 0)
        return false;

    TimeSpan times = OffsetBySegmentStart(streamTimes);
    if (IsLeadIn(streamTimes))
    {
        // In case no other block of the window follows.
        if (streamTimes.tStop > 0)
            m_tEarliestReceived = times.tStop;
        return false;
    }
    const UINT32 frameSize = SampleFrameSize(m_format.channels, m_format.bitsPerSample);
    if (m_bFirstSamplePending && streamTimes.tStart == 0 && m_window.tStart > 0)
        times.tStart = UntrimmedStart(times, length / frameSize, m_format.samplesPerSecond);
    NoteFirstSample(times.tStart, m_tEarliestReceived.value_or(m_window.tStart));
    const bool bCounts = times.tStop > 0;
    const bool bBelongs = BelongsToSegment(times.tStart);
    const bool bReachesWindowStop = times.tStop >= m_window.tStop;

    if (times.tStop > m_window.tStop)
    {
        const AudioCut cut = CutAudioBlock(times, length, frameSize, m_window.tStop);
        times.tStop = cut.tStop;
        streamTimes.tStop = streamTimes.tStart + times.Length();
        (void)pSample->SetActualDataLength(cut.length);
        (void)pSample->SetTime(&streamTimes.tStart, &streamTimes.tStop);
    }
    (void)pSample->SetMediaTime(&times.tStart, &times.tStop);

    if (bBelongs && times.tStop > 0 && times.Length() != 0)
        (void)AddSample(pSample);
    RegisterMediaTime(pSample);
    return bCounts && (!bBelongs || bReachesWindowStop);
}

HRESULT CBackspin_ASinkFilter::AddSample(IMediaSample* pSample)
{
    SampleList* const pList = FindWriteList();
    if (!pList)
        return S_OK;
    CComPtr<IMediaSample> pCopy;
    RETURN_IF_FAILED(CloneMediaSample(pSample, &pCopy));
    return pList->AddHead(pCopy);
}
