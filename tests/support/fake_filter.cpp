/*
 * Pins whose answers during a connection come from public lists and settings that a test can
 * change. The input pin judges types by one list; the output pin judges by another, which it also
 * enumerates, and sizes the buffers.
 */
#include "tests/support/fake_filter.h"

#include <algorithm>

FakeInputPin::FakeInputPin(CBaseFilter& filter, CCritSec& lock, LPCWSTR wszName, std::vector<CMediaType> accepted)
    : CBaseInputPin(filter, lock, wszName), accepted(std::move(accepted))
{
}

HRESULT FakeInputPin::CheckMediaType(const CMediaType* pType)
{
    const auto matches = [&](const CMediaType& pattern) { return pType->MatchesPartial(pattern); };
    // A refusal is S_FALSE, which FAILED does not catch, so callers must compare with S_OK.
    return accepted.empty() || std::ranges::any_of(accepted, matches) ? S_OK : S_FALSE;
}

FakeOutputPin::FakeOutputPin(CBaseFilter& filter, CCritSec& lock, LPCWSTR wszName, std::vector<CMediaType> offered)
    : CBaseOutputPin(filter, lock, wszName), offered(std::move(offered))
{
}

HRESULT FakeOutputPin::CheckMediaType(const CMediaType* pType)
{
    // The format block is not compared, so a different picture size passes. With nothing offered,
    // every type is refused.
    const auto matches = [&](const CMediaType& own)
    { return own.majortype == pType->majortype && own.subtype == pType->subtype; };
    return std::ranges::any_of(offered, matches) ? S_OK : S_FALSE;
}

HRESULT FakeOutputPin::GetMediaType(int position, CMediaType* pType)
{
    // The cast turns a negative position into a huge one, so that also gets the end of the list.
    return static_cast<size_t>(position) < offered.size() ? pType->Set(offered[position]) : VFW_S_NO_MORE_ITEMS;
}

HRESULT FakeOutputPin::DecideAllocator(IMemInputPin* pInput, IMemAllocator** ppAllocator)
{
    return bInsistOnOwnAllocator ? UseOwnAllocator(pInput, ppAllocator)
                                 : CBaseOutputPin::DecideAllocator(pInput, ppAllocator);
}

HRESULT FakeOutputPin::DecideBufferSize(IMemAllocator* pAllocator, ALLOCATOR_PROPERTIES* pWanted)
{
    pWanted->cBuffers = bufferCount;
    // With a bufferSize of 4096, a type whose samples take 18432 bytes gets buffers of 18432.
    pWanted->cbBuffer = std::max<LONG>(bufferSize, CurrentMediaType().lSampleSize);
    ALLOCATOR_PROPERTIES actual;
    return pAllocator->SetProperties(pWanted, &actual);
}
