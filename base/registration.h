#pragma once

#include "base/class_factory.h"

using AMOVIESETUP_MEDIATYPE = REGPINTYPES;
using AMOVIESETUP_PIN = REGFILTERPINS;

// What the filter mapper is told about a filter.
struct AMOVIESETUP_FILTER
{
    const CLSID* pClsid;
    LPCWSTR wszName;
    DWORD dwMerit;
    std::span<const AMOVIESETUP_PIN> pins;
};

// Removing what is not there succeeds.
HRESULT RegisterWithFilterMapper(const AMOVIESETUP_FILTER& setup);
HRESULT UnregisterFromFilterMapper(const AMOVIESETUP_FILTER& setup);

// The body of DllMain. It notes the module, whose path goes into the registry.
BOOL DllEntryPoint(std::span<const CFactoryTemplate> templates, HINSTANCE hModule, DWORD dwReason);

// Writes or removes the class keys and the filter mapper's entries.
HRESULT AMovieDllRegisterServer2(std::span<const CFactoryTemplate> templates, BOOL bRegister);
