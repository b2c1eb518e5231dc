// For tests that are run once for each of some clips, video and sound alike.
#pragma once

#include "tests/support/host.h"
#include "tests/support/reverse_checks.h"
#include "tests/support/waiting.h"

#include <algorithm>
#include <gmock/gmock.h>

constexpr REFERENCE_TIME Seconds(double seconds)
{
    return static_cast<REFERENCE_TIME>(seconds * kUnitsPerSecond + 0.5);
}

class PerClip : public testing::TestWithParam<Clip>
{
protected:
    HRESULT Open(Host& host) const { return clip.IsSound() ? host.OpenSound(clip) : host.Open(clip); }

    // Opens the clip and runs, until the renderer has had so many samples and holds the next.
    void StartAndHold(Host& host, size_t count) const
    {
        ASSERT_EQ(Open(host), S_OK);
        host.pRenderer->Hold();
        ASSERT_HRESULT_SUCCEEDED(host.Run());
        ASSERT_TRUE(host.pRenderer->LetIn(count));
    }

    const Clip clip = GetParam();
};

inline std::string NameOfClip(const testing::TestParamInfo<Clip>& info)
{
    std::string name = info.param.szName;
    std::ranges::replace(name, '.', '_');
    return name + (info.param.IsSound() ? "_sound" : "");
}
