/*
 * Adds filters to a graph and joins their pins, which are looked up by filter name or class and by
 * pin id or major type. The two functions that connect by name or by major type resolve both ends
 * first and touch the graph only when both exist. BuildFromTable does the same entry by entry
 * through FindEnd, always with Connect, so the graph may add filters in between.
 * InsertFilterBefore instead starts from an existing connection, breaks it and rebuilds it around
 * a new filter. None of them rolls back what succeeded before a failure.
 */
#include "graph/graph_wiring.h"

#include "graph/enumeration.h"
#include "graph/graph_filters.h"
#include "graph/graph_lookup.h"
#include "graph/graph_pins.h"
#include "graph/wide_name.h"

namespace
{

// Empty when it is not found.
CComPtr<IPin> PinOfNamedFilter(IGraphBuilder* pGraph, const char* szName, const char* szPinId, PIN_DIRECTION direction,
                               const GUID* pMajorType = nullptr)
{
    // With a pin id, the direction and the major type are not looked at.
    CComPtr<IPin> pPin;
    (void)(szPinId ? FindPinByName(pGraph, szName, szPinId, &pPin)
                   : FindPinOfNamedFilter(pGraph, szName, direction, pMajorType, &pPin));
    return pPin;
}

CComPtr<IPin> FirstPin(IBaseFilter* pFilter, PIN_DIRECTION direction)
{
    CComPtr<IPin> pPin;
    (void)FindPin(pFilter, GUID_NULL, direction, &pPin);
    return pPin;
}

HRESULT ConnectIfFound(IGraphBuilder* pGraph, IPin* pOutput, IPin* pInput, bool bDirect, const AM_MEDIA_TYPE* pType)
{
    if (!pOutput || !pInput)
        return E_FAIL;
    return bDirect ? pGraph->ConnectDirect(pOutput, pInput, pType) : pGraph->Connect(pOutput, pInput);
}

// The class outranks the name, and the pin id outranks direction and major type. An end with a
// class and an empty szPinId, for instance, is found by class, direction and major type, and its
// szFilterName is ignored.
HRESULT FindEnd(IGraphBuilder* pGraph, const ConnectionEnd& end, PIN_DIRECTION direction, IPin** ppPin)
{
    const bool bById = end.szPinId[0] != '\0';
    if (end.filterClsid != GUID_NULL)
    {
        return bById ? FindPinByIdOfFilterByCLSID(pGraph, end.filterClsid, end.szPinId, ppPin)
                     : FindPinOfFilterByCLSID(pGraph, end.filterClsid, direction, &end.majorType, ppPin);
    }
    return bById ? FindPinByName(pGraph, end.szFilterName, end.szPinId, ppPin)
                 : FindPinOfNamedFilter(pGraph, end.szFilterName, direction, &end.majorType, ppPin);
}

HRESULT ConnectEntry(IGraphBuilder* pGraph, const ConnectionTableEntry& entry, bool bFirst)
{
    CComPtr<IPin> pOutput = bFirst ? entry.pGivenOutput : nullptr;
    if (!pOutput)
        RETURN_IF_FAILED(FindEnd(pGraph, entry.upstream, PINDIR_OUTPUT, &pOutput));
    CComPtr<IPin> pInput;
    RETURN_IF_FAILED(FindEnd(pGraph, entry.downstream, PINDIR_INPUT, &pInput));
    return pGraph->Connect(pOutput, pInput);
}

} // namespace

HRESULT AddFilterByCLSID(IGraphBuilder* pGraph, REFCLSID clsid, const char* szName)
{
    const WideName name(szName);
    CComPtr<IBaseFilter> pFilter;
    if (!pGraph || !name || FAILED(pFilter.CoCreateInstance(clsid)))
        return E_FAIL;
    // When the name is already taken, AddFilter still succeeds but gives the filter another name,
    // so a later lookup by szName finds the older filter.
    return pGraph->AddFilter(pFilter, name);
}

HRESULT ConnectByName(IGraphBuilder* pGraph, const char* szUpName, const char* szUpPinId, const char* szDownName,
                      const char* szDownPinId, bool bDirect, const AM_MEDIA_TYPE* pType)
{
    const auto pOutput = PinOfNamedFilter(pGraph, szUpName, szUpPinId, PINDIR_OUTPUT);
    const auto pInput = PinOfNamedFilter(pGraph, szDownName, szDownPinId, PINDIR_INPUT);
    return ConnectIfFound(pGraph, pOutput, pInput, bDirect, pType);
}

HRESULT ConnectByMajorType(IGraphBuilder* pGraph, const char* szUpName, const GUID* pUpMajorType,
                           const char* szDownName, const GUID* pDownMajorType, bool bDirect, const AM_MEDIA_TYPE* pType)
{
    const auto pOutput = PinOfNamedFilter(pGraph, szUpName, nullptr, PINDIR_OUTPUT, pUpMajorType);
    const auto pInput = PinOfNamedFilter(pGraph, szDownName, nullptr, PINDIR_INPUT, pDownMajorType);
    return ConnectIfFound(pGraph, pOutput, pInput, bDirect, pType);
}

HRESULT BuildFromTable(IGraphBuilder* pGraph, const ConnectionTableEntry* pEntries, UINT count,
                       void (*pfnProgress)(UINT index), UINT* pIndex)
{
    if (!pGraph || !pEntries)
        return E_POINTER;
    HRESULT hr = E_FAIL;
    // With three entries that all succeed, the callback gets 0 and 1. If the second one fails, it
    // gets only 0, and *pIndex is left at 1. With a count of 0, *pIndex is not written at all.
    for (UINT i = 0; i < count; ++i)
    {
        SetIfGiven(pIndex, i);
        hr = ConnectEntry(pGraph, pEntries[i], i == 0);
        if (FAILED(hr))
            break;
        if (pfnProgress && i + 1 < count)
            pfnProgress(i);
    }
    return hr;
}

HRESULT InsertFilterBefore(IGraphBuilder* pGraph, IBaseFilter* pNewFilter, const char* szName, IBaseFilter* pDownstream)
{
    if (!pGraph)
        return E_POINTER;
    const auto pOldInput = FirstPin(pDownstream, PINDIR_INPUT);
    const auto pOldOutput = PeerOf(pOldInput);
    // Disconnect breaks only the side it is given, so both pins need a call. The peer has to be
    // fetched before that, as it can't be found from the input afterwards.
    if (!pOldOutput || FAILED(pGraph->Disconnect(pOldInput)) || FAILED(pGraph->Disconnect(pOldOutput)))
        return E_FAIL;
    // The filter has to be in the graph before the graph can connect its pins.
    if (FAILED(AddFilterToGraph(pGraph, pNewFilter, WideName(szName))))
        return E_FAIL;

    const auto pNewInput = FirstPin(pNewFilter, PINDIR_INPUT);
    const auto pNewOutput = FirstPin(pNewFilter, PINDIR_OUTPUT);
    if (!pNewInput || !pNewOutput)
        return E_FAIL;
    // The input side goes first because many filters offer output types only once their input is
    // connected. Success codes other than S_OK count as failure here.
    const bool bConnected =
        pGraph->Connect(pOldOutput, pNewInput) == S_OK && pGraph->Connect(pNewOutput, pOldInput) == S_OK;
    return bConnected ? S_OK : E_FAIL;
}
