// What video and audio frames have in common: times, and a buffer.
#pragma once

#include "base/handles.h"
#include "base/result.h"
#include "sinks/time_span.h"

class CFrameTimes
{
public:
    // Either pointer may be NULL.
    HRESULT GetTime(REFERENCE_TIME* pStart, REFERENCE_TIME* pStop) const;
    TimeSpan GetTimes() const { return m_times; }

    // E_INVALIDARG when the stop lies before the start.
    HRESULT SetTime(REFERENCE_TIME tStart, REFERENCE_TIME tStop);

private:
    TimeSpan m_times = {-1, -1};
};

// A buffer of the frame's own, or a borrowed one.
class CFrameMemory
{
public:
    BYTE* Data() const { return m_pData; }

    // Replaces the buffer by a zeroed one on a page border. On failure there is none.
    HRESULT Allocate(size_t size);

    // Points at the sample's data, and answers its length. Without a sample there is no buffer.
    UINT32 Borrow(IMediaSample* pSample);

private:
    VirtualMemory m_pOwned;
    BYTE* m_pData = nullptr;
};

// Write a 32-bit value, 16 bytes at a time. The pitch is in bytes.
void Fill32(BYTE* pBuffer, size_t count, UINT32 value);
void FillRect32(BYTE* pBuffer, UINT32 width, UINT32 height, size_t pitch, UINT32 value);
