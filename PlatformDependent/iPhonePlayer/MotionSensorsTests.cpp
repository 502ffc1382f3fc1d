/*
 * Feeds made-up hardware and samples through MotionFeed and checks what the classic sensors make
 * of them. The cases take the route of a running game: set the hardware, start, supply a sample,
 * read, compare. The sensor state outlives a single test, so the fixture stops the sensors and
 * clears the feed and the events after each one.
 */
#include "PlatformDependent/iPhonePlayer/MotionSensors.h"

#include <gtest/gtest.h>

#include "Platform/CoreMotion/CMMotionManager.h"
#include "PlatformDependent/iPhonePlayer/iOSInput.h"
#include "Runtime/Input/InputTestFixture.h"

namespace
{
class MotionSensorsTest : public InputManagerTest
{
protected:
    void SetUp() override
    {
        InputManagerTest::SetUp();
        MotionFeed::Reset();
        ClearAccelerationEvents();
    }
    void TearDown() override
    {
        // A manager left over would make the next test's start a repeated one, which skips the
        // accelerometer.
        StopClassicSensors();
        SetGyroEnabled(false);
        MotionFeed::Reset();
        ClearAccelerationEvents();
        InputManagerTest::TearDown();
    }
};

TEST_F(MotionSensorsTest, TheAccelerometerRunsAtTheSettingsFrequency)
{
    struct Case { bool hardware; int32_t frequency; double interval; };
    // The fractions are float divisions because the comparison is exact and the code under test
    // divides floats.
    const Case cases[] = {{true, 60, 1.0f / 60.0f}, {true, 100, 1.0f / 100.0f}, {true, 1, 1.0}, {true, 0, 0.0}, {true, -3, 0.0}, {false, 60, 0.0}};
    for (const Case& c : cases)
    {
        MotionFeed::SetHardware(c.hardware, false, false);
        m_Settings->m_AccelerometerFrequency = c.frequency;
        StartClassicSensors();
        EXPECT_EQ(GetAccelerometerUpdateIntervalForTests(), c.interval) << c.frequency;
        MotionFeed::SetAccelerometerSample(CMAccelerometerData{{0.25, 0.5, -1.0}, 3.0});
        ReadAccelerometer(1);
        EXPECT_EQ(GetLastAcceleration().x, c.interval > 0.0 ? 0.25f : 0.0f) << c.frequency;
        StopClassicSensors();
        EXPECT_EQ(MotionFeed::LiveManagerCount(), 0);
        // Without this the 0.25 of the frequency 1 case would still be there when the frequency 0
        // case expects 0.
        ClearAccelerationEvents();
    }
}

TEST_F(MotionSensorsTest, SamplesTurnWithTheContentOrientation)
{
    struct Case { int orientation; Vector3f expected; };
    // The z given here is not compared; the loop checks it against the sample's 0.5. Orientations
    // 0 and 7 cover the unchanged default.
    const Case cases[] = {{1, {1, 0, 0}}, {2, {-1, 0, 0}}, {3, {0, 1, 0}}, {4, {0, -1, 0}}, {0, {1, 0, 0}}, {7, {1, 0, 0}}};
    MotionFeed::SetHardware(true, false, false);
    StartClassicSensors();
    MotionFeed::SetAccelerometerSample(CMAccelerometerData{{1.0, 0.0, 0.5}, 1.0});
    for (const Case& c : cases)
    {
        ReadAccelerometer(c.orientation);
        const Vector3f a = GetLastAcceleration();
        EXPECT_EQ(a.x, c.expected.x) << c.orientation;
        EXPECT_EQ(a.y, c.expected.y) << c.orientation;
        EXPECT_EQ(a.z, 0.5f);
    }
}

TEST_F(MotionSensorsTest, TheGyroscopeStartsOnlyWhenEnabled)
{
    MotionFeed::SetHardware(true, true, true);
    CMDeviceMotion motion;
    motion.gravity = {0.0, -1.0, 0.0};
    MotionFeed::SetDeviceMotionSample(motion);
    StartClassicSensors();
    EXPECT_TRUE(IsGyroAvailable());
    ReadGyroAndMotion(1);
    // The sample is waiting, but device motion was not started, so the defaults show.
    EXPECT_EQ(GetLastGyroAndMotion().gravity.y, 0.0f);
    EXPECT_EQ(GetLastGyroAndMotion().attitude[3], 1.0f);

    // A second start only (re)starts the gyroscope part.
    SetGyroEnabled(true);
    StartClassicSensors();
    ReadGyroAndMotion(3);
    // Gravity (0, -1, 0) under orientation 3 becomes (-y, x, z) = (1, 0, 0).
    EXPECT_EQ(GetLastGyroAndMotion().gravity.x, 1.0f);
    EXPECT_FALSE(IsCompassAvailable());
    StopClassicSensors();
    EXPECT_FALSE(IsGyroAvailable());
}
} // namespace
