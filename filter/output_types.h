// The media types of the output pin, as plain functions of the decoded format.
#pragma once

#include "base/video_format.h"
#include "engine/reverse_engine.h"

#include <span>

enum class OutputFormatCode : UINT32
{
    None,
    Rgb32TopDown,
    Rgb32BottomUp,
    Rgb24TopDown,
    Rgb24BottomUp,
    Yuy2,
    Yv12,
    Rgb10Bit,
};

// The video type that was agreed on.
struct OutputVideoDesc
{
    UINT32 width = 0;
    UINT32 height = 0;
    UINT32 stride = 0;
    OutputFormatCode code = OutputFormatCode::None;
    PictureLayout layout;
};

// One form in which pictures can be offered.
struct OutputForm
{
    const GUID* pSubtype;
    DWORD dwCompression;
    WORD bitCount;
    bool bTopDown;
};

// The forms of a decoded format, best first. Nothing converts, so they share one subtype. None for some codes.
std::span<const OutputForm> OutputFormsOf(EngineFormatCode code);

// With bDeviceShared the compression says "dxva", while the image size stays that of the real format.
HRESULT MakeVideoInfoType(CMediaType& type, const OutputForm& form, const EngineVideoFormat& video);
HRESULT MakeVideoInfo2Type(CMediaType& type, const OutputForm& form, const EngineVideoFormat& video,
                           bool bDeviceShared);

// The exact size, or a larger bitmap whose target rectangle has it.
bool HoldsPicture(const VideoFormat& format, const EngineVideoFormat& video);

OutputVideoDesc DescribeOutput(const AM_MEDIA_TYPE& type, const VideoFormat& format);

// WAVEFORMATEX up to 48 kHz stereo, WAVEFORMATEXTENSIBLE beyond.
HRESULT MakePcmType(CMediaType& type, const SinkAudioFormat& audio);
