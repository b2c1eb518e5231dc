// The outside filters are built apart from Backspin: all that the two share is each method's place in its table.
#include "tests/support/outside_interfaces.h"

#include <gtest/gtest.h>

#include <array>
#include <bit>

namespace
{

// With GCC, a pointer to a virtual method starts with the method's offset in the table, plus one.
template <class Method>
size_t SlotOf(Method method)
{
    return (std::bit_cast<std::array<size_t, 2>>(method)[0] - 1) / sizeof(void*);
}

TEST(OutsideInterfaces, KeepTheirSlots)
{
    EXPECT_EQ(SlotOf(&IDemuxPID2::SetParam), 13u);
    EXPECT_EQ(SlotOf(&IVideoSet2::Control), 18u);
    EXPECT_EQ(SlotOf(&IVideoSet3::SetDecodeMode), 10u);
    EXPECT_EQ(SlotOf(&IVideoSet3::Control), 18u);
    EXPECT_EQ(SlotOf(&IVideoConfig::EnableD3D11Output), 4u);
    EXPECT_EQ(SlotOf(&IVXVideoDecimationControl::GetModes), 3u);
    EXPECT_EQ(SlotOf(&IVXVideoDecimationControl::SetMode), 5u);
    EXPECT_EQ(SlotOf(&IVideoRegulator5::SetOutputSize), 3u);
    EXPECT_EQ(SlotOf(&IVideoRegulator5::SetOption3), 6u);
    EXPECT_EQ(SlotOf(&IVideoRegulator5::SetQuality), 8u);
    EXPECT_EQ(SlotOf(&IVideoRegulator5::SetOption5), 10u);
    EXPECT_EQ(SlotOf(&IVideoRegulator5::SetOption4), 12u);
    EXPECT_EQ(SlotOf(&IVideoRegulator5::SetRotationOptions), 18u);
    EXPECT_EQ(SlotOf(&IVideoRegulator5::SetScalingMode), 20u);
    EXPECT_EQ(SlotOf(&IVideoRegulator7::SetRotation), 29u);
    EXPECT_EQ(SlotOf(&IVideoRegulator8::SetOption9), 33u);
    EXPECT_EQ(SlotOf(&IVXVHXConfig::GetValue), 4u);
}

} // namespace
