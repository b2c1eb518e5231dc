// The output thread, as far as video and audio are alike. It never waits inside the sink: when there is nothing to
// read it goes idle, and the segment thread wakes it after each segment and when it has read the last.
#include "engine/reverse_engine.h"

DWORD WINAPI CReverseEngine::VideoThreadProc(void* pEngine)
{
    return pEngine ? static_cast<CReverseEngine*>(pEngine)->VideoThread() : E_POINTER;
}

DWORD WINAPI CReverseEngine::AudioThreadProc(void* pEngine)
{
    return pEngine ? static_cast<CReverseEngine*>(pEngine)->AudioThread() : E_POINTER;
}

HRESULT CReverseEngine::VideoThread()
{
    return ServeOutput(m_owner.IsVideoPinConnected(), &CReverseEngine::DeliverNextFrame);
}

HRESULT CReverseEngine::AudioThread()
{
    return ServeOutput(m_owner.IsAudioPinConnected(), &CReverseEngine::DeliverNextBlock);
}

HRESULT CReverseEngine::ServeOutput(bool bConnected, void (CReverseEngine::*pfnDeliverNext)())
{
    m_outputThread.Serve(
        [&](Command)
        {
            const bool bMayDeliver = m_bDeliveryEnabled && !m_bStreamEnded;
            if (bMayDeliver && bConnected && CanFetch())
                return (this->*pfnDeliverNext)();
            if (bMayDeliver && (!bConnected || IsPlayedOut()))
                EndStream();
            m_outputThread.mailbox.SetFollowUp(Command::Idle);
        });
    return S_OK;
}

bool CReverseEngine::CanFetch()
{
    CAutoLock lock(FetchLock());
    return !m_bSeekInProgress && m_reading != Reading::First && !IsSinkEmpty();
}

// The caller holds the fetch lock, which keeps the sink from being flushed between the look and the taking.
// Without ppSample, the samples that end by t are discarded.
HRESULT CReverseEngine::FetchSample(REFERENCE_TIME t, IMediaSample** ppSample, TimeSpan* pTimes)
{
    if (!CanFetch())
        return E_FAIL;
    RETURN_IF_FAILED(Sink()->GetSample(&t, ppSample));
    return ppSample ? (*ppSample)->GetMediaTime(&pTimes->tStart, &pTimes->tStop) : S_FALSE;
}

bool CReverseEngine::IsPlayedOut()
{
    CAutoLock lock(FetchLock());
    const Timeline timeline = GetTimeline();
    const bool bAtRangeEnd = timeline.tPosition + m_tSampleDuration >= timeline.range.Length();
    const bool bNothingToCome = m_reading == Reading::AllRead || (m_reading == Reading::Failed && bAtRangeEnd);

    // A controller makes the sink look empty, but it switches delivery off before that. Hence the order.
    return bNothingToCome && IsSinkEmpty() && m_bDeliveryEnabled;
}

void CReverseEngine::EndStream()
{
    m_bStreamEnded = true;
    AdvanceTo(GetRangeStop());
    if (IsVideo())
        m_owner.VideoEndOfStream();
    else
        m_owner.AudioEndOfStream();
}

// A sample without a buffer to go into is dropped.
void CReverseEngine::OnOutputFailure(HRESULT hr)
{
    m_owner.DiscardDeliveryBuffer();

    // The renderer has stopped, and the filter is about to. Dropping sample after sample would lose the position.
    if (hr == VFW_E_NOT_COMMITTED)
        m_bDeliveryEnabled = false;
}

void CReverseEngine::AdvanceTo(REFERENCE_TIME tOutput)
{
    CAutoLock lock(m_PositionLock);
    const TimeSpan range = m_timeline.range;
    m_timeline.tPosition = std::max<REFERENCE_TIME>(std::min(tOutput, range.tStop) - range.tStart, 0);
}
