/*
 * Drives the connection rules between an output pin and an input pin of two fake filters: which
 * media type wins, which allocator is used, when changes are refused, and what delivery does
 * afterwards. Connection builds the two filters with one pin apiece and takes them down again by
 * stopping first and disconnecting second. Streaming builds on it by connecting the pins, starting
 * the receiver before the sender and fetching one sample, so its tests begin with data ready to
 * deliver.
 */
#include "tests/support/fake_filter.h"
#include "tests/support/media_types.h"
#include "tests/support/references.h"

#include <gtest/gtest.h>

namespace
{

class ChoosyInputPin : public FakeInputPin
{
public:
    using FakeInputPin::FakeInputPin;

    // Position 0 gives the preferred type if one is set, and everything else ends the list.
    // Without a preference the input pin proposes nothing, so the choice falls to the types the
    // output pin offers.
    HRESULT GetMediaType(int position, CMediaType* pType) override
    {
        return position == 0 && preferred ? pType->Set(*preferred) : VFW_S_NO_MORE_ITEMS;
    }

    STDMETHODIMP NotifyAllocator(IMemAllocator* pAllocator, BOOL bReadOnly) override
    {
        // The counter falls on every call, also below zero, where it still means acceptance. With
        // 2 the first two calls are refused and the third reaches the base class.
        return allocatorsToRefuse-- > 0 ? VFW_E_NO_ALLOCATOR : FakeInputPin::NotifyAllocator(pAllocator, bReadOnly);
    }

    std::optional<CMediaType> preferred;
    int allocatorsToRefuse = 0;
};

class Connection : public testing::Test
{
protected:
    // Stopping has to come first, because a pin refuses to disconnect while its filter is active.
    // The members of a derived fixture are already destroyed here, so Streaming has released its
    // sample by now.
    ~Connection() override
    {
        for (IBaseFilter* pFilter : {pSource.Get(), pTarget.Get()})
            EXPECT_EQ(pFilter->Stop(), S_OK);
        Disconnect();
    }

    void Disconnect()
    {
        // Each pin keeps its own half of the connection, so both need the call. A pin that is
        // already unconnected answers S_FALSE, which passes as success, so tests may disconnect by
        // themselves.
        EXPECT_HRESULT_SUCCEEDED(pOut->Disconnect());
        EXPECT_HRESULT_SUCCEEDED(pIn->Disconnect());
    }

    void ExpectUnconnected()
    {
        for (IPin* pPin : std::initializer_list<IPin*>{pOut, pIn})
        {
            CComPtr<IPin> pPeer;
            CMediaType type;
            EXPECT_EQ(pPin->ConnectedTo(&pPeer), VFW_E_NOT_CONNECTED);
            EXPECT_EQ(pPin->ConnectionMediaType(&type), VFW_E_NOT_CONNECTED);
            // A failed query must still leave the caller with an empty type.
            EXPECT_EQ(type.majortype, GUID_NULL);
        }
    }

    const CMediaType yuy2 = VideoType(MEDIASUBTYPE_YUY2, 4, 4);
    const CMediaType rgb32 = VideoType(MEDIASUBTYPE_RGB32, 4, 4);
    // The filters are declared before the pins because members are initialised in declaration
    // order and the pins are made from them. The pins are plain pointers that hold no reference.
    const CComPtr<FakeFilter> pSource = new FakeFilter, pTarget = new FakeFilter;
    // The order matters: the input pin takes video, so the PCM type is passed over and YUY2
    // becomes the first common type, ahead of RGB32.
    FakeOutputPin* const pOut = pSource->AddOutput(L"Out", {PcmType(), yuy2, rgb32});
    ChoosyInputPin* const pIn = pTarget->AddPin<ChoosyInputPin>(L"In", std::vector{BareType(MEDIATYPE_Video)});
};

class Streaming : public Connection
{
protected:
    // The receiver is paused before the sender runs so that it can take samples. The buffer comes
    // last because the allocator hands out none until it is committed.
    void SetUp() override
    {
        ASSERT_EQ(pOut->Connect(pIn, nullptr), S_OK);
        ASSERT_EQ(pTarget->Pause(), S_OK);
        ASSERT_EQ(pSource->Run(0), S_OK);
        ASSERT_EQ(pOut->GetDeliveryBuffer(&pSample), S_OK);
    }

    CComPtr<IMediaSample> pSample;
};

} // namespace

TEST_F(Connection, WithoutATypeTakesTheFirstThatBothPinsAccept)
{
    ASSERT_EQ(pOut->Connect(pIn, nullptr), S_OK);
    EXPECT_EQ(pIn->CurrentMediaType().subtype, MEDIASUBTYPE_YUY2);
    EXPECT_EQ(pIn->GetConnected().Get(), pOut);
    EXPECT_EQ(pOut->GetConnected().Get(), pIn);
    EXPECT_EQ(pOut->Connect(pIn, nullptr), VFW_E_ALREADY_CONNECTED);

    Disconnect();
    ExpectUnconnected();
    EXPECT_EQ(pOut->Disconnect(), S_FALSE);

    // RGB32 stands behind YUY2 in the output pin's list, so getting it shows that the input pin's
    // own proposal was tried earlier.
    pIn->preferred = rgb32;
    ASSERT_EQ(pOut->Connect(pIn, nullptr), S_OK);
    EXPECT_EQ(pOut->CurrentMediaType().subtype, MEDIASUBTYPE_RGB32) << "the receiver's types come first";
}

TEST_F(Connection, WithAPartialTypeFillsInWhatIsLeftOpen)
{
    // This is the one offered type that fits the third pattern below, which asks for
    // FORMAT_VideoInfo2.
    pOut->offered.push_back(VideoType(MEDIASUBTYPE_RGB24, 4, 4, 0, true));
    CMediaType anySubtype = BareType(MEDIATYPE_Video);
    anySubtype.formattype = FORMAT_VideoInfo2;
    // A GUID_NULL field in a pattern matches anything. Video alone therefore yields YUY2, the
    // first video type offered, while a null major type with subtype RGB32 skips YUY2.
    const std::pair<CMediaType, GUID> cases[] = {{BareType(MEDIATYPE_Video), MEDIASUBTYPE_YUY2},
                                                 {BareType(GUID_NULL, MEDIASUBTYPE_RGB32), MEDIASUBTYPE_RGB32},
                                                 {anySubtype, MEDIASUBTYPE_RGB24}};
    for (const auto& [pattern, subtype] : cases)
    {
        EXPECT_EQ(pOut->Connect(pIn, &pattern), S_OK);
        EXPECT_EQ(pIn->CurrentMediaType().subtype, subtype);
        // The agreed type must be a complete one with a format block, not the pattern that was
        // passed in.
        EXPECT_TRUE(ReadVideoFormat(pIn->CurrentMediaType()));
        Disconnect();
    }

    const CMediaType anyAudio = BareType(MEDIATYPE_Audio);
    EXPECT_EQ(pOut->Connect(pIn, &anyAudio), VFW_E_NO_ACCEPTABLE_TYPES);
    ExpectUnconnected();
}

TEST_F(Connection, WithAFullTypeTriesNoOther)
{
    for (const CMediaType& refusedByOne : {PcmType(), VideoType(MEDIASUBTYPE_YV12, 4, 4)})
    {
        EXPECT_EQ(pOut->Connect(pIn, &refusedByOne), VFW_E_TYPE_NOT_ACCEPTED);
        ExpectUnconnected();
    }

    // A full type need not be in the output pin's list: that list has RGB32 at 4 by 4, yet 32 by 2
    // is agreed, and the width read back proves that the given type was used.
    const CMediaType notOffered = VideoType(MEDIASUBTYPE_RGB32, 32, 2);
    ASSERT_EQ(pOut->Connect(pIn, &notOffered), S_OK);
    CMediaType agreed;
    ASSERT_EQ(pIn->ConnectionMediaType(&agreed), S_OK);
    EXPECT_EQ(ReadVideoFormat(agreed).value().bitmap.biWidth, 32);
}

TEST_F(Connection, ChangesOnlyWhileStopped)
{
    // One active filter is enough to block a connection, so each is paused in turn while the other
    // stays stopped.
    for (IBaseFilter* pFilter : {pSource.Get(), pTarget.Get()})
    {
        ASSERT_EQ(pFilter->Pause(), S_OK);
        EXPECT_EQ(pOut->Connect(pIn, nullptr), VFW_E_NOT_STOPPED);
        ExpectUnconnected();
        ASSERT_EQ(pFilter->Stop(), S_OK);
    }
    ASSERT_EQ(pOut->Connect(pIn, nullptr), S_OK);
    ASSERT_EQ(pSource->Pause(), S_OK);
    EXPECT_EQ(pOut->Disconnect(), VFW_E_NOT_STOPPED);
    EXPECT_TRUE(pOut->IsConnected());
}

TEST_F(Connection, ARefusedPinLeavesTheExistingOneAlone)
{
    ASSERT_EQ(pOut->Connect(pIn, nullptr), S_OK);
    FakeOutputPin* pSecond = pSource->AddOutput(L"Second", {rgb32});
    EXPECT_EQ(pSecond->Connect(pIn, nullptr), VFW_E_ALREADY_CONNECTED);
    // pOut is connected as well, yet the wrong direction is what gets reported.
    EXPECT_EQ(pSecond->Connect(pOut, nullptr), VFW_E_INVALID_DIRECTION);
    EXPECT_FALSE(pSecond->IsConnected());
    EXPECT_EQ(pIn->GetConnected().Get(), pOut);
}

TEST_F(Connection, FallsBackToItsOwnAllocatorAndIsUndoneWithoutOne)
{
    CComPtr<IMemAllocator> pOffered, pAgreed;
    ASSERT_EQ(pIn->GetAllocator(&pOffered), S_OK);
    ASSERT_EQ(pOut->Connect(pIn, &yuy2), S_OK);
    EXPECT_EQ(pOut->Allocator(), pOffered.Get());
    Disconnect();
    // After the disconnect neither pin may keep the allocator, which leaves pOffered as its sole
    // holder.
    EXPECT_EQ(ReferencesOf(pOffered), 1u);

    // Two refusals use up both candidates, the receiver's allocator and the output pin's own, so
    // the half-made connection has to be undone on both sides.
    pIn->allocatorsToRefuse = 2;
    EXPECT_EQ(pOut->Connect(pIn, &yuy2), VFW_E_NO_ALLOCATOR);
    ExpectUnconnected();

    // One refusal rules out just the receiver's allocator, and the output pin's own is agreed
    // instead.
    pIn->allocatorsToRefuse = 1;
    ASSERT_EQ(pIn->GetAllocator(&pOffered), S_OK);
    ASSERT_EQ(pOut->Connect(pIn, &yuy2), S_OK);
    ASSERT_EQ(pIn->GetAllocator(&pAgreed), S_OK);
    EXPECT_NE(pAgreed.Get(), pOffered.Get());
    EXPECT_EQ(pAgreed.Get(), pOut->Allocator());
}

TEST_F(Connection, AFilterWhosePinCannotStartStaysStopped)
{
    ASSERT_EQ(pOut->Connect(pIn, nullptr), S_OK);
    FakeOutputPin* pEmpty = pSource->AddOutput(L"Empty", {yuy2});
    IPin* pOtherIn = pTarget->AddInput(L"Other");
    // With no buffers this pin can connect but cannot start, which makes the whole filter fail to
    // run.
    pEmpty->bufferCount = 0;
    ASSERT_EQ(pEmpty->Connect(pOtherIn, nullptr), S_OK);

    CComPtr<IMediaSample> pSample;
    EXPECT_HRESULT_FAILED(pSource->Run(0));
    EXPECT_TRUE(pSource->IsStopped());
    // The healthy pin must not be left committed when its neighbour fails.
    EXPECT_EQ(pOut->GetDeliveryBuffer(&pSample), VFW_E_NOT_COMMITTED);
    // The fixture disconnects just its own two pins, so this extra pair is undone here.
    EXPECT_EQ(pEmpty->Disconnect(), S_OK);
    EXPECT_EQ(pOtherIn->Disconnect(), S_OK);
}

TEST_F(Streaming, SamplesAreRefusedWhileFlushingOrStopped)
{
    IMediaSample* samples[] = {pSample, pSample};
    // Starting from -1 shows that the count is written even when no sample is taken.
    LONG processed = -1;
    EXPECT_EQ(pOut->DeliverBeginFlush(), S_OK);
    EXPECT_EQ(pIn->ReceiveMultiple(samples, 2, &processed), S_FALSE);
    EXPECT_EQ(processed, 0);
    EXPECT_EQ(pOut->DeliverEndFlush(), S_OK);
    EXPECT_EQ(pIn->ReceiveMultiple(samples, 2, &processed), S_OK);
    EXPECT_EQ(processed, 2);

    // The flush is left open on purpose: stopping and pausing the receiver must clear it without
    // DeliverEndFlush.
    EXPECT_EQ(pOut->DeliverBeginFlush(), S_OK);
    EXPECT_EQ(pTarget->Stop(), S_OK);
    EXPECT_EQ(pOut->Deliver(pSample), VFW_E_WRONG_STATE);
    EXPECT_EQ(pOut->GetDeliveryBuffer(&samples[0], nullptr, nullptr, AM_GBF_NOWAIT), VFW_E_NOT_COMMITTED);
    EXPECT_EQ(pTarget->Pause(), S_OK);
    EXPECT_EQ(pOut->Deliver(pSample), S_OK) << "stopping ends a flush";
}

TEST_F(Streaming, AnUnacceptableTypeAbortsPlaybackUntilAFlush)
{
    CComPtr<IGraphBuilder> pGraph;
    ASSERT_EQ(pGraph.CoCreateInstance(CLSID_FilterGraph), S_OK);
    ASSERT_EQ(pTarget->JoinFilterGraph(pGraph, L"Target"), S_OK);

    CMediaType acceptable = rgb32, unacceptable = PcmType();
    ASSERT_EQ(pSample->SetMediaType(&acceptable), S_OK);
    EXPECT_EQ(pOut->Deliver(pSample), S_OK);
    ASSERT_EQ(pSample->SetMediaType(&unacceptable), S_OK);
    EXPECT_EQ(pOut->Deliver(pSample), VFW_E_INVALIDMEDIATYPE);
    // The sample is ordinary again, so the refusal that follows comes from the error the input pin
    // remembers.
    ASSERT_EQ(pSample->SetMediaType(nullptr), S_OK);
    EXPECT_EQ(pOut->Deliver(pSample), VFW_E_RUNTIME_ERROR);

    long code = 0;
    LONG_PTR param1 = 0, param2 = 0;
    EXPECT_EQ(QueryAs<IMediaEvent>(pGraph)->GetEvent(&code, &param1, &param2, 0), S_OK);
    EXPECT_EQ(code, EC_ERRORABORT);
    EXPECT_EQ(ReferencesOf(pGraph), 1u) << "a filter holds no reference on its graph";
    // The filter's pointer to the graph is not counted, so it has to leave before pGraph goes out
    // of scope.
    EXPECT_EQ(pTarget->JoinFilterGraph(nullptr, nullptr), S_OK);

    EXPECT_EQ(pOut->DeliverBeginFlush(), S_OK);
    EXPECT_EQ(pOut->DeliverEndFlush(), S_OK);
    EXPECT_EQ(pOut->Deliver(pSample), S_OK);
}
