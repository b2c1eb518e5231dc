#pragma once

#include "base/com_ptr.h"

// Makes, one after the other and best merit first, the registered filters that take a given input.
class CMatchingFilterEnum
{
public:
    CMatchingFilterEnum();

    // Starts a search. pInputTypes holds cInputTypes pairs of major type and subtype.
    HRESULT EnumMatchingFilters(const GUID* pInputTypes, DWORD cInputTypes, const CLSID* pPinCategory);

    // E_FAIL without a search.
    HRESULT Reset();

    // S_FALSE: this filter cannot be made, but there may be more. E_FAIL: no more. E_POINTER: no search.
    // The name, when asked for, is cut to the buffer; it is empty for a filter that has none.
    HRESULT Next(CComPtr<IBaseFilter>& pFilter, wchar_t* pszName, size_t cchName);

private:
    CComPtr<IFilterMapper2> m_pMapper;
    CComPtr<IEnumMoniker> m_pMonikers;
};
