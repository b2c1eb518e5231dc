#include "memory/media_sample.h"

#include "base/com_ptr.h"
#include "memory/sample_copy.h"

MediaSample::MediaSample(LONG size)
    : CSampleBase(nullptr, nullptr, 0), m_pData(std::make_unique_for_overwrite<BYTE[]>(size))
{
    (void)SetPointer(m_pData.get(), size);
}

STDMETHODIMP MediaSample::QueryInterface(REFIID riid, void** ppv)
{
    RETURN_IF_FAILED(SetResult(ppv, nullptr));
    return riid == IID_IUnknown || riid == IID_IMediaSample ? GetInterface<IMediaSample>(this, ppv) : E_NOINTERFACE;
}

STDMETHODIMP_(ULONG) MediaSample::AddRef()
{
    return ++m_references;
}

STDMETHODIMP_(ULONG) MediaSample::Release()
{
    const ULONG remaining = --m_references;
    if (remaining == 0)
        delete this;
    return remaining;
}

HRESULT CloneMediaSample(IMediaSample* pSource, IMediaSample** ppCopy)
{
    if (!pSource || !ppCopy)
        return E_POINTER;
    const LONG length = pSource->GetActualDataLength();
    if (length < 1)
        return E_INVALIDARG;

    return NoThrow(
        [&]
        {
            CComPtr<IMediaSample> pCopy;
            pCopy.Attach(new MediaSample(length));
            RETURN_IF_FAILED(CopySample(pCopy, pSource, TRUE));
            *ppCopy = pCopy.Detach();
            return S_OK;
        });
}
