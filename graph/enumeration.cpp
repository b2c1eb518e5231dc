/*
 * Turns DirectShow's enumerators into vectors that own their filters, pins or media types, and
 * answers small questions about single pins. The list functions hand a step to Collect, which runs
 * it under NoThrow and makes sure that a failure never comes with a partial list. Everything that
 * reads preferred types opens its enumerator through OpenTypeEnumerator; VisitPreferredTypes and
 * GetFirstPreferredType then read without storing a list. The pin questions build on each other,
 * and a NULL pin gives an empty or false answer.
 */
#include "graph/enumeration.h"

namespace
{

// The step appends to the items.
template <class Item, class Step>
Enumerated<Item> Collect(Step step)
{
    Enumerated<Item> result;
    result.hr = NoThrow([&] { return step(result.items); });
    // A step can fail after it has appended, for instance when the third media type cannot be
    // copied.
    if (FAILED(result.hr))
        result.items.clear();
    return result;
}

template <class Enumerator, class Interface>
HRESULT AppendAll(Enumerator& enumerator, std::vector<CComPtr<Interface>>& items)
{
    // Moving the item out hands over its reference and leaves the pointer empty for the next call.
    // Anything but S_OK ends the walk, even an error from Next, and the items read until then
    // count as a success.
    for (CComPtr<Interface> pItem; enumerator.Next(1, &pItem, nullptr) == S_OK && pItem;)
        items.push_back(std::move(pItem));
    return S_OK;
}

HRESULT OpenTypeEnumerator(IPin* pPin, CComPtr<IEnumMediaTypes>& pTypes)
{
    if (!pPin)
        return E_POINTER;
    RETURN_IF_FAILED(pPin->EnumMediaTypes(&pTypes));
    (void)pTypes->Reset();
    return S_OK;
}

} // namespace

Enumerated<CComPtr<IBaseFilter>> FiltersOf(IFilterGraph* pGraph)
{
    return Collect<CComPtr<IBaseFilter>>(
        [&](auto& filters)
        {
            if (!pGraph)
                return E_POINTER;
            CComPtr<IEnumFilters> pFilters;
            RETURN_IF_FAILED(pGraph->EnumFilters(&pFilters));
            (void)pFilters->Reset();
            return AppendAll(*pFilters, filters);
        });
}

Enumerated<CComPtr<IPin>> PinsOf(IBaseFilter* pFilter)
{
    return Collect<CComPtr<IPin>>(
        [&](auto& pins)
        {
            if (!pFilter)
                return E_POINTER;
            CComPtr<IEnumPins> pPins;
            RETURN_IF_FAILED(pFilter->EnumPins(&pPins));
            // A failed Reset makes the whole list fail here, whereas for filters and media types
            // it is ignored.
            RETURN_IF_FAILED(pPins->Reset());
            return AppendAll(*pPins, pins);
        });
}

Enumerated<CComPtr<IPin>> PinsOf(IBaseFilter* pFilter, PIN_DIRECTION direction)
{
    auto pins = PinsOf(pFilter);
    // A pin that cannot tell its direction is dropped whichever direction is wanted. The others
    // keep their order, so an index still means the same among them.
    std::erase_if(pins.items, [&](IPin* pPin) { return !HasDirection(pPin, direction); });
    return pins;
}

Enumerated<CMediaType> PreferredTypesOf(IPin* pPin)
{
    return Collect<CMediaType>(
        [&](auto& types)
        {
            CComPtr<IEnumMediaTypes> pTypes;
            RETURN_IF_FAILED(OpenTypeEnumerator(pPin, pTypes));
            // The type is copied straight into its place in the vector. If the copy fails, an
            // unfinished element remains at the end, which Collect clears away.
            for (MediaTypePtr pType; pTypes->Next(1, &pType, nullptr) == S_OK && pType;)
                RETURN_IF_FAILED(types.emplace_back().Set(*pType));
            return S_OK;
        });
}

HRESULT VisitPreferredTypes(IPin* pPin, const std::function<bool(const AM_MEDIA_TYPE& type)>& visit)
{
    return NoThrow(
        [&]
        {
            CComPtr<IEnumMediaTypes> pTypes;
            RETURN_IF_FAILED(OpenTypeEnumerator(pPin, pTypes));
            for (MediaTypePtr pType; pTypes->Next(1, &pType, nullptr) == S_OK && pType;)
            {
                // Stopping early is still S_OK. The visitor must copy what it wants to keep, since
                // pType is filled anew for the next type.
                if (!visit(*pType))
                    break;
            }
            return S_OK;
        });
}

HRESULT GetFirstPreferredType(IPin* pPin, CMediaType& type)
{
    CComPtr<IEnumMediaTypes> pTypes;
    RETURN_IF_FAILED(OpenTypeEnumerator(pPin, pTypes));
    MediaTypePtr pType;
    // Passes on S_FALSE from an empty enumerator as well as real errors, so callers have to
    // compare with S_OK instead of using SUCCEEDED.
    if (const HRESULT hr = pTypes->Next(1, &pType, nullptr); hr != S_OK)
        return hr;
    return pType ? type.Set(*pType) : S_FALSE;
}

std::optional<CMediaType> ConnectionTypeOf(IPin* pPin)
{
    // The value is made first so that the pin can write straight into it, and is thrown away again
    // if there is no connection.
    std::optional<CMediaType> type(std::in_place);
    if (!pPin || FAILED(pPin->ConnectionMediaType(&*type)))
        type.reset();
    return type;
}

CComPtr<IPin> PeerOf(IPin* pPin)
{
    CComPtr<IPin> pPeer;
    if (pPin && FAILED(pPin->ConnectedTo(&pPeer)))
        pPeer.Detach(); // A failure hands out no reference, whatever it wrote.
    return pPeer;
}

CComPtr<IBaseFilter> OwnerOf(IPin* pPin)
{
    CComPtr<IBaseFilter> pOwner;
    PIN_INFO info = {};
    // QueryPinInfo has already counted a reference for info.pFilter. Attach takes that one over; a
    // plain assignment would add a second and leak the filter.
    if (pPin && SUCCEEDED(pPin->QueryPinInfo(&info)))
        pOwner.Attach(info.pFilter);
    return pOwner;
}

bool HasDirection(IPin* pPin, PIN_DIRECTION direction)
{
    PIN_DIRECTION own;
    // The direction has no value until the pin answers S_OK, so the order of these tests matters.
    return pPin && pPin->QueryDirection(&own) == S_OK && own == direction;
}

bool IsConnectedWith(IPin* pPin, REFGUID majorType)
{
    const auto type = ConnectionTypeOf(pPin);
    return type && type->majortype == majorType;
}
