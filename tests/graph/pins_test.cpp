/*
 * Checks the helpers that tell audio types, choose pins, connect filters and read video sizes. The
 * fixture tests each build a small graph with Add, AddInput, AddOutput and Link, call a helper on
 * it and compare the HRESULT and whatever was written through the pointers. Where a table of cases
 * is used, its rows share one graph, so pins from earlier rows are still there in later ones.
 */
#include "graph/graph_pins.h"
#include "tests/graph/fake_filter_graph.h"

using namespace std::string_view_literals;

namespace
{

CMediaType OggType(std::string_view header)
{
    CMediaType type = BareType(kMediaTypeOggPacketStream);
    if (!header.empty())
    {
        EXPECT_EQ(type.SetFormat(header.data(), header.size()), S_OK);
    }
    return type;
}

// Works on a copy, so the caller's type is unchanged. The format block stays as it was and only
// its label changes, which lets a test claim a layout that the block does not have.
CMediaType WithFormatType(CMediaType type, REFGUID formatType)
{
    type.formattype = formatType;
    return type;
}

} // namespace

using GraphPins = FakeFilterGraph;

TEST(AudioType, IsToldByTheMajorTypeOrTheOggHeader)
{
    // The sv suffix keeps the full length, including the two zero bytes after "vorbis". Bytes
    // after a name may follow here, as in "Speex   1.2".
    for (const std::string_view header : {"Speex   "sv, "Speex   1.2"sv, "\001vorbis\0\0"sv, "\177FLAC"sv, "fLaC"sv})
    {
        CMediaType type = OggType(header);
        EXPECT_TRUE(IsAudioType(&type)) << header;
        // The header counts only together with the Ogg major type.
        type.majortype = MEDIATYPE_Stream;
        EXPECT_FALSE(IsAudioType(&type)) << header;
    }
    // Near misses: "Speex  " has two spaces instead of three, "\001vorbi" lacks a letter, and
    // "fLaC+" has a byte too many, unlike Speex, which may go on.
    for (const std::string_view header : {"\200theora"sv, "fLaC+"sv, "Speex  "sv, "\001vorbi"sv, ""sv})
    {
        const CMediaType type = OggType(header);
        EXPECT_FALSE(IsAudioType(&type)) << header;
    }
    const CMediaType alternate = BareType(kMediaTypeAlternateAudio);
    EXPECT_TRUE(IsAudioType(&alternate));
}

TEST_F(GraphPins, AreChosenByDirectionConnectionTypeAndIndex)
{
    // The outputs are, in order, Both, the connected one, Theora and Vorbis. The indices below
    // count through this order.
    FakeFilter* pFilter = Add(L"Splitter");
    IPin* pInput = pFilter->AddInput(L"In");
    IPin* pBoth = pFilter->AddOutput(L"Both", {video, audio});
    IPin* pConnected = Link(pFilter, Add(L"Speaker"), audio);
    IPin* pTheora = pFilter->AddOutput(L"Theora", {OggType("\200theora")});
    IPin* pVorbis = pFilter->AddOutput(L"Vorbis", {OggType("\001vorbis")});

    // The index counts only the pins that pass the other conditions. Free outputs of no given type
    // are Both (0) and Theora (1). For audio, Theora drops out while Both counts through its
    // second type, so Vorbis is 1 and index 2 finds nothing.
    const struct
    {
        PIN_DIRECTION direction;
        const GUID* pMajorType;
        bool bUnconnected;
        int index;
        IPin* pExpected;
    } cases[] = {
        {PINDIR_INPUT, nullptr, true, 0, pInput},
        {PINDIR_OUTPUT, nullptr, true, 1, pTheora},
        {PINDIR_OUTPUT, &MEDIATYPE_Audio, true, 0, pBoth},
        {PINDIR_OUTPUT, &MEDIATYPE_Audio, true, 1, pVorbis},
        {PINDIR_OUTPUT, &MEDIATYPE_Audio, true, 2, nullptr},
        {PINDIR_OUTPUT, &MEDIATYPE_Video, true, 0, pBoth},
        {PINDIR_OUTPUT, nullptr, false, 0, pConnected},
        {PINDIR_OUTPUT, &MEDIATYPE_Audio, false, 0, pConnected},
        {PINDIR_OUTPUT, &MEDIATYPE_Video, false, 0, nullptr},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(&c - cases);
        // The pointer already holds a pin, which shows that a failure leaves it alone and a
        // success replaces it.
        IPin* const pBefore = PeerOf(pConnected);
        CComPtr<IPin> pPin = pBefore;
        EXPECT_EQ(GetPin(pFilter, pPin, c.direction, c.pMajorType, c.bUnconnected, c.index),
                  c.pExpected ? S_OK : E_FAIL);
        EXPECT_EQ(pPin.Get(), c.pExpected ? c.pExpected : pBefore);
    }

    CComPtr<IPin> pPin;
    EXPECT_EQ(FindPin(pFilter, MEDIATYPE_Audio, PINDIR_OUTPUT, &pPin), S_OK);
    EXPECT_EQ(pPin.Get(), pConnected) << "FindPin looks only at first types, and at connected pins too";
    // GUID_NULL matches any type, so the first output wins, which the audio search had passed over
    // because its first type is video.
    EXPECT_EQ(FindPin(pFilter, GUID_NULL, PINDIR_OUTPUT, &pPin), S_OK);
    EXPECT_EQ(pPin.Get(), pBoth);
    EXPECT_EQ(FindPin(pFilter, MEDIATYPE_Audio, PINDIR_INPUT, &pPin), E_FAIL);
}

TEST_F(GraphPins, ConnectToTheFirstFreeInputThatAgrees)
{
    FakeFilter *pSource = Add(L"Source"), *pMixer = Add(L"Mixer");
    IPin* pVideoOut = pSource->AddOutput(L"Video", {video});
    IPin* pAudioOut = pSource->AddOutput(L"Audio", {audio});
    // This gives the mixer an input that is taken at once, so it has one but none that is free.
    Link(Add(L"Other"), pMixer, audio);
    EXPECT_EQ(ConnectPinToFilter(pGraph, pAudioOut, pMixer, true), E_FAIL) << "no free input";

    pMixer->AddInput(L"Text", {BareType(MEDIATYPE_Text)});
    IPin* pAudioIn = pMixer->AddInput(L"Audio", {audio});
    // Agrees as well, but comes later and must stay free.
    pMixer->AddInput(L"Spare", {audio});
    EXPECT_EQ(ConnectFilters(pGraph, pSource, &MEDIATYPE_Audio, pMixer, true), S_OK);
    EXPECT_EQ(PeerOf(pAudioOut).Get(), pAudioIn);

    EXPECT_EQ(ConnectFilters(pGraph, pSource, &MEDIATYPE_Audio, pMixer, true), E_FAIL) << "no free output";
    // Text and Spare are free but take no video, so the result differs from the E_FAIL given when
    // no input is free.
    EXPECT_EQ(ConnectPinToFilter(pGraph, pVideoOut, pMixer, true), VFW_E_NO_ACCEPTABLE_TYPES);
}

TEST_F(GraphPins, OnlyAnIndirectConnectionGoesThroughAnotherFilter)
{
    FakeFilter *pSource = Add(L"Source"), *pConverter = Add(L"Converter"), *pSink = Add(L"Sink");
    pSource->AddOutput(L"Out", {video});
    pConverter->AddInput(L"In", {video});
    IPin* pConverted = pConverter->AddOutput(L"Out", {audio});
    IPin* pSinkIn = pSink->AddInput(L"In", {audio});

    // With true only a direct connection is allowed, and video cannot meet an audio input. With
    // false the converter may go between.
    EXPECT_HRESULT_FAILED(ConnectFilters(pGraph, pSource, nullptr, pSink, true));
    EXPECT_EQ(ConnectFilters(pGraph, pSource, nullptr, pSink, false), S_OK);
    EXPECT_EQ(PeerOf(pSinkIn).Get(), pConverted);
}

TEST_F(GraphPins, TheVideoSizeComesFromAWholeFormatBlock)
{
    // Differs from both expected sizes, so a value that was not written shows.
    constexpr LONG kUntouched = 99;
    const CMediaType video2 = VideoType(MEDIASUBTYPE_YUY2, 8, -6, 0, true);
    // Only the first type is judged, so audio before video fails. S_OK does not promise a size:
    // FORMAT_DvInfo gives it and writes nothing. Relabelling the shorter block of `video` as
    // FORMAT_VideoInfo2 must fail rather than read past its end.
    const struct
    {
        std::vector<CMediaType> offered;
        HRESULT hr;
        bool bWritten;
    } cases[] = {
        {{video, VideoType(MEDIASUBTYPE_YUY2, 2, 2)}, S_OK, true},
        {{video2}, S_OK, true},
        {{WithFormatType(video, FORMAT_MPEGVideo)}, S_OK, true},
        {{WithFormatType(video2, FORMAT_MPEG2Video)}, S_OK, true},
        {{WithFormatType(video, FORMAT_DvInfo)}, S_OK, false},
        {{WithFormatType(video, FORMAT_VideoInfo2)}, E_FAIL, false},
        {{WithFormatType(BareType(MEDIATYPE_Video), FORMAT_VideoInfo)}, E_FAIL, false},
        {{audio, video}, E_FAIL, false},
        {{}, S_FALSE, false},
    };
    FakeFilter* pFilter = Add(L"Source");
    for (const auto& c : cases)
    {
        SCOPED_TRACE(&c - cases);
        LONG width = kUntouched, height = kUntouched;
        EXPECT_EQ(GetPinVideoSize(pFilter->AddOutput(L"Out", c.offered), &width, &height), c.hr);
        EXPECT_EQ(width, c.bWritten ? 8 : kUntouched);
        EXPECT_EQ(height, c.bWritten ? -6 : kUntouched);
    }
}

TEST_F(GraphPins, TheConnectedVideoSizeIsThatOfTheAgreedType)
{
    IPin* pOutput = Add(L"Source")->AddOutput(L"Out", {VideoType(MEDIASUBTYPE_RGB32, 2, 2), video});
    LONG width = 0, height = 0;
    EXPECT_EQ(GetConnectedVideoSize(pOutput, &width, &height), VFW_E_NOT_CONNECTED);

    ASSERT_EQ(pGraph->ConnectDirect(pOutput, Add(L"Sink")->AddInput(L"In", {video}), nullptr), S_OK);
    EXPECT_EQ(GetConnectedVideoSize(pOutput, &width, &height), S_OK);
    // The first offered type is 2 by 2, but the sink agreed only to the second.
    EXPECT_EQ(std::pair(width, height), std::pair(8L, -6L));
}
