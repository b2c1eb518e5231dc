// The private graph up to the point where it branches into video or audio.
#include "graph/graph_building.h"
#include "graph/private_graph.h"
#include "outside/splitter.h"
#include "outside/still_image_source.h"

#include <shlwapi.h>

#include <algorithm>

namespace
{

// Builds the graph from the file to the point where video and audio part. BuildGraph first puts a
// source into the graph. BuildSplitterAndBranch then attaches a splitter if it can, searches for
// the stream filters, sets up whichever filter splits the file, and hands over to the video or the
// audio branch. The source and the splitter are held in members that outlive a failed build, so a
// further attempt on the same graph meets them again and must not assume a fresh start.
constexpr LPCWSTR kPictureExtensions[] = {L".bmp", L".jpg", L".gif", L".png"};

constexpr DWORD kTimeStampMethod = 1;
constexpr DWORD kNormalSeekMode = 2;
constexpr DWORD kFastSeekMode = 3;
constexpr std::array<DWORD, 2> kIndexedValues[] = {{0, 5'000'000}, {1, 1'000'000}};

bool IsPicture(const std::wstring& fileName)
{
    // Without an extension this points at the closing null, which matches no entry. The comparison
    // ignores case, so "photo.JPG" counts as a picture.
    const LPCWSTR wszExtension = PathFindExtensionW(fileName.c_str());
    return std::ranges::any_of(kPictureExtensions, [&](LPCWSTR wsz) { return _wcsicmp(wszExtension, wsz) == 0; });
}

bool HasLoaded(IFileSourceFilter* pSource, const std::wstring& fileName)
{
    // The name comes back in task memory that belongs to the caller. A source that reports no name
    // counts as not loaded.
    LPOLESTR wszLoaded = nullptr;
    CMediaType type;
    if (FAILED(pSource->GetCurFile(&wszLoaded, &type)))
        return false;
    const TaskMemory<wchar_t> pLoaded(wszLoaded);
    return pLoaded && fileName == pLoaded.get();
}

template <class Value>
HRESULT SetParam(IDemuxPID2* pDemux, DWORD id, Value value)
{
    // The parameter travels by address, so Value must have the very type that the id expects: a
    // DWORD for the single settings, two DWORDs together for an indexed one.
    return pDemux->SetParam(id, &value);
}

HRESULT ConfigureNewSplitter(IBaseFilter* pSplitter, bool bPerformanceMode)
{
    const auto pDemux = QueryAs<IDemuxPID2>(pSplitter);
    if (!pDemux)
        return S_OK;
    RETURN_IF_FAILED(SetParam(pDemux, DemuxParam::TimeStampMethod, kTimeStampMethod));
    return SetParam(pDemux, DemuxParam::SeekMode, bPerformanceMode ? kFastSeekMode : kNormalSeekMode);
}

// A refusal counts only when the flag is not 0.
HRESULT SetOpenFlag(IDemuxPID2* pDemux, DWORD dwOpenFlag)
{
    if (!pDemux)
        return S_OK;
    const HRESULT hr = SetParam(pDemux, DemuxParam::OpenFlag, dwOpenFlag);
    return FAILED(hr) && dwOpenFlag != 0 ? hr : S_OK;
}

HRESULT ConfigureDemultiplexer(IDemuxPID2* pDemux)
{
    if (!pDemux)
        return S_OK;
    // A splitter has had this value already, before it was connected. For a source that splits the
    // file itself, this is the first time.
    RETURN_IF_FAILED(SetParam(pDemux, DemuxParam::TimeStampMethod, kTimeStampMethod));
    for (const auto& pair : kIndexedValues)
        (void)SetParam(pDemux, DemuxParam::IndexedValue, pair);
    return S_OK;
}

} // namespace

HRESULT CPrivateGraph::BuildGraph()
{
    if (!m_pGraph)
        return E_FAIL;
    {
        CAutoLock lock(m_hostLock);
        if (!m_snapshot)
            m_snapshot = {m_settings.inputColorSpace, m_settings.outputColorSpace, m_settings.decoderString,
                          m_pResManager};
    }
    RETURN_IF_FAILED(AddSourceFilter());
    const HRESULT hr = BuildSplitterAndBranch();
    // PrepareGraph takes the clock out again after a successful build.
    if (SUCCEEDED(hr))
        (void)m_pGraph->SetDefaultSyncSource();
    return hr;
}

HRESULT CPrivateGraph::AddSourceFilter()
{
    // Tells a source left from an earlier attempt from one made just below. If that attempt loaded
    // the file and then failed at the splitter, the file is not loaded a second time.
    const bool bHeldBefore = m_pSource != nullptr;
    if (!bHeldBefore)
    {
        CLSID& clsid = m_settings.slots[FilterSlot::Source];
        if (clsid == GUID_NULL && IsPicture(m_fileName))
            clsid = CLSID_VXStillImageSource;
        // A failure leaves m_pSource empty, and the graph then chooses a source by itself below.
        if (clsid != GUID_NULL)
            (void)CreateFilter(clsid, m_pSource);
    }
    if (!m_pGraph)
        return E_FAIL;

    // FindSourceFilter looks the source up by this same name when the picture size is probed, so
    // the two must agree.
    const std::wstring name = FilterNameFor(m_fileName);
    if (!m_pSource)
        return m_pGraph->AddSourceFilter(m_fileName.c_str(), name.c_str(), &m_pSource);

    RETURN_IF_FAILED(AddHeldFilter(m_pGraph, m_pSource, name.c_str()));
    const auto pFileSource = QueryAs<IFileSourceFilter>(m_pSource);
    if (!pFileSource || m_fileName.empty())
        return E_FAIL;

    // A source is loaded once in its life: Wine's, for one, would never close the file that it opened first.
    return bHeldBefore && HasLoaded(pFileSource, m_fileName) ? S_OK : pFileSource->Load(m_fileName.c_str(), nullptr);
}

// S_FALSE when the graph has to do without one.
HRESULT CPrivateGraph::ConnectSplitter()
{
    const CLSID& clsid = m_settings.slots[FilterSlot::Splitter];
    if (!m_pSplitter && clsid != GUID_NULL)
        (void)CreateFilter(clsid, m_pSplitter);
    if (!m_pSplitter)
        return S_FALSE;

    (void)AddHeldFilter(m_pGraph, m_pSplitter, L"Splitter");
    // A refused setting ends the build, whereas a failed connection only means going on without
    // the splitter.
    RETURN_IF_FAILED(ConfigureNewSplitter(m_pSplitter, m_settings.dwPerformanceMode != 0));
    if (SUCCEEDED(ConnectFilters(m_pGraph, m_pSource, nullptr, m_pSplitter, kConnectIntelligently)))
        return S_OK;
    (void)m_pGraph->RemoveFilter(m_pSplitter);
    // The splitter is out of the graph but still held in m_pSplitter.
    return S_FALSE;
}

HRESULT CPrivateGraph::BuildSplitterAndBranch()
{
    if (!m_pGraph)
        return E_POINTER;

    const HRESULT hrSplitter = ConnectSplitter();
    RETURN_IF_FAILED(hrSplitter);
    // The result has to be asked here, not the pointer, which may be set for a splitter that could
    // not be connected.
    const bool bSplitter = hrSplitter == S_OK;
    // The result is checked only after the demultiplexer is set up, so when both fail, the refused
    // setting is what the caller gets.
    const HRESULT hrSearch = FindElementaryStreams(bSplitter ? m_pSplitter : m_pSource);

    // A splitter that has left the graph has no say in how the file is read.
    IBaseFilter* const pStreamFilter = m_pVideoStreamFilter ? m_pVideoStreamFilter : m_pAudioStreamFilter;
    IBaseFilter* const pDemultiplexer = bSplitter ? m_pSplitter.Get() : pStreamFilter;
    const auto takeSeekingOption = [&]
    {
        if (m_pSplitterSeeking)
            return;
        // Queried before the lock is taken, as nothing but the copy may happen under it.
        const auto pSplitterSeeking = QueryAs<IVXSeekingProperty>(pDemultiplexer);
        CAutoLock lock(m_InterfaceLock);
        m_pSplitterSeeking = pSplitterSeeking;
    };
    // A splitter's seeking option is taken only once the splitter has accepted how the file is opened.
    if (!bSplitter)
        takeSeekingOption();
    const auto pDemux = QueryAs<IDemuxPID2>(pDemultiplexer);
    RETURN_IF_FAILED(SetOpenFlag(pDemux, m_settings.dwOpenFlag));
    if (bSplitter)
        takeSeekingOption();
    RETURN_IF_FAILED(ConfigureDemultiplexer(pDemux));
    if (m_pSplitterSeeking)
        (void)m_pSplitterSeeking->SetSeekingOption(0);

    RETURN_IF_FAILED(hrSearch);
    return m_settings.bVideo ? BuildVideoBranch() : BuildAudioBranch();
}

HRESULT CPrivateGraph::CreateFilter(REFCLSID clsid, CComPtr<IBaseFilter>& pFilter) const
{
    // No check is needed before the next call, which turns away an empty filter. Its own failure
    // does not count.
    const HRESULT hr = pFilter.CoCreateInstance(clsid, CLSCTX_INPROC);
    (void)PassRegistryPath(pFilter);
    return hr;
}

HRESULT CPrivateGraph::PassRegistryPath(IBaseFilter* pFilter) const
{
    if (!pFilter || !m_settings.registryPath)
        return E_FAIL;
    const auto pRegPath = QueryAs<IVXRegPath>(pFilter);
    if (!pRegPath)
        return E_NOINTERFACE;

    const RegistryPath& stored = *m_settings.registryPath;
    // A copy, because the interface wants the root by address and the stored record is const.
    UINT64 root = stored.root;
    return pRegPath->SetRegistryPath(&root, stored.path.c_str(), stored.dwLength, stored.dwFlags);
}
