#pragma once

#include "base/generic_list.h"
#include "sinks/time_span.h"

#include <vector>

// The head is the newest sample, the tail the oldest.
using SampleList = CGenericList<IMediaSample>;

enum class ListState
{
    Free,
    Readable,
    Filling,
};

struct SampleListEntry
{
    SampleList list;
    ListState state = ListState::Free;
};

// A sink's lists, one for each segment that it holds, and the choice of the one to write and the one to read.
// It neither locks nor waits.
class CSampleLists
{
public:
    // Does nothing when the lists exist already.
    HRESULT Create(UINT32 listCount, UINT32 capacity);
    bool Exist() const { return !m_entries.empty(); }

    size_t SampleCount() const;
    bool HasReadableSamples() const;

    // The list being filled, or NULL. FindWriteList starts one when a list is free.
    SampleList* WriteList();
    SampleList* FindWriteList();

    // Makes the list being filled readable, or free when it is empty.
    void CloseWriteList();
    void DropWriteList();

    // The list being read, or NULL. FindReadList moves on from an empty one to the list with the latest samples.
    SampleList* ReadList();
    SampleList* FindReadList();
    void FreeReadList();

    void Clear();

    // As their namesakes in IBK_Sink.
    TimeSpan BufferedRange() const;
    int FindList(REFERENCE_TIME t) const;
    void SelectList(int index, REFERENCE_TIME t);
    HRESULT TrimToRange(REFERENCE_TIME t, REFERENCE_TIME tRange);

private:
    void Free(SampleListEntry& entry);

    template <class Predicate>
    void KeepOnly(SampleListEntry& entry, Predicate shouldKeep);

    std::vector<SampleListEntry> m_entries;
    SampleListEntry* m_pWriting = nullptr;
    SampleListEntry* m_pReading = nullptr;
};
