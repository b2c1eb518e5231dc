/*
 * Checks that COM can create both sinks while at least one factory thread runs, and no longer once
 * the last has stopped. Each thread has its own context, whose ready and stop events the start
 * needs. The last test calls a class factory directly, without such a thread.
 */
#include "base/com_ptr.h"
#include "sink_interfaces.h"
#include "sinks/sink_factories.h"
#include "tests/support/fake_filter.h"
#include "tests/support/watchdog.h"

#include <gtest/gtest.h>

namespace
{

// How many of the two sinks COM can make.
int CreatableSinks()
{
    int count = 0;
    for (const CLSID& clsid : {CLSID_BackspinVideoSink, CLSID_BackspinAudioSink})
    {
        CComPtr<IBaseFilter> pSink;
        CLSID made = {};
        // Asking for the class ID makes sure that the object is the requested sink, not merely
        // that something was made.
        count += SUCCEEDED(pSink.CoCreateInstance(clsid)) && SUCCEEDED(pSink->GetClassID(&made)) && made == clsid;
    }
    return count;
}

} // namespace

TEST(SinkFactories, StayRegisteredUntilTheLastThreadIsStopped)
{
    const Watchdog watchdog;
    // Both orders are tried, since the registration must not hang on the first thread or on the
    // second.
    for (const int firstToGo : {0, 1})
    {
        SCOPED_TRACE(firstToGo);
        SinkFactoryThreadContext contexts[2];
        for (SinkFactoryThreadContext& context : contexts)
        {
            ASSERT_EQ(StartSinkFactoryThread(&context), S_OK);
            EXPECT_EQ(CreatableSinks(), 2);
        }
        StopSinkFactoryThread(&contexts[firstToGo]);
        EXPECT_EQ(CreatableSinks(), 2);
        StopSinkFactoryThread(&contexts[1 - firstToGo]);
        EXPECT_EQ(CreatableSinks(), 0);
    }
}

TEST(SinkFactories, AMissingEventFailsTheStart)
{
    const Watchdog watchdog;
    for (const auto pEvent : {&SinkFactoryThreadContext::ready, &SinkFactoryThreadContext::stop})
    {
        SinkFactoryThreadContext context;
        // Moving the event out leaves the context without one. The start must then fail and leave
        // nothing registered.
        const CAMEvent taken = std::move(context.*pEvent);
        EXPECT_EQ(StartSinkFactoryThread(&context), E_OUTOFMEMORY);
        EXPECT_EQ(CreatableSinks(), 0);
    }
}

TEST(SinkFactories, AggregateASinkOnlyThroughItsInnerUnknown)
{
    const CComPtr<IClassFactory> pFactory = new CInternalClassFactory(g_AudioSinkTemplate);
    const CComPtr<IBaseFilter> pOuter = new FakeFilter;
    CComPtr<IUnknown> pInner;
    // COM lets an aggregated object be created through IUnknown alone, because the outer object
    // needs the inner one's own IUnknown to control it.
    EXPECT_EQ(pFactory->CreateInstance(pOuter, IID_IBaseFilter, pInner.PutVoid()), E_NOINTERFACE);
    EXPECT_EQ(pFactory->CreateInstance(nullptr, IID_IPin, pInner.PutVoid()), E_NOINTERFACE);
    ASSERT_EQ(pFactory->CreateInstance(pOuter, IID_IUnknown, pInner.PutVoid()), S_OK);
    // Interfaces other than the inner IUnknown pass their queries to the outer object, so this way
    // ends at pOuter.
    EXPECT_EQ(QueryAs<IBaseFilter>(QueryAs<IBK_Sink>(pInner)).Get(), pOuter.Get());
}
