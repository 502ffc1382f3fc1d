#pragma once
// The player's drop capsule: it floats beside the player's active figure, runs a roulette
// of the ten drop types and, tapped, settles on a weighted type; tapped again it opens and
// hands the type to a drop reward. It is locked (taps refused, the roulette quiet) while
// the battle is paused or the player's figure acts, follows the player's figure through
// swaps, and goes with the battle's result.

#include <array>
#include <cstdint>
#include <vector>

#include "Game/Battle/BattleCamera.h"
#include "Game/Battle/BattleEvent.h"
#include "Game/Battle/BattleFigure.h"
#include "Game/Battle/BattleManager.h"
#include "Game/Battle/Drops/DropDraw.h"
#include "Game/Online/OnlineSession.h"
#include "Game/Toolkits/Sprite2D/ToolkitComponents.h"
#include "Platform/ScriptRuntime/ScriptCoroutine.h"
#include "ScriptApi/AnimationModule/Animator.h"
#include "ScriptApi/CoreModule/NovaBehaviour.h"

namespace Game::Battle
{
class DropCapsule : public NuvroEngine::NovaBehaviour
{
public:
    static constexpr const char* kPrefabPath = "Drops/DropCapsule";
    static constexpr float kRollSeconds = 3.0f;
    static constexpr float kStepSeconds = 0.08f;
    static constexpr float kQuietVolume = 0.2f;
    static constexpr float kReleaseDelay = 1.0f;
    static constexpr float kFollowRate = 12.0f;
    static constexpr NuvroEngine::Vector3 kBaseScale{0.008f, 0.008f, 0.008f};
    static constexpr const char* kLockedState = "Locked";
    static constexpr const char* kUnlockedState = "Unlocked";
    static constexpr const char* kStepState = "RouletteStep";
    static constexpr const char* kSettleState = "Settle";
    static constexpr const char* kOpenState = "Open";
    static constexpr const char* kAppearSound = "CapsuleAppear";
    static constexpr const char* kRouletteSound = "CapsuleRoulette";
    static constexpr const char* kStopSound = "CapsuleStop";
    static constexpr const char* kNormalLayer = "Default";
    static constexpr const char* kCutInHiddenLayer = "CutInHidden";
    static constexpr const char* kDropMissionKey = "CollectDrops";
    static constexpr const char* kFewTypesWarning =
        "DropCapsule: the drop settings offer fewer than two drop types to draw; the roulette may show one type twice in a row";
    static constexpr const char* kNoTypeError = "DropCapsule: the drop settings offer no drop type to draw; the capsule is taken away";
    static const char* const kTypeIconNames[DropDraw::kTypeCount];

    // The bonus ability effects add to a type's weight while they are in force.
    static int32_t WeightBonus(int32_t type);
    static void AddWeightBonus(int32_t type, int32_t amount);
    static const DropDraw::Bonuses& WeightBonuses();
    static void ResetStatics();

    void ctor();
    void Awake();
    void OnEnable();
    void OnDisable();
    void OnDestroy();
    void Update();

    void Init(ScriptRuntime::Ref<BattleFigure> figure);
    // Stops the roulette, or opens the settled capsule.
    void Tap();
    void Lock();
    void Unlock();
    void RaiseLocked() { m_Locked.Invoke(); }
    void RaiseUnlocked() { m_Unlocked.Invoke(); }
    void ForceNextResult(int32_t type);
    bool IsRolling() const { return rolling; }
    bool IsLocked() const { return locked; }
    bool IsCollected() const { return collected; }
    int32_t CurrentType() const { return currentType; }
    void Grant(int32_t seed);
    void RaiseCollected(ScriptRuntime::Ref<Game::Figures::FigureStats> figureRecord, int32_t type);
    void ResetState();
    void Despawn();

    void add_Locked(const BattleEvent<>::Handler& handler) { m_Locked.Add(handler); }
    void remove_Locked(const BattleEvent<>::Handler& handler) { m_Locked.Remove(handler); }
    void add_Unlocked(const BattleEvent<>::Handler& handler) { m_Unlocked.Add(handler); }
    void remove_Unlocked(const BattleEvent<>::Handler& handler) { m_Unlocked.Remove(handler); }
    void add_Collected(const BattleEvent<>::Handler& handler) { m_Collected.Add(handler); }
    void remove_Collected(const BattleEvent<>::Handler& handler) { m_Collected.Remove(handler); }

    BattleEvent<> m_Locked;
    BattleEvent<> m_Unlocked;
    BattleEvent<> m_Collected;
    ScriptRuntime::Ref<Sprite2DToolkit::SpriteComponent> typeIcon;
    ScriptRuntime::Ref<NuvroEngine::Transform> followTarget;
    NuvroEngine::Vector3 followOffset;
    ScriptRuntime::Ref<NuvroEngine::Animator> animator;
    ScriptRuntime::Ref<Game::Figures::FigureStats> record;
    ScriptRuntime::Ref<BattleCamera> watchedCamera;
    NuvroEngine::Vector3 baseScale;
    float rollTime;
    bool rolling;
    bool collected;
    bool locked;
    int32_t currentType;
    int32_t previousType;
    bool forceNext;
    int32_t forcedType;
    ScriptRuntime::Ref<BattleManager> battleManager;

    // Run-time state.
    ScriptRuntime::Ref<NuvroEngine::Coroutine> m_RollRoutine;
    ScriptRuntime::Ref<BattleCamera> m_SubscribedCamera;
    ScriptRuntime::Ref<BattleManager> m_SubscribedBattle;
    bool m_InRoutineTap = false;
    bool m_WaitingForResume = false;

private:
    ScriptRuntime::Ref<BattleManager> Battle();
    ScriptRuntime::IEnumerator RouletteRoutine();
    ScriptRuntime::IEnumerator OnlineCollectRoutine();
    // The draw list of the settings with the bonuses, and whether the player can get the
    // batteries; false when there are no settings.
    bool BuildDrawList(std::vector<DropDraw::Entry>& list, bool& hasAccessory);
    int32_t SeededDraw(const std::vector<DropDraw::Entry>& list, bool hasAccessory, int32_t previous, bool avoidPrevious);
    bool SideIsBusy();
    void ShowIcon(int32_t type);
    void PlayState(const char* state);
    void PlaySound(const char* name, float volume = 1.0f);
    void SetLayer(const char* layer);
    void BindTo(const ScriptRuntime::Ref<BattleFigure>& figure);
    void Unbind();
    void OnFigureLeaving(ScriptRuntime::Ref<Game::Figures::FigureStats> leaving);
    void OnFigureEntered(ScriptRuntime::Ref<Game::Figures::FigureStats> entered);
    void OnRecordRebuilt();
    void OnResumedAfterRebuild();
    void OnRecordDefeated(ScriptRuntime::Ref<Game::Figures::FigureStats> defeated);
    void OnCutInStarted() { SetLayer(kCutInHiddenLayer); }
    void OnShotFinished() { SetLayer(kNormalLayer); }
    void Subscribe(bool add);
    bool PointerTapsCapsule();
};
} // namespace Game::Battle
