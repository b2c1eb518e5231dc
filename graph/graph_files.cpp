/*
 * Stores a graph in a compound file or a plain stream and reads it back, letting the graph's own
 * IPersistStream do the work. The file functions open a storage and one named stream inside it,
 * while the stream functions first rewind what the caller gave them. Both then meet in Load and
 * Save. Saving to a file is transacted, so it takes effect only with the Commit at its end.
 */
#include "graph/graph_files.h"

#include "base/com_ptr.h"
#include "base/result.h"
#include "graph/wide_name.h"

namespace
{

constexpr wchar_t kGraphStreamName[] = L"ActiveMovieGraph";

HRESULT OpenGraphFile(LPCWSTR wszPath, CComPtr<IStorage>& pStorage)
{
    // Loading uses this mode too, so even reading a graph needs write access to the file. Others
    // may read it meanwhile but not write.
    return StgOpenStorage(wszPath, nullptr, STGM_TRANSACTED | STGM_SHARE_DENY_WRITE | STGM_READWRITE, nullptr, 0,
                          &pStorage);
}

HRESULT OpenOrCreateGraphFile(LPCWSTR wszPath, CComPtr<IStorage>& pStorage)
{
    const HRESULT hr = OpenGraphFile(wszPath, pStorage);
    // Only a missing file leads on to creation. STGM_CREATE below would replace an existing file,
    // so one that is merely locked or damaged has to stop here.
    if (hr != STG_E_FILENOTFOUND)
        return SUCCEEDED(hr) ? S_OK : E_FAIL;
    return StgCreateDocfile(wszPath, STGM_TRANSACTED | STGM_CREATE | STGM_SHARE_EXCLUSIVE | STGM_READWRITE, 0,
                            &pStorage);
}

HRESULT Load(IGraphBuilder& graph, IStream* pStream)
{
    CComPtr<IPersistStream> pPersist;
    RETURN_IF_FAILED(graph.QueryInterface(IID_IPersistStream, pPersist.PutVoid()));
    return pPersist->Load(pStream);
}

HRESULT Save(IGraphBuilder& graph, IStream* pStream)
{
    CComPtr<IPersistStream> pPersist;
    RETURN_IF_FAILED(graph.QueryInterface(IID_IPersistStream, pPersist.PutVoid()));
    // TRUE tells the graph to clear its dirty flag once it has been saved.
    return pPersist->Save(pStream, TRUE);
}

HRESULT Rewind(IStream* pStream)
{
    // The check for a NULL stream sits here for both stream functions.
    return pStream ? pStream->Seek({}, STREAM_SEEK_SET, nullptr) : E_FAIL;
}

} // namespace

HRESULT LoadGraphFile(IGraphBuilder* pGraph, const char* szPath)
{
    const WideName path(szPath);
    CComPtr<IStorage> pStorage;
    if (!pGraph || !path || FAILED(OpenGraphFile(path, pStorage)))
        return E_FAIL;
    CComPtr<IStream> pStream;
    // Streams inside a storage can only be opened with exclusive sharing.
    RETURN_IF_FAILED(
        pStorage->OpenStream(kGraphStreamName, nullptr, STGM_SHARE_EXCLUSIVE | STGM_READWRITE, 0, &pStream));
    return Load(*pGraph, pStream);
}

HRESULT SaveGraphFile(IGraphBuilder* pGraph, const char* szPath)
{
    const WideName path(szPath);
    if (!pGraph || !path)
        return E_FAIL;
    CComPtr<IStorage> pStorage;
    RETURN_IF_FAILED(OpenOrCreateGraphFile(path, pStorage));
    CComPtr<IStream> pStream;
    // STGM_CREATE replaces a stream of the same name; other streams in the storage stay.
    RETURN_IF_FAILED(
        pStorage->CreateStream(kGraphStreamName, STGM_CREATE | STGM_SHARE_EXCLUSIVE | STGM_WRITE, 0, 0, &pStream));
    // Leaving here releases the storage without a commit, which discards the new stream and keeps
    // the graph that the file held before.
    RETURN_IF_FAILED(Save(*pGraph, pStream));
    return pStorage->Commit(STGC_DEFAULT);
}

HRESULT LoadGraphFromStream(IGraphBuilder* pGraph, IStream* pStream)
{
    if (!pGraph)
        return E_FAIL;
    RETURN_IF_FAILED(Rewind(pStream));
    return Load(*pGraph, pStream);
}

HRESULT SaveGraphToStream(IGraphBuilder* pGraph, IStream* pStream)
{
    if (!pGraph)
        return E_FAIL;
    RETURN_IF_FAILED(Rewind(pStream));
    return Save(*pGraph, pStream);
}
