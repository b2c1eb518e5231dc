#pragma once

#include "base/base_pin.h"

// A pin that samples are pushed into.
class CBaseInputPin : public CBasePin, public IMemInputPin
{
public:
    DECLARE_IUNKNOWN
    STDMETHODIMP NonDelegatingQueryInterface(REFIID riid, void** ppv) override;

    STDMETHODIMP EndOfStream() override { return S_OK; }

    // From one to the other, samples are refused.
    STDMETHODIMP BeginFlush() override;
    STDMETHODIMP EndFlush() override;

    STDMETHODIMP GetAllocator(IMemAllocator** ppAllocator) override;
    STDMETHODIMP NotifyAllocator(IMemAllocator* pAllocator, BOOL bReadOnly) override;
    STDMETHODIMP GetAllocatorRequirements(ALLOCATOR_PROPERTIES*) override { return E_NOTIMPL; }

    // Checks that the pin is streaming and accepts a type that the sample brings. Notes the sample's times.
    STDMETHODIMP Receive(IMediaSample* pSample) override;
    STDMETHODIMP ReceiveMultiple(IMediaSample** ppSamples, LONG count, LONG* pProcessed) override;
    STDMETHODIMP ReceiveCanBlock() override { return S_OK; }

    // Decommits the allocator.
    HRESULT Inactive() override;

    // S_OK, or why samples are refused: VFW_E_WRONG_STATE, S_FALSE while flushing, VFW_E_RUNTIME_ERROR.
    virtual HRESULT CheckStreaming();

    bool IsFlushing() const { return m_bFlushing; }
    bool IsReadOnly() const { return m_bReadOnly; }

protected:
    CBaseInputPin(CBaseFilter& filter, CCritSec& stateLock, LPCWSTR wszName);

    HRESULT BreakConnect() override;

    CComPtr<IMemAllocator> m_pAllocator; // The one offered, and then the one agreed. Under the state lock.
    std::atomic<REFERENCE_TIME> m_tLastStart = 0;
    std::atomic<REFERENCE_TIME> m_tLastStop = 0;

private:
    std::atomic<bool> m_bReadOnly = false;
    std::atomic<bool> m_bFlushing = false;
    std::atomic<bool> m_bRuntimeError = false;
};
