// Finding the filters and pins of a graph by name, class or position. A major type of NULL means any.
// What is found comes with a reference for the caller.
#pragma once

#include "base/platform.h"

// An interface of the named filter or, without a name, of the first filter that has it (E_FAIL when none has).
HRESULT FindFilterInterface(IGraphBuilder* pGraph, const char* szName, REFIID riid, void** ppv);

// As FindPin.
HRESULT FindPinOfNamedFilter(IGraphBuilder* pGraph, const char* szFilterName, PIN_DIRECTION direction,
                             const GUID* pMajorType, IPin** ppPin);
HRESULT FindPinOfFilterByCLSID(IGraphBuilder* pGraph, REFCLSID clsid, PIN_DIRECTION direction, const GUID* pMajorType,
                               IPin** ppPin);

// As IBaseFilter::FindPin.
HRESULT FindPinByName(IGraphBuilder* pGraph, const char* szFilterName, const char* szPinId, IPin** ppPin);
HRESULT FindPinByIdOfFilterByCLSID(IGraphBuilder* pGraph, REFCLSID clsid, const char* szPinId, IPin** ppPin);

// The first output pin that is connected with the major type. From a filter that has none, the search goes on through
// its last output pin. E_FAIL at the end of that chain.
HRESULT FindDownstreamOutputPin(IBaseFilter* pStart, IPin** ppPin, const GUID* pMajorType);

// A renderer is a filter whose only pin is a connected input. Gives the last of each kind asked for, or NULL.
HRESULT FindRenderers(IGraphBuilder* pGraph, IBaseFilter** ppVideo, IBaseFilter** ppAudio);
