#pragma once

#include "engine/audio_frame.h"
#include "engine/engine_owner.h"
#include "engine/frame_pool.h"
#include "engine/timeline.h"
#include "engine/video_frame.h"
#include "engine/worker.h"
#include "sinks/audio_sink.h"
#include "sinks/video_sink.h"

// The bits of CReverseEngine::SetStreamFlags. Video wins when both are set.
struct StreamFlags
{
    enum : UINT32
    {
        Video = 1,
        Audio = 2,
    };
};

enum class EngineState
{
    NoThread = 0,
    Busy = 1,
    Idle = 3,
};

struct EngineVideoFormat
{
    UINT32 width = 352;
    UINT32 height = 240;
    UINT32 aspectX = 0;
    UINT32 aspectY = 0;
    UINT32 frameRate100 = 2997;
    FieldLayout fields = FieldLayout::Progressive;
};

// Plays one stream backwards. The segment thread has ever earlier windows of the file decoded into the sink; the
// output thread takes the samples out, newest first, mirrors their times and delivers them.
//
// The owner calls Open, Close, the format setters and the thread controls from one thread at a time.
class CReverseEngine
{
public:
    explicit CReverseEngine(IEngineOwner& owner);
    ~CReverseEngine() { (void)Close(); }

    // --- The file and the settings (reverse_engine.cpp) ---

    // A failure to build the graph is E_FAIL, and an event for the host.
    HRESULT Open(LPCWSTR wszFile);
    HRESULT Close();
    bool GetOpenFlag() const { return m_bOpen; }

    // For the owner's PrepareGraph. The owner keeps the sink alive until the engine is closed.
    void SetVideoSink(CBackspin_VSinkFilter* pSink) { m_pVideoSink = pSink; }
    void SetAudioSink(CBackspin_ASinkFilter* pSink) { m_pAudioSink = pSink; }
    void SetDuration(REFERENCE_TIME tDuration);

    // While the threads do not run. SetVideoFormatCode closes the engine.
    void SetStreamFlags(UINT32 flags) { m_streamFlags = flags; }
    bool SetVideoFormatCode(EngineFormatCode code);

    void SetMode(int mode) { m_mode = mode; }
    void SetUseMediaTime(bool bUse) { m_bUseMediaTime = bUse; }

    // A range that has not been played yet also applies to the next file. Of one that has, the next file gets the stop.
    void SetRange(REFERENCE_TIME tStart, REFERENCE_TIME tStop);
    void KeepRangeForNextOpen();

    REFERENCE_TIME GetRangeStart() const { return GetTimeline().range.tStart; }
    REFERENCE_TIME GetRangeStop() const { return GetTimeline().range.tStop; }
    REFERENCE_TIME GetDuration() const { return GetTimeline().tDuration; }
    REFERENCE_TIME GetTimeOffset() const { return GetTimeline().tOffset; }
    REFERENCE_TIME GetCurrentPosition() const { return GetTimeline().tPosition; }

    EngineFormatCode GetVideoFormatCode() const { return m_formatCode; }
    EngineVideoFormat GetVideoFormat() const { return m_video; }
    SinkAudioFormat GetAudioFormat() const { return m_audio; }
    UINT32 GetAudioBlockBytes() const { return AudioFrameSize() * m_audio.samplesPerBlock; }

    // --- The threads (engine_control.cpp) ---

    // Reading and delivery begin at once.
    HRESULT StartThreads();

    // Returns when both threads are gone.
    HRESULT StopThreads();

    // Reads again from the current position, unless a seek has just found its target in the sink. E_FAIL without
    // threads.
    HRESULT Resume();

    // A seek is SetSeekTarget, PauseThreads, BeginSeek, EndSeek and Resume. The times are output times; EndSeek lowers
    // the position to the stop.
    HRESULT SetSeekTarget(REFERENCE_TIME tTarget);
    HRESULT PauseThreads();
    HRESULT BeginSeek();
    HRESULT EndSeek(REFERENCE_TIME* pCurrent, REFERENCE_TIME* pStop);

    void SetQuickSeek(DWORD dwValue);
    EngineState GetState();

private:
    struct Timeline
    {
        REFERENCE_TIME tDuration = 0;
        TimeSpan range;
        REFERENCE_TIME tPosition = 0; // The progress of the output.
        REFERENCE_TIME tOffset = 0;   // The output time that is stamped as 0.
    };

    struct DeliveredFrame
    {
        TimeSpan range;
        TimeSpan decoded;
        REFERENCE_TIME tOutputStart;
    };

    enum class Reading
    {
        First, // What the sink holds is stale until the first segment is in.
        Onwards,
        AllRead,
        Failed,
    };

    enum class DecodedMemory
    {
        Undecided,
        System,
        Gpu,
    };

    // reverse_engine.cpp
    HRESULT OpenVideo();
    HRESULT OpenAudio();
    HRESULT InitFrame(CNOX_Video_Frame_MediaSample& frame) const;
    HRESULT InitFrame(CNOX_Audio_Frame& frame) const;
    HRESULT NotifyEvent(long code, LONG_PTR param1 = 0, LONG_PTR param2 = 0);
    Timeline GetTimeline() const;
    bool IsVideo() const { return m_streamFlags & StreamFlags::Video; }
    UINT32 AudioFrameSize() const;
    CCritSec& FetchLock() { return IsVideo() ? m_VideoFetchLock : m_AudioFetchLock; }
    CSinkFilter* Sink() const;
    HRESULT EnableSinks(BOOL bEnable);
    HRESULT FlushSink();
    bool IsSinkEmpty();
    void UpdateSegmentLength();
    void ApplyModeToSink();

    // engine_control.cpp
    void PrepareRestart();
    void InterruptDelivery();
    void InterruptSegment();
    bool LookUpSeekTarget();

    // segment_thread.cpp
    static DWORD WINAPI SegmentThreadProc(void* pEngine);
    HRESULT SegmentThread();
    void ReadFirstSegment();
    void ContinueReading();
    void ReadNextSegment();
    HRESULT ReadSegment(TimeSpan window, bool* pbGraphError);
    HRESULT GetNextStopTime(REFERENCE_TIME* pTime);
    REFERENCE_TIME SegmentLength() const;
    void StopReading(Reading reason);

    // output_thread.cpp
    static DWORD WINAPI VideoThreadProc(void* pEngine);
    static DWORD WINAPI AudioThreadProc(void* pEngine);
    HRESULT VideoThread();
    HRESULT AudioThread();
    HRESULT ServeOutput(bool bConnected, void (CReverseEngine::*pfnDeliverNext)());
    bool CanFetch();
    HRESULT FetchSample(REFERENCE_TIME t, IMediaSample** ppSample, TimeSpan* pTimes);
    bool IsPlayedOut();
    void EndStream();
    void OnOutputFailure(HRESULT hr);
    void AdvanceTo(REFERENCE_TIME tOutput);

    // video_output.cpp
    void DeliverNextFrame();
    CNOX_Video_Frame_MediaSample* GetVideoFrame(REFERENCE_TIME tPosition, bool bDiscard, AM_MEDIA_TYPE** ppNewType);
    HRESULT FetchVideoSample(REFERENCE_TIME t, IMediaSample** ppSample, TimeSpan* pTimes);
    const DeliveredFrame* LastFrameIn(TimeSpan range) const;
    HRESULT CopyVideoFrameToOutput(CNOX_Video_Frame_MediaSample& frame, const AM_MEDIA_TYPE* pNewType, LONG* pLength);
    PictureLayout DecodedLayoutOf(const AM_MEDIA_TYPE* pType) const;
    HRESULT CopyToOutput(IMediaSample* pOutput, const PictureLayout& outputLayout, IMediaSample* pDecoded,
                         const PictureLayout& decodedLayout);
    void DeliverVideo(LONG length, TimeSpan times);
    bool IsMjpegVideoDecoder() const { return m_videoDecoder == CLSID_MjpegDec; }
    static void SetOpaqueAlpha(IMediaSample* pSample, EngineFormatCode code);
    CNOX_Video_Frame_MediaSample* GetFreeVideoFrame();
    void ReleaseVideoFrame(CNOX_Video_Frame_MediaSample* pFrame);

    // audio_output.cpp
    void DeliverNextBlock();
    CNOX_Audio_Frame* GetAudioFrame(REFERENCE_TIME tPosition, bool bDiscard);
    HRESULT FetchAudioSample(REFERENCE_TIME t, IMediaSample** ppSample, AudioPart* pPart);
    HRESULT FillAudioOutput(CNOX_Audio_Frame& frame, LONG* pLength);
    void DeliverAudio(LONG length, TimeSpan times);
    CNOX_Audio_Frame* GetFreeAudioFrame();
    void ReleaseAudioFrame(CNOX_Audio_Frame* pFrame);

    IEngineOwner& m_owner;

    // Lock order: the owner's lock, m_ControlLock, a fetch lock, then any one of the others, a mailbox's or a sink's.
    // The workers never take the first two.
    CCritSec m_ControlLock;
    CCritSec m_VideoFetchLock;
    CCritSec m_AudioFetchLock;
    CCritSec m_VideoPoolLock;
    mutable CCritSec m_PositionLock;

    // Change only while there are no threads.
    std::atomic<bool> m_bOpen = false;
    std::atomic<UINT32> m_streamFlags = StreamFlags::Video;
    std::atomic<EngineFormatCode> m_formatCode = EngineFormatCode::Ayuv;
    CBackspin_VSinkFilter* m_pVideoSink = nullptr;
    CBackspin_ASinkFilter* m_pAudioSink = nullptr;
    EngineVideoFormat m_video;
    CLSID m_videoDecoder = {};
    SinkAudioFormat m_audio = {.channels = 2, .samplesPerSecond = 44100, .bitsPerSample = 16, .samplesPerBlock = 1471};
    UINT32 m_audioBufferSize = 0;
    PictureLayout m_decodedLayout = {};
    bool m_bDecodedBottomUp = false;      // For uploads. 10-bit pictures count as top-down, whatever their header says.
    REFERENCE_TIME m_tSampleDuration = 0; // Of a video frame or an audio block.
    REFERENCE_TIME m_tSegmentLength = kUnitsPerSecond;

    // Under m_ControlLock.
    CWorker m_segmentThread;
    CWorker m_outputThread;
    REFERENCE_TIME m_tSeekTarget = 0;
    bool m_bSeekFoundInSink = false;

    // Under m_PositionLock.
    Timeline m_timeline;
    REFERENCE_TIME m_tSeekPosition = 0;
    std::optional<TimeSpan> m_rangeForNextOpen;

    // Under the fetch lock of the stream's kind.
    Reading m_reading = Reading::First;
    bool m_bRereading = false; // The next samples may have been delivered already.

    // These belong to one worker. The controller touches them only while that worker is idle or gone.
    REFERENCE_TIME m_tNextStop = 0; // Segment thread: where the next window ends.
    bool m_bDiscontinuity = true;   // Output thread, like the rest.
    bool m_bStreamEnded = false;
    std::optional<DeliveredFrame> m_lastFrame;
    DecodedMemory m_decodedMemory = DecodedMemory::Undecided;
    CFramePool<CNOX_Audio_Frame> m_audioPool;

    CFramePool<CNOX_Video_Frame_MediaSample> m_videoPool; // Under m_VideoPoolLock.

    std::atomic<int> m_mode = EngineMode::AllowThinning;
    std::atomic<bool> m_bUseMediaTime = false;
    std::atomic<bool> m_bDeliveryEnabled = false;
    std::atomic<bool> m_bSeekInProgress = false;
    std::atomic<bool> m_bQuickSeekRequested = false; // For the next seek.
    std::atomic<bool> m_bQuickSeek = false;          // From that seek until its first segment is in.
    std::atomic<bool> m_bSinkMayHaveGaps = false;    // A quick seek has cut a segment short.
};
