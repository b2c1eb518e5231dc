// Vantorel's audio resampler. Its output pin takes the wanted format through IAMStreamConfig.
#pragma once

#include "backspin.h"

constexpr GUID CLSID_VXAudioResampler = {0x8E399C2F, 0xBE2E, 0x4383, {0xA7, 0x7F, 0xA7, 0x0A, 0x34, 0xD2, 0x92, 0xA3}};

BACKSPIN_IID(IAuRsmplSetting, 0xCCA28B22, 0xE0C0, 0x4393, 0xB8, 0x57, 0x79, 0x49, 0x46, 0xCA, 0x1E, 0x73)
struct IAuRsmplSetting : IUnknown
{
    virtual HRESULT STDMETHODCALLTYPE SetOptions(DWORD first, DWORD second) = 0;
};
