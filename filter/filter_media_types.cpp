// Which types the output pin offers, accepts and adopts.
#include "filter/source_filter.h"

namespace
{

constexpr OutputForm kTenBitForm = {&MEDIASUBTYPE_A2B10G10R10, BI_RGB, 32, false};

} // namespace

// A colour space that is set while a file is open is meant for the next one.
bool CBackspinSrcFilter::DeliversTenBits() const
{
    return m_pEngine->GetOpenFlag() ? m_pEngine->GetVideoFormatCode() == EngineFormatCode::Rgb10Bit : IsOutput10Bit();
}

// Every form as VIDEOINFOHEADER2, then every form as VIDEOINFOHEADER.
HRESULT CBackspinSrcFilter::GetVideoMediaType(int position, CMediaType* pType)
{
    if (!pType)
        return E_POINTER;
    const EngineVideoFormat video = m_pEngine->GetVideoFormat();
    const size_t index = position;
    CAutoLock lock(m_outputLock);
    if (DeliversTenBits())
        return index == 0 ? MakeVideoInfo2Type(*pType, kTenBitForm, video, HasDXGIResManager()) : VFW_S_NO_MORE_ITEMS;

    const auto forms = OutputFormsOf(m_pEngine->GetVideoFormatCode());
    if (index < forms.size())
        return MakeVideoInfo2Type(*pType, forms[index], video, HasDXGIResManager());
    if (index < 2 * forms.size())
        return MakeVideoInfoType(*pType, forms[index - forms.size()], video);
    return VFW_S_NO_MORE_ITEMS;
}

HRESULT CBackspinSrcFilter::CheckVideoMediaType(const CMediaType* pType)
{
    if (!pType)
        return E_POINTER;
    if (pType->majortype != MEDIATYPE_Video)
        return VFW_E_TYPE_NOT_ACCEPTED;
    if (DeliversTenBits())
        return pType->subtype == *kTenBitForm.pSubtype ? S_OK : VFW_E_TYPE_NOT_ACCEPTED;

    const auto forms = OutputFormsOf(m_pEngine->GetVideoFormatCode());
    const auto format = ReadVideoFormat(*pType);
    const bool bAccepted = !forms.empty() && pType->subtype == *forms.front().pSubtype && format &&
                           HoldsPicture(*format, m_pEngine->GetVideoFormat()) &&
                           (pType->subtype != MEDIASUBTYPE_RGB24 || format->bitmap.biCompression == BI_RGB);
    return bAccepted ? S_OK : VFW_E_TYPE_NOT_ACCEPTED;
}

HRESULT CBackspinSrcFilter::SetVideoMediaType(const CMediaType* pType)
{
    if (!pType)
        return E_POINTER;
    const auto format = ReadVideoFormat(*pType);
    if (!format)
        return E_FAIL;

    CAutoLock lock(m_outputLock);
    m_outputVideo = DescribeOutput(*pType, *format);
    const CComPtr<CDXGIResManager> pResManager = GetOutputResManager();
    if (!pResManager)
        return S_OK;
    const DXGISurfaceDesc surface = SurfaceDescFor(pType->subtype, m_outputVideo.width, m_outputVideo.height);
    return pResManager->SetSurfaceDesc(&surface);
}

OutputVideoDesc CBackspinSrcFilter::GetOutputVideoDesc()
{
    CAutoLock lock(m_outputLock);
    return m_outputVideo;
}

HRESULT CBackspinSrcFilter::GetOutputVideoInfo(UINT32* pWidth, UINT32* pHeight, UINT32* pAspectX, UINT32* pAspectY,
                                               UINT32* pFrameRate100, UINT32* pInterlaceMode)
{
    const CBackspinOutputPin* pPin = OutputPin();
    if (!pPin)
        return E_POINTER;
    if (!pPin->IsConnected())
        return E_FAIL;

    const VideoFormat format = ReadVideoFormat(pPin->CurrentMediaType()).value_or(VideoFormat());
    SetIfGiven(pWidth, format.target.right != 0 ? format.target.right : format.bitmap.biWidth);
    SetIfGiven(pHeight, format.target.bottom != 0 ? std::abs(INT64{format.target.bottom}) : format.AbsoluteHeight());
    if (format.tFrame > 0)
        SetIfGiven(pFrameRate100, kFrameRate100TimesDuration / format.tFrame);
    if (format.bVideoInfo2)
    {
        SetIfGiven(pAspectX, format.dwAspectX);
        SetIfGiven(pAspectY, format.dwAspectY);
        SetIfGiven(pInterlaceMode,
                   InterlaceModeOf(format.dwInterlaceFlags, format.dwInterlaceFlags & AMINTERLACE_Field1First));
    }
    return S_OK;
}

HRESULT CBackspinSrcFilter::GetAudioMediaType(int position, CMediaType* pType)
{
    if (!pType)
        return E_POINTER;
    if (position != 0)
        return position < 0 ? E_INVALIDARG : VFW_S_NO_MORE_ITEMS;
    return MakePcmType(*pType, m_pEngine->GetAudioFormat());
}

HRESULT CBackspinSrcFilter::CheckAudioMediaType(const CMediaType* pType)
{
    if (!pType)
        return E_POINTER;
    if (pType->majortype != MEDIATYPE_Audio || pType->subtype != MEDIASUBTYPE_PCM ||
        pType->formattype != FORMAT_WaveFormatEx)
        return E_INVALIDARG;

    const SinkAudioFormat audio = m_pEngine->GetAudioFormat();
    const WAVEFORMATEX* pWave = FormatBlockAs<WAVEFORMATEX>(*pType);
    const bool bSame = pWave && pWave->nChannels == audio.channels && pWave->nSamplesPerSec == audio.samplesPerSecond &&
                       pWave->wBitsPerSample == audio.bitsPerSample;
    return bSame ? S_OK : VFW_E_TYPE_NOT_ACCEPTED;
}

// The format is kept as the one that a resampler is to put out for later files.
HRESULT CBackspinSrcFilter::SetAudioMediaType(const CMediaType* pType)
{
    if (!pType)
        return E_POINTER;
    if (pType->formattype != FORMAT_WaveFormatEx)
        return E_INVALIDARG;
    if (const WAVEFORMATEX* pWave = FormatBlockAs<WAVEFORMATEX>(*pType))
    {
        m_settings.audioFormat.channels = pWave->nChannels;
        m_settings.audioFormat.samplesPerSecond = pWave->nSamplesPerSec;
        m_settings.audioFormat.bitsPerSample = pWave->wBitsPerSample;
    }
    return S_OK;
}

// A resampler chooses its own block size.
UINT32 CBackspinSrcFilter::GetAudioBufferSize()
{
    if (!HasResampler() || !m_pSink)
        return m_pEngine->GetAudioBlockBytes();

    const auto pInput = QueryAs<IMemInputPin>(static_cast<IPin*>(m_pSink->GetPin(0)));
    CComPtr<IMemAllocator> pAllocator;
    ALLOCATOR_PROPERTIES properties = {};
    if (SUCCEEDED(pInput->GetAllocator(&pAllocator)))
        (void)pAllocator->GetProperties(&properties);
    return properties.cbBuffer;
}
