/*
 * Opens files in a private graph and checks which source and splitter are chosen, what they are
 * told and in which order, and what a failure or a close leaves behind. Most tests use doubles
 * that record their calls, and compare those records or the path that Build describes. Two tests
 * empty the slots, so that the platform's own filters have to do the work. StartOver gives a fresh
 * graph but keeps the settings, so a test that loops must set again whatever an earlier round
 * changed.
 */
#include "outside/splitter.h"
#include "outside/still_image_source.h"
#include "tests/graph/graph_fixture.h"
#include "tests/support/clips.h"

#include <filesystem>
#include <fstream>

namespace
{

class Opening : public GraphTest
{
protected:
    Opening() { std::filesystem::create_directory(m_folder); }
    ~Opening() override
    {
        std::error_code error;
        // Windows does not delete a file that is open without delete sharing, so this also finds
        // filters that were not released. TearDown has closed the graph by now. The error code
        // keeps a failure from throwing out of a destructor.
        std::filesystem::remove_all(m_folder, error);
        EXPECT_FALSE(error) << "a file was left open";
    }

    std::wstring MakeFile(const std::wstring& name, const std::string& content = "")
    {
        std::ofstream(m_folder / name, std::ios::binary) << content;
        return (m_folder / name).wstring();
    }

    void UseSplitter()
    {
        // The source's only type is new and private, so the splitter has to stand between it and
        // the decoder. Video is the splitter's second output, hence "Splitter[1]" in the paths.
        source->outputs = {{NewPrivateType()}};
        splitter->inputs = {{}};
        splitter->outputs = {{PcmType()}, {CodedVideo()}};
        Use(FilterSlot::Splitter, splitter);
    }

    // StartOver in the base class does not know this double, so its recorded calls add up over
    // several builds.
    OutsideClass splitter;

private:
    const std::filesystem::path m_folder = PathBesideProgram(L"opening_" + std::to_wstring(GetCurrentProcessId()));
};

TEST_F(Opening, LeavesAPausedGraphWithoutAClockAndIsDoneOnce)
{
    ASSERT_EQ(EnsureOpened(), S_OK);
    EXPECT_EQ(source->loadedFile, m_fileName);
    EXPECT_EQ(m_duration, source->duration);
    EXPECT_EQ(State(), State_Paused);
    CComPtr<IReferenceClock> pClock;
    EXPECT_HRESULT_SUCCEEDED(QueryAs<IMediaFilter>(m_pGraph)->GetSyncSource(&pClock));
    EXPECT_FALSE(pClock);

    EXPECT_EQ(EnsureOpened(), S_OK);
    EXPECT_EQ(Build(), "Source > VideoDecoder1 > Sink");
    // Two calls of EnsureOpened and one build have loaded the file a single time.
    EXPECT_THAT(source->Seen("Load"), ElementsAre("Load"));
}

TEST_F(Opening, ReleasingLeavesNothingOfTheFile)
{
    const long objectsBefore = CBaseObject::ObjectsActive();
    UseSplitter();
    ASSERT_EQ(EnsureOpened(), S_OK);
    // This reference keeps the graph alive past Close, so the object count can only fall back if
    // the filters are taken out of it.
    const CComPtr<IGraphBuilder> pGraph = m_pGraph; // As a graph viewer would hold it.

    EXPECT_EQ(Close(), S_OK);
    EXPECT_EQ(CBaseObject::ObjectsActive(), objectsBefore);
    // Close leaves no graph, so opening fails and a second Close has nothing to release. Rebuild
    // then makes a new graph.
    EXPECT_HRESULT_FAILED(EnsureOpened());
    EXPECT_EQ(Close(), E_POINTER);
    EXPECT_EQ(Rebuild(), "Source > Splitter[1] > VideoDecoder1 > Sink");
}

TEST_F(Opening, UnplayableFilesFailPromptlyHoweverOftenTheyAreTried)
{
    m_settings.slots = {};
    const std::wstring files[] = {L"",
                                  L"C:\\missing.avi",
                                  L"C:\\x." + std::wstring(40'000, L'y'),
                                  MakeFile(L"empty.avi"),
                                  MakeFile(L"noise.mkv", std::string(5000, '\x5A')),
                                  kStereoClip.Path()};
    for (const std::wstring& file : files)
    {
        SCOPED_TRACE(Narrow(file.substr(0, 200)));
        StartOver();
        // Set after StartOver, which puts the program's own path here.
        m_fileName = file;
        const ULONGLONG start = GetTickCount64();
        EXPECT_HRESULT_FAILED(PrepareGraph());
        // The second try must leave the same filters as the first, so repeated failures do not
        // pile them up.
        const auto left = FilterNames();
        EXPECT_HRESULT_FAILED(PrepareGraph());
        EXPECT_EQ(FilterNames(), left);
        // The limit covers both tries together.
        EXPECT_LT(GetTickCount64() - start, 8000u);
    }
}

TEST_F(Opening, ThePlatformsFiltersOpenAFileWhoseNameIsTooLongForAFilter)
{
    m_settings.slots = {};
    // The name alone has 136 characters, while FILTER_INFO has room for 127 and a terminator.
    m_fileName = MakeFile(std::wstring(130, L'n') + L"\u00E9\u65E5.avi");
    // MakeFile has already made an empty file of this name; FALSE lets the copy replace it.
    ASSERT_TRUE(CopyFileW(kRawClip.Path().c_str(), m_fileName.c_str(), FALSE));

    EXPECT_THAT(Build(), testing::AllOf(testing::StartsWith("Source > "), testing::EndsWith(" > Sink")));
    EXPECT_EQ(m_duration, kRawClip.Duration());
    EXPECT_EQ(m_settings.sourceWidth, 96);
    // The sign of a height only tells the order of the rows, which is left open here.
    EXPECT_EQ(std::abs(m_settings.sourceHeight), 48);
}

TEST_F(Opening, AConfiguredSourceLoadsTheWholeOfALongName)
{
    m_fileName = MakeFile(std::wstring(130, L'n') + L".avi");
    EXPECT_EQ(Build(), "Source > VideoDecoder1 > Sink");
    CComPtr<IBaseFilter> pSource;
    // The graph knows the filter by the first 127 characters, but the source is given the whole
    // path.
    EXPECT_EQ(m_pGraph->FindFilterByName(m_fileName.substr(0, 127).c_str(), &pSource), S_OK);
    EXPECT_EQ(source->loadedFile, m_fileName);
}

TEST_F(Opening, ASourceThatCannotLoadFailsAndIsTriedAgain)
{
    source->lacks = {IID_IFileSourceFilter};
    // There is no StartOver between the tries. The last one succeeds in the same graph, and the
    // checks after it show that the failed ones left no second source.
    EXPECT_EQ(PrepareGraph(), E_FAIL);
    source->lacks = {};
    source->refuses = {"Load"};
    EXPECT_EQ(PrepareGraph(), kRefused);
    source->refuses = {};
    EXPECT_EQ(Build(), "Source > VideoDecoder1 > Sink");
    EXPECT_EQ(source->instances, 1);
    EXPECT_THAT(FilterNames(), ElementsAre("Sink", "Source", "VideoDecoder1"));
}

TEST_F(Opening, APictureChoosesTheStillImageSourceForGood)
{
    const OutsideClass stillImage(CLSID_VXStillImageSource);
    stillImage->outputs = {{CodedVideo()}};
    for (const LPCWSTR wszName : {L"a.bmp", L"photo.JPG", L"a.b.gif", L"a.Png", L"a.jpeg", L"a.png.txt"})
    {
        StartOver();
        // A picture writes its source into the settings, which StartOver keeps. Without this
        // reset, a.jpeg would inherit the choice made for a.Png.
        m_settings.slots[FilterSlot::Source] = GUID_NULL;
        m_fileName = MakeFile(wszName);
        // Case does not matter and only the last extension counts, so a.png.txt is no picture.
        // Neither is a.jpeg.
        const bool bPicture = !m_fileName.ends_with(L"jpeg") && !m_fileName.ends_with(L"txt");
        EXPECT_EQ(SUCCEEDED(PrepareGraph()), bPicture) << Narrow(wszName);
        EXPECT_EQ(m_settings.slots[FilterSlot::Source], bPicture ? CLSID_VXStillImageSource : GUID_NULL);
    }

    StartOver();
    // A source that is already configured goes before the choice by extension.
    Use(FilterSlot::Source, source);
    m_fileName = MakeFile(L"a.bmp");
    EXPECT_EQ(PrepareGraph(), S_OK);
    EXPECT_EQ(source->loadedFile, m_fileName);
}

TEST_F(Opening, TheSplitterGetsItsParametersAroundTheConnection)
{
    UseSplitter();
    m_settings.dwOpenFlag = 77;
    EXPECT_EQ(Build(), "Source > Splitter[1] > VideoDecoder1 > Sink");
    // Two parameters must arrive before the pins connect and the rest after; 0x9914 is sent both
    // times. The 77 is dwOpenFlag.
    EXPECT_THAT(splitter->Seen(),
                ElementsAre("Param 0x9914 1", "Param 0xAD95 2", "Connected", "Param 0x9909 77", "Param 0x9914 1",
                            "Param 0x9920 0 5000000", "Param 0x9920 1 1000000", "SeekingOption 0"));
    // A connected splitter takes the parameters, so the source sees none of them.
    EXPECT_THAT(source->Seen(), ElementsAre("Load"));

    m_settings.dwPerformanceMode = 1;
    Rebuild();
    // The record holds both builds: 2 from the first and 3 from the one with the performance mode
    // set.
    EXPECT_THAT(splitter->Seen("Param 0xAD95"), ElementsAre("Param 0xAD95 2", "Param 0xAD95 3"));
}

TEST_F(Opening, OnlySomeRefusedParametersEndTheBuild)
{
    const struct
    {
        const char* szRefused;
        DWORD dwOpenFlag;
        // Refusing 0x9909 ends the build only when dwOpenFlag is set: with 1 the refusal is
        // returned, with 0 it is ignored.
        HRESULT hr;
    } cases[] = {{"Param 0x9914", 0, kRefused}, {"Param 0xAD95", 0, kRefused}, {"Param 0x9909", 1, kRefused},
                 {"Param 0x9909", 0, S_OK},     {"Param 0x9920", 1, S_OK},     {"SeekingOption", 1, S_OK}};
    UseSplitter();
    for (const auto& c : cases)
    {
        StartOver();
        splitter->refuses = {c.szRefused};
        m_settings.dwOpenFlag = c.dwOpenFlag;
        EXPECT_EQ(PrepareGraph(), c.hr) << c.szRefused;
        EXPECT_EQ(m_pSplitterSeeking != nullptr, SUCCEEDED(c.hr)) << "a splitter that fails gives no seeking option";
    }
}

TEST_F(Opening, WithoutAConnectedSplitterTheStreamFilterGetsTheParameters)
{
    // The splitter takes only a new type that the source does not offer. An empty slot, a class
    // that nobody registered and a splitter that does not fit must all end in the same graph.
    splitter->inputs = {{NewPrivateType()}};
    for (const GUID& slot : {GUID_NULL, OutsideClass::NewGuid(), splitter.Clsid()})
    {
        m_settings.slots[FilterSlot::Splitter] = slot;
        EXPECT_EQ(Rebuild(), "Source > VideoDecoder1 > Sink");
        EXPECT_THAT(FilterNames(), Not(Contains("Splitter")));
        EXPECT_THAT(source->Seen(), ElementsAre("Load", "Param 0x9909 0", "Param 0x9914 1", "Param 0x9920 0 5000000",
                                                "Param 0x9920 1 1000000", "SeekingOption 0"));
    }
    // The source is now the one that gets the parameters, and its refusal ends the build just as a
    // splitter's does.
    source->refuses = {"Param 0x9914"};
    StartOver();
    EXPECT_EQ(PrepareGraph(), kRefused);
}

TEST_F(Opening, EveryFilterMadeByClsidGetsTheRegistryPathFirst)
{
    UseSplitter();
    Use(FilterSlot::VideoRegulator, regulator);
    // The root needs more than 32 bits: cut short, 4294967297 would arrive as 1. The length counts
    // the 13 characters without a terminator.
    m_settings.registryPath = {.path = L"Software\\Host", .root = 0x100000001, .dwLength = 13, .dwFlags = 7};
    // A refused registry path does not stop the build, and the refused call is still recorded.
    decoder->refuses = {"RegistryPath"};
    EXPECT_EQ(Build(), "Source > Splitter[1] > VideoDecoder1 > VideoRegulator > Sink");
    for (const OutsideClass* pClass : {&source, &splitter, &decoder, &regulator})
        EXPECT_EQ((*pClass)->Seen().at(0), "RegistryPath 4294967297 Software\\Host 13 7");
}

} // namespace
