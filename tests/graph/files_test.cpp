/*
 * Saves and loads a graph through files and streams, with a graph whose whole persistent content
 * is one number. The fixture's Save sets that number, saves and then zeroes it, so whatever Load
 * returns must have come from the file. All steps of a test share one temporary path, which is
 * removed at the end.
 */
#include "base/com_ptr.h"
#include "base/persist_stream.h"
#include "base/unknown.h"
#include "graph/graph_files.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace
{

// A real graph manager, with a persistent form that Wine's lacks: one number.
class PersistentGraph : public CUnknown, public IPersistStream
{
public:
    PersistentGraph()
    {
        // The manager is aggregated, with this object as its outer unknown. COM demands that such
        // a request asks for IID_IUnknown.
        EXPECT_EQ(CoCreateInstance(CLSID_FilterGraphNoThread, GetOwner(), CLSCTX_INPROC_SERVER, IID_IUnknown,
                                   m_pManager.PutVoid()),
                  S_OK);
    }

    DECLARE_IUNKNOWN
    STDMETHODIMP NonDelegatingQueryInterface(REFIID riid, void** ppv) override
    {
        // Answered before the manager is asked, so that saving and loading reach the number below.
        // IUnknown also stays here, as COM identity needs one answer; everything else is the
        // manager's.
        if (riid == IID_IPersistStream)
            return GetInterface<IPersistStream>(this, ppv);
        return riid == IID_IUnknown ? CUnknown::NonDelegatingQueryInterface(riid, ppv)
                                    : m_pManager->QueryInterface(riid, ppv);
    }

    STDMETHODIMP GetClassID(CLSID*) override { return E_NOTIMPL; }
    // S_OK means changed since the last save.
    STDMETHODIMP IsDirty() override { return S_OK; }
    STDMETHODIMP GetSizeMax(ULARGE_INTEGER*) override { return E_NOTIMPL; }
    STDMETHODIMP Load(IStream* pStream) override { return ReadExactly(pStream, &content, sizeof(content)); }
    STDMETHODIMP Save(IStream* pStream, BOOL bClearDirty) override
    {
        EXPECT_TRUE(bClearDirty);
        // The number is written even when hrSave is a failure, so a failing save has already put
        // data into its stream.
        RETURN_IF_FAILED(WriteExactly(pStream, &content, sizeof(content)));
        return hrSave;
    }

    int content = 0;
    HRESULT hrSave = S_OK;

private:
    CComPtr<IUnknown> m_pManager;
};

class GraphFiles : public testing::Test
{
protected:
    ~GraphFiles() override { std::filesystem::remove(path); }

    HRESULT Save(int content)
    {
        pPersistent->content = content;
        const HRESULT hr = SaveGraphFile(pGraph, path.c_str());
        pPersistent->content = 0;
        return hr;
    }

    int Load()
    {
        EXPECT_EQ(LoadGraphFile(pGraph, path.c_str()), S_OK);
        return pPersistent->content;
    }

    const std::string path =
        (std::filesystem::temp_directory_path() / ("graph" + std::to_string(GetCurrentProcessId()) + ".grf")).string();
    // Declared before pGraph, which is initialised from it.
    const CComPtr<PersistentGraph> pPersistent = new PersistentGraph;
    const CComPtr<IGraphBuilder> pGraph = QueryAs<IGraphBuilder>(pPersistent);
};

} // namespace

TEST_F(GraphFiles, AreCreatedReplacedAndLoaded)
{
    EXPECT_EQ(LoadGraphFile(pGraph, path.c_str()), E_FAIL);
    EXPECT_EQ(Save(1), S_OK);
    EXPECT_EQ(Load(), 1);
    EXPECT_EQ(Save(2), S_OK);
    EXPECT_EQ(Load(), 2);

    CComPtr<IStorage> pStorage;
    CComPtr<IStream> pStream;
    ASSERT_EQ(StgOpenStorage(std::filesystem::path(path).c_str(), nullptr, STGM_SHARE_EXCLUSIVE, nullptr, 0, &pStorage),
              S_OK);
    // The stream name under which the platform keeps a graph in a compound file.
    EXPECT_EQ(pStorage->OpenStream(L"ActiveMovieGraph", nullptr, STGM_SHARE_EXCLUSIVE, 0, &pStream), S_OK);
}

TEST_F(GraphFiles, AFailedSaveKeepsTheEarlierGraph)
{
    ASSERT_EQ(Save(1), S_OK);
    pPersistent->hrSave = STG_E_CANTSAVE;
    // The 2 is written before the error comes back, yet the file must still give 1.
    EXPECT_EQ(Save(2), STG_E_CANTSAVE);
    EXPECT_EQ(Load(), 1);
}

TEST_F(GraphFiles, AnotherKindOfFileIsNotOverwritten)
{
    std::ofstream(path) << "letter";
    EXPECT_EQ(Save(1), E_FAIL);
    EXPECT_EQ(std::filesystem::file_size(path), 6u);
}

TEST_F(GraphFiles, StreamsAreUsedFromTheirStart)
{
    CComPtr<IStream> pStream;
    ASSERT_EQ(CreateStreamOnHGlobal(nullptr, TRUE, &pStream), S_OK);
    // Nothing here seeks between the calls. A save that appended would leave 1 in front, and a
    // load from the current position would miss the 2.
    for (const int content : {1, 2})
    {
        pPersistent->content = content;
        EXPECT_EQ(SaveGraphToStream(pGraph, pStream), S_OK);
    }
    pPersistent->content = 0;
    EXPECT_EQ(LoadGraphFromStream(pGraph, pStream), S_OK);
    EXPECT_EQ(pPersistent->content, 2);
    EXPECT_EQ(LoadGraphFromStream(pGraph, nullptr), E_FAIL);
}
