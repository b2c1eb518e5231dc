// The output pin's stream.
#include "filter/output_pin.h"
#include "filter/source_filter.h"

namespace
{

// True when that changed the type.
bool TakePictureAspect(CMediaType& type, const AM_MEDIA_TYPE& from)
{
    // Only a VideoInfo2 header has picture aspect fields, so with another format on either side
    // the type stays untouched.
    const auto header = [](const AM_MEDIA_TYPE& of)
    { return of.formattype == FORMAT_VideoInfo2 ? FormatBlockAs<VIDEOINFOHEADER2>(of) : nullptr; };
    VIDEOINFOHEADER2* const pTarget = header(type);
    const VIDEOINFOHEADER2* const pSource = header(from);
    if (!pTarget || !pSource)
        return false;
    // The old values are kept for the comparison: going from 4:3 to 16:9 returns true, taking 16:9
    // again returns false.
    const DWORD dwOldX = std::exchange(pTarget->dwPictAspectRatioX, pSource->dwPictAspectRatioX);
    const DWORD dwOldY = std::exchange(pTarget->dwPictAspectRatioY, pSource->dwPictAspectRatioY);
    return dwOldX != pTarget->dwPictAspectRatioX || dwOldY != pTarget->dwPictAspectRatioY;
}

} // namespace

HRESULT CBackspinOutputPin::Active()
{
    RETURN_IF_FAILED(CBaseOutputPin::Active());
    // Only a request: DeliverCurrentSample sends the segment ahead of the next sample.
    m_bNewSegmentPending = true;
    return S_OK;
}

HRESULT CBackspinOutputPin::DeliverBeginFlush()
{
    // The flag goes up before the flush travels downstream, so GetOutputSample already refuses new
    // samples. A repeated begin finds it set and is not passed on.
    return m_bFlushing.exchange(true) ? S_OK : CBaseOutputPin::DeliverBeginFlush();
}

HRESULT CBackspinOutputPin::DeliverEndFlush()
{
    m_bNewSegmentPending = true;
    const HRESULT hr = CBaseOutputPin::DeliverEndFlush();
    // Lowered last, once downstream has left the flush; by then the new segment has been
    // requested, so the first sample afterwards cannot miss it.
    m_bFlushing = false;
    return hr;
}

HRESULT CBackspinOutputPin::GetOutputSample(IMediaSample** ppSample, LONG* pSize, bool bFormatChanged,
                                            const AM_MEDIA_TYPE* pDecodedType)
{
    if (!IsConnected() || m_bFlushing)
        return E_FAIL;
    RETURN_IF_FAILED(GetDeliveryBuffer(&m_pCurrentSample));
    RETURN_IF_FAILED(AdoptTypeChange(bFormatChanged ? pDecodedType : nullptr));
    SetIfGiven(pSize, m_pCurrentSample->GetSize());
    m_pCurrentSample.CopyTo(ppSample);
    return S_OK;
}

// A renderer changes the type by attaching the new one to a buffer.
HRESULT CBackspinOutputPin::AdoptTypeChange(const AM_MEDIA_TYPE* pDecodedType)
{
    MediaTypePtr pAttached;
    // A sample without a type change answers S_FALSE, which is a success code, hence the
    // comparison with S_OK.
    const bool bAttached = m_pCurrentSample->GetMediaType(&pAttached) == S_OK && pAttached;
    if (!bAttached && !pDecodedType)
        return S_OK;

    // The renderer's type takes precedence as the base, and the decoded aspect is then written
    // over it.
    CMediaType type = bAttached ? CMediaType(*pAttached) : CurrentMediaType();
    const bool bAspectChanged = pDecodedType && TakePictureAspect(type, *pDecodedType);
    if (!bAttached && !bAspectChanged)
        return S_OK;
    m_bTypeChangePending = true;
    return SetMediaType(&type);
}

HRESULT CBackspinOutputPin::GetOutputBuffer(BYTE** ppBuffer, LONG* pSize, bool bFormatChanged,
                                            const AM_MEDIA_TYPE* pDecodedType)
{
    CComPtr<IMediaSample> pSample;
    RETURN_IF_FAILED(GetOutputSample(&pSample, pSize, bFormatChanged, pDecodedType));
    // The local reference ends here, but the pointer stays usable because m_pCurrentSample still
    // holds the sample.
    return pSample->GetPointer(ppBuffer);
}

HRESULT CBackspinOutputPin::DeliverCurrentSample(REFERENCE_TIME tStart, REFERENCE_TIME tStop, bool bTimed,
                                                 bool bDiscontinuity, const LONG* pLength)
{
    // Moving the sample out empties the member, so a second call without a new sample gets
    // E_POINTER.
    const CComPtr<IMediaSample> pSample = std::move(m_pCurrentSample);
    if (!pSample)
        return E_POINTER;
    if (pLength)
        (void)pSample->SetActualDataLength(*pLength);

    if (std::exchange(m_bTypeChangePending, false))
    {
        // Attaching the type to this sample tells the renderer that the change starts exactly
        // here.
        CMediaType type = CurrentMediaType();
        (void)pSample->SetPreroll(FALSE);
        (void)pSample->SetMediaType(&type);
        bDiscontinuity = true;
    }

    // The rate is always 1, so a time stamp is the output time less the segment's start.
    const TimeSpan segment = m_source.GetOutputSegment();
    if (bTimed)
    {
        // With a segment starting at 50000000 (5 s), a tStart of 60000000 is stamped 10000000 (1
        // s). The media time keeps the unshifted values.
        TimeSpan stamp = TimeSpan{tStart, tStop}.MovedBy(-segment.tStart);
        (void)pSample->SetTime(&stamp.tStart, &stamp.tStop);
        (void)pSample->SetMediaTime(&tStart, &tStop);
    }
    (void)pSample->SetSyncPoint(bTimed);

    // The exchange uses up the request, so the segment is sent once, and before the sample that
    // belongs to it.
    if (m_bNewSegmentPending.exchange(false))
    {
        (void)DeliverNewSegment(segment.tStart, segment.tStop, 1.0);
        bDiscontinuity = true;
    }
    (void)pSample->SetDiscontinuity(bDiscontinuity);

    // The callback runs after stamps and flags are set and before the renderer gets the sample.
    if (m_kind == PinKind::Video)
        (void)m_source.CallFrameCallback(pSample);
    return Deliver(pSample);
}
