// Saving and loading a graph through the graph manager's IPersistStream. A NULL argument is E_FAIL.
#pragma once

#include "base/platform.h"

// A graph file is a compound file. E_FAIL when it cannot be opened.
HRESULT LoadGraphFile(IGraphBuilder* pGraph, const char* szPath);

// Creates the file when it is missing. In an existing one only the graph is replaced, and only when all went well.
HRESULT SaveGraphFile(IGraphBuilder* pGraph, const char* szPath);

// These start at the beginning of the stream.
HRESULT LoadGraphFromStream(IGraphBuilder* pGraph, IStream* pStream);
HRESULT SaveGraphToStream(IGraphBuilder* pGraph, IStream* pStream);
