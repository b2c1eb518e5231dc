#pragma once

#include "base/generic_list.h"
#include "base/sync.h"

// Hands out filter graph managers. They have no thread of their own: the pool's thread makes them and dispatches their
// window messages, so they must not outlive the pool. Any thread may call.
class CNOX_GraphPool
{
public:
    // Makes that many managers ahead.
    explicit CNOX_GraphPool(UINT count);
    ~CNOX_GraphPool();

    // False when the thread could not be started. Such a pool makes no managers.
    bool IsValid() const { return m_thread != nullptr; }

    // The manager that was put in last, or with bCreate a new one when there is none. It belongs to the caller.
    bool GetGraph(IGraphBuilder** ppGraph, bool bCreate);

    // Takes only a manager without filters, and adds a reference of its own.
    bool PutGraph(IGraphBuilder* pGraph);

    // The managers that wait to be handed out.
    UINT GetCount();

    // Makes managers or releases the oldest. False when too few could be made.
    bool SetCount(UINT count);

private:
    static DWORD WINAPI ThreadProc(void* pPool);
    void MessageLoop();

    CComPtr<IGraphBuilder> RequestGraph();
    void AddNewGraphs(UINT count);

    // Guards the list and the count. It is held while waiting for the thread, which never takes it.
    CCritSec m_lock;
    CGenericList<IGraphBuilder> m_graphs;
    UINT m_graphCount; // The size last set, plus the managers made on demand since.

    UniqueHandle m_thread;
    CAMEvent m_ready;
    DWORD m_dwThreadId = 0;
};
