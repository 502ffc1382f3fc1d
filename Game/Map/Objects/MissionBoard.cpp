/*
 * Turns a tap on the board into a run through the player's missions of one goal type. OnEnable
 * hooks the tap and the player data's mission event, and OnDisable unhooks both; the event keeps
 * the indicator current through Refresh. OnTap starts BoardRoutine, which waits for one
 * OfferRoutine per entry. That either plays a conversation and the reward screen, or shows a
 * popup, waits for it to close, takes the costs and completes the entry.
 */
#include "Game/Map/Objects/MissionBoard.h"

#include "Game/Core/Localization/LocalizationService.h"
#include "Game/Core/Services/ObjectPool.h"
#include "Game/Figures/PlayerData.h"
#include "Game/FrontEnd/Popups/PopupWidget.h"
#include "Game/Map/GameContext.h"
#include "Game/Missions/MissionRecords.h"
#include "Game/Missions/Model/MissionList.h"
#include "Game/Missions/Model/MissionListServices.h"
#include "Game/Missions/RewardScreen.h"
#include "Game/Toolkits/Sprite2D/ToolkitComponents.h"
#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "ScriptApi/CoreModule/Camera.h"
#include "ScriptApi/CoreModule/Coroutines.h"
#include "ScriptApi/CoreModule/Transform.h"

namespace Game::Map
{
using Game::Figures::PlayerData;
using ScriptRuntime::Ref;

namespace
{
bool BoardPartExists(NuvroEngine::Object* object)
{
    return NuvroEngine::Object::op_Implicit(object);
}

// A localization key wins over the literal text, which is shown when the key is empty; a missing
// record gives an empty string.
std::string ShownText(const Ref<Game::Missions::GateText>& record)
{
    if (record.Get() == nullptr)
        return {};
    const std::string key = System::String::Utf8Of(record->key);
    return key.empty() ? System::String::Utf8Of(record->text) : Game::Core::LocalizationService::GetText(key);
}

void SetPathFinderInput(bool enabled)
{
    if (Ref<GameContext> context = GameContext::Instance(); context != nullptr && BoardPartExists(context->PathFinder.Get()))
        context->PathFinder->SetAcceptsInput(enabled);
}
} // namespace

// Stops at the first entry not completed; with no entries of the type the answer is false.
bool MissionBoard::HasOpenMission()
{
    for (const Ref<Game::Missions::MissionEntry>& entry : PlayerData::Instance()->EntriesOfMissionType(kBoardGoalType))
        if (!entry->IsCompleted)
            return true;
    return false;
}

void MissionBoard::OnEnable()
{
    PlayerData::Instance()->add_MissionUpdated(PlayerData::MissionUpdatedHandler(this, &MissionBoard::OnEntryEvent));
    // A handler id of 0 means not hooked up, so enabling twice without a disable between does not
    // add a second tap handler.
    if (BoardPartExists(TapItem.Get()) && m_TapHandler == 0)
        m_TapHandler = TapItem->Item().OnClick.Add([this] { OnTap(); });
}

void MissionBoard::OnDisable()
{
    // Taking the handler out never makes the player data.
    if (PlayerData::HasInstance())
        PlayerData::Instance()->remove_MissionUpdated(PlayerData::MissionUpdatedHandler(this, &MissionBoard::OnEntryEvent));
    // The tap item may be gone by now. The id is zeroed in either case, so the next OnEnable hooks
    // up again.
    if (BoardPartExists(TapItem.Get()) && m_TapHandler != 0)
        TapItem->Item().OnClick.Remove(m_TapHandler);
    m_TapHandler = 0;
}

void MissionBoard::Refresh()
{
    if (BoardPartExists(Indicator.Get()))
        Indicator->SetActive(HasOpenMission());
}

void MissionBoard::PlayTap()
{
    if (BoardPartExists(Animator.Get()))
        Animator->Play(System::String::New(kTapState), 0, 0.0f);
}

void MissionBoard::OnTap()
{
    if (HasOpenMission())
    {
        StartCoroutine(BoardRoutine());
        return;
    }
    // Without a game context or an idle conversation the tap does nothing.
    if (Ref<GameContext> context = GameContext::Instance(); context != nullptr && BoardPartExists(IdleConversation.Get()))
        context->OnConversationRequested(IdleConversation);
}

ScriptRuntime::IEnumerator MissionBoard::BoardRoutine()
{
    // Works on its own list, taken at the tap, so changes to the player's entries during the
    // offers do not disturb the loop. Entries A, B, C are offered as C, B, A, and waiting for each
    // routine keeps two popups from being open together.
    std::vector<Ref<Game::Missions::MissionEntry>> entries = PlayerData::Instance()->EntriesOfMissionType(kBoardGoalType);
    while (!entries.empty())
    {
        Ref<Game::Missions::MissionEntry> entry = entries.back();
        entries.pop_back();
        co_yield StartCoroutine(OfferRoutine(entry));
    }
    Refresh();
}

ScriptRuntime::IEnumerator MissionBoard::OfferRoutine(Ref<Game::Missions::MissionEntry> entry)
{
    Ref<Game::Missions::MissionList> list = Game::Missions::MissionListServices::InstalledList();
    Ref<Game::Missions::MissionDefinition> mission = list.Get() != nullptr ? list->GetMission(entry->Id) : nullptr;
    // Asked when the entry's turn comes, since the list also holds completed entries and one may
    // be completed while earlier offers run. A mission the installed list does not know is passed
    // over.
    if (mission.Get() == nullptr || entry->IsCompleted)
        co_return;
    Ref<Game::Missions::MissionGatePanel> offer = mission->gatePanel;
    // A missing panel or a mode of 0 means there is no offer to accept, so the mission goes
    // straight to its conversation and rewards.
    if (offer.Get() == nullptr || offer->panelMode == 0)
    {
        Ref<GameContext> context = GameContext::Instance();
        if (context != nullptr && BoardPartExists(ClaimConversation.Get()))
            co_yield StartCoroutine(context->PlayConversationRoutine(ClaimConversation));
        // The reward screen presents the mission's rewards and claims it as it closes.
        if (Game::Missions::RewardScreen* rewards = Game::Missions::RewardScreen::Instance(); rewards != nullptr)
        {
            rewards->ShowMissionRewards(mission->id);
            // The instance is compared before the pointer is used: if the screen goes away or is
            // replaced during the wait, the loop ends without touching the old one.
            while (Game::Missions::RewardScreen::Instance() == rewards && rewards->IsBusy())
                co_yield nullptr;
        }
        co_return;
    }
    // From here on, each way out has to turn the input on again, or the avatar would go on
    // ignoring taps.
    SetPathFinderInput(false);
    Ref<NuvroEngine::GameObject> popupObject = Game::Core::ObjectPool::Spawn(System::String::New(kOfferPopupPath), NuvroEngine::Vector3{}, false);
    Ref<Game::FrontEnd::PopupWidget> popup = popupObject != nullptr ? popupObject->GetComponent<Game::FrontEnd::PopupWidget>() : nullptr;
    if (popup == nullptr)
    {
        // An object that was spawned but carries no popup widget still goes back to the pool.
        if (popupObject != nullptr)
            Game::Core::ObjectPool::Release(popupObject);
        SetPathFinderInput(true);
        co_return;
    }
    if (Ref<NuvroEngine::Camera> camera = NuvroEngine::Camera::main(); camera != nullptr)
        popupObject->transform()->SetParent(camera->transform(), true);
    // Set after the parenting, so the depth of -200 is measured from the camera when there is one.
    popupObject->transform()->set_localPosition(NuvroEngine::Vector3{0.0f, 0.0f, kPopupDepth});
    popup->SetTitle(ShownText(offer->firstText));
    popup->SetMessage(ShownText(offer->secondText));
    popupObject->SetActive(true);
    // A reference into the panel; the local offer keeps that panel alive over the yields below,
    // where the lambda still reads it.
    const auto& costs = offer->entryCosts;
    const int32_t count = costs.Get() != nullptr ? costs->Length() : 0;
    // The price comes from the first requirement: 500 of currency 0 is passed as (0, 500), and 500
    // of any other currency as (1, 500).
    if (count > 0 && (*costs)[0].Get() != nullptr)
        popup->SetPrice((*costs)[0]->currency == kCoins ? 0 : 1, (*costs)[0]->amount);
    Ref<PlayerData> player = PlayerData::Instance();
    // Every requirement in order; the first that fails decides.
    auto requirementsMet = [&costs, count, &player] {
        // Without requirements the loop does not run and the offer can be accepted; a null entry
        // asks for nothing. Needing 5 of an item while holding 4 gives 4 < 5 and so false.
        for (int32_t i = 0; i < count; ++i)
        {
            const Ref<Game::Missions::GateCost>& cost = (*costs)[i];
            if (cost.Get() == nullptr)
                continue;
            if (cost->kind == kCurrencyRequirement && !player->CanAfford(cost->currency, cost->amount))
                return false;
            if (cost->kind == kItemRequirement && player->CountItems(cost->itemId) < cost->amount)
                return false;
        }
        return true;
    };
    if (requirementsMet())
        popup->EnableConfirm();
    else
        popup->DisableConfirm();
    // The popup counts as closed once it is inactive or destroyed. It had to be activated above,
    // or this wait would end at once.
    while (BoardPartExists(popupObject.Get()) && popupObject->activeSelf())
        co_yield nullptr;
    // The requirements are checked again: what was spent meanwhile leaves the offer open.
    if (BoardPartExists(popup.Get()) && popup->Result() && requirementsMet())
    {
        // Takes the same kinds the check looked at and skips null entries in the same way; the
        // entry is marked completed after the costs are taken.
        for (int32_t i = 0; i < count; ++i)
        {
            const Ref<Game::Missions::GateCost>& cost = (*costs)[i];
            if (cost.Get() == nullptr)
                continue;
            if (cost->kind == kItemRequirement)
                player->RemoveItemById(cost->itemId, cost->amount);
            else if (cost->kind == kCurrencyRequirement)
                player->SpendCurrencyOfType(cost->currency, cost->amount);
        }
        player->SetEntryCompleted(mission->id, false);
    }
    // Released after Result() is read, since the pool may hand the same popup out again.
    Game::Core::ObjectPool::Release(popupObject);
    SetPathFinderInput(true);
}
} // namespace Game::Map

NUVRO_SCRIPT_CLASS(Game::Map::MissionBoard, NuvroEngine::NovaBehaviour, "Game.Map.dll", "Game.Map", "MissionBoard")
{
    using Game::Map::MissionBoard;
    c.Field("Animator", &MissionBoard::Animator);
    c.Field("TapItem", &MissionBoard::TapItem);
    c.Field("Indicator", &MissionBoard::Indicator);
    c.Field("IdleConversation", &MissionBoard::IdleConversation);
    c.Field("ClaimConversation", &MissionBoard::ClaimConversation);
    c.Method("OnEnable", &MissionBoard::OnEnable);
    c.Method("OnDisable", &MissionBoard::OnDisable);
    c.Method("Refresh", &MissionBoard::Refresh);
    c.Method("PlayTap", &MissionBoard::PlayTap);
    c.Method("OnTap", &MissionBoard::OnTap);
    c.Method("BoardRoutine", &MissionBoard::BoardRoutine);
    c.Method("OfferRoutine", &MissionBoard::OfferRoutine);
}
