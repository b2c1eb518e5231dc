#pragma once

#include "base/com_ptr.h"
#include "engine/format_code.h"
#include "engine/frame_memory.h"

// A picture with a buffer of its own. A frame is used by one thread at a time; its lock count only marks it as taken.
class CNOX_Video_Frame : public CFrameTimes
{
public:
    virtual ~CNOX_Video_Frame() = default;

    // True when it was locked already.
    virtual bool Lock() { return m_lockCount++ > 0; }

    // S_FALSE while it stays locked, E_FAIL when it was not.
    virtual HRESULT Unlock();
    virtual bool IsLocked() const { return m_lockCount > 0; }

    // A buffer of the same size is kept, with its contents; a new one is zeroed.
    virtual HRESULT Init(EngineFormatCode format, UINT32 width, UINT32 height);

    // The colour has alpha in its top byte. S_FALSE for a format other than RGB32 and AYUV.
    virtual HRESULT Fill(COLORREF color);

    // A size or stride of 0 means the natural one. CopyTo can crop; CopyFrom refuses another size.
    virtual HRESULT CopyTo(BYTE* pTarget, EngineFormatCode format, UINT32 width, UINT32 height, UINT32 stride);
    virtual HRESULT CopyFrom(const BYTE* pSource, EngineFormatCode format, UINT32 width, UINT32 height, UINT32 stride);

    virtual BYTE* GetBuffer() const { return m_memory.Data(); }
    virtual UINT32 GetBufferSize() const { return m_size; }
    virtual UINT32 GetWidth() const { return m_full.width; }
    virtual UINT32 GetHeight() const { return m_full.height; }
    virtual UINT32 GetStride() const { return m_full.stride; }
    virtual HRESULT SetFlags(UINT32 flags) { return SetResult(&m_flags, flags); }
    virtual UINT32 GetFlags() const { return m_flags; }
    virtual bool IsInPlace() const { return false; }
    virtual EngineFormatCode GetFormat() const { return m_format; }
    virtual UINT32 GetSequence() const { return m_sequence; }
    virtual void SetSequence(UINT32 sequence) { m_sequence = sequence; }

    // The visible part, when it is smaller than the full size. The getter answers S_FALSE when it is not.
    virtual HRESULT SetActualSize(UINT32 width, UINT32 height);
    HRESULT GetActualSize(UINT32* pWidth, UINT32* pHeight) const;
    UINT32 GetActualStride() const { return m_actual.stride ? m_actual.stride : m_full.stride; }

    // A further size, for the owner's use.
    void GetExtraSize(UINT32* pWidth, UINT32* pHeight) const;
    void SetExtraSize(UINT32 width, UINT32 height) { m_extra = {width, height, 0}; }

protected:
    // Leaves the buffer alone. E_OUTOFMEMORY for a picture of 4 GiB or more.
    HRESULT SetGeometry(EngineFormatCode format, UINT32 width, UINT32 height);

    CFrameMemory m_memory;
    UINT32 m_size = 0;

private:
    struct Extent
    {
        UINT32 width = 0;
        UINT32 height = 0;
        UINT32 stride = 0;
    };

    Extent Visible() const { return m_actual.width && m_actual.height ? m_actual : m_full; }
    bool Holds(const Extent& extent) const { return UINT64{extent.stride} * extent.height <= m_size; }

    EngineFormatCode m_format = {};
    Extent m_full;
    Extent m_actual;
    Extent m_extra;
    UINT32 m_sequence = 0;
    UINT32 m_flags = 0;
    UINT32 m_lockCount = 0;
};

// A frame whose picture belongs to a media sample, and is not to be changed through it.
class CNOX_Video_Frame_Borrowed : public CNOX_Video_Frame
{
public:
    HRESULT Init(EngineFormatCode, UINT32, UINT32) override { return E_NOTIMPL; }
    HRESULT Fill(COLORREF) override { return E_NOTIMPL; }
    HRESULT CopyFrom(const BYTE*, EngineFormatCode, UINT32, UINT32, UINT32) override { return E_NOTIMPL; }

protected:
    CComPtr<IMediaSample> m_pSample;
};

// Gives access to a sample's buffer. It is made with new, starts locked, and deletes itself at its last Unlock.
class CNOX_Video_Frame_InPlace final : public CNOX_Video_Frame_Borrowed
{
public:
    // A buffer size of 0 means the picture's.
    CNOX_Video_Frame_InPlace(IUnknown* pSample, EngineFormatCode format, UINT32 pictureWidth, UINT32 pictureHeight,
                             UINT32 bufferWidth, UINT32 bufferHeight);

    HRESULT Unlock() override;
    bool IsInPlace() const override { return true; }
    HRESULT SetActualSize(UINT32, UINT32) override { return E_NOTIMPL; }
};

// Carries a decoded sample, in system memory or a texture, from the sink to the output pin.
class CNOX_Video_Frame_MediaSample final : public CNOX_Video_Frame_Borrowed
{
public:
    HRESULT CopyTo(BYTE*, EngineFormatCode, UINT32, UINT32, UINT32) override { return E_NOTIMPL; }

    HRESULT InitFormat(EngineFormatCode format, UINT32 width, UINT32 height)
    {
        return SetGeometry(format, width, height);
    }
    HRESULT SetMediaSample(IMediaSample* pSample);
    HRESULT ReleaseMediaSample();

    // E_POINTER without a sample. The caller releases *ppSample.
    HRESULT QueryMediaSample(IMediaSample** ppSample) const;
    HRESULT GetMediaTime(REFERENCE_TIME* pStart, REFERENCE_TIME* pStop) const;
};
