// The saved settings. After the version field:
//
//   tag (24 bytes), stream kind (4), name length (8), [name, terminator], open flag (4), CLSIDs, nine properties (36)
#include "filter/source_filter.h"

namespace
{

constexpr StreamTag kTag = {"BK SOURCE SINK 1.0"};
constexpr UINT64 kLongestPath = UNICODE_STRING_MAX_CHARS;

struct Field
{
    template <class T>
    Field(T& value) : pData(&value), size(sizeof(T))
    {
    }
    Field(const Field&) = default;

    void* pData;
    ULONG size;
};

// Where the filter keeps each value that follows the name, in the order of the stream.
std::vector<Field> FieldsAfterName(GraphSettings& settings, bool bVideo, CLSID& reservedVideo, CLSID& reservedAudio)
{
    auto& slots = settings.slots;
    GraphProperties& properties = settings.properties;

    std::vector<Field> fields = {settings.dwOpenFlag, slots[FilterSlot::Source], slots[FilterSlot::Splitter]};
    if (bVideo)
        fields.insert(fields.end(), {slots[FilterSlot::VideoDecoder], reservedVideo, slots[FilterSlot::VideoRegulator],
                                     slots[FilterSlot::Spare]});
    else
        fields.insert(fields.end(), {slots[FilterSlot::AudioDecoder], reservedAudio, settings.resamplerClsid});
    fields.insert(fields.end(), {properties.quality, properties.outputWidth, properties.outputHeight,
                                 properties.regulatorOption3, properties.regulatorOption4, properties.regulatorOption5,
                                 properties.rotationOption1, properties.rotationOption2, properties.rotation});
    return fields;
}

ULONG SizeOf(const std::vector<Field>& fields)
{
    ULONG size = 0;
    for (const Field& field : fields)
        size += field.size;
    return size;
}

ULONG NameFieldSize(size_t length)
{
    return length > 0 ? (length + 1) * sizeof(wchar_t) : 0;
}

HRESULT ReadName(IStream* pStream, std::wstring& name)
{
    UINT64 length = 0;
    RETURN_IF_FAILED(ReadExactly(pStream, &length, sizeof(length)));
    if (length > kLongestPath)
        return E_FAIL;
    name.assign(length + 1, L'\0');
    if (length > 0)
        RETURN_IF_FAILED(ReadExactly(pStream, name.data(), NameFieldSize(length)));
    name.resize(wcsnlen(name.c_str(), length));
    return S_OK;
}

} // namespace

// A frame callback may ask, so this must not wait for the filter's lock, which a stop holds while it waits for the
// callback to return. Only the name's length and the stream kind count.
int CBackspinSrcFilter::SizeMax()
{
    CAutoLock lock(m_hostLock);
    return sizeof(kTag) + sizeof(UINT32) + sizeof(UINT64) + NameFieldSize(m_fileName.size()) +
           SizeOf(FieldsAfterName(m_settings, m_settings.bVideo, m_reservedVideoClsid, m_reservedAudioClsid));
}

HRESULT CBackspinSrcFilter::WriteToStream(IStream* pStream)
{
    if (!pStream)
        return E_POINTER;
    CAutoLock lock(m_FilterLock);
    const UINT32 kind = m_settings.bVideo;
    const UINT64 length = m_fileName.size();

    RETURN_IF_FAILED(WriteExactly(pStream, &kTag, sizeof(kTag)));
    RETURN_IF_FAILED(WriteExactly(pStream, &kind, sizeof(kind)));
    RETURN_IF_FAILED(WriteExactly(pStream, &length, sizeof(length)));
    if (length > 0)
        RETURN_IF_FAILED(WriteExactly(pStream, m_fileName.c_str(), NameFieldSize(length)));
    for (const Field& field : FieldsAfterName(m_settings, kind, m_reservedVideoClsid, m_reservedAudioClsid))
        RETURN_IF_FAILED(WriteExactly(pStream, field.pData, field.size));
    return S_OK;
}

HRESULT CBackspinSrcFilter::ReadFromStream(IStream* pStream)
{
    if (!pStream)
        return E_POINTER;
    CAutoLock lock(m_FilterLock);

    // Nothing changes before all has been read.
    StreamTag tag;
    UINT32 kind = 0;
    std::wstring name;
    RETURN_IF_FAILED(ReadExactly(pStream, &tag, sizeof(tag)));
    if (!tag.Matches(kTag))
        return E_FAIL;
    RETURN_IF_FAILED(ReadExactly(pStream, &kind, sizeof(kind)));
    RETURN_IF_FAILED(ReadName(pStream, name));
    const std::vector<Field> fields = FieldsAfterName(m_settings, kind, m_reservedVideoClsid, m_reservedAudioClsid);
    std::vector<BYTE> values(SizeOf(fields));
    RETURN_IF_FAILED(ReadExactly(pStream, values.data(), values.size()));

    // Another file need not be opened again for the new kind first.
    if (!name.empty() && name != m_fileName)
        (void)Close();

    const BYTE* pValue = values.data();
    for (const Field& field : fields)
    {
        std::copy_n(pValue, field.size, static_cast<BYTE*>(field.pData));
        pValue += field.size;
    }
    const HRESULT hrKind = SetStreamKind(kind != 0);
    if (name.empty())
        return E_POINTER;
    return FAILED(hrKind) ? hrKind : Open(name.c_str(), m_settings.dwOpenFlag);
}
