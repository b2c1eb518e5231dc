#pragma once

#include "base/result.h"

#include <memory>
#include <vector>

// Frames that are reused. A frame is taken for as long as it is locked. The pool has no lock of its own.
template <class Frame>
class CFramePool
{
public:
    static constexpr size_t kInitialCount = 4;

    // The step prepares a new frame and answers an HRESULT.
    template <class Init>
    HRESULT Fill(Init init)
    {
        while (m_frames.size() < kInitialCount)
            RETURN_IF_FAILED(Grow(init));
        return S_OK;
    }

    // A frame that the caller unlocks. NULL when all are taken and memory has run out.
    template <class Init>
    Frame* Take(Init init)
    {
        size_t index = 0;
        while (index < m_frames.size() && m_frames[index]->IsLocked())
            ++index;
        if (index == m_frames.size() && FAILED(Grow(init)))
            return nullptr;
        (void)m_frames[index]->Lock();
        return m_frames[index].get();
    }

    void Clear() { m_frames.clear(); }

private:
    template <class Init>
    HRESULT Grow(Init init)
    {
        return NoThrow(
            [&]
            {
                auto pFrame = std::make_unique<Frame>();
                RETURN_IF_FAILED(init(*pFrame));
                m_frames.push_back(std::move(pFrame));
                return S_OK;
            });
    }

    std::vector<std::unique_ptr<Frame>> m_frames;
};
