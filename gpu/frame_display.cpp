/*
 * Copies raw pixels into 32-bit GDI bitmaps and draws them on the display. BlitToScreen first
 * unpacks ten-bit pixels, then Draw has CreateDIBFromPixels copy them into a DIB section and blits
 * that through a memory DC. The sections come from CreateTopDownSection, so they share one row
 * order and one reading of the height's sign.
 */
#include "gpu/frame_display.h"

#include "gpu/pixel_converters.h"

#include <cstring>
#include <memory>

namespace
{

constexpr UINT32 kBytesPerPixel = 4;
constexpr LONG kPixelsPerMetre = 100;

// The handle's type picks the overload. The DCs held this way are created, not borrowed from a
// window, hence DeleteDC and not ReleaseDC.
struct GdiDeleter
{
    void operator()(HDC hdc) const { DeleteDC(hdc); }
    void operator()(HBITMAP hBitmap) const { DeleteObject(hBitmap); }
};
template <class Handle>
using GdiHandle = std::unique_ptr<std::remove_pointer_t<Handle>, GdiDeleter>;

// A height that is a negative biHeight counts by its magnitude.
UINT32 RowsOf(UINT32 height)
{
    // A biHeight of -1080 arrives as 4294966216, and 0 less that wraps round to 1080.
    return static_cast<LONG>(height) < 0 ? 0u - height : height;
}

size_t PictureBytes(UINT32 width, UINT32 height)
{
    // The product starts as a size_t, so it isn't cut to 32 bits where size_t is wider. 1920 by
    // 1080 gives 8294400.
    return size_t{kBytesPerPixel} * width * RowsOf(height);
}

HBITMAP CreateTopDownSection(HDC hdc, UINT32 width, UINT32 height, void** ppBits)
{
    BITMAPINFO info = {};
    info.bmiHeader.biSize = sizeof(info.bmiHeader);
    info.bmiHeader.biWidth = static_cast<LONG>(width);
    // GDI takes a negative biHeight as top row first. Through RowsOf, 1080 and -1080 both end as
    // -1080.
    info.bmiHeader.biHeight = static_cast<LONG>(0u - RowsOf(height));
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 8 * kBytesPerPixel;
    info.bmiHeader.biCompression = BI_RGB;
    info.bmiHeader.biSizeImage = static_cast<DWORD>(PictureBytes(width, height));
    info.bmiHeader.biXPelsPerMeter = info.bmiHeader.biYPelsPerMeter = kPixelsPerMetre;
    return CreateDIBSection(hdc, &info, DIB_RGB_COLORS, ppBits, nullptr, 0);
}

void Draw(HDC hdc, const void* pPixels, UINT32 width, UINT32 height)
{
    const GdiHandle<HBITMAP> bitmap(CreateDIBFromPixels(hdc, pPixels, width, height));
    const GdiHandle<HDC> memory(bitmap ? CreateCompatibleDC(hdc) : nullptr);
    if (!memory)
        return;
    const HGDIOBJ hFormer = SelectObject(memory.get(), bitmap.get());
    BitBlt(hdc, 0, 0, width, height, memory.get(), 0, 0, SRCCOPY);
    // Puts the DC's own bitmap back before the DC, and after it the section, is deleted.
    SelectObject(memory.get(), hFormer);
}

} // namespace

BOOL CreateTopDownDIB32(UINT32 width, UINT32 height, HBITMAP* phBitmap, void** ppBits)
{
    if (!phBitmap || width == 0 || height == 0)
        return FALSE;
    const GdiHandle<HDC> context(CreateDCA(nullptr, nullptr, nullptr, nullptr));
    *phBitmap = CreateTopDownSection(context.get(), width, height, ppBits);
    return *phBitmap != nullptr;
}

HBITMAP CreateDIBFromPixels(HDC hdc, const void* pPixels, UINT32 width, UINT32 height)
{
    void* pBits = nullptr;
    GdiHandle<HBITMAP> bitmap(CreateTopDownSection(hdc, width, height, &pBits));
    if (!bitmap || !pBits)
        return nullptr;
    // One copy does for all rows, since rows of 32-bit pixels need no padding in a DIB.
    std::memcpy(pBits, pPixels, PictureBytes(width, height));
    return bitmap.release();
}

void BlitToScreen(const void* pPixels, UINT32 width, UINT32 height, bool bTenBit)
{
    const GdiHandle<HDC> screen(CreateDCA("DISPLAY", nullptr, nullptr, nullptr));
    if (!screen)
        return;
    if (!bTenBit)
        return Draw(screen.get(), pPixels, width, height);

    const std::unique_ptr<BYTE[]> pUnpacked(new (std::nothrow) BYTE[PictureBytes(width, height)]);
    if (!pUnpacked)
        return;
    const UINT32 pitch = kBytesPerPixel * width;
    // The converter counts rows upwards from 0 and so needs the magnitude of the height.
    UnpackR10G10B10A2ToBGRA(static_cast<const BYTE*>(pPixels), pUnpacked.get(), width, RowsOf(height), pitch, pitch);
    Draw(screen.get(), pUnpacked.get(), width, height);
}
