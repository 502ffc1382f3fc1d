/*
 * Start places the object and arms the timer, which Update counts down to switch heights. The
 * registration at the end keeps timer and flipped out of the serialized fields, since Start sets
 * both.
 */
#include "Game/Missions/PositionFlipper.h"

#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "ScriptApi/CoreModule/TimeAndSystemInfo.h"
#include "ScriptApi/CoreModule/Transform.h"

namespace Game::Missions
{
void PositionFlipper::SetHeight(float height)
{
    // The whole position is read first, so x and z are written back unchanged.
    NuvroEngine::Vector3 position = transform()->localPosition();
    position.y = height;
    transform()->set_localPosition(position);
}

void PositionFlipper::Start()
{
    SetHeight(heightA);
    flipped = false;
    timer = interval;
}

void PositionFlipper::Update()
{
    if (timer <= 0.0f)
        return;
    timer -= NuvroEngine::Time::deltaTime();
    if (timer > 0.0f)
        return;
    // While flipped is false the object is at heightA, so the next height is heightB.
    SetHeight(flipped ? heightA : heightB);
    flipped = !flipped;
    // Keeps the overshoot: with an interval of 0.5, a timer at -0.02 becomes 0.48.
    timer += interval;
}
} // namespace Game::Missions

NUVRO_SCRIPT_CLASS(Game::Missions::PositionFlipper, NuvroEngine::NovaBehaviour, "Game.Missions.dll", "Game.Missions", "PositionFlipper")
{
    using Game::Missions::PositionFlipper;
    c.Field("heightA", &PositionFlipper::heightA);
    c.Field("heightB", &PositionFlipper::heightB);
    c.Field("interval", &PositionFlipper::interval);
    c.Field("timer", &PositionFlipper::timer, ScriptRuntime::kFieldPrivate | ScriptRuntime::kFieldNotSerialized);
    c.Field("flipped", &PositionFlipper::flipped, ScriptRuntime::kFieldPrivate | ScriptRuntime::kFieldNotSerialized);
    c.Method("ctor", &PositionFlipper::ctor);
    c.Method("Start", &PositionFlipper::Start);
    c.Method("Update", &PositionFlipper::Update);
}
