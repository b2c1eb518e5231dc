#pragma once

#include "base/media_type.h"
#include "base/unknown.h"

// The buffer and the properties of a media sample. A derived class adds IUnknown and decides who owns the buffer.
// One thread uses a sample at a time.
class CSampleBase : public IMediaSample2, public CBaseObject
{
public:
    STDMETHODIMP GetPointer(BYTE** ppBuffer) override;
    STDMETHODIMP_(LONG) GetSize() override { return m_size; }
    STDMETHODIMP GetTime(REFERENCE_TIME* pStart, REFERENCE_TIME* pStop) override;
    STDMETHODIMP SetTime(REFERENCE_TIME* pStart, REFERENCE_TIME* pStop) override;
    STDMETHODIMP IsSyncPoint() override { return TestFlag(AM_SAMPLE_SPLICEPOINT); }
    STDMETHODIMP SetSyncPoint(BOOL bSet) override { return SetFlag(AM_SAMPLE_SPLICEPOINT, bSet); }
    STDMETHODIMP IsPreroll() override { return TestFlag(AM_SAMPLE_PREROLL); }
    STDMETHODIMP SetPreroll(BOOL bSet) override { return SetFlag(AM_SAMPLE_PREROLL, bSet); }
    STDMETHODIMP_(LONG) GetActualDataLength() override { return m_length; }
    STDMETHODIMP SetActualDataLength(LONG length) override;
    STDMETHODIMP GetMediaType(AM_MEDIA_TYPE** ppType) override;
    STDMETHODIMP SetMediaType(AM_MEDIA_TYPE* pType) override;
    STDMETHODIMP IsDiscontinuity() override { return TestFlag(AM_SAMPLE_DATADISCONTINUITY); }
    STDMETHODIMP SetDiscontinuity(BOOL bSet) override { return SetFlag(AM_SAMPLE_DATADISCONTINUITY, bSet); }
    STDMETHODIMP GetMediaTime(LONGLONG* pStart, LONGLONG* pStop) override;
    STDMETHODIMP SetMediaTime(LONGLONG* pStart, LONGLONG* pStop) override;

    // The record's media type stays the sample's own.
    STDMETHODIMP GetProperties(DWORD size, BYTE* pRecord) override;
    STDMETHODIMP SetProperties(DWORD size, const BYTE* pRecord) override;

    // The data length becomes the size.
    HRESULT SetPointer(BYTE* pBuffer, LONG size);

protected:
    CSampleBase(const char* szName, BYTE* pBuffer, LONG size);
    virtual ~CSampleBase() = default;

    // Forgets times, flags and type.
    void ClearProperties();

private:
    HRESULT TestFlag(DWORD dwFlag) const { return (m_dwFlags & dwFlag) ? S_OK : S_FALSE; }
    HRESULT SetFlag(DWORD dwFlag, bool bSet);
    AM_SAMPLE2_PROPERTIES Properties() const;

    BYTE* m_pBuffer;
    LONG m_size;
    LONG m_length;
    DWORD m_dwFlags = 0;
    DWORD m_dwTypeSpecificFlags = 0;
    DWORD m_dwStreamId = AM_STREAM_MEDIA;
    REFERENCE_TIME m_tStart = 0;
    REFERENCE_TIME m_tStop = 0;
    bool m_bHasMediaTime = false;
    LONGLONG m_tMediaStart = 0;
    LONG m_mediaLength = 0; // 32 bits, as in the platform's samples.
    MediaTypePtr m_pType;
};
