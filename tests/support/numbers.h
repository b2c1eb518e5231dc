// Reads the numbers that scripts/make-clips writes into pictures and sound.
#pragma once

#include "base/video_format.h"

#include <span>
#include <string>
#include <vector>

constexpr int kUnreadable = -1;

// Sound of eight bits holds its index modulo this.
constexpr int kEightBitModulus = 251;

// The number of a YUY2 or 32-bit picture. kUnreadable when it is flipped, sheared, cut short or not of a clip.
int ReadPictureNumber(std::span<const BYTE> data, const VideoFormat& format, bool bTenBit = false);

// One number for a picture, or one for each PCM sample frame.
std::vector<int> ReadNumbers(std::span<const BYTE> data, const AM_MEDIA_TYPE& type);

// A short form to compare and to print, in which steps of one are folded: "99..50 50 48..0".
std::string Runs(const std::vector<int>& numbers);

// The form that Runs gives to the numbers from first to last, upwards or downwards.
std::string RunOf(int first, int last);
