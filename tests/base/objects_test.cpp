// Identity and lifetime: aggregation, pins, class factories.
#include "base/class_factory.h"
#include "tests/support/fake_filter.h"
#include "tests/support/references.h"

#include <gtest/gtest.h>

namespace
{

constexpr CLSID kWorking = {1, 0, 0, {}};
constexpr CLSID kHalfMade = {2, 0, 0, {}};
constexpr CLSID kThrowing = {3, 0, 0, {}};

// A null pOuter makes a standalone filter. The result code is left untouched, which CreateHalfMade
// relies on.
CUnknown* CreateWorking(IUnknown* pOuter, HRESULT*)
{
    auto* pFilter = new FakeFilter(kWorking, pOuter);
    pFilter->AddInput(L"In");
    return pFilter;
}

// Returns a complete object together with a failure code, so the factory has to destroy the object
// itself.
CUnknown* CreateHalfMade(IUnknown* pOuter, HRESULT* phr)
{
    *phr = E_ACCESSDENIED;
    return CreateWorking(pOuter, phr);
}

// The factories look classes up here by CLSID. The last entry throws, which must reach the caller
// as a result code and not as an exception.
const CFactoryTemplate kTemplates[] = {
    {L"Half made", &kHalfMade, CreateHalfMade, nullptr, nullptr},
    {L"Working", &kWorking, CreateWorking, nullptr, nullptr},
    {L"Throwing", &kThrowing, [](IUnknown*, HRESULT*) -> CUnknown* { throw std::bad_alloc(); }, nullptr, nullptr},
};

// The caller gets the sole reference, so a factory used as a temporary is gone at the end of that
// statement.
CComPtr<IClassFactory> FactoryOf(REFCLSID clsid)
{
    CComPtr<IClassFactory> pFactory;
    EXPECT_EQ(GetClassObject(kTemplates, clsid, IID_IClassFactory, pFactory.PutVoid()), S_OK);
    return pFactory;
}

} // namespace

TEST(Aggregation, TheInnerObjectAndItsPinsCountOnTheOuter)
{
    const CComPtr<IBaseFilter> pOuter = new FakeFilter;
    const auto pIdentity = QueryAs<IUnknown>(pOuter);
    // Counted after pIdentity was taken, so that reference is part of the base value.
    const ULONG before = ReferencesOf(pOuter);

    CComPtr<IUnknown> pInner;
    // An aggregated object may be created just through IID_IUnknown, because the outer object
    // needs the inner one's own unknown to control its lifetime.
    EXPECT_EQ(FactoryOf(kWorking)->CreateInstance(pIdentity, IID_IBaseFilter, pInner.PutVoid()), E_NOINTERFACE);
    ASSERT_EQ(FactoryOf(kWorking)->CreateInstance(pIdentity, IID_IUnknown, pInner.PutVoid()), S_OK);
    // The inner unknown answers for itself, and creating it adds no reference to the outer object.
    EXPECT_EQ(QueryAs<IUnknown>(pInner).Get(), pInner.Get());
    EXPECT_EQ(ReferencesOf(pOuter), before);

    const auto pFace = QueryAs<IBaseFilter>(pInner);
    CComPtr<IPin> pPin;
    ASSERT_EQ(pFace->FindPin(L"In", &pPin), S_OK);
    EXPECT_EQ(QueryAs<IUnknown>(pFace).Get(), pIdentity.Get());
    // The two extra references are pFace and pPin: both the inner filter's interfaces and its pins
    // count on the outer object. The inner count stays at 1, held by pInner.
    EXPECT_EQ(ReferencesOf(pOuter), before + 2);
    EXPECT_EQ(ReferencesOf(pInner), 1u);
}

TEST(Pin, KeepsItsFilterAliveButHasItsOwnIdentity)
{
    CComPtr<IBaseFilter> pFilter;
    CComPtr<IPin> pPin;
    ASSERT_EQ(FactoryOf(kWorking)->CreateInstance(nullptr, IID_IBaseFilter, pFilter.PutVoid()), S_OK);
    EXPECT_EQ(pFilter->FindPin(L"Out", &pPin), VFW_E_NOT_FOUND);
    ASSERT_EQ(pFilter->FindPin(L"In", &pPin), S_OK);
    EXPECT_FALSE(QueryAs<IBaseFilter>(pPin));
    EXPECT_NE(QueryAs<IUnknown>(pPin).Get(), QueryAs<IUnknown>(pFilter).Get());
    // COM identity requires the same IUnknown whichever interface of the pin is asked.
    EXPECT_EQ(QueryAs<IUnknown>(pPin).Get(), QueryAs<IUnknown>(QueryAs<IMemInputPin>(pPin)).Get());

    // The pin is now the last thing that keeps the filter, and with it the module, in use.
    pFilter.Release();
    ASSERT_EQ(CanUnloadNow(), S_FALSE);
    PIN_INFO info = {};
    ASSERT_EQ(pPin->QueryPinInfo(&info), S_OK);
    // QueryPinInfo returns the filter with a reference that the caller must release, so it is
    // attached. The count of 2 is this one and the pin's.
    pFilter.Attach(info.pFilter);
    EXPECT_EQ(ReferencesOf(pFilter), 2u);
}

TEST(ClassFactory, AFailedCreationLeavesNothing)
{
    const std::tuple<CLSID, IID, HRESULT> cases[] = {{kWorking, IID_IPin, E_NOINTERFACE},
                                                     {kHalfMade, IID_IBaseFilter, E_ACCESSDENIED},
                                                     {kThrowing, IID_IBaseFilter, E_OUTOFMEMORY}};
    for (const auto& [clsid, iid, hr] : cases)
    {
        // Pointing the variable at itself gives a value that is not null, so the null found
        // afterwards was written by CreateInstance.
        void* pObject = &pObject;
        EXPECT_EQ(FactoryOf(clsid)->CreateInstance(nullptr, iid, &pObject), hr);
        EXPECT_EQ(pObject, nullptr);
    }
    void* pFactory = nullptr;
    EXPECT_EQ(GetClassObject(kTemplates, GUID_NULL, IID_IClassFactory, &pFactory), CLASS_E_CLASSNOTAVAILABLE);
    EXPECT_EQ(GetClassObject(kTemplates, kWorking, IID_IPin, &pFactory), E_NOINTERFACE);
    // Every object and factory of the cases above must be gone, including the half-made one.
    EXPECT_EQ(CanUnloadNow(), S_OK);
}

TEST(ClassFactory, ALockOutlastsTheFactory)
{
    // Each call uses a fresh factory that dies with its statement. The lock must therefore be
    // counted for the module, and any factory can undo it.
    EXPECT_EQ(FactoryOf(kWorking)->LockServer(TRUE), S_OK);
    EXPECT_EQ(CanUnloadNow(), S_FALSE);
    EXPECT_EQ(FactoryOf(kWorking)->LockServer(FALSE), S_OK);
    EXPECT_EQ(CanUnloadNow(), S_OK);
}
