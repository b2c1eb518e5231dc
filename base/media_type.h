#pragma once

#include "base/result.h"

#include <utility>

// Fills a type that owns nothing yet. On failure it is left without a format block.
HRESULT CopyMediaType(AM_MEDIA_TYPE* pTarget, const AM_MEDIA_TYPE* pSource);

// Frees what a type owns.
void FreeMediaType(AM_MEDIA_TYPE& type);

// A copy on the task heap, or NULL; and the way to free one.
AM_MEDIA_TYPE* CreateMediaType(const AM_MEDIA_TYPE* pSource);
void DeleteMediaType(AM_MEDIA_TYPE* pType);

// Describes a PCM or other wave format. The type must own nothing yet.
HRESULT CreateAudioMediaType(const WAVEFORMATEX* pFormat, AM_MEDIA_TYPE* pType, BOOL bSetFormat);

// The subtype that a wave format stands for. An extensible one names it, when the format's size in bytes holds it.
GUID WaveSubtype(const WAVEFORMATEX& format, size_t size);

// The format block as a T, or NULL when it is missing or too short.
template <class T>
T* FormatBlockAs(const AM_MEDIA_TYPE& type)
{
    return type.cbFormat >= sizeof(T) ? reinterpret_cast<T*>(type.pbFormat) : nullptr;
}

// Owns a type that an interface handed out.
class MediaTypePtr
{
public:
    MediaTypePtr() = default;
    explicit MediaTypePtr(AM_MEDIA_TYPE* pType) : m_pType(pType) {}
    MediaTypePtr(const MediaTypePtr&) = delete;
    MediaTypePtr& operator=(const MediaTypePtr&) = delete;
    ~MediaTypePtr() { Reset(); }

    operator AM_MEDIA_TYPE*() const { return m_pType; }
    AM_MEDIA_TYPE* operator->() const { return m_pType; }
    void Reset(AM_MEDIA_TYPE* pType = nullptr) { DeleteMediaType(std::exchange(m_pType, pType)); }

    // For an out-argument: frees what was held.
    AM_MEDIA_TYPE** operator&()
    {
        Reset();
        return &m_pType;
    }

private:
    AM_MEDIA_TYPE* m_pType = nullptr;
};

// A type that owns its format block. A copy for which memory runs out has no format block.
class CMediaType : public AM_MEDIA_TYPE
{
public:
    CMediaType() : AM_MEDIA_TYPE{} {}
    CMediaType(const AM_MEDIA_TYPE& other) : CMediaType() { (void)Set(other); }
    CMediaType(const CMediaType& other) : CMediaType() { (void)Set(other); }
    CMediaType& operator=(const CMediaType& other)
    {
        (void)Set(other);
        return *this;
    }
    ~CMediaType() { FreeMediaType(*this); }

    HRESULT Set(const AM_MEDIA_TYPE& other);

    // Replaces the format block by a zeroed one. NULL, and no change, when memory runs out.
    BYTE* AllocFormatBuffer(ULONG size);
    HRESULT SetFormat(const void* pFormat, ULONG size);

    // 0 means that samples vary in size.
    void SetSampleSize(ULONG size);

    // Whether a connection still has to choose something.
    bool IsPartiallySpecified() const
    {
        return majortype == GUID_NULL || subtype == GUID_NULL || formattype == GUID_NULL;
    }

    // GUID_NULL in the pattern matches anything.
    bool MatchesPartial(const AM_MEDIA_TYPE& pattern) const;
};
