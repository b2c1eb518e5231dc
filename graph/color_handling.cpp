// Whether the video branch has to convert colours, and the transform that does.
#include "graph/graph_building.h"
#include "graph/private_graph.h"
#include "outside/color_transform.h"
#include "outside/video_regulator.h"

namespace
{

// A NULL description gives false, so both callers can read through the pointer after their &&. Any
// range other than full or limited fails as well, even when all the rest matches.
bool Is10BitBT2020(const NOX_ColorSpace* pSpace, NOX_ExtensionKind kind)
{
    return pSpace && pSpace->GetExtensionKind() == kind && pSpace->GetMatrix() == NOX_Matrix::BT2020 &&
           pSpace->GetBitDepth() == NOX_BitDepth::Bits10 &&
           (pSpace->GetRange() == NOX_Range::Full || pSpace->GetRange() == NOX_Range::Limited);
}

// The transform is told of 10-bit video in a standard gamut as if it had 8 bits.
void DescribeInput(IVXVividhueTransform* pTransform, const NOX_ColorSpace& input)
{
    // Only the primaries decide what counts as a standard gamut here; matrix and transfer are not
    // looked at. 10-bit BT709 therefore takes the 8-bit route below, while 10-bit BT2020 and 8-bit
    // BT709 are described as they are.
    const NOX_Primaries primaries = input.GetPrimaries();
    const bool bStandardGamut = primaries == NOX_Primaries::BT601NTSC || primaries == NOX_Primaries::BT601PAL ||
                                primaries == NOX_Primaries::BT709;
    if (input.GetBitDepth() != NOX_BitDepth::Bits10 || !bStandardGamut)
    {
        (void)pTransform->SetInputColorSpace(input.GetDescPtr());
    }
    else if (const ColorSpaceHolder pClone = input.Clone())
    {
        // The depth is changed in a copy because the input belongs to the snapshot, where
        // IsInputHDR10 and ComputeColorConversionNeeded still read the real 10 bits.
        pClone->SetBitDepth(NOX_BitDepth::Bits8);
        (void)pTransform->SetInputColorSpace(pClone->GetDescPtr());
    }
}

bool IsTenBit(const NOX_ColorSpace* pSpace)
{
    return pSpace && pSpace->GetBitDepth() == NOX_BitDepth::Bits10;
}

// Both descriptions are present.
HRESULT DescribeConversion(IVXVividhueTransform* pTransform, const NOX_ColorSpace& input, const NOX_ColorSpace& output)
{
    // The result for the input is dropped, so the HRESULT returned tells only whether the output
    // was accepted.
    DescribeInput(pTransform, input);
    return pTransform->SetOutputColorSpace(output.GetDescPtr());
}

} // namespace

// Asks the current settings. The lock is held until the depth has been read, because get() hands
// out a bare pointer that does not keep the description alive.
bool CPrivateGraph::IsOutput10Bit() const
{
    CAutoLock lock(m_hostLock);
    return IsTenBit(m_settings.outputColorSpace.get());
}

// Unlike IsOutput10Bit this reads the snapshot, so the two can answer differently once the host
// has changed its settings.
bool CPrivateGraph::BuildsTenBitOutput() const
{
    return IsTenBit(Snapshot().pOutputColorSpace.get());
}

// HLG counts as well as PQ, but the description must carry the HDR10 extension and name BT2020
// twice, as matrix and as primaries.
bool CPrivateGraph::IsInputHDR10() const
{
    const NOX_ColorSpace* const pInput = Snapshot().pInputColorSpace.get();
    return Is10BitBT2020(pInput, NOX_ExtensionKind::HDR10) && pInput->GetPrimaries() == NOX_Primaries::BT2020 &&
           (pInput->GetTransfer() == NOX_Transfer::PQ || pInput->GetTransfer() == NOX_Transfer::HLG);
}

// It can never be true together with IsInputHDR10, since the two demand different extension kinds.
// PQ video without the extension satisfies neither. The primaries are not checked here.
bool CPrivateGraph::IsInputBT2020SDR() const
{
    const NOX_ColorSpace* const pInput = Snapshot().pInputColorSpace.get();
    return Is10BitBT2020(pInput, NOX_ExtensionKind::None) && pInput->GetTransfer() == NOX_Transfer::BT2020;
}

// True implies that both pointers are set, and ComputeColorConversionNeeded relies on that.
// Full-range input counts as needing conversion even when the colorimetry matches: full BT709 to
// BT709 gives true, limited BT709 to the same colorimetry gives false. RGB32 on both sides is
// settled before either test.
bool CPrivateGraph::ColorSpacesNeedConversion(const NOX_ColorSpace* pInput, const NOX_ColorSpace* pOutput)
{
    if (!pInput || !pOutput)
        return false;
    if (pInput->GetFormat() == NOX_PixelFormat::RGB32 && pOutput->GetFormat() == NOX_PixelFormat::RGB32)
        return false;
    return !IsSameColorimetry(pInput, pOutput) || pInput->GetRange() == NOX_Range::Full;
}

// Asks a regulator that is made for the purpose.
DWORD CPrivateGraph::RegulatorSupportsFullRange(DWORD mode) const
{
    // The class comes from the host's slot for the regulator. When it cannot be created, lacks the
    // interface or fails the query, the result is 0, which the caller takes as no support.
    CComPtr<IBaseFilter> pFilter;
    (void)pFilter.CoCreateInstance(m_settings.slots[FilterSlot::VideoRegulator], CLSCTX_INPROC);
    const auto pRegulator = QueryAs<IVideoRegulator9>(pFilter);
    DWORD value = 0;
    DWORD size = sizeof(value);
    return pRegulator && SUCCEEDED(pRegulator->GetFullRangeSupport(mode, &value, &size)) ? value : 0;
}

// Singles out the case where full range is the only thing that speaks for a conversion and the
// regulator can take it as it is. Hardware mode is asked about only when decoding on hardware is
// set and the output's resource manager has a device manager; otherwise the question is about
// software mode.
bool CPrivateGraph::RegulatorPassesFullRange(const NOX_ColorSpace* pInput, const NOX_ColorSpace* pOutput) const
{
    const bool bHardware = m_settings.dwHWDecoding && HasDXGIResManager();
    return pInput && pOutput &&
           RegulatorSupportsFullRange(bHardware ? RegulatorMode::Hardware : RegulatorMode::Software) &&
           pInput->GetRange() == NOX_Range::Full && IsSameColorimetry(pInput, pOutput);
}

// The tests run from cheap to costly, as the last one creates a filter. Take 8-bit full-range
// input whose colorimetry equals the output's: the first test asks for a conversion, keep8BitColor
// would cancel it, and without that setting a regulator with full-range support still cancels it.
bool CPrivateGraph::ComputeColorConversionNeeded() const
{
    const NOX_ColorSpace* const pInput = Snapshot().pInputColorSpace.get();
    const NOX_ColorSpace* const pOutput = Snapshot().pOutputColorSpace.get();
    if (!ColorSpacesNeedConversion(pInput, pOutput))
        return false;
    // This holds even when the colorimetry differs: with the setting on, 8-bit input is never
    // converted.
    if (pInput->GetBitDepth() == NOX_BitDepth::Bits8 && m_settings.properties.keep8BitColor)
        return false;
    return !RegulatorPassesFullRange(pInput, pOutput);
}

// Asks a transform that is made for the purpose. 0 when it does not answer.
DWORD CPrivateGraph::QueryColorTransformHW(bool bAskForD3D11, DWORD* pD3D11) const
{
    CComPtr<IBaseFilter> pFilter;
    (void)CreateFilter(CLSID_VXVividhueTransform, pFilter);

    // A conversion can be pending from an earlier file, whose descriptions the host has since removed.
    const auto pTransform = QueryAs<IVXVividhueTransform>(pFilter);
    // The conversion is described before the configuration is read, so the transform can answer
    // for these very colour spaces. Without both descriptions it is asked undescribed.
    const HostSnapshot& snapshot = Snapshot();
    if (pTransform && snapshot.pInputColorSpace && snapshot.pOutputColorSpace)
        (void)DescribeConversion(pTransform, *snapshot.pInputColorSpace, *snapshot.pOutputColorSpace);

    const auto pConfig = QueryAs<IVXVHXConfig>(pFilter);
    if (!pConfig)
        return 0;
    // One call answers one question. *pD3D11 is written only when D3D11 was asked about, and it
    // stays untouched if the filter has no configuration interface.
    const DWORD id = bAskForD3D11 ? ColorTransformConfig::PrefersD3D11 : ColorTransformConfig::PrefersHardware;
    DWORD answer = 0;
    DWORD size = sizeof(answer);
    // Set back to 0 because a failing call may already have written something.
    if (FAILED(pConfig->GetValue(id, &answer, &size)))
        answer = 0;
    if (bAskForD3D11)
        SetIfGiven(pD3D11, answer);
    return answer;
}

// Takes the pin where the video chain ends so far and, on success, replaces it with the
// transform's free video output, ready for the next filter. A failure before the connection is
// tried leaves pChainEnd as it was.
HRESULT CPrivateGraph::InsertColorTransform(CComPtr<IPin>& pChainEnd)
{
    const HostSnapshot& snapshot = Snapshot();
    if (!snapshot.pInputColorSpace || !snapshot.pOutputColorSpace)
        return E_POINTER;

    CComPtr<IBaseFilter> pFilter;
    RETURN_IF_FAILED(CreateFilter(CLSID_VXVividhueTransform, pFilter));
    const auto pTransform = QueryAs<IVXVividhueTransform>(pFilter);
    if (!pTransform)
        return E_NOINTERFACE;

    HRESULT hr = DescribeConversion(pTransform, *snapshot.pInputColorSpace, *snapshot.pOutputColorSpace);
    // The device manager goes in before the filter is added and connected, so that it is already
    // there when the pins negotiate.
    if (m_bHardwareDecoderActive)
        hr = GiveDeviceManager(pFilter, m_bD3D11DecodingActive);
    if (SUCCEEDED(hr))
        hr = AddFilterToGraph(m_pGraph, pFilter, L"Vividhue Transform");
    // Also reached when the filter never got into the graph. The result of the removal is dropped
    // so that the caller sees the error that came first.
    if (FAILED(hr))
    {
        (void)RemoveFilterFromGraph(m_pGraph, pFilter);
        return hr;
    }

    RETURN_IF_FAILED(ConnectPinToFilter(m_pGraph, pChainEnd, pFilter, kConnectIntelligently));
    pChainEnd.Release(); // It is taken now, even if the transform has no output.
    return GetFreeOutput(pFilter, MEDIATYPE_Video, pChainEnd);
}
