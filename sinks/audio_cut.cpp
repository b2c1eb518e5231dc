#include "sinks/audio_cut.h"

#include <cmath>

namespace
{

// The three times of a cut are each rounded to 100 ns, so a cut this near to a frame's border is meant to lie on it.
constexpr double kRoundingError = 3;

} // namespace

AudioCut CutAudioBlock(TimeSpan block, LONG length, UINT32 frameSize, REFERENCE_TIME tCut)
{
    if (tCut <= block.tStart)
        return {0, block.tStart};
    if (tCut >= block.tStop)
        return {length, block.tStop};

    const double unitsPerByte = static_cast<double>(block.Length()) / length;
    const double exactBytes = length * (static_cast<double>(tCut - block.tStart) / block.Length());
    const double nearestBorder = std::round(exactBytes / frameSize) * frameSize;
    const bool bOnBorder = std::abs(exactBytes - nearestBorder) * unitsPerByte <= kRoundingError;

    const auto bytes = static_cast<INT64>(bOnBorder ? nearestBorder : exactBytes);
    const INT64 kept = std::min<INT64>((bytes + frameSize - 1) / frameSize * frameSize, length);
    return {static_cast<LONG>(kept), block.TimeAt(kept, length)};
}

REFERENCE_TIME UntrimmedStart(TimeSpan block, UINT32 frameCount, UINT32 samplesPerSecond)
{
    const double unitsPerFrame = static_cast<double>(kUnitsPerSecond) / samplesPerSecond;
    const double missing = frameCount * unitsPerFrame - block.Length();
    const bool bTrimmed = missing >= 1 && missing <= unitsPerFrame + kRoundingError;
    return bTrimmed ? block.tStart - std::llround(missing) : block.tStart;
}
