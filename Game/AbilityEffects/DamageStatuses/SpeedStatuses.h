#pragma once
// Statuses that change how fast a side's meter fills.
//
// MeterSpeedStatus adds either a whole bonus to the side's speed modifier or a fraction to its
// fill speed multiplier (which the side keeps within [0.05, 2], so ending one that was
// clamped need not give back the start value). Only one runs on a side: a newcomer ends the
// one there. A haste starts the looping haste sound when none plays and the arena brings no
// sound of its own, pausing the battle's sound meanwhile; the last one to end stops it and
// resumes the paused sound. The side's figure (and each figure that takes its place) looks
// hasted or runs its animations at half speed; the end takes back the look it gave, by the
// same haste test. The applied effects are listed class-wide in Active.
//
// SpeedBonusStatus adds a whole bonus to the speed modifier: the marked amount while the
// side's figure has the marker ability, the plain one otherwise. It is suspended (its bonus
// off the side) while the side holds a MeterSpeedStatus, and a second one on a side is
// dropped. It is not cleansed.
//
// Both end with the battle's result, and a duration below 0 never runs out. As they start they
// show a pooled one-shot burst beside the side's meter (placed by the effect's sign and by
// whether the side carries the top-meter tag), lay a pooled overlay on the meter (its haste
// or slow look, following the meter every frame, also while paused) and pooled particles
// along the meter's frame, which go back to the pool when they end; a suspended speed bonus
// hides its haste look and stops its particles' emission until it comes back.

#include <cstdint>
#include <vector>

#include "Game/Abilities/Status/StatusEffect.h"
#include "Game/Battle/ActionManager.h"
#include "Game/Battle/BattleManager.h"
#include "Game/Battle/MeterOverlay.h"
#include "ScriptApi/CoreModule/GameObject.h"

namespace Game::AbilityEffects
{
// The pooled looks the speed statuses borrow over their side's meter.
class SpeedLooks
{
public:
    // A side whose object carries this tag has its meter at the top of the screen.
    static constexpr const char* kTopMeterTag = "TopMeter";
    static constexpr const char* kHasteBurstPath = "Effects/HasteBurst";
    static constexpr const char* kSlowBurstPath = "Effects/SlowBurst";
    static constexpr float kFrameDepth = -20.0f;
    static constexpr const char* kOverlayPath = "Effects/MeterOverlay";
    // The clips the side's meter and frame play while a speed status holds them, and those
    // they go back to; the meter has an idle clip for each side number (0, and any other).
    static constexpr const char* kMeterHasteClip = "MeterHaste";
    static constexpr const char* kMeterSlowClip = "MeterSlow";
    static constexpr const char* kFrameHasteClip = "FrameHaste";
    static constexpr const char* kFrameSlowClip = "FrameSlow";
    static constexpr const char* kMeterIdleClip = "MeterIdle";
    static constexpr const char* kMeterOtherIdleClip = "MeterIdleOther";
    static constexpr const char* kFrameIdleClip = "FrameIdle";
    static constexpr NuvroEngine::Color kWhite{1.0f, 1.0f, 1.0f, 1.0f};

    // The one-shot burst at the side's position plus the offset of its sign and tag.
    static NuvroEngine::Vector3 BurstOffset(bool positive, bool topMeter);
    static void ShowBurst(const ScriptRuntime::Ref<Game::Battle::ActionManager>& battler, bool positive);
    // Particles from the pool laid along the side's meter frame, or none.
    static ScriptRuntime::Ref<NuvroEngine::GameObject> LayParticles(const ScriptRuntime::Ref<Game::Battle::ActionManager>& battler, const char* path);
    static void SetEmission(const ScriptRuntime::Ref<NuvroEngine::GameObject>& particles, bool on);
    // The haste or slow clips, or the idle ones, on the clip players beside the side's meter
    // and frame sprites; a sprite without a clip player plays nothing.
    static void PlaySpeedClips(const Game::Battle::ActionManager& battler, bool haste);
    static void PlayIdleClips(const Game::Battle::ActionManager& battler);
    // The overlay from the pool on the side's transform, showing the haste or the slow look
    // and following the meter; none when the pool has none.
    static ScriptRuntime::Ref<Game::Battle::MeterOverlay> LayOverlay(const ScriptRuntime::Ref<Game::Battle::ActionManager>& battler, bool haste,
                                                                     NuvroEngine::Color tint);
    static void Follow(const ScriptRuntime::Ref<Game::Battle::MeterOverlay>& overlay, const Game::Battle::ActionManager& battler,
                       NuvroEngine::Color tint);
    static void Release(ScriptRuntime::Ref<Game::Battle::MeterOverlay>& overlay);
    static void Release(ScriptRuntime::Ref<NuvroEngine::GameObject>& pooled);
};

class MeterSpeedStatus : public Game::Abilities::StatusEffect
{
public:
    // The looping haste sound's clip and id, and the id of the sound it pauses.
    static constexpr const char* kHasteLoopClip = "Sounds/HasteLoop";
    static constexpr const char* kHasteLoopKey = "haste_loop";
    static constexpr const char* kPausedKey = "battle_music";
    static constexpr float kHasteLookSeconds = 0.25f;
    static constexpr float kSlowAnimatorSpeed = 0.5f;
    static constexpr const char* kHasteParticlesPath = "Effects/HasteParticles";
    static constexpr const char* kSlowParticlesPath = "Effects/SlowParticles";

    // The whole form.
    void ctor(ScriptRuntime::Ref<Game::Battle::ActionManager> battler, int32_t amount, ScriptRuntime::Ref<ScriptRuntime::Object> owner, float duration);
    // The fractional form.
    void ctor(ScriptRuntime::Ref<Game::Battle::ActionManager> battler, ScriptRuntime::Ref<ScriptRuntime::Object> owner, float amount, float duration);

    // The applied effects of this class, in the order they were applied.
    static const std::vector<MeterSpeedStatus*>& Active() { return s_Active; }
    static int32_t ActiveCount() { return static_cast<int32_t>(s_Active.size()); }
    static void ResetStatics() { s_Active.clear(); }

    // A haste: a positive bonus in the whole form, a positive fraction in the other.
    bool IsHaste() const { return UsesSpeedBonus ? SpeedBonus > 0 : SpeedFactor > 0.0f; }

    void OnApply() override;
    void OnTick() override;
    void OnReapply() override {}
    void OnDeactivate() override;
    void OnEnded() override {}
    // Read off the whole bonus alone: the fractional form counts as harmful either way.
    int32_t Polarity() override { return SpeedBonus > 0 ? 1 : 2; }
    bool CanStack() override { return false; }
    bool RefreshesExisting() override { return false; }
    bool NeedsAltFraming() override { return false; }

    bool get_UsesSpeedBonus() const { return UsesSpeedBonus; }
    void set_UsesSpeedBonus(bool value) { UsesSpeedBonus = value; }
    bool get_Flag() const { return Flag; }
    void set_Flag(bool value) { Flag = value; }
    void OnBattleEnded() { End(); }
    // The haste or slow look on the side's current figure.
    void ApplyFigureLook();

    ScriptRuntime::Ref<Game::Battle::ActionManager> Battler;
    float Duration;
    int32_t SpeedBonus;
    float SpeedFactor;
    float Remaining;
    RoutineHandle ExpiryRun;
    bool UsesSpeedBonus;
    bool Flag;
    ScriptRuntime::Ref<Game::Battle::BattleManager> Battle;
    ScriptRuntime::Ref<NuvroEngine::GameObject> Particles;
    ScriptRuntime::Ref<Game::Battle::MeterOverlay> Overlay;
    NuvroEngine::Color Tint = SpeedLooks::kWhite;

private:
    void StartHasteSound();
    void StopHasteSound();
    void RemoveFigureLook();

    inline static std::vector<MeterSpeedStatus*> s_Active;
};

class SpeedBonusStatus : public Game::Abilities::StatusEffect
{
public:
    // The ability whose presence in the figure's list gives the marked amount.
    static constexpr int32_t kMarkerAbilityId = 77;
    static constexpr const char* kParticlesPath = "Effects/SpeedBonusParticles";

    void ctor(ScriptRuntime::Ref<Game::Battle::ActionManager> battler, int32_t plainAmount, int32_t markedAmount,
              ScriptRuntime::Ref<ScriptRuntime::Object> owner, float duration);

    static int32_t InstanceCount() { return s_InstanceCount; }
    static void ResetStatics() { s_InstanceCount = 0; }
    // Whether the side's current figure lists the marker ability.
    bool FigureHasMarker() const;

    void OnApply() override;
    void OnTick() override;
    void OnReapply() override {}
    void OnDeactivate() override;
    void OnEnded() override {}
    int32_t Polarity() override { return 1; }
    bool CanStack() override { return false; }
    bool RefreshesExisting() override { return true; }
    bool NeedsAltFraming() override { return false; }
    bool IsRemovable() override { return false; }

    void OnStatusAdded(ScriptRuntime::Ref<Game::Abilities::StatusEffect> effect);
    void OnStatusRemoved(ScriptRuntime::Ref<Game::Abilities::StatusEffect> effect);
    void OnFigureChanged();
    void OnBattleEnded() { End(); }

    ScriptRuntime::Ref<Game::Battle::ActionManager> Battler;
    float Duration;
    int32_t PlainAmount;
    int32_t MarkedAmount;
    float Remaining;
    int32_t AppliedAmount;
    bool Suspended;
    RoutineHandle ExpiryRun;
    int32_t Number;
    ScriptRuntime::Ref<Game::Battle::BattleManager> Battle;
    ScriptRuntime::Ref<NuvroEngine::GameObject> Particles;
    ScriptRuntime::Ref<Game::Battle::MeterOverlay> Overlay;
    NuvroEngine::Color Tint = SpeedLooks::kWhite;

private:
    void AddAmount();
    void RemoveAmount();
    void Suspend();
    void Subscribe(bool add);

    inline static int32_t s_InstanceCount = 0;
};
} // namespace Game::AbilityEffects
