/*
 * Moves an object toward a goal worked out from its target, one step per late update. Each step
 * builds the goal axis by axis, jumps or eases to it, and writes the position only if it changed.
 * The easing velocity carries over from one step to the next.
 */
#include "Game/AbilityEffects/SmoothFollow.h"

#include <limits>

#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "ScriptApi/CoreModule/TimeAndSystemInfo.h"

namespace Game::AbilityEffects
{
void SmoothFollow::Follow()
{
    NuvroEngine::Transform* target = FollowTarget.Get();
    // The engine's own test for a live object: it fails for a destroyed target as well as for a
    // null one.
    if (!NuvroEngine::Object::op_Implicit(target))
        return;
    if (m_Transform.Get() == nullptr)
        m_Transform = transform();
    NuvroEngine::Transform& own = *m_Transform.Get();
    const NuvroEngine::Vector3 current = own.position();
    const NuvroEngine::Vector3 followed = target->position();
    // A kept axis ignores the offset too. With the object at (1, 2, 3), the target at (20, 30, 60)
    // and an offset of (0, 10, -5), the goal is (20, 40, 55), or (1, 40, 55) with KeepX.
    const NuvroEngine::Vector3 goal{KeepX ? current.x : followed.x + Offset.x, KeepY ? current.y : followed.y + Offset.y,
                                    KeepZ ? current.z : followed.z + Offset.z};
    // SmoothDamp reads and updates SmoothVelocity through the pointer, and the infinite limit
    // leaves its speed uncapped. A jump does not touch the velocity.
    const NuvroEngine::Vector3 next =
        SmoothTime <= 0.0f
            ? goal
            : NuvroEngine::Vector3::SmoothDamp(current, goal, &SmoothVelocity, SmoothTime, std::numeric_limits<float>::infinity(), NuvroEngine::Time::deltaTime());
    // Exact comparison: the engine's vector equality allows a tolerance, and a step
    // smaller than it must still move the object.
    if (next.x != current.x || next.y != current.y || next.z != current.z)
        own.set_position(next);
}

// The cached transform is not among the registered fields below, so it is reported here. The cast
// relies on a Ref being laid out as a single object pointer.
void SmoothFollow::Traverse(ScriptRuntime::Object* object, ScriptRuntime::ReferenceVisitor& visitor)
{
    visitor.Visit(reinterpret_cast<ScriptRuntime::Object**>(&static_cast<SmoothFollow*>(object)->m_Transform));
}
} // namespace Game::AbilityEffects

NUVRO_SCRIPT_CLASS(Game::AbilityEffects::SmoothFollow, NuvroEngine::NovaBehaviour, "Game.AbilityEffects.dll", "Game.AbilityEffects", "SmoothFollow")
{
    c.Traverse(&Game::AbilityEffects::SmoothFollow::Traverse);
    c.Field("FollowTarget", &Game::AbilityEffects::SmoothFollow::FollowTarget);
    c.Field("Offset", &Game::AbilityEffects::SmoothFollow::Offset);
    c.Field("KeepX", &Game::AbilityEffects::SmoothFollow::KeepX);
    c.Field("KeepY", &Game::AbilityEffects::SmoothFollow::KeepY);
    c.Field("KeepZ", &Game::AbilityEffects::SmoothFollow::KeepZ);
    c.Field("SmoothTime", &Game::AbilityEffects::SmoothFollow::SmoothTime);
    c.Field("SmoothVelocity", &Game::AbilityEffects::SmoothFollow::SmoothVelocity);
    c.Method("LateUpdate", &Game::AbilityEffects::SmoothFollow::LateUpdate);
}
