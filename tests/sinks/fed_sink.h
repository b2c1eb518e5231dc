/*
 * Drives one sink through a fake output pin that stands for the upstream filter. Start connects
 * and runs the sink, Begin opens a window, Send delivers samples into it, and Take or Drain reads
 * them back. Begin notes where the stream starts and Send subtracts it, so tests can write file
 * times throughout. A call that is expected to wait goes through Blocked, which runs it on another
 * thread.
 */
#pragma once

#include "sinks/audio_sink.h"
#include "sinks/video_sink.h"
#include "tests/support/fake_filter.h"
#include "tests/support/media_types.h"
#include "tests/support/times.h"
#include "tests/support/watchdog.h"

#include <gmock/gmock.h>

#include <future>

using Spans = std::vector<TimeSpan>;

// A sink that the test feeds by hand. Left to itself it takes 25 frames or 1000 four-byte sample frames a second.
template <class Sink>
struct FedSink
{
    static constexpr bool kVideo = std::is_same_v<Sink, CBackspin_VSinkFilter>;

    // A running filter refuses to disconnect its pins, so the stop comes first.
    ~FedSink()
    {
        (void)pSink->Stop();
        Disconnect();
    }

    Sink* operator->() const { return pSink; }

    // A frame of 8 by 4 pixels takes 128 bytes, and two channels of 16 bits make 4 bytes a
    // millisecond; Send relies on both.
    static CMediaType UsualType() { return kVideo ? VideoType(MEDIASUBTYPE_RGB32, 8, 4) : PcmType(2, 1000); }

    HRESULT Connect(const CMediaType& type = UsualType())
    {
        pOutput->offered = {type};
        return pOutput->Connect(pInput, &type);
    }

    // Disconnecting one pin leaves the other connected, so both are told.
    void Disconnect()
    {
        (void)pInput->Disconnect();
        (void)pOutput->Disconnect();
    }

    void Start(const CMediaType& type = UsualType())
    {
        ASSERT_EQ(Connect(type), S_OK);
        ASSERT_EQ(pSink->Run(0), S_OK);
    }

    // As a seek to the window's start does it.
    void Begin(TimeSpan window, REFERENCE_TIME tMissedBy = 0)
    {
        // The window comes before the flush, because a running sink takes it over there.
        EXPECT_EQ(pSink->SetSegment(&window.tStart, &window.tStop), S_OK);
        EXPECT_EQ(pInput->BeginFlush(), S_OK);
        EXPECT_EQ(pInput->EndFlush(), S_OK);
        tSegmentStart = window.tStart + tMissedBy;
        EXPECT_EQ(pInput->NewSegment(tSegmentStart, MAXLONGLONG, 1.0), S_OK);
    }

    // The times are the file's.
    HRESULT Send(TimeSpan times, AM_MEDIA_TYPE* pNewType = nullptr)
    {
        CComPtr<IMediaSample> pSample;
        RETURN_IF_FAILED(pOutput->GetDeliveryBuffer(&pSample));
        // Sample times count from the start given to NewSegment: after a start of 120 ms, 120 to
        // 160 goes out as 0 to 40. An audio sample without length still gets one frame of 4 bytes.
        times = times.MovedBy(-tSegmentStart);
        (void)pSample->SetTime(&times.tStart, &times.tStop);
        (void)pSample->SetActualDataLength(kVideo ? 128 : 4 * std::max<REFERENCE_TIME>(times.Length() / 1_ms, 1));
        (void)pSample->SetMediaType(pNewType);
        return pOutput->Deliver(pSample);
    }

    // A whole segment of samples of 40 ms.
    void Fill(TimeSpan window)
    {
        Begin(window);
        for (REFERENCE_TIME t = window.tStart; t < window.tStop; t += 40_ms)
            EXPECT_EQ(Send({t, t + 40_ms}), S_OK);
        // The last sample reaches the window's stop, which completes the segment without
        // EndOfStream.
        EXPECT_EQ(pSink->WaitSegmentComplete(), S_OK);
    }

    // Waits while the sink has no complete list, and returns null when it hands out nothing.
    CComPtr<IMediaSample> Take()
    {
        REFERENCE_TIME t = 0;
        CComPtr<IMediaSample> pSample;
        (void)pSink->GetSample(&t, &pSample);
        return pSample;
    }

    // The spans come newest first, as the sink hands them out. value() throws when a sample has no
    // times.
    Spans Drain()
    {
        Spans spans;
        while (!pSink->IsEmpty())
            spans.push_back(MediaTimesOf(Take()).value());
        return spans;
    }

    std::optional<REFERENCE_TIME> Earliest(REFERENCE_TIME t = MAXLONGLONG)
    {
        return pSink->GetEarliestReceived(&t) == S_OK ? std::optional(t) : std::nullopt;
    }

    UINT Capacity()
    {
        UINT capacity = 0;
        EXPECT_EQ(pSink->GetSampleListCount(&capacity, nullptr), S_OK);
        return capacity;
    }

    // Declared first and so destroyed last, it still stands while the sink and its source are
    // released.
    Watchdog watchdog;
    const CComPtr<Sink> pSink = static_cast<Sink*>(Sink::CreateInstance(nullptr, nullptr));
    CBaseInputPin* const pInput = static_cast<CBaseInputPin*>(pSink->GetPin(0));
    const CComPtr<FakeFilter> pSource = new FakeFilter;
    FakeOutputPin* const pOutput = pSource->AddOutput(L"Out", {});
    REFERENCE_TIME tSegmentStart = 0;
};

using FedVideoSink = FedSink<CBackspin_VSinkFilter>;
using FedAudioSink = FedSink<CBackspin_ASinkFilter>;

// Starts the call on another thread, and expects that it does not return by itself.
template <class Call>
auto Blocked(Call call)
{
    // The future of std::async waits in its destructor, so a test must release the call before the
    // result goes out of scope, or it hangs.
    auto result = std::async(std::launch::async, call);
    EXPECT_EQ(result.wait_for(std::chrono::milliseconds(30)), std::future_status::timeout);
    return result;
}
