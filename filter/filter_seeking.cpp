// Seeking. SetPositions takes output times, while the getters answer the progress from the range start.
#include "filter/source_filter.h"

namespace
{

constexpr DWORD kCapabilities = AM_SEEKING_CanSeekAbsolute | AM_SEEKING_CanSeekForwards | AM_SEEKING_CanSeekBackwards |
                                AM_SEEKING_CanGetCurrentPos | AM_SEEKING_CanGetStopPos | AM_SEEKING_CanGetDuration |
                                AM_SEEKING_CanDoSegments;

// Turns one argument of SetPositions into a time. *pTime holds the present one.
HRESULT ResolvePosition(const LONGLONG* pGiven, DWORD dwFlags, REFERENCE_TIME tIncrementFrom, REFERENCE_TIME* pTime)
{
    const DWORD positioning = dwFlags & AM_SEEKING_PositioningBitsMask;
    if (positioning == AM_SEEKING_NoPositioning)
        return S_OK;
    if (!pGiven)
        return E_POINTER;

    const REFERENCE_TIME tBase = positioning == AM_SEEKING_RelativePositioning      ? *pTime
                                 : positioning == AM_SEEKING_IncrementalPositioning ? tIncrementFrom
                                                                                    : 0;
    return __builtin_add_overflow(tBase, *pGiven, pTime) ? E_FAIL : S_OK;
}

} // namespace

STDMETHODIMP CBackspinSrcFilter::GetCapabilities(DWORD* pCapabilities)
{
    return SetResult(pCapabilities, kCapabilities);
}

STDMETHODIMP CBackspinSrcFilter::CheckCapabilities(DWORD* pCapabilities)
{
    if (!pCapabilities)
        return E_POINTER;
    const DWORD dwAsked = std::exchange(*pCapabilities, *pCapabilities & kCapabilities);
    if (*pCapabilities == 0)
        return E_FAIL;
    return *pCapabilities == dwAsked ? S_OK : S_FALSE;
}

STDMETHODIMP CBackspinSrcFilter::IsFormatSupported(const GUID* pFormat)
{
    if (!pFormat)
        return E_POINTER;
    return *pFormat == TIME_FORMAT_MEDIA_TIME ? S_OK : S_FALSE;
}

STDMETHODIMP CBackspinSrcFilter::SetTimeFormat(const GUID* pFormat)
{
    if (!pFormat)
        return E_POINTER;
    if (!IsStopped())
        return VFW_E_WRONG_STATE;
    return *pFormat == TIME_FORMAT_MEDIA_TIME ? S_OK : E_INVALIDARG;
}

STDMETHODIMP CBackspinSrcFilter::GetCurrentPosition(LONGLONG* pCurrent)
{
    return SetResult(pCurrent, m_pEngine->GetCurrentPosition());
}

STDMETHODIMP CBackspinSrcFilter::GetPositions(LONGLONG* pCurrent, LONGLONG* pStop)
{
    if (!pCurrent || !pStop)
        return E_POINTER;
    *pCurrent = m_pEngine->GetCurrentPosition();
    *pStop = m_pEngine->GetRangeStop();
    return S_OK;
}

STDMETHODIMP CBackspinSrcFilter::SeekTo(REFERENCE_TIME tPosition)
{
    CAutoLock lock(m_FilterLock);
    if (FAILED(EnsureOpened()))
        return E_FAIL;
    return SetPositions(&tPosition, AM_SEEKING_AbsolutePositioning, nullptr, AM_SEEKING_NoPositioning);
}

STDMETHODIMP CBackspinSrcFilter::SetPositions(LONGLONG* pCurrent, DWORD dwCurrentFlags, LONGLONG* pStop,
                                              DWORD dwStopFlags)
{
    CAutoLock lock(m_FilterLock);

    // A seek's flush or event can lead back here.
    if (m_bSeekInProgress && m_bNestedSeekGuard)
        return S_FALSE;

    const TimeSpan range = {m_pEngine->GetRangeStart(), m_pEngine->GetRangeStop()};
    const TimeSpan present = {range.tStart + m_pEngine->GetCurrentPosition(), range.tStop};
    TimeSpan wanted = present;
    RETURN_IF_FAILED(ResolvePosition(pCurrent, dwCurrentFlags, 0, &wanted.tStart));
    RETURN_IF_FAILED(ResolvePosition(pStop, dwStopFlags, wanted.tStart, &wanted.tStop));

    // A graph sends one seek along every path that leads to the filter.
    const TimeSpan reached = {std::min(wanted.tStart, wanted.tStop), std::min(wanted.tStop, m_pEngine->GetDuration())};
    if (wanted == m_lastSeek && reached == present)
        return S_FALSE;
    if (wanted.tStart < range.tStart || wanted.tStart > range.tStop || wanted.tStop < range.tStart)
        return E_FAIL;
    RETURN_IF_FAILED(Seek(wanted));

    if (dwCurrentFlags & AM_SEEKING_ReturnTime)
        SetIfGiven(pCurrent, wanted.tStart);
    if (dwStopFlags & AM_SEEKING_ReturnTime)
        SetIfGiven(pStop, wanted.tStop);
    return wanted == present ? S_FALSE : S_OK;
}

HRESULT CBackspinSrcFilter::Seek(TimeSpan positions)
{
    m_bSeekInProgress = m_bNestedSeekGuard = true;
    HRESULT hr = E_FAIL;
    if (SUCCEEDED(m_pEngine->SetSeekTarget(positions.tStart)) && SUCCEEDED(m_pEngine->PauseThreads()) &&
        SUCCEEDED(m_pEngine->BeginSeek()))
    {
        m_lastSeek = positions;
        hr = m_pEngine->EndSeek(&positions.tStart, &positions.tStop);
    }
    m_bSeekInProgress = m_bNestedSeekGuard = false;
    (void)m_pEngine->Resume(); // It fails while the filter is stopped; the threads then start at the new position.
    return hr;
}

STDMETHODIMP CBackspinSrcFilter::SetQuickSeek(DWORD dwValue)
{
    if (dwValue == 0)
        return S_OK;
    if (m_bSeekInProgress)
    {
        if (const CComPtr<IVXSeekingProperty> pSplitterSeeking = GetSplitterSeeking())
            (void)pSplitterSeeking->SetQuickSeek(dwValue);
    }
    m_pEngine->SetQuickSeek(dwValue);
    return S_OK;
}

STDMETHODIMP CBackspinSrcFilter::GetSeekingOption(DWORD* pdwValue)
{
    SetIfGiven(pdwValue, 0);
    return S_OK;
}
