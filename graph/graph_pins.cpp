/*
 * Examines a filter's pins by direction, media type and connection state, then connects them or
 * reads a video size from their types. Pins are judged in two ways: FindPin looks only at the
 * first preferred type and ignores connections, while GetPin goes through Matches, which weighs
 * every preferred type of a free pin or the connection of a joined one. ConnectFilters chains
 * GetPin and ConnectPinToFilter. The two pin size readers differ in where the type comes from and
 * share ReadVideoSize.
 */
#include "graph/graph_pins.h"

#include "graph/enumeration.h"

#include <algorithm>
#include <string_view>

namespace
{

bool IsOggAudioHeader(std::string_view header)
{
    // The first three marks need only begin the packet, but fLaC must be the whole of it. The
    // escapes are octal because a hexadecimal one would swallow the F of FLAC.
    return header.starts_with("Speex   ") || header.starts_with("\001vorbis") || header.starts_with("\177FLAC") ||
           header == "fLaC";
}

bool PrefersFirst(IPin* pPin, REFGUID majorType)
{
    CMediaType type;
    return GetFirstPreferredType(pPin, type) == S_OK && type.majortype == majorType;
}

bool Prefers(IPin* pPin, REFGUID majorType)
{
    const auto matches = [&](const CMediaType& type)
    { return majorType == MEDIATYPE_Audio ? IsAudioType(&type) : type.majortype == majorType; };
    return std::ranges::any_of(PreferredTypesOf(pPin), matches);
}

bool Matches(IPin* pPin, const GUID* pMajorType, bool bUnconnected)
{
    // The connection state splits the pins in two: with bUnconnected a joined pin is out whatever
    // its type, and without it a free pin is.
    if (PeerOf(pPin))
        return !bUnconnected && (!pMajorType || IsConnectedWith(pPin, *pMajorType));
    return bUnconnected && (!pMajorType || Prefers(pPin, *pMajorType));
}

template <class Header>
std::optional<SIZE> BitmapSizeOf(const AM_MEDIA_TYPE& type)
{
    const Header* pHeader = FormatBlockAs<Header>(type);
    if (!pHeader)
        return std::nullopt;
    return SIZE{pHeader->bmiHeader.biWidth, pHeader->bmiHeader.biHeight};
}

// An MPEG1VIDEOINFO begins with a VIDEOINFOHEADER, so the shorter structure can be read from
// either block.
bool StartsWithVideoInfo(REFGUID formatType)
{
    return formatType == FORMAT_VideoInfo || formatType == FORMAT_MPEGVideo;
}

// Likewise, MPEG2VIDEOINFO begins with VIDEOINFOHEADER2, whose bitmap header lies at a different
// offset from the one in VIDEOINFOHEADER.
bool StartsWithVideoInfo2(REFGUID formatType)
{
    return formatType == FORMAT_VideoInfo2 || formatType == FORMAT_MPEG2Video;
}

HRESULT ReadVideoSize(const AM_MEDIA_TYPE& type, LONG& width, LONG& height)
{
    if (type.majortype != MEDIATYPE_Video)
        return E_FAIL;
    const auto size = VideoSizeOf(type);
    // An empty size has two causes. With a known format type the block was unusable, which is an
    // error; with an unknown one the call succeeds and leaves width and height as they were, so a
    // caller must set them beforehand.
    if (!size)
        return StartsWithVideoInfo(type.formattype) || StartsWithVideoInfo2(type.formattype) ? E_FAIL : S_OK;
    width = size->cx;
    height = size->cy;
    return S_OK;
}

} // namespace

bool IsAudioType(const AM_MEDIA_TYPE* pType)
{
    if (!pType)
        return false;
    if (pType->majortype == kMediaTypeOggPacketStream)
        return pType->pbFormat && IsOggAudioHeader({reinterpret_cast<const char*>(pType->pbFormat), pType->cbFormat});
    return pType->majortype == MEDIATYPE_Audio || pType->majortype == kMediaTypeAlternateAudio;
}

HRESULT FindPin(IBaseFilter* pFilter, REFGUID majorType, PIN_DIRECTION direction, IPin** ppPin)
{
    RETURN_IF_FAILED(SetResult(ppPin, nullptr));
    if (!pFilter)
        return E_POINTER;
    for (const CComPtr<IPin>& pPin : PinsOf(pFilter, direction))
    {
        if (majorType == GUID_NULL || PrefersFirst(pPin, majorType))
        {
            pPin.CopyTo(ppPin);
            return S_OK;
        }
    }
    return E_FAIL;
}

HRESULT GetPin(IBaseFilter* pFilter, CComPtr<IPin>& pPin, PIN_DIRECTION direction, const GUID* pMajorType,
               bool bUnconnected, int index)
{
    int matches = 0;
    for (IPin* pCandidate : PinsOf(pFilter, direction))
    {
        // The counter moves only on a match. With index 1 and pins A (match), B (no match), C
        // (match), A compares 0 and raises the count, B leaves it alone, and C compares 1 and is
        // returned.
        if (Matches(pCandidate, pMajorType, bUnconnected) && matches++ == index)
        {
            pPin = pCandidate;
            return S_OK;
        }
    }
    return E_FAIL;
}

HRESULT ConnectPinToFilter(IGraphBuilder* pGraph, IPin* pOutput, IBaseFilter* pDownstream, bool bDirect)
{
    if (!pGraph)
        return E_POINTER;
    HRESULT hr = E_FAIL;
    for (IPin* pInput : PinsOf(pDownstream, PINDIR_INPUT))
    {
        if (PeerOf(pInput))
            continue;
        hr = bDirect ? pGraph->ConnectDirect(pOutput, pInput, nullptr) : pGraph->Connect(pOutput, pInput);
        if (SUCCEEDED(hr))
            break;
    }
    return hr;
}

HRESULT ConnectFilters(IGraphBuilder* pGraph, IBaseFilter* pUpstream, const GUID* pMajorType, IBaseFilter* pDownstream,
                       bool bDirect)
{
    if (!pGraph)
        return E_POINTER;
    CComPtr<IPin> pOutput;
    // Only one output is tried: when it cannot be connected, the filter's other outputs are not
    // attempted.
    RETURN_IF_FAILED(GetPin(pUpstream, pOutput, PINDIR_OUTPUT, pMajorType, true, 0));
    return ConnectPinToFilter(pGraph, pOutput, pDownstream, bDirect);
}

std::optional<SIZE> VideoSizeOf(const AM_MEDIA_TYPE& type)
{
    if (StartsWithVideoInfo(type.formattype))
        return BitmapSizeOf<VIDEOINFOHEADER>(type);
    return StartsWithVideoInfo2(type.formattype) ? BitmapSizeOf<VIDEOINFOHEADER2>(type) : std::nullopt;
}

HRESULT GetPinVideoSize(IPin* pPin, LONG* pWidth, LONG* pHeight)
{
    if (!pPin || !pWidth || !pHeight)
        return E_POINTER;
    CMediaType type;
    const HRESULT hr = GetFirstPreferredType(pPin, type);
    return hr == S_OK ? ReadVideoSize(type, *pWidth, *pHeight) : hr;
}

HRESULT GetConnectedVideoSize(IPin* pPin, LONG* pWidth, LONG* pHeight)
{
    if (!pPin || !pWidth || !pHeight)
        return E_POINTER;
    CMediaType type;
    RETURN_IF_FAILED(pPin->ConnectionMediaType(&type));
    return ReadVideoSize(type, *pWidth, *pHeight);
}
