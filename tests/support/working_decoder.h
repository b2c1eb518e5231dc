#pragma once

#include "tests/support/outside_class.h"

// For OutsideClass: a video decoder that passes a clip's pictures on. It takes YUY2 and puts out the first type of the
// script's first output, which is RGB32 or A2B10G10R10 and has the clip's size.
//
// It asks for four buffers. When the script has a pDXGIManager, and the pin downstream offers that device, they are
// textures of its own from the script's pMemMgr.
CUnknown* MakeWorkingDecoder(REFCLSID clsid, IUnknown* pOuter, std::shared_ptr<OutsideScript> pScript);
