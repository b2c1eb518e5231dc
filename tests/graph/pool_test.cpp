#include "graph/graph_pool.h"
#include "tests/support/class_stand_in.h"
#include "tests/support/fake_filter.h"
#include "tests/support/references.h"
#include "tests/support/waiting.h"

#include <functional>

namespace
{

// Runs the step where the pool would make a manager.
void OnPoolThread(CNOX_GraphPool& pool, std::function<void()> step)
{
    static std::function<void()> s_step;
    // The callback captures nothing, so the step reaches it through a static.
    s_step = std::move(step);
    const auto create = [](IUnknown* pOuter, HRESULT* phr)
    {
        s_step();
        return ClassStandIn::Refuse(pOuter, phr);
    };
    const ClassStandIn manager(CLSID_FilterGraphNoThread, create);
    CComPtr<IGraphBuilder> pGraph;
    // The refusal after the step makes this fail. Steps capture locals by reference, so GetGraph
    // must not return before the step has run.
    EXPECT_FALSE(pool.GetGraph(&pGraph, true));
}

UniqueHandle OpenPoolThread(CNOX_GraphPool& pool)
{
    UniqueHandle thread;
    OnPoolThread(pool, [&] { thread.reset(OpenThread(THREAD_ALL_ACCESS, FALSE, GetCurrentThreadId())); });
    return thread;
}

} // namespace

TEST(GraphPool, MakesManagersAheadOrOnDemand)
{
    CNOX_GraphPool pool(1);
    ASSERT_TRUE(pool.IsValid());
    CComPtr<IGraphBuilder> pFirst, pSecond;
    // With false only a ready manager is handed out, so the one made ahead serves this call and
    // the next gets none.
    EXPECT_TRUE(pool.GetGraph(&pFirst, false));
    EXPECT_FALSE(pool.GetGraph(&pSecond, false));
    ASSERT_TRUE(pool.GetGraph(&pSecond, true));
    EXPECT_EQ(ReferencesOf(pSecond), 1u);
    EXPECT_EQ(pool.GetCount(), 0u);

    EXPECT_TRUE(pool.SetCount(3));
    EXPECT_EQ(pool.GetCount(), 3u);
    const ClassStandIn broken(CLSID_FilterGraphNoThread, ClassStandIn::Refuse);
    // Growing from 3 to 5 needs two more managers, which are now refused. The three in stock must
    // survive.
    EXPECT_FALSE(pool.SetCount(5));
    EXPECT_EQ(pool.GetCount(), 3u);
}

TEST(GraphPool, TakesBackEmptyManagersHandsOutTheNewestAndDropsTheOldest)
{
    CNOX_GraphPool pool(0);
    CComPtr<IGraphBuilder> graphs[3], pAgain;
    for (auto& pGraph : graphs)
        ASSERT_TRUE(pool.GetGraph(&pGraph, true));

    const CComPtr<IBaseFilter> pFilter = new FakeFilter;
    ASSERT_EQ(graphs[0]->AddFilter(pFilter, L"Filter"), S_OK);
    // A manager that still holds a filter is not taken back.
    EXPECT_FALSE(pool.PutGraph(graphs[0]));
    EXPECT_FALSE(pool.PutGraph(nullptr));
    ASSERT_EQ(graphs[0]->RemoveFilter(pFilter), S_OK);

    for (auto& pGraph : graphs)
        EXPECT_TRUE(pool.PutGraph(pGraph));
    // The stock is 0, 1, 2 in order of return. Cutting it to two drops graph 0, leaving only the
    // test's reference, and the next GetGraph hands out graph 2.
    EXPECT_TRUE(pool.SetCount(2));
    EXPECT_EQ(ReferencesOf(graphs[0]), 1u);
    EXPECT_TRUE(pool.GetGraph(&pAgain, true));
    EXPECT_EQ(pAgain.Get(), graphs[2].Get());
}

TEST(GraphPool, TakesItsManagersAndItsThreadWithIt)
{
    CComPtr<IGraphBuilder> pGraph;
    ASSERT_EQ(pGraph.CoCreateInstance(CLSID_FilterGraph), S_OK);
    UniqueHandle thread;
    {
        CNOX_GraphPool pool(0);
        // Must come before PutGraph: with a manager in stock, GetGraph would not make one and the
        // step would not run.
        thread = OpenPoolThread(pool);
        EXPECT_TRUE(pool.PutGraph(pGraph));
    }
    // The zero timeout demands that the thread has ended by the time the destructor returns.
    EXPECT_EQ(WaitForSingleObject(thread.get(), 0), WAIT_OBJECT_0);
    EXPECT_EQ(ReferencesOf(pGraph), 1u);
}

TEST(GraphPool, DispatchesAWindowsMessageThatLooksLikeARequest)
{
    static std::atomic<bool> s_bReceived;
    s_bReceived = false;
    const WNDPROC procedure = [](HWND hWindow, UINT message, WPARAM wParam, LPARAM lParam)
    {
        if (message == WM_USER + 1)
            s_bReceived = true;
        return DefWindowProcW(hWindow, message, wParam, lParam);
    };

    CNOX_GraphPool pool(0);
    HWND hWindow = nullptr;
    OnPoolThread(pool,
                 [&]
                 {
                     // A window's posted messages go to the thread that created it, so it has to
                     // be created in the step.
                     hWindow = CreateWindowW(L"Message", L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, nullptr, nullptr);
                     SetWindowLongPtrW(hWindow, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(procedure));
                 });
    ASSERT_TRUE(hWindow);
    ASSERT_TRUE(PostMessageW(hWindow, WM_USER + 1, 0, 0));
    EXPECT_TRUE(WaitUntil([] { return s_bReceived.load(); }));
}

TEST(GraphPool, FailsARequestThatCannotBePosted)
{
    CNOX_GraphPool pool(0);
    const UniqueHandle thread = OpenPoolThread(pool);
    // WM_QUIT ends the thread's message loop, and the wait makes sure that the requests below find
    // it gone.
    ASSERT_TRUE(PostThreadMessageW(GetThreadId(thread.get()), WM_QUIT, 0, 0));
    ASSERT_EQ(WaitForSingleObject(thread.get(), kTimeLimit), WAIT_OBJECT_0);

    CComPtr<IGraphBuilder> pGraph;
    EXPECT_FALSE(pool.GetGraph(&pGraph, true));
    EXPECT_FALSE(pool.SetCount(1));
}
