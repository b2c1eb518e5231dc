// Making, adding, finding and removing the filters of a graph.
#pragma once

#include "base/com_ptr.h"

// E_FAIL without a graph or a filter.
HRESULT AddFilterToGraph(IGraphBuilder* pGraph, IBaseFilter* pFilter, LPCWSTR wszName);
HRESULT RemoveFilterFromGraph(IGraphBuilder* pGraph, IBaseFilter* pFilter);

// E_FAIL, and nothing is removed, unless the graph is stopped.
HRESULT RemoveAllFilters(IGraphBuilder* pGraph);

// Removes everything that the filter feeds, and with bSelf the filter too. NULL is nothing to do.
HRESULT RemoveDownstream(IGraphBuilder* pGraph, IBaseFilter* pFilter, bool bSelf);

// Removes everything that an output pin feeds. The pin's own filter stays.
HRESULT RemoveDownstreamOfPin(IGraphBuilder* pGraph, IPin* pPin);

// An interface of the first filter of that class. E_FAIL when there is none or it lacks the interface.
HRESULT FindFilterByCLSID(IGraphBuilder* pGraph, REFCLSID clsid, REFIID riid, void** ppv);

// 1 when it has, 0 when it has not, or a failure: only 0 means that the graph is known to be empty.
HRESULT GraphHasFilters(IGraphBuilder* pGraph);

// Wraps a DirectX Media Object in a filter. The holder keeps the wrapper even when that cannot load the object.
HRESULT CreateDMOVideoDecoder(REFCLSID clsidDMO, CComPtr<IBaseFilter>& pFilter);

// A failure leaves the holder empty.
void CreateFilterByCLSID(REFCLSID clsid, CComPtr<IBaseFilter>& pFilter);

// E_FAIL when the filter cannot be made.
HRESULT CreateAndAddFilter(IGraphBuilder* pGraph, REFCLSID clsid, CComPtr<IBaseFilter>& pFilter, LPCWSTR wszName);
