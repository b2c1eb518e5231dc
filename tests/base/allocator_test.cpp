#include "base/allocator.h"
#include "tests/support/media_types.h"
#include "tests/support/waiting.h"

#include <gtest/gtest.h>

#include <future>

namespace
{

class Allocator : public testing::Test
{
protected:
    ~Allocator() override
    {
        if (pAllocator)
            (void)pAllocator->Decommit();
    }

    HRESULT SetProperties(ALLOCATOR_PROPERTIES wanted) { return pAllocator->SetProperties(&wanted, &actual); }
    HRESULT Take(CComPtr<IMediaSample>& pResult, DWORD dwFlags = AM_GBF_NOWAIT)
    {
        return pAllocator->GetBuffer(&pResult, nullptr, nullptr, dwFlags);
    }

    CComPtr<IMemAllocator> pAllocator = new CMemAllocator;
    ALLOCATOR_PROPERTIES actual = {};
    CComPtr<IMediaSample> pSample, pOther;
};

// The allocator's only sample is out.
class SampleOut : public Allocator
{
protected:
    void SetUp() override
    {
        ASSERT_EQ(SetProperties({1, 16, 1, 0}), S_OK);
        ASSERT_EQ(pAllocator->Commit(), S_OK);
        ASSERT_EQ(Take(pSample), S_OK);
    }

    std::future<HRESULT> StartWaiter()
    {
        auto waiter = std::async(std::launch::async,
                                 [this]
                                 {
                                     CComPtr<IMediaSample> pAwaited;
                                     return Take(pAwaited, 0);
                                 });
        EXPECT_EQ(waiter.wait_for(std::chrono::milliseconds(50)), std::future_status::timeout);
        return waiter;
    }

    static HRESULT ResultOf(std::future<HRESULT>& waiter)
    {
        if (waiter.wait_for(std::chrono::milliseconds(kTimeLimit)) != std::future_status::ready)
        {
            ADD_FAILURE() << "the waiter was never woken";
            std::abort();
        }
        return waiter.get();
    }
};

} // namespace

TEST_F(Allocator, RefusesPropertiesThatItCannotKeep)
{
    EXPECT_EQ(pAllocator->Commit(), VFW_E_SIZENOTSET);
    EXPECT_EQ(Take(pSample), VFW_E_NOT_COMMITTED);
    EXPECT_EQ(SetProperties({1, 16, 0, 0}), VFW_E_BADALIGN);
    EXPECT_EQ(SetProperties({1, 16, 3, 0}), VFW_E_BADALIGN);
    EXPECT_EQ(SetProperties({1, 16, 1, -1}), E_INVALIDARG);
    EXPECT_EQ(SetProperties({1, LONG_MAX, 1, 1}), E_OUTOFMEMORY);
    EXPECT_EQ(SetProperties({0x10001, 0x10000, 1, 0}), S_OK);
    EXPECT_EQ(pAllocator->Commit(), E_OUTOFMEMORY) << "the total wraps in 32 bits";
}

TEST_F(Allocator, AlignsThePrefixAndKeepsTheBuffersApart)
{
    ASSERT_EQ(SetProperties({2, 100, 64, 8}), S_OK);
    EXPECT_EQ(actual.cbBuffer, 120);
    ASSERT_EQ(pAllocator->Commit(), S_OK);
    ASSERT_EQ(Take(pSample), S_OK);
    ASSERT_EQ(Take(pOther), S_OK);

    BYTE *pFirst = nullptr, *pSecond = nullptr;
    EXPECT_EQ(pSample->GetPointer(&pFirst), S_OK);
    EXPECT_EQ(pOther->GetPointer(&pSecond), S_OK);
    EXPECT_EQ(reinterpret_cast<UINT_PTR>(pFirst) % 64, 8u);
    EXPECT_EQ(std::abs(pSecond - pFirst), 128);
}

TEST_F(SampleOut, PropertiesChangeOnlyWhenDecommittedWithAllSamplesBack)
{
    EXPECT_EQ(SetProperties({2, 32, 1, 0}), VFW_E_ALREADY_COMMITTED);
    EXPECT_EQ(pAllocator->Decommit(), S_OK);
    EXPECT_EQ(SetProperties({2, 32, 1, 0}), VFW_E_BUFFERS_OUTSTANDING);
    pSample.Release();
    EXPECT_EQ(SetProperties({2, 32, 1, 0}), S_OK);
    ASSERT_EQ(pAllocator->Commit(), S_OK);
    ASSERT_EQ(Take(pSample), S_OK);
    EXPECT_EQ(Take(pOther), S_OK);
    EXPECT_EQ(pSample->GetSize(), 32);
}

TEST_F(SampleOut, ANewCommitCallsOffThePendingDecommit)
{
    EXPECT_EQ(pAllocator->Decommit(), S_OK);
    EXPECT_EQ(pAllocator->Commit(), S_OK);
    EXPECT_EQ(Take(pOther), VFW_E_TIMEOUT);
    pSample.Release();
    EXPECT_EQ(Take(pOther), S_OK);
}

TEST_F(SampleOut, TheLastSampleKeepsTheAllocatorAlive)
{
    const long alive = CBaseObject::ObjectsActive();
    EXPECT_EQ(pAllocator->Decommit(), S_OK);
    pAllocator.Release();
    EXPECT_EQ(CBaseObject::ObjectsActive(), alive);
    pSample.Release();
    EXPECT_EQ(CBaseObject::ObjectsActive(), alive - 2);
}

TEST_F(SampleOut, WaitersAreWokenByASampleOrADecommit)
{
    auto served = StartWaiter();
    pSample.Release();
    EXPECT_EQ(ResultOf(served), S_OK);

    ASSERT_EQ(Take(pSample), S_OK);
    auto first = StartWaiter(), second = StartWaiter();
    EXPECT_EQ(pAllocator->Decommit(), S_OK);
    EXPECT_EQ(ResultOf(first), VFW_E_NOT_COMMITTED);
    EXPECT_EQ(ResultOf(second), VFW_E_NOT_COMMITTED);
}

TEST_F(SampleOut, KeepsItsPropertiesUntilItGoesBack)
{
    REFERENCE_TIME tStart = 10, tStop = 20, tFrom = 0, tTo = 0;
    EXPECT_EQ(pSample->SetTime(&tStart, nullptr), S_OK);
    EXPECT_EQ(pSample->GetTime(&tFrom, &tTo), VFW_S_NO_STOP_TIME);
    EXPECT_EQ(std::pair(tFrom, tTo), std::pair(10LL, 11LL));
    EXPECT_EQ(pSample->SetMediaTime(&tStart, &tStop), S_OK);
    EXPECT_EQ(pSample->GetMediaTime(&tFrom, &tTo), S_OK);
    EXPECT_EQ(std::pair(tFrom, tTo), std::pair(10LL, 20LL));
    EXPECT_EQ(pSample->SetActualDataLength(17), VFW_E_BUFFER_OVERFLOW);

    CMediaType type = PcmType();
    MediaTypePtr pType;
    EXPECT_EQ(pSample->SetMediaType(&type), S_OK);
    EXPECT_EQ(pSample->SetPreroll(TRUE), S_OK);
    ASSERT_EQ(pSample->GetMediaType(&pType), S_OK);
    EXPECT_EQ(pType->cbFormat, type.cbFormat);
    EXPECT_EQ(pSample->IsPreroll(), S_OK);

    pSample.Release();
    ASSERT_EQ(Take(pSample), S_OK);
    EXPECT_EQ(pSample->GetTime(&tFrom, &tTo), VFW_E_SAMPLE_TIME_NOT_SET);
    EXPECT_EQ(pSample->GetMediaTime(&tFrom, &tTo), VFW_E_MEDIA_TIME_NOT_SET);
    EXPECT_EQ(pSample->GetMediaType(&pType), S_FALSE);
    EXPECT_EQ(pSample->IsPreroll(), S_FALSE);
}

TEST_F(SampleOut, ThePropertyRecordIsTheSameDataAndMayBeShort)
{
    const auto pSample2 = QueryAs<IMediaSample2>(pSample);
    CMediaType type = PcmType();
    EXPECT_EQ(pSample->SetMediaType(&type), S_OK);
    AM_SAMPLE2_PROPERTIES record = {};
    BYTE* const pRecord = reinterpret_cast<BYTE*>(&record);
    constexpr DWORD kUpToFlags = offsetof(AM_SAMPLE2_PROPERTIES, lActual);

    ASSERT_EQ(pSample2->GetProperties(kUpToFlags, pRecord), S_OK);
    EXPECT_EQ(record.dwSampleFlags, AM_SAMPLE_TYPECHANGED);
    EXPECT_EQ(record.lActual, 0) << "written beyond the record";
    record.dwSampleFlags |= AM_SAMPLE_SPLICEPOINT;
    EXPECT_EQ(pSample2->SetProperties(kUpToFlags, pRecord), S_OK);
    EXPECT_EQ(pSample->IsSyncPoint(), S_OK);
    EXPECT_EQ(pSample->GetActualDataLength(), 16);

    ASSERT_EQ(pSample2->GetProperties(sizeof(record), pRecord), S_OK);
    ASSERT_TRUE(record.pMediaType);
    EXPECT_EQ(record.pMediaType->subtype, MEDIASUBTYPE_PCM);
    record.dwSampleFlags = AM_SAMPLE_TIMEVALID | AM_SAMPLE_STOPVALID;
    record.tStop = 7;
    record.lActual = 17;
    EXPECT_EQ(pSample2->SetProperties(sizeof(record), pRecord), E_INVALIDARG);
    EXPECT_EQ(pSample->IsSyncPoint(), S_OK);

    record.lActual = 4;
    REFERENCE_TIME tStart = 0, tStop = 0;
    EXPECT_EQ(pSample2->SetProperties(sizeof(record), pRecord), S_OK);
    EXPECT_EQ(pSample->GetTime(&tStart, &tStop), S_OK);
    EXPECT_EQ(tStop, 7);
    EXPECT_EQ(pSample->GetActualDataLength(), 4);
}
