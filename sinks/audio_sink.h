#pragma once

#include "sinks/sink_filter.h"

constexpr wchar_t kAudioSinkName[] = L"Vantorel Backspin (Sink Audio)";

// The end of the decoding graph's audio branch. It keeps a copy of each PCM block, and cuts the one that crosses the
// window's stop, so that neighbouring segments meet exactly.
class CBackspin_ASinkFilter final : public CSinkFilter
{
public:
    // Without a reference. NULL when memory runs out.
    static CUnknown* CreateInstance(IUnknown* pOuter, HRESULT* phr);

    STDMETHODIMP SetFormat(const void* pBlock) override;
    STDMETHODIMP GetFormat(void* pBlock) override;
    STDMETHODIMP SetOption(UINT value) override { return value == 1 ? E_FAIL : S_OK; }
    STDMETHODIMP GetOption(UINT* pValue) override { return pValue ? SetResult(pValue, 0) : E_INVALIDARG; }
    STDMETHODIMP SetListCount(UINT) override { return E_NOTIMPL; }
    STDMETHODIMP GetEarliestReceived(REFERENCE_TIME* pTime) override; // May lie after the window's start.
    STDMETHODIMP SetMemoryBudget(UINT) override { return S_FALSE; }
    STDMETHODIMP_(REFERENCE_TIME) GetSegmentLength(int) override { return 1; }
    STDMETHODIMP_(void) SetMode(int) override {}

    bool HasReadableSamples() { return !IsEmpty(); }

    static HRESULT CheckAudioType(const AM_MEDIA_TYPE* pType);

    // S_OK when the type keeps all that the cut and the engine's reversal go by, VFW_E_TYPE_NOT_ACCEPTED otherwise.
    static HRESULT CheckSameFormat(const AM_MEDIA_TYPE& type, const AM_MEDIA_TYPE& connected);

    // The one preferred type is whatever the caller has.
    static HRESULT GetPreferredMediaType(int position, CMediaType*)
    {
        return position == 0 ? S_OK : VFW_S_NO_MORE_ITEMS;
    }

private:
    explicit CBackspin_ASinkFilter(IUnknown* pOuter);

    HRESULT SetConnectedFormat(const CMediaType* pType) override;
    void OnSetSegment(TimeSpan window) override;
    void OnSegmentAnnounced(REFERENCE_TIME tStart) override { m_window.tStart = tStart; }
    bool TakeIn(IMediaSample* pSample) override;

    bool IsLeadIn(TimeSpan streamTimes) const;
    HRESULT AddSample(IMediaSample* pSample);

    // Under m_ListLock. The samples per block are the requested ones; the rest is the connection's.
    SinkAudioFormat m_format = {.channels = 2, .samplesPerSecond = 44100, .bitsPerSample = 16, .samplesPerBlock = 1470};
};
