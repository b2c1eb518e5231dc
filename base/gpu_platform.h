// The platform's Direct3D and Media Foundation headers, in an order that compiles.
#pragma once

#include "base/platform.h"

#include <d3d11.h>
#include <d3d9.h>
#include <dxgi1_2.h>

#include <dxva2api.h>
#include <evr.h>
#include <mferror.h>
#include <mfidl.h>
