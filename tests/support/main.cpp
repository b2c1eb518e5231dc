/*
 * Runs the tests in a multithreaded COM apartment and fails each one that ends with another number
 * of live COM objects than it started with.
 */
#include "base/handles.h"
#include "base/unknown.h"

#include <gtest/gtest.h>

namespace
{

// Runs after the fixture is gone.
class LeakCheck : public testing::EmptyTestEventListener
{
    void OnTestStart(const testing::TestInfo&) override { m_before = CBaseObject::ObjectsActive(); }
    void OnTestEnd(const testing::TestInfo&) override
    {
        EXPECT_EQ(CBaseObject::ObjectsActive(), m_before) << "COM objects were left alive";
    }

    long m_before = 0;
};

} // namespace

int main(int argc, char** argv)
{
    const CMultithreadedApartment apartment;
    testing::InitGoogleTest(&argc, argv);
    // Append hands the listener over to GoogleTest, which deletes it.
    testing::UnitTest::GetInstance()->listeners().Append(new LeakCheck);
    return RUN_ALL_TESTS();
}
