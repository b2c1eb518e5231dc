#pragma once

#include "base/sample_base.h"

#include <memory>

// A sample that owns its buffer and belongs to no allocator, so it may be kept for any length of time.
class MediaSample final : public CSampleBase
{
public:
    // The creator owns the first reference. Throws when memory runs out.
    explicit MediaSample(LONG size);

    // Answers IMediaSample but not IMediaSample2.
    STDMETHODIMP QueryInterface(REFIID riid, void** ppv) override;
    STDMETHODIMP_(ULONG) AddRef() override;
    STDMETHODIMP_(ULONG) Release() override;

private:
    ~MediaSample() override = default;

    const std::unique_ptr<BYTE[]> m_pData;
    std::atomic<ULONG> m_references = 1;
};

// A MediaSample with the source's data, times, type and flags. E_INVALIDARG for a source without data.
HRESULT CloneMediaSample(IMediaSample* pSource, IMediaSample** ppCopy);
