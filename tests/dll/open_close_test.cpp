/*
 * Opens good and bad files through a host and checks what the filter answers, which events it
 * sends and what it plays afterwards. Some of the files are scratch copies beside the program,
 * whose deletion also shows that nothing holds them open. The later tests close the file or set
 * the stream kind while the filter is stopped, paused or running. They then check that the old
 * output pin is retired and that a new connection plays the whole clip in reverse.
 */
#include "tests/dll/per_clip.h"

#include <filesystem>
#include <fstream>

namespace
{

std::string ContentOf(const Clip& clip)
{
    std::ifstream stream(std::filesystem::path(clip.Path()), std::ios::binary);
    return {std::istreambuf_iterator<char>(stream), {}};
}

// Declare it before the host: the file must be free to delete when the host is gone.
class ScratchFile
{
public:
    ScratchFile(const std::wstring& name, const std::string& content) : path(PathBesideProgram(L"scratch " + name))
    {
        // The stream is a temporary, so the file is closed before anyone opens it.
        EXPECT_TRUE(std::ofstream(std::filesystem::path(path), std::ios::binary) << content);
    }
    ~ScratchFile() { EXPECT_TRUE(DeleteFileW(path.c_str())); }

    const std::wstring path;
};

// ConnectedTo gives S_OK only with a partner, and the smart pointer releases the one it returns.
bool IsConnected(IPin* pPin)
{
    CComPtr<IPin> pOther;
    return pPin->ConnectedTo(&pOther) == S_OK;
}

TEST(BadFiles, FailWithAnEventAndLeaveTheFilterUsable)
{
    const ScratchFile empty(L"empty.avi", "");
    const ScratchFile text(L"text.mkv", std::string(50'000, 'x'));
    // The first 600 bytes of a good file: a beginning without the rest.
    const ScratchFile cut(L"cut.mp4", ContentOf(kMp4Clip).substr(0, 600));
    const std::wstring paths[] = {
        PathBesideProgram(L"missing.avi"),
        L"",
        empty.path,
        text.path,
        cut.path,
        kStereoClip.Path(), // It has no video.
        PathBesideProgram(std::wstring(5000, L'n') + L".avi"),
        PathBesideProgram(L"n." + std::wstring(40'000, L'e')),
    };

    Host host;
    for (const std::wstring& path : paths)
    {
        SCOPED_TRACE(testing::Message() << path.substr(0, 100));
        // The second attempt shows that a failed open leaves nothing behind: it must fail in the
        // same way and send one event of its own, not two or none.
        for (int attempt = 0; attempt < 2; ++attempt)
        {
            EXPECT_EQ(host.pBackspin->Open(path.c_str(), 0), E_FAIL);
            EXPECT_THAT(host.TakeEvents(), testing::ElementsAre(EC_BACKSPIN_OPEN_FAILED));
        }
    }
    ASSERT_EQ(host.Open(kRawClip), S_OK);
    ExpectWholeClipReversed(host.PlayToEnd(), kRawClip);
}

TEST(BadFiles, AFileWithoutSoundFailsAsAudio)
{
    Host host;
    EXPECT_EQ(host.OpenSound(kRawClip), E_FAIL);
    EXPECT_THAT(host.TakeEvents(), testing::ElementsAre(EC_BACKSPIN_OPEN_FAILED));
    ASSERT_EQ(host.OpenSound(kBriefSoundClip), S_OK);
    ExpectWholeClipReversed(host.PlayToEnd(), kBriefSoundClip);
}

TEST(BadFiles, OneThatEndsEarlierThanItsHeaderSaysPlaysWhatItHas)
{
    const std::string content = ContentOf(kRawClip);
    const ScratchFile file(L"half.avi", content.substr(0, content.size() / 2));
    Host host;
    ASSERT_EQ(host.Open(file.path), S_OK);
    const Recording recording = host.PlayToEnd();
    // The cut removes the end of the clip, so the first number depends on what is left. Reversed
    // play must still finish with frame 0.
    EXPECT_THAT(Runs(recording.numbers), testing::EndsWith("..0"));
    ExpectOneWholeStream(recording);
}

TEST(Paths, MayBeNonAsciiAndLongerThanAFilterName)
{
    const ScratchFile file(L"обратно 逆再生 ü " + std::wstring(MAX_FILTER_NAME, L'n') + L".mp4", ContentOf(kMp4Clip));
    Host host;
    ASSERT_EQ(host.Open(file.path), S_OK);
    ExpectWholeClipReversed(host.PlayToEnd(), kMp4Clip);
}

TEST(Reopening, AShortFileDoesNotCutTheNextOneShort)
{
    Host host;
    // The clip of two frames comes first, so a length kept from it would show at once in the
    // longer ones.
    for (const Clip& clip : {kTwoFrameClip, kMp4Clip, kOddSizeClip, kH264Clip})
    {
        SCOPED_TRACE(clip.szName);
        ASSERT_EQ(host.Open(clip), S_OK);
        ExpectWholeClipReversed(host.PlayToEnd(), clip);
        ASSERT_EQ(host.Stop(), S_OK);
    }
}

TEST(Reopening, TheOpenFileStaysAsItIs)
{
    Host host;
    ASSERT_EQ(host.Open(kRawClip), S_OK);
    // Opening the same path again succeeds and must leave the connection in place, since the play
    // below does not connect again.
    EXPECT_EQ(host.pBackspin->Open(kRawClip.Path().c_str(), 0), S_OK);
    ExpectWholeClipReversed(host.PlayToEnd(), kRawClip);
}

TEST(Closing, LetsGoOfTheFile)
{
    Host host;
    {
        // This scope ends while the host still lives. The destructor then deletes the file and
        // expects success, which it can have only if Close has let go of it. The pause before
        // makes sure that the file was in use.
        const ScratchFile file(L"closed.avi", ContentOf(kRawClip));
        ASSERT_EQ(host.Open(file.path), S_OK);
        ASSERT_HRESULT_SUCCEEDED(host.Pause());
        EXPECT_EQ(host.pBackspin->Close(), S_OK);
    }
    EXPECT_EQ(host.pBackspin->Close(), E_POINTER);

    // It always stops, but without a file it has no more to say.
    EXPECT_EQ(host.pFilter->Stop(), S_OK);
    EXPECT_EQ(host.pFilter->Stop(), E_FAIL);
}

// The platform's decoder is easily stopped under its own streaming thread, but not every time.
TEST(Closing, AnMp3FileDoesNotHang)
{
    Host host;
    for (int round = 0; round < 30; ++round)
    {
        ASSERT_EQ(host.OpenSound(kMp3Clip), S_OK);
        host.PlayToEnd();
        ASSERT_EQ(host.Stop(), S_OK);
        ASSERT_EQ(host.pBackspin->Close(), S_OK);
    }
}

// The file with both streams is open and connected, and the host holds on to the output pin.
class Interrupted : public testing::TestWithParam<std::tuple<bool, FILTER_STATE>>
{
protected:
    // The kind is set before the file opens. In the running case the renderer is held before the
    // start and takes 20 samples, so the stream is still in progress when the test interrupts it.
    void SetUp() override
    {
        ASSERT_EQ(host.pBackspin->SetStreamKind(bVideo), S_OK);
        ASSERT_EQ(host.Open(kBothVideoClip), S_OK);
        pOldPin = host.OutputPin();
        if (state == State_Paused)
        {
            ASSERT_HRESULT_SUCCEEDED(host.Pause());
        }
        else if (state == State_Running)
        {
            host.pRenderer->Hold();
            ASSERT_HRESULT_SUCCEEDED(host.Run());
            ASSERT_TRUE(host.pRenderer->LetIn(20));
        }
    }

    void ExpectTheOldPinIsRetired()
    {
        EXPECT_FALSE(IsConnected(pOldPin));
        // The host's hold on the old pin keeps its address from being used again, so a different
        // address proves a new pin.
        EXPECT_NE(host.OutputPin().Get(), pOldPin.Get());

        // A renderer lets go of its end only once it is stopped.
        (void)host.Stop();
        EXPECT_FALSE(IsConnected(host.pRenderer->Input()));
        FILTER_STATE stateNow;
        EXPECT_EQ(host.pFilter->GetState(0, &stateNow), S_OK);
        EXPECT_EQ(stateNow, State_Stopped);
    }

    // True stands for the video stream and false for the audio stream. With three states that
    // makes six runs of each test.
    const bool bVideo = std::get<0>(GetParam());
    const FILTER_STATE state = std::get<1>(GetParam());
    Host host;
    CComPtr<IPin> pOldPin;
};
INSTANTIATE_TEST_SUITE_P(, Interrupted,
                         testing::Combine(testing::Bool(),
                                          testing::Values(State_Stopped, State_Paused, State_Running)));

TEST_P(Interrupted, ByClose)
{
    EXPECT_EQ(host.pBackspin->Close(), S_OK);
    ExpectTheOldPinIsRetired();

    // Close has let go of the file, so it must be opened again. The tests below only connect, as
    // setting the kind leaves the file open.
    ASSERT_EQ(host.Open(kBothVideoClip), S_OK);
    ExpectWholeClipReversed(host.PlayToEnd(), bVideo ? kBothVideoClip : kBothAudioClip);
}

TEST_P(Interrupted, ByAChangeOfKind)
{
    EXPECT_EQ(host.pBackspin->SetStreamKind(!bVideo), S_OK);
    ExpectTheOldPinIsRetired();

    ASSERT_EQ(host.Connect(), S_OK);
    // The kind was reversed, so the expected clip is the other one of the pair.
    ExpectWholeClipReversed(host.PlayToEnd(), bVideo ? kBothAudioClip : kBothVideoClip);
}

TEST_P(Interrupted, BySettingTheSameKind)
{
    EXPECT_EQ(host.pBackspin->SetStreamKind(bVideo), S_OK);
    ExpectTheOldPinIsRetired();

    ASSERT_EQ(host.Connect(), S_OK);
    // The running case has already let in 20 samples, and the whole clip is expected, so play goes
    // back to the start.
    ASSERT_HRESULT_SUCCEEDED(host.pBackspin->SeekTo(0));
    ExpectWholeClipReversed(host.PlayToEnd(), bVideo ? kBothVideoClip : kBothAudioClip);
}

} // namespace
