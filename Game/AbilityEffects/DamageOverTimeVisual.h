#pragma once
// The pooled visual that comes with a damage over time: an animated body that wanders
// round its base point on the animation's move events, particles started by its particle
// event, and the finish (particles let die out, a finish visual and sound, the visual back
// to the pool) when the effect ends.
//
// The move draws come from the visual's own generator, never from the script-visible
// one: animation events fire by frame, and a draw from the shared generator there would
// shift an online battle's seeded sequence on one device only.

#include <cstdint>

#include "Game/Core/Helpers/AnimatorHelper.h"
#include "ScriptApi/CoreModule/NovaBehaviour.h"
#include "ScriptApi/CoreModule/Transform.h"
#include "ScriptApi/ParticleSystemModule/ParticleSystemScripts.h"

namespace Game::AbilityEffects
{
class DamageOverTimeVisual : public NuvroEngine::NovaBehaviour
{
public:
    static constexpr const char* kMoveEvent = "DotMove";
    static constexpr const char* kParticleEvent = "DotParticles";
    static constexpr const char* kParticlePath = "Effects/DotParticles";
    static constexpr const char* kFinishPath = "Effects/DotFinish";
    static constexpr const char* kFinishSound = "DotFinish";
    // How far the body wanders from its base point on x and z.
    static constexpr float kSpread = 0.75f;
    // The move event's int parameter counts frames at this rate.
    static constexpr float kMoveFramesPerSecond = 60.0f;

    void OnEnable();
    void OnDisable();
    void OnAnimationEvent(ScriptRuntime::Ref<NuvroEngine::AnimationEvent> animationEvent);
    // The body back at the visual's origin, as the pool hands the visual out again.
    void ResetBody();
    void Finish();

    // One draw in -kSpread..kSpread from the visual's own generator.
    float DrawSpread();
    // Seeds the visual's generator (a zero seed is taken as 1: the generator would stay 0).
    void SeedMoves(uint32_t seed) { MoveState = seed != 0 ? seed : 1u; }

    ScriptRuntime::Ref<Game::Core::AnimatorHelper> Relay;
    ScriptRuntime::Ref<NuvroEngine::Transform> AnchorA;
    ScriptRuntime::Ref<NuvroEngine::Transform> AnchorB;
    NuvroEngine::Vector3 BasePoint;
    ScriptRuntime::Ref<NuvroEngine::ParticleSystem> Particles;
    // The state of the move generator; seeded from the object's id on first use.
    uint32_t MoveState;
};
} // namespace Game::AbilityEffects
