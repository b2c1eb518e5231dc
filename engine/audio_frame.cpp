/*
 * Keeps a block of PCM that is stored back to front by sample frames and then read out in pieces.
 * Init sets format and buffer, SetReversedData fills it, and Read moves a read offset forward
 * until too little is left. Locking and unlocking both rewind that offset. The in-place variant
 * works on the memory of a media sample instead.
 */
#include "engine/audio_frame.h"

#include "sinks/audio_cut.h"

#include <cstring>

HRESULT CNOX_Audio_Frame::SetLocked(bool bLocked)
{
    if (std::exchange(m_bLocked, bLocked) == bLocked)
        return E_FAIL;
    m_readOffset = 0;
    return S_OK;
}

HRESULT CNOX_Audio_Frame::Init(UINT32 channels, UINT32 samplesPerSecond, UINT32 bits, UINT32 samplesPerBlock,
                               UINT32 size)
{
    m_format = {sizeof(m_format), channels, samplesPerSecond, bits, samplesPerBlock};
    m_readOffset = 0;
    const UINT32 capacity = size > 0 ? size : SampleFrameSize(channels, bits) * samplesPerBlock;
    if (!GetBuffer() || capacity != m_capacity)
        RETURN_IF_FAILED(Reallocate(capacity));
    (void)Clear();
    return S_OK;
}

HRESULT CNOX_Audio_Frame::Reallocate(UINT32 capacity)
{
    const HRESULT hr = m_memory.Allocate(capacity);
    m_capacity = SUCCEEDED(hr) ? capacity : 0;
    m_length = std::min(m_length, m_capacity);
    return hr;
}

HRESULT CNOX_Audio_Frame::Clear()
{
    if (!GetBuffer())
        return E_POINTER;
    // Silence in 8-bit PCM is the middle of the unsigned range; wider samples are signed and rest
    // at 0.
    std::memset(GetBuffer(), m_format.bitsPerSample == 8 ? 0x80 : 0, m_capacity);
    return S_OK;
}

HRESULT CNOX_Audio_Frame::Read(BYTE* pTarget, UINT32 targetSize, UINT32 offset, UINT32 reserve)
{
    if (!pTarget || !GetBuffer())
        return E_POINTER;
    // The 64-bit sum cannot wrap, and passing this test keeps the subtraction below above 0.
    if (UINT64{offset} + reserve >= GetRemaining())
        return E_FAIL;

    const UINT32 count = std::min(GetRemaining() - offset - reserve, targetSize);
    std::memcpy(pTarget, GetBuffer() + m_readOffset + offset, count);
    // Moves on by count without offset, so a next call with the same offset continues without a
    // gap. With 100 bytes, offset 10, reserve 10 and a target of 50, the calls give bytes 10 to
    // 59, then 60 to 89, then E_FAIL.
    m_readOffset += count;
    return S_OK;
}

HRESULT CNOX_Audio_Frame::SetReversedData(const BYTE* pSource, UINT32 size)
{
    const UINT32 frameSize = SampleFrameSize(m_format.channels, m_format.bitsPerSample);
    if (!pSource)
        return E_POINTER;
    if (frameSize == 0)
        return E_UNEXPECTED;
    if (size > m_capacity)
        RETURN_IF_FAILED(Reallocate(size));

    m_length = size - size % frameSize;
    // With frames of 4 bytes and a size of 10, the length is 8: source bytes 4 to 7 are stored
    // first, then 0 to 3.
    for (UINT32 done = 0; done < m_length; done += frameSize)
        std::memcpy(GetBuffer() + done, pSource + m_length - done - frameSize, frameSize);
    return S_OK;
}

CNOX_Audio_Frame_InPlace::CNOX_Audio_Frame_InPlace(IUnknown* pSample, UINT32 channels, UINT32 samplesPerSecond,
                                                   UINT32 bits, UINT32 samplesPerBlock)
    : m_pSample(QueryAs<IMediaSample>(pSample))
{
    m_format = {sizeof(m_format), channels, samplesPerSecond, bits, samplesPerBlock};
    m_length = m_capacity = m_memory.Borrow(m_pSample);
}

HRESULT CNOX_Audio_Frame_InPlace::Unlock()
{
    // The caller must not use the frame after this call.
    delete this;
    return S_OK;
}
