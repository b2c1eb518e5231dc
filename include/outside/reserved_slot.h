#pragma once

#include "backspin.h"

// Holds a place in an outside interface's table that Backspin never calls. The methods of IUnknown are slots 0 to 2.
#define BACKSPIN_RESERVED_SLOT(slot)                                                                                   \
    virtual HRESULT STDMETHODCALLTYPE Reserved##slot()                                                                 \
    {                                                                                                                  \
        return E_NOTIMPL;                                                                                              \
    }
