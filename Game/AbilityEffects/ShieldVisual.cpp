/*
 * Ends a pooled shield shell by starting its finish animation from the beginning and scheduling
 * its return to the pool.
 */
#include "Game/AbilityEffects/ShieldVisual.h"

#include "Game/Core/Services/ObjectPool.h"
#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "ScriptApi/CoreModule/GameObject.h"

namespace Game::AbilityEffects
{
void ShieldVisual::Finish()
{
    // The animator may be unset or already destroyed; the release below is scheduled either way,
    // so the shell still returns to the pool.
    if (NuvroEngine::Object::op_Implicit(Animator.Get()))
        Animator->Play(System::String::New(kFinishState), 0, 0.0f);
    Game::Core::ObjectPool::ReleaseAfter(gameObject(), kFinishSeconds);
}
} // namespace Game::AbilityEffects

NUVRO_SCRIPT_CLASS(Game::AbilityEffects::ShieldVisual, NuvroEngine::NovaBehaviour, "Game.AbilityEffects.dll", "Game.AbilityEffects", "ShieldVisual")
{
    using Game::AbilityEffects::ShieldVisual;
    c.Field("ShellTransform", &ShieldVisual::ShellTransform);
    c.Field("Animator", &ShieldVisual::Animator);
    c.Method("Finish", &ShieldVisual::Finish);
}
