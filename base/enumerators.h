#pragma once

#include "base/platform.h"

class CBaseFilter;
class CBasePin;

// An enumerator keeps its object alive, and is out of sync from a change of the object's version until its Reset.
HRESULT CreatePinEnumerator(CBaseFilter& filter, IEnumPins** ppEnum);
HRESULT CreateMediaTypeEnumerator(CBasePin& pin, IEnumMediaTypes** ppEnum);
