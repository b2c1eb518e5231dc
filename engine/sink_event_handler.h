#pragma once

#include "sink_interfaces.h"

// The engine waits for each segment itself, so there is nothing to do when a sink reports one.
class BKSinkEventHandler final : public IBKSinkEventDelegate
{
public:
    HRESULT OnSinkEvent(int, UINT_PTR, LONG_PTR) override { return S_OK; }
};
