#pragma once
// The status effects on a side's action meter: the cap that lowers how far the meter may
// fill for a while, the drain that takes a share of the meter at fixed intervals a number of
// times, the gain that adds to (or takes from) the meter once, and the shatter that stops
// the side and takes a share of its meter.

#include <cstdint>

#include "Game/Abilities/Status/StatusEffect.h"
#include "Game/AbilityEffects/SegmentedBar.h"
#include "Game/Battle/ActionManager.h"
#include "Game/Battle/BattleManager.h"
#include "Game/Toolkits/Sprite2D/ToolkitComponents.h"
#include "ScriptApi/CoreModule/GameObject.h"

namespace Game::AbilityEffects
{
class MeterCapStatus : public Game::Abilities::StatusEffect
{
public:
    static constexpr const char* kMarkerPath = "Effects/MeterCapMarker";
    // Where the marker sits on the side's object.
    static constexpr NuvroEngine::Vector3 kMarkerPosition{175.0f, 2.0f, -6.0f};

    void ctor(ScriptRuntime::Ref<Game::Battle::ActionManager> battler, ScriptRuntime::Ref<ScriptRuntime::Object> owner, float amount, float duration);

    // Lowers the cap by the amount (a meter above it comes down) and shows the marker.
    void OnApply() override;
    void OnTick() override { CountDown(Remaining, ExpiryRoutine); }
    void OnReapply() override {}
    // Gives the amount back to the cap; the meter stays where it is.
    void OnDeactivate() override;
    void OnEnded() override {}
    int32_t Polarity() override { return 2; }
    bool CanStack() override { return false; }
    bool RefreshesExisting() override { return false; }
    bool NeedsAltFraming() override { return false; }

    ScriptRuntime::Ref<Game::Battle::ActionManager> Battler;
    float Amount;
    float Remaining;
    RoutineHandle ExpiryRoutine;
    ScriptRuntime::Ref<NuvroEngine::GameObject> Visual;
};

class MeterDrainStatus : public Game::Abilities::StatusEffect
{
public:
    static constexpr const char* kMarkerPath = "Effects/MeterDrainMarker";
    static constexpr float kChunkMass = 5.0f;
    static constexpr float kChunkGravityScale = 80.0f;
    static constexpr float kChunkImpulse = 1000.0f;
    static constexpr float kChunkLifetime = 0.5f;
    // The chunk blinks: its alpha to 0 and back in steps of a thirtieth of a second, 13
    // steps, from a fifth of a second after it is thrown.
    static constexpr float kBlinkDelay = 0.2f;
    static constexpr float kBlinkStepSeconds = 1.0f / 30.0f;
    static constexpr int32_t kBlinkSteps = 13;

    void ctor(ScriptRuntime::Ref<Game::Battle::ActionManager> battler, int32_t ticks, ScriptRuntime::Ref<ScriptRuntime::Object> owner, float drain,
              float interval);

    void OnApply() override;
    // The first drain comes on the first frame, later ones every interval. An effect of no
    // ticks drains once at once, also while the battle is paused, and never waits for the
    // peer.
    void OnTick() override;
    // A refreshed drain runs its whole count again from now; its timer keeps going.
    void OnReapply() override { TicksDone = 0; }
    void OnDeactivate() override;
    void OnEnded() override {}
    // One drain: the share, but no more than the meter holds, thrown off the meter as a
    // chunk; ends after the last one.
    void OnInterval() override;
    // The chunk: a copy of the side's meter showing the share, drawn above the meter and
    // blinking, thrown up at a whole angle of 70 to 109 degrees (drawn from the global generator, so that both sides of an online
    // battle throw it alike) by a 2D body, and destroyed after half a second.
    ScriptRuntime::Ref<NuvroEngine::GameObject> ThrowChunk(float share);
    int32_t Polarity() override { return 2; }
    bool CanStack() override { return false; }
    bool RefreshesExisting() override { return true; }
    bool NeedsAltFraming() override { return false; }

    ScriptRuntime::Ref<Game::Battle::ActionManager> Battler;
    float Drain;
    float Interval;
    int32_t Ticks;
    float IntervalTimer;
    int32_t TicksDone;
    ScriptRuntime::Ref<NuvroEngine::GameObject> Visual;
    bool Inactive;
    RoutineHandle IntervalRoutine;
};

class MeterGainStatus : public Game::Abilities::StatusEffect
{
public:
    void ctor(ScriptRuntime::Ref<Game::Battle::ActionManager> battler, ScriptRuntime::Ref<ScriptRuntime::Object> owner, float amount);

    // Adds the amount to the meter (the cap holds) and ends at once.
    void OnApply() override;
    void OnTick() override {}
    void OnReapply() override {}
    void OnDeactivate() override { Battler = nullptr; }
    void OnEnded() override {}
    int32_t Polarity() override { return Amount > 0.0f ? 1 : 2; }
    bool CanStack() override { return false; }
    bool RefreshesExisting() override { return false; }
    bool NeedsAltFraming() override { return false; }

    ScriptRuntime::Ref<Game::Battle::ActionManager> Battler;
    float Amount;
};
// Stops the side, cracks its meter, takes a share of it and, after the side has stood
// still for the duration, shatters the crack and lets the side go. The whole runs as one
// coroutine on the battle manager; a resume that reaches the side meanwhile stops it again.
class MeterShatterStatus : public Game::Abilities::StatusEffect
{
public:
    // How long the crack takes to show, how long it shakes, and the pause after the shards.
    static constexpr float kCrackSeconds = 1.0f;
    static constexpr float kShakeSeconds = 0.5f;
    static constexpr float kShardsSeconds = 0.1f;
    // The side's sprite while the shatter holds it, and how long the tint takes to come
    // and go.
    static constexpr Sprite2D::Color kTint{0.0f, 178.0f / 255.0f, 1.0f, 1.0f};
    static constexpr float kTintSeconds = 0.25f;
    // The crack over the share of the meter taken: it fades in over the first second, then
    // shakes up and down by this much, a twentieth of a second a way, ten times.
    static constexpr const char* kCrackPath = "Effects/MeterCrack";
    static constexpr float kCrackDepth = -15.0f;
    static constexpr float kShakeHeight = 2.5f;
    static constexpr float kShakeStepSeconds = 0.05f;
    static constexpr int32_t kShakeSteps = 10;
    // The particles of the shatter: a glow over the middle of the meter while it cracks,
    // then the shards, both as wide as the meter and dying out on their own.
    static constexpr const char* kGlowPath = "Effects/MeterShatterGlow";
    static constexpr const char* kShardsPath = "Effects/MeterShatterShards";
    static constexpr float kGlowDepth = -20.0f;

    void ctor(ScriptRuntime::Ref<Game::Battle::ActionManager> battler, ScriptRuntime::Ref<ScriptRuntime::Object> owner, float duration, float intensity);

    void OnApply() override;
    void OnTick() override {}
    void OnReapply() override {}
    // Stops the shatter when it still runs and lets the side act again unless the whole
    // battle is paused.
    void OnDeactivate() override;
    void OnEnded() override {}
    int32_t Polarity() override { return 2; }
    bool CanStack() override { return false; }
    bool RefreshesExisting() override { return false; }
    bool NeedsAltFraming() override { return false; }

    // A resume that reached the side: it stops again, tinted.
    void OnBattleResumed();
    ScriptRuntime::IEnumerator Shatter();

    ScriptRuntime::Ref<Game::Battle::ActionManager> Battler;
    float Duration;
    float Intensity;
    ScriptRuntime::Ref<Game::Battle::BattleManager> Battle;
    // The pooled crack bar, none when the pool has none.
    ScriptRuntime::Ref<SegmentedBar> Crack;
    // The pooled particle visuals, none once they fade out or when the pool has none.
    ScriptRuntime::Ref<NuvroEngine::GameObject> Glow;
    ScriptRuntime::Ref<NuvroEngine::GameObject> Shards;
    RoutineHandle Routine;

private:
    ScriptRuntime::Ref<NuvroEngine::GameObject> SpawnParticles(const char* path, NuvroEngine::Vector3 localPosition, float width);
    void FadeOutParticles();
};
} // namespace Game::AbilityEffects
