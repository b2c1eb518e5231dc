/*
 * Tests the colour space object made from a plain NOX_ColorSpaceDesc record, whose declared size
 * tells how much of it exists. Records pass in through the creating and setting functions, which
 * check and copy them, and out again through the copying and getting functions. The tests cover
 * those size limits, ownership of the HDR10 metadata, the classification of colours and the exact
 * texts. Helpers treat a record as six numbers, so that values and positions can be compared
 * directly.
 */
#include "colorspace/color_space_hdr10.h"

#include "base/handles.h"
#include "colorspace/color_texts.h"

#include <gmock/gmock.h>

#include <array>
#include <cstring>

namespace
{

using testing::ElementsAre;
using testing::EndsWith;

// The order is red, green, blue and white point, then the minimum luminance before the maximum,
// the reverse of how the texts print them.
const NOX_HDR10Metadata kMastering = {
    NOX_Primaries::BT2020, {0.708f, 0.292f}, {0.170f, 0.797f}, {0.131f, 0.046f}, {0.3127f, 0.329f}, 0.005f, 1000};

// Bit depth, pixel format, range, matrix, transfer function and primaries.
using Fields = std::array<UINT32, 6>;

// The six numbers are copied in behind the 4-byte size, which also allows values that no
// enumerator names. With metadata, the extension declares 44 bytes: the primaries, eight
// coordinates and two luminances, 11 values of 4 bytes.
NOX_ColorSpaceDesc Record(const Fields& fields, NOX_HDR10Metadata* pMetadata = nullptr)
{
    NOX_ColorSpaceDesc desc;
    std::memcpy(reinterpret_cast<BYTE*>(&desc) + 4, fields.data(), sizeof(fields));
    if (pMetadata)
        desc.extension = {NOX_ExtensionKind::HDR10, 44, pMetadata};
    return desc;
}

ColorSpaceHolder Space(const Fields& fields, NOX_HDR10Metadata* pMetadata = nullptr)
{
    const NOX_ColorSpaceDesc desc = Record(fields, pMetadata);
    return CreateColorSpaceFromDesc(&desc);
}

// The inverse of Record: skips the size and reads the six fields as numbers.
Fields FieldsOf(const NOX_ColorSpaceDesc* pDesc)
{
    Fields fields;
    std::memcpy(fields.data(), reinterpret_cast<const BYTE*>(pDesc) + 4, sizeof(fields));
    return fields;
}

// A record that ends where memory ends: after its declared size, or after 48 bytes when it declares more.
class RecordAtPageEnd
{
public:
    RecordAtPageEnd(NOX_ColorSpaceDesc desc, UINT32 size)
    {
        desc.size = size;
        // A declared size can exceed the structure, so no more than the structure is copied while
        // the record still claims the larger size.
        const size_t bytes = std::min<size_t>(size, sizeof(desc));
        // Two pages are reserved but just the first is committed, so touching one byte beyond the
        // record faults at once.
        BYTE* const pPage = static_cast<BYTE*>(VirtualAlloc(m_pPages.get(), kPage, MEM_COMMIT, PAGE_READWRITE));
        // Places the record's last byte at the end of the page. With a size of 16 it starts at
        // offset 4096 - 16 = 4080.
        pDesc = static_cast<NOX_ColorSpaceDesc*>(std::memcpy(pPage + kPage - bytes, &desc, bytes));
    }

    // Points into the pages below, so it is valid as long as this object lives.
    NOX_ColorSpaceDesc* pDesc;

private:
    static constexpr size_t kPage = 4096;
    const VirtualMemory m_pPages = AllocateVirtualMemory(2 * kPage, MEM_RESERVE);
};

TEST(ColorRecord, IsReadOnlyAsFarAsItsSizeAndTheLayoutReach)
{
    // A size of 4 covers nothing but the size itself, and 16 leaves 12 bytes for three fields. The
    // fields that are not covered must read as 0. At 64 the reader has to stop at the 48 bytes it
    // knows.
    const std::pair<UINT32, Fields> cases[] = {
        {4, {}}, {16, {2, 1, 2}}, {32, {2, 1, 2, 3, 2, 5}}, {48, {2, 1, 2, 3, 2, 5}}, {64, {2, 1, 2, 3, 2, 5}}};
    for (const auto& [size, expected] : cases)
    {
        SCOPED_TRACE(size);
        const RecordAtPageEnd record(Record({2, 1, 2, 3, 2, 5}), size);
        ColorSpaceHolder pSpace;
        ASSERT_EQ(SetColorSpaceFromDesc(pSpace, record.pDesc), S_OK);
        EXPECT_EQ(FieldsOf(pSpace->GetDescPtr()), expected);
        // The declared size is kept as given, even where it is larger than the layout.
        EXPECT_EQ(pSpace->GetDescPtr()->size, size);
    }
}

TEST(ColorRecord, IsWrittenOnlyAsFarAsItsSizeAndTheLayoutReach)
{
    const RecordAtPageEnd source(Record({1, 2, 1, 2, 1, 4}), 64);
    const RecordAtPageEnd large({}, 64);
    // Eight bytes have room for the size and the bit depth. The target's own size limits the copy,
    // and one field more would run into the page that is not committed.
    const RecordAtPageEnd little({}, 8);
    ASSERT_TRUE(CopyColorSpaceDesc(large.pDesc, source.pDesc));
    EXPECT_THAT(FieldsOf(large.pDesc), ElementsAre(1, 2, 1, 2, 1, 4));
    ASSERT_TRUE(CopyColorSpaceDesc(little.pDesc, source.pDesc));
    EXPECT_EQ(little.pDesc->bitDepth, NOX_BitDepth::Bits8);
}

TEST(ColorRecord, WithoutAWholeDataPointerHasZeroMetadata)
{
    NOX_HDR10Metadata metadata = kMastering;
    NOX_ColorSpaceDesc desc = Record({}, &metadata);
    // The 48-byte record ends with its data pointer, so at 44 bytes only half of the pointer is
    // there and it must not be used.
    const RecordAtPageEnd cut(desc, 44);
    desc.extension.pData = nullptr;
    for (const NOX_ColorSpaceDesc* pDesc : {cut.pDesc, &desc})
    {
        const ColorSpaceHolder pSpace = CreateColorSpaceFromDesc(pDesc);
        ASSERT_TRUE(pSpace);
        // All six fields are 0, so it is the HDR10 extension alone that makes this HDR.
        EXPECT_TRUE(pSpace->IsHDR());
        EXPECT_EQ(pSpace->GetMaxLuminance(), 0);
    }
}

TEST(ColorRecord, ARejectedOneRemovesTheEarlierDescription)
{
    NOX_ColorSpaceDesc bad[3];
    // One case has an HDR10 block of 40 bytes instead of 44, one a size without a kind, and one an
    // unknown kind. The null pointer in the loop is the fourth.
    bad[0].extension = {NOX_ExtensionKind::HDR10, 40};
    bad[1].extension = {NOX_ExtensionKind::None, 44};
    bad[2].extension = {NOX_ExtensionKind{2}, 0};
    for (const NOX_ColorSpaceDesc* pDesc : std::initializer_list<NOX_ColorSpaceDesc*>{bad, bad + 1, bad + 2, nullptr})
    {
        // The holder starts out filled, to show that a rejected record empties it and leaves no
        // stale description behind.
        ColorSpaceHolder pSpace = CreateColorSpaceYUY2BT709();
        EXPECT_EQ(SetColorSpaceFromDesc(pSpace, pDesc), E_INVALIDARG);
        EXPECT_FALSE(pSpace);
    }
}

TEST(ColorRecord, IsHandedBackIntoOneThatWasPreparedForItsKind)
{
    NOX_HDR10Metadata metadata = kMastering;
    const ColorSpaceHolder pSpace = Space({2, 1, 2, 3, 2, 5}, &metadata);
    NOX_ExtensionKind kind = NOX_ExtensionKind::None;
    NOX_HDR10Metadata received;
    NOX_ColorSpaceDesc plain;
    NOX_ColorSpaceDesc prepared = Record({}, &received);
    EXPECT_EQ(GetColorSpaceDesc(nullptr, &prepared, &kind), E_POINTER);
    EXPECT_EQ(GetColorSpaceDesc(pSpace, &prepared, nullptr), E_POINTER);
    // The kind says what the caller has prepared for. None does not match a space that carries
    // HDR10 metadata.
    EXPECT_EQ(GetColorSpaceDesc(pSpace, &prepared, &kind), E_INVALIDARG);

    // Without a record the call just reports the kind, which the next calls then pass back.
    ASSERT_EQ(GetColorSpaceDesc(pSpace, nullptr, &kind), S_OK);
    // The kind is right now, but this record has no buffer for the metadata.
    EXPECT_EQ(GetColorSpaceDesc(pSpace, &plain, &kind), E_POINTER);
    ASSERT_EQ(GetColorSpaceDesc(pSpace, &prepared, &kind), S_OK);
    EXPECT_THAT(FieldsOf(&prepared), ElementsAre(2, 1, 2, 3, 2, 5));
    // The caller's buffer stays in place and is filled. The pointer to the space's own metadata is
    // not handed out.
    EXPECT_EQ(prepared.extension.pData, &received);
    EXPECT_EQ(std::memcmp(&received, &kMastering, sizeof(received)), 0);
}

TEST(ColorSpace, EachCopyHasItsOwnMetadata)
{
    NOX_HDR10Metadata metadata = kMastering;
    const ColorSpaceHolder pSpace = Space({}, &metadata);
    // Clearing the caller's block after creation must not reach the space, which is compared with
    // the original values at the end.
    metadata = {};
    const ColorSpaceHolder pClone = pSpace->Clone();
    EXPECT_EQ(pClone->Describe(), pSpace->Describe());

    pClone->SetMasteringPrimaries(NOX_Primaries{});
    pClone->SetRed({1, 2});
    pClone->SetGreen({3, 4});
    pClone->SetBlue({5, 6});
    pClone->SetWhitePoint({7, 8});
    pClone->SetMinLuminance(9);
    pClone->SetMaxLuminance(10);
    // Every setter wrote a different number, in memory order, so one that hits the wrong place or
    // spills over shows up. The leading 0 is the primaries value.
    const float expected[] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10};
    EXPECT_EQ(std::memcmp(pClone->GetDescPtr()->extension.pData, expected, sizeof(expected)), 0);
    EXPECT_EQ(std::memcmp(pSpace->GetDescPtr()->extension.pData, &kMastering, sizeof(kMastering)), 0);
}

TEST(ColorSpace, ACloneKeepsWhatWasSetBeyondAShortRecord)
{
    const RecordAtPageEnd record(Record({2, 1, 2}), 16);
    const ColorSpaceHolder pSpace = CreateColorSpaceFromDesc(record.pDesc);
    // The matrix is the fourth field and lies beyond the 16 bytes the record declared. The clone
    // has to copy what is stored, not just what the size covers.
    pSpace->SetMatrix(NOX_Matrix::BT709);
    EXPECT_THAT(FieldsOf(pSpace->Clone()->GetDescPtr()), ElementsAre(2, 1, 2, 2, 0, 0));
}

TEST(ColorSpace, TellsHdrFromWideGamut)
{
    // The first three rows are the positive ones, and each of the other six changes a single field
    // of the first or third row, which is enough to be neither. Matrix 2 passes in the second row
    // with transfer function 3, but not in the eighth with 4.
    const struct
    {
        Fields fields;
        bool bHdr;
        bool bWideSdr;
    } cases[] = {
        {{2, 0, 0, 3, 2, 5}, true, false},  {{2, 0, 0, 2, 3, 5}, true, false},  {{2, 0, 0, 3, 4, 5}, false, true},
        {{1, 0, 0, 3, 2, 5}, false, false}, {{2, 0, 0, 1, 2, 5}, false, false}, {{2, 0, 0, 3, 2, 4}, false, false},
        {{3, 0, 0, 3, 4, 5}, false, false}, {{2, 0, 0, 2, 4, 5}, false, false}, {{2, 0, 0, 3, 4, 6}, false, false},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(testing::PrintToString(c.fields));
        EXPECT_EQ(Space(c.fields)->IsHDR(), c.bHdr);
        EXPECT_EQ(Space(c.fields)->IsBT2020SDR(), c.bWideSdr);
    }
}

TEST(ColorSpace, ColorimetryIsMatrixTransferAndPrimaries)
{
    const Fields fields = {1, 1, 1, 1, 1, 1};
    for (size_t changed = 0; changed < fields.size(); ++changed)
    {
        Fields other = fields;
        ++other[changed];
        // Raising positions 0 to 2, which are bit depth, pixel format and range, leaves the
        // colorimetry equal. Positions 3 to 5 must make it differ.
        EXPECT_EQ(IsSameColorimetry(Space(fields).get(), Space(other).get()), changed < 3) << changed;
    }
}

TEST(ColorTexts, OneLine)
{
    // Columns are padded so that lines align, but long names such as R16G16B16A16 are not cut. In
    // the last row pixel format 9 and range 3 print as Undefined, while bit depth 0 and matrix 0
    // print as Unknown.
    const std::pair<ColorSpaceHolder, std::wstring> cases[] = {
        {CreateColorSpaceYUY2BT601(), L"YUY2 /8 /16-235|Pri: BT601 PAL |YUV: BT601 |Gamma: ITU-R BT.709 "},
        {CreateColorSpaceYUY2BT709(), L"YUY2 /8 /16-235|Pri: BT709     |YUV: BT709 |Gamma: ITU-R BT.709 "},
        {CreateColorSpaceP010HLG(), L"P010 /10/16-235|Pri: BT2020    |YUV: BT2020|Gamma: HLG          "},
        {CreateColorSpaceP010PQ(), L"P010 /10/16-235|Pri: BT2020    |YUV: BT2020|Gamma: PQ           "},
        {CreateColorSpaceRGBA16BT2020(), L"R16G16B16A16/16/Full  |Pri: BT2020    |YUV: BT2020|Gamma: Undefined    "},
        {Space({0, 9, 3, 0, 4, 6}), L"Undefined/Unknown/Undefined|Pri: DCI-P3    |YUV: Unknown|Gamma: ITU-R BT.2020"},
    };
    for (const auto& [pSpace, expected] : cases)
    {
        EXPECT_EQ(pSpace->DescribeShort(nullptr), expected);
        EXPECT_EQ(pSpace->DescribeShort(L""), expected);
        // A tag is put in front in a padded column of its own, and the rest of the line stays the
        // same. A null tag leaves the prefix off.
        EXPECT_EQ(pSpace->DescribeShort(L"in"), L"[Clr] in          |" + expected);
    }
}

TEST(ColorTexts, Hdr10)
{
    NOX_HDR10Metadata metadata = kMastering;
    const ColorSpaceHolder pSpace = Space({2, 6, 1, 2, 2, 3}, &metadata);
    EXPECT_EQ(pSpace->Describe(),
              L"[Color Space Basic Information]\n"
              L"- Format/Bits: R10G10B10A2/10, Range: Full\n"
              L"- Color Primaries: BT601 NTSC, TransFunction: PQ, TransMatrix: BT709\n"
              L"\n[HDR10 Metadata]\n"
              L"- Mastering Display Primaries: BT2020, Luminance: max(1000.000000) min(0.005000)\n"
              L"- R(0.708000, 0.292000) G(0.170000, 0.797000) B(0.131000, 0.046000) W(0.312700, 0.329000)\n");
    // The short form rounds to three decimals where the long one shows six, so the white point's
    // 0.3127 becomes 0.313. The metadata follows the usual columns.
    EXPECT_THAT(pSpace->DescribeShort(nullptr),
                EndsWith(L"PQ           |HDR10|MasPri:BT2020|Lum(max/min):1000.000/0.005"
                         L"|VP(R/G/B/W):0.708,0.292/0.170,0.797/0.131,0.046/0.313,0.329"));
}

TEST(ColorTexts, AreCutAtTheirLimits)
{
    const std::wstring tag(300, L'x');
    // The prefix stops after 39 characters, the 6 of its label and 33 of the tag. The closing bar
    // is cut off with the rest, but the description follows complete.
    EXPECT_THAT(CreateColorSpaceP010PQ()->DescribeShort(tag.c_str()),
                testing::StartsWith(std::wstring(L"[Clr] ").append(33, L'x').append(L"P010 ")));
    // A line of 300 characters comes back as its first 259.
    EXPECT_EQ(FormatLine(L"%ls", tag.c_str()), tag.substr(0, 259));
}

} // namespace
