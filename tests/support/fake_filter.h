// A filter that is put together pin by pin, for tests of connections and graph building, and for streaming by hand.
#pragma once

#include "base/base_input_pin.h"
#include "base/base_output_pin.h"

#include <vector>

class FakeInputPin : public CBaseInputPin
{
public:
    FakeInputPin(CBaseFilter& filter, CCritSec& lock, LPCWSTR wszName, std::vector<CMediaType> accepted = {});

    HRESULT CheckMediaType(const CMediaType* pType) override;

    std::vector<CMediaType> accepted; // Partial types. None: anything is accepted.
};

class FakeOutputPin : public CBaseOutputPin
{
public:
    FakeOutputPin(CBaseFilter& filter, CCritSec& lock, LPCWSTR wszName, std::vector<CMediaType> offered = {});

    HRESULT CheckMediaType(const CMediaType* pType) override;
    HRESULT GetMediaType(int position, CMediaType* pType) override;

    IMemAllocator* Allocator() const { return m_pAllocator; }

    std::vector<CMediaType> offered; // Accepts what has the major type and subtype of one of these.
    LONG bufferCount = 1;
    LONG bufferSize = 4096; // Or the type's sample size, when that is larger.
    bool bInsistOnOwnAllocator = false;

protected:
    HRESULT DecideAllocator(IMemInputPin* pInput, IMemAllocator** ppAllocator) override;
    HRESULT DecideBufferSize(IMemAllocator* pAllocator, ALLOCATOR_PROPERTIES* pWanted) override;
};

class FakeFilter : public CBaseFilter
{
public:
    explicit FakeFilter(REFCLSID clsid = GUID_NULL, IUnknown* pOuter = nullptr)
        : CBaseFilter("FakeFilter", pOuter, m_lock, clsid)
    {
    }

    int GetPinCount() override { return static_cast<int>(m_pins.size()); }
    CBasePin* GetPin(int index) override { return index >= 0 && index < GetPinCount() ? m_pins[index].get() : nullptr; }

    // The pin is made from this filter, its lock and the arguments.
    template <class Pin, class... Arguments>
    Pin* AddPin(Arguments&&... arguments)
    {
        m_pins.push_back(std::make_unique<Pin>(*this, m_lock, std::forward<Arguments>(arguments)...));
        IncrementPinVersion();
        return static_cast<Pin*>(m_pins.back().get());
    }

    FakeInputPin* AddInput(LPCWSTR wszName, std::vector<CMediaType> accepted = {})
    {
        return AddPin<FakeInputPin>(wszName, std::move(accepted));
    }

    FakeOutputPin* AddOutput(LPCWSTR wszName, std::vector<CMediaType> offered)
    {
        return AddPin<FakeOutputPin>(wszName, std::move(offered));
    }

protected:
    CCritSec m_lock;

private:
    std::vector<std::unique_ptr<CBasePin>> m_pins;
};
