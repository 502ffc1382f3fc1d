/*
 * Turns objects frame by frame: one component adds to its own copy of the angles, taken in Start,
 * and writes it back whole, while the other applies a relative turn.
 */
#include "Game/AbilityEffects/Spinners.h"

#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "ScriptApi/CoreModule/TimeAndSystemInfo.h"
#include "ScriptApi/CoreModule/Transform.h"

namespace Game::AbilityEffects
{
void SpinAboutVertical::Start()
{
    Angles = transform()->eulerAngles();
}

void SpinAboutVertical::Update()
{
    // Angles is never read back from the transform after Start, so rotations set elsewhere are
    // overwritten. A frame of 0.02 seconds adds 2 degrees.
    Angles.y += NuvroEngine::Time::deltaTime() * kDegreesPerSecond;
    transform()->set_eulerAngles(Angles);
}

void ConstantRotation::Update()
{
    transform()->Rotate(Step);
}
} // namespace Game::AbilityEffects

NUVRO_SCRIPT_CLASS(Game::AbilityEffects::SpinAboutVertical, NuvroEngine::NovaBehaviour, "Game.AbilityEffects.dll", "Game.AbilityEffects", "SpinAboutVertical")
{
    c.Field("Angles", &Game::AbilityEffects::SpinAboutVertical::Angles);
    c.Method("Start", &Game::AbilityEffects::SpinAboutVertical::Start);
    c.Method("Update", &Game::AbilityEffects::SpinAboutVertical::Update);
}

NUVRO_SCRIPT_CLASS(Game::AbilityEffects::ConstantRotation, NuvroEngine::NovaBehaviour, "Game.AbilityEffects.dll", "Game.AbilityEffects", "ConstantRotation")
{
    c.Field("Step", &Game::AbilityEffects::ConstantRotation::Step);
    c.Method("Update", &Game::AbilityEffects::ConstantRotation::Update);
}
