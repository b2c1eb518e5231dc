#pragma once

#include "backspin.h"
#include "outside/memory_manager.h"

// Answered by the samples that carry a memory object of the host's memory manager.
BACKSPIN_IID(IMEDIASAMPLEForMEMOBJ, 0x2DA43B9F, 0xEBE3, 0x43F8, 0xBE, 0xFC, 0x5C, 0x97, 0xEA, 0x05, 0xFB, 0x87)
struct IMEDIASAMPLEForMEMOBJ : IUnknown
{
    // The object stays the sample's. May be NULL.
    virtual INOXMemObj* STDMETHODCALLTYPE GetMemObj() = 0;

    // Rebuilds whatever the sample derives from its object.
    virtual HRESULT STDMETHODCALLTYPE RefreshMemObj() = 0;

    // Gives the held object back and takes over this one. NULL is E_INVALIDARG and changes nothing.
    virtual HRESULT STDMETHODCALLTYPE SetMemObj(INOXMemObj* pObject) = 0;

    // Hands the object to the caller, who has to give it back.
    virtual INOXMemObj* STDMETHODCALLTYPE DetachMemObj() = 0;
};
