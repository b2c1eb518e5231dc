/*
 * Makes, copies, compares and describes colour records that may be shorter or longer than the
 * structure known here. A record's leading size field decides how much of it is read or written,
 * and the copies in and out of an object go through CopyRecord. New objects are made by extension
 * kind first and filled from the record second, so a mismatch in the extension shows up before any
 * field is taken over. Each object points its record at an extension block of its own.
 */
#include "colorspace/color_space.h"

#include "colorspace/color_space_hdr10.h"
#include "colorspace/color_texts.h"

#include <algorithm>
#include <cstring>

namespace
{

constexpr size_t kPrefixLimit = 40;

// A short record holds no pointer, and so need not be aligned for one.
size_t DeclaredSize(const void* pDesc)
{
    UINT32 size;
    std::memcpy(&size, pDesc, sizeof(size));
    return size;
}

// The bytes before the extension data pointer that make up whole fields of the record.
size_t WholeFieldBytes(const NOX_ColorSpaceDesc* pDesc)
{
    // Rounds down to whole 32-bit fields and stops before the pointer: a size of 15 gives 12
    // bytes, the size field and two more.
    constexpr size_t kPointerOffset = offsetof(NOX_ColorSpaceDesc, extension.pData);
    return std::min(DeclaredSize(pDesc), kPointerOffset) / sizeof(UINT32) * sizeof(UINT32);
}

// A record may really end where its size says.
NOX_ColorSpaceExt ExtensionOf(const NOX_ColorSpaceDesc* pDesc)
{
    NOX_ColorSpaceDesc whole;
    // The pointer is taken only from a record of full size, so part of one is never read. Fields
    // that the copy does not reach keep what the declaration above gave them.
    std::memcpy(static_cast<void*>(&whole), pDesc,
                DeclaredSize(pDesc) >= sizeof(whole) ? sizeof(whole) : WholeFieldBytes(pDesc));
    return whole.extension;
}

// The extensions come separately because an object has its own whatever size its record carries.
bool CopyRecord(NOX_ColorSpaceDesc* pTarget, const NOX_ColorSpaceExt& target, const NOX_ColorSpaceDesc* pSource,
                const NOX_ColorSpaceExt& source)
{
    if (target.kind != source.kind || target.size != source.size)
        return false;
    // Stopping at the extension keeps the target's own block and pointer. The size field is copied
    // as well, so the target's limit has to be worked out before the move. memmove allows both
    // records to be the same one.
    std::memmove(
        static_cast<void*>(pTarget), pSource,
        std::min({WholeFieldBytes(pTarget), WholeFieldBytes(pSource), offsetof(NOX_ColorSpaceDesc, extension)}));
    if (target.pData && source.pData)
        std::memmove(target.pData, source.pData, target.size);
    return true;
}

} // namespace

NOX_ColorSpace::NOX_ColorSpace(NOX_ExtensionKind kind, UINT32 extensionSize)
    : m_pExtension(extensionSize ? std::make_unique<BYTE[]>(extensionSize) : nullptr)
{
    // make_unique fills the block with zeros, so new extension data reads as 0 until something is
    // copied in. Without a size the pointer is null.
    m_desc.extension = {kind, extensionSize, m_pExtension.get()};
}

ColorSpaceHolder NOX_ColorSpace::Clone() const
{
    try
    {
        return CopyInto(std::make_unique<NOX_ColorSpace>(m_desc.extension.kind, m_desc.extension.size));
    }
    catch (const std::bad_alloc&)
    {
        return nullptr;
    }
}

ColorSpaceHolder NOX_ColorSpace::CopyInto(ColorSpaceHolder pCopy) const
{
    if (pCopy)
    {
        // This also copies the pointer to the source's block, so the next line must set it back to
        // the copy's own. That block must hold at least extension.size bytes, which both Clone
        // methods see to.
        pCopy->m_desc = m_desc;
        pCopy->m_desc.extension.pData = pCopy->m_pExtension.get();
        std::copy_n(m_pExtension.get(), m_desc.extension.size, pCopy->m_pExtension.get());
    }
    return pCopy;
}

bool NOX_ColorSpace::IsHDR() const
{
    return GetBitDepth() == NOX_BitDepth::Bits10 && GetPrimaries() == NOX_Primaries::BT2020 &&
           (GetMatrix() == NOX_Matrix::BT2020 || GetMatrix() == NOX_Matrix::BT709) &&
           (GetTransfer() == NOX_Transfer::PQ || GetTransfer() == NOX_Transfer::HLG);
}

bool NOX_ColorSpace::IsBT2020SDR() const
{
    return GetBitDepth() == NOX_BitDepth::Bits10 && GetPrimaries() == NOX_Primaries::BT2020 &&
           GetMatrix() == NOX_Matrix::BT2020 && GetTransfer() == NOX_Transfer::BT2020;
}

bool NOX_ColorSpace::IsSameColorimetry(const NOX_ColorSpace* pOther) const
{
    return pOther && GetPrimaries() == pOther->GetPrimaries() && GetTransfer() == pOther->GetTransfer() &&
           GetMatrix() == pOther->GetMatrix();
}

std::wstring NOX_ColorSpace::Describe() const
{
    return FormatLine(L"[Color Space Basic Information]\n") +
           FormatLine(L"- Format/Bits: %ls/%ls, Range: %ls\n", FormatToText(GetFormat()), BitDepthToText(GetBitDepth()),
                      RangeToText(GetRange())) +
           FormatLine(L"- Color Primaries: %ls, TransFunction: %ls, TransMatrix: %ls\n",
                      PrimariesToText(GetPrimaries()), TransferToText(GetTransfer()), MatrixToText(GetMatrix()));
}

std::wstring NOX_ColorSpace::DescribeShort(const wchar_t* wszTag) const
{
    // The tag is padded to 12 characters, which makes a prefix of 19. The cut at 39 leaves room
    // for a tag of 32; a longer one loses the closing bar.
    const std::wstring prefix =
        wszTag && *wszTag ? FormatLine(L"[Clr] %-12ls|", wszTag).substr(0, kPrefixLimit - 1) : std::wstring();
    return FormatLine(L"%ls%-5ls/%-2ls/%-6ls|Pri: %-10ls|YUV: %-6ls|Gamma: %-13ls", prefix.c_str(),
                      FormatToText(GetFormat()), BitDepthToText(GetBitDepth()), RangeToText(GetRange()),
                      PrimariesToText(GetPrimaries()), MatrixToText(GetMatrix()), TransferToText(GetTransfer()));
}

bool NOX_ColorSpace::CopyDesc(const NOX_ColorSpaceDesc* pDesc)
{
    return pDesc && CopyRecord(&m_desc, m_desc.extension, pDesc, ExtensionOf(pDesc));
}

HRESULT NOX_ColorSpace::GetDesc(NOX_ColorSpaceDesc* pDesc, NOX_ExtensionKind* pKind) const
{
    if (!pKind)
        return E_POINTER;
    if (!pDesc)
    {
        *pKind = GetExtensionKind();
        return S_OK;
    }

    const NOX_ColorSpaceExt extension = ExtensionOf(pDesc);
    // An object with extension data needs a buffer to put it in. This is tested before the kind,
    // so a missing buffer is E_POINTER even when *pKind is wrong as well.
    if (m_pExtension && !extension.pData)
        return E_POINTER;
    return *pKind == GetExtensionKind() && CopyRecord(pDesc, extension, &m_desc, m_desc.extension) ? S_OK
                                                                                                   : E_INVALIDARG;
}

bool CopyColorSpaceDesc(NOX_ColorSpaceDesc* pTarget, const NOX_ColorSpaceDesc* pSource)
{
    return pTarget && pSource && CopyRecord(pTarget, ExtensionOf(pTarget), pSource, ExtensionOf(pSource));
}

ColorSpaceHolder CreateColorSpace(NOX_ExtensionKind kind)
{
    try
    {
        if (kind == NOX_ExtensionKind::None)
            return std::make_unique<NOX_ColorSpace>();
        if (kind == NOX_ExtensionKind::HDR10)
            return std::make_unique<NOX_ColorSpaceHDR10>();
        return nullptr;
    }
    catch (const std::bad_alloc&)
    {
        return nullptr;
    }
}

ColorSpaceHolder CreateColorSpaceFromDesc(const NOX_ColorSpaceDesc* pDesc)
{
    ColorSpaceHolder pSpace = pDesc ? CreateColorSpace(ExtensionOf(pDesc).kind) : nullptr;
    // The object's extension size follows from the kind. A record that names HDR10 but gives
    // another size than that of NOX_HDR10Metadata is refused here, and the new object is dropped.
    if (pSpace && !pSpace->CopyDesc(pDesc))
        pSpace.reset();
    return pSpace;
}

HRESULT SetColorSpaceFromDesc(ColorSpaceHolder& holder, const NOX_ColorSpaceDesc* pDesc)
{
    // The old description is gone even when the new one fails. Lack of memory also ends as
    // E_INVALIDARG, since both leave the holder empty.
    holder = CreateColorSpaceFromDesc(pDesc);
    return holder ? S_OK : E_INVALIDARG;
}

HRESULT GetColorSpaceDesc(const ColorSpaceHolder& holder, NOX_ColorSpaceDesc* pDesc, NOX_ExtensionKind* pKind)
{
    return holder ? holder->GetDesc(pDesc, pKind) : E_POINTER;
}

bool IsSameColorimetry(const NOX_ColorSpace* pA, const NOX_ColorSpace* pB)
{
    return pA && pA->IsSameColorimetry(pB);
}
