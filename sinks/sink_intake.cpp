// The life of one segment in a sink: its window is set, the seek flushes, samples arrive, the list is closed.
#include "sinks/sink_filter.h"
#include "sinks/sink_input_pin.h"

STDMETHODIMP CSinkFilter::SetSegment(const REFERENCE_TIME* pStart, const REFERENCE_TIME* pStop)
{
    CAutoLock lock(m_ListLock);
    OnSetSegment({pStart ? *pStart : 0, pStop ? *pStop : -1});
    m_bAbort = false;
    return S_OK;
}

void CSinkFilter::OnActive()
{
    CAutoLock lock(m_ListLock);
    (void)Flush();
    m_bFirstSamplePending = true;
    OpenIntake();
}

void CSinkFilter::OnInactive()
{
    m_passThru->ResetMediaTime();
    CAutoLock lock(m_ListLock);
    (void)Flush();
    WakeAll();
}

void CSinkFilter::OnBeginFlush()
{
    {
        CAutoLock lock(m_ListLock);
        WakeAll();
    }
    WaitUntilIdle();
}

// A flush ends the stream that the list being filled was taking from, and its segment need not have been closed:
// delivery can be disabled, or the private graph seeked anew, before it completes. Frames left in the list would share
// it with those of the next window, out of order, and one decoded for both would be handed out twice.
void CSinkFilter::ResetForFlush()
{
    CAutoLock lock(m_ListLock);
    m_lists.DropWriteList();
    m_bAbort = false;
    OpenIntake();
}

void CSinkFilter::OnEndFlush()
{
    m_passThru->ResetMediaTime();
    CAutoLock lock(m_ListLock);
    m_bPastWindow = false;
    if (const auto window = std::exchange(m_pendingWindow, std::nullopt))
    {
        m_window = *window;
        m_bFirstSamplePending = true;
    }
}

void CSinkFilter::OnNewSegment(REFERENCE_TIME tStart)
{
    CAutoLock lock(m_ListLock);

    // Until a flush has ended, an announcement is a late one for the segment that was given up.
    if (m_intake == Intake::Cancelled || m_pPin->IsFlushing())
        return;
    OnSegmentAnnounced(tStart);
    m_bFirstSamplePending = true;
    OpenIntake();
}

void CSinkFilter::OpenIntake()
{
    m_intake = Intake::Open;
    m_bComplete = false;
    m_bPastWindow = false;
    m_ResumeEvent.WakeAll();
}

HRESULT CSinkFilter::ProcessSample(IMediaSample* pSample)
{
    if (!pSample)
        return E_FAIL;

    bool bAborted, bCovered;
    {
        CAutoLock lock(m_ListLock);

        // Some splitters ignore S_FALSE and would decode the rest of the file. Holding their thread stops them.
        const auto isStreaming = [&] { return !m_pPin->IsFlushing() && !IsStopped(); };
        if (m_intake != Intake::Open || !isStreaming())
        {
            while (m_intake != Intake::Open && isStreaming())
                m_ResumeEvent.Wait(m_ListLock);
            return S_FALSE;
        }

        m_bIntakeBusy = true;
        bAborted = m_bAbort;
        bCovered = !bAborted && TakeIn(pSample) && isStreaming();
    }
    if (bAborted || bCovered)
        (void)CompleteList();
    m_bIntakeBusy = false;
    return bAborted ? S_FALSE : S_OK;
}

// When the sample lies past the window, the window holds nothing from tEmptyFrom on.
void CSinkFilter::NoteFirstSample(REFERENCE_TIME tStart, REFERENCE_TIME tEmptyFrom)
{
    if (!std::exchange(m_bFirstSamplePending, false))
        return;
    const bool bPastWindow = tStart >= m_window.tStop;
    m_tFirstSampleStart = bPastWindow ? m_window.tStart : tStart;
    m_tEarliestReceived = bPastWindow ? tEmptyFrom : tStart;
    m_bPastWindow |= bPastWindow;
}

// The second case lets an empty window have the sample that starts there.
bool CSinkFilter::BelongsToSegment(REFERENCE_TIME tStart) const
{
    return tStart < m_window.tStop || tStart <= m_tFirstSampleStart;
}

bool CSinkFilter::IsCollecting() const
{
    return m_lists.Exist() && m_intake == Intake::Open && !m_bAbort && !m_pPin->IsFlushing() && !IsStopped();
}

SampleList* CSinkFilter::FindWriteList()
{
    while (IsCollecting())
    {
        if (SampleList* pList = m_lists.FindWriteList())
            return pList;
        m_ListFreeEvent.Wait(m_ListLock);
    }
    return nullptr;
}

STDMETHODIMP CSinkFilter::AbortSegment()
{
    return CloseSegment(Intake::Cancelled);
}

HRESULT CSinkFilter::CloseSegment(Intake closedAs)
{
    {
        CAutoLock lock(m_ListLock);
        const bool bWasOpen = m_intake == Intake::Open;
        if (closedAs == Intake::Cancelled)
            m_bAbort = m_bPastWindow = true;
        if (!m_lists.Exist())
            return E_FAIL;
        if (m_intake != Intake::Cancelled)
            m_intake = closedAs;
        WakeAll();
        if (!bWasOpen)
            return S_OK;

        if (m_bAbort)
            m_lists.DropWriteList();
        OnListClosing(m_lists.WriteList());
        m_lists.CloseWriteList();
    }

    if (IBKSinkEventDelegate* pDelegate = m_pDelegate)
        (void)pDelegate->OnSinkEvent(EC_COMPLETE, 0, reinterpret_cast<LONG_PTR>(static_cast<IBaseFilter*>(this)));

    // The next segment may have begun during that call.
    CAutoLock lock(m_ListLock);
    m_bComplete = m_intake != Intake::Open;
    m_SegmentDoneEvent.WakeAll();
    return S_OK;
}

STDMETHODIMP CSinkFilter::WaitSegmentComplete()
{
    CAutoLock lock(m_ListLock);
    while (!m_bAbort && m_intake != Intake::Cancelled)
    {
        if (m_bComplete)
            return S_OK;
        if (IsStopped())
            break;
        m_SegmentDoneEvent.Wait(m_ListLock);
    }
    return E_FAIL;
}

void CSinkFilter::WakeAll()
{
    for (CCondition* pEvent : {&m_ListReadyEvent, &m_ListFreeEvent, &m_SegmentDoneEvent, &m_ResumeEvent})
        pEvent->WakeAll();
}

void CSinkFilter::WaitUntilIdle()
{
    // The streaming thread may be sending a message to a window of this thread.
    while (m_bIntakeBusy)
    {
        MSG message;
        PeekMessageA(&message, nullptr, 0, 0, PM_NOREMOVE);
        Sleep(1);
    }

    // Messages that were peeked at no longer wake a message wait of this thread; a new one does.
    if (HIWORD(GetQueueStatus(QS_POSTMESSAGE)) & QS_POSTMESSAGE)
        PostThreadMessageA(GetCurrentThreadId(), WM_NULL, 0, 0);
}
