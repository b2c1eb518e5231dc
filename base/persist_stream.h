#pragma once

#include "base/result.h"

#include <atomic>

// A short read or write is a failure.
HRESULT ReadExactly(IStream* pStream, void* pData, ULONG size);
HRESULT WriteExactly(IStream* pStream, const void* pData, ULONG size);

// The field that opens our own streams and says what follows: a text padded with zeros.
struct StreamTag
{
    // Without regard to case.
    bool Matches(const StreamTag& other) const { return _strnicmp(text, other.text, sizeof(text)) == 0; }

    char text[24];
};

// IPersistStream for an object that supplies IUnknown and GetClassID. A version field precedes the object's data.
class CPersistStream : public IPersistStream
{
public:
    STDMETHODIMP IsDirty() override { return m_bDirty ? S_OK : S_FALSE; }
    STDMETHODIMP Load(IStream* pStream) override;
    STDMETHODIMP Save(IStream* pStream, BOOL bClearDirty) override;
    STDMETHODIMP GetSizeMax(ULARGE_INTEGER* pSize) override;

    virtual DWORD GetSoftwareVersion() { return 0; }

    // These deal with the object's data alone.
    virtual int SizeMax() = 0;
    virtual HRESULT WriteToStream(IStream* pStream) = 0;
    virtual HRESULT ReadFromStream(IStream* pStream) = 0;

protected:
    ~CPersistStream() = default;

    void SetDirty(bool bDirty) { m_bDirty = bDirty; }

    // Of the stream that was loaded last.
    DWORD GetFileVersion() const { return m_dwFileVersion; }

private:
    std::atomic<bool> m_bDirty = false;
    DWORD m_dwFileVersion = 0;
};
