#pragma once
// The pooled particle object that shows a lasting effect on a figure: it faces the way the
// figure faces and, when finished, stops emitting and goes back to the pool once its
// particles have had their time.

#include "Game/Battle/BattleFigure.h"
#include "ScriptApi/CoreModule/NovaBehaviour.h"
#include "ScriptApi/ParticleSystemModule/ParticleSystemScripts.h"

namespace Game::AbilityEffects
{
class StatusVisual : public NuvroEngine::NovaBehaviour
{
public:
    void FaceLike(ScriptRuntime::Ref<Game::Battle::BattleFigure> figure);
    void Finish();

    ScriptRuntime::Ref<NuvroEngine::ParticleSystem> Particles;
};
} // namespace Game::AbilityEffects
