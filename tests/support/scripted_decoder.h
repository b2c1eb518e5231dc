// Stands in for all that lies upstream of a sink. Each pixel holds the number of its frame and its own place, and each
// PCM sample frame holds its index.
#pragma once

#include "tests/support/fake_filter.h"
#include "tests/support/times.h"

#include <climits>
#include <thread>

constexpr LONG kPictureWidth = 8;
constexpr LONG kPictureHeight = 4;
constexpr UINT kPictureBytes = 4 * kPictureWidth * kPictureHeight;

// The fourth byte is left zero.
constexpr UINT32 NumberedPixel(int number, int row, int column)
{
    return number << 8 | row << 4 | column;
}

// What becomes of the sample that a seek falls into.
enum class SeekEdge
{
    Whole,            // It comes with a negative start.
    Trimmed,          // It starts at 0 and keeps its stop. A block loses the sample frames that end by then.
    TrimmedToNothing, // Likewise, and a frame that ends at the position comes too.
    Skipped,
};

struct DecoderScript
{
    // A frame or a block.
    struct Unit
    {
        TimeSpan times;
        int first = 0;
        int count = 1;
    };

    // Times are rounded down to a multiple of the resolution.
    static DecoderScript Video(int frames, double framesPerSecond = 25, REFERENCE_TIME tResolution = 1);

    // A sample frame has four bytes or more.
    static DecoderScript Audio(int sampleFrames, int framesPerBlock = 1000, DWORD samplesPerSecond = 44100,
                               WORD bits = 16);

    bool IsVideo() const { return type.majortype == MEDIATYPE_Video; }
    int LastNumber() const { return units.back().first + units.back().count - 1; }

    CMediaType type;
    std::vector<Unit> units;
    REFERENCE_TIME tDuration = 0; // As the file claims.

    size_t keyInterval = 1; // After a seek, decoding starts at a multiple of this.
    SeekEdge edge = SeekEdge::Whole;
    bool bStopTimes = true;
    bool bIgnoresRefusal = false;
    bool bOwnAllocator = false;       // Of two buffers for the first type.
    CComPtr<IMemAllocator> pTextures; // To decode into.
    int newTypeAt = -1;               // This frame carries the media type.
    CMediaType changedType;           // When set, the frames from newTypeAt on are in it, and that one carries it.
    int typeBackAt = INT_MAX;         // The frames from this one on are in the first type again.

    // From the first frame in the changed type on, also after typeBackAt, the decoder delivers from other buffers when
    // it has them: from these, or with its own allocator from two that it makes for a type that needs larger ones.
    CComPtr<IMemAllocator> pChangedTextures;

    const CMediaType& TypeOf(int number) const;
};

// Streams from its position whenever it is not stopped.
class ScriptedDecoder : public FakeFilter
{
public:
    explicit ScriptedDecoder(DecoderScript script);

    HRESULT ConnectTo(IPin* pInput) { return m_pPin->Connect(pInput, nullptr); }
    void Disconnect();
    void Seek(REFERENCE_TIME tPosition);

    STDMETHODIMP Pause() override;
    STDMETHODIMP Stop() override;

    std::atomic<int> stallAt = -1; // The unit of this index is held back until the value changes, or a flush.
    std::atomic<int> stalls = 0;

private:
    void StartStreaming();
    void StopStreaming();
    void Stream();
    size_t FirstUnit() const;
    DecoderScript::Unit TrimToPosition(DecoderScript::Unit unit) const;
    HRESULT Deliver(const DecoderScript::Unit& unit);
    HRESULT GetBuffer(const CMediaType& type, IMediaSample** ppSample);
    void Paint(IMediaSample* pSample, int number) const;
    void Sound(IMediaSample* pSample, const DecoderScript::Unit& unit) const;

    DecoderScript m_script;
    const CMediaType* m_pLastType = &m_script.type; // That of the frame delivered last, also before a seek.
    FakeOutputPin* m_pPin;
    CComPtr<IMemAllocator> m_pOtherBuffers; // When the decoder has some.
    bool m_bOnOtherBuffers = false;         // The streaming thread's. A seek keeps it, as a decoder keeps its buffers.
    REFERENCE_TIME m_tPosition = 0;
    std::atomic<bool> m_bInterrupted = false;
    std::thread m_thread;
};
