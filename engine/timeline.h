// The arithmetic of playing backwards. Windows and ranges are in file time; a position is the progress of the output.
#pragma once

#include "sinks/time_span.h"

// The output interval of a decoded one.
inline TimeSpan Mirror(TimeSpan decoded, TimeSpan range)
{
    return {range.tStart + range.tStop - decoded.tStop, range.tStart + range.tStop - decoded.tStart};
}

// The file time at which the output stands.
inline REFERENCE_TIME FileTimeAt(REFERENCE_TIME tPosition, TimeSpan range)
{
    return std::min(std::max(range.tStop - tPosition, range.tStart), range.tStop);
}

// The window of the given length that ends at tStop, cut at the range start.
inline TimeSpan WindowBefore(REFERENCE_TIME tStop, REFERENCE_TIME tLength, TimeSpan range)
{
    return {std::max(tStop - tLength, range.tStart), tStop};
}

// Half as long as the others, so that output begins soon.
inline TimeSpan FirstWindow(REFERENCE_TIME tPosition, REFERENCE_TIME tSegmentLength, TimeSpan range)
{
    return WindowBefore(FileTimeAt(tPosition, range), tSegmentLength / 2, range);
}

// Whether a frame lies before another in the file. The stops tell, as a decoder may move a start; but a short frame
// that was stretched can enclose its successor.
inline bool ComesBefore(TimeSpan frame, TimeSpan other, REFERENCE_TIME tTolerance)
{
    const bool bEncloses = frame.tStart < other.tStart - tTolerance && frame.tStop > other.tStop + tTolerance;
    return bEncloses || frame.tStop < other.tStop - tTolerance;
}

// Sample frames of an audio block, and the time that they cover.
struct AudioPart
{
    INT64 firstFrame = 0;
    INT64 frameCount = 0;
    TimeSpan times;
};

// The part of a block that lies within the wanted span, to the nearest sample frame.
inline AudioPart AudioPartWithin(TimeSpan block, INT64 frameCount, TimeSpan wanted)
{
    if (block.Length() <= 0 || frameCount <= 0)
        return {};
    const auto frameAt = [&](REFERENCE_TIME t)
    {
        const double share =
            static_cast<double>(std::clamp(t, block.tStart, block.tStop) - block.tStart) / block.Length();
        return static_cast<INT64>(share * frameCount + 0.5);
    };
    const INT64 first = frameAt(wanted.tStart);
    return {first,
            std::max<INT64>(frameAt(wanted.tStop) - first, 0),
            {std::max(block.tStart, wanted.tStart), std::min(block.tStop, wanted.tStop)}};
}
