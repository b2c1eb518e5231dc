/*
 * Puts a new filter into a playback graph for each test and shortens the usual path: open a clip,
 * connect the filter's pin directly to the renderer, then run until the end arrives. Settings,
 * engine, inner graph and sink are reached through pointers to members, so tests can look behind
 * the interfaces.
 */
#pragma once

#include "filter/source_filter.h"
#include "tests/support/clips.h"
#include "tests/support/playback_graph.h"

#include <gmock/gmock.h>

inline CComPtr<CBackspinSrcFilter> NewFilter()
{
    return static_cast<CBackspinSrcFilter*>(CBackspinSrcFilter::CreateInstance(nullptr, nullptr));
}

// The way to what the filter has no getters for.
struct Inside : CPrivateGraph
{
    // Naming the member through Inside satisfies protected access, yet the pointer has the type of
    // the base that declares it, so it applies to any CPrivateGraph without a cast.
    static GraphSettings& SettingsOf(CPrivateGraph* pFilter) { return pFilter->*&Inside::m_settings; }
    static CReverseEngine& EngineOf(CPrivateGraph* pFilter) { return *(pFilter->*&Inside::m_pEngine); }
    static IGraphBuilder* GraphOf(CPrivateGraph* pFilter) { return pFilter->*&Inside::m_pGraph; }
    static CSinkFilter* SinkOf(CPrivateGraph* pFilter) { return pFilter->*&Inside::m_pSink; }
};

// The filter itself, in a graph whose renderer never blocks unless it is told to hold.
class FilterTest : public testing::Test, public PlaybackGraph
{
protected:
    FilterTest() : PlaybackGraph({.bBlockWhilePaused = false})
    {
        EXPECT_HRESULT_SUCCEEDED(pGraph->AddFilter(pFilter, L"Backspin"));
    }

    // Looked up on each call because SetStreamKind can replace the pin.
    CBackspinOutputPin* Pin() const { return static_cast<CBackspinOutputPin*>(pFilter->GetPin(0)); }
    HRESULT Open(const Clip& clip) { return pFilter->Open(clip.Path().c_str(), 0); }
    HRESULT Connect() { return pGraph->ConnectDirect(Pin(), pRenderer->Input(), nullptr); }

    FILTER_STATE State() const
    {
        FILTER_STATE state = {};
        EXPECT_EQ(pFilter->GetState(0, &state), S_OK);
        return state;
    }

    Recording PlayToEnd()
    {
        pRenderer->LetAllIn();
        EXPECT_TRUE(SUCCEEDED(PlaybackGraph::Run()) && pRenderer->WaitForEnd());
        return pRenderer->Latest();
    }

    // Initialised after the PlaybackGraph base and before the constructor body, which hands it to
    // the graph.
    const CComPtr<CBackspinSrcFilter> pFilter = NewFilter();
};
