// The plain setters of IBackspin.
#include "filter/source_filter.h"

namespace
{

// A build may still hold the description that is replaced: it is only let go of.
HRESULT ReplaceColorSpace(CCritSec& hostLock, std::shared_ptr<const NOX_ColorSpace>& pHeld,
                          const NOX_ColorSpaceDesc* pDesc)
{
    // The new description is built before the lock is taken, so the lock covers only the swap.
    // Locals are destroyed in reverse order: pSpace, which holds the replaced description after
    // the swap, goes after the lock has been released. The swap takes place whatever hr says, and
    // the caller still gets hr.
    return NoThrow(
        [&]
        {
            ColorSpaceHolder pMade;
            const HRESULT hr = SetColorSpaceFromDesc(pMade, pDesc);
            std::shared_ptr<const NOX_ColorSpace> pSpace = std::move(pMade);
            CAutoLock lock(hostLock);
            std::swap(pHeld, pSpace);
            return hr;
        });
}

} // namespace

STDMETHODIMP CBackspinSrcFilter::SetPlayRange(REFERENCE_TIME tStart, REFERENCE_TIME tStop)
{
    m_pEngine->SetRange(tStart, tStop);
    return S_OK;
}

STDMETHODIMP CBackspinSrcFilter::GetFilterClsid(UINT slot, GUID* pClsid)
{
    // The bound is checked before the index is used, so a slot equal to Count or above never
    // reaches the array. SetFilterClsid keeps the same rule.
    return pClsid && slot < FilterSlot::Count ? SetResult(pClsid, m_settings.slots[slot]) : E_INVALIDARG;
}

STDMETHODIMP CBackspinSrcFilter::SetFilterClsid(UINT slot, const GUID* pClsid)
{
    return pClsid && slot < FilterSlot::Count ? SetResult(&m_settings.slots[slot], *pClsid) : E_INVALIDARG;
}

STDMETHODIMP CBackspinSrcFilter::SetNotifyWindow(HWND hWindow, UINT message)
{
    // Window and message change under one lock, so a reader that holds m_outputLock never pairs a
    // new window with an old message.
    CAutoLock lock(m_outputLock);
    m_hNotifyWindow = hWindow;
    m_notifyMessage = message;
    return S_OK;
}

// For nearly every id p points at the incoming value; for HardwareDecodingUsed it is where the
// answer is written. Some ids are only stored in the properties, some only go to the engine, and
// EngineMode does both.
STDMETHODIMP CBackspinSrcFilter::SetProperty(DWORD id, void* p, void* p2)
{
    if (!p)
        return E_FAIL;

    GraphProperties& properties = m_settings.properties;
    // A lambda, so that p is read as an int only in the cases that ask for it.
    const auto value = [&] { return *static_cast<const int*>(p); };
    const auto store = [&](auto& field) { return SetResult(&field, value()); };
    const auto storeBoth = [&](DWORD& first, DWORD& second)
    {
        // Checked before either field is written, so a missing second value leaves the pair as it
        // was.
        if (!p2)
            return E_FAIL;
        second = *static_cast<const DWORD*>(p2);
        return store(first);
    };

    switch (id)
    {
    case PropertyId::Quality:
        return store(properties.quality);
    case PropertyId::OutputSize:
        return storeBoth(properties.outputWidth, properties.outputHeight);
    case PropertyId::RegulatorOption3:
        return store(properties.regulatorOption3);
    case PropertyId::RegulatorOption4:
        return store(properties.regulatorOption4);
    case PropertyId::RegulatorOption5:
        return store(properties.regulatorOption5);
    case PropertyId::DecoderThreads:
        return store(properties.decoderThreads);
    case PropertyId::StereoMode:
        return store(properties.stereoMode);
    case PropertyId::ViewMask:
        return store(properties.viewMask);
    case PropertyId::RegulatorOption9:
        return store(properties.regulatorOption9);
    case PropertyId::Rgb32Output:
        // The format code cannot be switched while a file is open. It is handed to the engine and
        // not kept in the properties.
        if (m_pEngine->GetOpenFlag())
            return E_FAIL;
        m_pEngine->SetVideoFormatCode(value() ? EngineFormatCode::Rgb32TopDown : EngineFormatCode::Ayuv);
        return S_OK;
    case PropertyId::MemoryBudget:
        return store(properties.memoryBudget);
    case PropertyId::EngineMode:
        properties.engineMode = value();
        m_pEngine->SetMode(value());
        return S_OK;
    case PropertyId::HardwareDecodingUsed:
        // The one case that writes through p. It answers 1 if either source of hardware decoding
        // applies, otherwise 0.
        return SetResult(static_cast<DWORD*>(p), m_bHardwareDecoderActive || properties.decoderOwnHardware);
    case PropertyId::Keep8BitColor:
        return store(properties.keep8BitColor);
    case PropertyId::UseMediaTimes:
        m_pEngine->SetUseMediaTime(value());
        return S_OK;
    case PropertyId::Rotation:
        // Accepts multiples of 90 and stores them unreduced: -90 and 450 pass as they are, while
        // 45 is refused and the former rotation stays.
        return value() % 90 == 0 ? store(properties.rotation) : E_INVALIDARG;
    case PropertyId::RotationOptions:
        return storeBoth(properties.rotationOption1, properties.rotationOption2);
    case PropertyId::DecoderOwnHardware:
        return store(properties.decoderOwnHardware);
    case PropertyId::AllowHardwareY210:
        return store(properties.allowHardwareY210);
    default:
        // An unknown id is accepted without effect, provided that p is not null.
        return S_OK;
    }
}

STDMETHODIMP CBackspinSrcFilter::SetSourceVideoSize(DWORD dwWidth, DWORD dwHeight)
{
    m_settings.sourceWidth = dwWidth;
    m_settings.sourceHeight = dwHeight;
    return S_OK;
}

STDMETHODIMP CBackspinSrcFilter::SetInputColorSpace(const NOX_ColorSpaceDesc* pDesc)
{
    return ReplaceColorSpace(m_hostLock, m_settings.inputColorSpace, pDesc);
}

// The lock order is m_outputLock first, then m_hostLock inside ReplaceColorSpace. Code that needs
// both must take them in this order, or two threads can block each other.
STDMETHODIMP CBackspinSrcFilter::SetOutputColorSpace(const NOX_ColorSpaceDesc* pDesc)
{
    CAutoLock lock(m_outputLock); // A renderer may be asking about a type on its own thread.
    return ReplaceColorSpace(m_hostLock, m_settings.outputColorSpace, pDesc);
}

STDMETHODIMP CBackspinSrcFilter::SetDeviceManagerSource(IBKDeviceManagerSource* pSource)
{
    // Null is refused and the source set before stays, so this call can replace a source but not
    // clear it.
    return pSource ? SetResult(&m_settings.pDeviceManagerSource, pSource) : E_NOINTERFACE;
}

STDMETHODIMP CBackspinSrcFilter::SetDeviceManagerSource2(IBKDeviceManagerSource2* pSource)
{
    return pSource ? SetResult(&m_settings.pDeviceManagerSource2, pSource) : E_NOINTERFACE;
}

STDMETHODIMP CBackspinSrcFilter::SetDecoderString(LPCWSTR wszText)
{
    if (!wszText)
        return E_POINTER;
    return NoThrow(
        [&]
        {
            // The text is copied before the lock is taken. It is declared ahead of the lock, so
            // the old string that the swap leaves in it is freed after the lock is released.
            std::wstring text = wszText;
            CAutoLock lock(m_hostLock);
            m_settings.decoderString.swap(text);
            return S_OK;
        });
}
