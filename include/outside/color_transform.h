// Vantorel's colour-enhancement transform.
#pragma once

#include "outside/reserved_slot.h"

constexpr GUID CLSID_VXVividhueTransform = {
    0x42F662DB, 0x7E81, 0x42FC, {0x81, 0xAB, 0x79, 0xC4, 0x44, 0xA6, 0xB4, 0xB6}};

// The records are valid only during the call.
BACKSPIN_IID(IVXVividhueTransform, 0xB37A59D6, 0xD7AE, 0x4F0A, 0x92, 0x50, 0x03, 0xD0, 0x49, 0x6C, 0x18, 0xB9)
struct IVXVividhueTransform : IUnknown
{
    virtual HRESULT STDMETHODCALLTYPE SetInputColorSpace(const NOX_ColorSpaceDesc* pDesc) = 0;
    virtual HRESULT STDMETHODCALLTYPE SetOutputColorSpace(const NOX_ColorSpaceDesc* pDesc) = 0;
};

struct ColorTransformConfig
{
    enum : DWORD
    {
        PrefersHardware = 1,
        PrefersD3D11 = 2,
    };
};

BACKSPIN_IID(IVXVHXConfig, 0xDF66006D, 0xA859, 0x4795, 0x93, 0xC7, 0xBC, 0x30, 0x15, 0xF1, 0xB2, 0xE8)
struct IVXVHXConfig : IUnknown
{
    BACKSPIN_RESERVED_SLOT(3)
    virtual HRESULT STDMETHODCALLTYPE GetValue(DWORD id, DWORD* pValue, DWORD* pSize) = 0;
};
