#include "base/enumerators.h"

#include "base/base_pin.h"

namespace
{

// Fetch answers S_OK with an item that the caller owns, S_FALSE past the end, or a failure.
struct PinSource
{
    using Interface = IEnumPins;
    using Item = IPin*;

    LONG Version() const { return pFilter->GetPinVersion(); }
    static void Discard(Item pPin) { pPin->Release(); }

    HRESULT Fetch(ULONG index, Item* pItem) const
    {
        if (index >= static_cast<ULONG>(pFilter->GetPinCount()))
            return S_FALSE;
        *pItem = CComPtr<IPin>(pFilter->GetPin(index)).Detach();
        return *pItem ? S_OK : E_OUTOFMEMORY;
    }

    CComPtr<CBaseFilter> pFilter;
};

struct MediaTypeSource
{
    using Interface = IEnumMediaTypes;
    using Item = AM_MEDIA_TYPE*;

    LONG Version() const { return pPin->GetMediaTypeVersion(); }
    static void Discard(Item pType) { DeleteMediaType(pType); }

    HRESULT Fetch(ULONG index, Item* pItem) const
    {
        CMediaType type;
        if (pPin->GetMediaType(index, &type) != S_OK)
            return S_FALSE;
        *pItem = CreateMediaType(&type);
        return *pItem ? S_OK : E_OUTOFMEMORY;
    }

    CComPtr<CBasePin> pPin;
};

template <class Source>
class CEnumerator final : public CUnknown, public Source::Interface
{
    using Interface = typename Source::Interface;
    using Item = typename Source::Item;

public:
    DECLARE_IUNKNOWN

    static HRESULT Create(const Source& source, LONG version, ULONG position, Interface** ppEnum)
    {
        if (!ppEnum)
            return E_POINTER;
        *ppEnum = CComPtr<Interface>(new (std::nothrow) CEnumerator(source, version, position)).Detach();
        return *ppEnum ? S_OK : E_OUTOFMEMORY;
    }

    STDMETHODIMP NonDelegatingQueryInterface(REFIID riid, void** ppv) override
    {
        if (riid == __uuidof(Interface))
            return GetInterface<Interface>(this, ppv);
        return CUnknown::NonDelegatingQueryInterface(riid, ppv);
    }

    STDMETHODIMP Next(ULONG wanted, Item* pItems, ULONG* pFetched) override
    {
        SetIfGiven(pFetched, 0);
        if (!pItems)
            return E_POINTER;
        if (wanted > 1 && !pFetched)
            return E_INVALIDARG;
        if (IsOutOfSync())
            return VFW_E_ENUM_OUT_OF_SYNC;

        ULONG fetched = 0;
        HRESULT hr = S_OK;
        while (fetched < wanted && (hr = m_source.Fetch(m_position + fetched, &pItems[fetched])) == S_OK)
            ++fetched;
        while (FAILED(hr) && fetched > 0)
            Source::Discard(std::exchange(pItems[--fetched], nullptr));
        m_position += fetched;
        SetIfGiven(pFetched, fetched);
        return hr;
    }

    STDMETHODIMP Skip(ULONG count) override
    {
        HRESULT hr = IsOutOfSync() ? VFW_E_ENUM_OUT_OF_SYNC : S_OK;
        Item item = nullptr;
        for (; count > 0 && (hr = Next(1, &item, nullptr)) == S_OK; --count)
            Source::Discard(item);
        return hr;
    }

    STDMETHODIMP Reset() override
    {
        m_version = m_source.Version();
        m_position = 0;
        return S_OK;
    }

    STDMETHODIMP Clone(Interface** ppEnum) override
    {
        RETURN_IF_FAILED(SetResult(ppEnum, nullptr));
        return IsOutOfSync() ? VFW_E_ENUM_OUT_OF_SYNC : Create(m_source, m_version, m_position, ppEnum);
    }

private:
    CEnumerator(const Source& source, LONG version, ULONG position)
        : m_source(source), m_version(version), m_position(position)
    {
    }

    bool IsOutOfSync() const { return m_version != m_source.Version(); }

    const Source m_source;
    LONG m_version;
    ULONG m_position;
};

} // namespace

HRESULT CreatePinEnumerator(CBaseFilter& filter, IEnumPins** ppEnum)
{
    return CEnumerator<PinSource>::Create({&filter}, filter.GetPinVersion(), 0, ppEnum);
}

HRESULT CreateMediaTypeEnumerator(CBasePin& pin, IEnumMediaTypes** ppEnum)
{
    return CEnumerator<MediaTypeSource>::Create({&pin}, pin.GetMediaTypeVersion(), 0, ppEnum);
}
