/*
 * Tests how a renderer's position object answers seeking calls. Requests go through the renderer's
 * input pin to the connected output pin, here a mock that records them, and fail when there is
 * nobody to ask. The current position is the exception: once a sample time has been registered it
 * is worked out from that sample and its segment, until it is reset.
 */
#include "base/pos_pass_thru.h"
#include "tests/support/fake_filter.h"
#include "tests/support/media_types.h"

#include <gmock/gmock.h>

using testing::_;
using testing::DoAll;
using testing::Return;
using testing::SetArgPointee;

namespace
{

#define MOCK_COM_METHOD(name, arguments) MOCK_METHOD(HRESULT, name, arguments, (override))

// An output pin that also plays the part of a seekable source, so that the tests can see which
// calls arrive upstream.
class SeekingPin : public FakeOutputPin, public IMediaSeeking
{
public:
    using FakeOutputPin::FakeOutputPin;

    DECLARE_IUNKNOWN
    STDMETHODIMP NonDelegatingQueryInterface(REFIID riid, void** ppv) override
    {
        // IMediaSeeking has to be added here, or a query on the connected pin would not find the
        // mocked methods.
        return riid == IID_IMediaSeeking ? GetInterface<IMediaSeeking>(this, ppv)
                                         : FakeOutputPin::NonDelegatingQueryInterface(riid, ppv);
    }

    MOCK_COM_METHOD(GetCapabilities, (DWORD*));
    MOCK_COM_METHOD(CheckCapabilities, (DWORD*));
    MOCK_COM_METHOD(IsFormatSupported, (const GUID*));
    MOCK_COM_METHOD(QueryPreferredFormat, (GUID*));
    MOCK_COM_METHOD(GetTimeFormat, (GUID*));
    MOCK_COM_METHOD(IsUsingTimeFormat, (const GUID*));
    MOCK_COM_METHOD(SetTimeFormat, (const GUID*));
    MOCK_COM_METHOD(GetDuration, (LONGLONG*));
    MOCK_COM_METHOD(GetStopPosition, (LONGLONG*));
    MOCK_COM_METHOD(GetCurrentPosition, (LONGLONG*));
    MOCK_COM_METHOD(ConvertTimeFormat, (LONGLONG*, const GUID*, LONGLONG, const GUID*));
    MOCK_COM_METHOD(SetPositions, (LONGLONG*, DWORD, LONGLONG*, DWORD));
    MOCK_COM_METHOD(GetPositions, (LONGLONG*, LONGLONG*));
    MOCK_COM_METHOD(GetAvailable, (LONGLONG*, LONGLONG*));
    MOCK_COM_METHOD(SetRate, (double));
    MOCK_COM_METHOD(GetRate, (double*));
    MOCK_COM_METHOD(GetPreroll, (LONGLONG*));
};

class PosPassThru : public testing::Test
{
protected:
    void SetUp() override { ASSERT_EQ(pOut->Connect(pIn, nullptr), S_OK); }
    // The results are ignored because a test may have disconnected a pin already. Stopping still
    // goes first, since an active filter refuses to disconnect.
    ~PosPassThru() override
    {
        (void)pSource->Stop();
        (void)pOut->Disconnect();
        (void)pIn->Disconnect();
    }

    const CComPtr<FakeFilter> pSource = new FakeFilter, pRenderer = new FakeFilter;
    // The strict mock fails a test on any seeking call that it did not announce.
    SeekingPin* const pOut = pSource->AddPin<testing::StrictMock<SeekingPin>>(L"Out", std::vector{PcmType()});
    FakeInputPin* const pIn = pRenderer->AddInput(L"In");
    // Refers to the input pin, so it is declared after the pin and destroyed before the filters.
    CRendererPosPassThru passThru{pRenderer->GetOwner(), *pIn};
    LONGLONG position = 0;
};

} // namespace

TEST_F(PosPassThru, AsksThePinUpstreamWhileThereIsOneThatCan)
{
    LONGLONG stop = 0;
    // The caller's own pointers must arrive unchanged. S_FALSE is returned because it would be
    // lost if the result were flattened to S_OK.
    EXPECT_CALL(*pOut, SetPositions(&position, AM_SEEKING_AbsolutePositioning, &stop, AM_SEEKING_NoPositioning))
        .WillOnce(Return(S_FALSE));
    EXPECT_EQ(passThru.SetPositions(&position, AM_SEEKING_AbsolutePositioning, &stop, AM_SEEKING_NoPositioning),
              S_FALSE);

    REFTIME duration = 0;
    // get_Duration belongs to IMediaPosition, which the mock pin does not add, so there is nobody
    // to ask even though IMediaSeeking is there.
    EXPECT_EQ(passThru.get_Duration(&duration), E_NOTIMPL);
    ASSERT_EQ(pIn->Disconnect(), S_OK);
    EXPECT_EQ(passThru.GetDuration(&position), E_NOTIMPL);
}

TEST_F(PosPassThru, TheCurrentPositionIsTheLastSamplesUntilItIsReset)
{
    CComPtr<IMediaSample> pSample;
    ASSERT_EQ(pSource->Pause(), S_OK);
    ASSERT_EQ(pOut->GetDeliveryBuffer(&pSample), S_OK);
    // The sample has no time yet, so there is nothing to register.
    EXPECT_EQ(passThru.RegisterMediaTime(pSample), VFW_E_SAMPLE_TIME_NOT_SET);

    REFERENCE_TIME tStart = 30, tStop = 40;
    ASSERT_EQ(pOut->DeliverNewSegment(1000, 2000, 2.0), S_OK);
    ASSERT_EQ(pSample->SetTime(&tStart, &tStop), S_OK);
    EXPECT_EQ(passThru.RegisterMediaTime(pSample), S_OK);
    // The sample's start is scaled by the rate and added to the segment's start: 1000 + 30 * 2.0 =
    // 1060. That is a media time, and the null target format asks for the pin's current one.
    EXPECT_CALL(*pOut, ConvertTimeFormat(_, nullptr, 1060, testing::Pointee(TIME_FORMAT_MEDIA_TIME)))
        .WillOnce(DoAll(SetArgPointee<0>(5), Return(S_OK)));
    EXPECT_EQ(passThru.GetCurrentPosition(&position), S_OK);
    EXPECT_EQ(position, 5);

    passThru.ResetMediaTime();
    // With the registered time gone, the question goes upstream again.
    EXPECT_CALL(*pOut, GetCurrentPosition(_)).WillOnce(DoAll(SetArgPointee<0>(9), Return(S_OK)));
    EXPECT_EQ(passThru.GetCurrentPosition(&position), S_OK);
    EXPECT_EQ(position, 9);
}
