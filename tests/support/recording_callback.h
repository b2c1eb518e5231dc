/*
 * Records the frames that a host's callback is given. Both callback forms lead to one private
 * method, which notes the distinct call text and the sample's number before it runs the optional
 * hook. The collections have no lock.
 */
#pragma once

#include "backspin.h"
#include "base/unknown.h"
#include "tests/support/sample_numbers.h"

#include <functional>
#include <set>

// A host's frame callback. It answers E_FAIL, which must make no difference. Look at it when the stream has ended.
class RecordingCallback : public CUnknown, public IBKFrameCallback2
{
public:
    RecordingCallback(const CMediaType& type, bool bSecondForm) : m_type(type), m_bSecondForm(bSecondForm) {}

    DECLARE_IUNKNOWN
    STDMETHODIMP NonDelegatingQueryInterface(REFIID riid, void** ppv) override
    {
        // Without the second form, a query for the newer interface fails, so the caller has only
        // OnFrame to use. One pointer serves both interface IDs.
        if (riid == IID_IBKFrameCallback || (riid == IID_IBKFrameCallback2 && m_bSecondForm))
            return GetInterface<IBKFrameCallback2>(this, ppv);
        return CUnknown::NonDelegatingQueryInterface(riid, ppv);
    }

    STDMETHODIMP OnFrame(IMediaSample* pSample, LONG width, LONG height, DWORD mode) override
    {
        return Record(pSample, "OnFrame", width, height, mode);
    }
    STDMETHODIMP OnFrame2(IMediaSample* pSample, LONG width, LONG height, DWORD mode, BOOL bBottomUp) override
    {
        return Record(pSample, "OnFrame2", width, height, mode, bBottomUp);
    }

    std::vector<int> numbers;
    std::set<std::string> calls; // Each different one, as its name and values.
    std::function<void(IMediaSample*)> onFrame;

private:
    // Builds text such as "OnFrame 640 480 1". Since the texts go into a set, a thousand equal
    // calls leave one entry, and a change of size or mode shows up as another.
    HRESULT Record(IMediaSample* pSample, std::string call, auto... values)
    {
        ((call += " " + std::to_string(values)), ...);
        calls.insert(call);
        // The sample is read by the type given to the constructor, and only its first number is
        // kept, so there is one entry for each call.
        numbers.push_back(ReadSampleNumbers(pSample, m_type).front());
        if (onFrame)
            onFrame(pSample);
        return E_FAIL;
    }

    const CMediaType m_type;
    const bool m_bSecondForm;
};
