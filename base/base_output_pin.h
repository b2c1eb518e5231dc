#pragma once

#include "base/base_pin.h"

// A pin that agrees on an allocator and pushes samples.
class CBaseOutputPin : public CBasePin
{
public:
    // These travel downstream only.
    STDMETHODIMP EndOfStream() override { return E_UNEXPECTED; }
    STDMETHODIMP BeginFlush() override { return E_UNEXPECTED; }
    STDMETHODIMP EndFlush() override { return E_UNEXPECTED; }

    // Commit and decommit the allocator.
    HRESULT Active() override;
    HRESULT Inactive() override;

    // The owner does not disconnect the pin while it calls these.
    virtual HRESULT GetDeliveryBuffer(IMediaSample** ppSample, REFERENCE_TIME* pStart = nullptr,
                                      REFERENCE_TIME* pStop = nullptr, DWORD dwFlags = 0);
    virtual HRESULT Deliver(IMediaSample* pSample);
    virtual HRESULT DeliverEndOfStream();
    virtual HRESULT DeliverBeginFlush();
    virtual HRESULT DeliverEndFlush();
    virtual HRESULT DeliverNewSegment(REFERENCE_TIME tStart, REFERENCE_TIME tStop, double rate);

protected:
    CBaseOutputPin(CBaseFilter& filter, CCritSec& stateLock, LPCWSTR wszName);

    HRESULT CheckConnect(IPin* pOther) override;
    HRESULT CompleteConnect(IPin* pOther) override;
    HRESULT BreakConnect() override;

    // Tries the other pin's allocator, then its own.
    virtual HRESULT DecideAllocator(IMemInputPin* pInput, IMemAllocator** ppAllocator);
    HRESULT UseOwnAllocator(IMemInputPin* pInput, IMemAllocator** ppAllocator);

    // Makes the pin's own allocator, with a reference for the caller.
    virtual HRESULT InitAllocator(IMemAllocator** ppAllocator);

    // Sets the allocator's properties. pWanted holds what the other pin requires.
    virtual HRESULT DecideBufferSize(IMemAllocator* pAllocator, ALLOCATOR_PROPERTIES* pWanted) = 0;

    CComPtr<IMemAllocator> m_pAllocator;

private:
    HRESULT Propose(IMemInputPin* pInput, const CComPtr<IMemAllocator>& pAllocator, IMemAllocator** ppAgreed);

    CComPtr<IMemInputPin> m_pInput;
};
