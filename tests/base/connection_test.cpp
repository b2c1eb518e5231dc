#include "tests/support/fake_filter.h"
#include "tests/support/media_types.h"

#include <gtest/gtest.h>

TEST(Connection, TakesTheFirstTypeThatBothPinsAccept)
{
    const CComPtr<FakeFilter> pSource = new FakeFilter, pTarget = new FakeFilter;
    IPin* pOut = pSource->AddOutput(L"Out", {PcmType(), VideoType(MEDIASUBTYPE_YUY2, 4, 4)});
    FakeInputPin* pIn = pTarget->AddInput(L"In", {BareType(MEDIATYPE_Video)});

    ASSERT_EQ(pOut->Connect(pIn, nullptr), S_OK);
    EXPECT_EQ(pIn->CurrentMediaType().subtype, MEDIASUBTYPE_YUY2);
    EXPECT_EQ(pOut->Disconnect(), S_OK);
    EXPECT_EQ(pIn->Disconnect(), S_OK);
}
