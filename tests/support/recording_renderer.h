// A renderer that shows nothing, keeps no time and writes down what it gets.
#pragma once

#include "base/base_input_pin.h"
#include "base/pos_pass_thru.h"
#include "tests/support/numbers.h"

struct RendererOptions
{
    std::vector<CMediaType> accepted = {}; // Partial types. None: anything is accepted.

    // As real renderers do, complete a pause with the first sample, and stay in Receive while paused.
    bool bBlockWhilePaused = true;

    // For measurements: leave the samples unread, and the recording's samples and numbers empty.
    bool bCountOnly = false;

    // Changes to the video type that are asked for on the first buffer.
    LONG extraStridePixels = 0;
    bool bNegateHeight = false;

    // With a DXGI device manager, the pin offers that device for textures.
    CComPtr<IUnknown> pDeviceManager = {};
};

struct RecordedSample
{
    int number = kUnreadable; // Of the picture, or of the first sample frame.
    LONG length = 0;
    REFERENCE_TIME tStart = 0;
    REFERENCE_TIME tStop = 0;
    LONGLONG tMediaStart = 0;
    LONGLONG tMediaStop = 0;
    bool bDiscontinuity = false;
    bool bSyncPoint = false;
    bool bPreroll = false;
    bool bNewType = false;
    bool bTexture = false;
};

struct Recording
{
    size_t sampleCount = 0;
    std::vector<RecordedSample> samples;
    std::vector<int> numbers; // Of all pictures, or of all sample frames.
    std::vector<CBasePin::Segment> segments;
    int flushes = 0;
    int endsOfStream = 0;
    int samplesAfterEnd = 0; // Without a flush or a stop in between.
};

// Each wait has a time limit, and answers false when it is up.
class RecordingRenderer : public CBaseFilter
{
public:
    explicit RecordingRenderer(RendererOptions options = {});
    ~RecordingRenderer() override;

    CBaseInputPin* Input() const;

    // All that ever came, and what came since the last flush or start.
    Recording Everything() const;
    Recording Latest() const;

    // These count since the last flush or start.
    bool WaitForSamples(size_t count);
    bool WaitForEnd();

    // From now on samples wait in Receive, unrecorded, until they are let in or flushed away.
    void Hold();

    // Lets so many more in, and waits until the one after them is held. False also when the stream ends first.
    bool LetIn(size_t count);

    // Ends the holding.
    void LetAllIn();

    STDMETHODIMP NonDelegatingQueryInterface(REFIID riid, void** ppv) override;
    STDMETHODIMP Stop() override;
    STDMETHODIMP Pause() override;
    STDMETHODIMP Run(REFERENCE_TIME tStart) override;
    STDMETHODIMP GetState(DWORD dwMilliseconds, FILTER_STATE* pState) override;
    int GetPinCount() override { return 1; }
    CBasePin* GetPin(int index) override { return index == 0 ? Input() : nullptr; }

private:
    class Pin;

    HRESULT OnSample(IMediaSample* pSample);
    void OnSegment(const CBasePin::Segment& segment);
    void OnEndOfStream();
    void OnBeginFlush();
    void OnEndFlush();

    // These need m_lock.
    void Record(IMediaSample* pSample);
    void StartAfresh();
    void CompleteIfDue();
    template <class Condition>
    bool WaitFor(Condition condition, DWORD dwMilliseconds);

    static constexpr size_t kUnlimited = SIZE_MAX;

    const RendererOptions m_options;
    CCritSec m_filterLock;
    const std::unique_ptr<Pin> m_pPin;
    const std::unique_ptr<CRendererPosPassThru> m_pSeeking;

    mutable CCritSec m_lock; // Taken after m_filterLock. Guards the fields below.
    CCondition m_changed;
    Recording m_everything;
    Recording m_latest;
    size_t m_allowance = kUnlimited;
    int m_interruptions = 0; // Flushes and stops so far. Each turns away the sample that is waiting.
    bool m_bHolding = false;
    bool m_bCued = false;
    bool m_bCompletionDue = false;
};
