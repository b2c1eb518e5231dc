/*
 * Builds graphs with audio only and compares the resulting chain of filters, written as text, with
 * the expected one. The fixture's source offers video first and undecodable audio second, so that
 * the decoder is needed and the chain starts at output 1. The tests then spoil the decoder or the
 * resampler and check which filters remain in the graph.
 */
#include "tests/graph/graph_fixture.h"
#include "tests/support/fake_filter.h"

namespace
{

// Nothing on the platform decodes it.
CMediaType CodedAudio()
{
    CMediaType type = BareType(MEDIATYPE_Audio, OutsideClass::NewGuid());
    type.formattype = FORMAT_None;
    return type;
}

class AudioBranch : public GraphTest
{
protected:
    AudioBranch()
    {
        m_settings.bVideo = false;
        source->outputs = {{CodedVideo()}, {CodedAudio()}};
        decoder->outputs = {{PcmType(2, 48000)}};
        resampler->inputs = {{}};
        resampler->outputs = {{CodedAudio()}};
        Use(FilterSlot::AudioDecoder, decoder);
    }

    OutsideClass resampler{CLSID_VXAudioResampler};
};

TEST_F(AudioBranch, DecodedPcmGoesStraightToTheSink)
{
    EXPECT_EQ(Build(), "Source[1] > AudioDecoder > Sink");
    EXPECT_FALSE(HasResampler());
    EXPECT_EQ(State(), State_Stopped);
}

TEST_F(AudioBranch, ADecoderThatIsMissingOrWillNotConnectIsLeftOut)
{
    // The source now offers PCM itself, so the sink can do without the decoder. The three slots
    // are a decoder that refuses to connect, a class that does not exist and no class at all.
    source->outputs = {{PcmType()}};
    decoder->refuses = {"Connected"};
    for (const GUID& slot : {decoder.Clsid(), OutsideClass::NewGuid(), GUID_NULL})
    {
        m_settings.slots[FilterSlot::AudioDecoder] = slot;
        EXPECT_EQ(Rebuild(), "Source > Sink");
        EXPECT_THAT(FilterNames(), ElementsAre("Sink", "Source"));
    }
}

TEST_F(AudioBranch, AnythingElseIsResampledToTheFiltersFormat)
{
    decoder->outputs = {{CodedAudio()}};
    m_settings.audioFormat = {.channels = 6, .samplesPerSecond = 48000, .bitsPerSample = 24};
    EXPECT_EQ(Build(), "Source[1] > AudioDecoder > AudioResampler > Sink");
    // The sizes are derived from the settings: 6 channels of 24 bits make blocks of 18 bytes, and
    // 18 * 48000 = 864000 bytes per second.
    EXPECT_THAT(resampler->Seen(), ElementsAre("Options 1 1", "Format 1 6 48000 864000 18 24 0", "Connected"));
    EXPECT_TRUE(HasResampler());

    EXPECT_EQ(Close(), S_OK);
    EXPECT_FALSE(HasResampler());
}

// The build fails in both rounds, yet the decoder stays because its own connection succeeded. The
// second round has no resampler class, so the instance count stays at 1.
TEST_F(AudioBranch, WhenResamplingDoesNotHelpOnlyTheResamplerLeaves)
{
    decoder->outputs = {{CodedAudio()}};
    resampler->refuses = {"Format"};
    for (const GUID& clsid : {resampler.Clsid(), GUID_NULL})
    {
        m_settings.resamplerClsid = clsid;
        EXPECT_EQ(Rebuild(), "");
        EXPECT_THAT(FilterNames(), ElementsAre("AudioDecoder", "Sink", "Source"));
    }
    EXPECT_EQ(resampler->instances, 1);
}

TEST_F(AudioBranch, APinsFormatIsReadOnlyFromAWholeWaveFormat)
{
    CMediaType shortBlock = PcmType();
    // The bits per sample end at byte 16 of the block, so 15 bytes are too few and nothing may be
    // read.
    shortBlock.cbFormat = 15;
    CMediaType noBits = PcmType(2, 8000);
    FormatBlockAs<WAVEFORMATEX>(noBits)->wBitsPerSample = 0;

    using Values = std::array<DWORD, 3>;
    const Values untouched = {9, 9, 9};
    // Only the first offered type counts, so PCM behind a video type does not help. Zero bits fail
    // although the values are already written, while audio in another format succeeds and writes
    // none.
    const struct
    {
        std::vector<CMediaType> offered;
        HRESULT hr;
        Values values;
    } cases[] = {{{PcmType(6, 96000, 24)}, S_OK, {6, 96000, 24}},
                 {{noBits}, E_FAIL, {2, 8000, 0}},
                 {{shortBlock}, E_FAIL, untouched},
                 {{CodedAudio()}, S_OK, untouched},
                 {{CodedVideo(), PcmType()}, E_FAIL, untouched},
                 {{}, S_FALSE, untouched}};
    const CComPtr<FakeFilter> pFilter = new FakeFilter;
    for (const auto& c : cases)
    {
        Values values = untouched;
        EXPECT_EQ(GetPinAudioFormat(pFilter->AddOutput(L"Out", c.offered), &values[0], &values[1], &values[2]), c.hr);
        EXPECT_EQ(values, c.values) << &c - cases;
    }
}

} // namespace
