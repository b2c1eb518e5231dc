// The output pin's connection.
#include "filter/output_pin.h"

#include "filter/source_filter.h"

#include <climits>

namespace
{

constexpr LONG kVideoBufferCount = 1;
constexpr LONG kAudioBufferCount = 15;

} // namespace

CBackspinOutputPin::CBackspinOutputPin(CBackspinSrcFilter& filter, CCritSec& filterLock, PinKind kind)
    : CBaseOutputPin(filter, filterLock, kind == PinKind::Video ? kVideoPinName : kAudioPinName), m_source(filter),
      m_kind(kind)
{
}

STDMETHODIMP CBackspinOutputPin::NonDelegatingQueryInterface(REFIID riid, void** ppv)
{
    if (riid == IID_IMediaSeeking)
        return m_source.NonDelegatingQueryInterface(riid, ppv);
    return CBaseOutputPin::NonDelegatingQueryInterface(riid, ppv);
}

STDMETHODIMP_(ULONG) CBackspinOutputPin::NonDelegatingAddRef()
{
    ++m_pinReferences;
    return CBaseOutputPin::NonDelegatingAddRef();
}

STDMETHODIMP_(ULONG) CBackspinOutputPin::NonDelegatingRelease()
{
    // A retired pin may be deleted as soon as its count is down.
    CBaseFilter& filter = m_filter;
    --m_pinReferences;
    return filter.Release();
}

HRESULT CBackspinOutputPin::CheckMediaType(const CMediaType* pType)
{
    return m_kind == PinKind::Video ? m_source.CheckVideoMediaType(pType) : m_source.CheckAudioMediaType(pType);
}

HRESULT CBackspinOutputPin::GetMediaType(int position, CMediaType* pType)
{
    // A connected renderer may ask on the output thread, for which a stop or a seek waits with the lock held. The
    // formats do not change during a connection.
    std::optional<CAutoLock> lock;
    if (!IsConnected())
        lock.emplace(m_stateLock);
    return m_kind == PinKind::Video ? m_source.GetVideoMediaType(position, pType)
                                    : m_source.GetAudioMediaType(position, pType);
}

HRESULT CBackspinOutputPin::SetMediaType(const CMediaType* pType)
{
    RETURN_IF_FAILED(m_kind == PinKind::Video ? m_source.SetVideoMediaType(pType) : m_source.SetAudioMediaType(pType));
    return CBaseOutputPin::SetMediaType(pType);
}

HRESULT CBackspinOutputPin::CheckConnect(IPin* pOther)
{
    if (m_bRetired)
        return VFW_E_NOT_IN_GRAPH;

    // The other pin may still be attached to this one's predecessor, if its filter was the last to stop.
    m_source.ReleaseRetiredPins();
    return CBaseOutputPin::CheckConnect(pOther);
}

// Textures go only to a renderer that works on the filter's own device.
HRESULT CBackspinOutputPin::CompleteConnect(IPin* pOther)
{
    const CComPtr<CDXGIResManager> pResManager = m_kind == PinKind::Video ? m_source.GetOutputResManager() : nullptr;
    CComPtr<IMFDXGIDeviceManager> pTheirs;
    m_bTexturesWanted =
        pResManager && SUCCEEDED(GetPinDXGIDeviceManager(&pTheirs, pOther)) && pResManager->IsDeviceManager(pTheirs);
    if (pResManager)
        pResManager->SetDownstreamDXGI(m_bTexturesWanted);
    return CBaseOutputPin::CompleteConnect(pOther);
}

HRESULT CBackspinOutputPin::DecideAllocator(IMemInputPin* pInput, IMemAllocator** ppAllocator)
{
    return m_bTexturesWanted ? UseOwnAllocator(pInput, ppAllocator)
                             : CBaseOutputPin::DecideAllocator(pInput, ppAllocator);
}

HRESULT CBackspinOutputPin::InitAllocator(IMemAllocator** ppAllocator)
{
    return m_bTexturesWanted ? m_source.CreateDXGIAllocator(ppAllocator, AllocatorKind::Textures)
                             : CBaseOutputPin::InitAllocator(ppAllocator);
}

HRESULT CBackspinOutputPin::DecideBufferSize(IMemAllocator* pAllocator, ALLOCATOR_PROPERTIES* pWanted)
{
    CAutoLock lock(m_stateLock);

    // A type that the renderer proposed may name no sample size, or one that its bitmap does not fit.
    const bool bVideo = m_kind == PinKind::Video;
    const UINT64 size =
        bVideo ? std::max<UINT64>(CurrentMediaType().lSampleSize, m_source.GetOutputVideoDesc().layout.BitmapBytes())
               : m_source.GetAudioBufferSize();
    if (size > LONG_MAX)
        return E_OUTOFMEMORY;
    pWanted->cBuffers = bVideo ? kVideoBufferCount : kAudioBufferCount;
    pWanted->cbBuffer = static_cast<LONG>(size);

    ALLOCATOR_PROPERTIES actual = {};
    RETURN_IF_FAILED(pAllocator->SetProperties(pWanted, &actual));
    return actual.cbBuffer >= static_cast<LONG>(size) ? S_OK : E_FAIL;
}

void CBackspinOutputPin::Retire()
{
    m_bRetired = true;
    m_pFormerPeer = GetConnected();
    DisconnectFormerPeer();
    (void)DropConnection();
}

void CBackspinOutputPin::DisconnectFormerPeer()
{
    CComPtr<IPin> pPeersPeer;
    const bool bStillOurs =
        m_pFormerPeer && m_pFormerPeer->ConnectedTo(&pPeersPeer) == S_OK && pPeersPeer.Get() == this;
    if (!bStillOurs || SUCCEEDED(m_pFormerPeer->Disconnect()))
        m_pFormerPeer.Release();
}
