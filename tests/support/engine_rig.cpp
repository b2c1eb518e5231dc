/*
 * Plays the owner's part for a reverse engine and records what it delivers. PrepareGraph builds a
 * sink with a scripted decoder before it, RunSegment plays one window through them, and the
 * delivery methods check the output and log it. The record is written by the engine's calls while
 * the test reads it, so both sides take m_lock. Opening or closing ends the previous run, and a
 * seek starts a fresh record.
 */
#include "tests/support/engine_rig.h"

#include "memory/media_sample.h"
#include "memory/sample_texture.h"
#include "tests/support/gpu_device.h"

#include <gtest/gtest.h>

#include <cstring>

HRESULT EngineRig::Open(DecoderScript script)
{
    Close();
    m_script = std::move(script);
    engine.SetStreamFlags(m_script.IsVideo() ? StreamFlags::Video : StreamFlags::Audio);
    return engine.Open(L"clip");
}

void EngineRig::Close()
{
    // The engine is closed first, so that the sink and the decoder are still whole while it shuts
    // down.
    EXPECT_EQ(engine.Close(), S_OK);
    if (pDecoder)
    {
        (void)pSink->Stop();
        (void)pDecoder->Stop();
        pDecoder->Disconnect();
    }
    pDecoder.Release();
    pSink.Release();
}

HRESULT EngineRig::PrepareGraph()
{
    // A failure set by the test ends the call before any filter exists, which is one reason why
    // Close must allow for a null pDecoder.
    RETURN_IF_FAILED(hrPrepare);
    if (m_script.IsVideo())
    {
        auto* pVideoSink = static_cast<CBackspin_VSinkFilter*>(CBackspin_VSinkFilter::CreateInstance(nullptr, nullptr));
        pSink = pVideoSink;
        (void)pVideoSink->SetMemMgr(pMemoryManager);
        (void)pVideoSink->SetDeviceManager(pDeviceManager);
        engine.SetVideoSink(pVideoSink);
    }
    else
    {
        auto* pAudioSink = static_cast<CBackspin_ASinkFilter*>(CBackspin_ASinkFilter::CreateInstance(nullptr, nullptr));
        pSink = pAudioSink;
        engine.SetAudioSink(pAudioSink);
    }
    if (memoryBudget > 0)
        (void)pSink->SetMemoryBudget(memoryBudget);

    engine.SetDuration(m_script.tDuration);
    pDecoder = new ScriptedDecoder(m_script);
    return pDecoder->ConnectTo(pSink->GetPin(0));
}

HRESULT EngineRig::RunSegment(REFERENCE_TIME tStart, REFERENCE_TIME tStop, int* pbGraphError)
{
    size_t index = 0;
    {
        // The window is logged before the hook runs, so a segment that beforeSegment refuses still
        // shows in the record. The lock is dropped before the hook and the long wait, which would
        // otherwise block deliveries and Seen.
        CAutoLock lock(m_lock);
        index = m_record.windows.size();
        m_record.windows.push_back({tStart, tStop});
    }
    *pbGraphError = TRUE;
    if (beforeSegment)
        RETURN_IF_FAILED(beforeSegment(index, pbGraphError));

    (void)pSink->SetSegment(&tStart, &tStop);
    pDecoder->Seek(tStart);
    // The sink runs before the decoder, so that the first sample finds it running. A failed start
    // leaves *pbGraphError at TRUE, whereas a failure from WaitSegmentComplete comes with FALSE.
    RETURN_IF_FAILED(pSink->Run(0));
    RETURN_IF_FAILED(pDecoder->Run(0));
    *pbGraphError = FALSE;
    const HRESULT hr = pSink->WaitSegmentComplete();
    (void)pSink->Pause();
    return hr;
}

void EngineRig::Seek(REFERENCE_TIME tPosition, std::optional<REFERENCE_TIME> tStop)
{
    tStop = tStop.value_or(engine.GetRangeStop());
    EXPECT_EQ(engine.SetSeekTarget(tPosition), S_OK);
    // The record is emptied between PauseThreads and BeginSeek. That also forgets an earlier end
    // of the stream, after which Note would report the first new delivery as an error.
    EXPECT_EQ(engine.PauseThreads(), S_OK);
    (void)TakeRecord();
    EXPECT_EQ(engine.BeginSeek(), S_OK);
    if (withinSeek)
        withinSeek();
    EXPECT_EQ(engine.EndSeek(&tPosition, &*tStop), S_OK);
    (void)engine.Resume(); // It fails while there are no threads.
}

HRESULT EngineRig::GetVideoDeliveryBuffer(IMediaSample** ppSample, bool bFormatChanged, const AM_MEDIA_TYPE*,
                                          PictureLayout* pLayout)
{
    EXPECT_FALSE(m_pOutput) << "The last buffer was neither delivered nor discarded";
    if (beforeBuffer)
        RETURN_IF_FAILED(beforeBuffer(m_buffersAsked++));
    if (pOutputTextures)
        RETURN_IF_FAILED(pOutputTextures->GetBuffer(&m_pOutput, nullptr, nullptr, 0));
    else
        m_pOutput.Attach(new MediaSample(outputLayout.BitmapBytes()));
    m_bFormatChanged = bFormatChanged;
    m_pOutput.CopyTo(ppSample);
    return SetResult(pLayout, outputLayout);
}

std::vector<UINT32> EngineRig::TakeOutputPixels()
{
    // Moving the sample out empties m_pOutput, as the next GetVideoDeliveryBuffer expects.
    const CComPtr<IMediaSample> pOutput = std::move(m_pOutput);
    if (pOutputTextures)
        return ReadTexture(GetSampleTexture(pOutput));

    std::vector<UINT32> pixels(kPictureWidth * kPictureHeight);
    BYTE* pData = nullptr;
    (void)pOutput->GetPointer(&pData);
    for (int row = 0; row < kPictureHeight; ++row)
        std::memcpy(&pixels[row * kPictureWidth], pData + outputLayout.RowOffset(row), 4 * kPictureWidth);
    return pixels;
}

void EngineRig::DeliverVideoSample(REFERENCE_TIME tStart, REFERENCE_TIME tStop, bool bDiscontinuity, LONG length)
{
    const std::vector<UINT32> pixels = TakeOutputPixels();
    // Bits 8 to 23 hold the picture's number: 0xFF012C00 gives 0x012C, which is 300. Every pixel
    // must then fit that number's pattern, alpha aside. After one mismatch the number stays
    // kUnreadable.
    int number = pixels[0] >> 8 & 0xFFFF;
    for (int i = 0; i < kPictureWidth * kPictureHeight; ++i)
    {
        if ((pixels[i] & 0xFFFFFF) != NumberedPixel(number, i / kPictureWidth, i % kPictureWidth))
            number = kUnreadable;
    }

    CAutoLock lock(m_lock);
    m_record.numbers.push_back(number);
    m_record.lastAlpha = pixels.back() >> 24;
    if (m_bFormatChanged)
        m_record.newTypesAt.push_back(number);
    Note({{tStart, tStop}, bDiscontinuity, length});
}

HRESULT EngineRig::GetAudioDeliveryBuffer(BYTE** ppBuffer, LONG* pSize)
{
    // Bytes that the engine leaves unwritten read as 0xEEEEEEEE, not as plausible numbers from the
    // last buffer.
    m_audioBuffer.assign(audioBufferSize, 0xEE);
    *ppBuffer = m_audioBuffer.data();
    return SetResult(pSize, audioBufferSize);
}

void EngineRig::DeliverAudioSample(REFERENCE_TIME tStart, REFERENCE_TIME tStop, bool bDiscontinuity, LONG length)
{
    const LONG frameSize = m_script.type.lSampleSize;
    EXPECT_EQ(length % frameSize, 0);

    CAutoLock lock(m_lock);
    // A sample frame's number is read from its first four bytes, so 4096 bytes of 4-byte frames
    // add 1024 numbers.
    for (LONG offset = 0; offset + frameSize <= length; offset += frameSize)
        std::memcpy(&m_record.numbers.emplace_back(), &m_audioBuffer[offset], sizeof(int));
    Note({{tStart, tStop}, bDiscontinuity, length});
}

// The caller holds the lock.
void EngineRig::Note(const Delivery& delivery)
{
    EXPECT_EQ(m_record.ends, 0) << "A delivery after the end of the stream";
    m_record.deliveries.push_back(delivery);
    // After HoldAt(3), the third delivery is recorded and then waits here. The wait gives up
    // m_lock, so that HoldAt and SetFlushing can change the condition and wake it.
    while (m_record.deliveries.size() >= m_holdAt && !m_bFlushing)
        m_changed.Wait(m_lock);
}

void EngineRig::VideoEndOfStream()
{
    CAutoLock lock(m_lock);
    // A count, not a flag, so that PlayOut can notice a second end.
    ++m_record.ends;
}

HRESULT EngineRig::NotifyGraphEvent(long code, LONG_PTR, LONG_PTR)
{
    CAutoLock lock(m_lock);
    m_record.events.push_back(code);
    return S_OK;
}

void EngineRig::SetFlushing(bool bFlushing)
{
    CAutoLock lock(m_lock);
    m_bFlushing = bFlushing;
    m_changed.WakeAll();
}

void EngineRig::HoldAt(size_t deliveries)
{
    CAutoLock lock(m_lock);
    m_holdAt = deliveries;
    m_changed.WakeAll();
}

bool EngineRig::WaitUntilHeld()
{
    return WaitUntil(
        [&]
        {
            CAutoLock lock(m_lock);
            return m_record.deliveries.size() >= m_holdAt;
        });
}

std::string EngineRig::PlayOut()
{
    // A delivery that is still held would keep the stream from ending.
    LetRun();
    EXPECT_TRUE(WaitUntil([&] { return engine.GetState() == EngineState::Idle && Seen().ends > 0; }))
        << "The stream does not end";

    const Record record = Seen();
    EXPECT_LE(record.ends, 1);
    // Equal start times pass, and so do spans of no length.
    EXPECT_TRUE(std::ranges::is_sorted(record.deliveries, {}, [](const Delivery& d) { return d.times.tStart; }))
        << "The times run backwards";
    EXPECT_TRUE(std::ranges::all_of(record.deliveries, [](const Delivery& d) { return d.times.Length() >= 0; }));
    return Runs(record.numbers);
}

EngineRig::Record EngineRig::Seen()
{
    CAutoLock lock(m_lock);
    return m_record;
}

EngineRig::Record EngineRig::TakeRecord()
{
    CAutoLock lock(m_lock);
    // Copying and clearing happen under one lock, so no delivery is lost between them. m_holdAt
    // stays as it is and applies to the new, empty record.
    return std::exchange(m_record, {});
}
