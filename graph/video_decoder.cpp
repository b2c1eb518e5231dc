// Choosing a video decoder, setting it up and connecting it. A setting that it refuses leaves it with its own default.
#include "outside/video_decoder.h"

#include "graph/decoder_control.h"
#include "graph/graph_building.h"
#include "graph/private_graph.h"

#include <d3d11.h>

#include <algorithm>

namespace
{

// Makes a video decoder for a stream pin, connects it and returns its free output. AddVideoDecoder
// gets a hardware or software decoder from CreateVideoDecoder, sends it what bears on the choice
// of formats before the connection, and tunes it afterwards. BuildVideoBranch must have settled
// m_bColorConversionPending first, since both the use of textures and the preferred output depend
// on it. What SetUpHardwareDecoder records about textures is read again when the sink is
// connected.
constexpr DWORD kDecimationList = 2;
// Indexed by the quality property: 0 asks for mode 20 and 1 for mode 19. From 2 upwards the
// decoder's mode is left alone.
constexpr DWORD kDecimationModeByQuality[] = {20, 19};

constexpr DWORD kDecoderBuffers = 4;
constexpr DWORD kPreferredDecodeMode = 0x80001;
constexpr DWORD kFallbackDecodeMode = 4;

bool OffersDecimation(IVXVideoDecimationControl* pControl)
{
    // Asked twice: first without a buffer for the number of modes, then for the modes themselves.
    // One of the wanted modes in the list is enough.
    DWORD dwModeCount = 0;
    if (FAILED(pControl->GetModes(kDecimationList, &dwModeCount, nullptr)) || dwModeCount == 0)
        return false;
    std::vector<DWORD> modes(dwModeCount);
    return SUCCEEDED(pControl->GetModes(kDecimationList, &dwModeCount, modes.data())) &&
           std::ranges::find_first_of(modes, kDecimationModeByQuality) != modes.end();
}

bool EnableD3D11Output(IBaseFilter* pDecoder)
{
    const auto pConfig = QueryAs<IVideoConfig>(pDecoder);
    return pConfig && SUCCEEDED(pConfig->EnableD3D11Output(TRUE));
}

template <class Value>
HRESULT SendToVideoSet2(IBaseFilter* pDecoder, DWORD id, Value value)
{
    const auto pSet = QueryAs<IVideoSet2>(pDecoder);
    return pSet ? SendControl<Value>(pSet, id, value) : E_FAIL;
}

} // namespace

// On success pDecoderOut is the decoder's free video pin. When no decoder could be made it is
// pSourceOut, so the caller can carry on from there. If the decoder cannot be added or connected,
// pDecoderOut stays as it was.
HRESULT CPrivateGraph::AddVideoDecoder(IPin* pSourceOut, CComPtr<IPin>& pDecoderOut, LPCWSTR wszName)
{
    if (!pSourceOut || !wszName)
        return E_INVALIDARG;

    CComPtr<IBaseFilter> pDecoder;
    if (const HRESULT hr = CreateVideoDecoder(pDecoder); FAILED(hr))
    {
        pDecoderOut = pSourceOut;
        // Only the software slot decides between the two results. With that slot empty, even a
        // hardware decoder that was made and then rejected gives S_FALSE.
        return m_settings.slots[FilterSlot::VideoDecoder] == GUID_NULL ? S_FALSE : hr;
    }

    RETURN_IF_FAILED(AddFilterToGraph(m_pGraph, pDecoder, wszName));
    (void)PassDecoderString(pDecoder, Snapshot().decoderString.c_str());
    // These wishes go out before the connection, because the media types are agreed while
    // connecting.
    SetDecoderInputFlags(pDecoder);
    SetDecoderPreferOutput(pDecoder);

    if (const HRESULT hr = ConnectPinToFilter(m_pGraph, pSourceOut, pDecoder, kConnectIntelligently); FAILED(hr))
    {
        (void)RemoveFilterFromGraph(m_pGraph, pDecoder);
        return hr;
    }
    (void)ConfigureVideoDecoder(pDecoder);
    return GetFreeOutput(pDecoder, MEDIATYPE_Video, pDecoderOut);
}

// A hardware decoder that can be made decides the outcome: no software decoder is tried when it is then rejected.
HRESULT CPrivateGraph::CreateVideoDecoder(CComPtr<IBaseFilter>& pDecoder)
{
    const CLSID& hardware = m_settings.slots[FilterSlot::HardwareVideoDecoder];
    if (m_settings.dwHWDecoding && hardware != GUID_NULL && SUCCEEDED(CreateFilter(hardware, pDecoder)))
        return SetUpHardwareDecoder(pDecoder);

    const CLSID& software = m_settings.slots[FilterSlot::VideoDecoder];
    if (software == GUID_NULL)
        return E_FAIL;
    // The configured class may be a DMO instead of a filter, so it is tried as one when it cannot
    // be created directly.
    return SUCCEEDED(CreateFilter(software, pDecoder)) ? S_OK : CreateDMOVideoDecoder(software, pDecoder);
}

HRESULT CPrivateGraph::SetUpHardwareDecoder(IBaseFilter* pDecoder)
{
    const auto pSet = QueryAs<IVideoSet2>(pDecoder);
    if (!pSet)
        return E_NOINTERFACE;

    const DWORD dwDX9Only = FALSE;
    // This answer alone decides whether the decoder is accepted. It is kept while the other
    // settings are sent, and returned at the end.
    const HRESULT hrAccepted = SendControl(pSet, DecoderControl::DX9Only, dwDX9Only);

    DWORD dwD3D11 = TRUE;
    // With a colour conversion pending, the transform behind the decoder has to cope with
    // textures, and the query may change dwD3D11. Otherwise the host's device manager is enough
    // and dwD3D11 stays TRUE.
    const bool bTexturesWelcome =
        m_bColorConversionPending ? QueryColorTransformHW(true, &dwD3D11) != 0 : HasDXGIResManager();
    // EnableD3D11Output changes the decoder, so it stands last and is reached only when nothing
    // else speaks against textures.
    const bool bTextures = bTexturesWelcome && !IsInputY210Blocked() && !m_settings.properties.decoderOwnHardware &&
                           EnableD3D11Output(pDecoder);
    const DWORD dwPreferHWDecode = TRUE;
    if (bTextures)
        (void)SetDXVA11BindFlags(pDecoder);
    else if (SUCCEEDED(SendControl(pSet, DecoderControl::PreferHWDecode, dwPreferHWDecode)))
        m_bHardwareDecoderActive = false;

    // A rejected decoder never enters the graph, so no textures will come from it.
    if (bTextures && SUCCEEDED(hrAccepted))
    {
        // ConnectVideoSink reads both flags: the first makes it set a pixel format that textures
        // can have, the second lets it pass the acceleration on to the sink. The second stays off
        // when the query above has cleared dwD3D11.
        m_bHardwareDecoderActive = true;
        m_bD3D11DecodingActive = dwD3D11 != 0;
    }
    return hrAccepted;
}

HRESULT CPrivateGraph::ConfigureVideoDecoder(IBaseFilter* pDecoder)
{
    if (!pDecoder)
        return E_INVALIDARG;
    const GraphProperties& properties = m_settings.properties;

    const auto pDecimation = QueryAs<IVXVideoDecimationControl>(pDecoder);
    // Recorded in every mode, though the decoder is switched only in performance mode.
    m_bDecimationCapable = pDecimation && OffersDecimation(pDecimation);
    if (m_bDecimationCapable && m_settings.dwPerformanceMode &&
        properties.quality < std::size(kDecimationModeByQuality))
        (void)pDecimation->SetMode(kDecimationList, kDecimationModeByQuality[properties.quality]);

    const auto pSet = QueryAs<IVideoSet3>(pDecoder);
    if (!pSet)
        return E_NOINTERFACE;
    const DWORD dwPTSAccuracy = TRUE;
    const DWORD dwForceType = TRUE;
    const DWORD dwBufferSize = kDecoderBuffers;
    (void)SendControl(pSet, DecoderControl::PTSAccuracy, dwPTSAccuracy);
    (void)SendControl(pSet, DecoderControl::ForceType, dwForceType);
    (void)SendControl(pSet, DecoderControl::BufferSize, dwBufferSize);

    DWORD dwThreadCounts = m_settings.dwPerformanceMode ? properties.decoderThreads : 1;
    HRESULT hr = SendControl(pSet, DecoderControl::ThreadCounts, dwThreadCounts);
    // A refused thread count is replaced by a single thread. If 8 is refused, for example, 1 is
    // sent and its result counts.
    if (FAILED(hr))
    {
        dwThreadCounts = 1;
        hr = SendControl(pSet, DecoderControl::ThreadCounts, dwThreadCounts);
    }

    if (properties.regulatorOption4)
    {
        // From here the result is that of the decode mode, and the one for the threads is dropped.
        hr = pSet->SetDecodeMode(kPreferredDecodeMode);
        if (FAILED(hr))
            hr = pSet->SetDecodeMode(kFallbackDecodeMode);
    }
    return hr;
}

// Lets the filters behind the decoder read its textures in their shaders.
HRESULT CPrivateGraph::SetDXVA11BindFlags(IBaseFilter* pDecoder)
{
    if (!pDecoder)
        return E_INVALIDARG;
    const auto pSet = QueryAs<IVideoSet2>(pDecoder);
    if (!pSet)
        return E_FAIL;

    DWORD dwDXVA11BindFlags = 0;
    // The present flags are read first so that the new one is added to them: 0x200 for a decoder
    // target becomes 0x208. If they cannot be read, nothing is written.
    RETURN_IF_FAILED(pSet->Control(DecoderControl::GetDXVA11BindFlags, nullptr, 0, &dwDXVA11BindFlags,
                                   sizeof(dwDXVA11BindFlags), nullptr));
    dwDXVA11BindFlags |= D3D11_BIND_SHADER_RESOURCE;
    return SendControl(pSet, DecoderControl::SetDXVA11BindFlags, dwDXVA11BindFlags);
}

bool CPrivateGraph::IsInputY210Blocked() const
{
    const NOX_ColorSpace* const pInput = Snapshot().pInputColorSpace.get();
    // Blocks only the decoder's textures, not the decoder. Without a description of the input
    // nothing is blocked.
    return pInput && pInput->GetFormat() == NOX_PixelFormat::Y210 && !m_settings.properties.allowHardwareY210;
}

void CPrivateGraph::SetDecoderInputFlags(IBaseFilter* pDecoder) const
{
    const NOX_ColorSpace* const pInput = Snapshot().pInputColorSpace.get();
    if (!pInput)
        return;
    const NOX_PixelFormat format = pInput->GetFormat();

    // P010 sets the first flag, YUY2 the second and Y210 both. Other formats send 0, while an
    // input without a description sends nothing.
    DWORD dwInputFlags = 0;
    if (format == NOX_PixelFormat::P010 || format == NOX_PixelFormat::Y210)
        dwInputFlags |= DecoderInputFlag::TenBit;
    if (format == NOX_PixelFormat::YUY2 || format == NOX_PixelFormat::Y210)
        dwInputFlags |= DecoderInputFlag::Chroma422;
    (void)SendToVideoSet2(pDecoder, DecoderControl::InputFlags, dwInputFlags);
}

void CPrivateGraph::SetDecoderPreferOutput(IBaseFilter* pDecoder) const
{
    const NOX_ColorSpace* const pInput = Snapshot().pInputColorSpace.get();
    if (!pInput)
        return;
    const NOX_PixelFormat format = pInput->GetFormat();
    // The conversion is still pending here, as BuildVideoBranch clears the flag only after the
    // transform has been inserted behind the decoder.
    const bool bAllBitsNeeded = pInput->IsHDR() || m_bColorConversionPending;

    DWORD dwPreferOutput = DecoderOutput::Default;
    // Y210 is also kept for a 10-bit output alone. P010 is asked for only with HDR input or a
    // pending conversion, and everything else gets the default.
    if (format == NOX_PixelFormat::Y210 && (bAllBitsNeeded || BuildsTenBitOutput()))
        dwPreferOutput = DecoderOutput::Y210;
    if (format == NOX_PixelFormat::P010 && bAllBitsNeeded)
        dwPreferOutput = DecoderOutput::P010;
    (void)SendToVideoSet2(pDecoder, DecoderControl::PreferOutput, dwPreferOutput);
}

HRESULT CPrivateGraph::PassDecoderString(IBaseFilter* pDecoder, LPCWSTR wszText)
{
    // A null text is turned away, but an empty one is sent.
    return wszText ? SendToVideoSet2(pDecoder, DecoderControl::DecoderString, wszText) : E_INVALIDARG;
}
