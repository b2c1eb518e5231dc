#include "base/pos_pass_thru.h"

#include "base/base_pin.h"

STDMETHODIMP CRendererPosPassThru::NonDelegatingQueryInterface(REFIID riid, void** ppv)
{
    if (riid == IID_IMediaSeeking)
        return GetInterface<IMediaSeeking>(this, ppv);
    if (riid == IID_IMediaPosition)
        return GetInterface<IMediaPosition>(this, ppv);
    return CUnknown::NonDelegatingQueryInterface(riid, ppv);
}

HRESULT CRendererPosPassThru::RegisterMediaTime(IMediaSample* pSample)
{
    REFERENCE_TIME tStart, tStop;
    RETURN_IF_FAILED(pSample->GetTime(&tStart, &tStop));
    const CBasePin::Segment segment = m_inputPin.CurrentSegment();
    CAutoLock lock(m_lock);
    m_tCurrent = segment.tStart + static_cast<REFERENCE_TIME>(tStart * segment.rate);
    return S_OK;
}

void CRendererPosPassThru::ResetMediaTime()
{
    CAutoLock lock(m_lock);
    m_tCurrent.reset();
}

STDMETHODIMP CRendererPosPassThru::GetCurrentPosition(LONGLONG* pCurrent)
{
    std::optional<REFERENCE_TIME> tCurrent;
    {
        CAutoLock lock(m_lock);
        tCurrent = m_tCurrent;
    }
    if (pCurrent && tCurrent && SUCCEEDED(ConvertTimeFormat(pCurrent, nullptr, *tCurrent, &TIME_FORMAT_MEDIA_TIME)))
        return S_OK;
    return Seeking(&IMediaSeeking::GetCurrentPosition, pCurrent);
}

STDMETHODIMP CRendererPosPassThru::ConvertTimeFormat(LONGLONG* pTarget, const GUID* pTargetFormat, LONGLONG source,
                                                     const GUID* pSourceFormat)
{
    return Seeking(&IMediaSeeking::ConvertTimeFormat, pTarget, pTargetFormat, source, pSourceFormat);
}

STDMETHODIMP CRendererPosPassThru::SetPositions(LONGLONG* pCurrent, DWORD dwCurrentFlags, LONGLONG* pStop,
                                                DWORD dwStopFlags)
{
    return Seeking(&IMediaSeeking::SetPositions, pCurrent, dwCurrentFlags, pStop, dwStopFlags);
}

STDMETHODIMP CRendererPosPassThru::GetPositions(LONGLONG* pCurrent, LONGLONG* pStop)
{
    return Seeking(&IMediaSeeking::GetPositions, pCurrent, pStop);
}

STDMETHODIMP CRendererPosPassThru::GetAvailable(LONGLONG* pEarliest, LONGLONG* pLatest)
{
    return Seeking(&IMediaSeeking::GetAvailable, pEarliest, pLatest);
}

CComPtr<IPin> CRendererPosPassThru::Upstream() const
{
    return m_inputPin.GetConnected();
}
