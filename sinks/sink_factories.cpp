#include "sinks/sink_factories.h"

#include "sinks/audio_sink.h"
#include "sinks/video_sink.h"

const CFactoryTemplate g_VideoSinkTemplate = {kVideoSinkName, &CLSID_BackspinVideoSink,
                                              CBackspin_VSinkFilter::CreateInstance, nullptr, nullptr};
const CFactoryTemplate g_AudioSinkTemplate = {kAudioSinkName, &CLSID_BackspinAudioSink,
                                              CBackspin_ASinkFilter::CreateInstance, nullptr, nullptr};

namespace
{

// The cookie, or nothing. The filter makes its sinks directly, so it works without the registration.
std::optional<DWORD> Register(const CFactoryTemplate& factoryTemplate)
{
    const CComPtr<IClassFactory> pFactory = new (std::nothrow) CInternalClassFactory(factoryTemplate);
    DWORD dwCookie = 0;
    if (pFactory && SUCCEEDED(CoRegisterClassObject(*factoryTemplate.pClsid, pFactory, CLSCTX_INPROC_SERVER,
                                                    REGCLS_MULTIPLEUSE, &dwCookie)))
        return dwCookie;
    return std::nullopt;
}

// Wine ignores a second registration of a class, so the first filter to go would take the classes with it. All the
// threads are in one apartment and share one registration instead: the first makes it, and the last revokes it.
class CSharedRegistration
{
public:
    void Join()
    {
        CAutoLock lock(m_lock);
        if (m_threads++ > 0)
            return;
        m_dwVideoSinkFactory = Register(g_VideoSinkTemplate);
        m_dwAudioSinkFactory = Register(g_AudioSinkTemplate);
    }

    void Leave()
    {
        CAutoLock lock(m_lock);
        if (--m_threads > 0)
            return;
        for (const auto& dwCookie : {m_dwVideoSinkFactory, m_dwAudioSinkFactory})
        {
            if (dwCookie)
                (void)CoRevokeClassObject(*dwCookie);
        }
    }

private:
    CCritSec m_lock;
    int m_threads = 0;
    std::optional<DWORD> m_dwVideoSinkFactory;
    std::optional<DWORD> m_dwAudioSinkFactory;
};

CSharedRegistration g_registration;

void RegisterSinkFactories(SinkFactoryThreadContext* pContext)
{
    const CMultithreadedApartment apartment;
    g_registration.Join();
    pContext->ready.Set();
    pContext->stop.Wait();
    g_registration.Leave();
}

DWORD WINAPI SinkFactoryThreadProc(void* pContext)
{
    if (pContext)
        RegisterSinkFactories(static_cast<SinkFactoryThreadContext*>(pContext));
    return 0;
}

} // namespace

SinkFactoryThreadContext::~SinkFactoryThreadContext()
{
    StopSinkFactoryThread(this);
}

HRESULT StartSinkFactoryThread(SinkFactoryThreadContext* pContext)
{
    if (pContext->ready.IsValid() && pContext->stop.IsValid())
        pContext->thread.reset(CreateThread(nullptr, 0, SinkFactoryThreadProc, pContext, 0, nullptr));
    if (!pContext->thread)
        return E_OUTOFMEMORY;
    pContext->ready.Wait();
    return S_OK;
}

void StopSinkFactoryThread(SinkFactoryThreadContext* pContext)
{
    if (const UniqueHandle thread = std::move(pContext->thread))
    {
        pContext->stop.Set();
        WaitForSingleObject(thread.get(), INFINITE);
    }
}
