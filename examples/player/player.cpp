// Usage: player [--audio] file
// Plays a file backwards, with the backspin.dll that lies beside this program.
#include "backspin.h"

#include <dshow.h>
#include <wrl/client.h>

#include <cstdio>
#include <cwchar>

using Microsoft::WRL::ComPtr;

namespace
{

// The header that declared it has left the platform's SDK.
constexpr GUID kNullRenderer = {0xC1F400A4, 0x3F08, 0x11D3, {0x9F, 0x0B, 0x00, 0x60, 0x08, 0x03, 0x9E, 0x37}};

constexpr UINT kEndMessage = WM_APP;
constexpr UINT kProgressMilliseconds = 200;
constexpr long kDrainMilliseconds = 5000;
constexpr double kUnitsPerSecond = 1e7;

struct Failure
{
    const char* szWhat;
    HRESULT hr;
};

void Check(HRESULT hr, const char* szWhat)
{
    if (FAILED(hr))
        throw Failure{szWhat, hr};
}

// Once the DLL is registered, CoCreateInstance(CLSID_Backspin, ...) does the same.
ComPtr<IBaseFilter> CreateBackspin()
{
    const HMODULE hModule = LoadLibraryW(L"backspin.dll");
    void* const pEntry = hModule ? reinterpret_cast<void*>(GetProcAddress(hModule, "DllGetClassObject")) : nullptr;
    if (!pEntry)
        throw Failure{"backspin.dll could not be loaded", HRESULT_FROM_WIN32(GetLastError())};

    ComPtr<IClassFactory> pFactory;
    ComPtr<IBaseFilter> pFilter;
    Check(reinterpret_cast<LPFNGETCLASSOBJECT>(pEntry)(CLSID_Backspin, IID_PPV_ARGS(&pFactory)),
          "backspin.dll does not hold the filter");
    Check(pFactory->CreateInstance(nullptr, IID_PPV_ARGS(&pFilter)), "the filter could not be created");
    return pFilter;
}

ComPtr<IPin> FirstPin(IBaseFilter* pFilter)
{
    ComPtr<IEnumPins> pPins;
    ComPtr<IPin> pPin;
    Check(pFilter->EnumPins(&pPins), "a filter does not list its pins");
    Check(pPins->Next(1, &pPin, nullptr) == S_OK ? S_OK : VFW_E_NOT_FOUND, "a filter has no pin");
    return pPin;
}

HRESULT ConnectRenderer(IGraphBuilder* pGraph, IPin* pOutput, REFCLSID clsid)
{
    ComPtr<IBaseFilter> pRenderer;
    HRESULT hr = CoCreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER, IID_PPV_ARGS(&pRenderer));
    if (SUCCEEDED(hr))
        hr = pGraph->AddFilter(pRenderer.Get(), L"Renderer");
    if (FAILED(hr))
        return hr;

    hr = pGraph->Connect(pOutput, FirstPin(pRenderer.Get()).Get());
    if (FAILED(hr))
        (void)pGraph->RemoveFilter(pRenderer.Get());
    return hr;
}

void Render(IGraphBuilder* pGraph, IPin* pOutput, bool bVideo)
{
    if (bVideo)
    {
        Check(ConnectRenderer(pGraph, pOutput, CLSID_VideoRenderer), "the video cannot be shown");
    }
    else if (FAILED(ConnectRenderer(pGraph, pOutput, CLSID_DSoundRender)))
    {
        std::puts("There is no sound device: playing in silence.");
        Check(ConnectRenderer(pGraph, pOutput, kNullRenderer), "the sound cannot be played");
    }
}

void ShowProgress(IBackspin* pBackspin)
{
    LONGLONG tProgress = 0, tDuration = 0;
    if (SUCCEEDED(pBackspin->GetCurrentPosition(&tProgress)) && SUCCEEDED(pBackspin->GetDuration(&tDuration)))
        std::printf("\r<< %6.1f s of %.1f s", (tDuration - tProgress) / kUnitsPerSecond, tDuration / kUnitsPerSecond);
    std::fflush(stdout);
}

// Empties the graph's event queue. True when the user has closed the video window.
bool WasAborted(IMediaEvent* pEvents)
{
    long code;
    LONG_PTR param1, param2;
    while (pEvents->GetEvent(&code, &param1, &param2, 0) == S_OK)
    {
        (void)pEvents->FreeEventParams(code, param1, param2);
        if (code == EC_USERABORT)
            return true;
        if (code == EC_ERRORABORT || code == EC_BACKSPIN_OUT_OF_MEMORY)
            throw Failure{"playback failed", code == EC_ERRORABORT ? static_cast<HRESULT>(param1) : E_OUTOFMEMORY};
    }
    return false;
}

// The notify message tells the end: EC_COMPLETE alone does not, as every seek sends one too.
void WaitForEnd(IBackspin* pBackspin, IMediaEvent* pEvents)
{
    for (MSG message; GetMessageW(&message, nullptr, 0, 0) > 0 && message.message != kEndMessage;)
    {
        DispatchMessageW(&message);
        ShowProgress(pBackspin);
        if (WasAborted(pEvents))
            return;
    }

    // The last sample has been delivered, but the renderer may not have played it yet.
    long code;
    (void)pEvents->WaitForCompletion(kDrainMilliseconds, &code);
    ShowProgress(pBackspin);
}

void Play(LPCWSTR wszFile, bool bVideo, HWND hNotifyWindow)
{
    ComPtr<IGraphBuilder> pGraph;
    ComPtr<IMediaControl> pControl;
    ComPtr<IMediaEvent> pEvents;
    Check(CoCreateInstance(CLSID_FilterGraph, nullptr, CLSCTX_INPROC_SERVER, IID_PPV_ARGS(&pGraph)),
          "DirectShow is not available");
    Check(pGraph.As(&pControl), "the graph cannot be run");
    Check(pGraph->QueryInterface(IID_IMediaEvent, &pEvents), "the graph has no events");

    const ComPtr<IBaseFilter> pFilter = CreateBackspin();
    ComPtr<IBackspin> pBackspin;
    Check(pFilter->QueryInterface(IID_IBackspin, &pBackspin), "the filter has no control interface");
    Check(pGraph->AddFilter(pFilter.Get(), L"Backspin"), "the filter could not join the graph");

    DWORD dwRgb32 = TRUE; // Every video renderer takes it.
    Check(pBackspin->SetStreamKind(bVideo), "the stream kind could not be set");
    Check(pBackspin->SetProperty(PropertyId::Rgb32Output, &dwRgb32, nullptr), "RGB32 could not be chosen");
    Check(pBackspin->SetNotifyWindow(hNotifyWindow, kEndMessage), "the notify window could not be set");
    Check(pBackspin->Open(wszFile, 0),
          bVideo ? "the file has no video that can be played" : "the file has no sound that can be played");
    Render(pGraph.Get(), FirstPin(pFilter.Get()).Get(), bVideo);

    Check(pControl->Run(), "playback could not start");
    WaitForEnd(pBackspin.Get(), pEvents.Get());
    std::puts("");
    Check(pControl->Stop(), "playback could not be stopped");
}

} // namespace

int wmain(int argc, wchar_t** argv)
{
    const bool bAudio = argc > 1 && std::wcscmp(argv[1], L"--audio") == 0;
    if (argc != (bAudio ? 3 : 2))
    {
        std::fputs("usage: player [--audio] file\n", stderr);
        return 2;
    }

    try
    {
        Check(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED), "COM is not available");
        const HWND hWindow = CreateWindowW(L"STATIC", L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, nullptr, nullptr);
        Check(hWindow && SetTimer(hWindow, 1, kProgressMilliseconds, nullptr) ? S_OK : E_FAIL,
              "no window could be made");
        Play(argv[argc - 1], !bAudio, hWindow);
        CoUninitialize();
        return 0;
    }
    catch (const Failure& failure)
    {
        std::fprintf(stderr, "error: %s (0x%08lX)\n", failure.szWhat, static_cast<unsigned long>(failure.hr));
        return 1;
    }
}
