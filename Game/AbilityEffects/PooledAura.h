#pragma once
// The end of a pooled particle aura that an effect leaves behind: the aura stops emitting,
// its particles are sped up to let them die out quickly, and once none is left the emitter
// is put back as it came and the aura returns to the pool. An aura without particles goes
// back at once.

#include "Platform/ScriptRuntime/ScriptCoroutine.h"
#include "ScriptApi/CoreModule/GameObject.h"

namespace Game::AbilityEffects
{
class PooledAura
{
public:
    // The simulation speed the particles reach, linearly over the seconds.
    static constexpr float kFadeSpeed = 4.0f;
    static constexpr float kFadeSeconds = 0.5f;

    SCRIPT_STATIC_COROUTINE static ScriptRuntime::IEnumerator FadeAndRelease(ScriptRuntime::Ref<NuvroEngine::GameObject> aura);
};
} // namespace Game::AbilityEffects
