#pragma once

#include "base/persist_stream.h"
#include "filter/output_pin.h"
#include "filter/output_types.h"
#include "gpu/gfxkit_loader.h"
#include "graph/graph_pool.h"
#include "graph/private_graph.h"
#include "sinks/sink_factories.h"

constexpr wchar_t kFilterName[] = L"Vantorel Backspin";

// The threads that a filter keeps for its whole life. As a base ahead of CPrivateGraph they are ready before anything
// of the private graph is made, and end only after all of it is gone: the pool's managers must not outlive the pool.
struct CFilterThreads
{
    SinkFactoryThreadContext m_sinkFactories;
    const HRESULT m_hrSinkFactories = StartSinkFactoryThread(&m_sinkFactories);
    CNOX_GraphPool m_graphPool{0};
};

// The filter's locks and the GPU information library. As the filter's first base they are made before everything else,
// CBaseFilter, which is handed the filter's lock, the threads and the private graph included, and outlive all of it.
//
// Lock order: m_FilterLock, the engine's locks, then any one of the others, and last one of the private graph's
// m_hostLock and m_InterfaceLock, under which nobody waits. The engine's threads never take m_FilterLock, and nor do
// the setters and getters that a host may call on those threads: all but SetRegistryPath and SetRegistryPathA.
struct CFilterLocksAndToolkit
{
    CCritSec m_FilterLock;         // States, the file, the connection and seeking.
    CCritSec m_CallbackLock;       // m_pFrameCallback. Held while the host's callback runs, which may take the others.
    mutable CCritSec m_outputLock; // What the filter marks so, the output colour space and changes of m_pResManager.

    CGfxkitLoader m_gfxkit;
};

// The COM object that a host creates. It joins the private graph and the engine to one output pin.
// backspin.h documents the interfaces.
class CBackspinSrcFilter final : private CFilterLocksAndToolkit,
                                 public CBaseFilter,
                                 public CPersistStream,
                                 public IFileSourceFilter,
                                 public IMediaSeeking,
                                 public IBackspin6,
                                 public IVXSeekingProperty2,
                                 public IVXRegPath,
                                 public INOX_HW_Acceleration,
                                 public IMFGetService,
                                 private CFilterThreads,
                                 public CPrivateGraph,
                                 public IEngineOwner
{
public:
    // --- The object (source_filter.cpp) ---
    static CUnknown* CreateInstance(IUnknown* pOuter, HRESULT* phr);
    ~CBackspinSrcFilter() override;

    DECLARE_IUNKNOWN
    STDMETHODIMP NonDelegatingQueryInterface(REFIID riid, void** ppv) override;
    STDMETHODIMP GetClassID(CLSID* pClsid) override { return CBaseFilter::GetClassID(pClsid); }
    int GetPinCount() override { return 1; }
    CBasePin* GetPin(int index) override;

    // Under the filter's lock. Frees the former pins' peers, and the pins that nobody holds any more.
    void ReleaseRetiredPins();

    // --- The file and the states (filter_states.cpp) ---
    STDMETHODIMP Open(LPCWSTR wszFile, DWORD dwFlag) override;
    STDMETHODIMP Close() override;
    STDMETHODIMP SetStreamKind(BOOL bVideo) override;
    STDMETHODIMP Load(LPCOLESTR wszFile, const AM_MEDIA_TYPE* pType) override;
    STDMETHODIMP GetCurFile(LPOLESTR* pwszFile, AM_MEDIA_TYPE* pType) override;
    STDMETHODIMP Stop() override;
    STDMETHODIMP Pause() override;
    STDMETHODIMP Run(REFERENCE_TIME tStart) override;
    STDMETHODIMP_(int) GetGraphEvent(long* pCode) override;

    // --- Settings (filter_settings.cpp) ---
    STDMETHODIMP SetPlayRange(REFERENCE_TIME tStart, REFERENCE_TIME tStop) override;
    STDMETHODIMP SetOpenFlag(DWORD dwFlag) override { return SetResult(&m_settings.dwOpenFlag, dwFlag); }
    STDMETHODIMP GetFilterClsid(UINT slot, GUID* pClsid) override;
    STDMETHODIMP SetFilterClsid(UINT slot, const GUID* pClsid) override;
    STDMETHODIMP SetNotifyWindow(HWND hWindow, UINT message) override;
    STDMETHODIMP SetPerformanceMode(DWORD dwMode) override { return SetResult(&m_settings.dwPerformanceMode, dwMode); }
    STDMETHODIMP SetProperty(DWORD id, void* p, void* p2) override;
    STDMETHODIMP Reserved18() override { return E_NOTIMPL; }
    STDMETHODIMP SetHWDecoding(DWORD dwOn) override { return SetResult(&m_settings.dwHWDecoding, dwOn); }
    STDMETHODIMP_(DWORD) GetHWDecoding() override { return m_settings.dwHWDecoding; }
    STDMETHODIMP SetSourceVideoSize(DWORD dwWidth, DWORD dwHeight) override;
    STDMETHODIMP SetInputColorSpace(const NOX_ColorSpaceDesc* pDesc) override;
    STDMETHODIMP SetOutputColorSpace(const NOX_ColorSpaceDesc* pDesc) override;
    STDMETHODIMP SetDeviceManagerSource(IBKDeviceManagerSource* pSource) override;
    STDMETHODIMP SetDeviceManagerSource2(IBKDeviceManagerSource2* pSource) override;
    STDMETHODIMP SetDecoderString(LPCWSTR wszText) override;
    STDMETHODIMP SetMemMgr(INOXMemMgr* pManager) override { return SetResult(&m_settings.pMemMgr, pManager); }

    // --- Seeking (filter_seeking.cpp) ---
    STDMETHODIMP GetCapabilities(DWORD* pCapabilities) override;
    STDMETHODIMP CheckCapabilities(DWORD* pCapabilities) override;
    STDMETHODIMP IsFormatSupported(const GUID* pFormat) override;
    STDMETHODIMP QueryPreferredFormat(GUID* pFormat) override { return SetResult(pFormat, TIME_FORMAT_MEDIA_TIME); }
    STDMETHODIMP GetTimeFormat(GUID* pFormat) override { return SetResult(pFormat, TIME_FORMAT_MEDIA_TIME); }
    STDMETHODIMP IsUsingTimeFormat(const GUID* pFormat) override { return IsFormatSupported(pFormat); }
    STDMETHODIMP SetTimeFormat(const GUID* pFormat) override;
    STDMETHODIMP GetDuration(LONGLONG* pDuration) override { return SetResult(pDuration, m_duration.load()); }
    STDMETHODIMP GetStopPosition(LONGLONG* pStop) override { return SetResult(pStop, 0); }
    STDMETHODIMP GetCurrentPosition(LONGLONG* pCurrent) override;
    STDMETHODIMP ConvertTimeFormat(LONGLONG*, const GUID*, LONGLONG, const GUID*) override { return E_NOTIMPL; }
    STDMETHODIMP SetPositions(LONGLONG* pCurrent, DWORD dwCurrentFlags, LONGLONG* pStop, DWORD dwStopFlags) override;
    STDMETHODIMP GetPositions(LONGLONG* pCurrent, LONGLONG* pStop) override;
    STDMETHODIMP GetAvailable(LONGLONG*, LONGLONG*) override { return E_NOTIMPL; }
    STDMETHODIMP SetRate(double) override { return E_FAIL; }
    STDMETHODIMP GetRate(double* pRate) override { return SetResult(pRate, 1.0); }
    STDMETHODIMP GetPreroll(LONGLONG*) override { return E_NOTIMPL; }
    STDMETHODIMP SeekTo(REFERENCE_TIME tPosition) override;
    STDMETHODIMP SetQuickSeek(DWORD dwValue) override;
    STDMETHODIMP SetSeekingOption(DWORD) override { return E_FAIL; }
    STDMETHODIMP GetSeekingOption(DWORD* pdwValue) override;

    // --- Persistence (filter_persistence.cpp) ---
    using CPersistStream::Load;
    int SizeMax() override;
    HRESULT WriteToStream(IStream* pStream) override;
    HRESULT ReadFromStream(IStream* pStream) override;

    // --- The registry path, the GPU device and the frame callback (filter_services.cpp) ---
    STDMETHODIMP SetRegistryPathA(UINT64* pRoot, LPCSTR szPath, DWORD dwLength, DWORD dwFlags) override;
    STDMETHODIMP SetRegistryPath(UINT64* pRoot, LPCWSTR wszPath, DWORD dwLength, DWORD dwFlags) override;
    STDMETHODIMP GetRegistryPathA(UINT64* pRoot, char* pBuffer, DWORD dwSize, DWORD* pdwLength,
                                  DWORD* pdwFlags) override;
    STDMETHODIMP GetRegistryPath(UINT64* pRoot, wchar_t* pBuffer, int size, DWORD* pdwLength, DWORD* pdwFlags) override;
    STDMETHODIMP SetDeviceManager(IUnknown* pManager) override;
    STDMETHODIMP GetDeviceManager(REFIID riid, void** ppv) override;
    STDMETHODIMP GetService(REFGUID service, REFIID riid, void** ppv) override;
    STDMETHODIMP SetFrameCallback(IBKFrameCallback* pCallback) override;
    HRESULT CallFrameCallback(IMediaSample* pSample);

    // --- The output pin's types (filter_media_types.cpp) ---
    HRESULT GetVideoMediaType(int position, CMediaType* pType);
    HRESULT GetAudioMediaType(int position, CMediaType* pType);
    HRESULT CheckVideoMediaType(const CMediaType* pType);
    HRESULT CheckAudioMediaType(const CMediaType* pType);
    HRESULT SetVideoMediaType(const CMediaType* pType);
    HRESULT SetAudioMediaType(const CMediaType* pType);
    UINT32 GetAudioBufferSize() override;
    OutputVideoDesc GetOutputVideoDesc();

    // Reads the connection's type back. Any pointer may be NULL.
    HRESULT GetOutputVideoInfo(UINT32* pWidth, UINT32* pHeight, UINT32* pAspectX, UINT32* pAspectY,
                               UINT32* pFrameRate100, UINT32* pInterlaceMode);

    // --- For the engine and the pin (filter_delivery.cpp) ---
    bool IsOutput10Bit() const override;
    HRESULT PrepareGraph() override { return CPrivateGraph::PrepareGraph(); }
    bool BuildsTenBitOutput() const override { return CPrivateGraph::BuildsTenBitOutput(); }
    HRESULT RunSegment(REFERENCE_TIME tStart, REFERENCE_TIME tStop, int* pbGraphError) override;
    HRESULT SetRequestedVideoFormat(const SinkVideoFormat* pFormat) override;
    CLSID GetVideoDecoderClsid() override { return m_settings.slots[FilterSlot::VideoDecoder]; }
    bool IsVideoPinConnected() override { return ConnectedPin(); }
    bool IsAudioPinConnected() override { return ConnectedPin(); }
    HRESULT GetVideoDeliveryBuffer(IMediaSample** ppSample, bool bFormatChanged, const AM_MEDIA_TYPE* pDecodedType,
                                   PictureLayout* pLayout) override;
    HRESULT GetAudioDeliveryBuffer(BYTE** ppBuffer, LONG* pSize) override;
    void DeliverVideoSample(REFERENCE_TIME tStart, REFERENCE_TIME tStop, bool bDiscontinuity, LONG length) override;
    void DeliverAudioSample(REFERENCE_TIME tStart, REFERENCE_TIME tStop, bool bDiscontinuity, LONG length) override;
    void DiscardDeliveryBuffer() override;
    void VideoEndOfStream() override;
    void AudioEndOfStream() override { VideoEndOfStream(); }
    void EndOfStreamNoNotify();
    void DeliverBeginFlush() override;
    void DeliverEndFlush() override;
    HRESULT NotifyGraphEvent(long code, LONG_PTR param1, LONG_PTR param2) override;

    // From the output time that is stamped as 0 to the range stop.
    TimeSpan GetOutputSegment() const { return {m_pEngine->GetTimeOffset(), m_pEngine->GetRangeStop()}; }

private:
    explicit CBackspinSrcFilter(IUnknown* pOuter);

    CBackspinOutputPin* OutputPin();
    CBackspinOutputPin* ConnectedPin();
    void RetirePin();

    bool DeliversTenBits() const;
    void ChooseMp3Filters();
    void WaitForFirstFrames();
    HRESULT Seek(TimeSpan positions);

    // Under m_FilterLock.
    std::vector<std::unique_ptr<CBackspinOutputPin>> m_retiredPins; // Others may still hold references to these.
    TimeSpan m_lastSeek;
    CLSID m_reservedVideoClsid = {}; // These two are only saved and loaded.
    CLSID m_reservedAudioClsid = {};
    bool m_bExposeGraph = false;
    DWORD m_dwRotCookie = 0;

    // Under m_outputLock. The pin is replaced only under m_FilterLock too, while the engine has no threads.
    std::unique_ptr<CBackspinOutputPin> m_pPin;
    OutputVideoDesc m_outputVideo;
    HWND m_hNotifyWindow = nullptr;
    UINT m_notifyMessage = 0;

    CComPtr<IBKFrameCallback> m_pFrameCallback; // Under m_CallbackLock.
};
