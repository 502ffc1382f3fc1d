/*
 * Shifts the z of a target's position once at start, and registers the component with the script
 * runtime.
 */
#include "Game/Collection/DepthNudge.h"

#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "ScriptApi/CoreModule/Transform.h"

namespace Game::Collection
{
void DepthNudge::Start()
{
    ScriptRuntime::Ref<NuvroEngine::Transform> body = Target->transform();
    NuvroEngine::Vector3 position = body->position();
    // A negative step lowers z: 2 becomes -2.8. The vector is a local copy, so the target moves
    // when it is written back.
    position.z += kNudge;
    body->set_position(position);
}
} // namespace Game::Collection

NUVRO_SCRIPT_CLASS(Game::Collection::DepthNudge, NuvroEngine::NovaBehaviour, "Game.Collection.dll", "Game.Collection", "DepthNudge")
{
    using Game::Collection::DepthNudge;
    c.Field("Target", &DepthNudge::Target);
    c.Method("Start", &DepthNudge::Start);
}
