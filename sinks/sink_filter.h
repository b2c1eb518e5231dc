#pragma once

#include "base/base_filter.h"
#include "base/media_type.h"
#include "base/persist_stream.h"
#include "base/pos_pass_thru.h"
#include "sink_interfaces.h"
#include "sinks/sample_lists.h"

class CSinkInputPin;

// What the two sinks share: the lists, the segment window, the hand-over to the reader and the state changes.
//
// The graph's streaming thread fills one list for each segment (sink_intake.cpp) while the engine's output thread
// empties another, newest sample first (sink_reading.cpp).
class CSinkFilter : public CBaseFilter, public CPersistStream, public IBK_Sink, public IBKSinkEventSetter
{
public:
    ~CSinkFilter() override;

    DECLARE_IUNKNOWN
    STDMETHODIMP NonDelegatingQueryInterface(REFIID riid, void** ppv) override;

    STDMETHODIMP GetClassID(CLSID* pClsid) override { return CBaseFilter::GetClassID(pClsid); }
    STDMETHODIMP Stop() override;
    STDMETHODIMP Pause() override;
    STDMETHODIMP Run(REFERENCE_TIME tStart) override;
    int GetPinCount() override { return 1; }
    CBasePin* GetPin(int index) override;

    int SizeMax() override { return sizeof(StreamTag) + sizeof(UINT32); }
    HRESULT WriteToStream(IStream* pStream) override;
    HRESULT ReadFromStream(IStream* pStream) override;

    STDMETHODIMP SetSegment(const REFERENCE_TIME* pStart, const REFERENCE_TIME* pStop) override;
    STDMETHODIMP GetSample(REFERENCE_TIME* pTime, IMediaSample** ppSample) override;
    STDMETHODIMP EnableDelivery(BOOL bEnable) override;
    STDMETHODIMP GetTimeMark(REFERENCE_TIME* pTime, int which) override;
    STDMETHODIMP GetBufferedRange(REFERENCE_TIME* pEarliest, REFERENCE_TIME* pLatest) override;
    STDMETHODIMP GetSampleListCount(UINT* pCapacity, UINT* pLists) override;
    STDMETHODIMP TrimToRange(REFERENCE_TIME t, REFERENCE_TIME tRange) override;
    STDMETHODIMP AbortSegment() override;
    STDMETHODIMP Flush() override;
    STDMETHODIMP_(int) FindList(REFERENCE_TIME t) override;
    STDMETHODIMP SelectList(int index, REFERENCE_TIME t) override;
    STDMETHODIMP WaitSegmentComplete() override;
    STDMETHODIMP_(BOOL) IsEmpty() override;

    STDMETHODIMP SetEventDelegate(IBKSinkEventDelegate* pDelegate) override;

    // The sample at a position of the list being read, counted from the newest, or NULL. No reference is added, so it
    // is valid only while nobody reads or flushes.
    IMediaSample* PeekReadListSample(int position);

protected:
    CSinkFilter(const char* szName, IUnknown* pOuter, REFCLSID clsid, const StreamTag& tag);
    void AttachPin(std::unique_ptr<CSinkInputPin> pPin);
    bool IsPinConnected() const;

    // Checks the block given to SetFormat or GetFormat.
    template <class Format>
    static HRESULT CheckFormatBlock(const void* pBlock)
    {
        if (!pBlock)
            return E_FAIL;
        return static_cast<const Format*>(pBlock)->size == sizeof(Format) ? S_OK : E_INVALIDARG;
    }

    virtual HRESULT SetConnectedFormat(const CMediaType* pType) = 0;

    // Called once for each sample on the streaming thread, before the pin decides whether to copy it. bCopied tells
    // whether the pin copies what may be stored into buffers of its own. False when the sink will store nothing of its
    // type, so that it needs no copy: it may not even fit one.
    virtual bool NoteSampleType(IMediaSample*, bool /*bCopied*/) { return true; }

    // Takes one sample, on the streaming thread. S_FALSE asks the upstream filter to stop.
    HRESULT ProcessSample(IMediaSample* pSample);

    // Each sink's own part of the shared steps. All are called with m_ListLock held.
    virtual void OnSetSegment(TimeSpan window) = 0;
    virtual void OnSegmentAnnounced(REFERENCE_TIME tStart) = 0;
    virtual bool TakeIn(IMediaSample* pSample) = 0; // True when the segment is covered.
    virtual void OnListClosing(SampleList*) {}      // The list is NULL or empty when the segment left nothing.
    virtual void OnListsEmptied() {}

    // Steps for TakeIn.
    TimeSpan OffsetBySegmentStart(TimeSpan streamTimes) const { return streamTimes.MovedBy(m_window.tStart); }
    void NoteFirstSample(REFERENCE_TIME tStart, REFERENCE_TIME tEmptyFrom);
    bool BelongsToSegment(REFERENCE_TIME tStart) const;
    void RegisterMediaTime(IMediaSample* pSample) { (void)m_passThru->RegisterMediaTime(pSample); }

    // Waits for a list to fill. NULL when the segment was given up meanwhile.
    SampleList* FindWriteList();
    bool IsCollecting() const;

    // Lock order: m_RendererLock, m_SampleLock, m_ListLock, an allocator's lock.
    CCritSec m_RendererLock; // State changes and the connection.
    CCritSec m_SampleLock;   // Keeps an end of stream apart from a flush.
    CCritSec m_ListLock;     // Every field below that is not atomic.

    CCondition m_ListFreeEvent; // Samples or a list were given back.
    CSampleLists m_lists;
    UINT32 m_capacity = 90;
    UINT32 m_listCount = 3;
    UINT32 m_bufferCount = 0; // How many samples can be out of the allocator that they come from.

    TimeSpan m_window;
    std::optional<TimeSpan> m_pendingWindow; // Becomes the window at the end of the next flush.
    std::optional<REFERENCE_TIME> m_tEarliestReceived;
    bool m_bFirstSamplePending = true;

private:
    friend class CSinkInputPin;

    enum class Intake
    {
        Open,
        Closed,    // The segment is covered. The next one opens it again.
        Cancelled, // Whatever still arrives belongs to an aborted segment. Only a flush or a start opens it again.
    };

    // Driven by the pin.
    HRESULT OnAllocatorAgreed(UINT32 bufferCount);
    void OnActive();
    void OnInactive();
    void OnBeginFlush();
    void ResetForFlush();
    void OnEndFlush();
    void OnNewSegment(REFERENCE_TIME tStart);
    HRESULT CompleteList() { return CloseSegment(Intake::Closed); }

    HRESULT CloseSegment(Intake closedAs);
    void OpenIntake();
    void WakeAll();
    void WaitUntilIdle();

    SampleList* FindReadList();
    HRESULT GetNextSample(IMediaSample** ppSample);
    HRESULT DiscardUpTo(REFERENCE_TIME t);

    HRESULT GetPositionInterface(REFIID riid, void** ppv);
    HRESULT PauseResult(FILTER_STATE previous);

    const StreamTag m_tag;
    std::unique_ptr<CSinkInputPin> m_pPin;
    std::optional<CRendererPosPassThru> m_passThru;
    std::atomic<IBKSinkEventDelegate*> m_pDelegate = nullptr;
    std::atomic<bool> m_bIntakeBusy = false;

    CCondition m_ListReadyEvent;   // A list became readable.
    CCondition m_SegmentDoneEvent; // The segment is complete.
    CCondition m_ResumeEvent;      // The intake is open again.

    Intake m_intake = Intake::Open;
    std::optional<REFERENCE_TIME> m_tFirstSampleStart;
    REFERENCE_TIME m_tLastDeliveredStart = MAXLONGLONG;
    bool m_bComplete = false;
    bool m_bPastWindow = false;
    bool m_bAbort = false;
    bool m_bDeliveryEnabled = true;
};
