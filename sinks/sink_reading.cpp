// The reader's side of a sink.
#include "sinks/sink_filter.h"

// Hands the buffered samples to the reader, one by one or by discarding those that are out of
// date. FindReadList picks the list, GetNextSample waits on m_ListReadyEvent until there is one,
// and whatever may free room wakes m_ListFreeEvent, on which FindWriteList waits. FindReadList,
// GetNextSample and DiscardUpTo rely on the caller to hold m_ListLock. Jumps and flushes set
// m_tLastDeliveredStart back to MAXLONGLONG, so that the next sample may start at any time.
SampleList* CSinkFilter::FindReadList()
{
    if (m_bAbort)
        return nullptr;

    // Moving on frees a list that was left empty.
    const SampleList* pCurrent = m_lists.ReadList();
    if (pCurrent && pCurrent->IsEmpty())
        m_ListFreeEvent.WakeAll();
    return m_lists.FindReadList();
}

STDMETHODIMP_(BOOL) CSinkFilter::IsEmpty()
{
    CAutoLock lock(m_ListLock);
    return FindReadList() == nullptr;
}

STDMETHODIMP CSinkFilter::GetSample(REFERENCE_TIME* pTime, IMediaSample** ppSample)
{
    CAutoLock lock(m_ListLock);
    // With ppSample given, pTime is ignored; without it, the call only discards and never waits.
    if (ppSample)
        return GetNextSample(ppSample);
    return pTime ? DiscardUpTo(*pTime) : E_POINTER;
}

HRESULT CSinkFilter::GetNextSample(IMediaSample** ppSample)
{
    *ppSample = nullptr;
    while (m_bDeliveryEnabled && !m_bAbort)
    {
        SampleList* pList = FindReadList();
        // The abort flag and the state are checked again after each wait, because WakeAll also
        // ends waits when delivery is disabled or the sink stops.
        while (!pList && m_lists.Exist() && !m_bAbort && !IsStopped())
        {
            m_ListReadyEvent.Wait(m_ListLock);
            pList = FindReadList();
        }
        if (!pList)
        {
            // Only a reader that looked and found nothing marks the segment; one that is turned away at once does not.
            m_bPastWindow = true;
            return E_FAIL;
        }

        CComPtr<IMediaSample> pSample = pList->RemoveHead();
        if (pList->IsEmpty())
            m_lists.FreeReadList();
        m_ListFreeEvent.WakeAll();

        const auto times = MediaTimesOf(pSample);
        // Start times may only fall or repeat. After a sample at 400, one at 500 is dropped and
        // the loop goes on, while one at 400 or 300 is delivered. A sample without media times is
        // dropped too.
        if (times && times->tStart <= m_tLastDeliveredStart)
        {
            m_tLastDeliveredStart = times->tStart;
            *ppSample = pSample.Detach();
            return S_OK;
        }
    }
    return E_FAIL;
}

HRESULT CSinkFilter::DiscardUpTo(REFERENCE_TIME t)
{
    if (m_bPastWindow)
        return S_FALSE;
    SampleList* const pList = FindReadList();
    while (const auto times = MediaTimesOf(pList ? pList->GetHead() : nullptr))
    {
        // With t = 1000, heads that stop at 600 and 1000 go, and one that stops at 1400 ends the
        // loop. So does a stop time below 1. Only the list found above is searched, not the one
        // after it.
        if (times->tStop < 1 || times->tStop > t)
            break;
        pList->RemoveHead();
    }
    m_ListFreeEvent.WakeAll();
    return S_OK;
}

IMediaSample* CSinkFilter::PeekReadListSample(int position)
{
    CAutoLock lock(m_ListLock);
    const SampleList* pList = m_lists.ReadList();
    if (!pList || position < 0 || static_cast<size_t>(position) >= pList->GetCount())
        return nullptr;
    return *std::next(pList->begin(), position);
}

STDMETHODIMP CSinkFilter::EnableDelivery(BOOL bEnable)
{
    if (bEnable != TRUE && bEnable != FALSE)
        return E_NOTIMPL;
    CAutoLock lock(m_ListLock);
    m_bDeliveryEnabled = bEnable;
    // Waiting threads give up on m_bAbort. A flush clears that flag but not m_bDeliveryEnabled, so
    // GetNextSample still turns readers away after it.
    m_bAbort = !bEnable;
    WakeAll();
    return S_OK;
}

STDMETHODIMP CSinkFilter::GetTimeMark(REFERENCE_TIME* pTime, int which)
{
    CAutoLock lock(m_ListLock);
    const std::optional<REFERENCE_TIME> tMark = which == 0 ? m_tLastDeliveredStart : m_tFirstSampleStart;
    return pTime && tMark ? SetResult(pTime, *tMark) : E_FAIL;
}

STDMETHODIMP CSinkFilter::GetBufferedRange(REFERENCE_TIME* pEarliest, REFERENCE_TIME* pLatest)
{
    CAutoLock lock(m_ListLock);
    if (!m_lists.Exist())
        return E_FAIL;
    const TimeSpan range = m_lists.BufferedRange();
    SetIfGiven(pEarliest, range.tStart);
    SetIfGiven(pLatest, range.tStop);
    return S_OK;
}

STDMETHODIMP_(int) CSinkFilter::FindList(REFERENCE_TIME t)
{
    CAutoLock lock(m_ListLock);
    return m_lists.FindList(t);
}

STDMETHODIMP CSinkFilter::SelectList(int index, REFERENCE_TIME t)
{
    CAutoLock lock(m_ListLock);
    if (!m_lists.Exist())
        return E_FAIL;
    m_lists.SelectList(index, t);
    // Otherwise a jump to later times would have its samples dropped as newer than the last one
    // delivered.
    m_tLastDeliveredStart = MAXLONGLONG;
    m_ListFreeEvent.WakeAll();
    return S_OK;
}

STDMETHODIMP CSinkFilter::TrimToRange(REFERENCE_TIME t, REFERENCE_TIME tRange)
{
    CAutoLock lock(m_ListLock);
    if (!m_lists.Exist())
        return E_FAIL;
    m_tLastDeliveredStart = MAXLONGLONG;
    m_tEarliestReceived.reset();
    OnListsEmptied();
    // This comes before the trimming, so that waiting threads look again even when it fails. They
    // cannot go on until the lock is released.
    m_ListFreeEvent.WakeAll();
    RETURN_IF_FAILED(m_lists.TrimToRange(t, tRange));
    return !m_bAbort && m_lists.FindWriteList() ? S_OK : E_FAIL;
}

STDMETHODIMP CSinkFilter::Flush()
{
    CAutoLock lock(m_ListLock);
    if (!m_lists.Exist())
        return E_FAIL;
    m_lists.Clear();
    m_tLastDeliveredStart = MAXLONGLONG;
    m_tEarliestReceived.reset();
    // m_intake stays as it is: a closed intake takes samples again only after OpenIntake, which
    // OnActive calls next.
    m_bAbort = m_bPastWindow = m_bComplete = false;
    OnListsEmptied();
    m_ListFreeEvent.WakeAll();
    return S_OK;
}
