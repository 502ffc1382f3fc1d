/*
 * Turns a pooled effect object to match a figure and hands it back to the pool after its particles
 * have faded.
 */
#include "Game/AbilityEffects/StatusVisual.h"

#include "Game/Core/Services/ObjectPool.h"
#include "Platform/ScriptRuntime/ScriptRegistration.h"

namespace Game::AbilityEffects
{
void StatusVisual::FaceLike(ScriptRuntime::Ref<Game::Battle::BattleFigure> figure)
{
    if (!NuvroEngine::Object::op_Implicit(figure.Get()))
        return;
    // Only the sign of z is taken over, not the size: a figure scaled to z -2 gives this object z
    // -1.
    const bool mirrored = figure->transform()->localScale().z < 0.0f;
    transform()->set_localScale(NuvroEngine::Vector3{1.0f, 1.0f, mirrored ? -1.0f : 1.0f});
}

void StatusVisual::Finish()
{
    // Stays 0 without a live particle system, so the object is then released with no delay.
    float linger = 0.0f;
    if (NuvroEngine::Object::op_Implicit(Particles.Get()))
    {
        Particles->set_emissionEnabled(false);
        linger = Particles->duration();
    }
    Game::Core::ObjectPool::ReleaseAfter(gameObject(), linger);
}
} // namespace Game::AbilityEffects

NUVRO_SCRIPT_CLASS(Game::AbilityEffects::StatusVisual, NuvroEngine::NovaBehaviour, "Game.AbilityEffects.dll", "Game.AbilityEffects", "StatusVisual")
{
    using Game::AbilityEffects::StatusVisual;
    c.Field("Particles", &StatusVisual::Particles);
    c.Method("FaceLike", &StatusVisual::FaceLike);
    c.Method("Finish", &StatusVisual::Finish);
}
