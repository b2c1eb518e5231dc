/*
 * Keeps a stock of idle filter graph managers that are created on one worker thread. The
 * constructor starts that thread, waits for m_ready and then fills the list. Each creation is a
 * thread message with the address of a request, and the requester blocks until the worker has
 * answered or ended. GetGraph and PutGraph both work at the tail of the list, so the manager
 * returned last is reused first. The destructor empties the list before it ends the thread,
 * because the managers need its message loop.
 */
#include "graph/graph_pool.h"

#include "graph/graph_filters.h"

namespace
{

// A thread message whose lParam is a GraphCreateRequest.
constexpr UINT WM_CREATEGRAPH = WM_USER + 1;

constexpr DWORD kFullQueueWaitMs = 10;

// Lives on the stack of RequestGraph while the worker writes to it, so that function must not
// return before done is set or the thread has ended.
struct GraphCreateRequest
{
    CAMEvent done;
    CComPtr<IGraphBuilder> pResult;
};

// Also returns when the thread has ended and so will never answer.
void WaitForAnswer(const CAMEvent& answer, HANDLE hThread)
{
    const HANDLE handles[] = {answer.Handle(), hThread};
    WaitForMultipleObjects(std::size(handles), handles, FALSE, INFINITE);
}

} // namespace

CNOX_GraphPool::CNOX_GraphPool(UINT count) : m_graphs("NOX GraphBuilder List", count), m_graphCount(count)
{
    if (m_ready.IsValid())
        m_thread.reset(CreateThread(nullptr, 0, ThreadProc, this, 0, &m_dwThreadId));
    if (!IsValid())
        return;
    WaitForAnswer(m_ready, m_thread.get());
    AddNewGraphs(count);
}

CNOX_GraphPool::~CNOX_GraphPool()
{
    const CAutoLock lock(m_lock);
    m_graphs.RemoveAll();
    if (!IsValid())
        return;

    // Posting fails while the queue is full, and after the thread has ended.
    bool bPosted = false;
    // Once the quit message is posted, the wait has no limit. After a failed post it lasts 10 ms
    // and the loop tries again, unless the thread has ended meanwhile.
    do
        bPosted = PostThreadMessageA(m_dwThreadId, WM_QUIT, 0, 0);
    while (WaitForSingleObject(m_thread.get(), bPosted ? INFINITE : kFullQueueWaitMs) == WAIT_TIMEOUT);
}

bool CNOX_GraphPool::GetGraph(IGraphBuilder** ppGraph, bool bCreate)
{
    if (!ppGraph)
        return false;
    const CAutoLock lock(m_lock);
    CComPtr<IGraphBuilder> pGraph = m_graphs.RemoveTail();
    if (!pGraph && bCreate)
    {
        pGraph = RequestGraph();
        if (pGraph)
            ++m_graphCount;
    }
    *ppGraph = pGraph.Detach();
    return *ppGraph != nullptr;
}

bool CNOX_GraphPool::PutGraph(IGraphBuilder* pGraph)
{
    const CAutoLock lock(m_lock);
    return GraphHasFilters(pGraph) == 0 && SUCCEEDED(m_graphs.AddTail(pGraph));
}

UINT CNOX_GraphPool::GetCount()
{
    const CAutoLock lock(m_lock);
    return static_cast<UINT>(m_graphs.GetCount());
}

bool CNOX_GraphPool::SetCount(UINT count)
{
    // GetCount enters the same lock again, which a critical section allows to the thread that owns
    // it.
    const CAutoLock lock(m_lock);
    if (count == GetCount())
        return true;
    if (count > GetCount())
        AddNewGraphs(count - GetCount());
    while (GetCount() > count)
        m_graphs.RemoveHead();
    m_graphCount = GetCount();
    return m_graphCount == count;
}

CComPtr<IGraphBuilder> CNOX_GraphPool::RequestGraph()
{
    GraphCreateRequest request;
    // If the event is invalid or the message is not posted, no answer would come, so the wait is
    // skipped and the result stays empty.
    if (IsValid() && request.done.IsValid() &&
        PostThreadMessageA(m_dwThreadId, WM_CREATEGRAPH, 0, reinterpret_cast<LPARAM>(&request)))
        WaitForAnswer(request.done, m_thread.get());
    return std::move(request.pResult);
}

void CNOX_GraphPool::AddNewGraphs(UINT count)
{
    for (UINT i = 0; i < count; ++i)
    {
        if (const CComPtr<IGraphBuilder> pGraph = RequestGraph())
            (void)m_graphs.AddTail(pGraph);
    }
}

DWORD WINAPI CNOX_GraphPool::ThreadProc(void* pPool)
{
    const CMultithreadedApartment apartment;
    static_cast<CNOX_GraphPool*>(pPool)->MessageLoop();
    return 0;
}

void CNOX_GraphPool::MessageLoop()
{
    // The first look at the queue creates it; a request posted earlier would be lost.
    MSG message = {};
    PeekMessageA(&message, nullptr, 0, 0, PM_NOREMOVE);
    m_ready.Set();

    while (GetMessageA(&message, nullptr, 0, 0) > 0)
    {
        // For a window the same number means something of that window's own.
        if (message.message == WM_CREATEGRAPH && !message.hwnd)
        {
            // The manager is created here so that it belongs to this thread. The event is set even
            // when creation fails; the requester learns of that from the empty pResult.
            auto& request = *reinterpret_cast<GraphCreateRequest*>(message.lParam);
            (void)request.pResult.CoCreateInstance(CLSID_FilterGraphNoThread);
            request.done.Set();
        }
        else
        {
            TranslateMessage(&message);
            DispatchMessageA(&message);
        }
    }
}
