#pragma once

#include "base/com_ptr.h"

#include <type_traits>

// Sets one value through IVideoSet2 or IVideoSet3: a DWORD, unless another type is named.
template <class Value = DWORD, class VideoSet>
HRESULT SendControl(const CComPtr<VideoSet>& pSet, DWORD id, std::type_identity_t<Value> value)
{
    return pSet->Control(id, &value, sizeof(value), nullptr, 0, nullptr);
}
