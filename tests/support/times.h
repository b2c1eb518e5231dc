/*
 * Lets tests write reference times in milliseconds, so that 40_ms is 400000, and makes time spans
 * readable.
 */
#pragma once

#include "sinks/time_span.h"

#include <ostream>

constexpr REFERENCE_TIME operator""_ms(unsigned long long milliseconds)
{
    return milliseconds * (kUnitsPerSecond / 1000);
}

// For the messages of failed tests.
inline void PrintTo(const TimeSpan& times, std::ostream* pStream)
{
    *pStream << '[' << times.tStart << ", " << times.tStop << ']';
}
