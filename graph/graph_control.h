// A graph's state, and its entry in the running object table.
#pragma once

#include "base/platform.h"

// E_FAIL without a graph. S_FALSE while the transition is still under way.
HRESULT RunGraph(IGraphBuilder* pGraph);
HRESULT PauseGraph(IGraphBuilder* pGraph);
HRESULT StopGraph(IGraphBuilder* pGraph);

HRESULT GetGraphState(IGraphBuilder* pGraph, LONG msTimeout, OAFilterState* pState);

// Lets graph viewers find the graph. The table keeps it alive until the entry is removed.
HRESULT AddGraphToRot(IUnknown* pGraph, DWORD* pdwRegister);

// Sets the cookie to 0 when the entry was removed.
HRESULT RemoveGraphFromRot(DWORD* pdwRegister);
