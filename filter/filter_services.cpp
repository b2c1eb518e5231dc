// The registry path, the GPU device manager and the frame callback.
#include "base/debug_trace.h"
#include "filter/source_filter.h"

namespace
{

DWORD FrameModeOf(EngineFormatCode code)
{
    if (IsRgb32(code))
        return FrameMode::Rgb32;
    return code == EngineFormatCode::Yuy2 ? FrameMode::Yuy2 : FrameMode::Other;
}

bool IsFormatCode5or7(EngineFormatCode code)
{
    return code == EngineFormatCode::Rgb32BottomUp || code == EngineFormatCode::Packed24;
}

} // namespace

STDMETHODIMP CBackspinSrcFilter::SetRegistryPath(UINT64* pRoot, LPCWSTR wszPath, DWORD dwLength, DWORD dwFlags)
{
    if (!wszPath)
    {
        DebugTraceA("[Loomcraft] !!! ERROR !!! Users call SetRegistryPath() but input is null !!!\n");
        return E_FAIL;
    }
    return NoThrow(
        [&]
        {
            // The length that is handed on must not promise more than the path holds.
            const size_t length = dwLength > 0 ? wcsnlen(wszPath, dwLength) : wcslen(wszPath);
            RegistryPath path = {{wszPath, length}, pRoot ? *pRoot : 0, static_cast<DWORD>(length), dwFlags};

            CAutoLock filterLock(m_FilterLock);
            CAutoLock outputLock(m_outputLock);
            m_settings.registryPath = std::move(path);
            return S_OK;
        });
}

STDMETHODIMP CBackspinSrcFilter::SetRegistryPathA(UINT64* pRoot, LPCSTR szPath, DWORD dwLength, DWORD dwFlags)
{
    const int size = szPath ? MultiByteToWideChar(CP_ACP, 0, szPath, -1, nullptr, 0) : 0;
    return NoThrow(
        [&]
        {
            std::wstring path(size, L'\0');
            if (size == 0 || MultiByteToWideChar(CP_ACP, 0, szPath, -1, path.data(), size) == 0)
                return E_FAIL;
            return SetRegistryPath(pRoot, path.c_str(), dwLength, dwFlags);
        });
}

STDMETHODIMP CBackspinSrcFilter::GetRegistryPath(UINT64* pRoot, wchar_t* pBuffer, int size, DWORD* pdwLength,
                                                 DWORD* pdwFlags)
{
    CAutoLock lock(m_outputLock);
    const RegistryPath none;
    const RegistryPath& stored = m_settings.registryPath ? *m_settings.registryPath : none;
    SetIfGiven(pRoot, stored.root);
    SetIfGiven(pdwFlags, stored.dwFlags);
    SetIfGiven(pdwLength, stored.path.size());
    if (pBuffer && size > 0)
    {
        const size_t copied = stored.path.copy(pBuffer, size - 1);
        pBuffer[copied] = L'\0';
        SetIfGiven(pdwLength, copied + 1);
    }
    return S_OK;
}

STDMETHODIMP CBackspinSrcFilter::GetRegistryPathA(UINT64* pRoot, char* pBuffer, DWORD dwSize, DWORD* pdwLength,
                                                  DWORD* pdwFlags)
{
    CAutoLock lock(m_outputLock);
    RETURN_IF_FAILED(GetRegistryPath(pRoot, nullptr, 0, pdwLength, pdwFlags));
    const int size = static_cast<int>(dwSize);
    if (!pBuffer || size < 1)
        return S_OK;

    const auto& stored = m_settings.registryPath;
    const int written =
        stored ? WideCharToMultiByte(CP_ACP, 0, stored->path.c_str(), -1, pBuffer, size, nullptr, nullptr) : 0;
    SetIfGiven(pdwLength, written);
    return written > 0 ? S_OK : E_FAIL;
}

// A frame callback may call this, so it must not wait for the filter's lock, which a stop holds while it waits for the
// callback to return. m_outputLock keeps one change apart from another. The holder is replaced, never changed: a build,
// and the output pin after it, go on with the one that the build took.
STDMETHODIMP CBackspinSrcFilter::SetDeviceManager(IUnknown* pManager)
{
    CAutoLock lock(m_outputLock);
    CComPtr<CDXGIResManager> pResManager;
    const HRESULT hr = AdoptDeviceManager(pResManager, pManager);
    HoldResManager(std::move(pResManager));
    return hr;
}

STDMETHODIMP CBackspinSrcFilter::GetDeviceManager(REFIID riid, void** ppv)
{
    return HandOutDeviceManager(GetResManager(), riid, ppv);
}

STDMETHODIMP CBackspinSrcFilter::GetService(REFGUID service, REFIID riid, void** ppv)
{
    RETURN_IF_FAILED(SetResult(ppv, nullptr));
    const CComPtr<CDXGIResManager> pResManager = GetResManager();
    if (!pResManager || riid != IID_IMFDXGIDeviceManager)
        return MF_E_UNSUPPORTED_SERVICE;
    return pResManager->GetService(service, riid, ppv);
}

STDMETHODIMP CBackspinSrcFilter::SetFrameCallback(IBKFrameCallback* pCallback)
{
    CAutoLock lock(m_CallbackLock);
    m_pFrameCallback = pCallback;
    return S_OK;
}

HRESULT CBackspinSrcFilter::CallFrameCallback(IMediaSample* pSample)
{
    CAutoLock lock(m_CallbackLock);
    const CComPtr<IBKFrameCallback> pCallback = m_pFrameCallback; // It may remove itself.
    if (!pCallback)
        return S_FALSE;
    if (!pSample)
        return E_POINTER;

    const OutputVideoDesc output = GetOutputVideoDesc();
    const EngineFormatCode code = m_pEngine->GetVideoFormatCode();
    if (const auto pCallback2 = QueryAs<IBKFrameCallback2>(pCallback))
        return pCallback2->OnFrame2(pSample, output.width, output.height, FrameModeOf(code), IsFormatCode5or7(code));
    return pCallback->OnFrame(pSample, output.width, output.height, FrameModeOf(code));
}
