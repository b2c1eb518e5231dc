/*
 * Checks the GPU helpers separately: reading media types, mapping formats, downloading textures,
 * judging a video processor, converting pixels, drawing and loading Gfxkit.dll. Real Direct3D
 * textures and GDI bitmaps are used where possible; elsewhere an object is imitated by a function
 * table with the few entries that the tested code calls. Outputs are filled beforehand with a
 * marker such as 9 or a dash, so that a write outside the stated area, or a missing one, shows in
 * the comparison. The last test changes the DLL search directory of the whole process and puts it
 * back.
 */
#include "gpu/dxgi_formats.h"
#include "gpu/frame_display.h"
#include "gpu/gfxkit_loader.h"
#include "gpu/media_type_access.h"
#include "gpu/pixel_converters.h"
#include "gpu/textures.h"
#include "gpu/video_processor.h"

#include "base/result.h"
#include "tests/support/gpu_device.h"
#include "tests/support/media_types.h"

#include <gmock/gmock.h>

#include <array>
#include <filesystem>
#include <map>

namespace
{

using testing::ElementsAre;
using testing::FieldsAre;
using Pixels = std::vector<UINT32>;

template <class T>
BYTE* BytesOf(std::vector<T>& values)
{
    // The pointer holds only until the vector reallocates, so the tests size their buffers before
    // they call this. Strides in the calls are in bytes, not in elements.
    return reinterpret_cast<BYTE*>(values.data());
}

TEST(MediaTypeAccess, FindsEitherHeaderUnlessTheBlockIsShort)
{
    for (const bool bVideoInfo2 : {false, true})
    {
        CMediaType type = VideoType(MEDIASUBTYPE_YUY2, 64, 48, 1234, bVideoInfo2);
        // Exactly one of the two typed getters answers, the one for the header in the block. The
        // getters below must work with either header.
        EXPECT_EQ(GetVideoInfoHeader(&type) == nullptr, bVideoInfo2);
        EXPECT_EQ(GetVideoInfoHeader2(&type) != nullptr, bVideoInfo2);
        EXPECT_EQ(GetVideoHeader(&type), type.pbFormat);
        EXPECT_EQ(GetAvgTimePerFrame(&type), 1234);
        // Both header structures begin with the source rectangle followed by the target rectangle,
        // so the target lies one RECT into the block in either case.
        EXPECT_EQ(reinterpret_cast<BYTE*>(GetTargetRect(&type)), type.pbFormat + sizeof(RECT));
        EXPECT_EQ(GetBitmapInfoHeader(&type)->biHeight, 48);

        // One byte less than the block that was just accepted, and the getters must refuse it
        // instead of reading past its end. The frame time has no null to return and gives 0.
        --type.cbFormat;
        EXPECT_FALSE(GetVideoHeader(&type) || GetTargetRect(&type) || GetBitmapInfoHeader(&type));
        EXPECT_EQ(GetAvgTimePerFrame(&type), 0);
    }
    EXPECT_EQ(CLSIDToString(IID_IUnknown), L"{00000000-0000-0000-C000-000000000046}");
}

TEST(DxgiFormats, DescribeTheSurfaceOfAType)
{
    const auto describe = [](const CMediaType& type)
    {
        // The preset values reveal which fields are left alone. RGB24 has no matching format, so
        // the format and the stride of 3 survive while the size is updated; a type without a
        // format block changes nothing.
        DXGISurfaceDesc surface = {DXGI_FORMAT_P010, 1, 2, 3};
        MediaTypeToSurfaceDesc(&type, &surface);
        return surface;
    };
    // A negative height, which marks a top-down image, comes out positive. The stride follows from
    // the bytes per pixel of the first plane: 64 * 4 = 256 here, 64 * 2 = 128 for YUY2 and 64 for
    // NV12.
    EXPECT_THAT(describe(VideoType(MEDIASUBTYPE_ARGB32, 64, -48)), FieldsAre(87, 64, 48, 256));
    EXPECT_THAT(describe(VideoType(MEDIASUBTYPE_YUY2, 64, 48)), FieldsAre(107, 64, 48, 128));
    EXPECT_THAT(describe(VideoType(MEDIASUBTYPE_NV12, 64, 48)), FieldsAre(103, 64, 48, 64));
    EXPECT_THAT(describe(VideoType(MEDIASUBTYPE_RGB24, 64, 48)), FieldsAre(DXGI_FORMAT_P010, 64, 48, 3));
    EXPECT_THAT(describe(BareType(MEDIATYPE_Video, MEDIASUBTYPE_YUY2)), FieldsAre(DXGI_FORMAT_P010, 1, 2, 3));

    // Two codes may share one format, as 21 and 22 do. The unknown 23 must leave the caller's
    // value of 1 as it was.
    for (const auto& [code, expected] : {std::pair{21, 87}, {22, 87}, {0x3231564E, 103}, {0x32595559, 107}, {23, 1}})
    {
        auto format = static_cast<DXGI_FORMAT>(1);
        D3DFormatToDXGIFormat(code, &format);
        EXPECT_EQ(format, expected);
    }
}

TEST(DownloadTexture, ReadsARealTextureOfTheStatedShape)
{
    const GpuDevice gpu;
    const DXGISurfaceDesc surface = {DXGI_FORMAT_B8G8R8A8_UNORM, 3, 2, 12};
    CComPtr<ID3D11Texture2D> pTexture;
    ASSERT_EQ(CreateTexture2DFromDesc(&pTexture, &surface, gpu.pDevice), S_OK);
    FillTexture(pTexture, {1, 2, 3, 4, 5, 6});

    // One element more than the six pixels of the texture; the last must still be 9 after the
    // download.
    Pixels pixels(7, 9);
    const auto download = [&](UINT32 width, UINT32 height, UINT32 stride)
    { return DownloadTexture(gpu.pDevice, gpu.pContext, pTexture, BytesOf(pixels), width, height, stride); };
    // Width, height and stride must match the texture exactly. Even a smaller area, which would
    // fit into the buffer, is refused, and so is a stride with padding: 3 pixels of 4 bytes make
    // 12, not 16.
    EXPECT_EQ(download(3, 2, 16), E_INVALIDARG);
    EXPECT_EQ(download(3, 1, 12), E_INVALIDARG);
    EXPECT_EQ(download(2, 2, 12), E_INVALIDARG);
    ASSERT_EQ(download(3, 2, 12), S_OK);
    EXPECT_THAT(pixels, ElementsAre(1, 2, 3, 4, 5, 6, 9));
}

// Stands in for a Direct3D object that Wine lacks. Of its many methods it has only those that the test sets.
template <class Interface>
class PartialObject
{
public:
    // Positions 1 and 2 are AddRef and Release, which smart pointers call. The count is constant
    // because the test owns the object and it lives on the stack or in another fake. Other
    // positions stay null, so an unexpected call crashes at once.
    PartialObject()
    {
        Set(1, [](void*) { return 1; });
        Set(2, [](void*) { return 1; });
    }

    // The function takes the object first.
    template <class Function>
    void Set(size_t position, Function function)
    {
        // The plus turns a lambda into a plain function pointer, which works only if it captures
        // nothing; state has to come through the object argument. A position beyond the table
        // throws.
        m_table.at(position) = reinterpret_cast<void*>(+function);
    }

    // A COM caller takes the first pointer in the object for its function table. Derived fakes
    // must therefore have no virtual functions, which would put another pointer in front.
    operator Interface*() { return reinterpret_cast<Interface*>(this); }

private:
    // Must stay the first member. It points into this very object, so a copy would go on using the
    // table of the original.
    void** const m_pTable = m_table.data();
    std::array<void*, 24> m_table = {};
};

TEST(DownloadTexture, IncludesTheChromaRowsOfNv12)
{
    // Positions count the inherited methods too: three of IUnknown, four of ID3D11DeviceChild and
    // three of ID3D11Resource come before GetDesc, hence 10.
    constexpr size_t kGetDesc = 10;
    constexpr size_t kMap = 14;
    constexpr size_t kUnmap = 15;
    // Rows of 4 bytes, of which 2 are picture and the dots are padding. NV12 of height 2 has 2
    // rows of luma and 2 / 2 = 1 of chroma, so 3 rows of 2 bytes make "abcduv" and the seventh
    // byte of the target keeps its dash.
    static char s_mapped[] = "ab..cd..uv..";
    PartialObject<ID3D11Texture2D> texture;
    // The texture is already a staging one, so it has to be mapped directly: device and context
    // have no functions for creating or copying another.
    texture.Set(kGetDesc, [](void*, D3D11_TEXTURE2D_DESC* pDesc)
                { *pDesc = CD3D11_TEXTURE2D_DESC(DXGI_FORMAT_NV12, 2, 2, 1, 1, 0, D3D11_USAGE_STAGING); });
    PartialObject<ID3D11DeviceContext> context;
    context.Set(kMap,
                [](void*, void*, UINT, D3D11_MAP, UINT, D3D11_MAPPED_SUBRESOURCE* pMapped)
                {
                    *pMapped = {s_mapped, 4, 12};
                    return S_OK;
                });
    context.Set(kUnmap, [](void*, void*, UINT) {});
    PartialObject<ID3D11Device> device;

    char szTarget[] = "-------";
    ASSERT_EQ(DownloadTexture(device, context, texture, reinterpret_cast<BYTE*>(szTarget), 2, 2, 2), S_OK);
    EXPECT_STREQ(szTarget, "abcduv-");
}

// Answers from the two containers that a test fills. Its lambdas receive the object as
// FakeEnumerator*, which works because the base with the table lies at its start.
struct FakeEnumerator : PartialObject<ID3D11VideoProcessorEnumerator>
{
    FakeEnumerator()
    {
        constexpr size_t kCheckFormat = 8;
        constexpr size_t kGetCaps = 9;
        constexpr size_t kGetRateConversionCaps = 10;
        // A format missing from the map is inserted with 0, so it is supported in neither role.
        Set(kCheckFormat, [](FakeEnumerator* pThis, DXGI_FORMAT format, UINT* pSupport)
            { return SetResult(pSupport, pThis->support[format]); });
        Set(kGetCaps, [](FakeEnumerator* pThis, D3D11_VIDEO_PROCESSOR_CAPS* pCaps)
            { return SetResult(&pCaps->RateConversionCapsCount, pThis->conversions.size()); });
        // An index at or beyond the reported count throws, so a search that runs too far fails the
        // test.
        Set(kGetRateConversionCaps, [](FakeEnumerator* pThis, UINT i, D3D11_VIDEO_PROCESSOR_RATE_CONVERSION_CAPS* p)
            { return SetResult(&p->ProcessorCaps, pThis->conversions.at(i)); });
    }

    std::map<DXGI_FORMAT, UINT> support;
    std::vector<UINT> conversions;
};

// Is its own ID3D11VideoDevice.
struct FakeVideoDevice : PartialObject<ID3D11Device>
{
    FakeVideoDevice()
    {
        constexpr size_t kCreateEnumerator = 10;
        // Every interface asked for is answered with the device itself. The caller then uses this
        // one table as that of ID3D11VideoDevice, where position 10 creates the enumerator.
        Set(0, [](void* pThis, REFIID, void** ppv) { return SetResult(ppv, pThis); });
        Set(kCreateEnumerator,
            [](FakeVideoDevice* pThis, const D3D11_VIDEO_PROCESSOR_CONTENT_DESC* pContent,
               ID3D11VideoProcessorEnumerator** ppEnumerator)
            {
                // Kept for the test, which checks what the enumerator was asked to handle.
                pThis->content = *pContent;
                *ppEnumerator = pThis->enumerator;
                return S_OK;
            });
    }

    FakeEnumerator enumerator;
    D3D11_VIDEO_PROCESSOR_CONTENT_DESC content = {};
};

TEST(VideoProcessor, NeedsEachFormatInItsRole)
{
    constexpr DXGI_FORMAT kNv12 = DXGI_FORMAT_NV12;
    constexpr DXGI_FORMAT kYuy2 = DXGI_FORMAT_YUY2;
    constexpr DXGI_FORMAT kRgb = DXGI_FORMAT_B8G8R8A8_UNORM;
    constexpr UINT kIn = D3D11_VIDEO_PROCESSOR_FORMAT_SUPPORT_INPUT;
    constexpr UINT kOut = D3D11_VIDEO_PROCESSOR_FORMAT_SUPPORT_OUTPUT;
    // The input format needs the input flag and the output format the output flag. With a YUY2
    // output, B8G8R8A8 must in addition be supported in both roles; the last two cases each take
    // one of them away.
    const struct
    {
        DXGI_FORMAT output;
        std::map<DXGI_FORMAT, UINT> support;
        bool bAccepted;
    } cases[] = {
        {kRgb, {{kNv12, kIn}, {kRgb, kOut}}, true},
        {kRgb, {{kNv12, kOut}, {kRgb, kOut}}, false},
        {kRgb, {{kNv12, kIn}, {kRgb, kIn}}, false},
        {kYuy2, {{kNv12, kIn}, {kYuy2, kOut}, {kRgb, kIn | kOut}}, true},
        {kYuy2, {{kNv12, kIn}, {kYuy2, kOut}, {kRgb, kIn}}, false},
        {kYuy2, {{kNv12, kIn}, {kYuy2, kOut}, {kRgb, kOut}}, false},
    };
    const DXGISurfaceDesc input = {kNv12, 64, 48};
    for (const auto& c : cases)
    {
        FakeVideoDevice device;
        device.enumerator.support = c.support;
        const DXGISurfaceDesc output = {c.output, 32, 24};
        EXPECT_EQ(CheckVideoProcessorFormats(device, &input, &output), c.bAccepted ? S_OK : VFW_E_TYPE_NOT_ACCEPTED)
            << "case " << &c - cases;
        // Holds for refused cases as well, since the enumerator has to exist before formats can be
        // checked. Sizes come from the two descriptions, and the frame rate is the same on both
        // sides.
        const auto rate = FieldsAre(30000, 1001);
        EXPECT_THAT(device.content, FieldsAre(1, rate, 64, 48, rate, 32, 24, 0));
    }
    EXPECT_EQ(CheckVideoProcessorFormats(nullptr, &input, &input), E_NOINTERFACE);
}

TEST(VideoProcessor, FindsTheFirstConversionThatBobs)
{
    FakeEnumerator enumerator;
    // Starts at 9 to show that the index is written even when the search fails: it is then 0, so
    // only the result tells failure from a match at 0.
    UINT32 index = 9;
    enumerator.conversions = {0x1, 0x4};
    EXPECT_EQ(FindBobRateConversionIndex(&index, enumerator), E_FAIL);
    EXPECT_EQ(index, 0u);
    // Bob is the flag 0x2. The entry 0x3 at index 2 contains it beside another flag and wins over
    // the exact 0x2 after it.
    enumerator.conversions = {0x1, 0x4, 0x3, 0x2};
    EXPECT_EQ(FindBobRateConversionIndex(&index, enumerator), S_OK);
    EXPECT_EQ(index, 2u);
}

// Black and white, then two rather red pixels; and in the second row the same the other way round.
const BYTE kYuy2[] = {16, 128, 235, 128, 100, 100, 120, 200, 100, 100, 120, 200, 16, 128, 235, 128};

TEST(PixelConverters, FixedPointStaysWithinTheWidth)
{
    const Pixels whole = {0xFF000000, 0xFFFFFFFF, 0xFFD53229, 0xFFEC4941,
                          0xFFD53229, 0xFFEC4941, 0xFF000000, 0xFFFFFFFF};
    // Odd widths end in the middle of a pair of pixels that share their chroma. For width 3,
    // pixels 3 and 7 must stay 9.
    for (UINT32 width = 1; width <= 4; ++width)
    {
        Pixels pixels(8, 9);
        // A target height of 1 does not match the source height of 2, so nothing at all may be
        // written.
        ConvertYUY2ToRGB32(kYuy2, width, 2, 8, BytesOf(pixels), width, 1, 16);
        ASSERT_THAT(pixels, testing::Each(9));
        ConvertYUY2ToRGB32(kYuy2, width, 2, 8, BytesOf(pixels), width, 2, 16);
        for (size_t i = 0; i < pixels.size(); ++i)
            EXPECT_EQ(pixels[i], i % 4 < width ? whole[i] : 9) << "width " << width << ", pixel " << i;
    }
}

TEST(PixelConverters, FixedPointReadsNoChromaBeyondAnUnpaddedRow)
{
    // The V value of the third pixel would be byte 7, but the row ends after 6 bytes. Using the 0
    // that lies there would tint the pixel; it has to come out white.
    const BYTE row[] = {16, 128, 16, 128, 235, 128, 0, 0};
    Pixels pixels(3);
    ConvertYUY2ToRGB32(row, 3, 1, 6, BytesOf(pixels), 3, 1, 12);
    EXPECT_EQ(pixels[2], 0xFFFFFFFF);
}

TEST(PixelConverters, FloatingPointUsesTheChosenMatrix)
{
    // This converter handles whole pairs, so with width 3 the third pixel of each row stays 9. It
    // leaves the top byte 0 and drops fractions: a red of about 212.7 becomes 0xD4, where fixed
    // point rounds it to 0xD5. The matrix changes the reds but not black and white.
    Pixels pixels(6, 9);
    ConvertYUY2ToBGRX(FALSE, kYuy2, BytesOf(pixels), 3, 2, 8, 12);
    EXPECT_THAT(pixels, ElementsAre(0, 0xFFFFFF, 9, 0xD43229, 0xEC4940, 9));
    ConvertYUY2ToBGRX(TRUE, kYuy2, BytesOf(pixels), 3, 2, 8, 12);
    EXPECT_THAT(pixels, ElementsAre(0, 0xFFFFFF, 9, 0xE24126, 0xFA583D, 9));
}

TEST(PixelConverters, UnpackTenBits)
{
    // Red is in the lowest ten bits and alpha in the top two. Colours lose their two low bits,
    // 0x043 >> 2 = 0x10, and alpha 1 of 3 becomes 0x55. The source stride of 8 bytes makes the 9
    // padding.
    Pixels packed = {0xC00003FF, 9, 1u << 30 | 0x0C3 << 20 | 0x083 << 10 | 0x043};
    Pixels pixels(2);
    UnpackR10G10B10A2ToBGRA(BytesOf(packed), BytesOf(pixels), 1, 2, 8, 4);
    EXPECT_THAT(pixels, ElementsAre(0xFFFF0000, 0x55102030));
}

TEST(FrameDisplay, BitmapsAndTheScreenShowTheFirstRowOnTop)
{
    const HDC hdcScreen = GetDC(nullptr);
    const auto column = [](HDC hdc) { return std::pair(GetPixel(hdc, 0, 0), GetPixel(hdc, 0, 1)); };
    // The last argument chooses the layout: 8 bits per colour with red on top, or ten bits with
    // red lowest. GetPixel reads back from the real screen, so the test needs a desktop.
    BlitToScreen(Pixels{0xFF0000, 0x0000FF}.data(), 1, 2, false);
    EXPECT_THAT(column(hdcScreen), FieldsAre(RGB(255, 0, 0), RGB(0, 0, 255)));
    BlitToScreen(Pixels{0x3FF << 10, 0x3FF}.data(), 1, 2, true);
    EXPECT_THAT(column(hdcScreen), FieldsAre(RGB(0, 255, 0), RGB(255, 0, 0)));
    ReleaseDC(nullptr, hdcScreen);

    HBITMAP hBitmap = nullptr;
    void* pBits = nullptr;
    EXPECT_FALSE(CreateTopDownDIB32(0, 2, &hBitmap, &pBits));
    ASSERT_TRUE(CreateTopDownDIB32(1, 2, &hBitmap, &pBits));
    *static_cast<UINT32*>(pBits) = 0xFFFFFF;
    const HDC hdcMemory = CreateCompatibleDC(nullptr);
    SelectObject(hdcMemory, hBitmap);
    // Only the first pixel was written; the second is 0 because a new DIB section is zeroed.
    EXPECT_THAT(column(hdcMemory), FieldsAre(RGB(255, 255, 255), 0));
    // The context goes first, because a bitmap that is still selected into one cannot be deleted.
    DeleteDC(hdcMemory);
    DeleteObject(hBitmap);
}

TEST(GfxkitLoader, LoadsTheLibraryWhenAskedAndLetsGoOfIt)
{
    // The library cannot be found yet, and the query then gives 0.
    EXPECT_EQ(CGfxkitLoader().GetItem42(), 0u);

    wchar_t wszProgram[MAX_PATH] = {};
    GetModuleFileNameW(nullptr, wszProgram, MAX_PATH);
    SetDllDirectoryW(std::filesystem::path(wszProgram).replace_filename(L"gfxkit").c_str());
    {
        // Creating the loader loads nothing; the first query does. The fake adds 1000 per query
        // that reaches it, so a repeated 1042 means that item 42 was remembered, and 2007 that
        // item 7 was only the second real query.
        CGfxkitLoader loader;
        EXPECT_FALSE(GetModuleHandleW(L"Gfxkit.dll"));
        EXPECT_EQ(loader.GetItem42(), 1042u);
        EXPECT_EQ(loader.GetItem42(), 1042u);
        EXPECT_EQ(loader.QueryItem(7), 2007u);
    }
    SetDllDirectoryW(nullptr);
    // The library's own variables vanish when it is unloaded, so it reports its release through
    // the environment of the process.
    EXPECT_NE(GetEnvironmentVariableW(L"GFXKIT_RELEASED", nullptr, 0), 0u);
    EXPECT_FALSE(GetModuleHandleW(L"Gfxkit.dll"));
}

} // namespace
