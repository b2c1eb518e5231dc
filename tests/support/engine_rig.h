#pragma once

#include "engine/reverse_engine.h"
#include "tests/support/numbers.h"
#include "tests/support/scripted_decoder.h"
#include "tests/support/watchdog.h"

#include <climits>
#include <functional>

// An engine and its owner: upstream a real sink behind a scripted decoder, downstream a record of what is delivered.
class EngineRig : private IEngineOwner
{
public:
    struct Delivery
    {
        TimeSpan times;
        bool bDiscontinuity = false;
        LONG length = 0;
    };

    struct Record
    {
        std::vector<Delivery> deliveries;
        std::vector<int> numbers; // Of each picture or sample frame; kUnreadable for a damaged picture.
        std::vector<TimeSpan> windows;
        std::vector<long> events;
        std::vector<int> newTypesAt; // The pictures that came with a media type.
        int ends = 0;
        UINT32 lastAlpha = 0;
    };

    ~EngineRig() { Close(); }

    HRESULT Open(DecoderScript script);
    void Close();

    // The filter's sequence. It starts a new record.
    void Seek(REFERENCE_TIME tPosition, std::optional<REFERENCE_TIME> tStop = std::nullopt);

    // The delivery that brings the record to this count blocks, as in a paused renderer, until a flush or a new count.
    void HoldAt(size_t deliveries);
    void LetRun() { HoldAt(SIZE_MAX); }
    bool WaitUntilHeld();

    // Lets the stream run to its end, and expects a single one, after times that never went backwards. Answers the
    // numbers in the form of Runs.
    std::string PlayOut();

    Record Seen();
    Record TakeRecord();

    // Set these while the engine has no threads.
    HRESULT hrPrepare = S_OK;
    UINT memoryBudget = 0;
    INOXMemMgr* pMemoryManager = nullptr;
    IUnknown* pDeviceManager = nullptr; // With a memory manager, the video sink can copy a decoder's textures.
    CLSID decoderClsid = {};
    bool bTenBit = false;
    bool bConnected = true;
    LONG audioBufferSize = 4096;
    PictureLayout outputLayout = {4 * kPictureWidth, kPictureHeight, 4 * kPictureWidth, kPictureHeight, true};
    CComPtr<IMemAllocator> pOutputTextures;
    std::function<HRESULT(size_t index, int* pbGraphError)> beforeSegment; // A failure is the segment's result.
    std::function<HRESULT(size_t index)> beforeBuffer;                     // Likewise for a video buffer.
    std::function<void()> withinSeek;                                      // Seek calls it between its lookup and end.

    SinkVideoFormat requested;
    CComPtr<CSinkFilter> pSink;
    CComPtr<ScriptedDecoder> pDecoder;

private:
    bool IsOutput10Bit() const override { return bTenBit; }
    bool BuildsTenBitOutput() const override { return bTenBit; }
    HRESULT SetRequestedVideoFormat(const SinkVideoFormat* pFormat) override { return SetResult(&requested, *pFormat); }
    HRESULT PrepareGraph() override;
    CLSID GetVideoDecoderClsid() override { return decoderClsid; }
    UINT32 GetAudioBufferSize() override { return audioBufferSize; }
    HRESULT RunSegment(REFERENCE_TIME tStart, REFERENCE_TIME tStop, int* pbGraphError) override;

    bool IsVideoPinConnected() override { return bConnected; }
    HRESULT GetVideoDeliveryBuffer(IMediaSample** ppSample, bool bFormatChanged, const AM_MEDIA_TYPE*,
                                   PictureLayout* pLayout) override;
    void DeliverVideoSample(REFERENCE_TIME tStart, REFERENCE_TIME tStop, bool bDiscontinuity, LONG length) override;
    void VideoEndOfStream() override;

    bool IsAudioPinConnected() override { return bConnected; }
    HRESULT GetAudioDeliveryBuffer(BYTE** ppBuffer, LONG* pSize) override;
    void DeliverAudioSample(REFERENCE_TIME tStart, REFERENCE_TIME tStop, bool bDiscontinuity, LONG length) override;
    void AudioEndOfStream() override { VideoEndOfStream(); }

    void DiscardDeliveryBuffer() override { m_pOutput.Release(); }
    void DeliverBeginFlush() override { SetFlushing(true); }
    void DeliverEndFlush() override { SetFlushing(false); }
    HRESULT NotifyGraphEvent(long code, LONG_PTR, LONG_PTR) override;

    void SetFlushing(bool bFlushing);
    std::vector<UINT32> TakeOutputPixels();
    void Note(const Delivery& delivery);

    Watchdog m_watchdog;
    DecoderScript m_script;

    // The output thread's.
    CComPtr<IMediaSample> m_pOutput;
    std::vector<BYTE> m_audioBuffer;
    size_t m_buffersAsked = 0;
    bool m_bFormatChanged = false;

    CCritSec m_lock; // Guards the fields below.
    CCondition m_changed;
    Record m_record;
    size_t m_holdAt = SIZE_MAX;
    bool m_bFlushing = false;

public:
    CReverseEngine engine{*this};
};
