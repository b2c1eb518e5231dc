#pragma once

#include "backspin.h"
#include "base/com_ptr.h"
#include "base/media_type.h"
#include "base/sync.h"

#include <atomic>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

class FakeFilter;

using Calls = std::vector<std::string>;

// What a refused call answers. Nothing else gives this code.
constexpr HRESULT kRefused = MAKE_HRESULT(SEVERITY_ERROR, FACILITY_ITF, 0x7357);

// How the doubles of one outside class behave, and what was asked of them. Set it up before they are made.
class OutsideScript
{
public:
    // Writes the call down as its words and values with blanks between them, and answers for it.
    template <class... Values>
    HRESULT Record(const std::string& name, const Values&... values)
    {
        std::ostringstream text;
        text << name;
        ((text << ' ' << values), ...);
        return RecordText(text.str());
    }

    // The calls so far that start with the text, in their order.
    Calls Seen(const std::string& start = "") const;
    void ForgetCalls();

    std::vector<std::vector<CMediaType>> inputs;  // For each pin, the partial types that it accepts. None: any.
    std::vector<std::vector<CMediaType>> outputs; // For each pin, the types that it offers.
    std::vector<IID> lacks;                       // Every other outside interface is offered.
    Calls refuses;                                // Calls that start with one of these answer kRefused.

    DWORD dwAnswer = 0; // The bind flags, the full-range support, the hardware preference.
    std::vector<DWORD> decimationModes;
    CComPtr<IUnknown> pD3D9Manager; // For GetDeviceManager.
    CComPtr<IUnknown> pDXGIManager;
    REFERENCE_TIME duration = 10 * kUnitsPerSecond;

    // Called in Pause and Run, after the filters downstream have changed state. A failure is the filter's.
    std::function<HRESULT()> onPause;
    std::function<HRESULT(FakeFilter&)> onRun;
    std::function<void()> onSeek;
    std::function<void(const std::string& call)> onCall; // Before each call is written down, on the caller's thread.

    // What was handed over, as it came.
    std::vector<const void*> deviceManagers;
    INOXMemMgr* pMemMgr = nullptr;
    LPCWSTR wszDecoderString = nullptr;
    const NOX_ColorSpaceDesc* pColorSpace = nullptr; // That of INOX_Color_Space.
    std::wstring loadedFile;
    int instances = 0;
    std::atomic<int> stateQueries = 0;

private:
    HRESULT RecordText(const std::string& text);

    mutable CCritSec m_lock;
    Calls m_calls;
};

// As "0x9914".
std::string Hex(DWORD value);

// The six enumerated fields of the record, as digits in their order.
std::string ColorDigits(const NOX_ColorSpaceDesc& desc);

// Only for ASCII.
std::string Narrow(const std::wstring& text);
