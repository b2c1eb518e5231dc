#pragma once

#include "colorspace/color_space.h"
#include "outside/audio_resampler.h"
#include "sink_interfaces.h"

#include <array>
#include <atomic>
#include <memory>
#include <optional>
#include <string>

// A registry location that is handed on, unread, to each filter that is created by CLSID.
struct RegistryPath
{
    std::wstring path;
    UINT64 root = 0;
    DWORD dwLength = 0;
    DWORD dwFlags = 0;
};

// The values of IBackspin::SetProperty that the graph reads, each named after its PropertyId.
struct GraphProperties
{
    DWORD quality = 1;
    DWORD outputWidth = 640;
    DWORD outputHeight = 480;
    DWORD regulatorOption3 = 0;
    DWORD regulatorOption4 = 0;
    DWORD regulatorOption5 = 0;
    DWORD decoderThreads = 1;
    DWORD stereoMode = 0;
    DWORD viewMask = 1;
    DWORD regulatorOption9 = 0;
    int memoryBudget = 0;
    std::atomic<int> engineMode = EngineMode::AllowThinning;
    DWORD keep8BitColor = 0;
    int rotation = 0;
    DWORD rotationOption1 = 0;
    DWORD rotationOption2 = 0;
    DWORD decoderOwnHardware = 0;
    DWORD allowHardwareY210 = 0;
};

// What the private graph is built from. The host changes it only while no graph is being built, but for what is marked
// as under the lock. It may do so while segments run, so the engine's threads read only the atomic fields.
struct GraphSettings
{
    std::atomic<bool> bVideo = true; // The stream kind.
    DWORD dwOpenFlag = 0;
    DWORD dwPerformanceMode = 0;
    DWORD dwHWDecoding = 0;
    GraphProperties properties;

    std::array<CLSID, FilterSlot::Count> slots = {};
    CLSID resamplerClsid = CLSID_VXAudioResampler;
    std::optional<RegistryPath> registryPath;
    std::wstring decoderString; // Under CPrivateGraph::m_hostLock.

    // While both are 0, the next video branch finds them out and leaves them here.
    LONG sourceWidth = 0;
    LONG sourceHeight = 0;

    // What the video sink is to ask for, and what a resampler is to put out.
    bool bVideoFormatRequested = false;
    SinkVideoFormat requestedVideoFormat = {.width = 352, .height = 240, .pixelType = SinkPixelType::Yuy2};
    SinkAudioFormat audioFormat = {.channels = 2, .samplesPerSecond = 44100, .bitsPerSample = 16};

    // Under CPrivateGraph::m_hostLock. Each is replaced whole and never changed, so a build may go on with its own.
    std::shared_ptr<const NOX_ColorSpace> inputColorSpace;
    std::shared_ptr<const NOX_ColorSpace> outputColorSpace;

    // The host keeps these alive.
    IBKDeviceManagerSource* pDeviceManagerSource = nullptr;
    IBKDeviceManagerSource2* pDeviceManagerSource2 = nullptr;
    INOXMemMgr* pMemMgr = nullptr;
};
