// Opening and closing a file, and the engine's settings.
#include "engine/reverse_engine.h"

#include "sinks/audio_cut.h"

namespace
{

long OpenFailureEvent(HRESULT hr)
{
    if (hr == VFW_E_NOT_CONNECTED)
        return EC_BACKSPIN_OPEN_NOT_CONNECTED;
    return hr == VFW_E_RUNTIME_ERROR ? EC_BACKSPIN_OPEN_RUNTIME_ERROR : EC_BACKSPIN_OPEN_FAILED;
}

} // namespace

CReverseEngine::CReverseEngine(IEngineOwner& owner) : m_owner(owner)
{
    // The pools grow on demand, should this fail.
    (void)m_videoPool.Fill([this](auto& frame) { return InitFrame(frame); });
    (void)m_audioPool.Fill([this](auto& frame) { return InitFrame(frame); });
}

HRESULT CReverseEngine::Open(LPCWSTR wszFile)
{
    (void)Close();
    if (!wszFile)
        return E_POINTER;

    if (m_owner.IsOutput10Bit())
        m_formatCode = EngineFormatCode::Rgb10Bit;
    else if (m_formatCode == EngineFormatCode::Rgb10Bit) // Left over from the last file.
        m_formatCode = EngineFormatCode::Rgb32TopDown;
    const SinkVideoFormat requested = {.width = m_video.width,
                                       .height = m_video.height,
                                       .aspectX = m_video.aspectX,
                                       .aspectY = m_video.aspectY,
                                       .frameRate100 = m_video.frameRate100,
                                       .pixelType = RequestedPixelType(m_formatCode)};
    (void)m_owner.SetRequestedVideoFormat(&requested);

    {
        // A stop that was merely the end of the last file says nothing about this one.
        CAutoLock lock(m_PositionLock);
        // Zero marks a stop that is not set, which SetDuration replaces by the new duration. After
        // a 60 s file with its stop at 60 s, a 90 s file thus gets 90 s; a stop of 40 s would have
        // been kept.
        if (m_timeline.range.tStop >= m_timeline.tDuration)
            m_timeline.range.tStop = 0;
    }

    HRESULT hr = m_owner.PrepareGraph();
    // PrepareGraph has to come first, because it sets the sink and the duration.
    if (SUCCEEDED(hr))
        hr = !Sink() ? E_FAIL : IsVideo() ? OpenVideo() : OpenAudio();
    if (FAILED(hr))
    {
        (void)NotifyEvent(OpenFailureEvent(hr));
        return E_FAIL;
    }
    UpdateSegmentLength();

    CAutoLock lock(m_PositionLock);
    // SetRange clips to the duration, so the range had to wait until that was known. Without
    // threads SetRange also stores the range for the next open again, which is why a copy is
    // passed and the reset follows the call.
    if (const std::optional<TimeSpan> range = m_rangeForNextOpen)
        SetRange(range->tStart, range->tStop != 0 ? range->tStop : MAXLONGLONG);
    m_rangeForNextOpen.reset();
    m_bOpen = true;
    return S_OK;
}

HRESULT CReverseEngine::OpenVideo()
{
    SinkVideoFormat decoded;
    // Its failure fails the open: frames sized by an earlier format or the defaults would read past the decoded buffer.
    RETURN_IF_FAILED(m_pVideoSink->GetFormat(&decoded));
    m_video = {decoded.width,   decoded.height,       decoded.aspectX,
               decoded.aspectY, decoded.frameRate100, ReversedFieldLayout(decoded.interlaceMode)};
    m_formatCode = m_owner.BuildsTenBitOutput() ? EngineFormatCode::Rgb10Bit : FormatCodeOf(decoded.pixelType);
    m_tSampleDuration = kFrameRate100TimesDuration / m_video.frameRate100;
    m_videoDecoder = m_owner.GetVideoDecoderClsid();
    m_decodedLayout = m_pVideoSink->GetPictureLayout();
    m_bDecodedBottomUp = decoded.pixelType == SinkPixelType::Rgb32BottomUp;

    CAutoLock lock(m_VideoPoolLock);
    // Fill only adds frames and leaves those it finds as they are. The Close in Open has emptied
    // the pool, so no frame of an older size remains.
    return m_videoPool.Fill([this](auto& frame) { return InitFrame(frame); });
}

HRESULT CReverseEngine::OpenAudio()
{
    RETURN_IF_FAILED(m_pAudioSink->GetFormat(&m_audio));

    // A block lasts as long as a video frame.
    m_audio.samplesPerBlock = std::max<UINT32>(UINT64{m_audio.samplesPerSecond} * 100 / m_video.frameRate100, 1);
    // At 44100 samples per second and a frame rate of 29.97, the block has 4410000 / 2997 = 1471
    // samples, rounded down. The duration follows from that count, about 33.36 ms, and not from
    // the frame rate.
    m_tSampleDuration = m_audio.samplesPerBlock * kUnitsPerSecond / m_audio.samplesPerSecond;
    m_audioBufferSize = m_owner.GetAudioBufferSize();
    return m_audioPool.Fill([this](auto& frame) { return InitFrame(frame); });
}

HRESULT CReverseEngine::InitFrame(CNOX_Video_Frame_MediaSample& frame) const
{
    return frame.InitFormat(m_formatCode, m_video.width, m_video.height);
}

HRESULT CReverseEngine::InitFrame(CNOX_Audio_Frame& frame) const
{
    return frame.Init(m_audio.channels, m_audio.samplesPerSecond, m_audio.bitsPerSample, m_audio.samplesPerBlock,
                      m_audioBufferSize);
}

// The threads have to be gone before the sinks and pools are let go, and StopThreads itself still
// needs the sink for its flush. The range's stop and the duration survive; Open decides whether
// that stop still applies.
HRESULT CReverseEngine::Close()
{
    CAutoLock controlLock(m_ControlLock);
    (void)StopThreads();
    m_bOpen = false;
    m_pVideoSink = nullptr;
    m_pAudioSink = nullptr;
    m_videoPool.Clear();
    m_audioPool.Clear();
    m_decodedMemory = DecodedMemory::Undecided;
    m_lastFrame.reset();

    CAutoLock positionLock(m_PositionLock);
    m_timeline.range.tStart = m_timeline.tPosition = m_timeline.tOffset = m_tSeekPosition = 0;
    return S_OK;
}

bool CReverseEngine::SetVideoFormatCode(EngineFormatCode code)
{
    (void)Close();
    m_formatCode = code;
    return true;
}

void CReverseEngine::SetDuration(REFERENCE_TIME tDuration)
{
    CAutoLock lock(m_PositionLock);
    m_timeline.tDuration = tDuration;
    if (m_timeline.range.tStop == 0 || m_timeline.range.tStop > tDuration)
        m_timeline.range.tStop = tDuration;
}

void CReverseEngine::SetRange(REFERENCE_TIME tStart, REFERENCE_TIME tStop)
{
    tStop = std::max<REFERENCE_TIME>(tStop, 0);
    if (tStart < 0 || tStart > tStop)
        tStart = 0;

    CAutoLock lock(m_PositionLock);
    // Only the active range is clipped. The one for the next open keeps its stop, as that file may
    // be longer: 10 s to 90 s in a 60 s file becomes 10 s to 60 s here.
    m_timeline.range = {tStart, std::min(tStop, m_timeline.tDuration)};
    if (!m_outputThread.Exists())
        m_rangeForNextOpen = TimeSpan{tStart, tStop};
}

// Has to run before Close, which clears m_bOpen and the range's start. A stop at the end of the
// file becomes an open end, so that a longer file is not cut; a range already waiting wins.
void CReverseEngine::KeepRangeForNextOpen()
{
    CAutoLock lock(m_PositionLock);
    const TimeSpan range = m_timeline.range;
    if (m_bOpen && !m_rangeForNextOpen)
        m_rangeForNextOpen = TimeSpan{range.tStart, range.tStop < m_timeline.tDuration ? range.tStop : MAXLONGLONG};
}

// Copies all fields under one lock, so they belong together. Calling several getters in turn can
// mix two states.
CReverseEngine::Timeline CReverseEngine::GetTimeline() const
{
    CAutoLock lock(m_PositionLock);
    return m_timeline;
}

UINT32 CReverseEngine::AudioFrameSize() const
{
    return SampleFrameSize(m_audio.channels, m_audio.bitsPerSample);
}

HRESULT CReverseEngine::NotifyEvent(long code, LONG_PTR param1, LONG_PTR param2)
{
    return m_owner.NotifyGraphEvent(code, param1, param2);
}

CSinkFilter* CReverseEngine::Sink() const
{
    if (IsVideo())
        return m_pVideoSink;
    return (m_streamFlags & StreamFlags::Audio) ? m_pAudioSink : nullptr;
}

HRESULT CReverseEngine::EnableSinks(BOOL bEnable)
{
    return Sink() ? Sink()->EnableDelivery(bEnable) : E_FAIL;
}

HRESULT CReverseEngine::FlushSink()
{
    if (Sink())
        (void)Sink()->Flush();
    return S_OK;
}

// A missing sink counts as empty, so CanFetch refuses before FetchSample would dereference the
// pointer.
bool CReverseEngine::IsSinkEmpty()
{
    return !Sink() || Sink()->IsEmpty();
}

void CReverseEngine::UpdateSegmentLength()
{
    // The sink takes every unknown mode as one without thinning, but has no length for it.
    const int mode = m_mode == EngineMode::AllowThinning ? EngineMode::AllowThinning : EngineMode::KeepAllFrames;
    m_tSegmentLength = m_pVideoSink ? m_pVideoSink->GetSegmentLength(mode) : kUnitsPerSecond;
}

// StartThreads calls this before it starts the segment thread, so a mode set earlier holds from
// the first segment.
void CReverseEngine::ApplyModeToSink()
{
    if (m_pVideoSink)
        m_pVideoSink->SetMode(m_mode);
}
