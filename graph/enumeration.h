// Plain answers about graphs, filters and pins. Every function takes NULL for an object that has nothing to give.
#pragma once

#include "base/com_ptr.h"
#include "base/media_type.h"

#include <functional>
#include <optional>
#include <vector>

// What an enumerator gave, in its order. It is a copy, so the graph may be changed while it is walked.
template <class Item>
struct Enumerated
{
    HRESULT hr = S_OK; // A failure when there was no enumerator or no memory; there are no items then.
    std::vector<Item> items;

    auto begin() const { return items.begin(); }
    auto end() const { return items.end(); }
};

Enumerated<CComPtr<IBaseFilter>> FiltersOf(IFilterGraph* pGraph);
Enumerated<CComPtr<IPin>> PinsOf(IBaseFilter* pFilter);
Enumerated<CComPtr<IPin>> PinsOf(IBaseFilter* pFilter, PIN_DIRECTION direction);
Enumerated<CMediaType> PreferredTypesOf(IPin* pPin);

// Reads the pin's preferred types in order, one at a time, until the visitor answers false. A failure when they cannot
// be enumerated.
HRESULT VisitPreferredTypes(IPin* pPin, const std::function<bool(const AM_MEDIA_TYPE& type)>& visit);

// S_FALSE for a pin that prefers nothing.
HRESULT GetFirstPreferredType(IPin* pPin, CMediaType& type);

// Nothing for a pin that is not connected.
std::optional<CMediaType> ConnectionTypeOf(IPin* pPin);

// The pin at the other end of the connection, or empty.
CComPtr<IPin> PeerOf(IPin* pPin);

// The filter that a pin belongs to, or empty.
CComPtr<IBaseFilter> OwnerOf(IPin* pPin);

bool HasDirection(IPin* pPin, PIN_DIRECTION direction);
bool IsConnectedWith(IPin* pPin, REFGUID majorType);
