#pragma once

#include "base/com_ptr.h"
#include "engine/frame_memory.h"
#include "sink_interfaces.h"

// A block of PCM, turned round and then read out in pieces. A frame is used by one thread at a time.
class CNOX_Audio_Frame : public CFrameTimes
{
public:
    virtual ~CNOX_Audio_Frame() = default;

    // These mark the frame as taken, and rewind it. E_FAIL when there is nothing to change.
    virtual HRESULT Lock() { return SetLocked(true); }
    virtual HRESULT Unlock() { return SetLocked(false); }
    virtual bool IsLocked() const { return m_bLocked; }

    // A size of 0 means one block.
    virtual HRESULT Init(UINT32 channels, UINT32 samplesPerSecond, UINT32 bits, UINT32 samplesPerBlock, UINT32 size);

    // Fills the buffer with silence.
    virtual HRESULT Clear();

    // Copies what is left and fits, skipping the first offset bytes and keeping back the last reserve bytes.
    // E_FAIL when that is nothing.
    virtual HRESULT Read(BYTE* pTarget, UINT32 targetSize, UINT32 offset, UINT32 reserve);

    // Takes the sample frames last to first, each unchanged in itself. A partial one at the end is left out.
    virtual HRESULT SetReversedData(const BYTE* pSource, UINT32 size);

    virtual BYTE* GetBuffer() const { return m_memory.Data(); }
    virtual UINT32 GetBufferSize() const { return m_capacity; }
    virtual bool IsInPlace() const { return false; }

    UINT32 GetRemaining() const { return m_length - std::min(m_readOffset, m_length); }
    UINT32 GetDataLength() const { return m_length; }

protected:
    SinkAudioFormat m_format;
    CFrameMemory m_memory;
    UINT32 m_capacity = 0;
    UINT32 m_length = 0;

private:
    HRESULT SetLocked(bool bLocked);
    HRESULT Reallocate(UINT32 capacity);

    UINT32 m_readOffset = 0;
    bool m_bLocked = false;
};

// Gives access to a sample's buffer. It is made with new, and Unlock deletes it.
class CNOX_Audio_Frame_InPlace final : public CNOX_Audio_Frame
{
public:
    CNOX_Audio_Frame_InPlace(IUnknown* pSample, UINT32 channels, UINT32 samplesPerSecond, UINT32 bits,
                             UINT32 samplesPerBlock);

    HRESULT Lock() override { return S_OK; }
    HRESULT Unlock() override;
    bool IsLocked() const override { return true; }
    HRESULT Clear() override { return E_NOTIMPL; }
    bool IsInPlace() const override { return true; }

private:
    const CComPtr<IMediaSample> m_pSample;
};
