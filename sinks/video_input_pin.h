#pragma once

#include "memory/mem_managed_allocator.h"
#include "sinks/sink_input_pin.h"

class CBackspin_VSinkFilter;

// Whether the interface is one that only a filter that decodes on the GPU asks for.
bool IsHardwareDecoderQuery(REFIID riid);

class CBackspin_VInputPin final : public CSinkInputPin
{
public:
    CBackspin_VInputPin(CBackspin_VSinkFilter& sink, CCritSec& rendererLock);

    STDMETHODIMP NonDelegatingQueryInterface(REFIID riid, void** ppv) override;
    STDMETHODIMP GetAllocator(IMemAllocator** ppAllocator) override;
    STDMETHODIMP BeginFlush() override;
    STDMETHODIMP EndFlush() override;
    STDMETHODIMP QueryAccept(const AM_MEDIA_TYPE* pType) override;
    HRESULT CheckMediaType(const CMediaType* pType) override;

    // The decoder has taken the sink's device, and delivers textures.
    bool IsHardwareMode() const;

    // The frames to ask the host's memory manager for.
    HRESULT GetMemObjFormat(UINT* pWidth, UINT* pHeight, MemObjFormat* pFormat);

    // The stream times of the sample that arrived last.
    HRESULT GetLastSampleTimes(REFERENCE_TIME* pStart, REFERENCE_TIME* pStop) const;

private:
    HRESULT CompleteConnect(IPin* pOther) override;
    HRESULT BreakConnect() override;
    HRESULT CreateOfferedAllocator(CComPtr<IMemAllocator>& pAllocator) override;
    HRESULT CreateCopyAllocator(ALLOCATOR_PROPERTIES upstream, CComPtr<IMemAllocator>& pAllocator) override;
    HRESULT Copy(IMediaSample* pTarget, IMediaSample* pSource) override;
    UINT32 BuffersUsedAtOnce() const override;

    bool UsesHostMemory() const;

    CBackspin_VSinkFilter& m_videoSink;
    CComPtr<CMemManagedAllocator> m_pManagedAllocator; // When one was offered. Under the state lock.
};
