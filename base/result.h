#pragma once

#include "base/platform.h"

#include <new>

#define RETURN_IF_FAILED(expression)                                                                                   \
    do                                                                                                                 \
    {                                                                                                                  \
        const HRESULT hrChecked = (expression);                                                                        \
        if (FAILED(hrChecked))                                                                                         \
            return hrChecked;                                                                                          \
    } while (false)

// Runs a step that allocates, at a place that no exception may leave.
template <class Step>
HRESULT NoThrow(Step&& step) noexcept
{
    try
    {
        return step();
    }
    catch (const std::bad_alloc&)
    {
        return E_OUTOFMEMORY;
    }
    catch (...)
    {
        return E_FAIL;
    }
}

// Writes a result that the caller may not have asked for.
template <class T, class Value>
void SetIfGiven(T* pOut, const Value& value)
{
    if (pOut)
        *pOut = static_cast<T>(value);
}

// Writes a result that the caller must have asked for.
template <class T, class Value>
HRESULT SetResult(T* pOut, const Value& value)
{
    if (!pOut)
        return E_POINTER;
    *pOut = static_cast<T>(value);
    return S_OK;
}
