// Vantorel's video regulator, which scales, rotates and converts pictures. The numbered options are the host's, named
// after their PropertyId.
#pragma once

#include "outside/reserved_slot.h"

BACKSPIN_IID(IVideoRegulator5, 0xDBE8B4C4, 0x964D, 0x4835, 0xB7, 0x75, 0xBE, 0x1D, 0x84, 0xA4, 0xB0, 0x51)
struct IVideoRegulator5 : IUnknown
{
    virtual HRESULT STDMETHODCALLTYPE SetOutputSize(DWORD width, DWORD height) = 0;
    BACKSPIN_RESERVED_SLOT(4)
    BACKSPIN_RESERVED_SLOT(5)
    virtual HRESULT STDMETHODCALLTYPE SetOption3(DWORD value) = 0;
    BACKSPIN_RESERVED_SLOT(7)
    virtual HRESULT STDMETHODCALLTYPE SetQuality(DWORD quality) = 0;
    BACKSPIN_RESERVED_SLOT(9)
    virtual HRESULT STDMETHODCALLTYPE SetOption5(DWORD value) = 0;
    BACKSPIN_RESERVED_SLOT(11)
    virtual HRESULT STDMETHODCALLTYPE SetOption4(DWORD value) = 0;
    BACKSPIN_RESERVED_SLOT(13)
    BACKSPIN_RESERVED_SLOT(14)
    BACKSPIN_RESERVED_SLOT(15)
    BACKSPIN_RESERVED_SLOT(16)
    BACKSPIN_RESERVED_SLOT(17)
    virtual HRESULT STDMETHODCALLTYPE SetRotationOptions(DWORD first, DWORD second) = 0;
    BACKSPIN_RESERVED_SLOT(19)
    virtual HRESULT STDMETHODCALLTYPE SetScalingMode(DWORD mode) = 0;
};

BACKSPIN_IID(IVideoRegulator7, 0x4CCD1484, 0xAC7A, 0x481E, 0xB8, 0x92, 0x15, 0x6D, 0x47, 0xBF, 0x65, 0x2C)
struct IVideoRegulator7 : IVideoRegulator5
{
    BACKSPIN_RESERVED_SLOT(21)
    BACKSPIN_RESERVED_SLOT(22)
    BACKSPIN_RESERVED_SLOT(23)
    BACKSPIN_RESERVED_SLOT(24)
    BACKSPIN_RESERVED_SLOT(25)
    BACKSPIN_RESERVED_SLOT(26)
    BACKSPIN_RESERVED_SLOT(27)
    BACKSPIN_RESERVED_SLOT(28)
    virtual HRESULT STDMETHODCALLTYPE SetRotation(DWORD quarterTurns) = 0;
};

BACKSPIN_IID(IVideoRegulator8, 0x0AC062A2, 0x7624, 0x4734, 0x8B, 0x88, 0xCD, 0x2B, 0xA8, 0xF9, 0xEE, 0x41)
struct IVideoRegulator8 : IVideoRegulator7
{
    BACKSPIN_RESERVED_SLOT(30)
    BACKSPIN_RESERVED_SLOT(31)
    BACKSPIN_RESERVED_SLOT(32)
    virtual HRESULT STDMETHODCALLTYPE SetOption9(DWORD value) = 0;
};

struct RegulatorMode
{
    enum : DWORD
    {
        Hardware = 1,
        Software = 2,
    };
};

BACKSPIN_IID(IVideoRegulator9, 0xF43BD5FF, 0x1A12, 0x4BB1, 0xBC, 0x1B, 0xD0, 0x12, 0x11, 0xD7, 0xCA, 0x36)
struct IVideoRegulator9 : IVideoRegulator8
{
    // Non-zero when full-range video passes unchanged in that RegulatorMode.
    virtual HRESULT STDMETHODCALLTYPE GetFullRangeSupport(DWORD mode, DWORD* pValue, DWORD* pSize) = 0;
};

BACKSPIN_IID(IRegulatorMemMgr, 0x58B36630, 0x5D49, 0x4DF5, 0x87, 0xF1, 0xE2, 0xD5, 0x7A, 0x08, 0xB4, 0x3D)
struct IRegulatorMemMgr : IUnknown
{
    virtual HRESULT STDMETHODCALLTYPE SetMemMgr(INOXMemMgr* pMemMgr) = 0;
};

BACKSPIN_IID(INOX_Color_Space, 0x76E265BD, 0x2652, 0x4111, 0xBC, 0x1E, 0xFF, 0xC0, 0x5B, 0x07, 0x9F, 0x0A)
struct INOX_Color_Space : IUnknown
{
    virtual HRESULT STDMETHODCALLTYPE SetColorSpace(const NOX_ColorSpaceDesc* pDesc) = 0;
};

struct RegulatorConfig
{
    enum : DWORD
    {
        Output10Bit = 14,
    };
};

BACKSPIN_IID(IVXRGLConfig, 0x018165CB, 0x9BC7, 0x44B2, 0xAC, 0x24, 0x6C, 0xF4, 0xF9, 0xDC, 0xE9, 0xE6)
struct IVXRGLConfig : IUnknown
{
    virtual HRESULT STDMETHODCALLTYPE SetValue(DWORD id, DWORD* pValue, DWORD* pSize) = 0;
};
