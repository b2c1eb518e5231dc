// One video frame's way from the sink to the output pin.
#include "engine/reverse_engine.h"
#include "memory/picture_copy.h"
#include "memory/sample_copy.h"
#include "memory/sample_texture.h"

void CReverseEngine::DeliverNextFrame()
{
    MediaTypePtr pNewType;
    CNOX_Video_Frame_MediaSample* const pFrame = GetVideoFrame(GetCurrentPosition(), false, &pNewType);
    if (!pFrame)
        return;

    const TimeSpan mirrored = pFrame->GetTimes();
    TimeSpan decoded;
    (void)pFrame->GetMediaTime(&decoded.tStart, &decoded.tStop);

    LONG length = 0;
    const HRESULT hr = m_bDeliveryEnabled ? CopyVideoFrameToOutput(*pFrame, pNewType, &length) : E_ABORT;

    // The decoder gets its buffer back before the delivery, which may block for long.
    ReleaseVideoFrame(pFrame);
    if (FAILED(hr))
        return OnOutputFailure(hr);

    DeliverVideo(length, m_bUseMediaTime ? decoded.MovedBy(GetTimeOffset()) : mirrored);
    AdvanceTo(mirrored.tStop);
    m_lastFrame = DeliveredFrame{GetTimeline().range, decoded, mirrored.tStart};
}

// *ppNewType is set when the frame brings a new format.
CNOX_Video_Frame_MediaSample* CReverseEngine::GetVideoFrame(REFERENCE_TIME tPosition, bool bDiscard,
                                                            AM_MEDIA_TYPE** ppNewType)
{
    const TimeSpan range = GetTimeline().range;
    CComPtr<IMediaSample> pSample;
    TimeSpan decoded;
    if (FetchVideoSample(FileTimeAt(tPosition, range), bDiscard ? nullptr : &pSample, &decoded) != S_OK)
        return nullptr;

    CNOX_Video_Frame_MediaSample* const pFrame = GetFreeVideoFrame();
    if (!pFrame)
        return nullptr;

    // A short frame is stretched by the sink, and may then end after its successor.
    TimeSpan mirrored = Mirror(decoded, range);
    if (const DeliveredFrame* pLast = LastFrameIn(range))
        mirrored.tStart = std::max(mirrored.tStart, pLast->tOutputStart);

    (void)pSample->GetMediaType(ppNewType);
    (void)pFrame->SetActualSize(m_video.width, m_video.height);
    (void)pFrame->SetMediaSample(pSample);
    (void)pFrame->SetTime(mirrored.tStart, std::max(mirrored.tStart, mirrored.tStop));
    return pFrame;
}

// Passes over pre-roll from before the range, and over frames that come again because reading started over.
HRESULT CReverseEngine::FetchVideoSample(REFERENCE_TIME t, IMediaSample** ppSample, TimeSpan* pTimes)
{
    CAutoLock lock(m_VideoFetchLock);
    if (!ppSample)
        return FetchSample(t, nullptr, nullptr);

    const TimeSpan range = GetTimeline().range;
    const DeliveredFrame* const pLast = m_bRereading ? LastFrameIn(range) : nullptr;
    const REFERENCE_TIME tTolerance = FrameTimeTolerance(m_tSampleDuration);

    CComPtr<IMediaSample> pSample;
    do
    {
        RETURN_IF_FAILED(FetchSample(t, &pSample, pTimes));
    } while (pTimes->tStop <= range.tStart || (pLast && !ComesBefore(*pTimes, pLast->decoded, tTolerance)));
    m_bRereading = false;

    if (m_decodedMemory == DecodedMemory::Undecided)
    {
        // A decoder's own textures carry no memory object.
        const bool bGpu = !IsSystemMemorySample(pSample) || GetSampleTexture(pSample);
        m_decodedMemory = bGpu ? DecodedMemory::Gpu : DecodedMemory::System;
    }
    *ppSample = pSample.Detach();
    return S_OK;
}

// With another range, the times of the frame that was delivered last mean nothing.
const CReverseEngine::DeliveredFrame* CReverseEngine::LastFrameIn(TimeSpan range) const
{
    return m_lastFrame && m_lastFrame->range == range ? &*m_lastFrame : nullptr;
}

HRESULT CReverseEngine::CopyVideoFrameToOutput(CNOX_Video_Frame_MediaSample& frame, const AM_MEDIA_TYPE* pNewType,
                                               LONG* pLength)
{
    CComPtr<IMediaSample> pOutput, pDecoded;
    PictureLayout outputLayout = {};
    RETURN_IF_FAILED(m_owner.GetVideoDeliveryBuffer(&pOutput, pNewType != nullptr, pNewType, &outputLayout));
    RETURN_IF_FAILED(frame.QueryMediaSample(&pDecoded));
    RETURN_IF_FAILED(CopyToOutput(pOutput, outputLayout, pDecoded, DecodedLayoutOf(pNewType)));
    *pLength = pOutput->GetActualDataLength();
    return S_OK;
}

// The sink lets a frame in a layout other than the connected type's through only with its own type.
PictureLayout CReverseEngine::DecodedLayoutOf(const AM_MEDIA_TYPE* pType) const
{
    const PictureLayout layout = pType ? PictureLayoutOf(*pType) : PictureLayout();
    return layout.IsValid() ? layout : m_decodedLayout;
}

HRESULT CReverseEngine::CopyToOutput(IMediaSample* pOutput, const PictureLayout& outputLayout, IMediaSample* pDecoded,
                                     const PictureLayout& decodedLayout)
{
    if (m_decodedMemory == DecodedMemory::Gpu)
    {
        return GetSampleTexture(pOutput) ? CopyTexturePicture(pOutput, pDecoded)
                                         : CopyTextureToSample(pOutput, outputLayout, pDecoded);
    }
    if (IsSystemMemorySample(pOutput))
        return CopySamplePicture(pOutput, outputLayout, pDecoded, decodedLayout);

    if (!IsRgb32(m_formatCode) && m_formatCode != EngineFormatCode::Rgb10Bit)
        return E_FAIL;
    if (IsMjpegVideoDecoder())
        SetOpaqueAlpha(pDecoded, m_formatCode);
    return CopySampleToTexture(pOutput, pDecoded, !m_bDecodedBottomUp, m_video.width, decodedLayout.bitmapRows,
                               decodedLayout.stride);
}

// The MJPEG decompressor leaves the fourth byte of a pixel zero, which a texture takes as transparent.
void CReverseEngine::SetOpaqueAlpha(IMediaSample* pSample, EngineFormatCode code)
{
    BYTE* pPixels = nullptr;
    if (!IsRgb32(code) || FAILED(pSample->GetPointer(&pPixels)) || !pPixels)
        return;
    const LONG length = pSample->GetActualDataLength();
    for (LONG i = 3; i < length; i += 4)
        pPixels[i] = 0xFF;
}

void CReverseEngine::DeliverVideo(LONG length, TimeSpan times)
{
    m_owner.DeliverVideoSample(times.tStart, times.tStop, std::exchange(m_bDiscontinuity, false), length);
}

CNOX_Video_Frame_MediaSample* CReverseEngine::GetFreeVideoFrame()
{
    CAutoLock lock(m_VideoPoolLock);
    CNOX_Video_Frame_MediaSample* const pFrame = m_videoPool.Take([this](auto& frame) { return InitFrame(frame); });
    if (pFrame)
    {
        (void)pFrame->SetActualSize(0, 0);
        (void)pFrame->SetFlags(0);
        pFrame->SetSequence(0);
    }
    return pFrame;
}

void CReverseEngine::ReleaseVideoFrame(CNOX_Video_Frame_MediaSample* pFrame)
{
    (void)pFrame->ReleaseMediaSample();
    (void)pFrame->Unlock();
}
