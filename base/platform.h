// The platform's headers, in an order that compiles.
#pragma once

#include <windows.h>

#define NO_DSHOW_STRSAFE
#include <dshow.h>

#include <dvdmedia.h>
#include <mmreg.h>

constexpr REFERENCE_TIME kUnitsPerSecond = 10'000'000;
