// Finding and connecting pins, and reading their types. "First" is in the order of the filter's enumerator.
#pragma once

#include "base/com_ptr.h"

#include <optional>

// The major types, besides MEDIATYPE_Audio, under which splitters offer sound. Ogg packets may also be video.
inline constexpr GUID kMediaTypeAlternateAudio = {
    0xBD8C7BD7, 0xEB82, 0x4E89, {0xA4, 0x53, 0x06, 0xB7, 0x3B, 0x2C, 0x2B, 0xA4}};
inline constexpr GUID kMediaTypeOggPacketStream = {
    0x60891713, 0xC24F, 0x4767, {0xB6, 0xC9, 0x6C, 0xA0, 0x5B, 0x33, 0x38, 0xFC}};

bool IsAudioType(const AM_MEDIA_TYPE* pType);

// The first pin, connected or not, whose first preferred type has the major type. GUID_NULL: any. E_FAIL: none.
HRESULT FindPin(IBaseFilter* pFilter, REFGUID majorType, PIN_DIRECTION direction, IPin** ppPin);

// The index-th of the unconnected pins that prefer a type of the major type (for MEDIATYPE_Audio: any that IsAudioType
// accepts), or of the pins that are connected with it. NULL: any. E_FAIL, and the holder is unchanged: none.
HRESULT GetPin(IBaseFilter* pFilter, CComPtr<IPin>& pPin, PIN_DIRECTION direction, const GUID* pMajorType,
               bool bUnconnected, int index);

// Tries the filter's free input pins in turn. Without bDirect the graph may put further filters in between.
// The result of the last attempt, or E_FAIL when no pin was free.
HRESULT ConnectPinToFilter(IGraphBuilder* pGraph, IPin* pOutput, IBaseFilter* pDownstream, bool bDirect);

// The same from the first free output pin of the major type.
HRESULT ConnectFilters(IGraphBuilder* pGraph, IBaseFilter* pUpstream, const GUID* pMajorType, IBaseFilter* pDownstream,
                       bool bDirect);

// Nothing for an unknown format type, or a block that is missing or short. The height keeps its sign.
std::optional<SIZE> VideoSizeOf(const AM_MEDIA_TYPE& type);

// The size in the pin's first preferred type; the height keeps its sign. Nothing is written for a pin that prefers
// nothing (S_FALSE) or for an unknown format type (S_OK). E_FAIL: not video, or a missing or short format block.
HRESULT GetPinVideoSize(IPin* pPin, LONG* pWidth, LONG* pHeight);

// The same for the type of the pin's connection.
HRESULT GetConnectedVideoSize(IPin* pPin, LONG* pWidth, LONG* pHeight);
