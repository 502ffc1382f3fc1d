#include "Game/AbilityEffects/SmoothFollow.h"

#include <limits>

#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "ScriptApi/CoreModule/TimeAndSystemInfo.h"

namespace Game::AbilityEffects
{
void SmoothFollow::Follow()
{
    if (!NuvroEngine::Object::op_Implicit(FollowTarget.Get()))
        return;
    NuvroEngine::Transform& own = *transform().Get();
    const NuvroEngine::Vector3 current = own.position();
    const NuvroEngine::Vector3 target = FollowTarget->position();
    const NuvroEngine::Vector3 goal{KeepX ? current.x : target.x + Offset.x, KeepY ? current.y : target.y + Offset.y,
                                    KeepZ ? current.z : target.z + Offset.z};
    if (SmoothTime <= 0.0f)
        own.set_position(goal);
    else
        own.set_position(NuvroEngine::Vector3::SmoothDamp(current, goal, &SmoothVelocity, SmoothTime,
                                                          std::numeric_limits<float>::infinity(), NuvroEngine::Time::deltaTime()));
}
} // namespace Game::AbilityEffects

NUVRO_SCRIPT_CLASS(Game::AbilityEffects::SmoothFollow, NuvroEngine::NovaBehaviour, "Game.AbilityEffects.dll", "Game.AbilityEffects", "SmoothFollow")
{
    c.Field("FollowTarget", &Game::AbilityEffects::SmoothFollow::FollowTarget);
    c.Field("Offset", &Game::AbilityEffects::SmoothFollow::Offset);
    c.Field("KeepX", &Game::AbilityEffects::SmoothFollow::KeepX);
    c.Field("KeepY", &Game::AbilityEffects::SmoothFollow::KeepY);
    c.Field("KeepZ", &Game::AbilityEffects::SmoothFollow::KeepZ);
    c.Field("SmoothTime", &Game::AbilityEffects::SmoothFollow::SmoothTime);
    c.Field("SmoothVelocity", &Game::AbilityEffects::SmoothFollow::SmoothVelocity);
    c.Method("LateUpdate", &Game::AbilityEffects::SmoothFollow::LateUpdate);
}
