// The segment thread: has the graph decode one window after another, from the position back to the range start.
#include "engine/reverse_engine.h"

namespace
{

constexpr REFERENCE_TIME kQuickSeekSegmentLength = kUnitsPerSecond / 10;

} // namespace

DWORD WINAPI CReverseEngine::SegmentThreadProc(void* pEngine)
{
    return pEngine ? static_cast<CReverseEngine*>(pEngine)->SegmentThread() : E_POINTER;
}

HRESULT CReverseEngine::SegmentThread()
{
    m_segmentThread.Serve(
        [this](Command command)
        {
            if (command == Command::ReadFirst)
                ReadFirstSegment();
            else if (command == Command::Continue)
                ContinueReading();
            else
                ReadNextSegment();
        });
    return S_OK;
}

void CReverseEngine::ReadFirstSegment()
{
    // A new window must not meet the samples of one that is still arriving.
    InterruptSegment();
    (void)FlushSink();

    const Timeline timeline = GetTimeline();
    const TimeSpan window = FirstWindow(timeline.tPosition, SegmentLength(), timeline.range);
    UINT lists = 0;
    (void)Sink()->GetSampleListCount(nullptr, &lists);

    bool bGraphError = lists < 2;
    const HRESULT hr = bGraphError ? E_FAIL : ReadSegment(window, &bGraphError);
    if (FAILED(hr) && !bGraphError && !m_bSeekInProgress)
    {
        // Interrupted. Unless a controller has posted something, the command stands and is tried again.
        m_segmentThread.mailbox.WaitForPost(CWorker::kRepeatMilliseconds);
        return;
    }

    CAutoLock lock(FetchLock());
    m_reading = SUCCEEDED(hr) ? Reading::Onwards : Reading::Failed;
    m_bRereading = true;
    m_segmentThread.mailbox.SetFollowUp(SUCCEEDED(hr) ? Command::Continue : Command::Idle);
    if (SUCCEEDED(hr))
        m_outputThread.mailbox.SetCmd(Command::Continue);
}

void CReverseEngine::ContinueReading()
{
    m_bQuickSeek = false; // A request made meanwhile is for the next seek.
    m_segmentThread.mailbox.SetFollowUp(Command::Work);
}

void CReverseEngine::ReadNextSegment()
{
    const TimeSpan window = WindowBefore(m_tNextStop, SegmentLength(), GetTimeline().range);
    bool bGraphError = false;
    if (window.Length() <= 0)
        StopReading(Reading::AllRead);
    else if (FAILED(ReadSegment(window, &bGraphError)))
        StopReading(Reading::Failed);
    m_outputThread.mailbox.SetCmd(Command::Continue);
}

HRESULT CReverseEngine::ReadSegment(TimeSpan window, bool* pbGraphError)
{
    if (m_bSeekInProgress)
        return E_FAIL;

    // The window is upside down when the play range lies beyond the end of the file.
    int bGraphError = 0;
    const HRESULT hr = window.Length() < 0 ? S_OK : m_owner.RunSegment(window.tStart, window.tStop, &bGraphError);
    *pbGraphError = bGraphError;
    if (hr == E_OUTOFMEMORY && bGraphError)
        (void)NotifyEvent(EC_BACKSPIN_OUT_OF_MEMORY);
    RETURN_IF_FAILED(hr);

    // Whatever the sink says, each window ends before the one before it.
    m_tNextStop = window.tStop;
    if (FAILED(GetNextStopTime(&m_tNextStop)) || m_tNextStop >= window.tStop)
        m_tNextStop = window.tStart;
    return S_OK;
}

HRESULT CReverseEngine::GetNextStopTime(REFERENCE_TIME* pTime)
{
    return Sink()->GetEarliestReceived(pTime);
}

REFERENCE_TIME CReverseEngine::SegmentLength() const
{
    return m_bQuickSeek ? kQuickSeekSegmentLength : m_tSegmentLength;
}

void CReverseEngine::StopReading(Reading reason)
{
    CAutoLock lock(FetchLock());
    if (m_reading != Reading::First) // A new start has been ordered meanwhile.
        m_reading = reason;
    m_segmentThread.mailbox.SetFollowUp(Command::Idle);
}
