// What backward playback promises, as expectations on a recording.
#pragma once

#include "tests/support/clips.h"
#include "tests/support/recording_renderer.h"

// One segment, time stamps that never run backwards, and one end of stream after the last sample.
void ExpectOneWholeStream(const Recording& recording);

// That, and exactly the clip's pictures or sample frames, from the last to the first.
void ExpectWholeClipReversed(const Recording& recording, const Clip& clip);

// That, and no gap or repeat from one file time back to another. Where these lie inside the clip, they may be missed by
// one picture or one block of sound.
void ExpectReversedBetween(const Recording& recording, const Clip& clip, REFERENCE_TIME tFrom, REFERENCE_TIME tBackTo);

// How long one picture, or one of the splitter's blocks of sound, can last.
REFERENCE_TIME EdgeAllowance(const Clip& clip);
