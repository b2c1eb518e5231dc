#pragma once

#include "base/com_ptr.h"
#include "base/sync.h"
#include "base/unknown.h"

#include <optional>

class CBasePin;

// The seeking interfaces of a renderer, which aggregates this object. Calls go to the pin upstream, and fail with
// E_NOTIMPL while there is none that can seek. The current position is that of the last sample registered.
class CRendererPosPassThru final : public CUnknown, public IMediaSeeking, public IMediaPosition
{
public:
    CRendererPosPassThru(IUnknown* pOuter, CBasePin& inputPin) : CUnknown(nullptr, pOuter), m_inputPin(inputPin) {}

    DECLARE_IUNKNOWN
    STDMETHODIMP NonDelegatingQueryInterface(REFIID riid, void** ppv) override;

    HRESULT RegisterMediaTime(IMediaSample* pSample);
    void ResetMediaTime();

    // IMediaSeeking
    STDMETHODIMP GetCapabilities(DWORD* p) override { return Seeking(&IMediaSeeking::GetCapabilities, p); }
    STDMETHODIMP CheckCapabilities(DWORD* p) override { return Seeking(&IMediaSeeking::CheckCapabilities, p); }
    STDMETHODIMP IsFormatSupported(const GUID* p) override { return Seeking(&IMediaSeeking::IsFormatSupported, p); }
    STDMETHODIMP QueryPreferredFormat(GUID* p) override { return Seeking(&IMediaSeeking::QueryPreferredFormat, p); }
    STDMETHODIMP GetTimeFormat(GUID* p) override { return Seeking(&IMediaSeeking::GetTimeFormat, p); }
    STDMETHODIMP IsUsingTimeFormat(const GUID* p) override { return Seeking(&IMediaSeeking::IsUsingTimeFormat, p); }
    STDMETHODIMP SetTimeFormat(const GUID* p) override { return Seeking(&IMediaSeeking::SetTimeFormat, p); }
    STDMETHODIMP GetDuration(LONGLONG* p) override { return Seeking(&IMediaSeeking::GetDuration, p); }
    STDMETHODIMP GetStopPosition(LONGLONG* p) override { return Seeking(&IMediaSeeking::GetStopPosition, p); }
    STDMETHODIMP GetCurrentPosition(LONGLONG* pCurrent) override;
    STDMETHODIMP ConvertTimeFormat(LONGLONG* pTarget, const GUID* pTargetFormat, LONGLONG source,
                                   const GUID* pSourceFormat) override;
    STDMETHODIMP SetPositions(LONGLONG* pCurrent, DWORD dwCurrentFlags, LONGLONG* pStop, DWORD dwStopFlags) override;
    STDMETHODIMP GetPositions(LONGLONG* pCurrent, LONGLONG* pStop) override;
    STDMETHODIMP GetAvailable(LONGLONG* pEarliest, LONGLONG* pLatest) override;
    STDMETHODIMP SetRate(double rate) override { return Seeking(&IMediaSeeking::SetRate, rate); }
    STDMETHODIMP GetRate(double* p) override { return Seeking(&IMediaSeeking::GetRate, p); }
    STDMETHODIMP GetPreroll(LONGLONG* p) override { return Seeking(&IMediaSeeking::GetPreroll, p); }

    // IMediaPosition
    STDMETHODIMP get_Duration(REFTIME* p) override { return Position(&IMediaPosition::get_Duration, p); }
    STDMETHODIMP put_CurrentPosition(REFTIME t) override { return Position(&IMediaPosition::put_CurrentPosition, t); }
    STDMETHODIMP get_CurrentPosition(REFTIME* p) override { return Position(&IMediaPosition::get_CurrentPosition, p); }
    STDMETHODIMP get_StopTime(REFTIME* p) override { return Position(&IMediaPosition::get_StopTime, p); }
    STDMETHODIMP put_StopTime(REFTIME t) override { return Position(&IMediaPosition::put_StopTime, t); }
    STDMETHODIMP get_PrerollTime(REFTIME* p) override { return Position(&IMediaPosition::get_PrerollTime, p); }
    STDMETHODIMP put_PrerollTime(REFTIME t) override { return Position(&IMediaPosition::put_PrerollTime, t); }
    STDMETHODIMP put_Rate(double rate) override { return Position(&IMediaPosition::put_Rate, rate); }
    STDMETHODIMP get_Rate(double* p) override { return Position(&IMediaPosition::get_Rate, p); }
    STDMETHODIMP CanSeekForward(LONG* p) override { return Position(&IMediaPosition::CanSeekForward, p); }
    STDMETHODIMP CanSeekBackward(LONG* p) override { return Position(&IMediaPosition::CanSeekBackward, p); }

    // IDispatch: scripts reach the graph manager, never a single renderer.
    STDMETHODIMP GetTypeInfoCount(UINT* pCount) override { return SetResult(pCount, 0); }
    STDMETHODIMP GetTypeInfo(UINT, LCID, ITypeInfo**) override { return E_NOTIMPL; }
    STDMETHODIMP GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override { return E_NOTIMPL; }
    STDMETHODIMP Invoke(DISPID, REFIID, LCID, WORD, DISPPARAMS*, VARIANT*, EXCEPINFO*, UINT*) override
    {
        return E_NOTIMPL;
    }

private:
    CComPtr<IPin> Upstream() const;

    template <class Method, class... Arguments>
    HRESULT Seeking(Method method, Arguments... arguments) const
    {
        const auto pSeeking = QueryAs<IMediaSeeking>(Upstream());
        return pSeeking ? (pSeeking.Get()->*method)(arguments...) : E_NOTIMPL;
    }

    template <class Method, class Argument>
    HRESULT Position(Method method, Argument argument) const
    {
        const auto pPosition = QueryAs<IMediaPosition>(Upstream());
        return pPosition ? (pPosition.Get()->*method)(argument) : E_NOTIMPL;
    }

    CBasePin& m_inputPin;
    CCritSec m_lock;
    std::optional<REFERENCE_TIME> m_tCurrent; // Under m_lock.
};
