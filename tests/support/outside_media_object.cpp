/*
 * Implements a COM media object whose answers come from a shared script, and the factory that
 * makes it. It has one input and one output stream. The type and buffer size of the output come
 * from the first entry of the script's first output list, while a type set on the input is
 * reported to the script, whose answer goes back to the caller. No media passes through: the
 * processing calls return S_FALSE and leave their buffers alone.
 */
#include "tests/support/outside_class.h"
#include "tests/support/outside_interfaces.h"

#include <mediaerr.h>
#include <mediaobj.h>

namespace
{

class OutsideMediaObject : public CUnknown, public IMediaObject, public OutsideInterfaces
{
public:
    OutsideMediaObject(IUnknown* pOuter, std::shared_ptr<OutsideScript> pScript)
        : CUnknown("OutsideMediaObject", pOuter), OutsideInterfaces(std::move(pScript))
    {
    }

    DECLARE_IUNKNOWN
    STDMETHODIMP NonDelegatingQueryInterface(REFIID riid, void** ppv) override
    {
        if (riid == __uuidof(IMediaObject))
            return GetInterface<IMediaObject>(this, ppv);
        // The script's interfaces are tried first, and the base class answers for what is left,
        // IUnknown included.
        return QueryOutside(riid, ppv) ? S_OK : CUnknown::NonDelegatingQueryInterface(riid, ppv);
    }

    // The assignment yields 1, so one expression stores the output count and hands the same number
    // on for the inputs.
    STDMETHODIMP GetStreamCount(DWORD* pInputs, DWORD* pOutputs) override { return SetResult(pInputs, *pOutputs = 1); }
    STDMETHODIMP GetInputStreamInfo(DWORD, DWORD* pFlags) override { return SetResult(pFlags, 0); }
    STDMETHODIMP GetOutputStreamInfo(DWORD, DWORD* pFlags) override { return SetResult(pFlags, 0); }
    // No input type is suggested, so the caller has to propose one of its own through
    // SetInputType.
    STDMETHODIMP GetInputType(DWORD, DWORD, DMO_MEDIA_TYPE*) override { return DMO_E_NO_MORE_ITEMS; }
    STDMETHODIMP GetOutputType(DWORD, DWORD index, DMO_MEDIA_TYPE* pType) override
    {
        // Index 0 is the one type on offer, and any other index ends the enumeration. The cast
        // relies on DMO_MEDIA_TYPE and AM_MEDIA_TYPE having the same layout.
        return index == 0 ? CopyMediaType(reinterpret_cast<AM_MEDIA_TYPE*>(pType), &Output()) : DMO_E_NO_MORE_ITEMS;
    }
    STDMETHODIMP SetInputType(DWORD, const DMO_MEDIA_TYPE*, DWORD dwFlags) override
    {
        // Flags mark a mere test or the clearing of a type, so only a real setting is written
        // down. A script that refuses "Connected" makes that setting fail, while a test still
        // succeeds.
        return dwFlags == 0 ? m_pScript->Record("Connected") : S_OK;
    }
    STDMETHODIMP SetOutputType(DWORD, const DMO_MEDIA_TYPE*, DWORD) override { return S_OK; }
    STDMETHODIMP GetOutputSizeInfo(DWORD, DWORD* pSize, DWORD* pAlignment) override
    {
        *pAlignment = 1;
        return SetResult(pSize, Output().lSampleSize);
    }

    STDMETHODIMP GetInputCurrentType(DWORD, DMO_MEDIA_TYPE*) override { return E_NOTIMPL; }
    STDMETHODIMP GetOutputCurrentType(DWORD, DMO_MEDIA_TYPE*) override { return E_NOTIMPL; }
    STDMETHODIMP GetInputSizeInfo(DWORD, DWORD*, DWORD*, DWORD*) override { return E_NOTIMPL; }
    STDMETHODIMP GetInputMaxLatency(DWORD, REFERENCE_TIME*) override { return E_NOTIMPL; }
    STDMETHODIMP SetInputMaxLatency(DWORD, REFERENCE_TIME) override { return E_NOTIMPL; }
    STDMETHODIMP Flush() override { return S_OK; }
    STDMETHODIMP Discontinuity(DWORD) override { return S_OK; }
    STDMETHODIMP AllocateStreamingResources() override { return S_OK; }
    STDMETHODIMP FreeStreamingResources() override { return S_OK; }
    STDMETHODIMP GetInputStatus(DWORD, DWORD*) override { return E_NOTIMPL; }
    STDMETHODIMP ProcessInput(DWORD, IMediaBuffer*, DWORD, REFERENCE_TIME, REFERENCE_TIME) override { return S_FALSE; }
    STDMETHODIMP ProcessOutput(DWORD, DWORD, DMO_OUTPUT_DATA_BUFFER*, DWORD*) override { return S_FALSE; }
    STDMETHODIMP Lock(LONG) override { return S_OK; }

private:
    // The script needs at least one type for its first output before this is called, because at()
    // throws on an empty list. The reference points into the script's own vector.
    const CMediaType& Output() const { return m_pScript->outputs.at(0).at(0); }
};

} // namespace

CUnknown* OutsideClass::MakeMediaObject(REFCLSID, IUnknown* pOuter, std::shared_ptr<OutsideScript> pScript)
{
    return new OutsideMediaObject(pOuter, std::move(pScript));
}
