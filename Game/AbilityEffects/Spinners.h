#pragma once
// Components that keep an object turning: one about the vertical axis at 100 degrees per
// second of scaled time, keeping the tilt it started with; one by a fixed step of Euler
// angles every frame, on its own axes.

#include "ScriptApi/CoreModule/MathValueTypes.h"
#include "ScriptApi/CoreModule/NovaBehaviour.h"

namespace Game::AbilityEffects
{
class SpinAboutVertical : public NuvroEngine::NovaBehaviour
{
public:
    static constexpr float kDegreesPerSecond = 100.0f;

    void Start();
    void Update();

    // World Euler angles in degrees.
    NuvroEngine::Vector3 Angles;
};

class ConstantRotation : public NuvroEngine::NovaBehaviour
{
public:
    void Update();

    // Euler angles in degrees turned each frame (not per second).
    NuvroEngine::Vector3 Step;
};
} // namespace Game::AbilityEffects
