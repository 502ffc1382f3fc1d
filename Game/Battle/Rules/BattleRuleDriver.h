#pragma once
// The behaviour that applies the battle's rule. Made on demand on its own object in the
// battle scene (Instance); Begin, once the fight starts, subscribes the handlers and starts
// the routines of the rule's kind:
//   0 hazards at both figures every interval, each a periodic damage on the other side
//   1 a bonus pickup for each side every interval
//   2 each side carries a curse; every ability use replaces the user side's
//   3 each side carries a charged guard; guards with charges from elsewhere are ended
//   4 every ability use marks the user for the settings' seconds (3 without settings)
//   5 the fuse bomb (BattleRuleBomb.cpp)
//   6 no swaps by hand; after each ability use the side swaps to a random team mate
//   7 a bonus pickup for the second side every period
//   9 the advantage lock (BattleRuleLock.cpp)
// Kind 8 acts before the battle only; other kinds do nothing. The routines of kinds 0, 1,
// 2, 5, 6 and 7 end at the first pass that finds no settings in BattleRuleState; kind 3's
// reads them on its first pass only.

#include <cstdint>

#include "Game/Abilities/AbilityDefinition.h"
#include "Game/Abilities/Status/StatusEffect.h"
#include "Game/Battle/ActionManager.h"
#include "Game/Battle/BattleCamera.h"
#include "Game/Battle/BattleFigure.h"
#include "Game/Battle/BattleManager.h"
#include "Game/Battle/Rules/BattleRuleState.h"
#include "Platform/ScriptRuntime/ScriptCoroutine.h"
#include "ScriptApi/CoreModule/GameObject.h"
#include "ScriptApi/CoreModule/MathValueTypes.h"
#include "ScriptApi/CoreModule/NovaBehaviour.h"

namespace Game::Battle
{
class BattleRuleDriver : public NuvroEngine::NovaBehaviour
{
public:
    using StatsRef = ScriptRuntime::Ref<Game::Figures::FigureStats>;
    using EffectRef = ScriptRuntime::Ref<Game::Abilities::StatusEffect>;
    using AbilityRef = ScriptRuntime::Ref<Game::Abilities::AbilityDefinition>;

    static constexpr const char* kObjectName = "BattleRuleDriver";
    static constexpr const char* kHazardPath = "Rules/Hazard";
    static constexpr const char* kBombPath = "Rules/FuseBomb";
    static constexpr const char* kExplosionPath = "Rules/Explosion";
    static constexpr const char* kExplosionSound = "RuleExplosion";
    // The seconds of a mark when no settings are in force.
    static constexpr float kDefaultMarkSeconds = 3.0f;
    static constexpr const char* kNoLockLengthError = "BattleRuleDriver: the advantage lock needs a length above 0; no lock is run";
    // The set-up kind of a rule battle.
    static constexpr int32_t kRuleBattleKind = 2;

    // The scene's driver, made on its own object when there is none (or it was destroyed).
    static ScriptRuntime::Ref<BattleRuleDriver> Instance();
    // The fight's start: begins the driver when the battle is a rule battle or the state
    // asks for it.
    static void BeginForBattle(const BattleSetup* setup);
    // The world point on the interface of the figure's screen anchor seen by the view.
    static NuvroEngine::Vector3 ProjectToInterface(const ScriptRuntime::Ref<BattleFigure>& figure, const ScriptRuntime::Ref<BattleCamera>& view);
    // A random team mate of the side's active figure that may come in, or none.
    static StatsRef PickFirstSwapCandidate();
    static StatsRef PickSecondSwapCandidate();
    static float MarkDuration();
    // The one of the two figures whose element beats the other's, or none.
    static StatsRef AdvantagedFigure(const StatsRef& a, const StatsRef& b);
    // The element a figure's element beats; false for none.
    static bool BeatenElement(int32_t element, int32_t& beaten);

    void ctor();
    void Begin();
    void OnDestroy();
    // The kind of the rule in force: the state's rule's before the fight has begun it, the
    // kind taken at Begin when the state holds no rule.
    int32_t RuleKind() const;

    // Kinds 2 and 6.
    void OnFirstAbilityStarted(ScriptRuntime::Ref<ActionManager> manager, StatsRef user, AbilityRef ability);
    void OnSecondAbilityStarted(ScriptRuntime::Ref<ActionManager> manager, StatsRef user, AbilityRef ability);
    // Kind 4.
    void OnAbilityMark(ScriptRuntime::Ref<ActionManager> manager, StatsRef user, AbilityRef ability);
    // Kind 3.
    void OnFirstStatusAdded(EffectRef effect);
    void OnSecondStatusAdded(EffectRef effect);
    void OnFirstGuardEnded(EffectRef effect);
    void OnSecondGuardEnded(EffectRef effect);
    // Kind 9.
    void OnFightStarted();
    void RestartLock();
    void OnLockStatusEnded(EffectRef effect);
    void BlockFirstInput();
    void BlockSecondInput();
    void OnBattleFinished();
    // Kind 5: the ends of the bomb's tweens.
    void PickBombSide();
    void EndBombMove() { BombMoving = false; }

    ScriptRuntime::IEnumerator HazardRoutine();
    ScriptRuntime::IEnumerator BonusRainRoutine();
    ScriptRuntime::IEnumerator CurseRoutine(bool firstSide);
    ScriptRuntime::IEnumerator GuardRoutine();
    ScriptRuntime::IEnumerator SwapRoutine();
    ScriptRuntime::IEnumerator LoneOpponentRoutine();
    ScriptRuntime::IEnumerator BombRoutine();
    ScriptRuntime::IEnumerator LockCountdownRoutine();

    int32_t Kind;
    ScriptRuntime::Ref<BattleManager> Battle;
    ScriptRuntime::Ref<ActionManager> FirstActions;
    ScriptRuntime::Ref<ActionManager> SecondActions;
    EffectRef FirstCurse;
    EffectRef SecondCurse;
    EffectRef FirstGuard;
    EffectRef SecondGuard;
    bool FirstSwapPending;
    bool SecondSwapPending;
    EffectRef LockStatus;
    float LockReloadDelay;
    float LockReloadTimer;
    float LockCountdown;
    bool CountWhilePaused;
    ScriptRuntime::Ref<NuvroEngine::GameObject> Bomb;
    float FlashPhase;
    float FlashRate;
    float FlashBaseRate;
    float FlashRateGain;
    float FuseElapsed;
    float FuseLength;
    float FuseLeft;
    bool BombMoving;
    ScriptRuntime::Ref<NuvroEngine::Coroutine> CountdownRun;

private:
    void SubscribeAbilityHandlers();
    void AbilityStarted(bool firstSide, const ScriptRuntime::Ref<ActionManager>& manager);
    void OnStatusAdded(bool firstSide, const EffectRef& effect);
    void OnGuardEnded(bool firstSide, const EffectRef& effect);
    void GiveGuard(bool firstSide, int32_t charges);
    void SwapIfDue(bool firstSide);
    // Kind 5.
    void FlashBomb();
    void MakeBomb();
    void Explode();
    void PassBomb(const ScriptRuntime::Ref<ActionManager>& to, float scale);
    // Kind 9.
    void ShowCountdown(const ScriptRuntime::Ref<System::String>& text, bool shown);
    void ReleaseInput();
    void ReleaseLockHandlers();
};
} // namespace Game::Battle
