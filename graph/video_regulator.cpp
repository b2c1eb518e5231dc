// The video regulator's place in the video branch, and its settings. The branch goes on without one that fails.
#include "outside/video_regulator.h"

#include "graph/graph_building.h"
#include "graph/private_graph.h"

namespace
{

constexpr DWORD kDefaultQuality = 1;
constexpr DWORD kHighestQuality = 2;

// The values of IVideoRegulator5::SetScalingMode.
constexpr DWORD kScaleToHalfOrLess = 1;
constexpr DWORD kScaleToMoreThanHalf = 2;

constexpr int kQuarterTurn = 90;
constexpr int kFullTurn = 360;

} // namespace

void CPrivateGraph::InsertRegulator(CComPtr<IPin>& pChainEnd)
{
    CComPtr<IBaseFilter> pRegulator;
    if (FAILED(CreateFilter(m_settings.slots[FilterSlot::VideoRegulator], pRegulator)) ||
        FAILED(AddFilterToGraph(m_pGraph, pRegulator, L"VideoRegulator")))
        return;

    PropagateHWAccel(pRegulator, pChainEnd);
    if (m_settings.pMemMgr && m_bD3D11DecodingActive)
    {
        (void)GiveDeviceManager(pRegulator, true);
        if (const auto pMemMgrUser = QueryAs<IRegulatorMemMgr>(pRegulator))
            (void)pMemMgrUser->SetMemMgr(m_settings.pMemMgr);
    }
    DescribeColorToRegulator(pRegulator);

    const HRESULT hrConnect = ConnectPinToFilter(m_pGraph, pChainEnd, pRegulator, kConnectIntelligently);
    ConfigureRegulator(pRegulator);
    if (SUCCEEDED(hrConnect))
        (void)GetFreeOutput(pRegulator, MEDIATYPE_Video, pChainEnd);
}

void CPrivateGraph::DescribeColorToRegulator(IBaseFilter* pRegulator) const
{
    const auto pColorSpace = QueryAs<INOX_Color_Space>(pRegulator);
    if (!pColorSpace)
        return;

    const NOX_ColorSpace* const pInput = Snapshot().pInputColorSpace.get();
    const NOX_ColorSpace* const pOutput = Snapshot().pOutputColorSpace.get();
    if (const NOX_ColorSpace* pArriving = RegulatorPassesFullRange(pInput, pOutput) ? pInput : pOutput)
        (void)pColorSpace->SetColorSpace(pArriving->GetDescPtr());

    if (const auto pConfig = QueryAs<IVXRGLConfig>(pRegulator); pConfig && BuildsTenBitOutput())
    {
        DWORD value = 1;
        DWORD size = sizeof(value);
        (void)pConfig->SetValue(RegulatorConfig::Output10Bit, &value, &size);
    }
}

void CPrivateGraph::ConfigureRegulator(IBaseFilter* pRegulator) const
{
    const GraphProperties& properties = m_settings.properties;
    if (const auto pRegulator5 = QueryAs<IVideoRegulator5>(pRegulator))
    {
        (void)pRegulator5->SetOutputSize(properties.outputWidth, properties.outputHeight);
        (void)pRegulator5->SetOption3(properties.regulatorOption3);
        if (properties.rotation != 0)
        {
            (void)pRegulator5->SetRotationOptions(properties.rotationOption1, properties.rotationOption2);
            SetRegulatorRotation(pRegulator, properties.rotation);
        }
        (void)pRegulator5->SetQuality(properties.quality <= kHighestQuality ? properties.quality : kDefaultQuality);
        (void)pRegulator5->SetOption4(properties.regulatorOption4);
        (void)pRegulator5->SetOption5(properties.regulatorOption5);

        const bool bMoreThanHalf = static_cast<DWORD>(m_settings.sourceHeight) < 2 * properties.outputHeight;
        (void)pRegulator5->SetScalingMode(bMoreThanHalf ? kScaleToMoreThanHalf : kScaleToHalfOrLess);
    }
    if (const auto pRegulator8 = QueryAs<IVideoRegulator8>(pRegulator))
        (void)pRegulator8->SetOption9(properties.regulatorOption9);
}

void CPrivateGraph::SetRegulatorRotation(IBaseFilter* pRegulator, int degrees)
{
    const auto pRegulator7 = QueryAs<IVideoRegulator7>(pRegulator);
    if (pRegulator7 && degrees >= 0 && degrees < kFullTurn && degrees % kQuarterTurn == 0)
        (void)pRegulator7->SetRotation(degrees / kQuarterTurn);
}
