// The types that the output pin offers, accepts and adopts.
#include "graph/enumeration.h"
#include "tests/filter/filter_fixture.h"
#include "tests/support/gpu_device.h"
#include "tests/support/media_types.h"

using namespace testing;

namespace
{

// Without a file the picture is 352 by 240.
class Types : public FilterTest
{
protected:
    // Writes the decoded format straight into the filter's engine, so a test can choose it without
    // opening a file.
    void SetCode(EngineFormatCode code) { Inside::EngineOf(pFilter).SetVideoFormatCode(code); }

    // Affects the offered list as well as the output: with a device manager set, ten bits leave a
    // single A2B10G10R10 entry.
    void AskForTenBits()
    {
        NOX_ColorSpaceDesc desc;
        desc.bitDepth = NOX_BitDepth::Bits10;
        EXPECT_EQ(pFilter->SetOutputColorSpace(&desc), S_OK);
    }

    // Each as "format-size bits compression height", all of the given subtype and accepted by the pin itself.
    std::vector<std::string> Offered(REFGUID subtype)
    {
        std::vector<std::string> list;
        for (const CMediaType& type : PreferredTypesOf(Pin()))
        {
            const BITMAPINFOHEADER bitmap = ReadVideoFormat(type).value().bitmap;
            EXPECT_EQ(type.subtype, subtype);
            EXPECT_EQ(Pin()->QueryAccept(&type), S_OK);
            // Multiplying before dividing keeps the 12-bit case exact: 352 * 240 * 12 / 8 is
            // 126720 bytes. The height counts as positive here even where biHeight is -240.
            EXPECT_EQ(type.lSampleSize, 352u * 240 * bitmap.biBitCount / 8);
            EXPECT_EQ(bitmap.biSizeImage, type.lSampleSize);
            // A FourCC keeps its first character in the lowest byte, so its bytes in memory
            // already read as text. The length is given because no terminator follows. A
            // compression of 0 would yield four null characters, hence the "rgb" below.
            const std::string fourcc(reinterpret_cast<const char*>(&bitmap.biCompression), 4);
            list.push_back(std::to_string(type.cbFormat) + " " + std::to_string(bitmap.biBitCount) + " " +
                           (bitmap.biCompression ? fourcc : "rgb") + " " + std::to_string(bitmap.biHeight));
        }
        return list;
    }
};

// Source and target rectangle are set alike. By default both are empty, which leaves the picture
// size to width and height. The compression is combined with what VideoType wrote, so the default
// BI_RGB, being 0, changes nothing.
CMediaType Proposal(REFGUID subtype, LONG width, LONG height, RECT target = {}, DWORD dwCompression = BI_RGB)
{
    CMediaType type = VideoType(subtype, width, height);
    auto* const pHeader = FormatBlockAs<VIDEOINFOHEADER>(type);
    pHeader->rcSource = pHeader->rcTarget = target;
    pHeader->bmiHeader.biCompression |= dwCompression;
    return type;
}

// The sizes 112 and 88 are those of VIDEOINFOHEADER2 and VIDEOINFOHEADER, in the order the pin has
// to offer them. A positive height means bottom-up, a negative one top-down: RGB24 is offered both
// ways, each RGB32 code just its own way.
TEST_F(Types, TheVideoListFollowsTheDecodedFormat)
{
    // No code has been set yet, so the list is empty and the subtype passed here is not compared
    // with anything.
    EXPECT_THAT(Offered(GUID_NULL), IsEmpty());
    SetCode(EngineFormatCode::Yuy2);
    EXPECT_THAT(Offered(MEDIASUBTYPE_YUY2), ElementsAre("112 16 YUY2 240", "88 16 YUY2 240"));
    SetCode(EngineFormatCode::Yv12);
    EXPECT_THAT(Offered(MEDIASUBTYPE_YV12), ElementsAre("112 12 YV12 240", "88 12 YV12 240"));
    SetCode(EngineFormatCode::Rgb24);
    EXPECT_THAT(Offered(MEDIASUBTYPE_RGB24),
                ElementsAre("112 24 rgb 240", "112 24 rgb -240", "88 24 rgb 240", "88 24 rgb -240"));
    SetCode(EngineFormatCode::Rgb32TopDown);
    EXPECT_THAT(Offered(MEDIASUBTYPE_RGB32), ElementsAre("112 32 rgb -240", "88 32 rgb -240"));
    SetCode(EngineFormatCode::Rgb32BottomUp);
    EXPECT_THAT(Offered(MEDIASUBTYPE_RGB32), ElementsAre("112 32 rgb 240", "88 32 rgb 240"));

    // A device manager changes the compression of the larger header alone; the 88-byte entry stays
    // as it was.
    ASSERT_EQ(pFilter->SetDeviceManager(GpuDevice().pManager), S_OK);
    EXPECT_THAT(Offered(MEDIASUBTYPE_RGB32), ElementsAre("112 32 dxva 240", "88 32 rgb 240"));
    // The code is still Rgb32BottomUp, yet ten bits replace the whole list by one entry and make
    // the pin refuse the RGB32 type it took before.
    AskForTenBits();
    EXPECT_THAT(Offered(MEDIASUBTYPE_A2B10G10R10), ElementsAre("112 32 dxva 240"));
    const CMediaType rgb32 = Proposal(MEDIASUBTYPE_RGB32, 352, 240);
    EXPECT_EQ(Pin()->CheckMediaType(&rgb32), VFW_E_TYPE_NOT_ACCEPTED);
}

// The rate counts hundredths of a frame per second and tFrame units of 100 ns, so 1,000,000,000 /
// 2997 gives 333667 and 1,000,000,000 / 2500 gives 400000. A rate of 0 has to give a frame time of
// 0. An aspect with a zero in it, such as 16 by 0, is replaced by the picture size. The flags of
// the two field orders differ by 0x4, which is AMINTERLACE_Field1First.
TEST(VideoHeader, CarriesRateAspectAndFieldOrder)
{
    const OutputForm& form = OutputFormsOf(EngineFormatCode::Yuy2).front();
    const auto make = [&](const EngineVideoFormat& video)
    {
        CMediaType type;
        EXPECT_EQ(MakeVideoInfo2Type(type, form, video, false), S_OK);
        const VideoFormat format = ReadVideoFormat(type).value();
        // The third value is expected to be 0 throughout: the picture size goes into the source
        // rectangle while the target stays empty.
        return std::vector<INT64>{format.source.right, format.source.bottom, format.target.right,    format.tFrame,
                                  format.dwAspectX,    format.dwAspectY,     format.dwInterlaceFlags};
    };
    EXPECT_THAT(make({720, 480, 16, 9, 2997, FieldLayout::Field1First}), ElementsAre(720, 480, 0, 333667, 16, 9, 0x85));
    EXPECT_THAT(make({720, 576, 16, 0, 2500, FieldLayout::Field2First}),
                ElementsAre(720, 576, 0, 400000, 720, 576, 0x81));
    EXPECT_THAT(make({64, 32, 0, 0, 0, FieldLayout::Progressive}), ElementsAre(64, 32, 0, 0, 64, 32, 0));
}

// With empty rectangles the full width and height are the picture, so 384 by 240 fails against 352
// by 240, while 384 by -256 passes because its rectangle marks the decoded part. A rectangle can't
// make up for a buffer that is too small, as 320 wide or 200 high shows. For RGB32 the sign of the
// height need not match the code, and BI_BITFIELDS is fine; for RGB24 it is not.
TEST_F(Types, AVideoProposalHasToHoldTheDecodedPicture)
{
    constexpr RECT kPicture = {0, 0, 352, 240};
    // notVideo is copied before the cut, so each of the two types has one defect. The cut lowers
    // just the stated length; the block itself stays as allocated.
    CMediaType cutShort = Proposal(MEDIASUBTYPE_RGB32, 352, 240), notVideo = cutShort;
    --cutShort.cbFormat;
    notVideo.majortype = MEDIATYPE_Audio;

    using enum EngineFormatCode;
    const std::tuple<EngineFormatCode, CMediaType, bool> cases[] = {
        {Rgb32TopDown, Proposal(MEDIASUBTYPE_RGB32, 352, 240, {}, BI_BITFIELDS), true},
        {Rgb32TopDown, Proposal(MEDIASUBTYPE_RGB32, 384, -256, kPicture), true},
        {Rgb32TopDown, Proposal(MEDIASUBTYPE_RGB32, 384, 240), false},
        {Rgb32TopDown, Proposal(MEDIASUBTYPE_RGB32, 320, 240, kPicture), false},
        {Rgb32TopDown, Proposal(MEDIASUBTYPE_RGB32, 352, 200, kPicture), false},
        {Rgb32TopDown, Proposal(MEDIASUBTYPE_YUY2, 352, 240), false},
        {Rgb32TopDown, cutShort, false},
        {Rgb32TopDown, notVideo, false},
        {Rgb32TopDown, BareType(MEDIATYPE_Video, MEDIASUBTYPE_RGB32), false},
        {Yuy2, Proposal(MEDIASUBTYPE_RGB32, 352, 240), false},
        {Rgb24, Proposal(MEDIASUBTYPE_RGB24, 352, 240, {}, BI_BITFIELDS), false},
    };
    for (const auto& test : cases)
    {
        const auto& [code, type, bAccepted] = test;
        // Acceptance depends on the engine's current code, so each row sets its own before the
        // check.
        SetCode(code);
        EXPECT_EQ(Pin()->CheckMediaType(&type), bAccepted ? S_OK : VFW_E_TYPE_NOT_ACCEPTED) << &test - cases;
    }
}

// The size comes from the rectangle if there is one, the stride from the full width: 1000 by 480
// within a width of 1024 gives 1024 * 4 = 4096. The reported height loses its sign, and the
// direction lives on in the code: 1 against 2 for RGB32, 3 against 4 for RGB24. The YV12 stride is
// that of the luma plane, one byte per pixel.
TEST_F(Types, AnAdoptedTypeGivesSizeStrideAndCode)
{
    const auto adopt = [&](const CMediaType& type)
    {
        EXPECT_EQ(pFilter->SetVideoMediaType(&type), S_OK);
        const OutputVideoDesc desc = pFilter->GetOutputVideoDesc();
        return std::vector<UINT32>{desc.width, desc.height, desc.stride, static_cast<UINT32>(desc.code)};
    };
    EXPECT_THAT(adopt(Proposal(MEDIASUBTYPE_RGB32, 1024, -512, {0, 0, 1000, 480})), ElementsAre(1000, 480, 4096, 1));
    EXPECT_THAT(adopt(Proposal(MEDIASUBTYPE_RGB32, 8, 6)), ElementsAre(8, 6, 32, 2));
    EXPECT_THAT(adopt(Proposal(MEDIASUBTYPE_RGB24, 8, -6)), ElementsAre(8, 6, 24, 3));
    EXPECT_THAT(adopt(Proposal(MEDIASUBTYPE_RGB24, 8, 6)), ElementsAre(8, 6, 24, 4));
    EXPECT_THAT(adopt(Proposal(MEDIASUBTYPE_YUY2, 8, 6)), ElementsAre(8, 6, 16, 5));
    EXPECT_THAT(adopt(Proposal(MEDIASUBTYPE_YV12, 8, 6)), ElementsAre(8, 6, 8, 6));
    EXPECT_THAT(adopt(Proposal(MEDIASUBTYPE_A2B10G10R10, 8, 6)), ElementsAre(8, 6, 32, 7));

    CMediaType cutShort = Proposal(MEDIASUBTYPE_RGB32, 8, 6);
    --cutShort.cbFormat;
    // The same defect makes CheckMediaType answer VFW_E_TYPE_NOT_ACCEPTED, so callers can't rely
    // on one error code for both.
    EXPECT_EQ(pFilter->SetVideoMediaType(&cutShort), E_FAIL);
}

// Goes through three stages: E_POINTER after opening but before the first call of Pin(), E_FAIL
// while the pin is unconnected, and real values once it is connected.
TEST_F(Types, TheConnectionIsReadBack)
{
    UINT32 info[6] = {};
    const auto read = [&]
    { return pFilter->GetOutputVideoInfo(info, info + 1, info + 2, info + 3, info + 4, info + 5); };
    ASSERT_EQ(Open(kRawClip), S_OK);
    EXPECT_EQ(read(), E_POINTER);
    ASSERT_TRUE(Pin());
    EXPECT_EQ(read(), E_FAIL);

    CMediaType type = VideoType(MEDIASUBTYPE_YUY2, 128, 64, 333'667, true);
    auto& header = *FormatBlockAs<VIDEOINFOHEADER2>(type);
    header.rcTarget = {0, 0, 96, 48};
    header.dwPictAspectRatioX = 16;
    header.dwPictAspectRatioY = 9;
    header.dwInterlaceFlags = AMINTERLACE_IsInterlaced;
    ASSERT_EQ(pGraph->ConnectDirect(Pin(), pRenderer->Input(), &type), S_OK);
    EXPECT_EQ(read(), S_OK);
    // 96 by 48 is the target rectangle, not the 128 by 64 buffer, and 16 by 9 comes from the
    // header, as the size alone would give 2 by 1. The frame time turns back into a rate:
    // 1,000,000,000 / 333667 is 2997.
    EXPECT_THAT(info, ElementsAre(96, 48, 16, 9, 2997, 2));
}

// One or two channels at up to 48000 Hz get the plain 18-byte header, and the other rows the
// 40-byte extensible one. A nonzero mask has one bit per channel, so 0x13F goes with seven. Mono,
// three and nine channels get 0, which assigns no speakers.
TEST(AudioHeader, IsExtensibleBeyond48kHzStereo)
{
    constexpr int kPlain = -1;
    const std::tuple<UINT32, UINT32, int> cases[] = {
        {2, 48000, kPlain}, {1, 8000, kPlain}, {2, 96000, 0x3},   {1, 48001, 0},     {3, 44100, 0},
        {4, 44100, 0x33},   {6, 44100, 0x3F},  {7, 44100, 0x13F}, {8, 44100, 0x63F}, {9, 44100, 0}};
    for (const auto& [channels, rate, mask] : cases)
    {
        SCOPED_TRACE(std::to_string(channels) + " at " + std::to_string(rate));
        CMediaType type;
        ASSERT_EQ(MakePcmType(type, {.channels = channels, .samplesPerSecond = rate, .bitsPerSample = 24}), S_OK);
        ASSERT_EQ(type.cbFormat, mask == kPlain ? 18u : 40u);
        EXPECT_EQ(type.subtype, MEDIASUBTYPE_PCM);

        const WAVEFORMATEX wave = *FormatBlockAs<WAVEFORMATEX>(type);
        EXPECT_EQ(wave.wFormatTag, mask == kPlain ? WAVE_FORMAT_PCM : WAVE_FORMAT_EXTENSIBLE);
        // 24 bits are 3 bytes per channel: six channels at 44100 Hz make blocks of 18 bytes and
        // 793800 bytes per second.
        EXPECT_EQ(wave.nBlockAlign, 3 * channels);
        EXPECT_EQ(wave.nAvgBytesPerSec, 3 * channels * rate);
        // For a plain header this pointer has to be null, as kPlain is not a mask to compare with.
        if (const auto* p = FormatBlockAs<WAVEFORMATEXTENSIBLE>(type))
        {
            // The structure is packed, so the braces make an aligned copy that the macro can bind
            // a reference to.
            EXPECT_EQ(DWORD{p->dwChannelMask}, static_cast<DWORD>(mask));
            EXPECT_TRUE(p->Samples.wValidBitsPerSample == 24 && p->SubFormat == MEDIASUBTYPE_PCM);
        }
    }
}

// The stream kind is switched before the clip is opened. Channels, rate and sample size must each
// match the clip, which is mono, 22050 Hz and 8 bits.
TEST_F(Types, OnlyTheDecodedSoundFormatIsAccepted)
{
    ASSERT_EQ(pFilter->SetStreamKind(FALSE), S_OK);
    ASSERT_EQ(Open(kEightBitClip), S_OK);
    CMediaType cutShort = PcmType(1, 22050, 8), floats = cutShort;
    // One byte less than the 18 of a WAVEFORMATEX.
    cutShort.cbFormat = 17;
    floats.subtype = MEDIASUBTYPE_IEEE_FLOAT;

    const std::pair<CMediaType, HRESULT> cases[] = {
        {PcmType(1, 22050, 8), S_OK},
        {PcmType(2, 22050, 8), VFW_E_TYPE_NOT_ACCEPTED},
        {PcmType(1, 44100, 8), VFW_E_TYPE_NOT_ACCEPTED},
        {PcmType(1, 22050, 16), VFW_E_TYPE_NOT_ACCEPTED},
        {cutShort, VFW_E_TYPE_NOT_ACCEPTED},
        {floats, E_INVALIDARG},
    };
    for (const auto& test : cases)
        EXPECT_EQ(Pin()->CheckMediaType(&test.first), test.second) << &test - cases;

    CMediaType type;
    EXPECT_EQ(Pin()->GetMediaType(-1, &type), E_INVALIDARG);
    // One type is offered, at index 0. The end of the list is a success code, so a caller that
    // tests just for failure would miss it.
    EXPECT_EQ(Pin()->GetMediaType(1, &type), VFW_S_NO_MORE_ITEMS);
}

} // namespace
