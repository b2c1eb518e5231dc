/*
 * Receives samples at the end of a graph and records them, while a test controls when they get in.
 * The pin handles the streaming calls and passes them to the filter, which writes to two
 * recordings: one for its whole life, and one that restarts with a flush or a start from stopped.
 * Streaming threads and test threads share this state under m_lock and wait on one condition, so a
 * change that can end a wait must wake it. The allocator can ask upstream for a changed video type
 * on its first buffer.
 */
#include "tests/support/recording_renderer.h"

#include "base/allocator.h"
#include "memory/sample_texture.h"
#include "tests/support/device_services.h"
#include "tests/support/fake_filter.h"
#include "tests/support/sample_numbers.h"
#include "tests/support/waiting.h"

#include <gtest/gtest.h>

namespace
{

// Attaches a type to the first buffer that it hands out, and makes all buffers large enough for it.
class TypeChangingAllocator : public CMemAllocator
{
public:
    explicit TypeChangingAllocator(const CMediaType& type) : m_type(type) {}

    STDMETHODIMP SetProperties(ALLOCATOR_PROPERTIES* pRequest, ALLOCATOR_PROPERTIES* pActual) override
    {
        // The request is copied so that the caller's structure stays as it was.
        ALLOCATOR_PROPERTIES request = *pRequest;
        request.cbBuffer = std::max<LONG>(request.cbBuffer, m_type.lSampleSize);
        return CMemAllocator::SetProperties(&request, pActual);
    }

    STDMETHODIMP GetBuffer(IMediaSample** ppSample, REFERENCE_TIME* pStart, REFERENCE_TIME* pStop,
                           DWORD dwFlags) override
    {
        RETURN_IF_FAILED(CMemAllocator::GetBuffer(ppSample, pStart, pStop, dwFlags));
        // The exchange gives false just once, so one buffer carries the type. A failed GetBuffer
        // returns earlier and does not use up that chance.
        return m_bAsked.exchange(true) ? S_OK : (*ppSample)->SetMediaType(&m_type);
    }

private:
    CMediaType m_type;
    std::atomic<bool> m_bAsked = false;
};

CMediaType ChangedType(const CMediaType& agreed, const RendererOptions& options)
{
    VideoFormat format = ReadVideoFormat(agreed).value();
    // The rectangles are fixed before the width grows, so only the stride changes: a 640 pixel
    // picture with 32 extra gets a bitmap width of 672 and rectangles still 640 wide.
    format.source = format.target = {0, 0, format.bitmap.biWidth, static_cast<LONG>(format.AbsoluteHeight())};
    format.bitmap.biWidth += options.extraStridePixels;
    if (options.bNegateHeight)
        format.bitmap.biHeight = -format.bitmap.biHeight;

    CMediaType type;
    EXPECT_HRESULT_SUCCEEDED(WriteVideoFormat(type, agreed.subtype, format));
    return type;
}

} // namespace

class RecordingRenderer::Pin : public FakeInputPin
{
public:
    // Reads the renderer's lock and options while the renderer is still being constructed. That
    // works because both are declared before m_pPin.
    explicit Pin(RecordingRenderer& renderer)
        : FakeInputPin(renderer, renderer.m_filterLock, L"In", renderer.m_options.accepted), m_renderer(renderer),
          m_services(GetOwner(), renderer.m_options.pDeviceManager)
    {
    }

    STDMETHODIMP NonDelegatingQueryInterface(REFIID riid, void** ppv) override
    {
        if (riid == IID_IMFGetService && m_renderer.m_options.pDeviceManager)
            return GetInterface<IMFGetService>(&m_services, ppv);
        return FakeInputPin::NonDelegatingQueryInterface(riid, ppv);
    }

    STDMETHODIMP GetAllocator(IMemAllocator** ppAllocator) override
    {
        const RendererOptions& options = m_renderer.m_options;
        // Made on the first request, when the agreed type is known. Later requests find
        // m_pAllocator set and keep it.
        if (!m_pAllocator && (options.extraStridePixels || options.bNegateHeight))
        {
            const CMediaType type = ChangedType(CurrentMediaType(), options);
            EXPECT_EQ(GetConnected()->QueryAccept(&type), S_OK);
            m_pAllocator = new TypeChangingAllocator(type);
        }
        return FakeInputPin::GetAllocator(ppAllocator);
    }

    STDMETHODIMP Receive(IMediaSample* pSample) override
    {
        const HRESULT hr = FakeInputPin::Receive(pSample);

        // A new type holds even when its sample is turned away.
        MediaTypePtr pType;
        if (pSample->GetMediaType(&pType) == S_OK && QueryAccept(pType) == S_OK)
        {
            const CMediaType type(*pType);
            // The type must change before OnSample, which reads the picture by the pin's current
            // type.
            RETURN_IF_FAILED(SetMediaType(&type));
        }
        return hr == S_OK ? m_renderer.OnSample(pSample) : hr;
    }

    STDMETHODIMP NewSegment(REFERENCE_TIME tStart, REFERENCE_TIME tStop, double rate) override
    {
        m_renderer.OnSegment({tStart, tStop, rate});
        return FakeInputPin::NewSegment(tStart, tStop, rate);
    }

    STDMETHODIMP EndOfStream() override
    {
        m_renderer.OnEndOfStream();
        return S_OK;
    }

    STDMETHODIMP BeginFlush() override
    {
        // The pin has to refuse samples before the waiting one is woken. In the other order, a
        // sample could arrive in between, take the new interruption count as its own and go on
        // waiting.
        const HRESULT hr = FakeInputPin::BeginFlush();
        m_renderer.OnBeginFlush();
        return hr;
    }

    STDMETHODIMP EndFlush() override
    {
        // The latest recording is emptied while the pin still refuses samples, so nothing from
        // after the flush is lost.
        m_renderer.OnEndFlush();
        return FakeInputPin::EndFlush();
    }

private:
    RecordingRenderer& m_renderer;
    DeviceServices m_services;
};

RecordingRenderer::RecordingRenderer(RendererOptions options)
    : CBaseFilter("RecordingRenderer", nullptr, m_filterLock, GUID_NULL), m_options(std::move(options)),
      m_pPin(std::make_unique<Pin>(*this)), m_pSeeking(std::make_unique<CRendererPosPassThru>(GetOwner(), *m_pPin))
{
}

// Defined here because destroying the unique_ptr needs the complete Pin class.
RecordingRenderer::~RecordingRenderer() = default;

CBaseInputPin* RecordingRenderer::Input() const
{
    return m_pPin.get();
}

Recording RecordingRenderer::Everything() const
{
    CAutoLock lock(m_lock);
    return m_everything;
}

Recording RecordingRenderer::Latest() const
{
    CAutoLock lock(m_lock);
    return m_latest;
}

template <class Condition>
bool RecordingRenderer::WaitFor(Condition condition, DWORD dwMilliseconds)
{
    // The caller holds m_lock, which the wait gives up while it sleeps. Wakes are shared by all
    // conditions, so each is tested again with the time that remains: after 1200 of 5000 ms, 3800
    // are left. A limit of zero tests the condition just once.
    const ULONGLONG start = GetTickCount64();
    while (!condition())
    {
        const ULONGLONG elapsed = GetTickCount64() - start;
        if (elapsed >= dwMilliseconds)
            return false;
        m_changed.Wait(m_lock, static_cast<DWORD>(dwMilliseconds - elapsed));
    }
    return true;
}

bool RecordingRenderer::WaitForSamples(size_t count)
{
    CAutoLock lock(m_lock);
    return WaitFor([&] { return m_latest.sampleCount >= count; }, kTimeLimit);
}

bool RecordingRenderer::WaitForEnd()
{
    CAutoLock lock(m_lock);
    return WaitFor([&] { return m_latest.endsOfStream > 0; }, kTimeLimit);
}

void RecordingRenderer::Hold()
{
    CAutoLock lock(m_lock);
    m_allowance = 0;
}

bool RecordingRenderer::LetIn(size_t count)
{
    CAutoLock lock(m_lock);
    m_allowance = count;
    m_changed.WakeAll();
    const auto isHeld = [&] { return m_allowance == 0 && m_bHolding; };
    // With a count of 2, two samples take the allowance to 0 and the third sets m_bHolding. Zero
    // alone would not do, as it is reached before the third arrives. The last test tells a held
    // sample from the end of the stream.
    return WaitFor([&] { return isHeld() || m_latest.endsOfStream > 0; }, kTimeLimit) && isHeld();
}

void RecordingRenderer::LetAllIn()
{
    CAutoLock lock(m_lock);
    m_allowance = kUnlimited;
    m_changed.WakeAll();
}

STDMETHODIMP RecordingRenderer::NonDelegatingQueryInterface(REFIID riid, void** ppv)
{
    if (riid == IID_IMediaSeeking || riid == IID_IMediaPosition)
        return m_pSeeking->NonDelegatingQueryInterface(riid, ppv);
    return CBaseFilter::NonDelegatingQueryInterface(riid, ppv);
}

STDMETHODIMP RecordingRenderer::Stop()
{
    // The base class stops first, so a sample arriving after the count has risen fails
    // CheckStreaming instead of waiting.
    const HRESULT hr = CBaseFilter::Stop();
    CAutoLock lock(m_lock);
    ++m_interruptions;
    m_pSeeking->ResetMediaTime();
    m_changed.WakeAll();
    return hr;
}

STDMETHODIMP RecordingRenderer::Pause()
{
    // Only a start from stopped begins a new recording and needs a new first sample. Pausing while
    // running keeps both.
    if (IsStopped())
    {
        CAutoLock lock(m_lock);
        StartAfresh();
        m_bCued = false;
    }
    return CBaseFilter::Pause();
}

STDMETHODIMP RecordingRenderer::Run(REFERENCE_TIME tStart)
{
    RETURN_IF_FAILED(CBaseFilter::Run(tStart));
    CAutoLock lock(m_lock);
    // An end of stream that arrived during the pause is reported now.
    CompleteIfDue();
    m_changed.WakeAll();
    return S_OK;
}

STDMETHODIMP RecordingRenderer::GetState(DWORD dwMilliseconds, FILTER_STATE* pState)
{
    CAutoLock lock(m_lock);
    // A pause is complete once a sample or the end of the stream has arrived. An unconnected pin
    // can expect neither, so it counts as settled at once.
    const auto isSettled = [&]
    { return m_bCued || m_state != State_Paused || !m_options.bBlockWhilePaused || !m_pPin->IsConnected(); };
    const bool bSettled = WaitFor(isSettled, dwMilliseconds);
    RETURN_IF_FAILED(CBaseFilter::GetState(0, pState));
    return bSettled ? S_OK : VFW_S_STATE_INTERMEDIATE;
}

HRESULT RecordingRenderer::OnSample(IMediaSample* pSample)
{
    CAutoLock lock(m_lock);
    // Checked again under the lock, since a flush or stop may have come after the pin's own check.
    if (const HRESULT hr = m_pPin->CheckStreaming(); hr != S_OK)
        return hr;
    // Comparing counts notices a flush even if it has begun and ended before this thread wakes,
    // which a flag reset by EndFlush would miss.
    const auto isInterrupted = [this, before = m_interruptions] { return m_interruptions != before; };

    // A sample held at the door still completes a pause, so Pause can return while Hold is in
    // force.
    m_bCued = m_bHolding = true;
    m_changed.WakeAll();
    WaitFor([&] { return m_allowance > 0 || isInterrupted(); }, INFINITE);
    m_bHolding = false;
    if (isInterrupted())
        return S_FALSE;

    if (m_allowance != kUnlimited)
        --m_allowance;
    // Recorded before the wait below, so WaitForSamples sees the first sample while Receive is
    // still blocked in the pause.
    Record(pSample);
    (void)m_pSeeking->RegisterMediaTime(pSample);
    m_changed.WakeAll();

    if (m_options.bBlockWhilePaused)
        WaitFor([&] { return m_state != State_Paused || isInterrupted(); }, INFINITE);
    return S_OK;
}

void RecordingRenderer::OnSegment(const CBasePin::Segment& segment)
{
    CAutoLock lock(m_lock);
    for (Recording* pRecording : {&m_everything, &m_latest})
        pRecording->segments.push_back(segment);
}

void RecordingRenderer::OnEndOfStream()
{
    CAutoLock lock(m_lock);
    // An end that arrives during a flush or after a stop does not count.
    if (m_pPin->CheckStreaming() != S_OK)
        return;
    for (Recording* pRecording : {&m_everything, &m_latest})
        ++pRecording->endsOfStream;
    m_bCued = m_bCompletionDue = true;
    CompleteIfDue();
    m_changed.WakeAll();
}

void RecordingRenderer::OnBeginFlush()
{
    CAutoLock lock(m_lock);
    ++m_interruptions;
    // The latest recording is emptied when the flush ends, so a count there would be lost.
    ++m_everything.flushes;
    m_changed.WakeAll();
}

void RecordingRenderer::OnEndFlush()
{
    CAutoLock lock(m_lock);
    StartAfresh();
    m_pSeeking->ResetMediaTime();
}

void RecordingRenderer::Record(IMediaSample* pSample)
{
    for (Recording* pRecording : {&m_everything, &m_latest})
    {
        ++pRecording->sampleCount;
        // Both recordings judge by the latest one, so an end before a flush does not make later
        // samples look late.
        pRecording->samplesAfterEnd += m_latest.endsOfStream > 0;
    }
    if (m_options.bCountOnly)
        return;

    RecordedSample sample;
    // The fields start at zero and stay so when the sample has no times.
    sample.length = pSample->GetActualDataLength();
    (void)pSample->GetTime(&sample.tStart, &sample.tStop);
    (void)pSample->GetMediaTime(&sample.tMediaStart, &sample.tMediaStop);
    // These queries answer S_FALSE for no, which is a success code, so they are compared with
    // S_OK.
    sample.bDiscontinuity = pSample->IsDiscontinuity() == S_OK;
    sample.bSyncPoint = pSample->IsSyncPoint() == S_OK;
    sample.bPreroll = pSample->IsPreroll() == S_OK;
    MediaTypePtr pType;
    sample.bNewType = pSample->GetMediaType(&pType) == S_OK;
    sample.bTexture = GetSampleTexture(pSample) != nullptr;

    const std::vector<int> numbers = ReadSampleNumbers(pSample, m_pPin->CurrentMediaType());
    sample.number = numbers.front();

    for (Recording* pRecording : {&m_everything, &m_latest})
    {
        pRecording->samples.push_back(sample);
        pRecording->numbers.insert(pRecording->numbers.end(), numbers.begin(), numbers.end());
    }
}

void RecordingRenderer::StartAfresh()
{
    m_latest = {};
    m_bCompletionDue = false;
}

void RecordingRenderer::CompleteIfDue()
{
    // The state is tested first, so a pause leaves the flag set for Run. The exchange then clears
    // it, and each end is reported once.
    if (m_state == State_Running && std::exchange(m_bCompletionDue, false))
        (void)NotifyEvent(EC_COMPLETE, S_OK, 0);
}
