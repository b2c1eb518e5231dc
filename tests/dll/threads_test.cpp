// Calls that a host makes on one of its threads while another changes the filter.
#include "tests/dll/per_clip.h"

#include <shlwapi.h>
#include <thread>

namespace
{

// While it lives, the filters that this program makes list their private graphs in the running object table.
class ExposedGraph
{
public:
    ExposedGraph()
    {
        const DWORD dwOn = 1;
        EXPECT_EQ(SHSetValueW(HKEY_CURRENT_USER, kKey, L"ExposeGraph", REG_DWORD, &dwOn, sizeof(dwOn)), 0);
    }
    ~ExposedGraph() { SHDeleteKeyW(HKEY_CURRENT_USER, kKey); }

    // The event sink of the one graph that is listed.
    static CComPtr<IMediaEventSink> EventSink()
    {
        CComPtr<IRunningObjectTable> pTable;
        CComPtr<IEnumMoniker> pMonikers;
        CComPtr<IBindCtx> pContext;
        if (FAILED(GetRunningObjectTable(0, &pTable)) || FAILED(pTable->EnumRunning(&pMonikers)) ||
            FAILED(CreateBindCtx(0, &pContext)))
            return {};
        wchar_t wszPattern[64];
        wsprintfW(wszPattern, L"!FilterGraph * pid %08x", GetCurrentProcessId());
        for (CComPtr<IMoniker> pMoniker; pMonikers->Next(1, &pMoniker, nullptr) == S_OK;)
        {
            LPOLESTR wszName = nullptr;
            const bool bOurs =
                SUCCEEDED(pMoniker->GetDisplayName(pContext, nullptr, &wszName)) && PathMatchSpecW(wszName, wszPattern);
            CoTaskMemFree(wszName);
            CComPtr<IUnknown> pGraph;
            if (bOurs && SUCCEEDED(pTable->GetObject(pMoniker, &pGraph)))
                return QueryAs<IMediaEventSink>(pGraph);
        }
        return {};
    }

private:
    static constexpr wchar_t kKey[] = L"Software\\Vantorel\\Backspin\\dll_threads_test";
};

// A host may ask on one thread while it closes the file on another, and the private graph has events to take.
TEST(OtherThreads, MayCallWhileTheFileIsClosed)
{
    const ExposedGraph exposed;
    Host host;
    std::atomic<bool> bDone = false;
    std::atomic<int> taken = 0, failures = 0;
    const auto ask = [&]
    {
        while (!bDone)
        {
            long code = 0;
            taken += host.pBackspin->GetGraphEvent(&code);
            failures += host.pBackspin->SetQuickSeek(1) != S_OK;
        }
    };
    const auto openAndClose = [&]
    {
        for (int round = 0; round < 30; ++round)
        {
            ASSERT_EQ(host.Open(kRawClip), S_OK);
            host.pRenderer->Hold();
            ASSERT_HRESULT_SUCCEEDED(host.Run());
            ASSERT_TRUE(host.pRenderer->LetIn(2));
            ASSERT_EQ(host.Stop(), S_OK);
            CComPtr<IMediaEventSink> pEventSink = ExposedGraph::EventSink();
            ASSERT_TRUE(pEventSink);
            for (int i = 0; i < 2'000; ++i)
                ASSERT_EQ(pEventSink->Notify(EC_USER, i, 0), S_OK);
            ASSERT_EQ(host.pBackspin->Close(), S_OK);
        }
    };
    std::thread asker(ask);
    openAndClose();
    bDone = true;
    asker.join();
    EXPECT_GT(taken, 0);
    EXPECT_EQ(failures, 0);
}

} // namespace
