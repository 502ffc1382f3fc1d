/*
 * Counts a time down in Update and then removes the game object in the way the mode selects.
 * Initialize sets the mode and the countdown together, while SetRemaining changes only the
 * countdown.
 */
#include "Game/Core/Helpers/TimedDestroy.h"

#include "Game/Core/Services/ObjectPool.h"
#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "ScriptApi/CoreModule/GameObject.h"
#include "ScriptApi/CoreModule/TimeAndSystemInfo.h"
#include "ScriptApi/CoreModule/Transform.h"

namespace Game::Core
{
void TimedDestroy::ctor()
{
    lifetime = 1.0f;
    mode = kDestroy;
}

void TimedDestroy::Initialize(int32_t newMode, ScriptRuntime::Ref<NuvroEngine::Transform> parent, bool removeSelf, float seconds)
{
    mode = newMode;
    returnParent = std::move(parent);
    destroySelf = removeSelf;
    lifetime = seconds;
    remaining = seconds;
}

void TimedDestroy::Update()
{
    remaining -= NuvroEngine::Time::deltaTime();
    // Exactly zero counts as expired. With 0.35 seconds and steps of 0.1, the fourth update brings
    // the rest to about -0.05 and acts.
    if (remaining > 0.0f)
        return;
    ScriptRuntime::Ref<NuvroEngine::GameObject> target = gameObject();
    if (mode == kDeactivate)
    {
        // The countdown is not reset here, so an object that is switched on again needs a new time
        // first, or its next update switches it off at once.
        target->SetActive(false);
        if (returnParent != nullptr)
            target->transform()->set_parent(returnParent);
    }
    else if (mode == kReturnToPool)
        ObjectPool::Release(target, false);
    else
        NuvroEngine::Object::Destroy(target.Get());
    // Removes the component alone, which matters for the modes that keep the object for later use.
    if (destroySelf)
        NuvroEngine::Object::Destroy(this);
}
} // namespace Game::Core

NUVRO_SCRIPT_CLASS(Game::Core::TimedDestroy, NuvroEngine::NovaBehaviour, "Game.Core.dll", "Game.Core", "TimedDestroy")
{
    c.Field("lifetime", &Game::Core::TimedDestroy::lifetime);
    c.Field("mode", &Game::Core::TimedDestroy::mode);
    c.Field("returnParent", &Game::Core::TimedDestroy::returnParent);
    c.Field("destroySelf", &Game::Core::TimedDestroy::destroySelf);
    c.Field("remaining", &Game::Core::TimedDestroy::remaining);
    c.Method("ctor", &Game::Core::TimedDestroy::ctor);
    c.Method("Update", &Game::Core::TimedDestroy::Update);
}
