/*
 * Searches the filter mapper for registered filters and creates them one at a time. The
 * constructor makes the mapper, EnumMatchingFilters stores an enumerator of monikers, and each
 * Next binds one moniker to a filter. A failure to make the mapper shows only when a search is
 * started. Callers should go on after S_FALSE and stop at a failure code.
 */
#include "graph/matching_filter_enum.h"

#include "base/result.h"

#include <string_view>

namespace
{

// The lowest merit that still leaves out filters marked as not to be used.
constexpr DWORD kMinimumMerit = MERIT_DO_NOT_USE + 1;

// The buffer must hold at least one character, for the terminator.
void CopyFriendlyName(IMoniker& moniker, wchar_t* pszName, size_t cchName)
{
    pszName[0] = L'\0';
    CComPtr<IPropertyBag> pProperties;
    if (FAILED(moniker.BindToStorage(nullptr, nullptr, IID_IPropertyBag, pProperties.PutVoid())))
        return;

    VARIANT name = {};
    name.vt = VT_BSTR;
    if (FAILED(pProperties->Read(L"FriendlyName", &name, nullptr)))
        return;
    // copy returns the number of characters written, which is where the terminator goes: with
    // cchName 4, "Decoder" becomes "Dec" and index 3 gets the zero.
    if (name.vt == VT_BSTR && name.bstrVal)
        pszName[std::wstring_view(name.bstrVal).copy(pszName, cchName - 1)] = L'\0';
    (void)VariantClear(&name);
}

} // namespace

CMatchingFilterEnum::CMatchingFilterEnum()
{
    (void)m_pMapper.CoCreateInstance(CLSID_FilterMapper2, CLSCTX_INPROC_SERVER | CLSCTX_INPROC_HANDLER);
}

HRESULT CMatchingFilterEnum::EnumMatchingFilters(const GUID* pInputTypes, DWORD cInputTypes, const CLSID* pPinCategory)
{
    if (!m_pMapper)
        return E_FAIL;
    constexpr BOOL bExactMatch = TRUE, bInputNeeded = TRUE, bRenderer = FALSE, bOutputNeeded = FALSE;
    const HRESULT hr = m_pMapper->EnumMatchingFilters(&m_pMonikers, 0, bExactMatch, kMinimumMerit, bInputNeeded,
                                                      cInputTypes, pInputTypes, nullptr, pPinCategory, bRenderer,
                                                      bOutputNeeded, 0, nullptr, nullptr, nullptr);
    if (SUCCEEDED(hr))
        (void)Reset();
    return hr;
}

HRESULT CMatchingFilterEnum::Reset()
{
    return m_pMonikers ? m_pMonikers->Reset() : E_FAIL;
}

HRESULT CMatchingFilterEnum::Next(CComPtr<IBaseFilter>& pFilter, wchar_t* pszName, size_t cchName)
{
    if (!m_pMonikers)
        return E_POINTER;
    CComPtr<IMoniker> pMoniker;
    ULONG fetched = 0;
    RETURN_IF_FAILED(m_pMonikers->Next(1, &pMoniker, &fetched));
    // At the end the enumerator returns S_FALSE, which passes the check above, so the empty
    // moniker is what reveals it.
    if (!pMoniker)
        return E_FAIL;

    // Read before the filter is created, so the caller can name even a filter that cannot be made.
    if (pszName && cchName > 0)
        CopyFriendlyName(*pMoniker, pszName, cchName);
    return pMoniker->BindToObject(nullptr, nullptr, IID_IBaseFilter, pFilter.PutVoid()) == S_OK ? S_OK : S_FALSE;
}
