/*
 * Runs one set of tests over two COM enumerators, that of a filter's pins and that of a pin's
 * media types. Pins and Types hide the difference: they add items that carry a number and turn a
 * fetched item back into that number. The fixture adds 1, 2 and 3, opens an enumerator, and
 * compares what it fetches as lists of numbers.
 */
#include "tests/support/fake_filter.h"
#include "tests/support/media_types.h"

#include <gtest/gtest.h>

namespace
{

// Each kind appends items that tell their number, and reads and frees one.
struct Pins
{
    using Enumerator = IEnumPins;
    using Item = IPin*;

    HRESULT Enumerate(Enumerator** ppEnum) { return pFilter->EnumPins(ppEnum); }
    void Append(int number) { pFilter->AddInput(std::to_wstring(number).c_str()); }
    static int Take(Item pItem)
    {
        // Next hands over a reference, and Attach takes it without adding another, so it is
        // released once the name has been read.
        CComPtr<IPin> pPin;
        pPin.Attach(pItem);
        return std::stoi(static_cast<CBasePin*>(pItem)->Name());
    }

    CComPtr<FakeFilter> pFilter = new FakeFilter;
};

struct Types
{
    using Enumerator = IEnumMediaTypes;
    using Item = AM_MEDIA_TYPE*;

    HRESULT Enumerate(Enumerator** ppEnum) { return pPin->EnumMediaTypes(ppEnum); }
    void Append(int number)
    {
        // Changing the list alone goes unnoticed. Raising the version is what puts open
        // enumerators out of sync.
        pPin->offered.push_back(PcmType(number));
        pPin->IncrementTypeVersion();
    }
    // The channel count carries the number. The temporary owner frees the media type at the end of
    // the statement, after the count has been read.
    static int Take(Item pItem) { return FormatBlockAs<WAVEFORMATEX>(*MediaTypePtr(pItem))->nChannels; }

    CComPtr<FakeFilter> pFilter = new FakeFilter;
    FakeOutputPin* pPin = pFilter->AddOutput(L"Out", {});
};

template <class Kind>
class Enumerator : public testing::Test
{
protected:
    // The items must be in place before the enumerator is made, as a later change would put it out
    // of sync.
    void SetUp() override
    {
        for (const int number : {1, 2, 3})
            kind.Append(number);
        ASSERT_EQ(kind.Enumerate(&pEnum), S_OK);
    }

    static void ExpectNext(typename Kind::Enumerator* pFrom, ULONG wanted, HRESULT hr, std::vector<int> expected)
    {
        std::vector<typename Kind::Item> items(wanted);
        // 99 is more than any test asks for, so a count that Next failed to write cannot pass for
        // a real one.
        ULONG fetched = 99;
        EXPECT_EQ(pFrom->Next(wanted, items.data(), &fetched), hr);
        std::vector<int> numbers;
        for (ULONG i = 0; i < fetched; ++i)
            numbers.push_back(Kind::Take(items.at(i)));
        EXPECT_EQ(numbers, expected);
    }

    Kind kind;
    CComPtr<typename Kind::Enumerator> pEnum, pClone;
};

using Kinds = testing::Types<Pins, Types>;
TYPED_TEST_SUITE(Enumerator, Kinds);

} // namespace

TYPED_TEST(Enumerator, FetchesWhatIsLeftAndKeepsItsObjectAlive)
{
    // From here the enumerator alone has to keep the filter and its pins alive.
    this->kind.pFilter.Release();
    typename TypeParam::Item items[2];
    // Without a place for the count, a request for two items is refused. It must not move the
    // position, since 1 and 2 still come next.
    EXPECT_EQ(this->pEnum->Next(2, items, nullptr), E_INVALIDARG);
    this->ExpectNext(this->pEnum, 2, S_OK, {1, 2});
    this->ExpectNext(this->pEnum, 2, S_FALSE, {3});
    this->ExpectNext(this->pEnum, 1, S_FALSE, {});
}

TYPED_TEST(Enumerator, SkipsResetsAndClonesItsPosition)
{
    EXPECT_EQ(this->pEnum->Skip(1), S_OK);
    // The clone starts at position 1 and then moves independently: the original runs to its end
    // and is reset, yet the clone still gives 2 and 3.
    ASSERT_EQ(this->pEnum->Clone(&this->pClone), S_OK);
    EXPECT_EQ(this->pEnum->Skip(2), S_OK);
    EXPECT_EQ(this->pEnum->Skip(1), S_FALSE);
    EXPECT_EQ(this->pEnum->Reset(), S_OK);
    this->ExpectNext(this->pClone, 2, S_OK, {2, 3});
    this->ExpectNext(this->pEnum, 1, S_OK, {1});
}

TYPED_TEST(Enumerator, IsOutOfSyncFromAChangeUntilItsReset)
{
    this->kind.Append(4);
    this->ExpectNext(this->pEnum, 1, VFW_E_ENUM_OUT_OF_SYNC, {});
    EXPECT_EQ(this->pEnum->Skip(1), VFW_E_ENUM_OUT_OF_SYNC);
    EXPECT_EQ(this->pEnum->Clone(&this->pClone), VFW_E_ENUM_OUT_OF_SYNC);
    // Reset adopts the changed list as well as going back to the start, so the fourth item
    // appears.
    EXPECT_EQ(this->pEnum->Reset(), S_OK);
    this->ExpectNext(this->pEnum, 4, S_OK, {1, 2, 3, 4});
}
