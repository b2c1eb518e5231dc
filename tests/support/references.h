#pragma once

#include "base/platform.h"

// How many references an object has, for objects that answer truly.
template <class Object>
ULONG ReferencesOf(const Object& pObject)
{
    pObject->AddRef();
    return pObject->Release();
}
