// Starting, stopping, pausing and seeking the two threads.
#include "engine/reverse_engine.h"

HRESULT CReverseEngine::StartThreads()
{
    CAutoLock lock(m_ControlLock);
    if (m_outputThread.Exists())
        return S_OK;
    if (!m_bOpen)
        return E_FAIL;

    PrepareRestart();
    ApplyModeToSink();
    (void)EnableSinks(TRUE);
    m_reading = Reading::First;
    m_bStreamEnded = false;
    // A quick seek that was stopped before its first picture must not cut the start's first window.
    m_bQuickSeek = false;
    if (m_pVideoSink)
        m_pVideoSink->SetQuickSeekFlag(false);
    m_bDeliveryEnabled = true;

    // The output thread comes first, as the segment thread posts to it.
    if (m_outputThread.Start(IsVideo() ? VideoThreadProc : AudioThreadProc, this, Command::Idle) &&
        m_segmentThread.Start(SegmentThreadProc, this, Command::ReadFirst))
        return S_OK;
    (void)StopThreads();
    return E_FAIL;
}

// After a stop, stream time begins at zero again. Video goes on where it stood; audio goes back to its last seek.
void CReverseEngine::PrepareRestart()
{
    CAutoLock lock(m_PositionLock);
    m_rangeForNextOpen.reset();
    if (!IsVideo())
        m_timeline.tPosition = m_tSeekPosition;
    else if (m_timeline.tPosition != m_tSeekPosition)
        m_timeline.tOffset = m_timeline.range.tStart + m_timeline.tPosition;
}

HRESULT CReverseEngine::StopThreads()
{
    CAutoLock lock(m_ControlLock);
    if (!m_outputThread.Exists())
        return S_OK;

    InterruptDelivery();
    m_segmentThread.WaitUntilGone([this] { InterruptSegment(); });
    m_outputThread.WaitUntilGone([this] { InterruptSegment(); });
    m_owner.DeliverEndFlush();
    return FlushSink();
}

HRESULT CReverseEngine::PauseThreads()
{
    CAutoLock lock(m_ControlLock);
    if (!m_outputThread.Exists())
        return S_OK;

    // The segment thread comes first, because it wakes the output thread.
    InterruptDelivery();
    m_segmentThread.WaitUntilIdle([this] { InterruptSegment(); });
    m_outputThread.WaitUntilIdle([] {});
    InterruptSegment();
    if (m_reading == Reading::First)
        m_reading = Reading::Failed;

    m_owner.DeliverEndFlush();
    return EnableSinks(TRUE);
}

// A renderer may block in Receive while paused; only a flush makes it return. The caller ends the flush.
void CReverseEngine::InterruptDelivery()
{
    m_bDeliveryEnabled = false;
    m_owner.DeliverBeginFlush();
    (void)EnableSinks(FALSE);
}

void CReverseEngine::InterruptSegment()
{
    (void)Sink()->AbortSegment();
}

HRESULT CReverseEngine::Resume()
{
    CAutoLock controlLock(m_ControlLock);
    const bool bSeekFoundInSink = std::exchange(m_bSeekFoundInSink, false);
    if (!m_outputThread.Exists())
        return E_FAIL;

    CAutoLock fetchLock(FetchLock());
    m_bDeliveryEnabled = true;
    if (bSeekFoundInSink)
    {
        m_reading = Reading::Onwards;
        m_outputThread.mailbox.SetCmd(Command::Work);
        m_segmentThread.mailbox.SetCmd(Command::Continue);
    }
    else if (m_reading != Reading::First) // Otherwise the very segment that is wanted is under way.
    {
        // With the sink empty, a segment that escapes the interruption cannot wait for the reader.
        m_reading = Reading::First;
        InterruptSegment();
        (void)FlushSink();
        m_segmentThread.mailbox.SetCmd(Command::ReadFirst);
    }
    return S_OK;
}

HRESULT CReverseEngine::SetSeekTarget(REFERENCE_TIME tTarget)
{
    CAutoLock lock(m_ControlLock);
    m_tSeekTarget = tTarget;
    return S_OK;
}

HRESULT CReverseEngine::BeginSeek()
{
    CAutoLock lock(m_ControlLock);
    if (!m_bOpen)
        return E_FAIL;

    m_bSeekInProgress = true;
    RETURN_IF_FAILED(PauseThreads());
    (void)NotifyEvent(EC_COMPLETE);
    m_bSeekFoundInSink = LookUpSeekTarget();
    return S_OK;
}

// When the sink holds the target, it keeps what lies before it, and reading will go on from the oldest of that.
bool CReverseEngine::LookUpSeekTarget()
{
    // A video quick seek reads anew, so that the request is spent on the seek it was made for: found in the sink, it
    // would wait for a later seek and there skip frames near a target that the host may want exact. A sound request
    // left over only shortens a later first segment.
    if (!m_outputThread.Exists() || m_bSinkMayHaveGaps || (IsVideo() && m_bQuickSeekRequested))
        return false;

    const TimeSpan range = GetTimeline().range;
    const REFERENCE_TIME tTarget = FileTimeAt(m_tSeekTarget - range.tStart, range);
    const int index = Sink()->FindList(tTarget);

    // The start that a trimmed frame was given can lie a rounding error before its true one.
    const REFERENCE_TIME tTolerance = IsVideo() ? FrameTimeTolerance(m_tSampleDuration) : 0;
    return index >= 0 && SUCCEEDED(Sink()->GetBufferedRange(&m_tNextStop, nullptr)) &&
           SUCCEEDED(Sink()->SelectList(index, tTarget - tTolerance));
}

HRESULT CReverseEngine::EndSeek(REFERENCE_TIME* pCurrent, REFERENCE_TIME* pStop)
{
    if (!pCurrent || !pStop)
        return E_POINTER;
    CAutoLock controlLock(m_ControlLock);
    *pCurrent = std::min(*pCurrent, *pStop);
    {
        CAutoLock positionLock(m_PositionLock);
        const REFERENCE_TIME tRangeStop = std::min(*pStop, m_timeline.tDuration);

        // The target was looked up by mirroring it about the range as it was.
        if (tRangeStop != m_timeline.range.tStop || *pCurrent != m_tSeekTarget)
            m_bSeekFoundInSink = false;
        m_timeline.range.tStop = tRangeStop;
        m_timeline.tPosition = m_tSeekPosition = *pCurrent - m_timeline.range.tStart;
        m_timeline.tOffset = *pCurrent;
    }

    if (!m_bSeekFoundInSink)
        (void)FlushSink();

    // The request is this seek's, unless it came after the lookup had found the target in the sink; then it waits for
    // the next. Only a seek that reads lets the sink cut its first segment short: after a seek while stopped, the
    // start reads in full.
    const bool bQuickSeek = !m_bSeekFoundInSink && m_bQuickSeekRequested.exchange(false);
    m_bSinkMayHaveGaps = m_bQuickSeek = bQuickSeek && m_outputThread.Exists();
    if (m_pVideoSink)
        m_pVideoSink->SetQuickSeekFlag(m_bQuickSeek);

    m_lastFrame.reset();
    m_bRereading = m_bDiscontinuity = true;
    m_bStreamEnded = false;
    m_bDeliveryEnabled = false;
    m_bSeekInProgress = false;
    return S_OK;
}

void CReverseEngine::SetQuickSeek(DWORD dwValue)
{
    // Only the next seek hands it to the sink: a segment of normal playback that the sink cut short would lose the
    // frames between its first and its start.
    m_bQuickSeekRequested = dwValue != 0;
}

EngineState CReverseEngine::GetState()
{
    if (!m_outputThread.Exists())
        return EngineState::NoThread;
    return m_outputThread.mailbox.IsWaiting() ? EngineState::Idle : EngineState::Busy;
}
