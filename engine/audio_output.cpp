// One audio block's way from the sink to the output pin.
#include "engine/reverse_engine.h"

void CReverseEngine::DeliverNextBlock()
{
    CNOX_Audio_Frame* const pFrame = GetAudioFrame(GetCurrentPosition(), false);
    if (!pFrame)
        return;

    // The pieces share the block's time in proportion to their sizes.
    const TimeSpan block = pFrame->GetTimes();
    const INT64 total = pFrame->GetDataLength();
    for (INT64 done = 0; done < total && m_bDeliveryEnabled;)
    {
        LONG length = 0;
        const HRESULT hr = FillAudioOutput(*pFrame, &length);
        if (FAILED(hr))
        {
            OnOutputFailure(hr);
            break;
        }
        const TimeSpan piece = {block.TimeAt(done, total), block.TimeAt(done + length, total)};
        DeliverAudio(length, piece);
        AdvanceTo(piece.tStop);
        done += length;
    }
    ReleaseAudioFrame(pFrame);
}

CNOX_Audio_Frame* CReverseEngine::GetAudioFrame(REFERENCE_TIME tPosition, bool bDiscard)
{
    const TimeSpan range = GetTimeline().range;
    CComPtr<IMediaSample> pSample;
    AudioPart part;
    BYTE* pData = nullptr;
    if (FAILED(FetchAudioSample(FileTimeAt(tPosition, range), &pSample, &part)) || bDiscard ||
        FAILED(pSample->GetPointer(&pData)))
        return nullptr;

    CNOX_Audio_Frame* const pFrame = GetFreeAudioFrame();
    if (!pFrame)
        return nullptr;
    const TimeSpan mirrored = Mirror(part.times, range);
    (void)pFrame->SetTime(mirrored.tStart, mirrored.tStop);
    if (SUCCEEDED(
            pFrame->SetReversedData(pData + part.firstFrame * AudioFrameSize(), part.frameCount * AudioFrameSize())))
        return pFrame;
    ReleaseAudioFrame(pFrame);
    return nullptr;
}

// The next block that has something within the range. After reading started over or a seek, the blocks do not end at
// the position t, so what lies after it is left out too.
HRESULT CReverseEngine::FetchAudioSample(REFERENCE_TIME t, IMediaSample** ppSample, AudioPart* pPart)
{
    CAutoLock lock(m_AudioFetchLock);
    const TimeSpan wanted = {GetRangeStart(), m_bRereading ? t : MAXLONGLONG};

    CComPtr<IMediaSample> pSample;
    do
    {
        TimeSpan block;
        RETURN_IF_FAILED(FetchSample(t, &pSample, &block));
        *pPart = AudioPartWithin(block, pSample->GetActualDataLength() / AudioFrameSize(), wanted);
    } while (pPart->frameCount == 0);
    m_bRereading = false;

    *ppSample = pSample.Detach();
    return S_OK;
}

// Moves as many whole sample frames as fit into an output buffer.
HRESULT CReverseEngine::FillAudioOutput(CNOX_Audio_Frame& frame, LONG* pLength)
{
    BYTE* pBuffer = nullptr;
    LONG size = 0;
    RETURN_IF_FAILED(m_owner.GetAudioDeliveryBuffer(&pBuffer, &size));
    *pLength = std::min<UINT32>(frame.GetRemaining(), size) / AudioFrameSize() * AudioFrameSize();
    return *pLength > 0 ? frame.Read(pBuffer, *pLength, 0, 0) : VFW_E_BUFFER_OVERFLOW;
}

void CReverseEngine::DeliverAudio(LONG length, TimeSpan times)
{
    m_owner.DeliverAudioSample(times.tStart, times.tStop, std::exchange(m_bDiscontinuity, false), length);
}

CNOX_Audio_Frame* CReverseEngine::GetFreeAudioFrame()
{
    return m_audioPool.Take([this](auto& frame) { return InitFrame(frame); });
}

void CReverseEngine::ReleaseAudioFrame(CNOX_Audio_Frame* pFrame)
{
    (void)pFrame->Unlock();
}
