#pragma once

#include "backspin.h"
#include "tests/support/backspin_dll.h"
#include "tests/support/clips.h"
#include "tests/support/playback_graph.h"

// An application with the built DLL's filter in its graph. The DLL is the first base so that it outlives the graph.
// Use it on the thread that made it, which owns the notify window.
class Host : public BackspinDll, public PlaybackGraph
{
public:
    explicit Host(RendererOptions options = {});
    ~Host();

    HRESULT SetProperty(DWORD id, DWORD dwValue) { return pBackspin->SetProperty(id, &dwValue, nullptr); }

    // Opens the file, and connects the output pin to the renderer.
    HRESULT Open(const std::wstring& path);
    HRESULT Open(const Clip& clip) { return Open(clip.Path()); }

    // The same for the clip's sound.
    HRESULT OpenSound(const Clip& clip);

    CComPtr<IPin> OutputPin() const { return FirstPinOf(pFilter); }
    HRESULT Connect() { return pGraph->ConnectDirect(OutputPin(), pRenderer->Input(), nullptr); }

    REFERENCE_TIME Duration() const;
    REFERENCE_TIME Position() const;

    // How many messages the notify window has had so far.
    int EndMessages();

    // Lets all samples in, runs, and waits for the end of the stream. Answers what came since the last flush or start.
    Recording PlayToEnd();

    CComPtr<IBaseFilter> pFilter;
    CComPtr<IBackspin> pBackspin;

private:
    const HWND m_hWindow;
    int m_endMessages = 0;
};
