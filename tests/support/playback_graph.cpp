/*
 * Builds a filter graph that ends in a recording renderer, and drives it through the graph
 * manager's own interfaces. The constructor must succeed before anything else works, then
 * ConnectFile joins a source to the renderer, and state changes go through Settle.
 */
#include "tests/support/playback_graph.h"

#include "tests/support/waiting.h"

#include <gtest/gtest.h>

PlaybackGraph::PlaybackGraph(RendererOptions options) : pRenderer(new RecordingRenderer(std::move(options)))
{
    if (FAILED(pGraph.CoCreateInstance(CLSID_FilterGraph)))
        throw std::runtime_error("there is no graph manager");
    pControl = QueryAs<IMediaControl>(pGraph);
    EXPECT_HRESULT_SUCCEEDED(pGraph->AddFilter(pRenderer, L"Renderer"));
}

HRESULT PlaybackGraph::ConnectFile(const std::wstring& path)
{
    CComPtr<IBaseFilter> pSource;
    RETURN_IF_FAILED(pGraph->AddSourceFilter(path.c_str(), L"Source", &pSource));
    // Connect may put further filters, such as a splitter, between the two pins.
    return pGraph->Connect(FirstPinOf(pSource), pRenderer->Input());
}

HRESULT PlaybackGraph::Seek(REFERENCE_TIME tPosition)
{
    return QueryAs<IMediaSeeking>(pGraph)->SetPositions(&tPosition, AM_SEEKING_AbsolutePositioning, nullptr,
                                                        AM_SEEKING_NoPositioning);
}

std::vector<long> PlaybackGraph::TakeEvents()
{
    const auto pEvents = QueryAs<IMediaEvent>(pGraph);
    std::vector<long> codes;
    long code;
    LONG_PTR param1, param2;
    // A timeout of zero makes GetEvent fail at once when the queue is empty, which ends the loop.
    while (pEvents->GetEvent(&code, &param1, &param2, 0) == S_OK)
    {
        codes.push_back(code);
        (void)pEvents->FreeEventParams(code, param1, param2);
    }
    return codes;
}

HRESULT PlaybackGraph::Settle(HRESULT hrChange)
{
    RETURN_IF_FAILED(hrChange);
    OAFilterState state;
    const HRESULT hr = pControl->GetState(kTimeLimit, &state);
    // The intermediate state is a success code, so it is turned into a failure that callers
    // checking with FAILED will notice.
    return hr == VFW_S_STATE_INTERMEDIATE ? VFW_E_TIMEOUT : hr;
}

CComPtr<IPin> FirstPinOf(IBaseFilter* pFilter)
{
    CComPtr<IEnumPins> pPins;
    CComPtr<IPin> pPin;
    if (SUCCEEDED(pFilter->EnumPins(&pPins)))
        (void)pPins->Next(1, &pPin, nullptr);
    return pPin;
}
