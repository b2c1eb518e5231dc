#include "sinks/video_capacity.h"

#include "base/platform.h"

#include <algorithm>
#include <climits>
#include <utility>

namespace
{

constexpr REFERENCE_TIME kThinningPeriod = kUnitsPerSecond / kThinnedFramesPerSecond;

UINT32 BytesPerPixel(SinkPixelType type)
{
    using enum SinkPixelType;
    return type == Rgb32TopDown || type == Rgb32BottomUp || type == Rgb10Bit ? 4 : 2;
}

} // namespace

UINT32 VideoCapacity(const SinkVideoFormat& format, UINT32 listCount, UINT64 budgetBytes)
{
    UINT64 capacity = UINT64{listCount} * WholeFramesPerSecond(format.frameRate100);
    const UINT64 pixels = UINT64{format.width} * format.height;
    if (pixels > 0)
        capacity = std::min(capacity, budgetBytes / BytesPerPixel(format.pixelType) / pixels);
    return static_cast<UINT32>(std::clamp<UINT64>(capacity, listCount, UINT_MAX));
}

REFERENCE_TIME VideoSegmentLength(UINT32 framesPerList, UINT32 frameRate100, int enMode)
{
    if (enMode != EngineMode::AllowThinning && enMode != EngineMode::KeepAllFrames)
        return 0;
    if (enMode == EngineMode::AllowThinning && framesPerList >= kThinnedFramesPerSecond)
        return kUnitsPerSecond;
    return framesPerList * kUnitsPerSecond / WholeFramesPerSecond(frameRate100);
}

// A stream that is no faster than the thinned rate has nothing to spare: with times rounded to milliseconds, some of
// its frames would share a slot and be lost for no gain.
bool NeedsThinning(UINT32 framesPerList, UINT32 frameRate100)
{
    return frameRate100 / 100 > std::max(framesPerList, kThinnedFramesPerSecond);
}

bool CFrameThinner::Accepts(REFERENCE_TIME tStart)
{
    if (!std::exchange(m_bStarted, true))
        m_tSlotStart = tStart;
    if (tStart < m_tSlotStart)
        return false;
    m_tSlotStart += kThinningPeriod;
    return true;
}
