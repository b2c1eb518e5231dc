#pragma once

#include "base/base_input_pin.h"

class CSinkFilter;

// What the pins of the two sinks share. The pin offers an allocator as large as the sink's capacity. When the upstream
// pin insists on a smaller one, it copies each sample into an allocator of its own, so that the lists cannot starve it.
class CSinkInputPin : public CBaseInputPin
{
public:
    ~CSinkInputPin() override;

    STDMETHODIMP EndOfStream() override;
    STDMETHODIMP BeginFlush() override;
    STDMETHODIMP EndFlush() override;
    STDMETHODIMP NewSegment(REFERENCE_TIME tStart, REFERENCE_TIME tStop, double rate) override;

    STDMETHODIMP GetAllocator(IMemAllocator** ppAllocator) override;
    STDMETHODIMP NotifyAllocator(IMemAllocator* pAllocator, BOOL bReadOnly) override;
    STDMETHODIMP Receive(IMediaSample* pSample) override;
    STDMETHODIMP ReceiveCanBlock() override { return S_FALSE; }

    HRESULT SetMediaType(const CMediaType* pType) override;
    HRESULT Active() override;
    HRESULT Inactive() override;

    // No reference is added. NULL when none is agreed.
    IMemAllocator* GetUpstreamAllocator() const { return m_pAllocator; }

    // S_OK when the pin copies nothing.
    HRESULT CommitOwnAllocator() { return m_pCopyAllocator ? m_pCopyAllocator->Commit() : S_OK; }
    HRESULT DecommitOwnAllocator() { return m_pCopyAllocator ? m_pCopyAllocator->Decommit() : S_OK; }

protected:
    CSinkInputPin(CSinkFilter& sink, CCritSec& rendererLock);

    HRESULT BreakConnect() override;

    // These versions deal in system memory. Both allocators come with a reference.
    virtual HRESULT CreateOfferedAllocator(CComPtr<IMemAllocator>& pAllocator);
    virtual HRESULT CreateCopyAllocator(ALLOCATOR_PROPERTIES upstream, CComPtr<IMemAllocator>& pAllocator);
    virtual HRESULT Copy(IMediaSample* pTarget, IMediaSample* pSource);

    // How many buffers are sure to be filled as soon as playback starts.
    virtual UINT32 BuffersUsedAtOnce() const { return 0; }

    UINT32 Capacity() const;

private:
    void DropCopyAllocator();

    CSinkFilter& m_sink;
    CComPtr<IMemAllocator> m_pCopyAllocator; // Changes only while the pin connects or disconnects.
};
