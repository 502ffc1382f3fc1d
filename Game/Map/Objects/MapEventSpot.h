#pragma once
// A tappable spot of the district map that shows only under its conditions (the half of
// the day, the clock's day, progress entries, owned records, a read letter, an owned
// figure, a chance roll or a cooldown in days) and reacts to a tap by its kind: a coin
// shower, a conversation, rewards, a completed entry, a mission message, a purchase, a
// figure trade, a reward amount or a figure reward. A used spot hides and stays hidden for
// the rest of the clock's day, or for good when its use is permanent.

#include <cstdint>

#include "Platform/ScriptRuntime/ScriptCollections.h"
#include "Platform/ScriptRuntime/ScriptCoroutine.h"
#include "ScriptApi/AnimationModule/Animator.h"
#include "ScriptApi/CoreModule/GameObject.h"
#include "ScriptApi/CoreModule/NovaBehaviour.h"

namespace Sprite2DToolkit
{
class UIItemComponent;
}
namespace NuvroEngine
{
class Collider;
}

namespace Game::Map
{
// A figure handed out as a reward: a fixed figure and value, or a random pick.
class FigurePick : public ScriptRuntime::Object
{
public:
    // No figure: -1 each.
    void ctor();

    int32_t FigureId;
    int32_t Value;
    bool IsRandom;
    bool SecondFlag;
};

class MapEventSpot : public NuvroEngine::NovaBehaviour
{
public:
    using RewardList = System::Collections::Generic::List<ScriptRuntime::Ref<ScriptRuntime::Object>>;

    // The reaction kinds.
    static constexpr int32_t kCoinShower = 1;
    static constexpr int32_t kConversation = 2;
    static constexpr int32_t kRewards = 3;
    static constexpr int32_t kRewardById = 4;
    static constexpr int32_t kCompleteEntry = 5;
    static constexpr int32_t kMissionMessage = 6;
    static constexpr int32_t kPurchase = 7;
    static constexpr int32_t kTrade = 8;
    static constexpr int32_t kRewardAmount = 9;
    static constexpr int32_t kFigureReward = 10;

    static constexpr const char* kTapState = "SpotTap";
    static constexpr const char* kTapSound = "spot_tap";
    static constexpr const char* kCoinSound = "coin_shower";
    static constexpr float kCoinSoundDelay = 0.1f;
    static constexpr const char* kCoinShowerPath = "Effects/CoinShower";
    static constexpr const char* kPurchasePopupPath = "Popups/PurchasePopup";
    static constexpr const char* kTradePopupPath = "Popups/TradePopup";
    static constexpr const char* kPurchaseTitleKey = "map_spot_purchase_title";
    static constexpr const char* kPurchaseBodyKey = "map_spot_purchase_body";
    static constexpr const char* kTradeTitleKey = "map_spot_trade_title";
    static constexpr float kPopupDepth = -200.0f;
    static constexpr const char* kCoinShowerRoutine = "CoinShowerRoutine";
    static constexpr const char* kPurchaseRoutine = "PurchaseRoutine";
    static constexpr const char* kTradeRoutine = "TradeRoutine";
    static constexpr const char* kDelayedHideRoutine = "DelayedHideRoutine";

    void ctor();
    void Awake();
    void OnEnable();
    void OnDisable();
    ScriptRuntime::IEnumerator Start();
    void Initialise();
    void Deinitialise();
    void Refresh();
    void OnNewDay();
    void OnHalfDay();
    void Show();
    void Hide(bool delayed);
    void Use();
    void OnTap();
    // One coin-shower particle arrived at the coin counter.
    void AddCoinTick();
    // The coins of the shower shared over the system's particle maximum.
    void ShareCoins(int32_t maximumParticles);

    ScriptRuntime::IEnumerator DelayedHideRoutine();
    ScriptRuntime::IEnumerator CoinShowerRoutine();
    ScriptRuntime::IEnumerator PurchaseRoutine();
    ScriptRuntime::IEnumerator TradeRoutine();

    ScriptRuntime::Ref<System::String> Key;
    int32_t Kind;
    bool UseIsPermanent;
    bool CheckProgress;
    int32_t EntryId;
    bool NeedsReadLetter;
    int32_t LetterId;
    int32_t FigureId;
    int32_t TimeOfDay;
    float Chance;
    int32_t MinDay;
    ScriptRuntime::Ref<Sprite2DToolkit::UIItemComponent> TapItem;
    ScriptRuntime::Ref<NuvroEngine::Collider> Collider;
    int32_t CoinAmount;
    ScriptRuntime::Ref<NuvroEngine::Object> Conversation;
    ScriptRuntime::Ref<RewardList> Rewards;
    int32_t RewardId;
    int32_t RewardAmount;
    ScriptRuntime::Ref<FigurePick> FigureReward;
    int32_t EntryToComplete;
    int32_t ExcludedOwnedId;
    int32_t RequiredOwnedId;
    ScriptRuntime::Ref<NuvroEngine::GameObject> Visual;
    ScriptRuntime::Ref<System::String> MissionText;
    bool UseCooldown;
    ScriptRuntime::Ref<System::String> CooldownKey;
    int32_t CooldownDays;
    int32_t Price;
    ScriptRuntime::Ref<NuvroEngine::Animator> Animator;
    bool InFirstHalf;
    bool Initialised;
    int32_t CoinsPerParticle;
    int32_t CoinRemainder;
    bool Busy;

private:
    void OnEntryEvent(int32_t) { Refresh(); }
    void React();
    // Shows the pooled pop-up of the path under the main camera, the path finder's input off.
    ScriptRuntime::Ref<NuvroEngine::GameObject> OpenPopup(const char* path);
    void ClosePopup(ScriptRuntime::Ref<NuvroEngine::GameObject> popup);

    int32_t m_TapHandler;
};
} // namespace Game::Map
