// Which frames of a segment the video sink keeps, and with which times.
#include "sinks/video_sink.h"

#include "memory/picture_copy.h"

namespace
{

// A splitter that starts further from the window than this cannot seek exactly; see OnSegmentAnnounced.
constexpr REFERENCE_TIME kMostEarlyStart = kUnitsPerSecond / 10;

// The times that a frame is stored with.
//
// Decoders cut the frame that straddles a seek position down to the part after it, possibly to nothing; its stop stays
// true. Any other frame of less than half the usual length has no real stop.
TimeSpan RepairTimes(TimeSpan times, REFERENCE_TIME tFrame, bool bStartsAtSeek)
{
    if (bStartsAtSeek && times.Length() >= 0 && times.Length() < tFrame - FrameTimeTolerance(tFrame))
        return {times.tStop - tFrame, times.tStop};
    if (times.Length() <= tFrame / 2)
        return {times.tStart, times.tStart + tFrame};
    return times;
}

// The lists are put in order by their times, so a frame is neither stamped later than the border nor stretched into it.
TimeSpan KeptBefore(TimeSpan border, TimeSpan times, REFERENCE_TIME tRealStop)
{
    const REFERENCE_TIME tStop = times.tStop > border.tStart ? tRealStop : times.tStop;
    return {std::min(times.tStart, border.tStart), std::min(tStop, border.tStop)};
}

// Whether some frame follows another sooner than the frame rate says.
bool HasShortFrames(const SampleList& list, REFERENCE_TIME tFrame)
{
    const auto startOf = [](IMediaSample* pSample) { return MediaTimesOf(pSample).value_or(TimeSpan()).tStart; };
    const auto areClose = [&](IMediaSample* pNewer, IMediaSample* pOlder)
    { return startOf(pNewer) - startOf(pOlder) < tFrame - FrameTimeTolerance(tFrame); };
    return std::adjacent_find(list.begin(), list.end(), areClose) != list.end();
}

} // namespace

void CBackspin_VSinkFilter::OnSetSegment(TimeSpan window)
{
    m_pendingWindow = m_window = window;
    m_thinner.Restart();
    m_bOldestFramesDropped = false;
    m_guessedFrame.reset();
}

// The times of a stream that starts elsewhere than asked cannot be held against the window: one frame has to do.
void CBackspin_VSinkFilter::OnSegmentAnnounced(REFERENCE_TIME tStart)
{
    if (tStart > m_window.tStart || tStart < m_window.tStart - kMostEarlyStart)
        m_bQuickSeek = true;
}

// Only the streaming thread changes what is left out, so TakeIn decides as this does. A decoder's texture that lacks
// part of the picture is left out too: copied or read, the rest would be what an older frame left there.
bool CBackspin_VSinkFilter::NoteSampleType(IMediaSample* pSample, bool bCopied)
{
    MediaTypePtr pNewType;
    if (pSample && pSample->GetMediaType(&pNewType) == S_OK && pNewType)
        NoteInBandType(*pNewType, bCopied);
    const bool bWhole = TextureHoldsPicture(pSample, GetPictureLayout());
    CAutoLock lock(m_ListLock);
    m_bPictureLeftOut = m_bInBandTypeLeftOut || !bWhole;
    return !m_bPictureLeftOut;
}

bool CBackspin_VSinkFilter::TakeIn(IMediaSample* pSample)
{
    TimeSpan streamTimes;
    const bool bHasBothTimes = pSample->GetTime(&streamTimes.tStart, &streamTimes.tStop) == S_OK;
    const TimeSpan arrived = OffsetBySegmentStart(streamTimes);
    TimeSpan times = RepairTimes(arrived, m_tFrame, bHasBothTimes && streamTimes.tStart == 0 && m_window.tStart > 0);

    // A short frame with a real stop does not cover the time that it was stretched over; a neighbour may.
    const bool bHasRealStop = (bHasBothTimes && arrived.Length() > 1) || times.tStop == arrived.tStop;
    const bool bReachesWindowStop = (bHasRealStop ? arrived : times).tStop >= m_window.tStop;

    const bool bQuickSeek = m_bQuickSeek.exchange(false);
    if (!bQuickSeek)
        NoteFirstSample(arrived.tStart, m_window.tStart);
    const bool bCounts = bQuickSeek || times.tStop > 0;
    const bool bBelongs = bQuickSeek || BelongsToSegment(arrived.tStart);

    // The frame on the border with the later segment is decoded for both. Its stop is what the two have in common.
    bool bHeldAlready = false;
    if (m_border && m_window.tStop <= m_border->tStop)
    {
        bHeldAlready = arrived.tStop >= m_border->tStop - FrameTimeTolerance(m_tFrame);
        times = KeptBefore(*m_border, times, bHasRealStop ? arrived.tStop : times.tStop);
    }
    if (times.tStart < arrived.tStart && streamTimes.tStart == 0)
        m_guessedFrame = times;

    (void)pSample->SetMediaTime(&times.tStart, &times.tStop);

    // A picture that is left out still covers its time of the window.
    const bool bStore = bCounts && bBelongs && !bHeldAlready && !m_bPictureLeftOut;
    if (!bStore || AddSample(pSample, times.tStart) != S_FALSE)
        RegisterMediaTime(pSample);
    return bCounts && (bQuickSeek || !bBelongs || bReachesWindowStop);
}

// S_FALSE when the frame is thinned out.
HRESULT CBackspin_VSinkFilter::AddSample(IMediaSample* pSample, REFERENCE_TIME tStart)
{
    const bool bThinning = m_mode == EngineMode::AllowThinning && !m_bDecimatedTo30 &&
                           NeedsThinning(m_framesPerList, m_connected.frameRate100);
    if (bThinning && !m_thinner.Accepts(tStart))
        return S_FALSE;

    SampleList* const pList = MakeRoom();
    if (!pList)
        return S_OK;

    // Played backwards, the format changes back at the frame before. The engine copies a frame by the type that it
    // carries, so one that lies in its buffer otherwise than the connected type says carries its own.
    const bool bTypeChanged = std::exchange(m_bInBandTypePending, false);
    if (bTypeChanged && !pList->IsEmpty())
        (void)pList->GetHead()->SetMediaType(&m_storedType);
    if (m_inBandType && (bTypeChanged || PictureLayoutOf(*m_inBandType) != m_layout))
        (void)pSample->SetMediaType(&*m_inBandType);
    return pList->AddHead(pSample);
}

// The lists always leave the decoder one buffer. Without it the decoder would wait inside the allocator, where no
// abort or flush can reach it.
SampleList* CBackspin_VSinkFilter::MakeRoom()
{
    while (SampleList* pList = FindWriteList())
    {
        if (m_lists.SampleCount() + 1 < m_bufferCount)
            return pList;
        if (!m_lists.HasReadableSamples())
        {
            DropOldestFrame(*pList);
            return pList;
        }
        m_ListFreeEvent.Wait(m_ListLock);
    }
    return nullptr;
}

// The host's memory manager has nothing left. Unless the reader is about to give something back, this segment must.
void CBackspin_VSinkFilter::OnMemoryShortage()
{
    CAutoLock lock(m_ListLock);
    SampleList* const pList = m_lists.WriteList();
    if (pList && pList->GetCount() > 1 && !m_lists.HasReadableSamples())
        DropOldestFrame(*pList);
}

// The frame is not lost: the next segment will end where this one now begins.
void CBackspin_VSinkFilter::DropOldestFrame(SampleList& list)
{
    list.RemoveTail();
    m_bOldestFramesDropped = true;
}

void CBackspin_VSinkFilter::OnListClosing(SampleList* pList)
{
    if (m_tEarliestReceived)
        m_tEarliestReceived = std::min(*m_tEarliestReceived, m_window.tStart);

    auto oldest = MediaTimesOf(pList ? pList->GetTail() : nullptr);
    if (!oldest)
        return;

    // Among short frames, the start that a trimmed one was given may lie before other frames. Reading that goes on
    // from there after a resume or a seek would skip them.
    m_bHasShortFrames |= HasShortFrames(*pList, m_tFrame);
    if (m_bHasShortFrames && oldest == m_guessedFrame)
    {
        oldest->tStart = m_window.tStart;
        (void)pList->GetTail()->SetMediaTime(&oldest->tStart, &oldest->tStop);
    }
    m_border = oldest;
    if (m_bOldestFramesDropped)
        m_tEarliestReceived = oldest->tStart;
    // The list may be read after one in another type. Its newest frame is in the type named last, unless no frame in
    // that has been stored.
    if (m_inBandType)
        (void)pList->GetHead()->SetMediaType(m_bInBandTypePending ? &m_storedType : &*m_inBandType);
}

STDMETHODIMP CBackspin_VSinkFilter::GetEarliestReceived(REFERENCE_TIME* pTime)
{
    if (!pTime)
        return E_POINTER;
    CAutoLock lock(m_ListLock);
    return m_tEarliestReceived ? SetResult(pTime, std::min(*pTime, *m_tEarliestReceived)) : E_FAIL;
}
