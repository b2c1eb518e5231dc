#pragma once

#include "base/video_format.h"

// A type that says nothing but these.
CMediaType BareType(REFGUID majorType, REFGUID subtype = GUID_NULL);

// YUY2, YV12, RGB24 or a 32-bit subtype. A negative height is a top-down bitmap.
CMediaType VideoType(REFGUID subtype, LONG width, LONG height, REFERENCE_TIME tFrame = 400'000,
                     bool bVideoInfo2 = false);

CMediaType PcmType(WORD channels = 2, DWORD samplesPerSecond = 44100, WORD bits = 16);
