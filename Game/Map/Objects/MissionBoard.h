#pragma once
// A tappable board of the district map for the player's missions of the board's goal
// type: an indicator shows while one of them is open, a tap presents them last first,
// each as an offer whose requirements (coins, the second currency or items) are checked
// and consumed on acceptance, or, without an enabled offer, as a conversation and the
// mission's claim. With nothing open the board asks for its own conversation.

#include <cstdint>

#include "Platform/ScriptRuntime/ScriptCoroutine.h"
#include "ScriptApi/AnimationModule/Animator.h"
#include "ScriptApi/CoreModule/GameObject.h"
#include "ScriptApi/CoreModule/NovaBehaviour.h"

namespace Sprite2DToolkit
{
class UIItemComponent;
}
namespace Game::Missions
{
class MissionEntry;
}

namespace Game::Map
{
class MissionBoard : public NuvroEngine::NovaBehaviour
{
public:
    static constexpr int32_t kBoardGoalType = 11;
    static constexpr const char* kTapState = "BoardTap";
    static constexpr const char* kOfferPopupPath = "Popups/PurchasePopup";
    static constexpr float kPopupDepth = -200.0f;
    // Requirement types and currency kinds of an offer.
    static constexpr int32_t kCurrencyRequirement = 0;
    static constexpr int32_t kItemRequirement = 1;
    static constexpr int32_t kCoins = 0;

    // Whether the player has an entry of the board's goal type not yet claimed.
    static bool HasOpenMission();

    void OnEnable();
    void OnDisable();
    void Refresh();
    void PlayTap();
    void OnTap();
    ScriptRuntime::IEnumerator BoardRoutine();
    ScriptRuntime::IEnumerator OfferRoutine(ScriptRuntime::Ref<Game::Missions::MissionEntry> entry);

    ScriptRuntime::Ref<NuvroEngine::Animator> Animator;
    ScriptRuntime::Ref<Sprite2DToolkit::UIItemComponent> TapItem;
    ScriptRuntime::Ref<NuvroEngine::GameObject> Indicator;
    ScriptRuntime::Ref<NuvroEngine::Object> IdleConversation;
    ScriptRuntime::Ref<NuvroEngine::Object> ClaimConversation;

private:
    void OnEntryEvent(int32_t) { Refresh(); }

    int32_t m_TapHandler;
};
} // namespace Game::Map
