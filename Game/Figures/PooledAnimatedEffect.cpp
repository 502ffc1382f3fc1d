/*
 * Ends and restores a pooled effect; each method skips an unset reference, so an object without an
 * animator still goes back to the pool.
 */
#include "Game/Figures/PooledAnimatedEffect.h"

#include "Game/Core/Services/ObjectPool.h"
#include "Platform/ScriptRuntime/ScriptRegistration.h"

namespace Game::Figures
{
void PooledAnimatedEffect::Finish()
{
    if (EffectAnimator != nullptr)
        EffectAnimator->Play(System::String::New(kResetState), 0, 0.0f);
    // The release comes last, because the object is inactive once it is back in the pool and the
    // rest state has to be requested before that.
    Game::Core::ObjectPool::Release(gameObject());
}

void PooledAnimatedEffect::Reset()
{
    if (EffectTransform != nullptr)
        EffectTransform->set_localScale(NuvroEngine::Vector3{1.0f, 1.0f, 1.0f});
}
} // namespace Game::Figures

NUVRO_SCRIPT_CLASS(Game::Figures::PooledAnimatedEffect, NuvroEngine::NovaBehaviour, "Game.Figures.dll", "Game.Figures", "PooledAnimatedEffect")
{
    using Game::Figures::PooledAnimatedEffect;
    c.Field("EffectAnimator", &PooledAnimatedEffect::EffectAnimator);
    c.Field("EffectTransform", &PooledAnimatedEffect::EffectTransform);
    c.Method("Finish", &PooledAnimatedEffect::Finish);
    c.Method("Reset", &PooledAnimatedEffect::Reset);
}
