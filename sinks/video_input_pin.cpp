#include "sinks/video_input_pin.h"

#include "memory/picture_copy.h"
#include "memory/sample_copy.h"
#include "sinks/video_sink.h"

bool IsHardwareDecoderQuery(REFIID riid)
{
    return riid == __uuidof(IMFGetService) || riid == __uuidof(IDirectXVideoMemoryConfiguration);
}

CBackspin_VInputPin::CBackspin_VInputPin(CBackspin_VSinkFilter& sink, CCritSec& rendererLock)
    : CSinkInputPin(sink, rendererLock), m_videoSink(sink)
{
}

STDMETHODIMP CBackspin_VInputPin::NonDelegatingQueryInterface(REFIID riid, void** ppv)
{
    if (IsHardwareDecoderQuery(riid))
        return m_videoSink.QueryInterface(riid, ppv);
    return CSinkInputPin::NonDelegatingQueryInterface(riid, ppv);
}

bool CBackspin_VInputPin::IsHardwareMode() const
{
    return m_videoSink.HasResManager() && m_videoSink.GetResManagerInterface()->GetUpstreamDXVA();
}

// Once connected, the types to check come with samples, and every one is taken. Refusing one would end the stream,
// and after the next flush the decoder's pictures in it would be read in the connected format. The sink leaves out the
// pictures of a type that it cannot store, until one comes that it can.
HRESULT CBackspin_VInputPin::CheckMediaType(const CMediaType* pType)
{
    if (IsConnected())
        return pType ? S_OK : E_FAIL;
    RETURN_IF_FAILED(m_videoSink.CheckVideoType(pType));
    return m_videoSink.CheckRequestedFormat(pType);
}

// A decoder that asks first can go on with the connected picture, which is better than having its pictures left out.
STDMETHODIMP CBackspin_VInputPin::QueryAccept(const AM_MEDIA_TYPE* pType)
{
    const HRESULT hr = CSinkInputPin::QueryAccept(pType);
    if (hr != S_OK || !IsConnected())
        return hr;
    CAutoLock lock(m_videoSink.m_ListLock);
    return m_videoSink.IsConnectedPicture(*pType) ? S_OK : S_FALSE;
}

HRESULT CBackspin_VInputPin::CompleteConnect(IPin* pOther)
{
    const CMediaType type = CurrentMediaType();
    (void)m_videoSink.UpdateOutputFormat(&type, nullptr);
    return CSinkInputPin::CompleteConnect(pOther);
}

HRESULT CBackspin_VInputPin::BreakConnect()
{
    if (m_videoSink.HasResManager())
        m_videoSink.GetResManagerInterface()->SetUpstreamDXVA(FALSE);
    if (m_pManagedAllocator)
        m_pManagedAllocator->SetShortageHandler({});
    m_pManagedAllocator.Release();
    return CSinkInputPin::BreakConnect();
}

STDMETHODIMP CBackspin_VInputPin::GetAllocator(IMemAllocator** ppAllocator)
{
    RETURN_IF_FAILED(SetResult(ppAllocator, nullptr));
    return IsHardwareMode() ? VFW_E_NO_ALLOCATOR : CSinkInputPin::GetAllocator(ppAllocator);
}

HRESULT CBackspin_VInputPin::CreateOfferedAllocator(CComPtr<IMemAllocator>& pAllocator)
{
    if (!m_videoSink.m_pMemMgr)
        return CSinkInputPin::CreateOfferedAllocator(pAllocator);

    UINT width, height;
    MemObjFormat format;
    RETURN_IF_FAILED(GetMemObjFormat(&width, &height, &format));
    IMemAllocator* pNew = nullptr;
    RETURN_IF_FAILED(CreateMemManagedAllocator(&pNew, m_videoSink.m_pMemMgr, -1, Capacity(), width, height, format));
    pAllocator = pNew;

    m_pManagedAllocator = static_cast<CMemManagedAllocator*>(pNew);
    m_pManagedAllocator->SetShortageHandler([&sink = m_videoSink] { sink.OnMemoryShortage(); });
    return S_OK;
}

HRESULT CBackspin_VInputPin::GetMemObjFormat(UINT* pWidth, UINT* pHeight, MemObjFormat* pFormat)
{
    SinkVideoFormat connected;
    RETURN_IF_FAILED(m_videoSink.GetFormat(&connected));

    // The decoder writes the whole bitmap, which may be larger than the picture.
    const auto format = ReadVideoFormat(CurrentMediaType());
    SetIfGiven(pWidth, format ? format->bitmap.biWidth : connected.width);
    SetIfGiven(pHeight, format ? format->AbsoluteHeight() : connected.height);
    SetIfGiven(pFormat, connected.pixelType == SinkPixelType::Yuy2       ? MemObjFormat::Yuy2
                        : connected.pixelType == SinkPixelType::Rgb10Bit ? MemObjFormat::Rgb10Bit
                                                                         : MemObjFormat::Rgb32);
    return S_OK;
}

HRESULT CBackspin_VInputPin::CreateCopyAllocator(ALLOCATOR_PROPERTIES upstream, CComPtr<IMemAllocator>& pAllocator)
{
    if (!IsHardwareMode())
        return CSinkInputPin::CreateCopyAllocator(upstream, pAllocator);

    RETURN_IF_FAILED(m_videoSink.CreateTextureAllocator(&pAllocator));
    upstream.cBuffers = Capacity();
    ALLOCATOR_PROPERTIES actual;
    return pAllocator->SetProperties(&upstream, &actual);
}

// The copies lie in the connected layout, for which the buffers were made, in whatever rows the decoder writes: the
// sink labels them so. A decoder may keep the larger buffers of another type for the connected one, and give its
// samples their length, so a sample that does not fit is copied by its picture.
HRESULT CBackspin_VInputPin::Copy(IMediaSample* pTarget, IMediaSample* pSource)
{
    if (IsHardwareMode())
    {
        RETURN_IF_FAILED(CopyTexturePicture(pTarget, pSource));
        return CopySampleProperties(pTarget, pSource);
    }
    const PictureLayout decoded = m_videoSink.GetDecodedLayout();
    const PictureLayout connected = m_videoSink.GetPictureLayout();
    if (decoded == connected && pSource->GetActualDataLength() <= pTarget->GetSize())
        return CSinkInputPin::Copy(pTarget, pSource);
    RETURN_IF_FAILED(CopySamplePicture(pTarget, connected, pSource, decoded));
    return CopySampleProperties(pTarget, pSource);
}

// One list, the frame on its border, and the one that the decoder is working on.
UINT32 CBackspin_VInputPin::BuffersUsedAtOnce() const
{
    CAutoLock lock(m_videoSink.m_ListLock);
    return m_videoSink.m_framesPerList + 2;
}

bool CBackspin_VInputPin::UsesHostMemory() const
{
    return m_pManagedAllocator && GetUpstreamAllocator() == m_pManagedAllocator.Get() && !m_filter.IsStopped();
}

// A decoder may be waiting for the host's memory, which can take any time. Only a decommit gets it out of there.
STDMETHODIMP CBackspin_VInputPin::BeginFlush()
{
    CAutoLock lock(m_stateLock);
    RETURN_IF_FAILED(CSinkInputPin::BeginFlush());
    return UsesHostMemory() ? m_pManagedAllocator->Decommit() : S_OK;
}

STDMETHODIMP CBackspin_VInputPin::EndFlush()
{
    CAutoLock lock(m_stateLock);
    const HRESULT hr = UsesHostMemory() ? m_pManagedAllocator->Commit() : S_OK;
    RETURN_IF_FAILED(CSinkInputPin::EndFlush());
    return hr;
}

HRESULT CBackspin_VInputPin::GetLastSampleTimes(REFERENCE_TIME* pStart, REFERENCE_TIME* pStop) const
{
    SetIfGiven(pStart, m_tLastStart.load());
    SetIfGiven(pStop, m_tLastStop.load());
    return S_OK;
}
