/*
 * Makes and breaks connections between pins and keeps the peer, media type and segment. Connect,
 * on the output pin, looks for candidate types and puts each through AttemptConnection. Establish
 * stores peer and type and calls the peer's ReceiveConnection, which takes the same path on the
 * input side. A failed attempt goes through DropConnection before the next one. The state lock
 * serialises all this, while m_connectionLock is held briefly around the stored values, so other
 * threads can copy them at any time.
 */
#include "base/base_pin.h"

#include "base/enumerators.h"

#include <shlwapi.h>

namespace
{

// These only say that one type was refused; any other failure tells the caller more.
bool IsPlainRefusal(HRESULT hr)
{
    return hr == E_FAIL || hr == E_INVALIDARG || hr == VFW_E_TYPE_NOT_ACCEPTED || hr == VFW_E_NO_ACCEPTABLE_TYPES;
}

} // namespace

CBasePin::CBasePin(CBaseFilter& filter, CCritSec& stateLock, LPCWSTR wszName, PIN_DIRECTION direction)
    : m_filter(filter), m_stateLock(stateLock), m_name(wszName), m_direction(direction)
{
}

STDMETHODIMP CBasePin::NonDelegatingQueryInterface(REFIID riid, void** ppv)
{
    if (riid == IID_IPin)
        return GetInterface<IPin>(this, ppv);
    if (riid == IID_IQualityControl)
        return GetInterface<IQualityControl>(this, ppv);
    return CUnknown::NonDelegatingQueryInterface(riid, ppv);
}

STDMETHODIMP CBasePin::Connect(IPin* pReceivePin, const AM_MEDIA_TYPE* pType)
{
    if (!pReceivePin)
        return E_POINTER;
    if (m_direction != PINDIR_OUTPUT)
        return E_UNEXPECTED;
    CAutoLock lock(m_stateLock);
    RETURN_IF_FAILED(CheckMayConnect());

    const CMediaType pattern = pType ? CMediaType(*pType) : CMediaType();
    // A complete type gets a single attempt. Only a pattern with gaps leads to a search.
    if (!pattern.IsPartiallySpecified())
        return AttemptConnection(pReceivePin, pattern);

    // The receiving pin's types are tried first, then this pin's own.
    const HRESULT hrTheirs = TryTypesOf(pReceivePin, pReceivePin, pattern);
    if (SUCCEEDED(hrTheirs))
        return hrTheirs;
    const HRESULT hrOurs = TryTypesOf(this, pReceivePin, pattern);
    // The more telling failure wins: E_OUTOFMEMORY from their types and E_FAIL from ours give
    // E_OUTOFMEMORY, but E_NOINTERFACE from ours would replace it.
    return IsPlainRefusal(hrOurs) ? hrTheirs : hrOurs;
}

STDMETHODIMP CBasePin::ReceiveConnection(IPin* pConnector, const AM_MEDIA_TYPE* pType)
{
    if (!pConnector || !pType)
        return E_POINTER;
    if (m_direction != PINDIR_INPUT)
        return E_UNEXPECTED;
    CAutoLock lock(m_stateLock);
    RETURN_IF_FAILED(CheckMayConnect());
    return AttemptConnection(pConnector, *pType);
}

HRESULT CBasePin::CheckMayConnect() const
{
    if (IsConnected())
        return VFW_E_ALREADY_CONNECTED;
    return m_filter.IsStopped() ? S_OK : VFW_E_NOT_STOPPED;
}

HRESULT CBasePin::TryTypesOf(IPin* pProposer, IPin* pReceivePin, const AM_MEDIA_TYPE& pattern)
{
    HRESULT hrFailure = VFW_E_NO_ACCEPTABLE_TYPES;
    CComPtr<IEnumMediaTypes> pTypes;
    if (FAILED(pProposer->EnumMediaTypes(&pTypes)))
        return hrFailure;

    MediaTypePtr pProposed;
    while (pTypes->Next(1, &pProposed, nullptr) == S_OK)
    {
        const CMediaType type(*pProposed);
        if (!type.MatchesPartial(pattern))
            continue;
        const HRESULT hr = AttemptConnection(pReceivePin, type);
        if (SUCCEEDED(hr))
            return hr;
        // The first failure that is not a plain refusal is kept: VFW_E_TYPE_NOT_ACCEPTED,
        // E_NOINTERFACE and E_OUTOFMEMORY in turn give E_NOINTERFACE.
        if (IsPlainRefusal(hrFailure) && !IsPlainRefusal(hr))
            hrFailure = hr;
    }
    return hrFailure;
}

HRESULT CBasePin::AttemptConnection(IPin* pOther, const CMediaType& type)
{
    const HRESULT hr = Establish(pOther, type);
    // Runs however far Establish got, even if CheckConnect failed, so a BreakConnect override must
    // cope with a half-made connection.
    if (FAILED(hr))
        (void)DropConnection();
    return hr;
}

HRESULT CBasePin::Establish(IPin* pOther, const CMediaType& type)
{
    RETURN_IF_FAILED(CheckConnect(pOther));
    const HRESULT hrCheck = CheckMediaType(&type);
    // S_FALSE is a refusal but counts as success, so it becomes a failure code here. Otherwise
    // AttemptConnection would report a connection that was not made. E_OUTOFMEMORY and the like
    // pass through unchanged.
    if (hrCheck != S_OK)
        return SUCCEEDED(hrCheck) || IsPlainRefusal(hrCheck) ? VFW_E_TYPE_NOT_ACCEPTED : hrCheck;

    {
        // The peer is stored before the calls below, so overrides of SetMediaType and
        // CompleteConnect, and a peer that asks back, already find the pin connected.
        CAutoLock lock(m_connectionLock);
        m_pConnected = pOther;
    }
    RETURN_IF_FAILED(SetMediaType(&type));
    // The input pin was called by the output pin's Establish. It only finishes its own half.
    if (m_direction == PINDIR_INPUT)
        return CompleteConnect(pOther);

    RETURN_IF_FAILED(pOther->ReceiveConnection(this, &type));
    const HRESULT hr = CompleteConnect(pOther);
    // The other pin has completed its half and must be told to undo it. AttemptConnection undoes
    // only this pin's half.
    if (FAILED(hr))
        (void)pOther->Disconnect();
    return hr;
}

HRESULT CBasePin::CheckConnect(IPin* pOther)
{
    PIN_DIRECTION direction;
    RETURN_IF_FAILED(pOther->QueryDirection(&direction));
    return direction == m_direction ? VFW_E_INVALID_DIRECTION : S_OK;
}

STDMETHODIMP CBasePin::Disconnect()
{
    CAutoLock lock(m_stateLock);
    if (!IsConnected())
        return S_FALSE;
    return m_filter.IsStopped() ? DropConnection() : VFW_E_NOT_STOPPED;
}

HRESULT CBasePin::DropConnection()
{
    // Comes first, while peer and type are still stored, and without m_connectionLock.
    const HRESULT hr = BreakConnect();
    CComPtr<IPin> pPeer; // Released after the lock.
    CAutoLock lock(m_connectionLock);
    pPeer = std::move(m_pConnected);
    m_type = CMediaType();
    return hr;
}

STDMETHODIMP CBasePin::ConnectedTo(IPin** ppPin)
{
    if (!ppPin)
        return E_POINTER;
    *ppPin = GetConnected().Detach();
    return *ppPin ? S_OK : VFW_E_NOT_CONNECTED;
}

STDMETHODIMP CBasePin::ConnectionMediaType(AM_MEDIA_TYPE* pType)
{
    if (!pType)
        return E_POINTER;
    CAutoLock lock(m_connectionLock);
    // Copied even when unconnected: the caller then gets the empty type together with
    // VFW_E_NOT_CONNECTED.
    RETURN_IF_FAILED(CopyMediaType(pType, &m_type));
    return m_pConnected ? S_OK : VFW_E_NOT_CONNECTED;
}

STDMETHODIMP CBasePin::QueryPinInfo(PIN_INFO* pInfo)
{
    if (!pInfo)
        return E_POINTER;
    // The caller receives a reference on the filter and has to release it.
    pInfo->pFilter = CComPtr<IBaseFilter>(&m_filter).Detach();
    pInfo->dir = m_direction;
    lstrcpynW(pInfo->achName, m_name.c_str(), MAX_PIN_NAME);
    return S_OK;
}

STDMETHODIMP CBasePin::QueryDirection(PIN_DIRECTION* pDirection)
{
    return SetResult(pDirection, m_direction);
}

STDMETHODIMP CBasePin::QueryId(LPWSTR* pwszId)
{
    // The name serves as the identifier, which CBaseFilter::FindPin compares. The caller frees the
    // copy with CoTaskMemFree.
    return pwszId ? SHStrDupW(m_name.c_str(), pwszId) : E_POINTER;
}

STDMETHODIMP CBasePin::QueryAccept(const AM_MEDIA_TYPE* pType)
{
    if (!pType)
        return E_POINTER;
    const CMediaType type(*pType);
    // Every answer but S_OK becomes S_FALSE, failures included.
    return CheckMediaType(&type) == S_OK ? S_OK : S_FALSE;
}

STDMETHODIMP CBasePin::EnumMediaTypes(IEnumMediaTypes** ppEnum)
{
    return CreateMediaTypeEnumerator(*this, ppEnum);
}

STDMETHODIMP CBasePin::NewSegment(REFERENCE_TIME tStart, REFERENCE_TIME tStop, double rate)
{
    CAutoLock lock(m_connectionLock);
    // The three values change together under the lock, so CurrentSegment cannot return a mixture
    // of two segments.
    m_segment = {tStart, tStop, rate};
    return S_OK;
}

HRESULT CBasePin::SetMediaType(const CMediaType* pType)
{
    CAutoLock lock(m_connectionLock);
    return m_type.Set(*pType);
}

CComPtr<IPin> CBasePin::GetConnected() const
{
    CAutoLock lock(m_connectionLock);
    // The copy takes its reference before the lock is released, so a disconnect on another thread
    // cannot free the peer under the caller.
    return m_pConnected;
}

CMediaType CBasePin::CurrentMediaType() const
{
    CAutoLock lock(m_connectionLock);
    return m_type;
}

CBasePin::Segment CBasePin::CurrentSegment() const
{
    CAutoLock lock(m_connectionLock);
    return m_segment;
}
