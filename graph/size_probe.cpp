// Learns the source's picture size from the connections, once the filters have seen the start of the stream.
#include "graph/graph_building.h"
#include "graph/private_graph.h"

#include <utility>

namespace
{

constexpr int kStateChecks = 30;
constexpr LONG kStateCheckMilliseconds = 300;

// Connections may form a ring.
constexpr int kMaxFiltersWalked = 100;

// The graph is left paused.
HRESULT PauseAndWait(IMediaControl* pControl)
{
    const HRESULT hrPause = pControl->Pause();
    HRESULT hr = hrPause;
    for (int check = 0; check < kStateChecks && SUCCEEDED(hr); ++check)
    {
        OAFilterState state;
        hr = pControl->GetState(kStateCheckMilliseconds, &state);
        if (hr == S_OK)
            break;
    }
    return hrPause;
}

// The output pins of one filter that have not been looked at yet.
class PinQueue
{
public:
    bool Open(IBaseFilter* pFilter)
    {
        m_pins = PinsOf(pFilter, PINDIR_OUTPUT);
        m_next = 0;
        return SUCCEEDED(m_pins.hr);
    }

    CComPtr<IPin> Next() { return m_next < m_pins.items.size() ? m_pins.items[m_next++] : nullptr; }

private:
    Enumerated<CComPtr<IPin>> m_pins;
    size_t m_next = 0;
};

// Follows the connections downstream to the first video type that has a size. When the pins run out first, the result
// is that of the last step, or hrLast when there was none.
HRESULT WalkToVideoSize(IBaseFilter* pSource, HRESULT hrLast, LONG& width, LONG& height)
{
    PinQueue pins;
    std::optional<PinQueue> pinsBeforeDetour;
    if (!pins.Open(pSource))
        return E_FAIL;

    int filtersWalked = 0;
    while (const CComPtr<IPin> pPin = pins.Next())
    {
        CMediaType type;
        hrLast = pPin->ConnectionMediaType(&type);
        if (FAILED(hrLast))
        {
            if (pinsBeforeDetour)
                pins = *std::exchange(pinsBeforeDetour, std::nullopt);
            continue;
        }

        if (type.majortype == MEDIATYPE_Video)
        {
            if (const auto size = VideoSizeOf(type))
            {
                width = size->cx;
                height = size->cy;
                return S_OK;
            }
            if (!pinsBeforeDetour)
                pinsBeforeDetour = pins;
        }
        if (++filtersWalked > kMaxFiltersWalked || !pins.Open(OwnerOf(PeerOf(pPin))))
            return E_FAIL;
    }
    return hrLast;
}

} // namespace

HRESULT CPrivateGraph::ProbeVideoSize()
{
    if (!m_pGraph)
        return E_POINTER;
    (void)m_pGraph->SetDefaultSyncSource();
    const auto pControl = QueryAs<IMediaControl>(m_pGraph);
    if (!pControl)
        return E_NOINTERFACE;

    const HRESULT hrPause = PauseAndWait(pControl);
    return WalkToVideoSize(FindSourceFilter(), hrPause, m_settings.sourceWidth, m_settings.sourceHeight);
}
