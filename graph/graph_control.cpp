/*
 * Drives a graph through its IMediaControl and registers it in the running object table. The state
 * functions share ControlGraph, which fetches the interface anew for each call and runs one
 * command on it. The table functions are tied together by a cookie: AddGraphToRot fills it, and
 * RemoveGraphFromRot needs it to find the entry again.
 */
#include "graph/graph_control.h"

#include "base/com_ptr.h"
#include "base/result.h"

#include <cwchar>
#include <iterator>

namespace
{

template <class Command>
HRESULT ControlGraph(IGraphBuilder* pGraph, Command command)
{
    if (!pGraph)
        return E_FAIL;
    CComPtr<IMediaControl> pControl;
    RETURN_IF_FAILED(pGraph->QueryInterface(IID_IMediaControl, pControl.PutVoid()));
    // The command's code is returned unchanged, so a success code such as S_FALSE reaches the
    // caller.
    return command(*pControl);
}

} // namespace

HRESULT RunGraph(IGraphBuilder* pGraph)
{
    return ControlGraph(pGraph, [](IMediaControl& control) { return control.Run(); });
}

HRESULT PauseGraph(IGraphBuilder* pGraph)
{
    return ControlGraph(pGraph, [](IMediaControl& control) { return control.Pause(); });
}

HRESULT StopGraph(IGraphBuilder* pGraph)
{
    return ControlGraph(pGraph, [](IMediaControl& control) { return control.Stop(); });
}

HRESULT GetGraphState(IGraphBuilder* pGraph, LONG msTimeout, OAFilterState* pState)
{
    if (!pState)
        return E_FAIL;
    return ControlGraph(pGraph, [&](IMediaControl& control) { return control.GetState(msTimeout, pState); });
}

HRESULT AddGraphToRot(IUnknown* pGraph, DWORD* pdwRegister)
{
    CComPtr<IRunningObjectTable> pTable;
    if (FAILED(GetRunningObjectTable(0, &pTable)))
        return E_FAIL;

    wchar_t wszItem[256];
    // Pointer and process id together keep entries of different graphs apart, even across
    // processes. With 64-bit pointers the text has 12 + 16 + 5 + 8 = 41 characters, well within
    // the buffer.
    std::swprintf(wszItem, std::size(wszItem), L"FilterGraph %p pid %08x", static_cast<void*>(pGraph),
                  static_cast<unsigned>(GetCurrentProcessId()));
    CComPtr<IMoniker> pMoniker;
    RETURN_IF_FAILED(CreateItemMoniker(L"!", wszItem, &pMoniker));
    return pTable->Register(ROTFLAGS_REGISTRATIONKEEPSALIVE, pGraph, pMoniker, pdwRegister);
}

HRESULT RemoveGraphFromRot(DWORD* pdwRegister)
{
    if (!pdwRegister)
        return E_POINTER;
    CComPtr<IRunningObjectTable> pTable;
    if (FAILED(GetRunningObjectTable(0, &pTable)))
        return E_FAIL;

    // After a failure the cookie keeps its value, so the removal can be tried again.
    const HRESULT hr = pTable->Revoke(*pdwRegister);
    if (SUCCEEDED(hr))
        *pdwRegister = 0;
    return hr;
}
