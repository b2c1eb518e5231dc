// What the seeking methods answer. The filter is stopped unless a test runs it, so only a seek moves the position.
#include "tests/filter/filter_fixture.h"
#include "tests/support/fake_filter.h"

namespace
{

constexpr REFERENCE_TIME kSecond = kUnitsPerSecond;
constexpr DWORD kNone = AM_SEEKING_NoPositioning;
constexpr DWORD kAbsolute = AM_SEEKING_AbsolutePositioning;
constexpr DWORD kRelative = AM_SEEKING_RelativePositioning;
constexpr DWORD kIncremental = AM_SEEKING_IncrementalPositioning;

class Seeking : public FilterTest
{
protected:
    HRESULT Set(LONGLONG current, DWORD dwCurrentFlags, LONGLONG stop = 0, DWORD dwStopFlags = kNone)
    {
        // The parameters are copies, so times written back are lost here. A test that wants them
        // calls SetPositions itself.
        return pFilter->SetPositions(&current, dwCurrentFlags, &stop, dwStopFlags);
    }

    std::pair<LONGLONG, LONGLONG> Positions() const
    {
        std::pair<LONGLONG, LONGLONG> positions = {-1, -1};
        // The first value is the progress from the start of the play range, the second the range's
        // stop.
        EXPECT_EQ(pFilter->GetPositions(&positions.first, &positions.second), S_OK);
        return positions;
    }
};

TEST_F(Seeking, CapabilitiesAreCutToThoseItHas)
{
    DWORD dwHas = 0;
    EXPECT_EQ(pFilter->GetCapabilities(&dwHas), S_OK);
    // 0xBF is 0xFF without 0x40, the one bit among the low eight that the filter does not claim.
    EXPECT_EQ(dwHas, 0xBFu);

    // Asked, answer, what is left. Of 0x41 only 1 remains, which gives S_FALSE. Of 0x40 nothing
    // remains and the check fails. 3 is covered completely.
    const std::tuple<DWORD, HRESULT, DWORD> cases[] = {{0x40, E_FAIL, 0}, {0x41, S_FALSE, 1}, {3, S_OK, 3}};
    for (auto [dwAsked, hr, dwLeft] : cases)
    {
        EXPECT_EQ(pFilter->CheckCapabilities(&dwAsked), hr);
        EXPECT_EQ(dwAsked, dwLeft);
    }
}

TEST_F(Seeking, KnowsOnlyMediaTimeAndTheNormalRate)
{
    GUID format = {};
    double rate = 0;
    LONGLONG t = -1;
    ASSERT_EQ(Open(kRawClip), S_OK);
    EXPECT_TRUE(pFilter->GetTimeFormat(&format) == S_OK && format == TIME_FORMAT_MEDIA_TIME);
    EXPECT_TRUE(pFilter->GetRate(&rate) == S_OK && rate == 1);
    EXPECT_TRUE(pFilter->GetStopPosition(&t) == S_OK && t == 0);
    EXPECT_TRUE(pFilter->GetDuration(&t) == S_OK && t == kRawClip.Duration());
    // Even the rate that is already in force is refused.
    EXPECT_EQ(pFilter->SetRate(1), E_FAIL);
    EXPECT_EQ(pFilter->IsUsingTimeFormat(&TIME_FORMAT_MEDIA_TIME), S_OK);
    EXPECT_EQ(pFilter->IsFormatSupported(&TIME_FORMAT_FRAME), S_FALSE);
    EXPECT_EQ(pFilter->SetTimeFormat(&TIME_FORMAT_FRAME), E_INVALIDARG);
    EXPECT_EQ(pFilter->SetTimeFormat(&TIME_FORMAT_MEDIA_TIME), S_OK);

    ASSERT_EQ(pFilter->Pause(), S_OK);
    // A format that was accepted a moment ago is refused now, because it can be set only while the
    // filter is stopped.
    EXPECT_EQ(pFilter->SetTimeFormat(&TIME_FORMAT_MEDIA_TIME), VFW_E_WRONG_STATE);
    EXPECT_EQ(pFilter->Stop(), S_OK);
}

TEST_F(Seeking, MissingPointersAreRefused)
{
    LONGLONG t = 0;
    // For SetPositions a NULL is an error when the flags beside it ask for a position. The
    // position without such a flag may be NULL, as SeekingPin below passes it.
    EXPECT_THAT((std::vector{pFilter->GetCapabilities(nullptr), pFilter->CheckCapabilities(nullptr),
                             pFilter->IsFormatSupported(nullptr), pFilter->QueryPreferredFormat(nullptr),
                             pFilter->SetTimeFormat(nullptr), pFilter->GetDuration(nullptr),
                             pFilter->GetCurrentPosition(nullptr), pFilter->GetPositions(&t, nullptr),
                             pFilter->GetPositions(nullptr, &t), pFilter->GetRate(nullptr),
                             pFilter->SetPositions(nullptr, kAbsolute, &t, kNone),
                             pFilter->SetPositions(&t, kNone, nullptr, kRelative)}),
                testing::Each(E_POINTER));
    // The exception: this getter accepts a NULL and reports success.
    EXPECT_EQ(pFilter->GetSeekingOption(nullptr), S_OK);
}

TEST_F(Seeking, WithoutAFileThereIsNowhereToGo)
{
    EXPECT_EQ(pFilter->SeekTo(0), E_FAIL);
    EXPECT_EQ(Set(kSecond, kAbsolute), E_FAIL);
    EXPECT_EQ(Positions(), std::pair(0ll, 0ll));
}

TEST_F(Seeking, PositionsAreResolvedWithinTheRange)
{
    // In seconds, each from the range 2 to 8 and the output time 3. The position read back is the progress.
    struct Case
    {
        int current;
        DWORD dwCurrentFlags;
        int stop;
        DWORD dwStopFlags;
        HRESULT hr;
        // Counted from the start of the range: output time 3 in the range from 2 is progress 1,
        // which is what remains when a seek is refused or changes nothing.
        int progress;
        int rangeStop;
    };
    // Relative 2 gives 3 + 2 = 5, so progress 3. Relative -2 gives 1, before the range, and fails.
    // An incremental current position counts as absolute. An incremental stop is added to the new
    // current position, 4 + 2 = 6, and a relative one to the old stop, 8 - 1 = 7. A stop at 99 is
    // cut to the clip's 10 seconds, and a stop at 5 pulls a current position of 7 back to 5.
    const Case cases[] = {
        {5, kAbsolute, 0, kNone, S_OK, 3, 8},
        {2, kAbsolute, 0, kNone, S_OK, 0, 8},
        {8, kAbsolute, 0, kNone, S_OK, 6, 8},
        {1, kAbsolute, 0, kNone, E_FAIL, 1, 8},
        {9, kAbsolute, 0, kNone, E_FAIL, 1, 8},
        {3, kAbsolute, 0, kNone, S_FALSE, 1, 8},
        {2, kRelative, 0, kNone, S_OK, 3, 8},
        {0, kRelative, 0, kNone, S_FALSE, 1, 8},
        {-2, kRelative, 0, kNone, E_FAIL, 1, 8},
        {5, kIncremental, 0, kNone, S_OK, 3, 8},
        {5, AM_SEEKING_SeekToKeyFrame, 5, AM_SEEKING_Segment, S_FALSE, 1, 8},
        {0, kNone, 6, kAbsolute, S_OK, 1, 6},
        {0, kNone, -1, kRelative, S_OK, 1, 7},
        {4, kAbsolute, 2, kIncremental, S_OK, 2, 6},
        {7, kAbsolute, 5, kAbsolute, S_OK, 3, 5},
        {0, kNone, 99, kAbsolute, S_OK, 1, 10},
        {0, kNone, 1, kAbsolute, E_FAIL, 1, 8},
    };
    ASSERT_EQ(Open(kH264Clip), S_OK);
    for (const Case& test : cases)
    {
        SCOPED_TRACE(&test - cases);
        // Range and position are set afresh, since the case before may have changed either.
        ASSERT_EQ(pFilter->SetPlayRange(2 * kSecond, 8 * kSecond), S_OK);
        // Accepts S_FALSE too, the answer when the position is already at 3 seconds.
        ASSERT_HRESULT_SUCCEEDED(pFilter->SeekTo(3 * kSecond));
        EXPECT_EQ(Set(test.current * kSecond, test.dwCurrentFlags, test.stop * kSecond, test.dwStopFlags), test.hr);
        EXPECT_EQ(Positions(), std::pair(test.progress * kSecond, test.rangeStop * kSecond));
    }
    // Adding this to the current 3 seconds would overflow 64 bits. It has to fail and not wrap to
    // a time before the range.
    EXPECT_EQ(Set(MAXLONGLONG, kRelative), E_FAIL);
    // A single unit past the stop is already outside.
    EXPECT_EQ(Set(8 * kSecond + 1, kAbsolute), E_FAIL);
}

TEST_F(Seeking, ReturnsTheTimesOnRequest)
{
    ASSERT_EQ(Open(kH264Clip), S_OK);
    ASSERT_EQ(pFilter->SeekTo(kSecond), S_OK);
    LONGLONG current = 2 * kSecond, stop = 4 * kSecond;
    EXPECT_EQ(
        pFilter->SetPositions(&current, kRelative | AM_SEEKING_ReturnTime, &stop, kIncremental | AM_SEEKING_ReturnTime),
        S_OK);
    // The current position is 1 + 2 = 3 seconds, and the incremental stop starts from there: 3 + 4
    // = 7. Both replace what the caller passed in.
    EXPECT_EQ(std::pair(current, stop), std::pair(3 * kSecond, 7 * kSecond));
}

// Seeks again from inside each flush.
class SeekingPin : public FakeInputPin
{
public:
    using FakeInputPin::FakeInputPin;

    STDMETHODIMP BeginFlush() override
    {
        // Differs from the target of the outer seek, so an inner seek that was carried out would
        // show in the segment checked at the end.
        LONGLONG t = kSecond;
        // Armed only around the seek under test, so that other flushes do not add results.
        if (bArmed)
            results.push_back(QueryAs<IMediaSeeking>(GetConnected())->SetPositions(&t, kAbsolute, nullptr, kNone));
        return FakeInputPin::BeginFlush();
    }

    bool bArmed = false;
    std::vector<HRESULT> results;
};

TEST_F(Seeking, ASeekFromInsideASeekIsIgnored)
{
    const CComPtr<FakeFilter> pDownstream = new FakeFilter;
    SeekingPin* const pInput = pDownstream->AddPin<SeekingPin>(L"In");
    ASSERT_EQ(pGraph->AddFilter(pDownstream, L"Downstream"), S_OK);
    ASSERT_EQ(Open(kH264Clip), S_OK);
    ASSERT_EQ(pGraph->ConnectDirect(Pin(), pInput, nullptr), S_OK);
    // Paused, so that the seek has to flush the connected pin downstream, which is where the inner
    // seek comes from.
    ASSERT_EQ(Pause(), S_OK);

    pInput->bArmed = true;
    EXPECT_EQ(pFilter->SeekTo(5 * kSecond + 1), S_OK);
    pInput->bArmed = false;
    // Each alone would also accept an empty list. Contains makes sure that there was at least one
    // flush.
    EXPECT_THAT(pInput->results, testing::AllOf(testing::Contains(S_FALSE), testing::Each(S_FALSE)));
    // The extra unit shows that the outer target is kept exactly and is not rounded to a frame.
    EXPECT_EQ(pFilter->GetOutputSegment().tStart, 5 * kSecond + 1);
}

} // namespace
