#pragma once

#include "sinks/time_span.h"

// A sample frame is one instant of all channels.
constexpr UINT32 SampleFrameSize(UINT32 channels, UINT32 bitsPerSample)
{
    return channels * bitsPerSample / 8;
}

struct AudioCut
{
    LONG length;
    REFERENCE_TIME tStop;
};

// What is left of a block that is cut at tCut, rounded up to whole sample frames. The length and the frame size are in
// bytes and above 0.
AudioCut CutAudioBlock(TimeSpan block, LONG length, UINT32 frameSize, REFERENCE_TIME tCut);

// A splitter begins a segment with the sample frame that straddles the seek position, but stamps it with that position.
// This is the block's true start in that case, so that the neighbouring segment does not take the same frame.
REFERENCE_TIME UntrimmedStart(TimeSpan block, UINT32 frameCount, UINT32 samplesPerSecond);
