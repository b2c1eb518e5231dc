// Shows a frame with GDI, to inspect it. Pixels are 32 bits wide and run from the top row down, without padding.
#pragma once

#include "base/platform.h"

// The caller deletes the bitmaps.
BOOL CreateTopDownDIB32(UINT32 width, UINT32 height, HBITMAP* phBitmap, void** ppBits);
HBITMAP CreateDIBFromPixels(HDC hdc, const void* pPixels, UINT32 width, UINT32 height);

// Draws in the top left corner of the screen. The pixels are BGRA, or R10G10B10A2 with bTenBit.
void BlitToScreen(const void* pPixels, UINT32 width, UINT32 height, bool bTenBit);
