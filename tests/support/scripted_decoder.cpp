/*
 * Plays a script's units through one output pin, on a thread that runs from Pause until Stop. The
 * thread sends a new segment, then each unit from the one that the position selects, trimmed,
 * filled and stamped relative to that position, and last the end of stream. Seek ends the thread
 * and starts another at the new position. The thread reads the position and the other buffers
 * without a lock, so it has to be joined before the position changes.
 */
#include "tests/support/scripted_decoder.h"

#include "base/allocator.h"
#include "memory/picture_layout.h"
#include "memory/sample_texture.h"
#include "tests/support/gpu_device.h"
#include "tests/support/media_types.h"

#include <cmath>
#include <cstring>

namespace
{

class DecoderPin : public FakeOutputPin
{
public:
    DecoderPin(CBaseFilter& filter, CCritSec& lock, const DecoderScript& script)
        : FakeOutputPin(filter, lock, L"Out", {script.type}), m_pTextures(script.pTextures)
    {
        bInsistOnOwnAllocator = script.bOwnAllocator;
        // The size below is taken from the first unit, which is the largest that Audio makes: 2500
        // sample frames in blocks of 1000 become 1000, 1000 and 500.
        bufferCount = 2;
        // It can add larger buffers of its own at a change of type, not larger ones of the sink's.
        bufferSize = script.units.front().count *
                     (script.bOwnAllocator ? script.type.lSampleSize
                                           : std::max(script.type.lSampleSize, script.changedType.lSampleSize));
    }

private:
    HRESULT DecideAllocator(IMemInputPin* pInput, IMemAllocator** ppAllocator) override
    {
        if (!m_pTextures)
            return FakeOutputPin::DecideAllocator(pInput, ppAllocator);

        // A decoder on the GPU asks for the device. A sink that has one then knows that textures come.
        CComPtr<IMFDXGIDeviceManager> pManager;
        if (const auto pServices = QueryAs<IMFGetService>(pInput))
            (void)pServices->GetService(MR_VIDEO_ACCELERATION_SERVICE, IID_IMFDXGIDeviceManager, pManager.PutVoid());
        // The script's allocator is imposed on the sink as it is, without asking for the sink's
        // own allocator or its requirements. FALSE says that the samples are not read-only.
        m_pTextures.CopyTo(ppAllocator);
        return pInput->NotifyAllocator(m_pTextures, FALSE);
    }

    const CComPtr<IMemAllocator> m_pTextures;
};

// The picture lies at the top left, as much of it as fits.
void PaintTexture(ID3D11Texture2D* pTexture, const std::vector<UINT32>& pixels)
{
    // The low byte of a picture's pixel is at most 0x37, from row 3 and column 7, so 0xFF cannot
    // be mistaken for one.
    constexpr UINT32 kBesidePicture = 0xFFFFFF; // No picture has such a pixel.
    D3D11_TEXTURE2D_DESC desc = {};
    pTexture->GetDesc(&desc);
    std::vector<UINT32> texels(size_t{desc.Width} * desc.Height, kBesidePicture);
    for (UINT row = 0; row < std::min<UINT>(desc.Height, kPictureHeight); ++row)
        std::copy_n(&pixels[row * kPictureWidth], std::min<UINT>(desc.Width, kPictureWidth), &texels[row * desc.Width]);
    FillTexture(pTexture, texels);
}

REFERENCE_TIME TimeOfSampleFrame(int index, const CMediaType& type)
{
    // Rounds down: at 44100 Hz, sample frame 1000 starts at 226757. A block's stop and the next
    // one's start come from the same index, so no gap opens between them.
    return index * kUnitsPerSecond / FormatBlockAs<WAVEFORMATEX>(type)->nSamplesPerSec;
}

} // namespace

DecoderScript DecoderScript::Video(int frames, double framesPerSecond, REFERENCE_TIME tResolution)
{
    // Each time is computed from the frame number and not by adding durations, so rounding errors
    // do not pile up. At 30 frames per second, frame 1 starts at 333333 and frame 2 at 666667;
    // with a resolution of 10000, these become 330000 and 660000.
    const auto timeOf = [&](int frame) { return std::llround(frame * kUnitsPerSecond / framesPerSecond); };
    DecoderScript script;
    script.type = VideoType(MEDIASUBTYPE_RGB32, kPictureWidth, kPictureHeight, timeOf(1));
    for (int i = 0; i < frames; ++i)
        script.units.push_back({{timeOf(i) / tResolution * tResolution, timeOf(i + 1) / tResolution * tResolution}, i});
    script.tDuration = script.units.back().times.tStop;
    return script;
}

// Returns one of the script's own two types and never a copy, because Deliver and GetBuffer tell
// the types apart by address. With newTypeAt 3 and typeBackAt 5, frames 3 and 4 are in the changed
// type.
const CMediaType& DecoderScript::TypeOf(int number) const
{
    const bool bChanged =
        newTypeAt >= 0 && number >= newTypeAt && number < typeBackAt && changedType.majortype != GUID_NULL;
    return bChanged ? changedType : type;
}

DecoderScript DecoderScript::Audio(int sampleFrames, int framesPerBlock, DWORD samplesPerSecond, WORD bits)
{
    DecoderScript script;
    script.type = PcmType(2, samplesPerSecond, bits);
    for (int first = 0; first < sampleFrames; first += framesPerBlock)
    {
        const int end = std::min(first + framesPerBlock, sampleFrames);
        script.units.push_back(
            {{TimeOfSampleFrame(first, script.type), TimeOfSampleFrame(end, script.type)}, first, end - first});
    }
    script.tDuration = script.units.back().times.tStop;
    return script;
}

// The order of the members matters: m_script is declared first, so the pin and the other buffers
// are made from the script after it has been moved in.
ScriptedDecoder::ScriptedDecoder(DecoderScript script)
    : m_script(std::move(script)), m_pPin(AddPin<DecoderPin>(m_script)), m_pOtherBuffers(m_script.pChangedTextures)
{
    const bool bGrows = m_script.bOwnAllocator && m_script.changedType.lSampleSize > m_script.type.lSampleSize;
    if (m_pOtherBuffers || !bGrows || FAILED(CreateMemoryAllocator(&m_pOtherBuffers)))
        return;
    const auto size = static_cast<LONG>(m_script.units.front().count * m_script.changedType.lSampleSize);
    ALLOCATOR_PROPERTIES properties = {m_pPin->bufferCount, size, 1, 0};
    (void)m_pOtherBuffers->SetProperties(&properties, &properties);
}

void ScriptedDecoder::Disconnect()
{
    // The pin has to be asked for its peer before its own disconnection, which makes it forget the
    // peer.
    if (const CComPtr<IPin> pInput = m_pPin->GetConnected())
        (void)pInput->Disconnect();
    (void)m_pPin->Disconnect();
}

STDMETHODIMP ScriptedDecoder::Pause()
{
    // Read before the base class changes the state. Going from running to paused must not start a
    // second thread, since assigning to a std::thread that is still joinable ends the program.
    const bool bStart = IsStopped();
    RETURN_IF_FAILED(FakeFilter::Pause());
    if (!bStart)
        return S_OK;
    if (m_pOtherBuffers)
        RETURN_IF_FAILED(m_pOtherBuffers->Commit());
    StartStreaming();
    return S_OK;
}

STDMETHODIMP ScriptedDecoder::Stop()
{
    const HRESULT hr = FakeFilter::Stop();
    if (m_pOtherBuffers)
        (void)m_pOtherBuffers->Decommit(); // It ends a wait for a buffer.
    // The join comes after the decommit: a thread that waits in GetBuffer does not look at
    // m_bInterrupted, and the join would never return.
    StopStreaming();
    return hr;
}

void ScriptedDecoder::Seek(REFERENCE_TIME tPosition)
{
    const bool bStreaming = !IsStopped();
    if (bStreaming)
    {
        (void)m_pPin->DeliverBeginFlush();
        // The join lies between the two flush calls. The first makes a sink that blocks the thread
        // let go of it, and the second must not come while an old sample can still be delivered.
        StopStreaming();
        (void)m_pPin->DeliverEndFlush();
    }
    m_tPosition = tPosition;
    if (bStreaming)
        StartStreaming();
}

void ScriptedDecoder::StartStreaming()
{
    // Cleared before the thread exists, or the thread could see the old value and quit at its
    // first unit.
    m_bInterrupted = false;
    m_thread = std::thread([this] { Stream(); });
}

void ScriptedDecoder::StopStreaming()
{
    m_bInterrupted = true;
    if (m_thread.joinable())
        m_thread.join();
}

void ScriptedDecoder::Stream()
{
    (void)m_pPin->DeliverNewSegment(m_tPosition, m_script.tDuration, 1.0);
    for (size_t i = FirstUnit(); i < m_script.units.size(); ++i)
    {
        const auto isStalled = [&] { return stallAt == static_cast<int>(i) && !m_bInterrupted; };
        // Counts a held-back unit once, before the wait, so that another thread can see the stream
        // has got there.
        stalls += isStalled();
        while (isStalled())
            Sleep(1);
        if (m_bInterrupted)
            return;

        const HRESULT hr = Deliver(TrimToPosition(m_script.units[i]));
        // A failure or a refusal ends the thread without an end of stream. With bIgnoresRefusal,
        // S_FALSE is passed over and the remaining units still go out.
        if (FAILED(hr) || (hr == S_FALSE && !m_script.bIgnoresRefusal))
            return;
    }
    (void)m_pPin->DeliverEndOfStream();
}

size_t ScriptedDecoder::FirstUnit() const
{
    const auto isPassed = [&](const DecoderScript::Unit& unit)
    {
        if (m_script.edge == SeekEdge::Skipped)
            return unit.times.tStart < m_tPosition;
        // For whole times, this passes units that stop at or before the position, except that
        // TrimmedToNothing keeps one that stops exactly there. At 25 frames per second and
        // position 400000, frame 0 stops at 400000: it comes with TrimmedToNothing, while Whole
        // begins with frame 1.
        return unit.times.tStop < m_tPosition + (m_script.edge != SeekEdge::TrimmedToNothing);
    };
    const size_t index = std::ranges::find_if_not(m_script.units, isPassed) - m_script.units.begin();
    // Goes back to the key unit: with an interval of 5, index 7 becomes 5, and units 5 and 6 come
    // although they are passed.
    return index - index % m_script.keyInterval;
}

DecoderScript::Unit ScriptedDecoder::TrimToPosition(DecoderScript::Unit unit) const
{
    if (m_script.edge != SeekEdge::Trimmed && m_script.edge != SeekEdge::TrimmedToNothing)
        return unit;
    // Drops sample frames that end by the position, but keeps at least one. At 1000 Hz and
    // position 25000, a block from 0 begins with sample frame 2, which starts at 20000. A
    // picture's count is 1, so its format is never read as a WAVEFORMATEX.
    for (; unit.count > 1 && TimeOfSampleFrame(unit.first + 1, m_script.type) <= m_tPosition; --unit.count)
        ++unit.first;
    unit.times.tStart = std::max(unit.times.tStart, m_tPosition);
    return unit;
}

HRESULT ScriptedDecoder::Deliver(const DecoderScript::Unit& unit)
{
    const CMediaType& type = m_script.TypeOf(unit.first);
    CComPtr<IMediaSample> pSample;
    RETURN_IF_FAILED(GetBuffer(type, &pSample));
    if (m_script.IsVideo())
        Paint(pSample, unit.first);
    else
        Sound(pSample, unit);

    // Times count from the position: after a seek to 500000, a frame from 400000 to 800000 goes
    // out as -100000 to 300000.
    TimeSpan times = unit.times.MovedBy(-m_tPosition);
    (void)pSample->SetTime(&times.tStart, m_script.bStopTimes ? &times.tStop : nullptr);

    // A frame in another type than the one before it names its type, also as the first after a seek.
    const bool bTypeChanged = &type != std::exchange(m_pLastType, &type);
    // The second condition covers a script without a changedType, where the address stays the same
    // and newTypeAt still has to carry the type.
    if (bTypeChanged || unit.first == m_script.newTypeAt)
    {
        CMediaType copy = type;
        (void)pSample->SetMediaType(&copy);
    }
    return m_pPin->Deliver(pSample);
}

HRESULT ScriptedDecoder::GetBuffer(const CMediaType& type, IMediaSample** ppSample)
{
    m_bOnOtherBuffers |= m_pOtherBuffers && &type == &m_script.changedType;
    if (m_bOnOtherBuffers)
        return m_pOtherBuffers->GetBuffer(ppSample, nullptr, nullptr, 0);
    return m_pPin->GetDeliveryBuffer(ppSample);
}

// A sample in system memory is as long as its buffer.
void ScriptedDecoder::Paint(IMediaSample* pSample, int number) const
{
    std::vector<UINT32> pixels;
    for (int i = 0; i < kPictureWidth * kPictureHeight; ++i)
        pixels.push_back(NumberedPixel(number, i / kPictureWidth, i % kPictureWidth));
    if (m_script.pTextures)
        return PaintTexture(GetSampleTexture(pSample), pixels);

    // Rows are copied one by one to where the type's layout puts them. Bytes outside them keep
    // what the buffer held.
    const PictureLayout layout = PictureLayoutOf(m_script.TypeOf(number));
    BYTE* pData = nullptr;
    (void)pSample->GetPointer(&pData);
    for (int row = 0; row < kPictureHeight; ++row)
        std::memcpy(pData + layout.RowOffset(row), &pixels[row * kPictureWidth], 4 * kPictureWidth);
    (void)pSample->SetActualDataLength(pSample->GetSize());
}

void ScriptedDecoder::Sound(IMediaSample* pSample, const DecoderScript::Unit& unit) const
{
    BYTE* pData = nullptr;
    (void)pSample->GetPointer(&pData);
    // The index fills the first four bytes of each sample frame. In a larger one, such as six
    // bytes for 24-bit stereo, the rest is left as it was.
    for (int index = unit.first; index < unit.first + unit.count; ++index, pData += m_script.type.lSampleSize)
        std::memcpy(pData, &index, sizeof(index));
    (void)pSample->SetActualDataLength(unit.count * m_script.type.lSampleSize);
}
