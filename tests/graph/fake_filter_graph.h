/*
 * Gives each test an empty platform graph manager and helpers to fill it: Add puts in a fake
 * filter, Link joins two of them and FilterNames reads back what the graph holds. Raw pointers go
 * in and out, because the graph's own references keep the fakes alive; such a pointer holds only
 * while its filter is in the graph.
 */
#pragma once

#include "graph/enumeration.h"
#include "tests/support/fake_filter.h"
#include "tests/support/media_types.h"

#include <gmock/gmock.h>

// A real graph manager for filters that a test puts together.
class FakeFilterGraph : public testing::Test
{
protected:
    void SetUp() override { ASSERT_EQ(pGraph.CoCreateInstance(CLSID_FilterGraph), S_OK); }

    // Only the graph holds it.
    FakeFilter* Add(LPCWSTR wszName, REFCLSID clsid = GUID_NULL)
    {
        const CComPtr<FakeFilter> pFilter = new FakeFilter(clsid);
        EXPECT_EQ(pGraph->AddFilter(pFilter, wszName), S_OK);
        return pFilter;
    }

    // Gives each filter a further pin and connects the two. Answers the output.
    IPin* Link(FakeFilter* pUpstream, FakeFilter* pDownstream, const CMediaType& type)
    {
        IPin* pOutput = pUpstream->AddOutput(L"Out", {type});
        // With no type given, the two pins settle it between them.
        EXPECT_EQ(pGraph->ConnectDirect(pOutput, pDownstream->AddInput(L"In"), nullptr), S_OK);
        return pOutput;
    }

    std::vector<std::wstring> FilterNames() const
    {
        std::vector<std::wstring> names;
        for (IBaseFilter* pFilter : FiltersOf(pGraph))
        {
            FILTER_INFO info = {};
            EXPECT_EQ(pFilter->QueryFilterInfo(&info), S_OK);
            // QueryFilterInfo adds a reference to the graph it reports. Without this release the
            // graph would outlive the test.
            info.pGraph->Release();
            names.push_back(info.achName);
        }
        return names;
    }

    static constexpr CLSID kClass = {0x5B1E70C4, 0x2D93, 0x4A6F, {0x8E, 0x17, 0xC0, 0x4B, 0x9A, 0x62, 0xD5, 0x3F}};
    static constexpr CLSID kOtherClass = {0xE4A9D318, 0x70B5, 0x4C2E, {0xA1, 0x6C, 0x38, 0xF7, 0x0D, 0x94, 0x2B, 0x85}};

    const CMediaType video = VideoType(MEDIASUBTYPE_YUY2, 8, -6);
    const CMediaType audio = PcmType();
    CComPtr<IGraphBuilder> pGraph;
};
