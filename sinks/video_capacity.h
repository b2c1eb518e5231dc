// How many frames the video sink holds, and how much time they span.
#pragma once

#include "sink_interfaces.h"

// The rate rounded up to whole frames.
constexpr UINT32 WholeFramesPerSecond(UINT32 frameRate100)
{
    return (frameRate100 + 99) / 100;
}

// A second for each list, or less when the budget says so, but at least one frame for each.
UINT32 VideoCapacity(const SinkVideoFormat& format, UINT32 listCount, UINT64 budgetBytes);

// 0 for an unknown EngineMode.
REFERENCE_TIME VideoSegmentLength(UINT32 framesPerList, UINT32 frameRate100, int enMode);

// The rate to which a faster stream is thinned when the lists cannot hold a second of it.
constexpr UINT32 kThinnedFramesPerSecond = 30;

bool NeedsThinning(UINT32 framesPerList, UINT32 frameRate100);

// Lets one frame through in each thirtieth of a second.
class CFrameThinner
{
public:
    void Restart() { m_bStarted = false; }
    bool Accepts(REFERENCE_TIME tStart);

private:
    bool m_bStarted = false;
    REFERENCE_TIME m_tSlotStart = 0;
};
