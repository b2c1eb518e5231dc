#include "base/media_type.h"

#include <cstring>

HRESULT CopyMediaType(AM_MEDIA_TYPE* pTarget, const AM_MEDIA_TYPE* pSource)
{
    *pTarget = *pSource;
    pTarget->cbFormat = 0;
    pTarget->pbFormat = nullptr;
    pTarget->pUnk = nullptr;
    if (pSource->cbFormat > 0 && pSource->pbFormat)
    {
        pTarget->pbFormat = static_cast<BYTE*>(CoTaskMemAlloc(pSource->cbFormat));
        if (!pTarget->pbFormat)
            return E_OUTOFMEMORY;
        std::memcpy(pTarget->pbFormat, pSource->pbFormat, pSource->cbFormat);
        pTarget->cbFormat = pSource->cbFormat;
    }
    pTarget->pUnk = pSource->pUnk;
    if (pTarget->pUnk)
        pTarget->pUnk->AddRef();
    return S_OK;
}

void FreeMediaType(AM_MEDIA_TYPE& type)
{
    BYTE* const pFormat = std::exchange(type.pbFormat, nullptr);
    if (std::exchange(type.cbFormat, 0) > 0)
        CoTaskMemFree(pFormat);
    if (IUnknown* pUnknown = std::exchange(type.pUnk, nullptr))
        pUnknown->Release();
}

AM_MEDIA_TYPE* CreateMediaType(const AM_MEDIA_TYPE* pSource)
{
    auto* pCopy = static_cast<AM_MEDIA_TYPE*>(CoTaskMemAlloc(sizeof(AM_MEDIA_TYPE)));
    if (pCopy && SUCCEEDED(CopyMediaType(pCopy, pSource)))
        return pCopy;
    CoTaskMemFree(pCopy);
    return nullptr;
}

void DeleteMediaType(AM_MEDIA_TYPE* pType)
{
    if (!pType)
        return;
    FreeMediaType(*pType);
    CoTaskMemFree(pType);
}

GUID WaveSubtype(const WAVEFORMATEX& format, size_t size)
{
    if (format.wFormatTag == WAVE_FORMAT_EXTENSIBLE && size >= sizeof(WAVEFORMATEXTENSIBLE))
        return reinterpret_cast<const WAVEFORMATEXTENSIBLE&>(format).SubFormat;

    // The subtypes of wave formats differ from PCM's only in their first field, the format tag.
    GUID subtype = MEDIASUBTYPE_PCM;
    subtype.Data1 = format.wFormatTag;
    return subtype;
}

HRESULT CreateAudioMediaType(const WAVEFORMATEX* pFormat, AM_MEDIA_TYPE* pType, BOOL bSetFormat)
{
    AM_MEDIA_TYPE type = {};
    type.majortype = MEDIATYPE_Audio;
    type.formattype = FORMAT_WaveFormatEx;
    type.bFixedSizeSamples = TRUE;
    type.lSampleSize = pFormat->nBlockAlign;
    type.subtype = WaveSubtype(*pFormat, sizeof(WAVEFORMATEX) + pFormat->cbSize);

    if (bSetFormat)
    {
        type.cbFormat = sizeof(WAVEFORMATEX) + (pFormat->wFormatTag == WAVE_FORMAT_PCM ? 0 : pFormat->cbSize);
        type.pbFormat = reinterpret_cast<BYTE*>(const_cast<WAVEFORMATEX*>(pFormat));
    }
    return CopyMediaType(pType, &type);
}

HRESULT CMediaType::Set(const AM_MEDIA_TYPE& other)
{
    AM_MEDIA_TYPE copy;
    const HRESULT hr = CopyMediaType(&copy, &other);
    FreeMediaType(*this);
    static_cast<AM_MEDIA_TYPE&>(*this) = copy;
    return hr;
}

BYTE* CMediaType::AllocFormatBuffer(ULONG size)
{
    auto* pBlock = size > 0 ? static_cast<BYTE*>(CoTaskMemAlloc(size)) : nullptr;
    if (!pBlock)
        return nullptr;
    std::memset(pBlock, 0, size);
    if (cbFormat > 0)
        CoTaskMemFree(pbFormat);
    cbFormat = size;
    pbFormat = pBlock;
    return pBlock;
}

HRESULT CMediaType::SetFormat(const void* pFormat, ULONG size)
{
    if (!AllocFormatBuffer(size))
        return E_OUTOFMEMORY;
    std::memcpy(pbFormat, pFormat, size);
    return S_OK;
}

void CMediaType::SetSampleSize(ULONG size)
{
    bFixedSizeSamples = size > 0;
    lSampleSize = size;
}

bool CMediaType::MatchesPartial(const AM_MEDIA_TYPE& pattern) const
{
    const auto matches = [](const GUID& wanted, const GUID& own) { return wanted == GUID_NULL || wanted == own; };
    return matches(pattern.majortype, majortype) && matches(pattern.subtype, subtype) &&
           matches(pattern.formattype, formattype);
}
