// The saved stream, against bytes that are put together here.
#include "tests/filter/filter_fixture.h"
#include "tests/support/reverse_checks.h"

#include <shlwapi.h>

namespace
{

using Bytes = std::string;

template <class... Values>
Bytes BytesOf(const Values&... values)
{
    // Appends the values in the order given, each as it lies in memory and with no padding between
    // them. An array is taken whole, so a string literal brings its terminating zero along.
    return (Bytes(reinterpret_cast<const char*>(&values), sizeof(values)) + ...);
}

Bytes Wide(std::wstring_view text)
{
    // Two bytes per character on Windows, without a terminator.
    return {reinterpret_cast<const char*>(text.data()), 2 * text.size()};
}

constexpr GUID Id(unsigned long number)
{
    return {number, 0x1122, 0x3344, {1, 2, 3, 4, 5, 6, 7, 8}};
}

// Up to the open flag.
Bytes Head(int kind, std::wstring_view name, const char (&tag)[19] = "BK SOURCE SINK 1.0")
{
    // The fixed part is 60 bytes: 24 for twelve wide characters, 19 for the tag with its zero, 5
    // zero bytes, 4 for the kind and 8 for the name's length. That length counts characters
    // without the terminator, which follows only when there is a name.
    return Wide(L"00000000000 ") + BytesOf(tag) + Bytes(5, 0) + BytesOf(kind, UINT64{name.size()}) + Wide(name) +
           Bytes(name.empty() ? 0 : 2, 0);
}

const Bytes kDefaultProperties = BytesOf(1, 640, 480, 0, 0, 0, 0, 0, 0);
// Quality, width, height, options 3, 4 and 5, the two rotation options and last the rotation,
// although its id 16 comes before 17.
const Bytes kProperties = BytesOf(2, 320, 200, 3, 4, 5, 17, 18, -90);
// The open flag, six GUIDs and the properties. The fourth GUID is null because no filter slot
// feeds it, and slot 3 is absent because it belongs to the audio form.
const Bytes kVideoTail = BytesOf(77, Id(0), Id(1), Id(2), GUID_NULL, Id(4), Id(5)) + kProperties;

Bytes Save(IPersistStream* pFilter)
{
    CComPtr<IStream> pStream;
    pStream.Attach(SHCreateMemStream(nullptr, 0));
    EXPECT_EQ(pFilter->Save(pStream, TRUE), S_OK);

    ULARGE_INTEGER size = {}, promised = {};
    EXPECT_EQ(IStream_Size(pStream, &size), S_OK);
    EXPECT_EQ(pFilter->GetSizeMax(&promised), S_OK);
    // GetSizeMax has to promise the exact size, not just an upper bound.
    EXPECT_EQ(promised.QuadPart, size.QuadPart);

    Bytes bytes(size.LowPart, 0);
    // Save leaves the position at the end, so the stream is rewound before it is read back.
    EXPECT_TRUE(IStream_Reset(pStream) == S_OK && ReadExactly(pStream, bytes.data(), size.LowPart) == S_OK);
    return bytes;
}

HRESULT Load(IPersistStream* pFilter, const Bytes& bytes)
{
    CComPtr<IStream> pStream;
    pStream.Attach(SHCreateMemStream(reinterpret_cast<const BYTE*>(bytes.data()), bytes.size()));
    return pFilter->Load(pStream);
}

// Takes every write but one, which fails or falls a byte short.
class FaultyStream : public CUnknown, public IStream
{
public:
    FaultyStream(int faultyWrite, HRESULT hrFault) : m_writesToFault(faultyWrite), m_hrFault(hrFault) {}

    // The counter drops by one with each write and goes below zero at the faulty one. With 2, the
    // writes see 2, 1 and 0, the third fails and -1 remains.
    bool HasFailed() const { return m_writesToFault < 0; }

    DECLARE_IUNKNOWN
    STDMETHODIMP Write(const void*, ULONG size, ULONG* pWritten) override
    {
        const bool bFault = m_writesToFault-- == 0;
        *pWritten = size - (bFault && SUCCEEDED(m_hrFault));
        // With a successful hrFault the write reports S_OK but one byte too few, so a caller that
        // looks at the result alone would not notice.
        return bFault ? m_hrFault : S_OK;
    }
    STDMETHODIMP Read(void*, ULONG, ULONG*) override { return E_NOTIMPL; }
    STDMETHODIMP Seek(LARGE_INTEGER, DWORD, ULARGE_INTEGER*) override { return E_NOTIMPL; }
    STDMETHODIMP SetSize(ULARGE_INTEGER) override { return E_NOTIMPL; }
    STDMETHODIMP CopyTo(IStream*, ULARGE_INTEGER, ULARGE_INTEGER*, ULARGE_INTEGER*) override { return E_NOTIMPL; }
    STDMETHODIMP Commit(DWORD) override { return E_NOTIMPL; }
    STDMETHODIMP Revert() override { return E_NOTIMPL; }
    STDMETHODIMP LockRegion(ULARGE_INTEGER, ULARGE_INTEGER, DWORD) override { return E_NOTIMPL; }
    STDMETHODIMP UnlockRegion(ULARGE_INTEGER, ULARGE_INTEGER, DWORD) override { return E_NOTIMPL; }
    STDMETHODIMP Stat(STATSTG*, DWORD) override { return E_NOTIMPL; }
    STDMETHODIMP Clone(IStream**) override { return E_NOTIMPL; }

private:
    int m_writesToFault;
    const HRESULT m_hrFault;
};

using Persistence = FilterTest;

TEST_F(Persistence, ANewFilterSavesItsDefaults)
{
    const Bytes bytes = Save(pFilter);
    // 60 bytes of head, 4 for the open flag, 6 * 16 for the GUIDs and 9 * 4 for the properties
    // make 196.
    EXPECT_EQ(bytes.size(), 196u);
    EXPECT_EQ(bytes, Head(1, L"") + Bytes(4 + 6 * sizeof(GUID), 0) + kDefaultProperties);
}

TEST_F(Persistence, EachSettingHasItsPlace)
{
    for (UINT slot = 0; slot < FilterSlot::Count; ++slot)
    {
        // A different GUID in each slot makes two swapped slots visible.
        const GUID clsid = Id(slot);
        ASSERT_EQ(pFilter->SetFilterClsid(slot, &clsid), S_OK);
    }
    const std::array<int, 3> properties[] = {{1, 2}, {2, 320, 200}, {3, 3}, {4, 4}, {5, 5}, {17, 17, 18}, {16, -90}};
    for (auto [id, first, second] : properties)
        ASSERT_EQ(pFilter->SetProperty(id, &first, &second), S_OK);
    // The open fails, but the name and the flag 77 are kept and saved.
    ASSERT_EQ(pFilter->Open(L"C:\\\u00E4.wav", 77), E_FAIL);
    EXPECT_EQ(Save(pFilter), Head(1, L"C:\\\u00E4.wav") + kVideoTail);

    ASSERT_EQ(pFilter->SetStreamKind(FALSE), S_OK);
    const Bytes audio = Save(pFilter);
    // The name has 8 characters and takes 18 bytes with its terminator. So 60 + 18 + 4 + 5 * 16 +
    // 36 = 198, with one GUID fewer than for video.
    EXPECT_EQ(audio.size(), 198u);
    EXPECT_EQ(audio, Head(0, L"C:\\\u00E4.wav") + BytesOf(77, Id(0), Id(1), Id(3), GUID_NULL, CLSID_VXAudioResampler) +
                         kProperties);
}

TEST_F(Persistence, LoadingRestoresTheSettingsOfOneKindEvenWhenNoFileOpens)
{
    const Bytes audioTail = BytesOf(9, Id(10), Id(11), Id(13), Id(20), Id(21)) + kProperties;
    // The tag is accepted in lower case, and Save then writes it in upper case. Without a name
    // there is nothing to open, hence E_POINTER, yet the settings have been taken over.
    EXPECT_EQ(Load(pFilter, Head(0, L"", "bk source sink 1.0") + audioTail), E_POINTER);
    EXPECT_EQ(Save(pFilter), Head(0, L"") + audioTail);
    EXPECT_EQ(Pin()->Name(), L"Backspin AudioOut");

    const Bytes video =
        Head(1, L"missing.avi") + BytesOf(9, Id(10), Id(11), Id(12), Id(22), Id(14), Id(15)) + kProperties;
    EXPECT_EQ(Load(pFilter, video), E_FAIL);
    EXPECT_THAT(TakeEvents(), testing::ElementsAre(EC_BACKSPIN_OPEN_FAILED));
    EXPECT_EQ(Save(pFilter), video);

    ASSERT_EQ(pFilter->SetStreamKind(FALSE), S_OK);
    // The name, the flag and the first two GUIDs are shared by both kinds. The other three are the
    // audio ones loaded first, which loading a video stream must not have touched.
    EXPECT_EQ(Save(pFilter), Head(0, L"missing.avi") + audioTail);
}

TEST_F(Persistence, ABadStreamChangesNothing)
{
    const Bytes whole = Head(1, L"other.avi") + kVideoTail;
    std::vector<Bytes> streams = {Head(1, L"other.avi", "BK SOURCE SINK 1.1") + kVideoTail,
                                  Head(1, std::wstring(40'000, L'a')) + kVideoTail};
    // Stops one short of the whole stream, which would load. Each cut, from no bytes at all to one
    // byte too few, has to be refused.
    for (size_t size = 0; size < whole.size(); ++size)
        streams.push_back(whole.substr(0, size));
    // Replaces the name's length at offset 52. The name has 9 characters, so cutting 2^32 + 9 to
    // 32 bits would give a valid length, and so would doubling 2^31 + 9 in 32 bits, which gives 18
    // bytes. Doubling 2^63 wraps to 0 in 64 bits, and 200 characters reach beyond the end of the
    // stream.
    for (const UINT64 length : {~0ull, 1ull << 63, (1ull << 32) + 9, (1ull << 31) + 9, 200ull})
        streams.push_back(Bytes(whole).replace(52, 8, BytesOf(length)));

    ASSERT_EQ(pFilter->SetStreamKind(FALSE), S_OK);
    ASSERT_EQ(Open(kBriefSoundClip), S_OK);
    ASSERT_EQ(Connect(), S_OK);
    const Bytes before = Save(pFilter);
    for (const Bytes& stream : streams)
    {
        ASSERT_EQ(Load(pFilter, stream), E_FAIL) << &stream - streams.data();
        // Comparing the saved bytes after each attempt finds a setting that was taken over before
        // the stream turned out to be bad.
        ASSERT_EQ(Save(pFilter), before) << &stream - streams.data();
    }
    // The file must still be open and its pin still connected after all those loads.
    ExpectWholeClipReversed(PlayToEnd(), kBriefSoundClip);
}

TEST_F(Persistence, AnyFailedOrShortWriteFailsTheSave)
{
    // Gives the stream a name, so that the writes for it are put to the test too.
    ASSERT_EQ(pFilter->Open(L"missing.avi", 0), E_FAIL);
    for (const HRESULT hrFault : {STG_E_ACCESSDENIED, S_OK})
    {
        int write = 0;
        // Moves the fault one write further each time. The loop ends when the fault lies behind
        // the last write and Save succeeds.
        for (HRESULT hr = E_FAIL; FAILED(hr) && write < 100; ++write)
        {
            const CComPtr<FaultyStream> pStream = new FaultyStream(write, hrFault);
            hr = pFilter->Save(pStream, TRUE);
            EXPECT_EQ(FAILED(hr), pStream->HasFailed()) << write;
        }
        // Save made at least two writes, so the fault has been tried at more than one place.
        EXPECT_GT(write, 2);
    }
}

TEST_F(Persistence, ASavedStreamPlaysInAnotherFilter)
{
    // The second is the other stream of the file that is open by then.
    for (const Clip& clip : {kBothVideoClip, kBothAudioClip, kRawClip})
    {
        SCOPED_TRACE(clip.count);
        const CComPtr<CBackspinSrcFilter> pSaved = NewFilter();
        ASSERT_EQ(pSaved->SetStreamKind(!clip.IsSound()), S_OK);
        ASSERT_EQ(pSaved->Open(clip.Path().c_str(), 0), S_OK);

        // The same filter loads all three streams, so the second pass switches it from video to
        // audio and the third back again. The pin is replaced then and has to be connected anew.
        ASSERT_EQ(Load(pFilter, Save(pSaved)), S_OK);
        ASSERT_EQ(Connect(), S_OK);
        ExpectWholeClipReversed(PlayToEnd(), clip);
        ASSERT_EQ(Stop(), S_OK);
    }
}

} // namespace
