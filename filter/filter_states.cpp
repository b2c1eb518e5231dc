// Opening and closing a file, and the state changes.
#include "filter/source_filter.h"
#include "graph/graph_control.h"

#include <shlwapi.h>

STDMETHODIMP CBackspinSrcFilter::Open(LPCWSTR wszFile, DWORD dwFlag)
{
    if (!wszFile)
        return E_POINTER;
    CAutoLock lock(m_FilterLock);
    if (m_pEngine->GetOpenFlag() && m_fileName == wszFile)
        return S_OK;

    (void)Close();
    if (!m_graphPool.GetGraph(&m_pGraph, true))
        return E_FAIL;
    if (m_bExposeGraph)
        (void)AddGraphToRot(m_pGraph, &m_dwRotCookie);
    m_settings.dwOpenFlag = dwFlag;
    return Load(wszFile, nullptr);
}

STDMETHODIMP CBackspinSrcFilter::Load(LPCOLESTR wszFile, const AM_MEDIA_TYPE*)
{
    if (!wszFile)
        return E_POINTER;
    CAutoLock lock(m_FilterLock);
    return NoThrow(
        [&]
        {
            std::wstring fileName = wszFile;
            {
                CAutoLock hostLock(m_hostLock);
                m_fileName.swap(fileName);
            }
            if (_wcsicmp(PathFindExtensionW(wszFile), L".mp3") == 0)
                ChooseMp3Filters();
            return m_pEngine->Open(m_fileName.c_str());
        });
}

void CBackspinSrcFilter::ChooseMp3Filters()
{
    if (FAILED(CComPtr<IBaseFilter>().CoCreateInstance(CLSID_MPEG1Splitter)))
        return;
    m_settings.slots[FilterSlot::Splitter] = CLSID_MPEG1Splitter;
    m_settings.slots[FilterSlot::Source] = CLSID_AsyncReader;
    m_settings.slots[FilterSlot::AudioDecoder] = GUID_NULL;
}

// A frame callback may ask, so this must not wait for the filter's lock, which a stop holds while it waits for the
// callback to return.
STDMETHODIMP CBackspinSrcFilter::GetCurFile(LPOLESTR* pwszFile, AM_MEDIA_TYPE* pType)
{
    RETURN_IF_FAILED(SetResult(pwszFile, nullptr));
    SetIfGiven(pType, AM_MEDIA_TYPE{});
    CAutoLock lock(m_hostLock);
    return m_fileName.empty() ? S_OK : SHStrDupW(m_fileName.c_str(), pwszFile);
}

STDMETHODIMP CBackspinSrcFilter::Close()
{
    CAutoLock lock(m_FilterLock);
    if (m_dwRotCookie != 0)
        (void)RemoveGraphFromRot(&m_dwRotCookie);
    WaitForFirstFrames();

    // The threads go first: they use the pin and the graph.
    RetirePin();
    (void)m_pEngine->Close();
    m_lastSeek = {};
    return ReleaseGraph();
}

// Gives a decoder that has only just been started a moment to settle.
void CBackspinSrcFilter::WaitForFirstFrames()
{
    constexpr ULONGLONG kMostMilliseconds = 500;
    const ULONGLONG deadline = GetTickCount64() + kMostMilliseconds;
    auto* const pVideoSink = dynamic_cast<CBackspin_VSinkFilter*>(m_pSink.Get());
    while (pVideoSink && m_pEngine->GetState() == EngineState::Busy && !pVideoSink->HasReadyFrames() &&
           GetTickCount64() < deadline)
        Sleep(1);
}

STDMETHODIMP CBackspinSrcFilter::SetStreamKind(BOOL bVideo)
{
    CAutoLock lock(m_FilterLock);
    return NoThrow(
        [&]
        {
            // The graph ends in the sink of the old kind.
            const bool bReopen = m_pEngine->GetOpenFlag() && m_settings.bVideo != (bVideo != FALSE);
            const std::wstring fileName = m_fileName;
            if (bReopen)
            {
                m_pEngine->KeepRangeForNextOpen();
                (void)Close();
            }

            // The kind comes first: anybody who asks for the pin from now on causes the next one to be made.
            m_settings.bVideo = bVideo != FALSE;
            RetirePin();
            m_pEngine->SetStreamFlags(bVideo ? StreamFlags::Video : StreamFlags::Audio);
            return bReopen ? Open(fileName.c_str(), m_settings.dwOpenFlag) : S_OK;
        });
}

STDMETHODIMP CBackspinSrcFilter::Pause()
{
    CAutoLock lock(m_FilterLock);

    // A graph pauses its filters on the way to a stop, which must work without a file too.
    if (IsStopped() && FAILED(EnsureOpened()))
        return E_FAIL;

    // The pin's allocator is committed before the threads ask it for a buffer.
    const bool bStart = IsStopped() && ConnectedPin();
    RETURN_IF_FAILED(CBaseFilter::Pause());
    const HRESULT hr = bStart ? m_pEngine->StartThreads() : S_OK;
    if (FAILED(hr))
        (void)CBaseFilter::Stop();
    return hr;
}

STDMETHODIMP CBackspinSrcFilter::Run(REFERENCE_TIME tStart)
{
    CAutoLock lock(m_FilterLock);
    if (FAILED(EnsureOpened()))
        return E_FAIL;
    RETURN_IF_FAILED(m_pEngine->Resume());
    return CBaseFilter::Run(tStart);
}

STDMETHODIMP CBackspinSrcFilter::Stop()
{
    CAutoLock lock(m_FilterLock);
    ReleaseRetiredPins();
    if (IsStopped())
        return SUCCEEDED(EnsureOpened()) ? S_OK : E_FAIL;

    if (CBackspinOutputPin* pPin = ConnectedPin())
        (void)pPin->Inactive();
    (void)m_pEngine->StopThreads();
    m_state = State_Stopped;
    return S_OK;
}

STDMETHODIMP_(int) CBackspinSrcFilter::GetGraphEvent(long* pCode)
{
    // A close on another thread may let go of the graph meanwhile.
    const CComPtr<IMediaEventEx> pGraphEvents = GetGraphEvents();
    long code = 0;
    LONG_PTR param1 = 0, param2 = 0;
    if (!pCode || !pGraphEvents || FAILED(pGraphEvents->GetEvent(&code, &param1, &param2, 0)))
        return 0;
    (void)pGraphEvents->FreeEventParams(code, param1, param2);
    *pCode = code;
    return 1;
}
