// Makes the two sinks creatable by CLSID, within the process, for as long as a source filter lives.
#pragma once

#include "base/class_factory.h"
#include "base/sync.h"

extern const CFactoryTemplate g_VideoSinkTemplate;
extern const CFactoryTemplate g_AudioSinkTemplate;

// The class object of a sink. Its life is the filter's, so a lock on it would mean nothing.
class CInternalClassFactory final : public CClassFactory
{
public:
    using CClassFactory::CClassFactory;
    STDMETHODIMP LockServer(BOOL) override { return S_OK; }
};

// A registration belongs to the apartment that made it, so a thread of its own keeps one open.
struct SinkFactoryThreadContext
{
    ~SinkFactoryThreadContext();

    UniqueHandle thread;
    CAMEvent ready;
    CAMEvent stop;
};

// Returns when the class objects are registered. Fails when the thread or an event could not be made.
HRESULT StartSinkFactoryThread(SinkFactoryThreadContext* pContext);

// Returns when they are revoked, unless another context still needs them. The context's destructor calls it.
void StopSinkFactoryThread(SinkFactoryThreadContext* pContext);
