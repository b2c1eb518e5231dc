// What both sinks do alike: lists, waits, states, allocators and persistence.
#include "base/allocator.h"
#include "tests/sinks/fed_sink.h"

#include <shlwapi.h>

namespace
{

template <class Sink>
class EitherSink : public testing::Test
{
protected:
    // Takes all three lists.
    void StartAndFill()
    {
        sink.Start();
        // The newest span goes first, as in reverse playback. Each list gets two samples, and
        // together they cover 240 to 480 ms.
        for (const REFERENCE_TIME tStart : {400_ms, 320_ms, 240_ms})
            sink.Fill({tStart, tStart + 80_ms});
    }

    TimeSpan BufferedRange()
    {
        TimeSpan range;
        EXPECT_EQ(sink->GetBufferedRange(&range.tStart, &range.tStop), S_OK);
        return range;
    }

    FedSink<Sink> sink;
};

using SinkTypes = testing::Types<CBackspin_VSinkFilter, CBackspin_ASinkFilter>;
TYPED_TEST_SUITE(EitherSink, SinkTypes);

// Samples of 40 ms that cover the span, newest first.
Spans Backwards(TimeSpan span)
{
    Spans spans;
    for (REFERENCE_TIME t = span.tStop; t > span.tStart; t -= 40_ms)
        spans.push_back({t - 40_ms, t});
    return spans;
}

std::string Saved(std::string tag, UINT32 capacity)
{
    // The layout is 24 bytes of head, which are 12 wide characters, then 24 of tag filled up with
    // zeros and 4 of capacity: 52 together.
    tag.resize(24);
    return std::string(reinterpret_cast<const char*>(L"00000000000 "), 24) + tag +
           std::string(reinterpret_cast<const char*>(&capacity), 4);
}

// Takes so many bytes, and reports success for the rest too. It counts no references.
struct FullStream : IStream
{
    explicit FullStream(ULONG room) : room(room) {}

    STDMETHODIMP Write(const void*, ULONG size, ULONG* pWritten) override
    {
        // Reports success even for a short write, so a caller has to compare *pWritten with the
        // size to notice the loss.
        room -= * pWritten = std::min(size, room);
        return S_OK;
    }

    STDMETHODIMP QueryInterface(REFIID, void**) override { return E_NOINTERFACE; }
    STDMETHODIMP_(ULONG) AddRef() override { return 2; }
    STDMETHODIMP_(ULONG) Release() override { return 1; }
    STDMETHODIMP Read(void*, ULONG, ULONG*) override { return E_NOTIMPL; }
    STDMETHODIMP Seek(LARGE_INTEGER, DWORD, ULARGE_INTEGER*) override { return E_NOTIMPL; }
    STDMETHODIMP SetSize(ULARGE_INTEGER) override { return E_NOTIMPL; }
    STDMETHODIMP CopyTo(IStream*, ULARGE_INTEGER, ULARGE_INTEGER*, ULARGE_INTEGER*) override { return E_NOTIMPL; }
    STDMETHODIMP Commit(DWORD) override { return E_NOTIMPL; }
    STDMETHODIMP Revert() override { return E_NOTIMPL; }
    STDMETHODIMP LockRegion(ULARGE_INTEGER, ULARGE_INTEGER, DWORD) override { return E_NOTIMPL; }
    STDMETHODIMP UnlockRegion(ULARGE_INTEGER, ULARGE_INTEGER, DWORD) override { return E_NOTIMPL; }
    STDMETHODIMP Stat(STATSTG*, DWORD) override { return E_NOTIMPL; }
    STDMETHODIMP Clone(IStream**) override { return E_NOTIMPL; }

    ULONG room;
};

CComPtr<IStream> StreamOf(const std::string& bytes)
{
    CComPtr<IStream> pStream;
    // Attach takes over the reference that SHCreateMemStream returns; adding another one would
    // leak the stream.
    pStream.Attach(SHCreateMemStream(reinterpret_cast<const BYTE*>(bytes.data()), bytes.size()));
    return pStream;
}

} // namespace

TYPED_TEST(EitherSink, HasNoListsBeforeItIsConnected)
{
    auto& sink = this->sink;
    EXPECT_EQ(sink->Flush(), E_FAIL);
    EXPECT_EQ(sink->SelectList(0, 0), E_FAIL);
    EXPECT_EQ(sink->TrimToRange(1, 1), E_FAIL);
    EXPECT_EQ(sink->GetBufferedRange(nullptr, nullptr), E_FAIL);
    EXPECT_EQ(sink->AbortSegment(), E_FAIL);
    EXPECT_EQ(sink->FindList(0), -1);
    EXPECT_FALSE(sink.Take());
}

TYPED_TEST(EitherSink, RefusesBadArguments)
{
    auto& sink = this->sink;
    UINT32 block[8] = {24};
    REFERENCE_TIME t = 0;
    EXPECT_EQ(sink->SetFormat(nullptr), E_FAIL);
    EXPECT_EQ(sink->SetFormat(block), E_INVALIDARG);
    EXPECT_EQ(sink->GetFormat(block), E_INVALIDARG);
    EXPECT_EQ(sink->EnableDelivery(2), E_NOTIMPL);
    EXPECT_EQ(sink->GetOption(nullptr), E_INVALIDARG);
    EXPECT_EQ(sink->GetSampleListCount(nullptr, nullptr), E_INVALIDARG);
    EXPECT_EQ(sink->GetTimeMark(nullptr, 0), E_FAIL);
    EXPECT_EQ(sink->GetTimeMark(&t, 1), E_FAIL);
    EXPECT_EQ(sink->SetListCount(1), sink.kVideo ? E_INVALIDARG : E_NOTIMPL);
}

TYPED_TEST(EitherSink, HandsOutTheLatestListFirstWhereverItLies)
{
    auto& sink = this->sink;
    this->StartAndFill();
    EXPECT_EQ(this->BufferedRange(), (TimeSpan{240_ms, 480_ms}));
    // Two reads empty the list of 400 to 480 ms and so free it for the next segment, which would
    // have to wait otherwise. The earliest span then lies in the list that was filled first, yet
    // it is read last.
    EXPECT_TRUE(sink.Take() && sink.Take());
    sink.Fill({160_ms, 240_ms});
    EXPECT_EQ(sink.Drain(), Backwards({160_ms, 400_ms}));
}

TYPED_TEST(EitherSink, DropsASampleThatStartsAfterTheLastOneButPassesAnEqualStart)
{
    auto& sink = this->sink;
    sink.Start();
    sink.Begin({0, 1000_ms});
    // Read backwards, the starts are 40, 40, 80 and 0. The 80 would run forward again and is
    // dropped; the second 40 is no step forward and passes.
    for (const REFERENCE_TIME t : {0_ms, 80_ms, 40_ms, 40_ms})
        ASSERT_EQ(sink.Send({t, t + 40_ms}), S_OK);
    ASSERT_EQ(sink.pInput->EndOfStream(), S_OK);
    EXPECT_EQ(sink.Drain(), (Spans{{40_ms, 80_ms}, {40_ms, 80_ms}, {0, 40_ms}}));
}

TYPED_TEST(EitherSink, SelectingAListKeepsAllThatLiesBeforeTheTime)
{
    auto& sink = this->sink;
    this->StartAndFill();
    EXPECT_EQ(sink->FindList(481_ms), -1);
    EXPECT_EQ(sink->FindList(239_ms), -1);
    // Lists are numbered in the order they were filled, so 350 ms lies in list 1, which covers 320
    // to 400. Selecting it drops the whole of list 0 and the sample from 360, but keeps the one
    // from 320, which holds the time.
    ASSERT_EQ(sink->FindList(350_ms), 1);
    ASSERT_EQ(sink->SelectList(1, 350_ms), S_OK);
    EXPECT_EQ(sink.Drain(), Backwards({240_ms, 360_ms}));
}

TYPED_TEST(EitherSink, TrimsAndDiscardsByTime)
{
    auto& sink = this->sink;
    this->StartAndFill();
    // Keeps 120 ms back from 400 ms: the newest list goes, and the oldest loses its sample of 240
    // to 280 ms.
    ASSERT_EQ(sink->TrimToRange(400_ms, 120_ms), S_OK);
    EXPECT_EQ(this->BufferedRange(), (TimeSpan{280_ms, 400_ms}));

    REFERENCE_TIME t = 399_ms;
    ASSERT_EQ(sink->GetSample(&t, nullptr), S_OK);
    EXPECT_EQ(MediaTimesOf(sink->PeekReadListSample(1)), (TimeSpan{320_ms, 360_ms}));
    // Peeking does not go beyond the list being read, though the next one still holds 280 to 320
    // ms.
    EXPECT_EQ(sink->PeekReadListSample(2), nullptr);
    t = 400_ms;
    ASSERT_EQ(sink->GetSample(&t, nullptr), S_OK);
    EXPECT_EQ(sink.Drain(), Backwards({280_ms, 320_ms}));
}

TYPED_TEST(EitherSink, ASegmentThatBeginsPastItsWindowIsEmpty)
{
    auto& sink = this->sink;
    sink.Start();
    sink.Begin({100_ms, 200_ms});
    // The sample starts right at the stop, so it ends the segment without being stored, and the
    // earliest time is the window's start.
    ASSERT_EQ(sink.Send({200_ms, 240_ms}), S_OK);
    EXPECT_EQ(sink->WaitSegmentComplete(), S_OK);
    EXPECT_TRUE(sink->IsEmpty());
    EXPECT_EQ(sink.Earliest(), 100_ms);

    REFERENCE_TIME t = 0;
    EXPECT_EQ(sink->GetSample(&t, nullptr), S_FALSE);
}

TYPED_TEST(EitherSink, TellsItsDelegateOfEachSegmentOnce)
{
    struct Delegate : IBKSinkEventDelegate
    {
        MOCK_METHOD(HRESULT, OnSinkEvent, (int, UINT_PTR, LONG_PTR), (override));
    } delegate;
    auto& sink = this->sink;
    IBaseFilter* const pFilter = sink.pSink;
    // Two of the three segments complete. The extra EndOfStream after Fill adds no event, and the
    // last one arrives during a flush and is turned away.
    EXPECT_CALL(delegate, OnSinkEvent(EC_COMPLETE, 0, reinterpret_cast<LONG_PTR>(pFilter))).Times(2);
    ASSERT_EQ(QueryAs<IBKSinkEventSetter>(pFilter)->SetEventDelegate(&delegate), S_OK);

    sink.Start();
    sink.Fill({80_ms, 160_ms});
    EXPECT_EQ(sink.pInput->EndOfStream(), S_OK);
    sink.Begin({0, 80_ms});
    EXPECT_EQ(sink.pInput->EndOfStream(), S_OK);
    EXPECT_EQ(sink->WaitSegmentComplete(), S_OK);

    sink.Begin({0, 80_ms});
    ASSERT_EQ(sink.pInput->BeginFlush(), S_OK);
    EXPECT_EQ(sink.pInput->EndOfStream(), S_FALSE);
}

TYPED_TEST(EitherSink, AWaitForAFreeListEndsInManyWays)
{
    using Fed = FedSink<TypeParam>;
    // Where a list becomes free, the waiting sample is stored. The other rows give up the segment,
    // and the sample is dropped although Send still returns S_OK.
    const struct
    {
        const char* szName;
        void (*release)(Fed&);
        bool bStored;
    } cases[] = {
        {"reading", [](Fed& sink) { sink.Take(), sink.Take(); }, true},
        {"emptying", [](Fed& sink) { sink->Flush(); }, true},
        {"selecting", [](Fed& sink) { sink->SelectList(1, 400_ms); }, true},
        {"aborting", [](Fed& sink) { sink->AbortSegment(); }, false},
        {"disabling", [](Fed& sink) { sink->EnableDelivery(FALSE); }, false},
        {"flushing", [](Fed& sink) { sink.pInput->BeginFlush(); }, false},
        {"stopping", [](Fed& sink) { sink->Stop(); }, false},
    };
    for (const auto& [szName, release, bStored] : cases)
    {
        SCOPED_TRACE(szName);
        // Each row needs a sink of its own, since a stop or disabled delivery would carry over to
        // the next.
        Fed sink;
        sink.Start();
        for (const REFERENCE_TIME tStart : {400_ms, 320_ms, 240_ms})
            sink.Fill({tStart, tStart + 80_ms});
        sink.Begin({200_ms, 240_ms});
        auto sending = std::async(std::launch::async, [&] { return sink.Send({200_ms, 240_ms}); });

        // The sink notes the sample's time and begins to wait in one step.
        REFERENCE_TIME tFirst = 0;
        EXPECT_TRUE(WaitUntil([&] { return sink->GetTimeMark(&tFirst, 1) == S_OK && tFirst == 200_ms; }));
        EXPECT_EQ(sink->FindList(220_ms), -1);
        release(sink);
        EXPECT_EQ(sending.get(), S_OK);
        EXPECT_EQ(sink->FindList(220_ms) >= 0, bStored);
    }
}

TYPED_TEST(EitherSink, ASampleAfterTheEndOfItsSegmentIsHeldAndThenRefused)
{
    auto& sink = this->sink;
    sink.Start();
    sink.Fill({80_ms, 120_ms});
    // Two lists are still free: the sample waits because its segment is complete, not for want of
    // room.
    auto sending = Blocked([&] { return sink.Send({120_ms, 160_ms}); });
    ASSERT_EQ(sink.pInput->BeginFlush(), S_OK);
    EXPECT_EQ(sending.get(), S_FALSE);
    ASSERT_EQ(sink.pInput->EndFlush(), S_OK);
    EXPECT_EQ(sink.Drain(), Backwards({80_ms, 120_ms}));
}

TYPED_TEST(EitherSink, AnAbortedSegmentStaysAbortedUntilTheNextSeek)
{
    auto& sink = this->sink;
    sink.Start();
    sink.Fill({80_ms, 160_ms});
    sink.Begin({0, 80_ms});
    ASSERT_EQ(sink.Send({0, 40_ms}), S_OK);
    auto waiting = Blocked([&] { return sink->WaitSegmentComplete(); });
    ASSERT_EQ(sink->AbortSegment(), S_OK);
    // The finished list of 80 to 160 ms is still there, but the abort hides it; the drain below
    // reads it after EnableDelivery and NewSegment. What was sent of the aborted segment is lost.
    EXPECT_TRUE(sink->IsEmpty());

    ASSERT_EQ(sink->EnableDelivery(TRUE), S_OK);
    ASSERT_EQ(sink.pInput->NewSegment(0, 80_ms, 1.0), S_OK);
    EXPECT_EQ(waiting.get(), E_FAIL);
    // A new segment without a flush does not lift the abort, so this sample is held until
    // BeginFlush.
    auto sending = Blocked([&] { return sink.Send({40_ms, 80_ms}); });
    EXPECT_EQ(sink.Drain(), Backwards({80_ms, 160_ms}));

    ASSERT_EQ(sink.pInput->BeginFlush(), S_OK);
    EXPECT_EQ(sending.get(), S_FALSE);
    sink.Fill({0, 80_ms});
    EXPECT_EQ(sink.Drain(), Backwards({0, 80_ms}));
}

TYPED_TEST(EitherSink, AReaderWaitsForACompleteListOrUntilDeliveryIsDisabled)
{
    auto& sink = this->sink;
    sink.Start();
    sink.Begin({0, 80_ms});
    ASSERT_EQ(sink.Send({0, 40_ms}), S_OK);
    // The list holds 0 to 40 ms but is not complete. Reading it now would hand out the older
    // sample before the one of 40 to 80.
    auto reading = Blocked([&] { return MediaTimesOf(sink.Take()); });
    ASSERT_EQ(sink.Send({40_ms, 80_ms}), S_OK);
    EXPECT_EQ(reading.get(), (TimeSpan{40_ms, 80_ms}));

    EXPECT_TRUE(sink.Take());
    // Both samples are gone, so the reader waits again, and disabling delivery sends it away with
    // nothing.
    reading = Blocked([&] { return MediaTimesOf(sink.Take()); });
    ASSERT_EQ(sink->EnableDelivery(FALSE), S_OK);
    EXPECT_EQ(reading.get(), std::nullopt);
}

TYPED_TEST(EitherSink, AReaderMarksTheSegmentPastOnlyWhenItFindsNoList)
{
    using Fed = FedSink<TypeParam>;
    // A reader that comes while delivery is off marks the segment as past, and the later discard
    // returns S_OK. One that was already waiting, or that finds the sink stopped, leaves no mark,
    // and the discard returns S_FALSE.
    const struct
    {
        const char* szName;
        void (*fail)(Fed&);
        HRESULT hrDiscard;
    } cases[] = {
        {"turned away",
         [](Fed& sink)
         {
             sink->EnableDelivery(FALSE);
             EXPECT_FALSE(sink.Take());
         },
         S_OK},
        {"released from its wait",
         [](Fed& sink)
         {
             auto reading = Blocked([&] { return sink.Take(); });
             sink->EnableDelivery(FALSE);
             EXPECT_FALSE(reading.get());
         },
         S_FALSE},
        {"stopped",
         [](Fed& sink)
         {
             sink->Stop();
             EXPECT_FALSE(sink.Take());
         },
         S_FALSE},
    };
    for (const auto& [szName, fail, hrDiscard] : cases)
    {
        SCOPED_TRACE(szName);
        Fed sink;
        sink.Start();
        sink.Begin({0, 80_ms});
        fail(sink);
        ASSERT_EQ(sink->EnableDelivery(TRUE), S_OK);
        REFERENCE_TIME t = 80_ms;
        EXPECT_EQ(sink->GetSample(&t, nullptr), hrDiscard);
    }
}

TYPED_TEST(EitherSink, PausesCompletelyOnlyWithSomethingToReadAndStopsEmpty)
{
    auto& sink = this->sink;
    EXPECT_EQ(sink->Pause(), S_OK);
    EXPECT_EQ(sink.Connect(), VFW_E_NOT_STOPPED);
    EXPECT_EQ(sink->Stop(), S_OK);
    ASSERT_EQ(sink.Connect(), S_OK);
    EXPECT_EQ(sink.pInput->EndOfStream(), VFW_E_WRONG_STATE);

    // S_FALSE says that the pause is not complete, because no list can be read yet. After Fill the
    // same call returns S_OK.
    EXPECT_EQ(sink->Pause(), S_FALSE);
    sink.Fill({0, 40_ms});
    EXPECT_EQ(sink->Pause(), S_OK);
    EXPECT_EQ(sink->Stop(), S_OK);
    EXPECT_TRUE(sink->IsEmpty());
}

TYPED_TEST(EitherSink, AStopWithoutAnAgreedAllocatorReleasesTheStreamAndKeepsTheLists)
{
    auto& sink = this->sink;
    sink.Start(); // Makes the lists.
    ASSERT_EQ(sink->Stop(), S_OK);
    sink.Disconnect();

    // The upstream pin never names an allocator, so the pin cannot be made inactive.
    const CMediaType type = FedSink<TypeParam>::UsualType();
    ASSERT_EQ(sink.pInput->ReceiveConnection(sink.pOutput, &type), S_OK);
    ASSERT_EQ(sink->Run(0), S_OK);
    const CComPtr<IMemAllocator> pAllocator = new CMemAllocator;
    // Three buffers are enough for the two stored samples and the held one, even if none comes
    // back.
    ALLOCATOR_PROPERTIES wanted = {3, 4096, 1, 0}, actual;
    ASSERT_EQ(pAllocator->SetProperties(&wanted, &actual), S_OK);
    ASSERT_EQ(pAllocator->Commit(), S_OK);
    const auto send = [&](TimeSpan times)
    {
        CComPtr<IMediaSample> pSample;
        RETURN_IF_FAILED(pAllocator->GetBuffer(&pSample, nullptr, nullptr, 0));
        (void)pSample->SetTime(&times.tStart, &times.tStop);
        (void)pSample->SetActualDataLength(sink.kVideo ? 128 : 160);
        return sink.pInput->Receive(pSample);
    };
    sink.Begin({0, 80_ms});
    ASSERT_EQ(send({0, 40_ms}), S_OK);
    ASSERT_EQ(send({40_ms, 80_ms}), S_OK);
    auto sending = Blocked([&] { return send({80_ms, 120_ms}); });

    // A stop with an agreed allocator empties the lists, but this one keeps them. It must still
    // let the waiting thread go, or sending.get() would hang.
    EXPECT_EQ(sink->Stop(), S_OK);
    EXPECT_EQ(sending.get(), S_FALSE);
    EXPECT_EQ(sink.Drain(), Backwards({0, 80_ms}));
    EXPECT_EQ(pAllocator->Decommit(), S_OK);
}

TYPED_TEST(EitherSink, StaysStoppedWhenItsBuffersCannotBeCommitted)
{
    auto& sink = this->sink;
    sink.pOutput->bufferSize = 1 << 26;
    for (const bool bCopying : {false, true})
    {
        sink.pOutput->bInsistOnOwnAllocator = bCopying;
        ASSERT_EQ(sink.Connect(), S_OK);
        EXPECT_EQ(sink->Pause(), E_OUTOFMEMORY);
        EXPECT_EQ(sink->Run(0), E_OUTOFMEMORY);
        // The failed start must leave the sink stopped, or Disconnect would be refused and spoil
        // the second round.
        EXPECT_TRUE(sink->IsStopped());
        sink.Disconnect();
    }
}

TYPED_TEST(EitherSink, DoesNotStarveAnUpstreamPinOfOneBuffer)
{
    // Six samples stay stored while the upstream pin keeps to its own allocator. If that has one
    // buffer and the sink held on to it, the second Send would wait forever.
    this->sink.pOutput->bInsistOnOwnAllocator = true;
    this->StartAndFill();
    EXPECT_EQ(this->sink.Drain(), Backwards({240_ms, 480_ms}));
}

TYPED_TEST(EitherSink, SavesItsTagAndCapacity)
{
    auto& sink = this->sink;
    const auto pPersist = QueryAs<IPersistStream>(sink.pSink->GetOwner());
    const auto pStream = StreamOf("");
    ASSERT_EQ(pPersist->Save(pStream, TRUE), S_OK);

    // Longer than the 52 bytes expected, so that extra output would show in the comparison.
    std::string bytes(99, 0);
    ULONG read = 0;
    ULARGE_INTEGER size = {};
    ASSERT_EQ(pStream->Seek({}, STREAM_SEEK_SET, nullptr), S_OK);
    (void)pStream->Read(bytes.data(), bytes.size(), &read);
    EXPECT_EQ(bytes.substr(0, read), Saved(sink.kVideo ? "BK VIDEO SINK 1.0" : "BK AUDIO SINK 1.0", 90));
    ASSERT_EQ(pPersist->GetSizeMax(&size), S_OK);
    EXPECT_EQ(size.QuadPart, 52u);
}

TYPED_TEST(EitherSink, FailsToSaveIntoAStreamThatIsFull)
{
    // After the 24 bytes of head, a room of 30 leaves 6 bytes for the tag; 50 takes head and tag
    // but just 2 of the 4 capacity bytes.
    for (const ULONG room : {30, 50})
    {
        FullStream stream(room);
        EXPECT_HRESULT_FAILED(this->sink->Save(&stream, TRUE));
    }
}

TYPED_TEST(EitherSink, LoadsACapacityOnlyFromAWholeStreamOfItsOwn)
{
    auto& sink = this->sink;
    // Save writes the tag in capitals, so loading this one shows that case does not matter.
    const std::string own = sink.kVideo ? "bk video sink 1.0" : "bk audio sink 1.0";
    // The steps build on each other. After 12 is loaded, a foreign tag succeeds but changes
    // nothing, and streams cut at 51 and 45 bytes, within the capacity and within the tag, fail
    // and leave 12. A capacity of 0 becomes 3, one for each list.
    const struct
    {
        std::string bytes;
        bool bSucceeds;
        UINT capacity;
    } steps[] = {{Saved(own, 12), true, 12},
                 {Saved("BK OTHER SINK 1.0", 50), true, 12},
                 {Saved(own, 50).substr(0, 51), false, 12},
                 {Saved(own, 50).substr(0, 45), false, 12},
                 {Saved(own, 0), true, 3}};
    for (const auto& [bytes, bSucceeds, capacity] : steps)
    {
        EXPECT_EQ(SUCCEEDED(sink->Load(StreamOf(bytes))), bSucceeds);
        EXPECT_EQ(sink.Capacity(), capacity);
    }
    // With the capacity now at 3, the three lists must still take two samples each.
    this->StartAndFill();
    EXPECT_EQ(sink.Drain(), Backwards({240_ms, 480_ms}));
}
