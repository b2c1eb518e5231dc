#pragma once

#include "base/base_output_pin.h"

class CBackspinSrcFilter;

enum class PinKind
{
    Video,
    Audio,
};

constexpr wchar_t kVideoPinName[] = L"Backspin VideoOut";
constexpr wchar_t kAudioPinName[] = L"Backspin AudioOut";

// The filter's one pin. It stamps what the engine's output thread has filled in, and passes it downstream.
class CBackspinOutputPin final : public CBaseOutputPin
{
public:
    CBackspinOutputPin(CBackspinSrcFilter& filter, CCritSec& filterLock, PinKind kind);

    STDMETHODIMP NonDelegatingQueryInterface(REFIID riid, void** ppv) override;
    STDMETHODIMP_(ULONG) NonDelegatingAddRef() override;
    STDMETHODIMP_(ULONG) NonDelegatingRelease() override;

    // Every frame is delivered, however late.
    STDMETHODIMP Notify(IBaseFilter*, Quality) override { return S_OK; }

    HRESULT CheckMediaType(const CMediaType* pType) override;
    HRESULT GetMediaType(int position, CMediaType* pType) override;
    HRESULT SetMediaType(const CMediaType* pType) override;
    HRESULT Active() override;
    HRESULT DeliverBeginFlush() override;
    HRESULT DeliverEndFlush() override;

    // On the output thread. The pin keeps the sample until it is delivered or discarded; the caller releases
    // *ppSample. When the decoded format has changed, the connection takes its picture aspect.
    HRESULT GetOutputSample(IMediaSample** ppSample, LONG* pSize, bool bFormatChanged,
                            const AM_MEDIA_TYPE* pDecodedType);
    HRESULT GetOutputBuffer(BYTE** ppBuffer, LONG* pSize, bool bFormatChanged, const AM_MEDIA_TYPE* pDecodedType);
    HRESULT DeliverCurrentSample(REFERENCE_TIME tStart, REFERENCE_TIME tStop, bool bTimed, bool bDiscontinuity,
                                 const LONG* pLength);
    void DiscardCurrentSample() { m_pCurrentSample.Release(); }
    void OnEndOfStream() {}

    // Under the filter's lock, with no output thread. Retire ends the connection for good. A peer that refuses to
    // disconnect because its filter is running is asked again by DisconnectFormerPeer.
    void Retire();
    void DisconnectFormerPeer();
    bool IsReferenced() const { return m_pinReferences > 0; }

private:
    HRESULT CheckConnect(IPin* pOther) override;
    HRESULT CompleteConnect(IPin* pOther) override;
    HRESULT DecideAllocator(IMemInputPin* pInput, IMemAllocator** ppAllocator) override;
    HRESULT InitAllocator(IMemAllocator** ppAllocator) override;
    HRESULT DecideBufferSize(IMemAllocator* pAllocator, ALLOCATOR_PROPERTIES* pWanted) override;

    HRESULT AdoptTypeChange(const AM_MEDIA_TYPE* pDecodedType);

    CBackspinSrcFilter& m_source;
    const PinKind m_kind;
    std::atomic<LONG> m_pinReferences = 0; // This pin's share of the filter's references.
    std::atomic<bool> m_bFlushing = false;
    std::atomic<bool> m_bNewSegmentPending = false;

    // Under the filter's lock.
    bool m_bTexturesWanted = false;
    bool m_bRetired = false;
    CComPtr<IPin> m_pFormerPeer;

    // The output thread's.
    CComPtr<IMediaSample> m_pCurrentSample;
    bool m_bTypeChangePending = false;
};
