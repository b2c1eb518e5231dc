// Vantorel's splitters. They also offer IVXSeekingProperty.
#pragma once

#include "outside/reserved_slot.h"

// The ids of IDemuxPID2::SetParam. A value is one DWORD unless more is said.
struct DemuxParam
{
    enum : DWORD
    {
        OpenFlag = 0x9909,
        TimeStampMethod = 0x9914,
        IndexedValue = 0x9920, // Two DWORDs: an index and its value.
        SeekMode = 0xAD95,
    };
};

BACKSPIN_IID(IDemuxPID2, 0x67DFEA23, 0x4092, 0x41D7, 0xA4, 0x04, 0x20, 0xF6, 0x46, 0x68, 0x2A, 0x57)
struct IDemuxPID2 : IUnknown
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
    virtual HRESULT STDMETHODCALLTYPE SetParam(DWORD id, void* pValue) = 0;
};
