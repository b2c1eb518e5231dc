// Vantorel's video decoders.
#pragma once

#include "outside/reserved_slot.h"

// The ids of the two Control methods. A value is one DWORD unless more is said.
struct DecoderControl
{
    enum : DWORD
    {
        // IVideoSet2
        PreferHWDecode = 0x25,
        DX9Only = 0x46,
        DecoderString = 0x57, // A pointer to a text, which the decoder may keep.
        GetDXVA11BindFlags = 0x60,
        SetDXVA11BindFlags = 0x61,
        InputFlags = 0x62,
        PreferOutput = 0x63,

        // IVideoSet3
        ForceType = 0x16,
        BufferSize = 0x18,
        ThreadCounts = 0x1D,
        PTSAccuracy = 0x31,
        FinalFrameRate = 0x43,
    };
};

struct DecoderInputFlag
{
    enum : DWORD
    {
        TenBit = 1,
        Chroma422 = 2,
    };
};

struct DecoderOutput
{
    enum : DWORD
    {
        Default,
        P010,
        Y210,
    };
};

BACKSPIN_IID(IVideoSet2, 0x69BE667B, 0xD7E3, 0x4525, 0xA5, 0x71, 0x16, 0x68, 0xB1, 0x07, 0x60, 0x44)
struct IVideoSet2 : IUnknown
{
    BACKSPIN_RESERVED_SLOT(3)
    BACKSPIN_RESERVED_SLOT(4)
    BACKSPIN_RESERVED_SLOT(5)
    BACKSPIN_RESERVED_SLOT(6)
    BACKSPIN_RESERVED_SLOT(7)
    BACKSPIN_RESERVED_SLOT(8)
    BACKSPIN_RESERVED_SLOT(9)
    BACKSPIN_RESERVED_SLOT(10)
    BACKSPIN_RESERVED_SLOT(11)
    BACKSPIN_RESERVED_SLOT(12)
    BACKSPIN_RESERVED_SLOT(13)
    BACKSPIN_RESERVED_SLOT(14)
    BACKSPIN_RESERVED_SLOT(15)
    BACKSPIN_RESERVED_SLOT(16)
    BACKSPIN_RESERVED_SLOT(17)
    virtual HRESULT STDMETHODCALLTYPE Control(DWORD id, void* pIn, DWORD inSize, void* pOut, DWORD outSize,
                                              DWORD* pReturned) = 0;
};

BACKSPIN_IID(IVideoSet3, 0x44A47682, 0xF16D, 0x4F68, 0x9E, 0x57, 0x67, 0x23, 0x47, 0xDF, 0x3C, 0x3A)
struct IVideoSet3 : IUnknown
{
    BACKSPIN_RESERVED_SLOT(3)
    BACKSPIN_RESERVED_SLOT(4)
    BACKSPIN_RESERVED_SLOT(5)
    BACKSPIN_RESERVED_SLOT(6)
    BACKSPIN_RESERVED_SLOT(7)
    BACKSPIN_RESERVED_SLOT(8)
    BACKSPIN_RESERVED_SLOT(9)
    virtual HRESULT STDMETHODCALLTYPE SetDecodeMode(DWORD dwMode) = 0;
    BACKSPIN_RESERVED_SLOT(11)
    BACKSPIN_RESERVED_SLOT(12)
    BACKSPIN_RESERVED_SLOT(13)
    BACKSPIN_RESERVED_SLOT(14)
    BACKSPIN_RESERVED_SLOT(15)
    BACKSPIN_RESERVED_SLOT(16)
    BACKSPIN_RESERVED_SLOT(17)
    virtual HRESULT STDMETHODCALLTYPE Control(DWORD id, void* pIn, DWORD inSize, void* pOut, DWORD outSize,
                                              DWORD* pReturned) = 0;
};

BACKSPIN_IID(IVideoConfig, 0x249AE2F9, 0x39E0, 0x4AB0, 0xBD, 0xD4, 0xE8, 0x97, 0x78, 0x91, 0x87, 0xBE)
struct IVideoConfig : IUnknown
{
    BACKSPIN_RESERVED_SLOT(3)
    virtual HRESULT STDMETHODCALLTYPE EnableD3D11Output(BOOL bEnable) = 0;
};

BACKSPIN_IID(IVXVideoDecimationControl, 0xBFB5FCFA, 0x6BDA, 0x41B6, 0x83, 0xB5, 0x5E, 0x97, 0x87, 0xB0, 0xE2, 0x2B)
struct IVXVideoDecimationControl : IUnknown
{
    // Without pModes, only the count is written.
    virtual HRESULT STDMETHODCALLTYPE GetModes(DWORD list, DWORD* pCount, DWORD* pModes) = 0;
    BACKSPIN_RESERVED_SLOT(4)
    virtual HRESULT STDMETHODCALLTYPE SetMode(DWORD list, DWORD mode) = 0;
};
