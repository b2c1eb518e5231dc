/*
 * Builds a filter whose pins and answers come from an OutsideScript. The constructor makes an
 * input pin for each entry of the script's inputs and an output pin for each of its outputs, so
 * the script must be filled before the filter is created. Calls are recorded in the script, and
 * its hooks onSeek, onPause and onRun let a test step in. The fake base classes do the ordinary
 * pin and state work.
 */
#include "tests/support/fake_filter.h"
#include "tests/support/outside_class.h"
#include "tests/support/outside_interfaces.h"

namespace
{

class InputPin : public FakeInputPin
{
public:
    InputPin(CBaseFilter& filter, CCritSec& lock, std::vector<CMediaType> accepted, OutsideScript& script)
        : FakeInputPin(filter, lock, L"In", std::move(accepted)), m_script(script)
    {
    }

private:
    // The answer of Record becomes the result of completing the connection, so the script has a
    // say in it.
    HRESULT CompleteConnect(IPin*) override { return m_script.Record("Connected"); }

    // A plain reference: the filter that makes the pin holds the shared pointer to the script.
    OutsideScript& m_script;
};

class OutputPin : public FakeOutputPin, public IMediaSeeking, public IAMStreamConfig
{
public:
    OutputPin(CBaseFilter& filter, CCritSec& lock, std::vector<CMediaType> offered, OutsideScript& script)
        : FakeOutputPin(filter, lock, L"Out", std::move(offered)), m_script(script)
    {
    }

    DECLARE_IUNKNOWN
    STDMETHODIMP NonDelegatingQueryInterface(REFIID riid, void** ppv) override
    {
        if (riid == IID_IMediaSeeking)
            return GetInterface<IMediaSeeking>(this, ppv);
        if (riid == IID_IAMStreamConfig)
            return GetInterface<IAMStreamConfig>(this, ppv);
        return FakeOutputPin::NonDelegatingQueryInterface(riid, ppv);
    }

    STDMETHODIMP SetPositions(LONGLONG* pCurrent, DWORD, LONGLONG* pStop, DWORD dwStopFlags) override
    {
        // Without a positioning flag for the stop, pStop is not read and only the start is
        // recorded. The flags for the start are ignored, so pCurrent must point to a value in
        // every call.
        const bool bStop = dwStopFlags & AM_SEEKING_PositioningBitsMask;
        RETURN_IF_FAILED(bStop ? m_script.Record("Seek", *pCurrent, *pStop) : m_script.Record("Seek", *pCurrent));
        // The hook runs after the seek is recorded and before the flush, while old data is still
        // downstream. The flush then clears that data before the new segment is announced. The
        // segment ends at the script's duration even when a stop was given, and the results of the
        // deliveries do not affect the seek.
        if (m_script.onSeek)
            m_script.onSeek();
        (void)DeliverBeginFlush();
        (void)DeliverEndFlush();
        (void)DeliverNewSegment(*pCurrent, m_script.duration, 1);
        return S_OK;
    }
    STDMETHODIMP GetDuration(LONGLONG* p) override { return SetResult(p, m_script.duration); }
    // The stop is reported as the full duration, whatever SetPositions was given.
    STDMETHODIMP GetStopPosition(LONGLONG* p) override { return GetDuration(p); }
    STDMETHODIMP IsFormatSupported(const GUID*) override { return S_OK; }
    STDMETHODIMP GetCapabilities(DWORD*) override { return E_NOTIMPL; }
    STDMETHODIMP CheckCapabilities(DWORD*) override { return E_NOTIMPL; }
    STDMETHODIMP QueryPreferredFormat(GUID*) override { return E_NOTIMPL; }
    STDMETHODIMP GetTimeFormat(GUID*) override { return E_NOTIMPL; }
    STDMETHODIMP IsUsingTimeFormat(const GUID*) override { return E_NOTIMPL; }
    STDMETHODIMP SetTimeFormat(const GUID*) override { return E_NOTIMPL; }
    STDMETHODIMP GetCurrentPosition(LONGLONG*) override { return E_NOTIMPL; }
    STDMETHODIMP ConvertTimeFormat(LONGLONG*, const GUID*, LONGLONG, const GUID*) override { return E_NOTIMPL; }
    STDMETHODIMP GetPositions(LONGLONG*, LONGLONG*) override { return E_NOTIMPL; }
    STDMETHODIMP GetAvailable(LONGLONG*, LONGLONG*) override { return E_NOTIMPL; }
    STDMETHODIMP SetRate(double) override { return E_NOTIMPL; }
    STDMETHODIMP GetRate(double*) override { return E_NOTIMPL; }
    STDMETHODIMP GetPreroll(LONGLONG*) override { return E_NOTIMPL; }

    STDMETHODIMP SetFormat(AM_MEDIA_TYPE* pType) override
    {
        const WAVEFORMATEX* const p = FormatBlockAs<WAVEFORMATEX>(*pType);
        // Both checks come before the fields are read. A refused type is not recorded and leaves
        // the offer as it was.
        if (!p || pType->formattype != FORMAT_WaveFormatEx)
            return E_INVALIDARG;
        RETURN_IF_FAILED(m_script.Record("Format", p->wFormatTag, p->nChannels, p->nSamplesPerSec, p->nAvgBytesPerSec,
                                         p->nBlockAlign, p->wBitsPerSample, p->cbSize));
        // Replaces the whole list, so from now on the pin offers this one type. It happens only
        // after Record has succeeded.
        offered = {*pType};
        return S_OK;
    }
    STDMETHODIMP GetFormat(AM_MEDIA_TYPE**) override { return E_NOTIMPL; }
    STDMETHODIMP GetNumberOfCapabilities(int*, int*) override { return E_NOTIMPL; }
    STDMETHODIMP GetStreamCaps(int, AM_MEDIA_TYPE**, BYTE*) override { return E_NOTIMPL; }

private:
    OutsideScript& m_script;
};

class OutsideFilter : public FakeFilter, public OutsideInterfaces
{
public:
    OutsideFilter(REFCLSID clsid, IUnknown* pOuter, std::shared_ptr<OutsideScript> pScript)
        : FakeFilter(clsid, pOuter), OutsideInterfaces(std::move(pScript))
    {
        // Uses m_pScript, not the parameter, which was moved into the base class and is empty by
        // now.
        for (const auto& accepted : m_pScript->inputs)
            AddPin<InputPin>(accepted, *m_pScript);
        for (const auto& offered : m_pScript->outputs)
            AddPin<OutputPin>(offered, *m_pScript);
    }

    DECLARE_IUNKNOWN
    STDMETHODIMP NonDelegatingQueryInterface(REFIID riid, void** ppv) override
    {
        // The script's interfaces come first. One that the script lacks goes on to the fake filter
        // like any unknown interface.
        return QueryOutside(riid, ppv) ? S_OK : FakeFilter::NonDelegatingQueryInterface(riid, ppv);
    }

    STDMETHODIMP GetState(DWORD dwMilliseconds, FILTER_STATE* pState) override
    {
        ++m_pScript->stateQueries;
        return FakeFilter::GetState(dwMilliseconds, pState);
    }

    STDMETHODIMP Pause() override
    {
        // The hook goes first, so its failure keeps the base class from pausing at all.
        RETURN_IF_FAILED(m_pScript->onPause ? m_pScript->onPause() : S_OK);
        return FakeFilter::Pause();
    }

    STDMETHODIMP Run(REFERENCE_TIME tStart) override
    {
        // Here the order is reversed: the hook gets a filter that is already running and can act
        // on it. If the hook fails, the caller sees the failure, but the base class has run.
        RETURN_IF_FAILED(FakeFilter::Run(tStart));
        return m_pScript->onRun ? m_pScript->onRun(*this) : S_OK;
    }
};

} // namespace

CUnknown* OutsideClass::MakeFilter(REFCLSID clsid, IUnknown* pOuter, std::shared_ptr<OutsideScript> pScript)
{
    // Returned without a reference taken here; the class factory adds the first one.
    return new OutsideFilter(clsid, pOuter, std::move(pScript));
}
