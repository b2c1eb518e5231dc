/*
 * Translates the engine's picture and sound formats into DirectShow media types, and a video type
 * back into a description of the output. OutputFormsOf lists the pixel layouts for an engine code;
 * a form from it and the engine's video format then pass through a header filler to
 * WriteVideoFormat. In the other direction, HoldsPicture judges whether a format has room for the
 * picture, and DescribeOutput works out size, format code and stride. Sound takes a single path
 * through MakePcmType. The functions share only constants, so they can be called in any order.
 */
#include "filter/output_types.h"

#include "sinks/audio_cut.h"

namespace
{

constexpr DWORD kFourccYuy2 = MAKEFOURCC('Y', 'U', 'Y', '2');
constexpr DWORD kFourccYv12 = MAKEFOURCC('Y', 'V', '1', '2');
constexpr DWORD kFourccDxva = MAKEFOURCC('d', 'x', 'v', 'a');

VideoFormat FillVideoInfoHeader(const OutputForm& form, const EngineVideoFormat& video)
{
    const LONG width = video.width, height = video.height;
    VideoFormat format;
    format.source = {0, 0, width, height};
    // A rate of zero means no known duration and also avoids a division by zero.
    format.tFrame = video.frameRate100 > 0 ? kFrameRate100TimesDuration / video.frameRate100 : 0;
    format.bitmap.biWidth = width;
    // In a bitmap header a negative height marks rows stored from the top down.
    format.bitmap.biHeight = form.bTopDown ? -height : height;
    format.bitmap.biBitCount = form.bitCount;
    format.bitmap.biCompression = form.dwCompression;
    return format;
}

VideoFormat FillVideoInfoHeader2(const OutputForm& form, const EngineVideoFormat& video)
{
    // Without both aspect values the picture's own size serves as the aspect, which means square
    // pixels: 720 by 576 gives 720:576.
    const bool bHasAspect = video.aspectX != 0 && video.aspectY != 0;
    VideoFormat format = FillVideoInfoHeader(form, video);
    format.bVideoInfo2 = true;
    format.dwAspectX = bHasAspect ? video.aspectX : video.width;
    format.dwAspectY = bHasAspect ? video.aspectY : video.height;
    if (video.fields != FieldLayout::Progressive)
        format.dwInterlaceFlags = AMINTERLACE_IsInterlaced | AMINTERLACE_DisplayModeBobOrWeave;
    // Added on top of the flags above, so the field order never appears without the interlaced
    // flag.
    if (video.fields == FieldLayout::Field1First)
        format.dwInterlaceFlags |= AMINTERLACE_Field1First;
    return format;
}

// The row order matters only for the two RGB subtypes that have a code for each direction; the
// others ignore it.
OutputFormatCode OutputFormatCodeOf(REFGUID subtype, bool bBottomUp)
{
    if (subtype == MEDIASUBTYPE_RGB32)
        return bBottomUp ? OutputFormatCode::Rgb32BottomUp : OutputFormatCode::Rgb32TopDown;
    if (subtype == MEDIASUBTYPE_RGB24)
        return bBottomUp ? OutputFormatCode::Rgb24BottomUp : OutputFormatCode::Rgb24TopDown;
    if (subtype == MEDIASUBTYPE_YUY2)
        return OutputFormatCode::Yuy2;
    if (subtype == MEDIASUBTYPE_YV12)
        return OutputFormatCode::Yv12;
    return subtype == MEDIASUBTYPE_A2B10G10R10 ? OutputFormatCode::Rgb10Bit : OutputFormatCode::None;
}

DWORD ChannelMask(UINT32 channels)
{
    constexpr DWORD kStereo = SPEAKER_FRONT_LEFT | SPEAKER_FRONT_RIGHT;
    constexpr DWORD kQuad = kStereo | SPEAKER_BACK_LEFT | SPEAKER_BACK_RIGHT;
    constexpr DWORD kFivePointOne = kQuad | SPEAKER_FRONT_CENTER | SPEAKER_LOW_FREQUENCY;
    constexpr DWORD kSixPointOne = kFivePointOne | SPEAKER_BACK_CENTER;
    constexpr DWORD kSevenPointOne = kFivePointOne | SPEAKER_SIDE_LEFT | SPEAKER_SIDE_RIGHT;
    // Indexed by channel count: 6 gives kFivePointOne. Counts without an entry of their own, such
    // as 1, 3 and 5, give 0, as does anything above 8.
    constexpr DWORD kByCount[] = {0, 0, kStereo, 0, kQuad, 0, kFivePointOne, kSixPointOne, kSevenPointOne};
    return channels < std::size(kByCount) ? kByCount[channels] : 0;
}

} // namespace

std::span<const OutputForm> OutputFormsOf(EngineFormatCode code)
{
    // The tables are static because the returned span only points at them; it would dangle if they
    // were ordinary locals.
    static constexpr OutputForm kYuy2[] = {{&MEDIASUBTYPE_YUY2, kFourccYuy2, 16, false}};
    static constexpr OutputForm kYv12[] = {{&MEDIASUBTYPE_YV12, kFourccYv12, 12, false}};
    // The one code with two forms: bottom-up is listed first, then top-down.
    static constexpr OutputForm kRgb24[] = {{&MEDIASUBTYPE_RGB24, BI_RGB, 24, false},
                                            {&MEDIASUBTYPE_RGB24, BI_RGB, 24, true}};
    static constexpr OutputForm kRgb32TopDown[] = {{&MEDIASUBTYPE_RGB32, BI_RGB, 32, true}};
    static constexpr OutputForm kRgb32BottomUp[] = {{&MEDIASUBTYPE_RGB32, BI_RGB, 32, false}};
    switch (code)
    {
    case EngineFormatCode::Yuy2:
        return kYuy2;
    case EngineFormatCode::Yv12:
        return kYv12;
    case EngineFormatCode::Rgb24:
        return kRgb24;
    case EngineFormatCode::Rgb32TopDown:
        return kRgb32TopDown;
    case EngineFormatCode::Rgb32BottomUp:
        return kRgb32BottomUp;
    default:
        // A code without a case, such as Ayuv, yields an empty list.
        return {};
    }
}

HRESULT MakeVideoInfoType(CMediaType& type, const OutputForm& form, const EngineVideoFormat& video)
{
    return WriteVideoFormat(type, *form.pSubtype, FillVideoInfoHeader(form, video));
}

HRESULT MakeVideoInfo2Type(CMediaType& type, const OutputForm& form, const EngineVideoFormat& video, bool bDeviceShared)
{
    VideoFormat format = FillVideoInfoHeader2(form, video);
    // Only the compression field marks a shared device; the subtype and dimensions remain those of
    // the form.
    if (bDeviceShared)
        format.bitmap.biCompression = kFourccDxva;
    return WriteVideoFormat(type, *form.pSubtype, format);
}

bool HoldsPicture(const VideoFormat& format, const EngineVideoFormat& video)
{
    const INT64 width = format.bitmap.biWidth, height = format.AbsoluteHeight();
    if (width == video.width && height == video.height)
        return true;
    // A larger bitmap is accepted only if its target rectangle ends at the picture's edge. For a
    // 1920 by 1080 picture, a 2048 by 1088 bitmap needs a target right of 1920 and bottom of 1080.
    return width >= video.width && height >= video.height && format.target.right == INT64{video.width} &&
           format.target.bottom == INT64{video.height};
}

OutputVideoDesc DescribeOutput(const AM_MEDIA_TYPE& type, const VideoFormat& format)
{
    const BITMAPINFOHEADER& bitmap = format.bitmap;
    OutputVideoDesc output;
    // An unset source rectangle has a zero edge, and the bitmap's own dimension is used instead.
    output.width = format.source.right != 0 ? format.source.right : bitmap.biWidth;
    output.height = format.source.bottom != 0 ? format.source.bottom : format.AbsoluteHeight();
    output.code = OutputFormatCodeOf(type.subtype, bitmap.biHeight > 0);
    // The 12 bits of YV12 include its chroma planes, but a luma row takes one byte per pixel:
    // width 1920 gives 1920, not 2880. Other formats round their bits up to whole bytes, so 5
    // pixels at 24 bits give 15. The 64-bit product cannot overflow.
    output.stride =
        output.code == OutputFormatCode::Yv12 ? bitmap.biWidth : (INT64{bitmap.biWidth} * bitmap.biBitCount + 7) / 8;
    output.layout = PictureLayoutOf(type);
    return output;
}

HRESULT MakePcmType(CMediaType& type, const SinkAudioFormat& audio)
{
    WAVEFORMATEXTENSIBLE wave = {};
    wave.Format.wFormatTag = WAVE_FORMAT_PCM;
    wave.Format.nChannels = audio.channels;
    wave.Format.nSamplesPerSec = audio.samplesPerSecond;
    wave.Format.wBitsPerSample = audio.bitsPerSample;
    wave.Format.nBlockAlign = SampleFrameSize(audio.channels, audio.bitsPerSample);
    wave.Format.nAvgBytesPerSec = audio.samplesPerSecond * wave.Format.nBlockAlign;
    // Plain PCM serves up to two channels at up to 48000 Hz; 48000 Hz stereo stays plain, while
    // 96000 Hz or six channels need the extensible header.
    if (audio.samplesPerSecond > 48000 || audio.channels > 2)
    {
        wave.Format.wFormatTag = WAVE_FORMAT_EXTENSIBLE;
        // Counts only the bytes that follow the basic header, which is 22 here.
        wave.Format.cbSize = sizeof(wave) - sizeof(wave.Format);
        wave.Samples.wValidBitsPerSample = audio.bitsPerSample;
        wave.dwChannelMask = ChannelMask(audio.channels);
        wave.SubFormat = MEDIASUBTYPE_PCM;
    }
    // CreateAudioMediaType overwrites the type without freeing it, so the old format block must go
    // first. TRUE makes it allocate a copy of the header, which is why a local one will do.
    FreeMediaType(type);
    return CreateAudioMediaType(&wave.Format, &type, TRUE);
}
