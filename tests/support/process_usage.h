#pragma once

#include "base/platform.h"

// What this process holds.
struct ProcessUsage
{
    static ProcessUsage Now();

    int threads = 0;
    int handles = 0;
    double megabytes = 0; // Resident.
    double peakMegabytes = 0;
};

// Of all its threads so far.
double ProcessorSeconds();
