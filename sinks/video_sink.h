#pragma once

#include "base/video_format.h"
#include "gpu/dxgi_res_manager.h"
#include "gpu/surface_buffer_loader.h"
#include "memory/picture_layout.h"
#include "sinks/sink_filter.h"
#include "sinks/video_capacity.h"

constexpr wchar_t kVideoSinkName[] = L"Vantorel Backspin (Sink Video)";

SinkInterlaceMode InterlaceModeOf(DWORD dwInterlaceFlags, bool bField1First);

// The end of the decoding graph's video branch. It keeps the decoder's samples themselves, not copies.
class CBackspin_VSinkFilter final : public CSinkFilter,
                                    public IMFGetService,
                                    public INOX_HW_Acceleration,
                                    public IDirectXVideoMemoryConfiguration,
                                    public IBKSinkMemMgrConfig
{
public:
    // Without a reference. NULL when memory runs out.
    static CUnknown* CreateInstance(IUnknown* pOuter, HRESULT* phr);

    DECLARE_IUNKNOWN
    STDMETHODIMP NonDelegatingQueryInterface(REFIID riid, void** ppv) override;

    // IBK_Sink
    STDMETHODIMP SetFormat(const void* pBlock) override;
    STDMETHODIMP GetFormat(void* pBlock) override;
    STDMETHODIMP SetOption(UINT value) override;
    STDMETHODIMP GetOption(UINT* pValue) override;
    STDMETHODIMP SetListCount(UINT lists) override;
    STDMETHODIMP GetEarliestReceived(REFERENCE_TIME* pTime) override; // Never raises *pTime.
    STDMETHODIMP SetMemoryBudget(UINT bytes) override;
    STDMETHODIMP_(REFERENCE_TIME) GetSegmentLength(int enMode) override;
    STDMETHODIMP_(void) SetMode(int enMode) override { m_mode = enMode; }

    // What a hardware decoder asks for.
    STDMETHODIMP GetService(REFGUID service, REFIID riid, void** ppv) override;
    STDMETHODIMP GetAvailableSurfaceTypeByIndex(DWORD index, DXVA2_SurfaceType* pType) override;
    STDMETHODIMP SetSurfaceType(DXVA2_SurfaceType) override { return S_OK; }

    // Call the setters before the sink is connected.
    STDMETHODIMP SetDeviceManager(IUnknown* pManager) override;
    STDMETHODIMP GetDeviceManager(REFIID riid, void** ppv) override;
    STDMETHODIMP SetMemMgr(INOXMemMgr* pMemMgr) override;
    STDMETHODIMP GetMemMgr(INOXMemMgr** ppMemMgr) override { return SetResult(ppMemMgr, m_pMemMgr); }
    IDXGIResManager* GetResManagerInterface() const { return m_pResManager; }
    bool HasResManager() const { return m_pResManager != nullptr; }

    bool HasReadyFrames() { return !IsEmpty(); }

    // The decoder thins the stream, so the sink need not.
    void SetDecimatedTo30Flag(bool bDecimated) { m_bDecimatedTo30 = bDecimated; }

    // The next frame is a whole segment.
    void SetQuickSeekFlag(bool bQuickSeek) { m_bQuickSeek = bQuickSeek; }

    // How the pictures lie in the samples.
    PictureLayout GetPictureLayout();

    // How the picture lies in the sample that the decoder delivers now, in the type that it named last.
    PictureLayout GetDecodedLayout();

    // The types that the sink would like, for a caller that asks; the pin proposes none.
    HRESULT GetPreferredMediaType(int index, CMediaType* pType);

    // A VIDEOINFOHEADER type of the requested size. Answers its format block, or NULL.
    VIDEOINFOHEADER* MakeRequestedVideoInfoType(CMediaType* pType, REFGUID subtype, DWORD dwCompression, WORD bitCount,
                                                ULONG formatSize, bool bTopDown);

private:
    friend class CBackspin_VInputPin;

    explicit CBackspin_VSinkFilter(IUnknown* pOuter);

    // Formats (video_sink_formats.cpp)
    static HRESULT CheckVideoType(const AM_MEDIA_TYPE* pType);
    HRESULT CheckRequestedFormat(const CMediaType* pType);
    bool IsConnectedPicture(const AM_MEDIA_TYPE& type) const;      // Under m_ListLock.
    CMediaType InConnectedLayout(const AM_MEDIA_TYPE& type) const; // Under m_ListLock.
    HRESULT SetConnectedFormat(const CMediaType* pType) override;
    HRESULT UpdateOutputFormat(const AM_MEDIA_TYPE* pType, IMediaSample2* pSample);
    void UpdateCapacity();
    HRESULT CreateTextureAllocator(IMemAllocator** ppAllocator);

    // Intake (video_sink_intake.cpp)
    bool NoteSampleType(IMediaSample* pSample, bool bCopied) override;
    void OnSetSegment(TimeSpan window) override;
    void OnSegmentAnnounced(REFERENCE_TIME tStart) override;
    bool TakeIn(IMediaSample* pSample) override;
    void OnListClosing(SampleList* pList) override;
    void OnListsEmptied() override { m_border.reset(); }
    void NoteInBandType(const AM_MEDIA_TYPE& type, bool bCopied);
    HRESULT AddSample(IMediaSample* pSample, REFERENCE_TIME tStart);
    SampleList* MakeRoom();
    void OnMemoryShortage();
    void DropOldestFrame(SampleList& list);

    // Under m_ListLock.
    SinkVideoFormat m_requested = {.width = 352, .height = 240, .pixelType = SinkPixelType::Yuy2};
    bool m_bFormatRequested = false;
    SinkVideoFormat m_connected = {.aspectX = 4, .aspectY = 3, .frameRate100 = 3000};
    bool m_bConnectedTopDown = false; // m_connected keeps the height of a top-down bitmap positive.
    REFERENCE_TIME m_tFrame = 333'333;
    CMediaType m_connectedType; // That of the connection, which the copies of its pictures are in.
    PictureLayout m_layout = {};
    UINT64 m_memoryBudget = 90ull * 1920 * 1080 * 4;
    UINT32 m_framesPerList = 30;

    // What the preferred types say about aspect and fields: all bits set until a type has been seen.
    UINT32 m_outputAspectX = ~0u;
    UINT32 m_outputAspectY = ~0u;
    SinkInterlaceMode m_outputInterlace{~0u};

    std::optional<CMediaType> m_inBandType; // The type that the decoder named last, as its stored pictures are in.
    PictureLayout m_decodedLayout = {};     // Where the decoder puts the pictures of that type.
    bool m_bInBandTypePending = false;      // No frame in it has been stored yet.
    bool m_bInBandTypeLeftOut = false;      // Its pictures are not in the connected form: none is stored.
    bool m_bPictureLeftOut = false;         // That of the sample being taken in is not stored.
    CMediaType m_storedType;                // That of the frames stored before it: at first the connected one.
    CFrameThinner m_thinner;
    std::optional<TimeSpan> m_border;       // The oldest frame of the segments so far.
    std::optional<TimeSpan> m_guessedFrame; // This segment's trimmed frame, with the start that it was given.
    bool m_bHasShortFrames = false;
    bool m_bOldestFramesDropped = false;

    std::atomic<UINT> m_option = 0;
    std::atomic<int> m_mode = EngineMode::AllowThinning;
    std::atomic<bool> m_bDecimatedTo30 = false;
    std::atomic<bool> m_bQuickSeek = false;

    // These change only before the sink is connected.
    INOXMemMgr* m_pMemMgr = nullptr;
    CComPtr<CDXGIResManager> m_pResManager;
    const std::shared_ptr<CMFSurfaceBufferLoader> m_pLoader = std::make_shared<CMFSurfaceBufferLoader>();
};
