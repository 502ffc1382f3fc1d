#pragma once
// The end of a pooled particle aura that an effect leaves behind: the aura stops emitting,
// its particles are sped up to let them die out quickly, and once none is left the emitter
// is put back as it came and the aura returns to the pool. An aura without particles goes
// back at once.
// The visuals that die out without the speed-up share one more fade-out: their particle
// systems (in the visual and its children) stop emitting, and once none of them has a live
// particle, one frame later, the emission is switched back on for the next use and each
// visual returns to the pool.

#include "Platform/ScriptRuntime/ScriptCollections.h"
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
    // Starts that end where the status effects run their coroutines; without a battle to
    // run it, the aura goes back to the pool at once.
    static void FadeAndReleaseOnBattle(ScriptRuntime::Ref<NuvroEngine::GameObject> aura);

    using VisualList = System::Collections::Generic::List<ScriptRuntime::Ref<NuvroEngine::GameObject>>;
    SCRIPT_STATIC_COROUTINE static ScriptRuntime::IEnumerator StopAndReleaseAll(ScriptRuntime::Ref<VisualList> visuals);
    // Starts that fade-out where the status effects run their coroutines; without a battle
    // to run it, the visuals go back to the pool at once.
    static void StopAndReleaseOnBattle(ScriptRuntime::Ref<VisualList> visuals);
    static void StopAndReleaseOnBattle(ScriptRuntime::Ref<NuvroEngine::GameObject> visual);
    // Stretches the emitting shape of every particle system of the visual to the width.
    static void SetShapeWidth(const ScriptRuntime::Ref<NuvroEngine::GameObject>& visual, float width);
};
} // namespace Game::AbilityEffects
