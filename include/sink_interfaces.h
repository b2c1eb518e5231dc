// The private interfaces of the two sinks at the end of the decoding graph.
#pragma once

#include "backspin.h"

constexpr GUID CLSID_BackspinVideoSink = {0x5B0CC4D0, 0xFC2D, 0x48B3, {0x84, 0x64, 0xCF, 0xF1, 0x5B, 0x45, 0xF8, 0x86}};
constexpr GUID CLSID_BackspinAudioSink = {0x7152EDF4, 0xB7D8, 0x4E82, {0xB5, 0x0B, 0x78, 0x3C, 0x4C, 0x22, 0x03, 0x79}};

enum class SinkPixelType : UINT32
{
    Any, // In requests only.
    Rgb32TopDown,
    Rgb32BottomUp,
    Yuy2,
    Yv12,
    Rgb10Bit,
};

enum class SinkInterlaceMode : UINT32
{
    Progressive,
    Field1First,
    Field2First,
};

struct SinkVideoFormat
{
    UINT32 size = sizeof(SinkVideoFormat);
    UINT32 width = 0;
    UINT32 height = 0;
    UINT32 aspectX = 0;
    UINT32 aspectY = 0;
    UINT32 frameRate100 = 0; // Hundredths of a frame per second.
    SinkPixelType pixelType = {};
    SinkInterlaceMode interlaceMode = {};
};
static_assert(sizeof(SinkVideoFormat) == 32);

struct SinkAudioFormat
{
    UINT32 size = sizeof(SinkAudioFormat);
    UINT32 channels = 0;
    UINT32 samplesPerSecond = 0;
    UINT32 bitsPerSample = 0;
    UINT32 samplesPerBlock = 0;
};
static_assert(sizeof(SinkAudioFormat) == 20);

struct EngineMode
{
    enum : int
    {
        AllowThinning,
        KeepAllFrames,
    };
};

// A sink collects the samples of one segment after another, each in a list, and hands them out newest first.
// All times are file times; a stored sample carries them as its media time.
BACKSPIN_IID(IBK_Sink, 0xB74F5A9F, 0xBC36, 0x4A93, 0x82, 0xB1, 0x89, 0x55, 0xB2, 0x0A, 0xA9, 0x4C)
struct IBK_Sink : IUnknown
{
    // Names the window of the next segment. Call it before the graph is seeked to the window's start.
    STDMETHOD(SetSegment)(const REFERENCE_TIME* pStart, const REFERENCE_TIME* pStop) PURE;

    // Waits for the next sample, which the caller releases. Without ppSample: discards the newest samples of the
    // current list for as long as they end by *pTime.
    STDMETHOD(GetSample)(REFERENCE_TIME* pTime, IMediaSample** ppSample) PURE;

    // FALSE ends every wait for a list or a segment, and makes GetSample fail until TRUE is given.
    STDMETHOD(EnableDelivery)(BOOL bEnable) PURE;

    // 0: the start of the sample last handed out; any other value: that of the segment's first sample.
    STDMETHOD(GetTimeMark)(REFERENCE_TIME* pTime, int which) PURE;

    // The format to ask for, and the connected one: a SinkVideoFormat or a SinkAudioFormat.
    STDMETHOD(SetFormat)(const void* pBlock) PURE;
    STDMETHOD(GetFormat)(void* pBlock) PURE;

    // The span of the samples in complete lists.
    STDMETHOD(GetBufferedRange)(REFERENCE_TIME* pEarliest, REFERENCE_TIME* pLatest) PURE;

    STDMETHOD(SetOption)(UINT value) PURE;
    STDMETHOD(GetOption)(UINT* pValue) PURE;

    // Call it before the sink is connected.
    STDMETHOD(SetListCount)(UINT lists) PURE;
    STDMETHOD(GetSampleListCount)(UINT* pCapacity, UINT* pLists) PURE;

    // Keeps only the samples that end by t and start within the given span before it.
    STDMETHOD(TrimToRange)(REFERENCE_TIME t, REFERENCE_TIME tRange) PURE;

    // Where the next, earlier segment has to end.
    STDMETHOD(GetEarliestReceived)(REFERENCE_TIME* pTime) PURE;

    // Drops the segment being collected, and whatever else arrives for it, and releases those who wait for it.
    STDMETHOD(AbortSegment)() PURE;

    // Drops all samples.
    STDMETHOD(Flush)() PURE;

    // The index of a complete list that covers t, or -1.
    STDMETHOD_(int, FindList)(REFERENCE_TIME t) PURE;

    // Reading goes on in that list with the newest sample that starts before t. Later samples are dropped.
    STDMETHOD(SelectList)(int index, REFERENCE_TIME t) PURE;

    // E_FAIL when the segment was aborted.
    STDMETHOD(WaitSegmentComplete)() PURE;

    // TRUE when there is nothing to read now, which includes the time after an abort.
    STDMETHOD_(BOOL, IsEmpty)() PURE;

    // Call it before the sink is connected.
    STDMETHOD(SetMemoryBudget)(UINT bytes) PURE;

    // Both take an EngineMode.
    STDMETHOD_(REFERENCE_TIME, GetSegmentLength)(int enMode) PURE;
    STDMETHOD_(void, SetMode)(int enMode) PURE;
};

// Told of each closed segment with (EC_COMPLETE, 0, the sink's IBaseFilter). Not reference counted.
struct IBKSinkEventDelegate
{
    virtual HRESULT OnSinkEvent(int code, UINT_PTR param1, LONG_PTR param2) = 0;
};

BACKSPIN_IID(IBKSinkEventSetter, 0x126C923C, 0x9F14, 0x4566, 0xB3, 0x41, 0x81, 0x3D, 0x99, 0xA8, 0x50, 0x36)
struct IBKSinkEventSetter : IUnknown
{
    // NULL detaches.
    STDMETHOD(SetEventDelegate)(IBKSinkEventDelegate* pDelegate) PURE;
};

BACKSPIN_IID(IBKSinkMemMgrConfig, 0xC25F5A03, 0x0736, 0x49C0, 0x9A, 0x5C, 0xAB, 0x32, 0x4A, 0xCF, 0xCD, 0x9B)
struct IBKSinkMemMgrConfig : IUnknown
{
    // Call it before the sink is connected. The manager must outlive the sink and its samples.
    STDMETHOD(SetMemMgr)(INOXMemMgr* pMemMgr) PURE;
    STDMETHOD(GetMemMgr)(INOXMemMgr** ppMemMgr) PURE;
};
