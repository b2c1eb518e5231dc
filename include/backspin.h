// Vantorel Backspin: a DirectShow source filter that plays one stream of a media file backwards.
//
// This header is all that a host needs. The usual order of calls:
//   1. Create CLSID_Backspin and add it to the graph.
//   2. Choose the stream kind and the other settings through IBackspin.
//   3. IBackspin::Open.
//   4. Fetch the output pin, connect it and run the graph.
//
// Times are in 100 ns units, on one of three scales:
//   file time    a place in the file, as when it is played forwards;
//   output time  runs from the range start (the last frame) to the range stop (the first frame);
//   progress     output time less the range start.
#pragma once

#include <windows.h>

#include <strmif.h>

#include <cstddef>

#ifdef __CRT_UUID_DECL
#define BACKSPIN_UUIDOF(name, ...) __CRT_UUID_DECL(name, __VA_ARGS__)
#else
#define BACKSPIN_UUIDOF(name, ...)
#endif

// Defines IID_<name> and, with MinGW-w64, __uuidof(<name>).
#define BACKSPIN_IID(name, l, w1, w2, ...)                                                                             \
    struct name;                                                                                                       \
    constexpr GUID IID_##name = {l, w1, w2, {__VA_ARGS__}};                                                            \
    BACKSPIN_UUIDOF(name, l, w1, w2, __VA_ARGS__)

struct IDirect3DDeviceManager9;
struct IMFDXGIDeviceManager;
struct INOXMemMgr; // Declared in outside/memory_manager.h, for hosts that have one.

constexpr GUID CLSID_Backspin = {0xD32B02F7, 0xBB88, 0x4175, {0xBF, 0xAA, 0x61, 0xB2, 0xE4, 0xBA, 0x9F, 0x98}};

// Events sent to the host's graph, with both parameters 0. The start of every seek also sends EC_COMPLETE.
constexpr long EC_BACKSPIN_OPEN_FAILED = 0x8002;        // The file could not be opened.
constexpr long EC_BACKSPIN_OPEN_NOT_CONNECTED = 0x8003; // Its decoding filters could not be connected.
constexpr long EC_BACKSPIN_OPEN_RUNTIME_ERROR = 0x8004; // One of them reported a run-time error.
constexpr long EC_BACKSPIN_OUT_OF_MEMORY = 0x8006;      // Decoding could not start for lack of memory.

// The roles for which a host may name a filter. GUID_NULL leaves the choice to the platform.
struct FilterSlot
{
    enum : UINT
    {
        Source,
        Splitter,
        VideoDecoder, // A DirectShow filter or a DMO.
        AudioDecoder,
        VideoRegulator,
        Spare,
        HardwareVideoDecoder,
        Count
    };
};

// The ids of IBackspin::SetProperty. All values are 32 bits wide and 0 unless a default is named.
struct PropertyId
{
    enum : DWORD
    {
        Quality = 1,               // 0, 1 (default) or 2: for the regulator, and the decimation in performance mode.
        OutputSize = 2,            // Width in p, height in p2, for the regulator. Default 640 by 480.
        RegulatorOption3 = 3,      // Handed to the regulator.
        RegulatorOption4 = 4,      // Handed to the regulator; non-zero also selects a decoder mode.
        RegulatorOption5 = 5,      // Handed to the regulator.
        DecoderThreads = 6,        // In performance mode. Default 1.
        StereoMode = 7,            // 1 to 6: both views in one picture; 7, 8: two streams. Odd: left view first.
        ViewMask = 8,              // Bit 0: left view (default), bit 1: right view.
        RegulatorOption9 = 9,      // Handed to the regulator.
        Rgb32Output = 10,          // Non-zero: RGB32 instead of YUY2. E_FAIL while a file is open.
        MemoryBudget = 11,         // Bytes for decoded video frames, when above 0.
        EngineMode = 12,           // 0: fast video may be thinned to 30 frames a second; 1: never.
        HardwareDecodingUsed = 13, // A query: writes 1 or 0 to p.
        Keep8BitColor = 14,        // Non-zero: an 8-bit input is never colour-converted.
        UseMediaTimes = 15,        // Non-zero: video is stamped with its file times instead of mirrored ones.
        Rotation = 16,             // Signed degrees, a multiple of 90, for the regulator.
        RotationOptions = 17,      // Two values, in p and p2, handed to the regulator with a rotation.
        DecoderOwnHardware = 18,   // Non-zero: the decoder accelerates by itself and puts out no textures.
        AllowHardwareY210 = 19,    // Non-zero: Y210 input may be decoded to textures.
    };
};

// The values of the fields of NOX_ColorSpaceDesc.
// clang-format off
enum class NOX_BitDepth : UINT32 { Unknown, Bits8, Bits10, Bits16 };
enum class NOX_PixelFormat : UINT32 { Unknown, P010, RGB32, YUY2, NV12, Y210, R10G10B10A2, R16G16B16A16 };
enum class NOX_Range : UINT32 { Unknown, Full, Limited };
enum class NOX_Matrix : UINT32 { Unknown, BT601, BT709, BT2020 };
enum class NOX_Transfer : UINT32 { Unknown, BT709, PQ, HLG, BT2020 };
enum class NOX_Primaries : UINT32 { Unknown, Custom, BT601PAL, BT601NTSC, BT709, BT2020, DCIP3 };
enum class NOX_ExtensionKind : UINT32 { None, HDR10 };
// clang-format on

struct NOX_Chromaticity
{
    float x = 0;
    float y = 0;
};

// The extension data of kind HDR10.
struct NOX_HDR10Metadata
{
    NOX_Primaries masteringPrimaries = {};
    NOX_Chromaticity red;
    NOX_Chromaticity green;
    NOX_Chromaticity blue;
    NOX_Chromaticity whitePoint;
    float minLuminance = 0;
    float maxLuminance = 0;
};
static_assert(sizeof(NOX_HDR10Metadata) == 44 && offsetof(NOX_HDR10Metadata, minLuminance) == 36, "shared layout");

struct NOX_ColorSpaceExt
{
    NOX_ExtensionKind kind = {};
    UINT32 size = 0; // 44 for HDR10, 0 for none.
    void* pData = nullptr;
};

struct NOX_ColorSpaceDesc
{
    UINT32 size = sizeof(NOX_ColorSpaceDesc); // Fields beyond a smaller size count as absent.
    NOX_BitDepth bitDepth = {};
    NOX_PixelFormat format = {};
    NOX_Range range = {};
    NOX_Matrix matrix = {};
    NOX_Transfer transfer = {};
    NOX_Primaries primaries = {};
    UINT32 reserved = 0;
    NOX_ColorSpaceExt extension;
};
static_assert(sizeof(NOX_ColorSpaceDesc) == 48 && offsetof(NOX_ColorSpaceDesc, extension) == 32, "shared layout");

// The mode argument of the frame callback.
struct FrameMode
{
    enum : DWORD
    {
        Other,
        Rgb32,
        Yuy2
    };
};

// Sees each video sample before it goes downstream, on the filter's output thread. It needs a reference of its own to
// keep the sample. From inside the call it must not run, pause or stop the filter, open or close a file, seek, change
// the stream kind, save or load the filter's settings (IPersistStream), nor set its registry path (SetRegistryPath,
// SetRegistryPathA): each of these takes the lock under which the filter waits for that thread. The result is ignored.
BACKSPIN_IID(IBKFrameCallback, 0xD59B990F, 0x2460, 0x43B1, 0x98, 0xD6, 0x53, 0xDB, 0xD8, 0xEB, 0xB6, 0x3B)
struct IBKFrameCallback : IUnknown
{
    virtual HRESULT STDMETHODCALLTYPE OnFrame(IMediaSample* pSample, LONG width, LONG height, DWORD mode) = 0;
};

// Called instead of OnFrame when the callback offers it. bBottomUp describes the picture as it was decoded.
BACKSPIN_IID(IBKFrameCallback2, 0x38CD1EFC, 0x36AA, 0x4EFC, 0x8F, 0x33, 0x3E, 0x92, 0xEF, 0x9D, 0xDC, 0x95)
struct IBKFrameCallback2 : IBKFrameCallback
{
    virtual HRESULT STDMETHODCALLTYPE OnFrame2(IMediaSample* pSample, LONG width, LONG height, DWORD mode,
                                               BOOL bBottomUp) = 0;
};

// Host objects that hand out device managers for the decoding filters. The filter releases what it is handed.
struct IBKDeviceManagerSource
{
    virtual HRESULT STDMETHODCALLTYPE GetD3D9DeviceManager(IDirect3DDeviceManager9** ppManager) = 0;
};

struct IBKDeviceManagerSource2
{
    virtual HRESULT STDMETHODCALLTYPE GetD3D9DeviceManager(IDirect3DDeviceManager9** ppManager) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetDXGIDeviceManager(IMFDXGIDeviceManager** ppManager) = 0;
};

// Unless a method says otherwise, a setting takes effect at the next Open.
BACKSPIN_IID(IBackspin, 0x811D6DD6, 0x5FCF, 0x4E72, 0x83, 0x16, 0xC4, 0x3D, 0x61, 0x73, 0xFD, 0xBB)
struct IBackspin : IUnknown
{
    // Closes the present file and opens this one; does nothing when it is open already. Fetch the output pin
    // afterwards. A failure is E_FAIL and one of the EC_BACKSPIN_OPEN events. The flag goes to the splitter.
    virtual HRESULT STDMETHODCALLTYPE Open(LPCWSTR wszFile, DWORD dwFlag) = 0;

    // Ends playback, lets go of the file, and disconnects and retires the output pin. May be called in any state.
    // E_POINTER when there was no file.
    virtual HRESULT STDMETHODCALLTYPE Close() = 0;

    // The part to play, in file time, for the open file or else for the next one. The stop is cut to the duration; a
    // start below 0 or after the stop becomes 0. Call it while the graph is stopped.
    virtual HRESULT STDMETHODCALLTYPE SetPlayRange(REFERENCE_TIME tStart, REFERENCE_TIME tStop) = 0;

    // Video (the default) or audio. Replaces the output pin; a change of kind opens an open file again.
    virtual HRESULT STDMETHODCALLTYPE SetStreamKind(BOOL bVideo) = 0;

    // Replaces the flag given to Open, for the next attempt to open the same file.
    virtual HRESULT STDMETHODCALLTYPE SetOpenFlag(DWORD dwFlag) = 0;

    // The filter to use for a FilterSlot. Opening an MP3 file or a picture changes slots, and they stay changed.
    virtual HRESULT STDMETHODCALLTYPE GetFilterClsid(UINT slot, GUID* pClsid) = 0;
    virtual HRESULT STDMETHODCALLTYPE SetFilterClsid(UINT slot, const GUID* pClsid) = 0;

    // Seeks to an output time, as IMediaSeeking::SetPositions does. E_FAIL outside the play range.
    virtual HRESULT STDMETHODCALLTYPE SeekTo(REFERENCE_TIME tPosition) = 0;

    // The progress of delivery: add the range start to get an output time.
    virtual HRESULT STDMETHODCALLTYPE GetCurrentPosition(LONGLONG* pPosition) = 0;

    // The duration of the whole file.
    virtual HRESULT STDMETHODCALLTYPE GetDuration(LONGLONG* pDuration) = 0;

    // The window is posted (message, 1, 0) when the last sample has been delivered. Takes effect at once.
    virtual HRESULT STDMETHODCALLTYPE SetNotifyWindow(HWND hWindow, UINT message) = 0;

    // Takes one event from the private decoding graph without waiting. Answers 1 when there was one, else 0.
    virtual int STDMETHODCALLTYPE GetGraphEvent(long* pCode) = 0;

    // Non-zero: the next seek shows a picture sooner, and may skip frames near its target.
    virtual HRESULT STDMETHODCALLTYPE SetQuickSeek(DWORD dwValue) = 0;

    // Non-zero: three segments are buffered instead of two, and the splitter and decoder are asked for speed.
    virtual HRESULT STDMETHODCALLTYPE SetPerformanceMode(DWORD dwMode) = 0;

    // p and p2 point to 32-bit values; see PropertyId. An unknown id is ignored.
    virtual HRESULT STDMETHODCALLTYPE SetProperty(DWORD id, void* p, void* p2) = 0;

    // Answers E_NOTIMPL.
    virtual HRESULT STDMETHODCALLTYPE Reserved18() = 0;

    // Whether the filter in FilterSlot::HardwareVideoDecoder is used. The getter answers the value itself.
    virtual HRESULT STDMETHODCALLTYPE SetHWDecoding(DWORD dwOn) = 0;
    virtual DWORD STDMETHODCALLTYPE GetHWDecoding() = 0;

    // Spares Open from starting the decoder to learn the picture size.
    virtual HRESULT STDMETHODCALLTYPE SetSourceVideoSize(DWORD dwWidth, DWORD dwHeight) = 0;

    // The colour space of the file, and the one wanted; a 10-bit output selects MEDIASUBTYPE_A2B10G10R10. The record is
    // copied. One that is NULL or malformed gives E_INVALIDARG and removes the earlier description.
    virtual HRESULT STDMETHODCALLTYPE SetInputColorSpace(const NOX_ColorSpaceDesc* pDesc) = 0;
    virtual HRESULT STDMETHODCALLTYPE SetOutputColorSpace(const NOX_ColorSpaceDesc* pDesc) = 0;

    // The host keeps the source alive for as long as the filter may open files. The second kind is preferred.
    virtual HRESULT STDMETHODCALLTYPE SetDeviceManagerSource(IBKDeviceManagerSource* pSource) = 0;
    virtual HRESULT STDMETHODCALLTYPE SetDeviceManagerSource2(IBKDeviceManagerSource2* pSource) = 0;

    // A text for the video decoder. It is copied.
    virtual HRESULT STDMETHODCALLTYPE SetDecoderString(LPCWSTR wszText) = 0;

    // Takes effect at once and waits for a call under way. The filter holds a reference; NULL removes the callback.
    virtual HRESULT STDMETHODCALLTYPE SetFrameCallback(IBKFrameCallback* pCallback) = 0;

    // Supplies frame memory and textures. It must outlive the filter and every sample, and must come from a compiler
    // whose run-time type information is compatible with MinGW-w64's. NULL removes it.
    virtual HRESULT STDMETHODCALLTYPE SetMemMgr(INOXMemMgr* pManager) = 0;
};

// The later identifiers all yield the same interface.
BACKSPIN_IID(IBackspin2, 0x57E3C252, 0x50D8, 0x4551, 0xBF, 0x19, 0xC4, 0x21, 0xDD, 0xFF, 0xF2, 0xBC)
BACKSPIN_IID(IBackspin3, 0x3472FE5B, 0x3AF8, 0x47C6, 0x81, 0x12, 0xE4, 0x7E, 0x53, 0x39, 0xE8, 0x1B)
BACKSPIN_IID(IBackspin4, 0x1E4B0F00, 0x0592, 0x42ED, 0xAF, 0x80, 0x96, 0x50, 0xC6, 0xE1, 0x34, 0x81)
BACKSPIN_IID(IBackspin5, 0xEF1BEE09, 0xF955, 0x4F45, 0xBE, 0xFF, 0xD5, 0xF2, 0x79, 0x21, 0xCC, 0xA9)
BACKSPIN_IID(IBackspin6, 0xC527B288, 0x97B9, 0x4935, 0x96, 0xC5, 0xFE, 0x08, 0x10, 0xE8, 0x8B, 0x75)
// clang-format off
struct IBackspin2 : IBackspin {};
struct IBackspin3 : IBackspin2 {};
struct IBackspin4 : IBackspin3 {};
struct IBackspin5 : IBackspin4 {};
struct IBackspin6 : IBackspin5 {};
// clang-format on

// Shared with Vantorel's splitters.
BACKSPIN_IID(IVXSeekingProperty, 0x787508B9, 0xC1AF, 0x42B4, 0xB9, 0x53, 0x55, 0x9B, 0x5C, 0x15, 0xF1, 0x91)
struct IVXSeekingProperty : IUnknown
{
    // On the filter, the same as IBackspin::SetQuickSeek.
    virtual HRESULT STDMETHODCALLTYPE SetQuickSeek(DWORD dwValue) = 0;

    // The filter has no options and answers E_FAIL.
    virtual HRESULT STDMETHODCALLTYPE SetSeekingOption(DWORD dwValue) = 0;
};

// Has no identifier of its own: the filter's IVXSeekingProperty is one.
struct IVXSeekingProperty2 : IVXSeekingProperty
{
    // The filter answers 0.
    virtual HRESULT STDMETHODCALLTYPE GetSeekingOption(DWORD* pdwValue) = 0;
};

// A registry location that the filter hands on, unread, to each decoding filter that it creates by CLSID.
BACKSPIN_IID(IVXRegPath, 0xC8CA8579, 0x766E, 0x4106, 0x9E, 0xFC, 0xBE, 0xDF, 0x07, 0x48, 0xE4, 0xC9)
struct IVXRegPath : IUnknown
{
    // At most dwLength characters of the path are copied; 0 means all. pRoot may be NULL.
    virtual HRESULT STDMETHODCALLTYPE SetRegistryPathA(UINT64* pRoot, LPCSTR szPath, DWORD dwLength, DWORD dwFlags) = 0;
    virtual HRESULT STDMETHODCALLTYPE SetRegistryPath(UINT64* pRoot, LPCWSTR wszPath, DWORD dwLength,
                                                      DWORD dwFlags) = 0;

    // Any pointer may be NULL. With a buffer, *pdwLength is what was written, terminator included; without one, the
    // length of the path.
    virtual HRESULT STDMETHODCALLTYPE GetRegistryPathA(UINT64* pRoot, char* pBuffer, DWORD dwSize, DWORD* pdwLength,
                                                       DWORD* pdwFlags) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetRegistryPath(UINT64* pRoot, wchar_t* pBuffer, int size, DWORD* pdwLength,
                                                      DWORD* pdwFlags) = 0;
};

// Hands a GPU device manager to a filter.
BACKSPIN_IID(INOX_HW_Acceleration, 0xF25958C0, 0x1646, 0x4BBE, 0x97, 0x25, 0x00, 0x3F, 0x18, 0xA9, 0x8E, 0x0F)
struct INOX_HW_Acceleration : IUnknown
{
    // Give Backspin an IMFDXGIDeviceManager before Open. It then delivers textures to a renderer that uses the same
    // manager, which needs a memory manager too. The filter holds a reference; NULL removes it. A manager set or
    // removed while a file is open applies from the next Open: the open file holds the one that it was opened with
    // until Close.
    virtual HRESULT STDMETHODCALLTYPE SetDeviceManager(IUnknown* pManager) = 0;

    // The caller releases the result.
    virtual HRESULT STDMETHODCALLTYPE GetDeviceManager(REFIID riid, void** ppv) = 0;
};
