/*
 * Holds the table of classes that this DLL offers and the functions that Windows and COM call by
 * name. The table has a single row, for the source filter, and each entry point that needs it
 * passes it on explicitly with its length. Registration also uses the setup data, which describes
 * the filter's two output pins.
 */
#include "base/registration.h"
#include "filter/source_filter.h"

namespace
{

const AMOVIESETUP_MEDIATYPE kVideoTypes[] = {
    {&MEDIATYPE_Video, &MEDIASUBTYPE_RGB32},
    {&MEDIATYPE_Video, &MEDIASUBTYPE_RGB24},
    {&MEDIATYPE_Video, &MEDIASUBTYPE_YUY2},
    {&MEDIATYPE_Video, &MEDIASUBTYPE_YV12},
};

// The pin gets a pointer to kVideoTypes and a count, not a copy, so typeCount must not exceed the
// rows of that table. The const_cast is there because strName is declared as a writable string.
AMOVIESETUP_PIN OutputPin(LPCWSTR wszName, UINT typeCount)
{
    return {.strName = const_cast<LPWSTR>(wszName),
            .bRendered = FALSE,
            .bOutput = TRUE,
            .bZero = FALSE,
            .bMany = FALSE,
            .clsConnectsToFilter = &GUID_NULL,
            .strConnectsToPin = L"Input",
            .nMediaTypes = typeCount,
            .lpMediaType = kVideoTypes};
}

// At this merit no graph builder chooses the filter, so the types only describe it. The audio pin lists the first.
const AMOVIESETUP_PIN kPins[] = {OutputPin(kVideoPinName, std::size(kVideoTypes)), OutputPin(kAudioPinName, 1)};
const AMOVIESETUP_FILTER kSetup = {&CLSID_Backspin, kFilterName, MERIT_DO_NOT_USE, kPins};

const CFactoryTemplate g_Templates[] = {
    {kFilterName, &CLSID_Backspin, CBackspinSrcFilter::CreateInstance, nullptr, &kSetup},
};
const int g_cTemplates = std::size(g_Templates);

} // namespace

extern "C" BOOL WINAPI DllMain(HINSTANCE hModule, DWORD dwReason, LPVOID)
{
    return DllEntryPoint({g_Templates, g_cTemplates}, hModule, dwReason);
}

STDAPI DllGetClassObject(REFCLSID clsid, REFIID riid, void** ppv)
{
    return GetClassObject({g_Templates, g_cTemplates}, clsid, riid, ppv);
}

STDAPI DllCanUnloadNow()
{
    return CanUnloadNow();
}

STDAPI DllRegisterServer()
{
    // TRUE registers and FALSE, below, unregisters, both from the same table.
    return AMovieDllRegisterServer2({g_Templates, g_cTemplates}, TRUE);
}

STDAPI DllUnregisterServer()
{
    return AMovieDllRegisterServer2({g_Templates, g_cTemplates}, FALSE);
}
