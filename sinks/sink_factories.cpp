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

void RegisterSinkFactories(SinkFactoryThreadContext* pContext)
{
    const CMultithreadedApartment apartment;
    const auto dwVideoSinkFactory = Register(g_VideoSinkTemplate);
    const auto dwAudioSinkFactory = Register(g_AudioSinkTemplate);

    pContext->ready.Set();
    pContext->stop.Wait();

    for (const auto& dwCookie : {dwVideoSinkFactory, dwAudioSinkFactory})
    {
        if (dwCookie)
            (void)CoRevokeClassObject(*dwCookie);
    }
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
