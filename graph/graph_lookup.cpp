/*
 * Finds filters, pins and renderers in a graph by name, class, interface or media type. Most pin
 * searches take two steps: first the filter is found by name or CLSID, then the pin is picked on
 * it by direction and type or by its id. FindDownstreamOutputPin instead walks along the
 * connections, and FindRenderers judges each filter by its pins. What is found is handed out with
 * a reference that the caller must release.
 */
#include "graph/graph_lookup.h"

#include "graph/enumeration.h"
#include "graph/graph_filters.h"
#include "graph/graph_pins.h"
#include "graph/wide_name.h"

namespace
{

HRESULT FindNamedFilter(IGraphBuilder* pGraph, const char* szName, CComPtr<IBaseFilter>& pFilter)
{
    const WideName name(szName);
    return pGraph && name ? pGraph->FindFilterByName(name, &pFilter) : E_FAIL;
}

HRESULT FindPinById(IBaseFilter& filter, const char* szPinId, IPin** ppPin)
{
    if (!ppPin)
        return E_POINTER;
    const WideName id(szPinId);
    // FindPin compares with the pin's id, the string that QueryId gives, which need not be the
    // name that the pin displays.
    return id ? filter.FindPin(id, ppPin) : E_FAIL;
}

// A renderer is recognised by shape alone: exactly one pin, an input, connected with the wanted
// major type. A filter with a second pin of either direction does not count, nor does a renderer
// that is not connected yet.
bool IsRendererOf(IBaseFilter* pFilter, REFGUID majorType)
{
    const auto pins = PinsOf(pFilter).items;
    return pins.size() == 1 && HasDirection(pins[0], PINDIR_INPUT) && IsConnectedWith(pins[0], majorType);
}

void HandOutLastRenderer(const Enumerated<CComPtr<IBaseFilter>>& filters, REFGUID majorType, IBaseFilter** ppRenderer)
{
    if (!ppRenderer)
        return;
    // Later matches replace earlier ones, so the last in the graph's order wins. With no match the
    // caller gets NULL.
    CComPtr<IBaseFilter> pLast;
    for (IBaseFilter* pFilter : filters)
    {
        if (IsRendererOf(pFilter, majorType))
            pLast = pFilter;
    }
    *ppRenderer = pLast.Detach();
}

} // namespace

HRESULT FindFilterInterface(IGraphBuilder* pGraph, const char* szName, REFIID riid, void** ppv)
{
    if (!pGraph || !ppv)
        return E_FAIL;
    *ppv = nullptr;
    // A name narrows the search to that one filter: if it lacks the interface, its error is
    // returned and the other filters are not tried.
    if (szName)
    {
        CComPtr<IBaseFilter> pFilter;
        RETURN_IF_FAILED(FindNamedFilter(pGraph, szName, pFilter));
        return pFilter->QueryInterface(riid, ppv);
    }
    for (IBaseFilter* pFilter : FiltersOf(pGraph))
    {
        if (SUCCEEDED(pFilter->QueryInterface(riid, ppv)))
            return S_OK;
    }
    return E_FAIL;
}

HRESULT FindPinOfNamedFilter(IGraphBuilder* pGraph, const char* szFilterName, PIN_DIRECTION direction,
                             const GUID* pMajorType, IPin** ppPin)
{
    CComPtr<IBaseFilter> pFilter;
    RETURN_IF_FAILED(FindNamedFilter(pGraph, szFilterName, pFilter));
    return FindPin(pFilter, pMajorType ? *pMajorType : GUID_NULL, direction, ppPin);
}

HRESULT FindPinOfFilterByCLSID(IGraphBuilder* pGraph, REFCLSID clsid, PIN_DIRECTION direction, const GUID* pMajorType,
                               IPin** ppPin)
{
    CComPtr<IBaseFilter> pFilter;
    // Asking for IBaseFilter means that success always yields a filter to search.
    RETURN_IF_FAILED(FindFilterByCLSID(pGraph, clsid, IID_IBaseFilter, pFilter.PutVoid()));
    return FindPin(pFilter, pMajorType ? *pMajorType : GUID_NULL, direction, ppPin);
}

HRESULT FindPinByName(IGraphBuilder* pGraph, const char* szFilterName, const char* szPinId, IPin** ppPin)
{
    CComPtr<IBaseFilter> pFilter;
    RETURN_IF_FAILED(FindNamedFilter(pGraph, szFilterName, pFilter));
    return FindPinById(*pFilter, szPinId, ppPin);
}

HRESULT FindPinByIdOfFilterByCLSID(IGraphBuilder* pGraph, REFCLSID clsid, const char* szPinId, IPin** ppPin)
{
    CComPtr<IBaseFilter> pFilter;
    RETURN_IF_FAILED(FindFilterByCLSID(pGraph, clsid, IID_IBaseFilter, pFilter.PutVoid()));
    return FindPinById(*pFilter, szPinId, ppPin);
}

HRESULT FindDownstreamOutputPin(IBaseFilter* pStart, IPin** ppPin, const GUID* pMajorType)
{
    if (!pStart || !ppPin)
        return E_POINTER;
    *ppPin = nullptr;
    // Each round looks for a matching output on the current filter and otherwise moves on through
    // its last output pin only; other branches are not searched. Starting at a file source and
    // looking for audio, a source without such a pin leads to the splitter behind it, where the
    // audio output ends the walk. A filter without outputs, or whose last one is unconnected, ends
    // it with E_FAIL.
    for (CComPtr<IBaseFilter> pFilter = pStart; pFilter;)
    {
        CComPtr<IPin> pFound;
        if (SUCCEEDED(GetPin(pFilter, pFound, PINDIR_OUTPUT, pMajorType, false, 0)))
            return SetResult(ppPin, pFound.Detach());
        const auto outputs = PinsOf(pFilter, PINDIR_OUTPUT).items;
        pFilter = outputs.empty() ? nullptr : OwnerOf(PeerOf(outputs.back()));
    }
    return E_FAIL;
}

HRESULT FindRenderers(IGraphBuilder* pGraph, IBaseFilter** ppVideo, IBaseFilter** ppAudio)
{
    // One list serves both searches. If it cannot be read it is empty, so the given pointers
    // become NULL and the result is E_FAIL. S_OK does not promise a renderer; the pointers have to
    // be checked.
    const auto filters = FiltersOf(pGraph);
    HandOutLastRenderer(filters, MEDIATYPE_Video, ppVideo);
    HandOutLastRenderer(filters, MEDIATYPE_Audio, ppAudio);
    return SUCCEEDED(filters.hr) ? S_OK : E_FAIL;
}
