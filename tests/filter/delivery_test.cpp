// The output pin's buffers and what it sends downstream. Most tests stand in for the engine's output thread.
#include "base/allocator.h"
#include "graph/enumeration.h"
#include "tests/filter/filter_fixture.h"
#include "tests/support/media_types.h"
#include "tests/support/recording_callback.h"
#include "tests/support/reverse_checks.h"
#include "tests/support/shortage.h"
#include "tests/support/waiting.h"

using namespace testing;

namespace
{

// YUY2 takes two bytes a pixel, so this is 9216 bytes.
constexpr LONG kPictureSize = 96 * 48 * 2;

class Delivery : public FilterTest
{
protected:
    // The allocator is fetched from the renderer's side of the connection, so that tests can ask
    // directly whether its buffer is free.
    void SetUp() override
    {
        ASSERT_EQ(Open(kH264Clip), S_OK);
        ASSERT_EQ(Connect(), S_OK);
        ASSERT_EQ(pRenderer->Input()->GetAllocator(&pAllocator), S_OK);
    }

    // The renderer goes first: once stopped it does not keep a delivery waiting, which the
    // filter's own stop would have to wait for.
    void TearDown() override
    {
        (void)pRenderer->Stop();
        (void)pFilter->Stop();
    }

    void ActivateWithoutThreads()
    {
        ASSERT_EQ(pRenderer->Pause(), S_OK);
        // The qualified call goes past the filter's own Pause, so the pins become active without
        // the engine's threads, and the test can take their place.
        ASSERT_EQ(pFilter->CBaseFilter::Pause(), S_OK);
    }

    // The local reference ends with the call, but the filter keeps the buffer as its current one
    // until it is delivered or discarded.
    HRESULT Take(const AM_MEDIA_TYPE* pDecodedType = nullptr)
    {
        CComPtr<IMediaSample> pSample;
        return pFilter->GetVideoDeliveryBuffer(&pSample, pDecodedType != nullptr, pDecodedType, &layout);
    }

    // Takes a buffer and delivers it with the fixed times 4.0 to 4.04 s. The count read beforehand
    // is the index of the new sample, and at() throws if none arrived.
    RecordedSample Send(const AM_MEDIA_TYPE* pDecodedType = nullptr, bool bDiscontinuity = false)
    {
        const size_t before = pRenderer->Everything().sampleCount;
        EXPECT_EQ(Take(pDecodedType), S_OK);
        pFilter->DeliverVideoSample(40'000'000, 40'400'000, bDiscontinuity, kPictureSize);
        return pRenderer->Everything().samples.at(before);
    }

    // Does not wait: while the buffer is out the answer is VFW_E_TIMEOUT. One that is obtained
    // goes back as the function returns.
    HRESULT TryBuffer()
    {
        CComPtr<IMediaSample> pSample;
        return pAllocator->GetBuffer(&pSample, nullptr, nullptr, AM_GBF_NOWAIT);
    }

    CComPtr<IMemAllocator> pAllocator;
    PictureLayout layout;
};

TEST_F(Delivery, StampsCountFromTheSegmentThatComesFirst)
{
    ASSERT_EQ(pFilter->SeekTo(30'000'000), S_OK);
    ActivateWithoutThreads();
    // Activation alone sends no segment; it goes out ahead of the first sample.
    EXPECT_THAT(pRenderer->Latest().segments, IsEmpty());

    const RecordedSample first = Send();
    EXPECT_THAT(pRenderer->Latest().segments, ElementsAre(FieldsAre(30'000'000, kH264Clip.Duration(), 1.0)));
    // The sample's 4.0 s less the segment's start of 3.0 s gives a stamp of 1.0 s, while the media
    // time stays at 4.0 s.
    EXPECT_THAT((std::vector{first.tStart, first.tStop, first.tMediaStart, first.tMediaStop}),
                ElementsAre(10'000'000, 10'400'000, 40'000'000, 40'400'000));
    // The first sample after a start is a discontinuity although Send did not ask for one.
    EXPECT_TRUE(first.bDiscontinuity && first.bSyncPoint && !first.bNewType);
    EXPECT_FALSE(Send().bDiscontinuity);
    EXPECT_TRUE(Send(nullptr, true).bDiscontinuity);

    const LONG length = 10;
    ASSERT_EQ(Take(), S_OK);
    EXPECT_EQ(Pin()->DeliverCurrentSample(5, 6, false, false, &length), S_OK);
    const RecordedSample untimed = pRenderer->Latest().samples.back();
    EXPECT_TRUE(untimed.tStop == 0 && untimed.tMediaStop == 0 && !untimed.bSyncPoint && untimed.length == length);
    // The buffer has just gone out and no other was taken, which is what gives E_POINTER. A null
    // length is accepted when a buffer is held, as the test of undelivered buffers shows.
    EXPECT_EQ(Pin()->DeliverCurrentSample(5, 6, true, false, nullptr), E_POINTER);
    EXPECT_THAT(pRenderer->Latest().segments, SizeIs(1));
}

TEST_F(Delivery, AFlushGoesOutOnceAndOpensANewSegment)
{
    pFilter->DeliverBeginFlush(); // Not while stopped.
    ActivateWithoutThreads();
    Send();

    pFilter->DeliverBeginFlush();
    pFilter->DeliverBeginFlush();
    // Neither the call while stopped nor the repeated one got through.
    EXPECT_EQ(pRenderer->Everything().flushes, 1);
    EXPECT_EQ(Take(), E_FAIL);
    pFilter->DeliverEndFlush();

    EXPECT_TRUE(Send().bDiscontinuity);
    EXPECT_THAT(pRenderer->Everything().segments, SizeIs(2));
}

TEST_F(Delivery, ANewPictureAspectChangesTheConnection)
{
    ActivateWithoutThreads();
    Send();
    CMediaType decoded = VideoType(MEDIASUBTYPE_YUY2, 128, 64, 400'000, true);
    FormatBlockAs<VIDEOINFOHEADER2>(decoded)->dwPictAspectRatioX = 16;
    FormatBlockAs<VIDEOINFOHEADER2>(decoded)->dwPictAspectRatioY = 9;

    const RecordedSample changed = Send(&decoded);
    EXPECT_TRUE(changed.bNewType && changed.bDiscontinuity);
    // Both ends of the connection take over the aspect, but the width stays 96, although the
    // decoded picture is 128 wide.
    for (const CMediaType& type : {Pin()->CurrentMediaType(), pRenderer->Input()->CurrentMediaType()})
    {
        const VideoFormat format = ReadVideoFormat(type).value();
        EXPECT_TRUE(format.dwAspectX == 16 && format.dwAspectY == 9 && format.bitmap.biWidth == 96);
    }

    const CMediaType withoutAspect = VideoType(MEDIASUBTYPE_YUY2, 96, 48);
    // Sent in the order written: the aspect already in use, a type that has none, and no type at
    // all. None of them may cause another change.
    for (const RecordedSample& same : {Send(&decoded), Send(&withoutAspect), Send()})
        EXPECT_FALSE(same.bNewType || same.bDiscontinuity);
}

TEST_F(Delivery, ABufferThatIsNotDeliveredComesBackAndItsTypeChangeIsNotLost)
{
    ActivateWithoutThreads();
    CMediaType decoded = Pin()->CurrentMediaType();
    FormatBlockAs<VIDEOINFOHEADER2>(decoded)->dwPictAspectRatioX = 7;
    ASSERT_EQ(Take(&decoded), S_OK);
    EXPECT_EQ(TryBuffer(), VFW_E_TIMEOUT); // There is only one.
    pFilter->DiscardDeliveryBuffer();
    ASSERT_EQ(TryBuffer(), S_OK);
    // No type is passed this time. The change is still pending from the buffer that was discarded,
    // and goes out with the next sample.
    EXPECT_TRUE(Send().bNewType);

    // The same when the renderer turns it away.
    ASSERT_EQ(Take(), S_OK);
    pFilter->DeliverBeginFlush();
    // The renderer is flushing and answers S_FALSE; the buffer must be free again all the same.
    EXPECT_EQ(Pin()->DeliverCurrentSample(0, 1, true, false, nullptr), S_FALSE);
    EXPECT_EQ(TryBuffer(), S_OK);
}

TEST_F(Delivery, AStartWithoutThreadsIsUndone)
{
    // With one thread to be had, the start fails halfway, so what has already begun must be taken
    // back, the committed allocator included.
    for (const int threads : {0, 1})
    {
        const ThreadShortage shortage(threads);
        EXPECT_EQ(pFilter->Pause(), E_FAIL);
        EXPECT_EQ(State(), State_Stopped);
        EXPECT_EQ(TryBuffer(), VFW_E_NOT_COMMITTED);
        EXPECT_EQ(Inside::EngineOf(pFilter).GetState(), EngineState::NoThread);
    }
    // The shortage ended with its scope, and the failed starts must not have cost any of the clip.
    ExpectWholeClipReversed(PlayToEnd(), kH264Clip);
}

TEST_F(Delivery, TheTypesCanBeListedOnTheOutputThreadWhileAStopWaitsForIt)
{
    std::atomic<bool> bDelivering = false;
    // Written on the output thread and read after Stop, which waits for that thread, so it needs
    // no atomic.
    size_t types = 0;
    const CComPtr<RecordingCallback> pCallback = new RecordingCallback(Pin()->CurrentMediaType(), false);
    pCallback->onFrame = [&](IMediaSample*)
    {
        bDelivering = true;
        // The flush shows that Stop is under way. If it held a lock that listing the types needs,
        // the two would wait for each other.
        if (WaitUntil([&] { return pRenderer->Everything().flushes > 0; }))
            types = PreferredTypesOf(Pin()).items.size();
    };
    ASSERT_EQ(pFilter->SetFrameCallback(pCallback), S_OK);
    ASSERT_EQ(pFilter->Pause(), S_OK);
    EXPECT_TRUE(WaitUntil([&] { return bDelivering.load(); }));
    EXPECT_EQ(pFilter->Stop(), S_OK);
    EXPECT_EQ(types, 2u);
}

struct FussyAllocator : CMemAllocator
{
    STDMETHODIMP SetProperties(ALLOCATOR_PROPERTIES* pRequest, ALLOCATOR_PROPERTIES* pActual) override
    {
        ALLOCATOR_PROPERTIES request = *pRequest;
        // Asks the base class for less than was requested, so the buffers turn out too small by
        // the shortfall. With 0 it behaves like an ordinary allocator.
        request.cbBuffer -= shortfall;
        return CMemAllocator::SetProperties(&request, pActual);
    }
    STDMETHODIMP Commit() override { return FAILED(hrCommit) ? hrCommit : CMemAllocator::Commit(); }

    LONG shortfall = 0;
    HRESULT hrCommit = S_OK;
};

class Buffers : public FilterTest
{
protected:
    // Connects with the renderer offering pOffered, and answers what was agreed.
    ALLOCATOR_PROPERTIES Agree(const AM_MEDIA_TYPE* pType = nullptr)
    {
        ALLOCATOR_PROPERTIES properties = {};
        // Has to come before the connection, during which the filter asks the renderer for its
        // allocator.
        EXPECT_EQ(pRenderer->Input()->NotifyAllocator(pOffered, FALSE), S_OK);
        EXPECT_EQ(pGraph->ConnectDirect(Pin(), pRenderer->Input(), pType), S_OK);
        EXPECT_EQ(pRenderer->Input()->GetAllocator(&pAgreed), S_OK);
        EXPECT_EQ(pAgreed->GetProperties(&properties), S_OK);
        return properties;
    }

    const CComPtr<FussyAllocator> pOffered = new FussyAllocator;
    CComPtr<IMemAllocator> pAgreed;
};

TEST_F(Buffers, VideoTakesOneThatFitsTheBitmap)
{
    ASSERT_EQ(Open(kRawClip), S_OK);
    CMediaType type = VideoType(MEDIASUBTYPE_YUY2, 96, 48);
    // The type gives no sample size, so the 9216 bytes have to be worked out from the bitmap.
    type.SetSampleSize(0);
    EXPECT_THAT(Agree(&type), FieldsAre(1, kPictureSize, 1, 0));
    EXPECT_EQ(pAgreed.Get(), pOffered.Get());
}

TEST_F(Buffers, SoundTakesFifteenBlocksAndNoSmallerOnes)
{
    ASSERT_EQ(pFilter->SetStreamKind(FALSE), S_OK);
    ASSERT_EQ(Open(kStereoClip), S_OK);
    // One byte less than the 5884 of a block is enough for the offered allocator to be passed over
    // for another.
    pOffered->shortfall = 1;
    EXPECT_THAT(Agree(), FieldsAre(15, 1471 * 4, 1, 0));
    EXPECT_NE(pAgreed.Get(), pOffered.Get());
}

TEST_F(Buffers, AFailedActivationStartsNothingAndLosesNoFrame)
{
    ASSERT_EQ(Open(kRawClip), S_OK);
    Agree();
    // The error of the commit has to come out of Pause unchanged, with the filter stopped and no
    // thread started.
    pOffered->hrCommit = E_OUTOFMEMORY;
    EXPECT_EQ(pFilter->Pause(), E_OUTOFMEMORY);
    EXPECT_EQ(State(), State_Stopped);
    EXPECT_EQ(Inside::EngineOf(pFilter).GetState(), EngineState::NoThread);

    pOffered->hrCommit = S_OK;
    // The same connection plays the whole clip once the commit succeeds, so the failed attempt
    // used up nothing.
    ExpectWholeClipReversed(PlayToEnd(), kRawClip);
}

} // namespace
