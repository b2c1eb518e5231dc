/*
 * Creates filters, puts them into a graph, finds them and takes them out again. Removal follows
 * the connections from output pins to the filters behind them, or empties a stopped graph
 * altogether. Searches work on the copied lists of FiltersOf and PinsOf, so that filters can be
 * removed during the walk. The two add and remove wrappers check for NULL, and CreateAndAddFilter
 * leans on that to report a failed creation.
 */
#include "graph/graph_filters.h"

#include "graph/enumeration.h"
#include "graph/graph_control.h"

#include <dmodshow.h>
#include <dmoreg.h>

namespace
{

// The longest wait for a pending state change before RemoveAllFilters looks at the state.
constexpr LONG kStateTimeoutMs = 100;

bool IsOfClass(IBaseFilter* pFilter, REFCLSID clsid)
{
    const auto pPersist = QueryAs<IPersist>(pFilter);
    CLSID own;
    return pPersist && SUCCEEDED(pPersist->GetClassID(&own)) && own == clsid;
}

} // namespace

HRESULT AddFilterToGraph(IGraphBuilder* pGraph, IBaseFilter* pFilter, LPCWSTR wszName)
{
    return pGraph && pFilter ? pGraph->AddFilter(pFilter, wszName) : E_FAIL;
}

HRESULT RemoveFilterFromGraph(IGraphBuilder* pGraph, IBaseFilter* pFilter)
{
    return pGraph && pFilter ? pGraph->RemoveFilter(pFilter) : E_FAIL;
}

HRESULT RemoveAllFilters(IGraphBuilder* pGraph)
{
    if (!pGraph)
        return E_POINTER;
    OAFilterState state;
    if (FAILED(GetGraphState(pGraph, kStateTimeoutMs, &state)) || state != State_Stopped)
        return E_FAIL;

    auto filters = FiltersOf(pGraph);
    if (FAILED(filters.hr))
        return E_FAIL;
    for (CComPtr<IBaseFilter>& pFilter : filters.items)
    {
        (void)pGraph->RemoveFilter(pFilter);
        // Drops the list's reference at once, so a filter that nobody else holds is destroyed
        // before the next one is removed.
        pFilter.Release();
    }
    return S_OK;
}

// Works depth first, so the far end goes before what feeds it. For source, decoder and renderer in
// a row, a call on the source without bSelf removes the renderer, then the decoder, and keeps the
// source. Without bSelf the result is that of the last connected output.
HRESULT RemoveDownstream(IGraphBuilder* pGraph, IBaseFilter* pFilter, bool bSelf)
{
    if (!pGraph || !pFilter)
        return S_OK;
    HRESULT hr = S_OK;
    for (IPin* pOutput : PinsOf(pFilter, PINDIR_OUTPUT))
    {
        // The peer is looked up afresh for each output. Removing a filter disconnects its pins, so
        // if two outputs feed one filter, the second finds no peer and does not remove it again.
        if (const auto pPeer = PeerOf(pOutput))
            hr = RemoveDownstream(pGraph, OwnerOf(pPeer), true);
    }
    return bSelf ? pGraph->RemoveFilter(pFilter) : hr;
}

HRESULT RemoveDownstreamOfPin(IGraphBuilder* pGraph, IPin* pPin)
{
    // An unconnected output has no peer and so no owner, which RemoveDownstream takes as nothing
    // to do.
    return HasDirection(pPin, PINDIR_OUTPUT) ? RemoveDownstream(pGraph, OwnerOf(PeerOf(pPin)), true) : S_OK;
}

HRESULT FindFilterByCLSID(IGraphBuilder* pGraph, REFCLSID clsid, REFIID riid, void** ppv)
{
    // Cleared before any check, so each failure that follows leaves the caller with NULL.
    SetIfGiven(ppv, nullptr);
    if (!pGraph)
        return E_POINTER;
    if (clsid == GUID_NULL || !ppv)
        return E_FAIL;
    for (IBaseFilter* pFilter : FiltersOf(pGraph))
    {
        if (IsOfClass(pFilter, clsid))
            return SUCCEEDED(pFilter->QueryInterface(riid, ppv)) ? S_OK : E_FAIL;
    }
    return E_FAIL;
}

HRESULT GraphHasFilters(IGraphBuilder* pGraph)
{
    if (!pGraph)
        return E_POINTER;
    const auto filters = FiltersOf(pGraph);
    // The bool becomes the HRESULT: three filters give 1, which equals S_FALSE, and an empty graph
    // gives 0, which equals S_OK. SUCCEEDED is true for both, so compare the value itself.
    return FAILED(filters.hr) ? E_FAIL : !filters.items.empty();
}

HRESULT CreateDMOVideoDecoder(REFCLSID clsidDMO, CComPtr<IBaseFilter>& pFilter)
{
    if (FAILED(pFilter.CoCreateInstance(CLSID_DMOWrapperFilter)))
        return E_FAIL;
    CComPtr<IDMOWrapperFilter> pWrapper;
    if (const HRESULT hr = pFilter->QueryInterface(IID_IDMOWrapperFilter, pWrapper.PutVoid()); FAILED(hr))
    {
        pFilter.Release();
        return hr;
    }
    // If this fails the holder is still filled, so callers must go by the result and not by the
    // pointer.
    return pWrapper->Init(clsidDMO, DMOCATEGORY_VIDEO_DECODER);
}

void CreateFilterByCLSID(REFCLSID clsid, CComPtr<IBaseFilter>& pFilter)
{
    (void)pFilter.CoCreateInstance(clsid, CLSCTX_INPROC_SERVER | CLSCTX_INPROC_HANDLER);
}

HRESULT CreateAndAddFilter(IGraphBuilder* pGraph, REFCLSID clsid, CComPtr<IBaseFilter>& pFilter, LPCWSTR wszName)
{
    // The creation error itself is not kept. An empty holder makes the next call return E_FAIL.
    CreateFilterByCLSID(clsid, pFilter);
    return AddFilterToGraph(pGraph, pFilter, wszName);
}
