/*
 * Checks the built DLL from outside, as Windows and other programs meet it. One test walks the
 * export and import tables of the loaded image, one follows the DLL's answer on unloading while
 * objects come and go, and one has regsvr32 register and unregister it, then asks the registry and
 * the filter mapper. Registration changes state that the whole session shares, so that test first
 * looks for other test programs and goes no further if it finds one. Its steps depend on their
 * order: register, look up, unregister, and look up again to find nothing.
 */
#include "base/media_type.h"
#include "tests/dll/per_clip.h"

#include <shlwapi.h>
#include <tlhelp32.h>

#include <string_view>

namespace
{

using testing::ElementsAre;

const std::wstring kClsidText = L"{D32B02F7-BB88-4175-BFAA-61B2E4BA9F98}";
const std::wstring kClassKey = L"CLSID\\" + kClsidText;

// Reads the tables of a loaded module.
class Image
{
public:
    // The handle of a loaded module is the address at which its image begins.
    explicit Image(HMODULE hModule) : m_pBase(reinterpret_cast<const BYTE*>(hModule)) {}

    std::vector<std::string> Exports() const
    {
        const auto* pTable = Directory<IMAGE_EXPORT_DIRECTORY>(IMAGE_DIRECTORY_ENTRY_EXPORT);
        std::vector<std::string> names;
        // The linker sorts the table of names, so a test can expect them in alphabetical order.
        for (DWORD i = 0; i < pTable->NumberOfNames; ++i)
            names.push_back(At<char>(At<DWORD>(pTable->AddressOfNames)[i]));
        return names;
    }

    std::vector<std::string> Imports() const
    {
        std::vector<std::string> names;
        // An entry without a name ends the import table. The names are put in lower case, in
        // place, because their spelling varies and the test compares exactly.
        for (auto* pEntry = Directory<IMAGE_IMPORT_DESCRIPTOR>(IMAGE_DIRECTORY_ENTRY_IMPORT); pEntry->Name; ++pEntry)
            CharLowerA(names.emplace_back(At<char>(pEntry->Name)).data());
        return names;
    }

private:
    template <class T>
    const T* At(DWORD dwOffset) const
    {
        // Offsets in these tables count from the start of the loaded image, so adding the base is
        // enough. That would not hold for a file read from disk, where sections lie elsewhere.
        return reinterpret_cast<const T*>(m_pBase + dwOffset);
    }

    template <class T>
    const T* Directory(int index) const
    {
        const auto* pHeaders = At<IMAGE_NT_HEADERS>(At<IMAGE_DOS_HEADER>(0)->e_lfanew);
        return At<T>(pHeaders->OptionalHeader.DataDirectory[index].VirtualAddress);
    }

    const BYTE* m_pBase;
};

// The exit code.
DWORD RunRegsvr32(LPCWSTR wszOptions)
{
    // The path is in quotes because it may contain spaces. The string must be writable, as
    // CreateProcessW may change the command line.
    std::wstring command = std::wstring(L"regsvr32 ") + wszOptions + L" \"" + BackspinDll::Path() + L"\"";
    STARTUPINFOW startup = {};
    startup.cb = sizeof(startup);
    PROCESS_INFORMATION process;
    if (!CreateProcessW(nullptr, command.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &process))
        return GetLastError();

    const UniqueHandle hProcess(process.hProcess), hThread(process.hThread);
    // If the program is still running when the wait ends, the code stays STILL_ACTIVE. That is not
    // 0, so the caller's check fails just as it does for an error.
    DWORD dwExitCode = STILL_ACTIVE;
    WaitForSingleObject(hProcess.get(), kTimeLimit);
    GetExitCodeProcess(hProcess.get(), &dwExitCode);
    return dwExitCode;
}

// The other programs of this suite that run in this Wine session.
std::vector<std::wstring> OtherTestPrograms()
{
    std::vector<std::wstring> names;
    const HANDLE hSnapshot = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
    EXPECT_NE(hSnapshot, INVALID_HANDLE_VALUE);
    if (hSnapshot == INVALID_HANDLE_VALUE)
        return names;
    const UniqueHandle snapshot(hSnapshot);
    PROCESSENTRY32W entry = {};
    // Process32FirstW fails unless the size is set.
    entry.dwSize = sizeof(entry);
    for (BOOL bMore = Process32FirstW(hSnapshot, &entry); bMore; bMore = Process32NextW(hSnapshot, &entry))
    {
        if (entry.th32ProcessID != GetCurrentProcessId() && std::wstring_view(entry.szExeFile).ends_with(L"_test.exe"))
            names.emplace_back(entry.szExeFile);
    }
    return names;
}

// Empty when it is missing.
std::wstring RegistryText(const std::wstring& key, LPCWSTR wszValue = nullptr)
{
    // The buffer starts as zeros, so a key or value that is not there gives an empty string.
    // Without a value name, the default value of the key is read.
    wchar_t wszText[1024] = {};
    DWORD size = sizeof(wszText);
    RegGetValueW(HKEY_CLASSES_ROOT, key.c_str(), wszValue, RRF_RT_REG_SZ, nullptr, wszText, &size);
    return wszText;
}

// Asks the mapper for filters with the given output type and at least the given merit, then looks
// for the class ID in their display names. Case is ignored, as the ID may be written either way.
bool MapperOffersIt(DWORD dwLeastMerit, REFGUID majorType, REFGUID subtype)
{
    const GUID outputType[] = {majorType, subtype};
    CComPtr<IFilterMapper2> pMapper;
    CComPtr<IEnumMoniker> pMonikers;
    EXPECT_HRESULT_SUCCEEDED(pMapper.CoCreateInstance(CLSID_FilterMapper2));
    if (!pMapper || FAILED(pMapper->EnumMatchingFilters(&pMonikers, 0, TRUE, dwLeastMerit, FALSE, 0, nullptr, nullptr,
                                                        nullptr, FALSE, TRUE, 1, outputType, nullptr, nullptr)))
        return false;

    for (CComPtr<IMoniker> pMoniker; pMonikers->Next(1, &pMoniker, nullptr) == S_OK;)
    {
        LPOLESTR wszName = nullptr;
        (void)pMoniker->GetDisplayName(nullptr, nullptr, &wszName);
        // The caller has to free the display name. It stays null if the call fails, hence the
        // check before the search.
        const TaskMemory<OLECHAR> name(wszName);
        if (name && StrStrIW(wszName, kClsidText.c_str()))
            return true;
    }
    return false;
}

TEST(Module, ExportsTheFourEntryPointsAndImportsOnlyWindows)
{
    const BackspinDll dll;
    const Image image(dll.Module());
    EXPECT_THAT(image.Exports(),
                ElementsAre("DllCanUnloadNow", "DllGetClassObject", "DllRegisterServer", "DllUnregisterServer"));
    EXPECT_THAT(image.Imports(),
                testing::IsSubsetOf({"advapi32.dll", "gdi32.dll", "kernel32.dll", "mf.dll", "msvcrt.dll", "ole32.dll",
                                     "oleaut32.dll", "shlwapi.dll", "user32.dll"}));
}

TEST(Module, ServesOneClassAndStaysLoadedForItsObjects)
{
    const BackspinDll dll;
    CComPtr<IClassFactory> pFactory;
    EXPECT_EQ(dll.GetClassObject(CLSID_FilterGraph, pFactory), CLASS_E_CLASSNOTAVAILABLE);
    EXPECT_EQ(dll.CanUnloadNow(), S_OK);

    // The filter itself is released at the end of this statement. The pin alone must keep the DLL
    // loaded until it is released too.
    CComPtr<IPin> pPin = FirstPinOf(dll.CreateFilter());
    EXPECT_EQ(dll.CanUnloadNow(), S_FALSE);
    pPin.Release();
    EXPECT_EQ(dll.CanUnloadNow(), S_OK);
}

TEST(Module, RegistersAndUnregisters)
{
    // While an entry of the filter category comes or goes, the mapper's enumeration can skip the entry after it, and
    // a graph elsewhere then misses a filter that it needs. So this must run alone.
    ASSERT_THAT(OtherTestPrograms(), testing::IsEmpty());
    ASSERT_EQ(RunRegsvr32(L"/s"), 0u);
    EXPECT_EQ(RegistryText(kClassKey), L"Vantorel Backspin");
    // Paths may differ in case, and printing both gives the narrow strings that this comparison
    // takes.
    EXPECT_STRCASEEQ(testing::PrintToString(RegistryText(kClassKey + L"\\InprocServer32")).c_str(),
                     testing::PrintToString(BackspinDll::Path()).c_str());
    EXPECT_EQ(RegistryText(kClassKey + L"\\InprocServer32", L"ThreadingModel"), L"Both");
    EXPECT_EQ(CComPtr<IBackspin>().CoCreateInstance(CLSID_Backspin), S_OK);

    // Found at this merit but not at one above it, the filter is registered with exactly
    // MERIT_DO_NOT_USE. Graphs that connect on their own therefore pass it over.
    for (const GUID& subtype : {MEDIASUBTYPE_RGB32, MEDIASUBTYPE_RGB24, MEDIASUBTYPE_YUY2, MEDIASUBTYPE_YV12})
        EXPECT_TRUE(MapperOffersIt(MERIT_DO_NOT_USE, MEDIATYPE_Video, subtype));
    EXPECT_FALSE(MapperOffersIt(MERIT_DO_NOT_USE + 1, MEDIATYPE_Video, MEDIASUBTYPE_RGB32));
    EXPECT_FALSE(MapperOffersIt(MERIT_DO_NOT_USE, MEDIATYPE_Audio, MEDIASUBTYPE_PCM));

    ASSERT_EQ(RunRegsvr32(L"/s /u"), 0u);
    EXPECT_THAT(RegistryText(kClassKey), testing::IsEmpty());
    EXPECT_THAT(RegistryText(kClassKey + L"\\InprocServer32"), testing::IsEmpty());
    EXPECT_FALSE(MapperOffersIt(MERIT_DO_NOT_USE, MEDIATYPE_Video, MEDIASUBTYPE_RGB32));
}

} // namespace
