#pragma once

#include "backspin.h"

#include <memory>
#include <string>

class NOX_ColorSpace;

// May be empty. Whatever makes a description answers an empty holder when memory runs out.
using ColorSpaceHolder = std::unique_ptr<NOX_ColorSpace>;

// A colour record that owns its extension data. It takes no lock.
class NOX_ColorSpace
{
public:
    NOX_ColorSpace() = default;
    NOX_ColorSpace(NOX_ExtensionKind kind, UINT32 extensionSize);

    virtual ColorSpaceHolder Clone() const;
    virtual ~NOX_ColorSpace() = default;

    // The mastering display, which only an HDR10 description has.
    virtual NOX_Primaries GetMasteringPrimaries() const { return {}; }
    virtual NOX_Chromaticity GetRed() const { return {}; }
    virtual NOX_Chromaticity GetGreen() const { return {}; }
    virtual NOX_Chromaticity GetBlue() const { return {}; }
    virtual NOX_Chromaticity GetWhitePoint() const { return {}; }
    virtual float GetMaxLuminance() const { return 0; }
    virtual float GetMinLuminance() const { return 0; }
    virtual void SetMasteringPrimaries(NOX_Primaries) {}
    virtual void SetRed(NOX_Chromaticity) {}
    virtual void SetGreen(NOX_Chromaticity) {}
    virtual void SetBlue(NOX_Chromaticity) {}
    virtual void SetWhitePoint(NOX_Chromaticity) {}
    virtual void SetMinLuminance(float) {}
    virtual void SetMaxLuminance(float) {}

    virtual bool IsHDR() const;

    // Several lines, and one line. The tag may be NULL.
    virtual std::wstring Describe() const;
    virtual std::wstring DescribeShort(const wchar_t* wszTag) const;

    NOX_BitDepth GetBitDepth() const { return m_desc.bitDepth; }
    NOX_PixelFormat GetFormat() const { return m_desc.format; }
    NOX_Range GetRange() const { return m_desc.range; }
    NOX_Matrix GetMatrix() const { return m_desc.matrix; }
    NOX_Transfer GetTransfer() const { return m_desc.transfer; }
    NOX_Primaries GetPrimaries() const { return m_desc.primaries; }
    NOX_ExtensionKind GetExtensionKind() const { return m_desc.extension.kind; }

    void SetBitDepth(NOX_BitDepth bitDepth) { m_desc.bitDepth = bitDepth; }
    void SetFormat(NOX_PixelFormat format) { m_desc.format = format; }
    void SetRange(NOX_Range range) { m_desc.range = range; }
    void SetMatrix(NOX_Matrix matrix) { m_desc.matrix = matrix; }
    void SetTransfer(NOX_Transfer transfer) { m_desc.transfer = transfer; }
    void SetPrimaries(NOX_Primaries primaries) { m_desc.primaries = primaries; }

    // Takes over a record, by the rule of CopyColorSpaceDesc.
    bool CopyDesc(const NOX_ColorSpaceDesc* pDesc);

    // Without pDesc, answers the extension kind in *pKind. Otherwise fills a record that the caller has prepared, like
    // *pKind, for that kind.
    HRESULT GetDesc(NOX_ColorSpaceDesc* pDesc, NOX_ExtensionKind* pKind) const;

    // What outside filters are given. Valid while this object lives.
    const NOX_ColorSpaceDesc* GetDescPtr() const { return &m_desc; }

    // Compares primaries, transfer function and matrix.
    bool IsSameColorimetry(const NOX_ColorSpace* pOther) const;

    bool IsBT2020SDR() const;

protected:
    // Fills a new object of the same class, when there is one.
    ColorSpaceHolder CopyInto(ColorSpaceHolder pCopy) const;

private:
    NOX_ColorSpaceDesc m_desc;
    std::unique_ptr<BYTE[]> m_pExtension;
};

// Copies the fields that both records have, the size among them, and the extension data when both have some. The
// target keeps its own extension block. False, and no change, when the extensions differ in kind or size.
bool CopyColorSpaceDesc(NOX_ColorSpaceDesc* pTarget, const NOX_ColorSpaceDesc* pSource);

// Empty for an unknown kind, and for a record that is NULL or whose extension has the wrong size.
ColorSpaceHolder CreateColorSpace(NOX_ExtensionKind kind);
ColorSpaceHolder CreateColorSpaceFromDesc(const NOX_ColorSpaceDesc* pDesc);

// A rejected record is E_INVALIDARG and leaves the holder empty.
HRESULT SetColorSpaceFromDesc(ColorSpaceHolder& holder, const NOX_ColorSpaceDesc* pDesc);

// E_POINTER for an empty holder.
HRESULT GetColorSpaceDesc(const ColorSpaceHolder& holder, NOX_ColorSpaceDesc* pDesc, NOX_ExtensionKind* pKind);

// False when either is NULL.
bool IsSameColorimetry(const NOX_ColorSpace* pA, const NOX_ColorSpace* pB);

ColorSpaceHolder CreateColorSpaceYUY2BT601();
ColorSpaceHolder CreateColorSpaceYUY2BT709();
ColorSpaceHolder CreateColorSpaceP010HLG();
ColorSpaceHolder CreateColorSpaceP010PQ();
ColorSpaceHolder CreateColorSpaceRGBA16BT2020();
