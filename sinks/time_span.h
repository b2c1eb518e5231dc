#pragma once

#include "base/platform.h"

#include <algorithm>
#include <optional>

struct TimeSpan
{
    REFERENCE_TIME Length() const { return tStop - tStart; }
    TimeSpan MovedBy(REFERENCE_TIME tOffset) const { return {tStart + tOffset, tStop + tOffset}; }

    // The time that lies the given share of the way from start to stop.
    REFERENCE_TIME TimeAt(INT64 part, INT64 whole) const
    {
        return tStart + Length() / whole * part + Length() % whole * part / whole;
    }

    bool operator==(const TimeSpan&) const = default;

    REFERENCE_TIME tStart = 0;
    REFERENCE_TIME tStop = 0;
};

// Nothing without a sample, or when it has no media times.
inline std::optional<TimeSpan> MediaTimesOf(IMediaSample* pSample)
{
    TimeSpan times;
    if (pSample && pSample->GetMediaTime(&times.tStart, &times.tStop) == S_OK)
        return times;
    return std::nullopt;
}

// Two readings of one frame's time can differ by rounding, but by no more than this.
inline REFERENCE_TIME FrameTimeTolerance(REFERENCE_TIME tFrame)
{
    return std::min(tFrame / 4, kUnitsPerSecond / 1000);
}
