// Small steps that all parts of the private graph's build share.
#pragma once

#include "graph/enumeration.h"
#include "graph/graph_filters.h"
#include "graph/graph_pins.h"

#include <string>

// The ways of ConnectPinToFilter.
constexpr bool kConnectDirectly = true;
constexpr bool kConnectIntelligently = false;

// Filters copy their name into FILTER_INFO unchecked, so it is cut to fit.
inline std::wstring FilterNameFor(const std::wstring& fileName)
{
    return fileName.substr(0, MAX_FILTER_NAME - 1);
}

// For a filter that an earlier, failed build may have left in the graph, which would list it once more under a longer
// name.
inline HRESULT AddHeldFilter(IGraphBuilder* pGraph, IBaseFilter* pFilter, LPCWSTR wszName)
{
    for (const CComPtr<IBaseFilter>& pPresent : FiltersOf(pGraph))
    {
        if (pPresent == pFilter)
            return S_OK;
    }
    return AddFilterToGraph(pGraph, pFilter, wszName);
}

// E_FAIL, and the holder is unchanged, when the filter has no such pin.
inline HRESULT GetFreeOutput(IBaseFilter* pFilter, REFGUID majorType, CComPtr<IPin>& pPin, int index = 0)
{
    return GetPin(pFilter, pPin, PINDIR_OUTPUT, &majorType, true, index);
}
