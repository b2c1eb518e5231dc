// The filter's life, its interfaces and its pin.
#include "filter/source_filter.h"

#include "filter/host_settings.h"

// Builds the filter under a unique_ptr, so that it is destroyed if a check below fails, and gives
// up ownership only at the return.
CUnknown* CBackspinSrcFilter::CreateInstance(IUnknown* pOuter, HRESULT* phr)
{
    return NewObject(phr,
                     [&]
                     {
                         std::unique_ptr<CBackspinSrcFilter> pFilter(new CBackspinSrcFilter(pOuter));
                         // These members are initialised by the CFilterThreads base, which keeps
                         // its result instead of failing construction. A failure of either one
                         // leaves here as bad_alloc, whatever the stored HRESULT says.
                         if (FAILED(pFilter->m_hrSinkFactories) || !pFilter->m_graphPool.IsValid())
                             throw std::bad_alloc();
                         return pFilter.release();
                     });
}

CBackspinSrcFilter::CBackspinSrcFilter(IUnknown* pOuter)
    : CBaseFilter("Vantorel Backspin", pOuter, m_FilterLock, CLSID_Backspin)
{
    m_pEngine = std::make_unique<CReverseEngine>(*this);
    m_bExposeGraph = ReadExposeGraph(SettingsKey());
}

// After Close the engine holds no frames, so the device manager may go before it.
CBackspinSrcFilter::~CBackspinSrcFilter()
{
    (void)Close();
    (void)SetDeviceManager(nullptr);
    m_settings.registryPath.reset();
    // The engine was made with a reference to this filter, so it goes here, while the filter's own
    // members still exist, and not during their destruction.
    m_pEngine.reset();
}

STDMETHODIMP CBackspinSrcFilter::NonDelegatingQueryInterface(REFIID riid, void** ppv)
{
    // One IBackspin6 pointer answers for all six versions, so the later interfaces have to keep
    // the methods of the earlier ones at the same places.
    if (riid == IID_IBackspin || riid == IID_IBackspin2 || riid == IID_IBackspin3 || riid == IID_IBackspin4 ||
        riid == IID_IBackspin5 || riid == IID_IBackspin6)
        return GetInterface<IBackspin6>(this, ppv);
    if (riid == IID_IMediaSeeking)
        return GetInterface<IMediaSeeking>(this, ppv);
    if (riid == IID_IPersistStream)
        return GetInterface<IPersistStream>(this, ppv);
    if (riid == IID_IVXSeekingProperty)
        return GetInterface<IVXSeekingProperty2>(this, ppv);
    if (riid == IID_IVXRegPath)
        return GetInterface<IVXRegPath>(this, ppv);
    if (riid == IID_INOX_HW_Acceleration)
        return GetInterface<INOX_HW_Acceleration>(this, ppv);
    return CBaseFilter::NonDelegatingQueryInterface(riid, ppv);
}

CBasePin* CBackspinSrcFilter::GetPin(int index)
{
    if (index != 0)
        return nullptr;
    CAutoLock lock(m_outputLock);
    // The pin is made on the first request and again after RetirePin has taken the old one. Its
    // kind follows bVideo at that moment. If making it throws, m_pPin stays empty and the caller
    // gets NULL.
    if (!m_pPin)
    {
        (void)NoThrow(
            [&]
            {
                const PinKind kind = m_settings.bVideo ? PinKind::Video : PinKind::Audio;
                m_pPin = std::make_unique<CBackspinOutputPin>(*this, m_FilterLock, kind);
                return S_OK;
            });
    }
    return m_pPin.get();
}

CBackspinOutputPin* CBackspinSrcFilter::OutputPin()
{
    CAutoLock lock(m_outputLock);
    return m_pPin.get();
}

CBackspinOutputPin* CBackspinSrcFilter::ConnectedPin()
{
    // OutputPin lets go of m_outputLock before the pin is asked for its connection. The raw
    // pointer stays usable because RetirePin keeps old pins alive.
    CBackspinOutputPin* const pPin = OutputPin();
    return pPin && pPin->IsConnected() ? pPin : nullptr;
}

// Ends delivery and the connection. GetPin makes a new pin; the old one stays for as long as anybody can reach it.
void CBackspinSrcFilter::RetirePin()
{
    if (CBackspinOutputPin* pPin = ConnectedPin())
        (void)pPin->Inactive();
    (void)m_pEngine->StopThreads();
    // Runs before the current pin joins the list, so that pin is kept until a later call even if
    // nobody references it.
    ReleaseRetiredPins();

    std::unique_ptr<CBackspinOutputPin> pPin;
    {
        CAutoLock lock(m_outputLock);
        pPin = std::move(m_pPin);
    }
    if (!pPin)
        return;
    // Pin enumerators compare this version, and so learn that their view of the filter's pins is
    // out of date.
    IncrementPinVersion();
    pPin->Retire();
    (void)NoThrow(
        [&]
        {
            // If the list can't grow, push_back throws before it moves anything, and pPin still
            // owns the pin. After success pPin is empty and the release below does nothing.
            m_retiredPins.push_back(std::move(pPin));
            return S_OK;
        });
    (void)pPin.release(); // Only when memory has run out. A leak is better than a dangling pin.
}

void CBackspinSrcFilter::ReleaseRetiredPins()
{
    // All peers are let go first, because that may drop the last reference to a pin, which the
    // next step can then free in the same call.
    for (const auto& pPin : m_retiredPins)
        pPin->DisconnectFormerPeer();
    std::erase_if(m_retiredPins, [](const auto& pPin) { return !pPin->IsReferenced(); });
}
