#pragma once

#include "tests/support/numbers.h"

// ReadNumbers for a sample, whose picture may be in a texture. A texture is top-down, and has to be of the type's size
// and of the format that goes with its subtype.
std::vector<int> ReadSampleNumbers(IMediaSample* pSample, const AM_MEDIA_TYPE& type);
