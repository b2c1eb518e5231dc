/*
 * Keeps a frame's times in order and gives it a buffer, either allocated or borrowed from a
 * sample. Both kinds are reached through the same pointer, and taking one drops the other.
 */
#include "engine/frame_memory.h"

#include <cstring>

HRESULT CFrameTimes::GetTime(REFERENCE_TIME* pStart, REFERENCE_TIME* pStop) const
{
    SetIfGiven(pStart, m_times.tStart);
    SetIfGiven(pStop, m_times.tStop);
    return S_OK;
}

HRESULT CFrameTimes::SetTime(REFERENCE_TIME tStart, REFERENCE_TIME tStop)
{
    if (tStop < tStart)
        return E_INVALIDARG;
    m_times = {tStart, tStop};
    return S_OK;
}

HRESULT CFrameMemory::Allocate(size_t size)
{
    m_pOwned.reset();
    // At least one byte, so that a size of 0 is not mistaken for a failure.
    m_pOwned = AllocateVirtualMemory(std::max<size_t>(size, 1));
    m_pData = m_pOwned.get();
    return m_pData ? S_OK : E_OUTOFMEMORY;
}

// Takes no reference: the caller keeps the sample alive while the data is used.
UINT32 CFrameMemory::Borrow(IMediaSample* pSample)
{
    m_pOwned.reset();
    if (pSample && SUCCEEDED(pSample->GetPointer(&m_pData)))
        return pSample->GetActualDataLength();
    m_pData = nullptr;
    return 0;
}

void Fill32(BYTE* pBuffer, size_t count, UINT32 value)
{
    const UINT32 four[] = {value, value, value, value};
    for (; count >= 4; count -= 4, pBuffer += sizeof(four))
        std::memcpy(pBuffer, four, sizeof(four));
    // The remaining 0 to 3 values.
    std::memcpy(pBuffer, four, count * sizeof(value));
}

void FillRect32(BYTE* pBuffer, UINT32 width, UINT32 height, size_t pitch, UINT32 value)
{
    for (UINT32 row = 0; row < height; ++row)
        Fill32(pBuffer + row * pitch, width, value);
}
