/*
 * Checks the orientation arithmetic through its public functions, mostly by building a rotation,
 * passing it to OrientationAfterTransform and comparing the number that comes back. The assertion
 * case captures the log, because the returned value alone would look like no rotation.
 */
#include "Classes/UI/OrientationSupport.h"

#include <gtest/gtest.h>

#include "Runtime/Logging/LogCapture.h"

namespace
{
constexpr double kHalfPi = 1.5707963267948966;

TEST(OrientationSupportTest, TurnsByTheTransformsAngle)
{
    struct Case
    {
        double angle;
        int from;
        int to;
    };
    // Quarter turns by +90 lead from 1 to 3, 2, 4 and back to 1; the -90 rows walk the same ring
    // backwards.
    const Case cases[] = {
        {kHalfPi, 1, 3}, {kHalfPi, 3, 2}, {kHalfPi, 2, 4}, {kHalfPi, 4, 1},
        {2 * kHalfPi, 1, 2}, {2 * kHalfPi, 3, 4}, {-2 * kHalfPi, 4, 3},
        {-kHalfPi, 1, 4}, {-kHalfPi, 3, 1}, {-kHalfPi, 2, 3},
        // No rotation returns the input whatever it is.
        {0.0, 0, 0}, {0.0, 5, 5}, {0.0, 2, 2},
    };
    for (const Case& c : cases)
        EXPECT_EQ(OrientationAfterTransform(c.from, CGAffineTransformMakeRotation(c.angle)), c.to) << c.angle << " from " << c.from;
    // A coordinator without a transform gives all zeros: no rotation.
    const CGAffineTransform zero{0, 0, 0, 0, 0, 0};
    // atan2(0, 0) is 0, so an all-zero matrix takes the same path as the identity.
    EXPECT_EQ(OrientationAfterTransform(3, zero), 3);
    // Outside 1 to 4 a quarter turn is left as it is.
    EXPECT_EQ(OrientationAfterTransform(5, CGAffineTransformMakeRotation(kHalfPi)), 5);
}

TEST(OrientationSupportTest, AnAngleThatIsNoQuarterTurnIsAnAssertion)
{
    LogCapture log;
    // A third of a quarter turn is 30 degrees, which matches no case: the assertion is logged and
    // the input comes back.
    EXPECT_EQ(OrientationAfterTransform(1, CGAffineTransformMakeRotation(kHalfPi / 3.0)), 1);
    EXPECT_TRUE(log.Contains("rotDeg == 0 || rotDeg == 90 || rotDeg == -90 || rotDeg == 180 || rotDeg == -180"));
}

TEST(OrientationSupportTest, TransformsBetweenOrientationsCompose)
{
    // Portrait to landscape is a quarter turn; landscape 3 to 4 a half turn.
    EXPECT_EQ(OrientationAfterTransform(1, TransformBetweenOrientations(1, 3)), 3);
    // Undoing 3 and applying 4 adds up to a half turn, whichever sign the angle gets.
    EXPECT_EQ(OrientationAfterTransform(3, TransformBetweenOrientations(3, 4)), 4);
    EXPECT_EQ(OrientationAfterTransform(2, TransformBetweenOrientations(2, 2)), 2);
    // Orientation 0 has no case of its own and takes the default branch.
    const CGAffineTransform identity = TransformForOrientation(0);
    EXPECT_EQ(identity.a, 1.0);
    EXPECT_EQ(identity.b, 0.0);
}

TEST(OrientationSupportTest, OrientationFromTheScreensOriginAndNormalising)
{
    EXPECT_EQ(OrientationFromFixedOrigin(0.0, 0.0), 1) << "coinciding coordinate spaces are portrait";
    EXPECT_EQ(OrientationFromFixedOrigin(0.0, 375.0), 4);
    EXPECT_EQ(OrientationFromFixedOrigin(667.0, 0.0), 3);
    // With neither coordinate near zero, the one remaining answer is upside down.
    EXPECT_EQ(OrientationFromFixedOrigin(375.0, 667.0), 2);
    EXPECT_EQ(NormalizeInterfaceOrientation(5), 1);
    EXPECT_EQ(NormalizeInterfaceOrientation(0), 0);
    EXPECT_EQ(NormalizeInterfaceOrientation(4), 4);
    // Bit 3 is 1 << 3, which is 8.
    EXPECT_EQ(OrientationMaskBit(3), 8u);
}
} // namespace
