// The clips that scripts/make-clips makes. The build puts them into the folder "clips" beside the test programs.
#pragma once

#include "base/platform.h"

#include <ostream>
#include <string>

struct Clip
{
    const char* szName;
    int count;   // Of pictures, or of sample frames. They are numbered from 0.
    double rate; // The same, per second.

    std::wstring Path() const;
    bool IsSound() const { return rate > 1000; }
    REFERENCE_TIME TimeOf(int number) const { return REFERENCE_TIME(number * double(kUnitsPerSecond) / rate + 0.5); }
    REFERENCE_TIME Duration() const { return TimeOf(count); }
};

inline void PrintTo(const Clip& clip, std::ostream* pStream)
{
    *pStream << clip.szName;
}

// The full path of a file in the running program's folder.
std::wstring PathBesideProgram(const std::wstring& name);

constexpr double kNtscRate = 30000.0 / 1001;

constexpr Clip kRawClip = {"raw_25.avi", 100, 25};
constexpr Clip kMjpegClip = {"mjpeg_30.avi", 121, 30};
constexpr Clip kH264Clip = {"h264_25.mkv", 250, 25};          // With B-frames, and a key frame each second.
constexpr Clip kLongGopClip = {"h264_long_gop.mkv", 160, 30}; // Only the first is a key frame.
constexpr Clip kSixtyFpsClip = {"h264_60.mkv", 200, 60};
constexpr Clip kOddSizeClip = {"raw_2997.avi", 77, kNtscRate};
constexpr Clip kMp4Clip = {"h264_2997.mp4", 100, kNtscRate};
constexpr Clip kTwoFrameClip = {"mjpeg_two_frames.avi", 2, 25};

constexpr Clip kStereoClip = {"stereo.wav", 264'600, 44'100};
constexpr Clip kSixChannelClip = {"six_channels.wav", 220'807, 96'000};
constexpr Clip kBriefSoundClip = {"brief.wav", 100, 44'100};
constexpr Clip kEightBitClip = {"mono_8bit.wav", 60'000, 22'050};
constexpr Clip kMp3Clip = {"tone.mp3", 176'400, 44'100}; // A plain tone, to which the encoder adds some silence.

// The two streams of one file.
constexpr Clip kBothVideoClip = {"both.avi", 100, 25};
constexpr Clip kBothAudioClip = {"both.avi", 192'000, 48'000};

// The pictures are 96 by 48, except that those of kOddSizeClip and h264_30.mp4 are 100 by 54.
constexpr Clip kVideoClips[] = {
    kRawClip,
    kOddSizeClip,
    {"raw_one_frame.avi", 1, 25},
    {"mjpeg_24.avi", 85, 24},
    kMjpegClip,
    kTwoFrameClip,
    {"h264_24.mkv", 79, 24},
    kH264Clip,
    {"h264_2997.mkv", 130, kNtscRate},
    kSixtyFpsClip,
    kLongGopClip,
    {"h264_one_frame.mkv", 1, 30},
    kMp4Clip,
    {"h264_30.mp4", 90, 30},
    {"h264_60.mp4", 150, 60},
    {"h264_two_frames.mp4", 2, 24},
    kBothVideoClip,
};

// 16-bit PCM, in which each sample frame holds its whole index.
constexpr Clip kSoundClips[] = {kStereoClip, kSixChannelClip, kBriefSoundClip, kBothAudioClip};
