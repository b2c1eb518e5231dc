/*
 * Checks two sample allocators behind IMemAllocator: one lays out its buffers at equal distances
 * in memory it keeps, the other borrows an object from a memory manager for each sample. The
 * shared fixture sets properties, commits and takes samples, and whatever it takes stays in use
 * until it leaves held. Requests that may block run on a second thread, so that a test can return
 * a sample, refill the manager or decommit meanwhile. Properties can be changed only when the
 * allocator is decommitted and its samples are back.
 */
#include "memory/dynamic_allocator.h"
#include "memory/mem_managed_allocator.h"

#include "memory/sample_copy.h"
#include "tests/support/fake_memory_manager.h"
#include "tests/support/waiting.h"

#include <gmock/gmock.h>

#include <future>

namespace
{

using namespace std::chrono_literals;

class AllocatorTest : public testing::Test
{
protected:
    ~AllocatorTest() override
    {
        pAllocator->Decommit(); // Also ends a request that is still waiting.
    }

    HRESULT Configure(LONG size, LONG align = 1, LONG prefix = 0)
    {
        // Asks for two buffers, but the allocators answer in actual with the count they were
        // created with, 4 or 3.
        ALLOCATOR_PROPERTIES wanted = {2, size, align, prefix};
        return pAllocator->SetProperties(&wanted, &actual);
    }

    // Refused properties are returned as the result, and Commit is then not called.
    HRESULT Commit(LONG size = 64, LONG align = 1, LONG prefix = 0)
    {
        RETURN_IF_FAILED(Configure(size, align, prefix));
        return pAllocator->Commit();
    }

    // Does not block: with no sample to give, the allocator answers VFW_E_TIMEOUT. A sample that
    // was given stays in held and so counts as in use.
    HRESULT Take()
    {
        CComPtr<IMediaSample> pSample;
        const HRESULT hr = pAllocator->GetBuffer(&pSample, nullptr, nullptr, AM_GBF_NOWAIT);
        EXPECT_EQ(pSample != nullptr, hr == S_OK);
        if (pSample)
            held.push_back(pSample);
        return hr;
    }

    // Asks for a sample on another thread, and lets go of it at once.
    void StartRequest()
    {
        // The launch policy matters: a deferred task would not start by itself, and wait_for would
        // report neither ready nor timeout.
        request = std::async(std::launch::async,
                             [this]
                             {
                                 CComPtr<IMediaSample> pSample;
                                 return pAllocator->GetBuffer(&pSample, nullptr, nullptr, 0);
                             });
    }
    bool RequestWaits() { return request.wait_for(50ms) == std::future_status::timeout; }
    // E_PENDING stands for a request that is still blocked at the time limit. get empties the
    // future, so a result can be fetched once per StartRequest.
    HRESULT RequestResult()
    {
        return request.wait_for(kTimeLimit * 1ms) == std::future_status::ready ? request.get() : E_PENDING;
    }

    // Members are destroyed from the last to the first: request waits for its thread, then the
    // samples go, then the allocator, and the manager it borrows from goes last.
    FakeMemoryManager memory;
    CComPtr<IMemAllocator> pAllocator;
    ALLOCATOR_PROPERTIES actual = {};
    std::vector<CComPtr<IMediaSample>> held;
    std::future<HRESULT> request;
};

BYTE* BufferOf(IMediaSample* pSample)
{
    BYTE* pBuffer = nullptr;
    EXPECT_EQ(pSample->GetPointer(&pBuffer), S_OK);
    return pBuffer;
}

class DynamicAllocator : public AllocatorTest
{
protected:
    DynamicAllocator()
    {
        IMemAllocator* pCreated = nullptr;
        EXPECT_EQ(CreateDynamicAllocator(&pCreated, 4), S_OK);
        pAllocator = pCreated;
    }

    // Takes samples until none is left. The addresses are sorted because the order in which
    // buffers are handed out is not fixed, so an index here need not match the same index in held.
    std::vector<BYTE*> TakeAll()
    {
        std::vector<BYTE*> buffers;
        while (Take() == S_OK)
            buffers.push_back(BufferOf(held.back()));
        std::ranges::sort(buffers);
        return buffers;
    }
};

TEST_F(DynamicAllocator, LaysOutItsOwnNumberOfBuffers)
{
    // The prefix and the buffer together are rounded up to the alignment. 5000 alone becomes 313 *
    // 16 = 5008, while 8 + 5000 is a multiple of 16 already, so the buffer keeps its 5000.
    for (const auto& [prefix, size] : {std::pair{0, 5008}, {8, 5000}})
    {
        ASSERT_EQ(Commit(5000, 16, prefix), S_OK);
        EXPECT_THAT(actual, testing::FieldsAre(4, size, 16, prefix));
        const auto buffers = TakeAll();
        ASSERT_EQ(buffers.size(), 4u);
        EXPECT_EQ(held[0]->GetSize(), size);
        // The memory starts on a page, and the prefix comes first in it.
        EXPECT_EQ(reinterpret_cast<UINT_PTR>(buffers[0]) % 4096, UINT_PTR(prefix));
        for (size_t i = 0; i < buffers.size(); ++i)
        {
            EXPECT_EQ(buffers[i], buffers[0] + i * 5008);
            std::fill_n(buffers[i] - prefix, 5008, 1);
        }
        held.clear();
        pAllocator->Decommit();
    }
}

TEST_F(DynamicAllocator, PutsEachPrefixOnAMultipleOfTheAlignment)
{
    constexpr LONG kPrefix = 8;
    // An alignment need not be a power of two, but it must lie between 1 and 0x10000.
    const struct
    {
        LONG align;
        HRESULT hr;
    } cases[] = {
        {1, S_OK},
        {3, S_OK},
        {5, S_OK},
        {12, S_OK},
        {24, S_OK},
        {1000, S_OK},
        {4096, S_OK},
        {0x10000, S_OK},
        {0, VFW_E_BADALIGN},
        {-16, VFW_E_BADALIGN},
        {LONG_MIN + 1, VFW_E_BADALIGN}, // Only its sign refuses it.
        {0x10001, VFW_E_BADALIGN},
        {0x18000, VFW_E_BADALIGN},
    };
    for (const auto& [align, hr] : cases)
    {
        SCOPED_TRACE(align);
        ASSERT_EQ(Commit(1000, align, kPrefix), hr);
        if (FAILED(hr))
            continue;
        // The distance is the smallest multiple of the alignment that holds prefix and size. For
        // an alignment of 5, 1008 becomes 1010, which leaves a buffer of 1002 bytes.
        const LONG stride = actual.cbBuffer + kPrefix;
        EXPECT_EQ(stride % align, 0);
        EXPECT_LT(stride - align, 1000 + kPrefix);

        const auto buffers = TakeAll();
        ASSERT_EQ(buffers.size(), 4u);
        for (size_t i = 0; i < buffers.size(); ++i)
        {
            // The start of the prefix is aligned, not the buffer behind it. A page address need
            // not be a multiple of 24 or 1000, so the first prefix may lie some way into the
            // memory.
            EXPECT_EQ(reinterpret_cast<UINT_PTR>(buffers[i] - kPrefix) % align, 0u) << i;
            EXPECT_EQ(buffers[i], buffers[0] + i * stride);
            std::fill_n(buffers[i] - kPrefix, stride, 1);
        }
        held.clear();
        pAllocator->Decommit();
    }
}

TEST_F(DynamicAllocator, KeepsItsBuffersOverADecommit)
{
    ASSERT_EQ(Commit(), S_OK);
    const auto buffers = TakeAll();
    *buffers.at(3) = 7;
    held.clear();
    pAllocator->Decommit();
    // Commits again with the properties unchanged, which must bring back the same addresses with
    // their contents.
    ASSERT_EQ(pAllocator->Commit(), S_OK);
    ASSERT_EQ(TakeAll(), buffers);
    EXPECT_EQ(*buffers[3], 7);
}

TEST_F(DynamicAllocator, WarmsUpBuffersThatAreInUseOrAboutToBeFreed)
{
    // Four buffers of 8 MiB make 32 MiB, enough to keep the warm-up busy while the test goes on.
    constexpr LONG kSize = 8 << 20;
    static_cast<CDynamicAllocator*>(pAllocator.Get())->SetWarmUpCount(100);
    ASSERT_EQ(Commit(kSize), S_OK);
    pAllocator->Decommit();
    ASSERT_EQ(Commit(kSize), S_OK); // Releases the first range while its pages are being touched.

    const auto buffers = TakeAll();
    for (BYTE* pBuffer : buffers)
        std::fill_n(pBuffer, kSize, 7);
    // Counts after the last buffer is filled, so a warm-up that changed bytes already in use would
    // show here.
    for (BYTE* pBuffer : buffers)
        EXPECT_EQ(std::count(pBuffer, pBuffer + kSize, 7), kSize);
}

TEST_F(DynamicAllocator, RefusesPropertiesItCannotTake)
{
    EXPECT_EQ(pAllocator->Commit(), VFW_E_SIZENOTSET);
    EXPECT_EQ(pAllocator->SetProperties(nullptr, &actual), E_FAIL);
    EXPECT_EQ(Configure(64, 0), VFW_E_BADALIGN);
    ASSERT_EQ(Commit(), S_OK);
    EXPECT_EQ(Configure(64), VFW_E_ALREADY_COMMITTED);
    ASSERT_EQ(Take(), S_OK);
    pAllocator->Decommit();
    EXPECT_EQ(Configure(64), VFW_E_BUFFERS_OUTSTANDING);
}

TEST_F(DynamicAllocator, SizesOfTwoGibibytesFailInsteadOfWrapping)
{
    // Four times this is 0x8000'0000, one more than a LONG can hold.
    EXPECT_EQ(Commit(0x2000'0000), E_OUTOFMEMORY);
    // Four times this is 0x1'0000'0040, which would wrap to 64 in 32 bits and look like a small
    // request.
    EXPECT_EQ(Commit(0x4000'0010), E_OUTOFMEMORY);
    EXPECT_EQ(Commit(LONG_MAX, 16, LONG_MAX), E_OUTOFMEMORY);
    // A failed commit leaves the allocator uncommitted but usable, as the next commit shows.
    EXPECT_EQ(Take(), VFW_E_NOT_COMMITTED);
    EXPECT_EQ(Commit(), S_OK);
}

TEST_F(DynamicAllocator, WaitsForASampleToComeBack)
{
    ASSERT_EQ(Commit(), S_OK);
    TakeAll();
    EXPECT_EQ(Take(), VFW_E_TIMEOUT);
    StartRequest();
    EXPECT_TRUE(RequestWaits());
    held.pop_back();
    EXPECT_EQ(RequestResult(), S_OK);
}

class ManagedAllocator : public AllocatorTest
{
protected:
    ManagedAllocator() { Create(&memory); }

    void Create(INOXMemMgr* pManager)
    {
        IMemAllocator* pCreated = nullptr;
        EXPECT_EQ(CreateMemManagedAllocator(&pCreated, pManager, -1, 3, 16, 10, MemObjFormat::Yuy2), S_OK);
        pAllocator = pCreated;
    }

    CMemManagedAllocator& Managed() { return static_cast<CMemManagedAllocator&>(*pAllocator); }
};

TEST_F(ManagedAllocator, EachSampleHoldsAnObjectUntilItComesBack)
{
    ASSERT_EQ(Commit(), S_OK);
    EXPECT_THAT(actual, testing::FieldsAre(3, 64, 1, 0));
    // Committing borrows nothing yet; an object is fetched when a sample is taken.
    EXPECT_EQ(memory.Seen().frames, 0);

    ASSERT_EQ(Take(), S_OK);
    EXPECT_THAT(memory.Seen().lastFrame, testing::FieldsAre(MemObjFormat::Yuy2, 16, 10));
    // A second reference to the same sample. Clearing held therefore does not send the sample
    // back, and its object stays out until this reference goes too.
    auto pCarrier = QueryAs<IMEDIASAMPLEForMEMOBJ>(held[0]);
    EXPECT_EQ(BufferOf(held[0]), pCarrier->GetMemObj()->GetPointer());
    // The size comes from the object, 16 * 10 pixels of 2 bytes, and not from the 64 bytes that
    // were asked for.
    EXPECT_EQ(held[0]->GetSize(), 320);
    EXPECT_TRUE(IsSystemMemorySample(held[0]));

    held.clear();
    EXPECT_EQ(memory.Seen().out, 1);
    pCarrier.Release();
    EXPECT_EQ(memory.Seen().out, 0);
}

TEST_F(ManagedAllocator, ObjectsChangeHandsWithoutBeingGivenBackTwice)
{
    ASSERT_EQ(Commit(), S_OK);
    ASSERT_EQ(Take(), S_OK);
    ASSERT_EQ(Take(), S_OK);
    const auto pCarrier = QueryAs<IMEDIASAMPLEForMEMOBJ>(held[0]);
    // Detaching makes the caller responsible for the object. The emptied sample goes back in the
    // next line without it, so two objects are still out.
    INOXMemObj* const pObject = QueryAs<IMEDIASAMPLEForMEMOBJ>(held[1])->DetachMemObj();
    held.pop_back();
    HRESULT hr = S_OK;
    // This temporary sample has no allocator, and its end does not give the object back either.
    EXPECT_EQ(CMemManagedSample(nullptr, nullptr, pObject, &hr).GetSize(), 320);
    EXPECT_EQ(pCarrier->SetMemObj(nullptr), E_INVALIDARG);
    EXPECT_EQ(memory.Seen().out, 2);

    // The first call gives back the object that the sample held before, so one is left. The second
    // sets the object already there and must not give it back, or the count would be 0.
    EXPECT_EQ(pCarrier->SetMemObj(pObject), S_OK);
    EXPECT_EQ(pCarrier->SetMemObj(pObject), S_OK);
    EXPECT_EQ(memory.Seen().out, 1);
    EXPECT_EQ(BufferOf(held[0]), pObject->GetPointer());
}

TEST_F(ManagedAllocator, RefusesPropertiesItCannotTake)
{
    EXPECT_EQ(Configure(64, 4), VFW_E_BADALIGN);
    EXPECT_EQ(Configure(64, 1, 16), VFW_E_BADALIGN);
    ASSERT_EQ(Commit(), S_OK);
    ASSERT_EQ(Take(), S_OK);
    pAllocator->Decommit();
    EXPECT_EQ(Configure(64), VFW_E_BUFFERS_OUTSTANDING);
    EXPECT_EQ(Take(), VFW_E_NOT_COMMITTED);
}

TEST_F(ManagedAllocator, WaitsWhileTheMaximumCountIsOut)
{
    ASSERT_EQ(Commit(), S_OK);
    for (const HRESULT hr : {S_OK, S_OK, S_OK, VFW_E_TIMEOUT})
        ASSERT_EQ(Take(), hr);
    StartRequest();
    EXPECT_TRUE(RequestWaits());
    held.pop_back();
    ASSERT_EQ(RequestResult(), S_OK);
    // Three samples taken here and one by the request: a returned sample does not keep its object
    // for the next user.
    EXPECT_EQ(memory.Seen().frames, 4);

    ASSERT_EQ(Take(), S_OK);
    StartRequest();
    EXPECT_TRUE(RequestWaits());
    pAllocator->Decommit();
    EXPECT_EQ(RequestResult(), VFW_E_NOT_COMMITTED);
}

TEST_F(ManagedAllocator, AsksADryManagerAgainUntilItGivesOrADecommit)
{
    ASSERT_EQ(Commit(), S_OK);
    for (const HRESULT expected : {S_OK, VFW_E_NOT_COMMITTED})
    {
        memory.SetDry(true);
        EXPECT_EQ(Take(), VFW_E_TIMEOUT);
        // Read after Take, whose own refusal must not count as one of the three that prove the
        // waiting request keeps asking.
        const int before = memory.Seen().refusals;
        StartRequest();
        ASSERT_TRUE(WaitUntil([&] { return memory.Seen().refusals >= before + 3; }));
        if (expected == S_OK)
            memory.SetDry(false);
        else
            pAllocator->Decommit();
        ASSERT_EQ(RequestResult(), expected);
    }
}

TEST_F(ManagedAllocator, ReportsAShortageUnlockedAndOnlyWhenItWaits)
{
    ASSERT_EQ(Commit(), S_OK);
    memory.SetPoolSize(1);
    ASSERT_EQ(Take(), S_OK);
    // Lives outside the handler, because the destructor of this future would wait for the thread
    // there.
    std::future<void> release;
    int calls = 0;
    Managed().SetShortageHandler(
        [&]
        {
            ++calls;
            release = std::async(std::launch::async, [&] { held.clear(); });
            // Returning the sample needs the allocator. If the handler were called with the
            // allocator locked, the other thread could not finish and this wait would run out.
            EXPECT_EQ(release.wait_for(kTimeLimit / 2 * 1ms), std::future_status::ready);
        });
    EXPECT_EQ(Take(), VFW_E_TIMEOUT);
    EXPECT_EQ(calls, 0);
    StartRequest();
    EXPECT_EQ(RequestResult(), S_OK);

    Managed().SetShortageHandler({});
    memory.SetDry(true);
    StartRequest();
    EXPECT_TRUE(WaitUntil([&] { return memory.Seen().refusals > 3; }));
    EXPECT_EQ(calls, 1);
}

TEST_F(ManagedAllocator, ASampleWithoutAnObjectIsNeitherHandedOutNorCounted)
{
    struct BrokenManager : OlderMemoryManager
    {
        // Reports hr without storing an object. Success without an object has to become E_FAIL,
        // while a real error is passed on.
        STDMETHODIMP CreateMemObj(INOXMemObj**, UINT32, MemObjFormat, UINT32, UINT32, UINT32, UINT32) override
        {
            return hr;
        }
        HRESULT hr = S_OK;
    } broken;
    Create(&broken);
    ASSERT_EQ(Commit(), S_OK);
    EXPECT_EQ(Take(), E_FAIL);
    broken.hr = E_ACCESSDENIED;
    EXPECT_EQ(Take(), E_ACCESSDENIED);
    pAllocator->Decommit();
    // Would be VFW_E_BUFFERS_OUTSTANDING if a failed request had been counted as a sample in use.
    EXPECT_EQ(Configure(64), S_OK);
}

} // namespace
