#pragma once
// What the touch helpers read of the screen and the ground: the frame's touches, the
// projection of a screen point onto the ground plane and the roll of the camera that looks
// at the ground. Until the map installs its own, the touches are the engine's and there is
// no ground camera: every point projects to the origin and the roll is 0.

#include <cstdint>

#include "ScriptApi/CoreModule/Input.h"
#include "ScriptApi/CoreModule/MathValueTypes.h"

namespace Game::FrontEnd
{
class GroundPlaneInput
{
public:
    virtual ~GroundPlaneInput() = default;

    virtual int32_t TouchCount() const;
    // The touch at the index of this frame's touches; the index must be below TouchCount.
    virtual NuvroEngine::Touch GetTouch(int32_t index) const;
    // The screen point (pixels, z ignored) on the ground plane.
    virtual NuvroEngine::Vector3 ScreenToGround(NuvroEngine::Vector3 screen) const;
    // The z angle, in degrees, of the ground camera's local rotation.
    virtual float GroundCameraRoll() const;

    // Whether a touch is at the index this frame and is in one of the two phases.
    bool TouchIs(int32_t index, NuvroEngine::TouchPhase phase, NuvroEngine::TouchPhase orPhase) const;
    bool TouchIs(int32_t index, NuvroEngine::TouchPhase phase) const { return TouchIs(index, phase, phase); }
    // The touch's position as (x, y, 0), or zero when there is no touch at the index.
    NuvroEngine::Vector3 TouchPosition(int32_t index) const;

    // The installed input, or the engine's when none is.
    static GroundPlaneInput& Installed();
    static void Install(GroundPlaneInput* input);
};
} // namespace Game::FrontEnd
