/*
 * Moves each list through a cycle: Free, then Filling while it is the write list, then Readable
 * once closed, and Free again when it is emptied. Writing fills the first free list, and reading
 * takes the readable list whose newest sample stops latest, so playback runs backwards through the
 * segments. Two raw pointers into the vector mark the write list and the read list, which is why
 * the vector is filled once and not resized afterwards. The caller must hold its own lock around
 * these calls.
 */
#include "sinks/sample_lists.h"

namespace
{

// The capacity may come from a saved stream. A list that needs more nodes makes them as it goes.
constexpr UINT32 kMostCachedNodes = 1024;

// From the oldest sample's start to the newest one's stop, for a readable list that has samples.
std::optional<TimeSpan> ReadableSpan(const SampleListEntry& entry)
{
    const auto oldest = MediaTimesOf(entry.list.GetTail());
    const auto newest = MediaTimesOf(entry.list.GetHead());
    if (entry.state != ListState::Readable || !oldest || !newest)
        return std::nullopt;
    return TimeSpan{oldest->tStart, newest->tStop};
}

} // namespace

// With a capacity of 90 and 3 lists, each list caches 30 nodes; 6000 would give 2000, which is
// capped at 1024. The entries are built aside and moved in last, so running out of memory leaves
// no half-made set.
HRESULT CSampleLists::Create(UINT32 listCount, UINT32 capacity)
{
    if (Exist())
        return S_OK;
    return NoThrow(
        [&]
        {
            std::vector<SampleListEntry> entries;
            for (UINT32 i = 0; i < listCount; ++i)
                entries.push_back({SampleList("SampleList", std::min(capacity / listCount, kMostCachedNodes))});
            m_entries = std::move(entries);
            return S_OK;
        });
}

size_t CSampleLists::SampleCount() const
{
    size_t count = 0;
    for (const SampleListEntry& entry : m_entries)
        count += entry.list.GetCount();
    return count;
}

bool CSampleLists::HasReadableSamples() const
{
    // The write list is one of the entries counted, so the subtraction of its samples leaves those
    // in the other lists.
    return SampleCount() > (m_pWriting ? m_pWriting->list.GetCount() : 0);
}

SampleList* CSampleLists::WriteList()
{
    return m_pWriting ? &m_pWriting->list : nullptr;
}

SampleList* CSampleLists::FindWriteList()
{
    // A list already being filled is kept. When none is free the result is NULL, and the caller
    // has to wait or give up.
    const auto free = std::ranges::find(m_entries, ListState::Free, &SampleListEntry::state);
    if (!m_pWriting && free != m_entries.end())
    {
        m_pWriting = &*free;
        m_pWriting->state = ListState::Filling;
    }
    return WriteList();
}

void CSampleLists::CloseWriteList()
{
    if (SampleListEntry* pEntry = std::exchange(m_pWriting, nullptr))
        pEntry->state = pEntry->list.IsEmpty() ? ListState::Free : ListState::Readable;
}

void CSampleLists::DropWriteList()
{
    if (m_pWriting)
        Free(*m_pWriting);
}

SampleList* CSampleLists::ReadList()
{
    return m_pReading ? &m_pReading->list : nullptr;
}

SampleList* CSampleLists::FindReadList()
{
    // An emptied list is freed here, which makes it available to the writer again.
    if (m_pReading && m_pReading->list.IsEmpty())
        FreeReadList();
    if (m_pReading)
        return ReadList();

    // Starting at 0 means that a list whose newest sample stops at 0 or earlier is not chosen. On
    // a tie the earlier entry wins.
    REFERENCE_TIME tLatest = 0;
    for (SampleListEntry& entry : m_entries)
    {
        const auto newest = MediaTimesOf(entry.list.GetHead());
        if (entry.state == ListState::Readable && newest && newest->tStop > tLatest)
        {
            tLatest = newest->tStop;
            m_pReading = &entry;
        }
    }
    return ReadList();
}

void CSampleLists::FreeReadList()
{
    if (m_pReading)
        Free(*m_pReading);
}

void CSampleLists::Clear()
{
    for (SampleListEntry& entry : m_entries)
        Free(entry);
}

TimeSpan CSampleLists::BufferedRange() const
{
    // With no readable list the result stays inverted, the start at MAXLONGLONG and the stop at 0,
    // which callers can recognise as empty.
    TimeSpan range = {MAXLONGLONG, 0};
    for (const SampleListEntry& entry : m_entries)
    {
        if (const auto span = ReadableSpan(entry))
            range = {std::min(range.tStart, span->tStart), std::max(range.tStop, span->tStop)};
    }
    return range;
}

int CSampleLists::FindList(REFERENCE_TIME t) const
{
    for (size_t i = 0; i < m_entries.size(); ++i)
    {
        const auto span = ReadableSpan(m_entries[i]);
        // Both ends count, so a time on the border of two lists gives the lower index.
        if (span && span->tStart <= t && t <= span->tStop)
            return static_cast<int>(i);
    }
    return -1;
}

void CSampleLists::SelectList(int index, REFERENCE_TIME t)
{
    m_pReading = nullptr;
    for (SampleListEntry& entry : m_entries)
    {
        // Every readable list loses the samples that start at t or later, not just the chosen one.
        // One left empty becomes Free, so the state is checked again before it can be selected.
        if (entry.state == ListState::Readable)
            KeepOnly(entry, [&](TimeSpan times) { return times.tStart < t; });
        if (entry.state == ListState::Readable && &entry - m_entries.data() == index)
            m_pReading = &entry;
    }
}

HRESULT CSampleLists::TrimToRange(REFERENCE_TIME t, REFERENCE_TIME tRange)
{
    for (SampleListEntry& entry : m_entries)
    {
        if (entry.list.IsEmpty())
            return E_FAIL;
        // With t = 100 and tRange = 30, a sample from 75 to 85 stays, one from 65 to 75 is too
        // old, and one from 95 to 105 ends too late.
        if (&entry == m_pWriting || t == 0)
            Free(entry);
        else
            KeepOnly(entry, [&](TimeSpan times) { return times.tStop <= t && t - times.tStart <= tRange; });
    }
    return S_OK;
}

void CSampleLists::Free(SampleListEntry& entry)
{
    entry.list.RemoveAll();
    entry.state = ListState::Free;
    // Neither pointer may go on naming a free list, or the next writer and the reader could share
    // it.
    if (m_pWriting == &entry)
        m_pWriting = nullptr;
    if (m_pReading == &entry)
        m_pReading = nullptr;
}

template <class Predicate>
void CSampleLists::KeepOnly(SampleListEntry& entry, Predicate shouldKeep)
{
    entry.list.RemoveIf(
        [&](IMediaSample* pSample)
        {
            // A sample without media times is removed without asking the predicate.
            const auto times = MediaTimesOf(pSample);
            return !times || !shouldKeep(*times);
        });
    if (entry.list.IsEmpty())
        Free(entry);
}
