#pragma once
// The orientation arithmetic the view controllers share. Orientations use the
// interface numbering: 0 unknown, 1 portrait, 2 portrait upside down, 3 landscape (the
// engine's landscape left), 4 landscape (the engine's landscape right), 5 auto-rotation
// (requests only). The mask bit of orientation n is 1 << n.

#include <cstdint>

#include "Platform/UIKit/CGAffineTransform.h"

inline constexpr uint32_t kOrientationMaskAll = 30;

// Values above 4 become 1; 0 to 4 stay.
int NormalizeInterfaceOrientation(int orientation);
inline uint32_t OrientationMaskBit(int orientation)
{
    return orientation >= 0 && orientation < 32 ? 1u << orientation : 0u;
}
// The bits of the orientations the screen manager lets auto-rotation reach.
uint32_t DefaultSupportedOrientationMask();

// The orientation of a controller's view from where the screen's origin lands in the
// fixed (portrait) coordinate space: (0, 0) portrait, (0, y) 4, (x, 0) 3, else 2.
int OrientationFromFixedOrigin(double x, double y);

// 2: rotation by pi, 3: pi / 2, 4: -pi / 2, anything else the identity.
CGAffineTransform TransformForOrientation(int orientation);
// The inverse of from's transform, then to's.
CGAffineTransform TransformBetweenOrientations(int from, int to);
// Where a rotation by the transform's angle (whole degrees) takes an orientation; 0
// degrees leaves any value unchanged. An angle that is not a multiple of 90 is a
// programming error: logged as an assertion, the orientation is returned.
int OrientationAfterTransform(int orientation, const CGAffineTransform& transform);
