#include "base/persist_stream.h"

#include <cwchar>
#include <iterator>

namespace
{

// Eleven digits and a space.
constexpr ULONG kVersionCharacters = 12;
constexpr ULONG kVersionBytes = kVersionCharacters * sizeof(wchar_t);

} // namespace

HRESULT ReadExactly(IStream* pStream, void* pData, ULONG size)
{
    ULONG read = 0;
    RETURN_IF_FAILED(pStream->Read(pData, size, &read));
    return read == size ? S_OK : E_FAIL;
}

HRESULT WriteExactly(IStream* pStream, const void* pData, ULONG size)
{
    ULONG written = 0;
    RETURN_IF_FAILED(pStream->Write(pData, size, &written));
    return written == size ? S_OK : STG_E_MEDIUMFULL;
}

STDMETHODIMP CPersistStream::Load(IStream* pStream)
{
    if (!pStream)
        return E_POINTER;
    wchar_t version[kVersionCharacters + 1] = {};
    RETURN_IF_FAILED(ReadExactly(pStream, version, kVersionBytes));
    m_dwFileVersion = std::wcstol(version, nullptr, 10);
    return NoThrow([&] { return ReadFromStream(pStream); });
}

STDMETHODIMP CPersistStream::Save(IStream* pStream, BOOL bClearDirty)
{
    if (!pStream)
        return E_POINTER;
    wchar_t version[kVersionCharacters + 1];
    std::swprintf(version, std::size(version), L"%011d ", static_cast<int>(GetSoftwareVersion()));
    RETURN_IF_FAILED(WriteExactly(pStream, version, kVersionBytes));
    RETURN_IF_FAILED(NoThrow([&] { return WriteToStream(pStream); }));
    if (bClearDirty)
        SetDirty(false);
    return S_OK;
}

STDMETHODIMP CPersistStream::GetSizeMax(ULARGE_INTEGER* pSize)
{
    if (!pSize)
        return E_POINTER;
    return NoThrow([&] { return SetResult(&pSize->QuadPart, kVersionBytes + SizeMax()); });
}
