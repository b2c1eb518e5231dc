/*
 * Tests how CPersistStream saves and loads an object: a version number as text, then the object's
 * own data. Document supplies a single letter as that data and can be told to fail, so the tests
 * can follow the stream layout, the size, short input, errors and the dirty flag through Save and
 * Load.
 */
#include "base/com_ptr.h"
#include "base/persist_stream.h"
#include "base/unknown.h"

#include <gtest/gtest.h>

#include <shlwapi.h>

namespace
{

class Document : public CUnknown, public CPersistStream
{
public:
    DECLARE_IUNKNOWN
    using CPersistStream::GetFileVersion;
    using CPersistStream::SetDirty;

    STDMETHODIMP GetClassID(CLSID*) override { return E_NOTIMPL; }
    DWORD GetSoftwareVersion() override { return 42; }
    // Covers the letter alone. GetSizeMax adds the room for the version.
    int SizeMax() override { return sizeof(letter); }
    HRESULT WriteToStream(IStream* pStream) override { return WriteExactly(pStream, Data(), sizeof(letter)); }
    HRESULT ReadFromStream(IStream* pStream) override { return ReadExactly(pStream, Data(), sizeof(letter)); }

    wchar_t letter = L'a';
    bool bOutOfMemory = false;

private:
    // Reading and writing both fetch the address here, so one flag makes either fail by exception,
    // which Save and Load must turn into E_OUTOFMEMORY.
    wchar_t* Data() { return bOutOfMemory ? throw std::bad_alloc() : &letter; }
};

CComPtr<IStream> StreamOf(std::wstring_view text)
{
    CComPtr<IStream> pStream;
    // The size leaves out any terminator. The memory stream takes its own copy of the text, and
    // Attach adopts the reference it was created with.
    pStream.Attach(SHCreateMemStream(reinterpret_cast<const BYTE*>(text.data()), text.size() * sizeof(wchar_t)));
    return pStream;
}

} // namespace

TEST(PersistStream, WritesTheVersionAsTextBeforeTheData)
{
    Document document;
    const auto pStream = StreamOf(L"");
    ASSERT_EQ(document.Save(pStream, TRUE), S_OK);

    wchar_t text[32] = {};
    ULONG read = 0;
    ULARGE_INTEGER size = {};
    // Saving leaves the position behind the data, so the stream is rewound before reading.
    ASSERT_EQ(pStream->Seek({}, STREAM_SEEK_SET, nullptr), S_OK);
    EXPECT_HRESULT_SUCCEEDED(pStream->Read(text, sizeof(text), &read));
    EXPECT_STREQ(text, L"00000000042 a");
    EXPECT_EQ(document.GetSizeMax(&size), S_OK);
    // Eleven digits, a space and the letter are 13 characters of 2 bytes, so 26 bytes: 24 for the
    // version and 2 from SizeMax.
    EXPECT_EQ(size.QuadPart, read);
}

TEST(PersistStream, ReadsTheVersionAndFailsOnAShortStream)
{
    Document document;
    EXPECT_EQ(document.Load(StreamOf(L"00000000017 z")), S_OK);
    EXPECT_EQ(document.GetFileVersion(), 17u);
    EXPECT_EQ(document.letter, L'z');
    // The first stream ends inside the number, the second just before the letter.
    EXPECT_HRESULT_FAILED(document.Load(StreamOf(L"00000")));
    EXPECT_HRESULT_FAILED(document.Load(StreamOf(L"00000000017 ")));
}

TEST(PersistStream, StaysDirtyUnlessASaveSucceedsAndClearsIt)
{
    Document document;
    document.SetDirty(true);
    document.bOutOfMemory = true;
    EXPECT_EQ(document.Load(StreamOf(L"00000000017 z")), E_OUTOFMEMORY);
    EXPECT_EQ(document.Save(StreamOf(L""), TRUE), E_OUTOFMEMORY);
    document.bOutOfMemory = false;
    // A successful save with FALSE, as for a copy, leaves the flag set. It takes TRUE to clear it.
    EXPECT_EQ(document.Save(StreamOf(L""), FALSE), S_OK);
    EXPECT_EQ(document.IsDirty(), S_OK);
    EXPECT_EQ(document.Save(StreamOf(L""), TRUE), S_OK);
    EXPECT_EQ(document.IsDirty(), S_FALSE);
}
