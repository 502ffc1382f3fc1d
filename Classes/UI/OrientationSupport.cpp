/*
 * Converts between orientation numbers and rotations. TransformForOrientation gives an orientation
 * its rotation, TransformBetweenOrientations joins two of them, and OrientationAfterTransform
 * reads the angle back out of a matrix and looks the result up in the turn tables. Nothing is kept
 * between calls: the mask is built afresh from the screen manager's answers each time.
 */
#include "Classes/UI/OrientationSupport.h"

#include <cmath>
#include <cstdio>

#include "PlatformDependent/iPhonePlayer/ScreenManagerIPhone.h"
#include "Runtime/Logging/LogAssert.h"

namespace
{
constexpr double kPi = 3.14159265358979323846;
constexpr double kDegreesPerRadian = 57.29577951308232;
constexpr double kOriginEpsilon = 1.1920928955078125e-07;

// Rows: 90, 180, -90 degrees; columns: orientations 1 to 4.
constexpr int kTurn90[4] = {3, 4, 2, 1};
constexpr int kTurn180[4] = {2, 1, 4, 3};
constexpr int kTurnMinus90[4] = {4, 3, 1, 2};
} // namespace

int NormalizeInterfaceOrientation(int orientation)
{
    // Only the upper side is limited: 5 becomes 1, while 0 and negative values pass through.
    return orientation > 4 ? 1 : orientation;
}

uint32_t DefaultSupportedOrientationMask()
{
    uint32_t mask = 0;
    for (int orientation = 1; orientation <= 4; ++orientation)
        if (NuvroIsOrientationEnabled(orientation))
            mask |= OrientationMaskBit(orientation);
    return mask;
}

int OrientationFromFixedOrigin(double x, double y)
{
    const bool zeroX = std::fabs(x) < kOriginEpsilon;
    const bool zeroY = std::fabs(y) < kOriginEpsilon;
    if (zeroX)
        return zeroY ? 1 : 4;
    return zeroY ? 3 : 2;
}

CGAffineTransform TransformForOrientation(int orientation)
{
    switch (orientation)
    {
        case 2: return CGAffineTransformMakeRotation(kPi);
        case 3: return CGAffineTransformMakeRotation(kPi / 2.0);
        case 4: return CGAffineTransformMakeRotation(-kPi / 2.0);
        default: return CGAffineTransform();
    }
}

CGAffineTransform TransformBetweenOrientations(int from, int to)
{
    // From 3 to 4 this undoes 90 degrees and then turns by -90, together a half turn.
    return CGAffineTransformConcat(CGAffineTransformInvert(TransformForOrientation(from)), TransformForOrientation(to));
}

int OrientationAfterTransform(int orientation, const CGAffineTransform& transform)
{
    const float radians = std::atan2(float(transform.b), float(transform.a));
    // Rounding absorbs the single-precision error so that the exact cases below match. A half turn
    // can come out as 180 or -180, depending on the sign of b.
    const int degrees = int(std::lround(float(double(radians) * kDegreesPerRadian)));
    const int* turn = nullptr;
    switch (degrees)
    {
        case 0: return orientation;
        case 90: turn = kTurn90; break;
        case 180:
        case -180: turn = kTurn180; break;
        case -90: turn = kTurnMinus90; break;
        default:
            DebugStringToFile("Assertion failed: rotDeg == 0 || rotDeg == 90 || rotDeg == -90 || rotDeg == 180 || rotDeg == -180 (OrientationAfterTransform)",
                              "Classes/UI/OrientationSupport", 101, kLogModeAssert);
            return orientation;
    }
    // The tables have four entries, so 0 or 5 must not reach the lookup.
    if (orientation < 1 || orientation > 4)
    {
        std::printf("rotation unhandled: %d\n", degrees);
        return orientation;
    }
    // Orientation 3 turned by 90 degrees reads kTurn90[2], which is 2.
    return turn[orientation - 1];
}
