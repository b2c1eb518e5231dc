#pragma once

#include "base/com_ptr.h"
#include "base/result.h"

#include <list>

// A list that holds one reference on each of its COM objects. Nodes are reused, so a list that has reached its working
// size allocates nothing. Iteration runs from the head to the tail.
template <class T>
class CGenericList
{
public:
    explicit CGenericList(const char* szName, size_t cachedNodes = 0) : m_szName(szName), m_cache(cachedNodes) {}

    const char* GetName() const { return m_szName; }
    size_t GetCount() const { return m_items.size(); }
    bool IsEmpty() const { return m_items.empty(); }
    auto begin() const { return m_items.begin(); }
    auto end() const { return m_items.end(); }

    // No reference is added. NULL when the list is empty.
    T* GetHead() const { return IsEmpty() ? nullptr : m_items.front().Get(); }
    T* GetTail() const { return IsEmpty() ? nullptr : m_items.back().Get(); }

    HRESULT AddHead(T* pItem) { return Insert(m_items.begin(), pItem); }
    HRESULT AddTail(T* pItem) { return Insert(m_items.end(), pItem); }

    CComPtr<T> RemoveHead() { return IsEmpty() ? nullptr : Remove(m_items.begin()); }
    CComPtr<T> RemoveTail() { return IsEmpty() ? nullptr : Remove(std::prev(m_items.end())); }

    template <class Predicate>
    void RemoveIf(Predicate shouldRemove)
    {
        for (Position next = m_items.begin(); next != m_items.end();)
        {
            const Position position = next++;
            if (shouldRemove(position->Get()))
                Remove(position);
        }
    }

    void RemoveAll()
    {
        RemoveIf([](T*) { return true; });
    }

private:
    using Position = typename std::list<CComPtr<T>>::iterator;

    HRESULT Insert(Position before, T* pItem)
    {
        return NoThrow(
            [&]
            {
                if (m_cache.empty())
                    m_cache.emplace_back();
                m_cache.front() = pItem;
                m_items.splice(before, m_cache, m_cache.begin());
                return S_OK;
            });
    }

    CComPtr<T> Remove(Position position)
    {
        m_cache.splice(m_cache.begin(), m_items, position);
        return std::move(*position);
    }

    const char* m_szName;
    std::list<CComPtr<T>> m_items;
    std::list<CComPtr<T>> m_cache;
};
