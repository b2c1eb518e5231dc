/*
 * Makes a filter that turns YUY2 pictures into 32-bit ones, with 8 or 10 bits a channel, and
 * passes them on without a thread of its own. The input pin's Receive calls the output pin's
 * Decode, which fills a buffer and delivers it before returning. Segments, flushes and the end of
 * stream are handed on in the same direct way, while seeking goes upstream from the output pin.
 */
#include "tests/support/working_decoder.h"

#include "base/pos_pass_thru.h"
#include "gpu/dxgi_allocator.h"
#include "memory/sample_copy.h"
#include "memory/sample_texture.h"
#include "tests/support/fake_filter.h"
#include "tests/support/gpu_device.h"
#include "tests/support/media_types.h"
#include "tests/support/outside_interfaces.h"

namespace
{

// The clips are grey, so luma is all there is. What the source does not cover stays black.
std::vector<UINT32> Convert(const BYTE* pYuy2, const VideoFormat& from, const VideoFormat& to, bool bTenBit,
                            bool bBottomUp)
{
    const UINT32 width = to.bitmap.biWidth, height = to.AbsoluteHeight();
    std::vector<UINT32> pixels(width * height);
    for (UINT32 y = 0; y < from.AbsoluteHeight(); ++y)
    {
        for (LONG x = 0; x < from.bitmap.biWidth; ++x)
        {
            // YUY2 has two bytes per pixel, the first of them luma, and its rows are padded to the
            // bitmap stride. The output has to be at least as large as the input, as nothing here
            // clips.
            const UINT32 luma = pYuy2[y * BitmapStride(from.bitmap.biWidth, 16) + 2 * x];
            // The factors repeat the luma in all three channels, and the constants make the pixel
            // opaque. Luma 0x80 gives 0xFF808080, or with 10 bits 0x200 at bits 0, 10 and 20.
            pixels[(bBottomUp ? height - 1 - y : y) * width + x] =
                bTenBit ? 0xC0000000 | 4 * luma * 0x100401 : 0xFF000000 | luma * 0x10101;
        }
    }
    return pixels;
}

class OutputPin : public FakeOutputPin
{
public:
    OutputPin(CBaseFilter& filter, CCritSec& lock, OutsideScript& script)
        : FakeOutputPin(filter, lock, L"Out", script.outputs.front()), m_script(script),
          m_seeking(GetOwner(), *filter.GetPin(0))
    {
        bufferCount = 4;
    }

    STDMETHODIMP NonDelegatingQueryInterface(REFIID riid, void** ppv) override
    {
        return riid == IID_IMediaSeeking ? m_seeking.NonDelegatingQueryInterface(riid, ppv)
                                         : FakeOutputPin::NonDelegatingQueryInterface(riid, ppv);
    }

    HRESULT Decode(IMediaSample* pInput, const VideoFormat& from)
    {
        CComPtr<IMediaSample> pOutput;
        BYTE* pYuy2 = nullptr;
        RETURN_IF_FAILED(GetDeliveryBuffer(&pOutput));
        RETURN_IF_FAILED(pInput->GetPointer(&pYuy2));
        RETURN_IF_FAILED(CopySampleProperties(pOutput, pInput));
        // The output is in the pin's own type, so it must not keep a type copied from the input
        // sample.
        RETURN_IF_FAILED(pOutput->SetMediaType(nullptr));

        // Textures and 10-bit pictures are top-down, whatever their header says.
        const CMediaType type = CurrentMediaType();
        const VideoFormat to = ReadVideoFormat(type).value();
        const bool bTenBit = type.subtype == MEDIASUBTYPE_A2B10G10R10;
        const auto pTexture = GetSampleTexture(pOutput);
        const auto pixels = Convert(pYuy2, from, to, bTenBit, !pTexture && !bTenBit && to.bitmap.biHeight > 0);
        if (pTexture)
        {
            FillTexture(pTexture, pixels);
            return Deliver(pOutput);
        }

        BYTE* pTarget = nullptr;
        RETURN_IF_FAILED(pOutput->SetActualDataLength(type.lSampleSize));
        RETURN_IF_FAILED(pOutput->GetPointer(&pTarget));
        // Both output formats have four bytes a pixel and rows without padding, so one copy does.
        // The type's lSampleSize must not exceed 4 * width * height.
        memcpy(pTarget, pixels.data(), type.lSampleSize);
        return Deliver(pOutput);
    }

private:
    HRESULT DecideAllocator(IMemInputPin* pInput, IMemAllocator** ppAllocator) override
    {
        CComPtr<IMFDXGIDeviceManager> pTheirs;
        // Decided anew at each connection, and before the base class runs, because InitAllocator
        // depends on it. The sink's manager only shows that it has one; the textures are made with
        // the script's.
        bInsistOnOwnAllocator = m_script.pDXGIManager && SUCCEEDED(GetPinDXGIDeviceManager(&pTheirs, GetConnected()));
        return FakeOutputPin::DecideAllocator(pInput, ppAllocator);
    }

    HRESULT InitAllocator(IMemAllocator** ppAllocator) override
    {
        if (!bInsistOnOwnAllocator)
            return FakeOutputPin::InitAllocator(ppAllocator);

        const CMediaType type = CurrentMediaType();
        const VideoFormat format = ReadVideoFormat(type).value();
        const DXGISurfaceDesc surface = SurfaceDescFor(type.subtype, format.bitmap.biWidth, format.AbsoluteHeight());
        CComPtr<CDXGIResManager> pResources;
        RETURN_IF_FAILED(AdoptDeviceManager(pResources, m_script.pDXGIManager));
        RETURN_IF_FAILED(pResources->SetSurfaceDesc(&surface));
        return CreateTextureAllocator(pResources, std::make_shared<CMFSurfaceBufferLoader>(), m_script.pMemMgr,
                                      ppAllocator);
    }

    OutsideScript& m_script;
    CRendererPosPassThru m_seeking;
};

class InputPin : public FakeInputPin
{
public:
    InputPin(CBaseFilter& filter, CCritSec& lock)
        : FakeInputPin(filter, lock, L"In", {BareType(MEDIATYPE_Video, MEDIASUBTYPE_YUY2)})
    {
    }

    STDMETHODIMP Receive(IMediaSample* pSample) override
    {
        // Anything but S_OK, S_FALSE included, goes back upstream and nothing is decoded.
        const HRESULT hr = FakeInputPin::Receive(pSample);
        return hr == S_OK ? Output().Decode(pSample, ReadVideoFormat(CurrentMediaType()).value()) : hr;
    }

    STDMETHODIMP NewSegment(REFERENCE_TIME tStart, REFERENCE_TIME tStop, double rate) override
    {
        return Output().DeliverNewSegment(tStart, tStop, rate);
    }

    STDMETHODIMP EndOfStream() override { return Output().DeliverEndOfStream(); }

    STDMETHODIMP BeginFlush() override
    {
        // This pin begins the flush before the pins downstream do, and ends it after them, so that
        // no new sample is taken in and decoded while they are still flushing.
        RETURN_IF_FAILED(FakeInputPin::BeginFlush());
        return Output().DeliverBeginFlush();
    }

    STDMETHODIMP EndFlush() override
    {
        RETURN_IF_FAILED(Output().DeliverEndFlush());
        return FakeInputPin::EndFlush();
    }

private:
    OutputPin& Output() { return *static_cast<OutputPin*>(m_filter.GetPin(1)); }
};

class WorkingDecoder : public FakeFilter, public OutsideInterfaces
{
public:
    WorkingDecoder(REFCLSID clsid, IUnknown* pOuter, std::shared_ptr<OutsideScript> pScript)
        : FakeFilter(clsid, pOuter), OutsideInterfaces(std::move(pScript))
    {
        // The input pin has to be added first. The output pin's constructor takes pin 0 for its
        // seeking, and the input pin casts pin 1 to OutputPin.
        AddPin<InputPin>();
        AddPin<OutputPin>(*m_pScript);
    }

    DECLARE_IUNKNOWN
    STDMETHODIMP NonDelegatingQueryInterface(REFIID riid, void** ppv) override
    {
        // The script's interfaces are asked first, so they take precedence over the filter's own.
        return QueryOutside(riid, ppv) ? S_OK : FakeFilter::NonDelegatingQueryInterface(riid, ppv);
    }
};

} // namespace

CUnknown* MakeWorkingDecoder(REFCLSID clsid, IUnknown* pOuter, std::shared_ptr<OutsideScript> pScript)
{
    // Like other CUnknown objects, it starts with a reference count of zero, and the caller takes
    // the first reference.
    return new WorkingDecoder(clsid, pOuter, std::move(pScript));
}
