/*
 * Tests the search that goes from a source's outputs through filters offered by the mapper until
 * the wanted video or audio stream is found. List registers fake candidates, and the order of its
 * calls is the order in which they are tried. The search is then started alone, through Search or
 * FindElementaryStreams, or as part of Build and PrepareGraph. Results are judged by the filters
 * left in the graph, the instances made, the types read and the calls seen.
 */
#include "graph/graph_pins.h"
#include "tests/graph/graph_fixture.h"
#include "tests/support/fake_filter.h"

#include <list>
#include <numeric>

namespace
{

// Writes down the positions of the types that are read from it.
class WatchedOutput : public FakeOutputPin
{
public:
    using FakeOutputPin::FakeOutputPin;

    HRESULT GetMediaType(int position, CMediaType* pType) override
    {
        // Noted before the base class answers, so a read past the last type would be noted too.
        read.push_back(position);
        return FakeOutputPin::GetMediaType(position, pType);
    }

    std::vector<int> read;
};

class StreamSearch : public GraphTest
{
protected:
    // The mapper offers the candidates of a type in the order in which they are listed.
    OutsideClass& List(LPCWSTR wszName, const CMediaType& input, std::vector<std::vector<CMediaType>> outputs)
    {
        OutsideClass& candidate = m_candidates.emplace_back();
        candidate->inputs = {{input}};
        candidate->outputs = std::move(outputs);
        // The size already counts the new candidate, so the first gets MERIT_NORMAL - 1, the
        // second MERIT_NORMAL - 2, and so on. The mapper puts higher merit first.
        candidate.ListInMapper(wszName, MERIT_NORMAL - m_candidates.size(), input);
        return candidate;
    }

    HRESULT Search()
    {
        const CComPtr<IBaseFilter> pSource = source.Create();
        EXPECT_EQ(m_pGraph->AddFilter(pSource, L"Start"), S_OK);
        return FindElementaryStreams(pSource);
    }

    // A filter of the test's own, in the graph, to start the search at.
    CComPtr<FakeFilter> AddStart()
    {
        const CComPtr<FakeFilter> pStart = new FakeFilter;
        EXPECT_EQ(m_pGraph->AddFilter(pStart, L"Start"), S_OK);
        return pStart;
    }

    const CMediaType container = NewPrivateType();
    const CMediaType packets = NewPrivateType();

private:
    // A list, because it does not move its elements as it grows and tests keep the references that
    // List returns.
    std::list<OutsideClass> m_candidates;
};

TEST_F(StreamSearch, APinIsJudgedByItsFirstVideoOrAudioTypeAmongSixteen)
{
    // Fifteen others put the video at position 15, the last that counts; sixteen put it at
    // position 16, which is too late.
    std::vector<CMediaType> videoAsLast(15, packets);
    videoAsLast.push_back(CodedVideo());
    std::vector<CMediaType> videoTooLate(16, packets);
    videoTooLate.push_back(CodedVideo());

    const struct
    {
        std::vector<CMediaType> offered;
        bool bVideo, bAudio;
    } cases[] = {{{CodedVideo(), PcmType()}, true, false},
                 {{container, PcmType(), CodedVideo()}, false, true},
                 {{BareType(kMediaTypeAlternateAudio)}, false, true},
                 {{BareType(kMediaTypeOggPacketStream)}, false, true},
                 {videoAsLast, true, false},
                 {videoTooLate, false, false},
                 {{}, false, false}};
    // Would turn the container type of the second case into video. It must not be made, since that
    // pin already counts as audio.
    const OutsideClass& parser = List(L"Parser", container, {{CodedVideo()}});
    for (const auto& c : cases)
    {
        for (const bool bVideo : {true, false})
        {
            // A stream that was found once makes a further search fail, so each round needs a new
            // start.
            StartOver();
            m_settings.bVideo = bVideo;
            source->outputs = {c.offered};
            EXPECT_EQ(Search(), (bVideo ? c.bVideo : c.bAudio) ? S_OK : E_FAIL) << &c - cases << " " << bVideo;
        }
    }
    EXPECT_EQ(parser->instances, 0);
}

TEST_F(StreamSearch, ReadsAPinsTypesOnlyUntilTheyDecide)
{
    std::vector<CMediaType> manyOthers(20, packets);
    manyOthers.push_back(CodedVideo());
    std::vector<int> sixteenPairsAndOneMore(17);
    // Positions 0 to 16: the seventeenth type is still read, though it no longer counts. In the
    // other case the video at position 1 ends the reading before the audio.
    std::iota(sixteenPairsAndOneMore.begin(), sixteenPairsAndOneMore.end(), 0);

    const struct
    {
        std::vector<CMediaType> offered;
        std::vector<int> read;
    } cases[] = {{{container, CodedVideo(), PcmType()}, {0, 1}}, {manyOthers, sixteenPairsAndOneMore}};
    for (const auto& c : cases)
    {
        StartOver();
        const CComPtr<FakeFilter> pStart = AddStart();
        const WatchedOutput* pPin = pStart->AddPin<WatchedOutput>(L"Out", c.offered);
        (void)FindElementaryStreams(pStart);
        EXPECT_EQ(pPin->read, c.read) << &c - cases;
    }
}

TEST_F(StreamSearch, LooksAtNoFurtherPinOnceBothStreamsAreFound)
{
    List(L"Both", container, {{CodedVideo()}, {PcmType()}});
    const CComPtr<FakeFilter> pStart = AddStart();
    pStart->AddOutput(L"Muxed", {container});
    // Offers the wanted video directly, yet its types must stay unread, because the candidate
    // behind the first pin has already given both streams.
    const WatchedOutput* pLast = pStart->AddPin<WatchedOutput>(L"Last", std::vector{CodedVideo()});

    EXPECT_EQ(FindElementaryStreams(pStart), S_OK);
    EXPECT_THAT(pLast->read, IsEmpty());
    EXPECT_THAT(FilterNames(), ElementsAre("Both", "Start"));
}

TEST_F(StreamSearch, KeepsTheFirstCandidatesThatLeadToTheWantedStreamAndNoOthers)
{
    const CMediaType deadEnd = NewPrivateType();
    // The candidates for the container are tried in turn. Unwilling refuses the connection. Sound
    // only connects, but gives audio and a type that ends in Dead end, so both are removed.
    // Demultiplexer leads through Parser to the video, and Too late is not made at all.
    source->outputs = {{container}, {packets}};
    OutsideClass& unwilling = List(L"Unwilling", container, {{CodedVideo()}});
    unwilling->refuses = {"Connected"};
    const OutsideClass& soundOnly = List(L"Sound only", container, {{PcmType()}, {deadEnd}});
    const OutsideClass& behindSoundOnly = List(L"Dead end", deadEnd, {});
    List(L"Demultiplexer", container, {{packets}});
    const OutsideClass& parser = List(L"Parser", packets, {{CodedVideo()}});
    const OutsideClass& tooLate = List(L"Too late", container, {{CodedVideo()}});

    EXPECT_EQ(Build(), "Source[0] > Demultiplexer > Parser > VideoDecoder1 > Sink");
    EXPECT_THAT(FilterNames(), ElementsAre("Demultiplexer", "Parser", "Sink", "Source", "VideoDecoder1"));
    EXPECT_EQ(unwilling->instances, 1);
    EXPECT_EQ(behindSoundOnly->instances, 1);
    EXPECT_EQ(tooLate->instances, 0);
    EXPECT_THAT(parser->Seen("Param"), Not(IsEmpty()));
    // Sound only was in the graph for a while, but must not be treated as the filter that delivers
    // the audio.
    EXPECT_THAT(soundOnly->Seen("Param"), IsEmpty());
}

TEST_F(StreamSearch, ARemovedCandidateIsNotRememberedAsTheOtherKindsStreamFilter)
{
    m_settings.bVideo = false;
    source->outputs = {{container}};
    const OutsideClass& videoOnly = List(L"Video only", container, {{CodedVideo()}});
    const OutsideClass& sound = List(L"Sound", container, {{PcmType()}});

    EXPECT_EQ(Build(), "Source > Sound > Sink");
    // Its video was seen on the way to the audio, but the filter was removed and must get no
    // parameters.
    EXPECT_THAT(videoOnly->Seen("Param"), IsEmpty());
    EXPECT_THAT(sound->Seen("Param"), Not(IsEmpty()));
}

TEST_F(StreamSearch, EndsOnAFilterThatAcceptsItsOwnOutput)
{
    source->outputs = {{container}};
    // Its output fits its own input, so each instance leads to another one.
    const OutsideClass& echo = List(L"Echo", container, {{container}});
    EXPECT_EQ(PrepareGraph(), E_FAIL);
    // More than one instance shows that the search went deeper before it gave up.
    EXPECT_GT(echo->instances, 1);
    EXPECT_THAT(FilterNames(), ElementsAre("Source"));
}

TEST_F(StreamSearch, FailsOnceTheWantedStreamIsKnown)
{
    EXPECT_EQ(Search(), S_OK);
    // This source has the same outputs as the first, so it fails only because the stream is
    // already known.
    EXPECT_EQ(FindElementaryStreams(source.Create()), E_FAIL);
}

} // namespace
