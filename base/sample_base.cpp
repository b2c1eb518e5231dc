#include "base/sample_base.h"

#include <algorithm>
#include <cstring>

CSampleBase::CSampleBase(const char* szName, BYTE* pBuffer, LONG size)
    : CBaseObject(szName), m_pBuffer(pBuffer), m_size(size), m_length(size)
{
}

HRESULT CSampleBase::SetPointer(BYTE* pBuffer, LONG size)
{
    if (size < 0)
        return VFW_E_BUFFER_OVERFLOW;
    m_pBuffer = pBuffer;
    m_size = m_length = size;
    return S_OK;
}

STDMETHODIMP CSampleBase::GetPointer(BYTE** ppBuffer)
{
    return SetResult(ppBuffer, m_pBuffer);
}

STDMETHODIMP CSampleBase::GetTime(REFERENCE_TIME* pStart, REFERENCE_TIME* pStop)
{
    if (!pStart || !pStop)
        return E_POINTER;
    if (!(m_dwFlags & AM_SAMPLE_TIMEVALID))
        return VFW_E_SAMPLE_TIME_NOT_SET;

    const bool bHasStop = m_dwFlags & AM_SAMPLE_STOPVALID;
    *pStart = m_tStart;
    *pStop = bHasStop ? m_tStop : m_tStart + 1;
    return bHasStop ? S_OK : VFW_S_NO_STOP_TIME;
}

STDMETHODIMP CSampleBase::SetTime(REFERENCE_TIME* pStart, REFERENCE_TIME* pStop)
{
    m_tStart = pStart ? *pStart : 0;
    m_tStop = pStart && pStop ? *pStop : 0;
    SetFlag(AM_SAMPLE_TIMEVALID, pStart);
    return SetFlag(AM_SAMPLE_STOPVALID, pStart && pStop);
}

STDMETHODIMP CSampleBase::SetActualDataLength(LONG length)
{
    if (length < 0 || length > m_size)
        return VFW_E_BUFFER_OVERFLOW;
    m_length = length;
    return S_OK;
}

STDMETHODIMP CSampleBase::GetMediaType(AM_MEDIA_TYPE** ppType)
{
    RETURN_IF_FAILED(SetResult(ppType, nullptr));
    if (!m_pType)
        return S_FALSE;
    *ppType = CreateMediaType(m_pType);
    return *ppType ? S_OK : E_OUTOFMEMORY;
}

STDMETHODIMP CSampleBase::SetMediaType(AM_MEDIA_TYPE* pType)
{
    m_pType.Reset(pType ? CreateMediaType(pType) : nullptr);
    return pType && !m_pType ? E_OUTOFMEMORY : S_OK;
}

STDMETHODIMP CSampleBase::GetMediaTime(LONGLONG* pStart, LONGLONG* pStop)
{
    if (!pStart || !pStop)
        return E_POINTER;
    if (!m_bHasMediaTime)
        return VFW_E_MEDIA_TIME_NOT_SET;
    *pStart = m_tMediaStart;
    *pStop = m_tMediaStart + m_mediaLength;
    return S_OK;
}

STDMETHODIMP CSampleBase::SetMediaTime(LONGLONG* pStart, LONGLONG* pStop)
{
    if (pStart && !pStop)
        return E_POINTER;
    m_bHasMediaTime = pStart != nullptr;
    if (pStart)
    {
        m_tMediaStart = *pStart;
        m_mediaLength = static_cast<LONG>(*pStop - *pStart);
    }
    return S_OK;
}

STDMETHODIMP CSampleBase::GetProperties(DWORD size, BYTE* pRecord)
{
    if (size == 0)
        return S_OK;
    if (!pRecord)
        return E_POINTER;
    AM_SAMPLE2_PROPERTIES properties = Properties();
    properties.cbData = std::min<DWORD>(size, sizeof(properties));
    std::memcpy(pRecord, &properties, properties.cbData);
    return S_OK;
}

STDMETHODIMP CSampleBase::SetProperties(DWORD size, const BYTE* pRecord)
{
    if (size == 0)
        return S_OK;
    if (!pRecord)
        return E_POINTER;

    // Fields beyond a short record keep their values.
    AM_SAMPLE2_PROPERTIES properties = Properties();
    std::memcpy(&properties, pRecord, std::min<size_t>(size, sizeof(properties)));

    const bool bOtherBuffer = (properties.pbBuffer && properties.pbBuffer != m_pBuffer) ||
                              (properties.cbBuffer != 0 && properties.cbBuffer != m_size);
    if (bOtherBuffer || properties.lActual < 0 || properties.lActual > m_size)
        return E_INVALIDARG;

    const bool bTypeChanged = properties.dwSampleFlags & AM_SAMPLE_TYPECHANGED;
    RETURN_IF_FAILED(SetMediaType(bTypeChanged ? properties.pMediaType : nullptr));
    m_dwTypeSpecificFlags = properties.dwTypeSpecificFlags;
    m_dwFlags = properties.dwSampleFlags & ~AM_SAMPLE_TYPECHANGED;
    m_length = properties.lActual;
    m_tStart = properties.tStart;
    m_tStop = properties.tStop;
    m_dwStreamId = properties.dwStreamId;
    return S_OK;
}

void CSampleBase::ClearProperties()
{
    m_dwFlags = m_dwTypeSpecificFlags = 0;
    m_dwStreamId = AM_STREAM_MEDIA;
    m_bHasMediaTime = false;
    m_pType.Reset();
}

HRESULT CSampleBase::SetFlag(DWORD dwFlag, bool bSet)
{
    m_dwFlags = bSet ? m_dwFlags | dwFlag : m_dwFlags & ~dwFlag;
    return S_OK;
}

AM_SAMPLE2_PROPERTIES CSampleBase::Properties() const
{
    return {.cbData = sizeof(AM_SAMPLE2_PROPERTIES),
            .dwTypeSpecificFlags = m_dwTypeSpecificFlags,
            .dwSampleFlags = m_pType ? m_dwFlags | AM_SAMPLE_TYPECHANGED : m_dwFlags,
            .lActual = m_length,
            .tStart = m_tStart,
            .tStop = m_tStop,
            .dwStreamId = m_dwStreamId,
            .pMediaType = m_pType,
            .pbBuffer = m_pBuffer,
            .cbBuffer = m_size};
}
