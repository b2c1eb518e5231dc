// Finds the filters that put out video and audio, inserting registered filters behind pins that put out neither.
#include "graph/graph_building.h"
#include "graph/matching_filter_enum.h"
#include "graph/private_graph.h"

namespace
{

constexpr size_t kMaxTypePairs = 16;

// A filter that accepts its own output would otherwise be inserted for ever.
constexpr int kMaxInsertionDepth = 5;

struct PinOffer
{
    bool bVideo = false;
    bool bAudio = false;
    std::vector<GUID> otherTypePairs; // Major type and subtype in turn; none when there is video or audio.
};

// A pin may prefer many types, and only the first ones can decide, so they are read one at a time.
PinOffer ReadOffer(IPin* pPin)
{
    PinOffer offer;
    (void)VisitPreferredTypes(
        pPin,
        [&](const AM_MEDIA_TYPE& type)
        {
            if (offer.otherTypePairs.size() == 2 * kMaxTypePairs)
                return false;
            offer.bVideo = type.majortype == MEDIATYPE_Video;
            offer.bAudio = IsAudioType(&type) || type.majortype == kMediaTypeOggPacketStream;
            if (offer.bVideo || offer.bAudio)
            {
                offer.otherTypePairs.clear();
                return false;
            }
            offer.otherTypePairs.insert(offer.otherTypePairs.end(), {type.majortype, type.subtype});
            return true;
        });
    return offer;
}

} // namespace

HRESULT CPrivateGraph::FindElementaryStreams(IBaseFilter* pFilter, int depth)
{
    if (!m_pGraph)
        return E_POINTER;
    if (HasWantedStream())
        return E_FAIL;

    const auto pins = PinsOf(pFilter, PINDIR_OUTPUT);
    RETURN_IF_FAILED(pins.hr);
    for (const CComPtr<IPin>& pPin : pins)
    {
        if (PeerOf(pPin))
            continue;

        const PinOffer offer = ReadOffer(pPin);
        if (offer.bVideo && !m_pVideoStreamFilter)
            m_pVideoStreamFilter = pFilter;
        if (offer.bAudio && !m_pAudioStreamFilter)
            m_pAudioStreamFilter = pFilter;

        if (offer.otherTypePairs.empty())
            continue;
        // Once the wanted stream is found, no candidate would be kept.
        if (!HasWantedStream() && depth < kMaxInsertionDepth)
            TryCandidates(pPin, offer.otherTypePairs, depth + 1);
        if (m_pVideoStreamFilter && m_pAudioStreamFilter)
            break; // Nothing is left to be found.
    }
    return HasWantedStream() ? S_OK : E_FAIL;
}

// Keeps the first registered filter that leads from the pin to the wanted stream.
void CPrivateGraph::TryCandidates(IPin* pPin, const std::vector<GUID>& typePairs, int depth)
{
    CMatchingFilterEnum candidates;
    if (FAILED(candidates.EnumMatchingFilters(typePairs.data(), static_cast<DWORD>(typePairs.size() / 2), nullptr)))
        return;

    CComPtr<IBaseFilter> pCandidate;
    wchar_t wszName[MAX_FILTER_NAME];
    while (SUCCEEDED(candidates.Next(pCandidate, wszName, std::size(wszName))))
    {
        if (FAILED(AddFilterToGraph(m_pGraph, pCandidate, wszName)))
            continue;
        if (SUCCEEDED(ConnectPinToFilter(m_pGraph, pPin, pCandidate, kConnectDirectly)) &&
            SUCCEEDED(FindElementaryStreams(pCandidate, depth)))
            return;

        if (m_pVideoStreamFilter == pCandidate)
            m_pVideoStreamFilter.Release();
        if (m_pAudioStreamFilter == pCandidate)
            m_pAudioStreamFilter.Release();
        (void)RemoveDownstream(m_pGraph, pCandidate, true);
    }
}
