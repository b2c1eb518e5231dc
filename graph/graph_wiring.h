// Putting a graph together from filters that are known by name or class.
#pragma once

#include "base/platform.h"

// E_FAIL when the filter cannot be made. Only the graph holds it afterwards.
HRESULT AddFilterByCLSID(IGraphBuilder* pGraph, REFCLSID clsid, const char* szName);

// Without an id or a major type, the filter's first output or input pin is meant. E_FAIL when a pin is not found.
// Only a direct connection uses pType.
HRESULT ConnectByName(IGraphBuilder* pGraph, const char* szUpName, const char* szUpPinId, const char* szDownName,
                      const char* szDownPinId, bool bDirect, const AM_MEDIA_TYPE* pType);
HRESULT ConnectByMajorType(IGraphBuilder* pGraph, const char* szUpName, const GUID* pUpMajorType,
                           const char* szDownName, const GUID* pDownMajorType, bool bDirect,
                           const AM_MEDIA_TYPE* pType);

struct ConnectionEnd
{
    CLSID filterClsid = {}; // GUID_NULL: the filter is found by its name.
    char szFilterName[64] = {};
    char szPinId[64] = {}; // Empty: the pin is found by its direction and major type.
    GUID majorType = {};   // GUID_NULL: any.
};

struct ConnectionTableEntry
{
    IPin* pGivenOutput = nullptr; // In the first entry only: takes the place of the upstream end.
    ConnectionEnd upstream;
    ConnectionEnd downstream;
};

// Makes the connections in order and stops at the first failure; *pIndex is the entry that was tried last.
// The callback, which may be NULL, gets the index of each finished entry but the last. An empty table is E_FAIL.
HRESULT BuildFromTable(IGraphBuilder* pGraph, const ConnectionTableEntry* pEntries, UINT count,
                       void (*pfnProgress)(UINT index), UINT* pIndex);

// Splices a new filter into the connection of a filter's first input pin. After E_FAIL what was done stays done.
HRESULT InsertFilterBefore(IGraphBuilder* pGraph, IBaseFilter* pNewFilter, const char* szName,
                           IBaseFilter* pDownstream);
