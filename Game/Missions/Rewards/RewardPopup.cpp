/*
 * Presents earned rewards one after another in a single popup and credits currency and figures to
 * the player as their cards come up. The static entry points either add to the queue of the popup
 * already open or spawn one from the pool, fill its queue and start its coroutine. That coroutine
 * takes items from the front, waits for each presentation to finish and releases the popup once
 * the queue is empty. Requests made while a card is on screen are therefore shown later by the
 * same loop. An item's Kind selects its presentation: a currency card, a figure card or full
 * reveal, or a variant panel.
 */
#include "Game/Missions/Rewards/RewardPopup.h"

#include <algorithm>
#include <string>

#include "Game/Core/Helpers/AnimatorHelper.h"
#include "Game/Core/Helpers/WaitInstructions.h"
#include "Game/Core/Localization/LocalizationService.h"
#include "Game/Core/Services/ObjectPool.h"
#include "Game/Core/Services/SoundPlayerInterface.h"
#include "Game/Figures/FigureFactory.h"
#include "Game/Figures/NewFigureReveal.h"
#include "Game/Figures/PlayerData.h"
#include "Game/Figures/PlayerDataSources.h"
#include "Game/Missions/Model/MissionListServices.h"
#include "Game/Missions/ScreenParts.h"
#include "Game/Missions/Rewards/VariantCardPanels.h"
#include "Game/Toolkits/Sprite2D/ClickWait.h"
#include "Platform/ScriptRuntime/RunObject.h"
#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "ScriptApi/CoreModule/Debug.h"
#include "ScriptApi/CoreModule/GameObject.h"

namespace Game::Missions
{
using Game::Core::LocalizationService;
using Game::Figures::PendingReward;
using Game::Figures::PlayerData;
using ScriptRuntime::Ref;
using ScreenParts::SetLabel;
using ScreenParts::ShowPart;

namespace
{
// The popup now on screen, or null. Spawn sets it and OnDisable or ResetStatics clears it; the
// static entry points use it to choose between queueing and spawning.
ScriptRuntime::RunObject<RewardPopup> s_OpenPopup;

std::string PopupText(const char* key)
{
    return LocalizationService::GetText(key, RewardPopup::kTextTable);
}

// Gives -1 for a reward without a figure, so callers can pass the result on without a null check
// of their own.
int32_t FigureIdOf(const PendingReward& item)
{
    return item.Figure.Get() != nullptr ? item.Figure->DefinitionId : -1;
}

// A reward without a figure counts as level 1.
int32_t LevelOf(const PendingReward& item)
{
    return item.Figure.Get() != nullptr ? item.Figure->Level : 1;
}

// The figure's item a figure-item reward names, none when the figure or the item is unknown.
Ref<Game::Figures::FigureUnlockable> VariantOf(const Ref<Game::Figures::FigureDefinition>& definition, int32_t variantId)
{
    if (definition.Get() == nullptr || definition->Unlockables.Get() == nullptr)
        return nullptr;
    // Null entries are skipped and the first matching Id wins.
    for (const Ref<Game::Figures::FigureUnlockable>& entry : *definition->Unlockables.Get())
        if (entry.Get() != nullptr && entry->Id == variantId)
            return entry;
    return nullptr;
}
} // namespace

// The gate for the queue: Enqueue drops what this rejects, so ShowItem can dereference its item
// without a null check. A new kind has to be accepted here and also given a case in ShowItem.
bool RewardPopup::Shows(const RewardRef& item)
{
    return item.Get() != nullptr &&
           (item->Kind == PendingReward::kCurrencyKind || item->Kind == PendingReward::kFigureKind || item->Kind == PendingReward::kFigureItemKind);
}

Ref<RewardPopup> RewardPopup::Instance()
{
    return Ref<RewardPopup>(s_OpenPopup.Get());
}

void RewardPopup::ResetStatics()
{
    s_OpenPopup.Clear();
}

// Records the popup as open before it is returned, so a request arriving from then on joins its
// queue instead of spawning a second one. The result can be null, which callers test.
Ref<RewardPopup> RewardPopup::Spawn()
{
    Ref<RewardPopup> popup = Game::Core::ObjectPool::Spawn<RewardPopup>(System::String::New(kPrefabPath), kSpawnPosition);
    s_OpenPopup.Set(popup);
    return popup;
}

void RewardPopup::ShowReward(RewardRef item)
{
    // Checked before spawning, so a refused item never brings up an empty popup. A null item is
    // logged as kind -1.
    if (!Shows(item))
    {
        NuvroEngine::Debug::Log(System::String::New(kRefusedText + std::to_string(item.Get() != nullptr ? item->Kind : -1)));
        return;
    }
    if (Ref<RewardPopup> open = Instance(); open != nullptr)
    {
        NuvroEngine::Debug::Log(System::String::New(kQueuedText));
        open->Enqueue(std::move(item));
        return;
    }
    if (Ref<RewardPopup> popup = Spawn(); popup != nullptr)
        popup->Show(std::move(item));
}

void RewardPopup::ShowRewards(Ref<RewardList> items)
{
    // Unlike ShowReward, nothing is checked up front. With no popup open, a null or empty list
    // still spawns one, whose queue loop then ends at once and releases it.
    if (Ref<RewardPopup> open = Instance(); open != nullptr)
        open->EnqueueAll(std::move(items));
    else if (Ref<RewardPopup> popup = Spawn(); popup != nullptr)
        popup->ShowList(std::move(items));
}

void RewardPopup::ShowMissionRewards(int32_t missionId)
{
    if (Ref<RewardPopup> open = Instance(); open != nullptr)
        open->EnqueueMission(missionId);
    else if (Ref<RewardPopup> popup = Spawn(); popup != nullptr)
        popup->ShowMission(missionId);
}

void RewardPopup::ctor()
{
    queue = ScriptRuntime::New<RewardList>();
}

void RewardPopup::OnDisable()
{
    // Clears the static only if it still points at this popup, so disabling an older instance
    // cannot make a newer open one unreachable.
    if (s_OpenPopup.Get() == this)
        s_OpenPopup.Clear();
}

void RewardPopup::Enqueue(RewardRef item)
{
    if (Shows(item))
        queue->Add(std::move(item));
}

void RewardPopup::EnqueueAll(Ref<RewardList> items)
{
    if (items.Get() == nullptr)
        return;
    for (const RewardRef& item : *items.Get())
        Enqueue(item);
}

// Turns a mission's rewards into queue items in a fixed order: first currency, second currency,
// figures, then the bundle. An unknown mission id adds nothing.
void RewardPopup::EnqueueMission(int32_t missionId)
{
    Ref<MissionList> list = MissionListServices::InstalledList();
    Ref<MissionDefinition> mission = list.Get() != nullptr ? list->GetMission(missionId) : nullptr;
    if (mission.Get() == nullptr)
        return;
    Ref<RewardList> items = ScriptRuntime::New<RewardList>();
    // Type 0 is the main currency and type 1 the second one, matching the branches in
    // ShowCurrency. A mission with coinReward 50 and secondCurrencyReward 0 yields one item: type
    // 0, amount 50.
    auto currency = [&](int32_t type, int32_t amount) {
        Ref<PendingReward> item = ScriptRuntime::New<PendingReward>();
        item->Kind = PendingReward::kCurrencyKind;
        item->CurrencyType = type;
        item->Amount = amount;
        items->Add(item);
    };
    if (mission->coinReward > 0)
        currency(0, mission->coinReward);
    if (mission->secondCurrencyReward > 0)
        currency(1, mission->secondCurrencyReward);
    if (mission->figureRewards.Get() != nullptr)
        for (const RewardRef& reward : *mission->figureRewards.Get())
            if (reward.Get() != nullptr)
            {
                // Works on a copy because Kind is overwritten next; changing the original would
                // alter the mission definition itself.
                Ref<PendingReward> item = reward->Copy();
                item->Kind = PendingReward::kFigureKind;
                items->Add(item);
            }
    const RewardRef& bundle = mission->bundleReward;
    // A fixed bundle needs both ids, and 0 is a valid id. FigureId 4 with ItemId -1 is skipped
    // unless RandomItem is set, in which case the ids are not looked at.
    if (bundle.Get() != nullptr && (bundle->RandomItem || (bundle->FigureId >= 0 && bundle->ItemId >= 0)))
    {
        // A random pick finds nothing when no figure the player knows has an item left.
        RewardRef item = bundle->RandomItem ? PendingReward::RandomFigureItem(bundle->SpecialItem, 0.15f, 0.1f) : bundle;
        if (item.Get() != nullptr)
            items->Add(item);
    }
    // Passes through the same filter as other rewards, so a bundle whose Kind is not one of the
    // shown kinds is dropped here.
    EnqueueAll(items);
}

// Fills the queue before starting the coroutine; in the opposite order the loop could find it
// empty and release the popup straight away. ShowList and ShowMission follow the same order.
void RewardPopup::Show(RewardRef item)
{
    Enqueue(std::move(item));
    StartCoroutine(Run());
}

void RewardPopup::ShowList(Ref<RewardList> items)
{
    EnqueueAll(std::move(items));
    StartCoroutine(Run());
}

void RewardPopup::ShowMission(int32_t missionId)
{
    EnqueueMission(missionId);
    StartCoroutine(Run());
}

// Starts the queue loop as a coroutine of its own and ends, so waiting on Run does not wait for
// the rewards to be shown.
ScriptRuntime::IEnumerator RewardPopup::Run()
{
    StartCoroutine(RunQueue());
    co_return;
}

ScriptRuntime::IEnumerator RewardPopup::RunQueue()
{
    // The count is read again after each card, so items added during a presentation are still
    // shown before the popup is released.
    while (queue->Count() > 0)
    {
        // Held in a local reference before removal, so the item stays alive while it is shown
        // although the queue no longer has it.
        RewardRef item = (*queue)[0];
        queue->RemoveAt(0);
        co_yield StartCoroutine(ShowItem(item));
    }
    Game::Core::ObjectPool::Release(gameObject());
}

ScriptRuntime::IEnumerator RewardPopup::ShowItem(RewardRef item)
{
    switch (item->Kind)
    {
        case PendingReward::kCurrencyKind: co_yield StartCoroutine(ShowCurrency(item)); break;
        case PendingReward::kFigureKind: co_yield StartCoroutine(ShowFigure(item)); break;
        case PendingReward::kFigureItemKind: co_yield StartCoroutine(ShowVariant(item)); break;
        default: break;
    }
}

void RewardPopup::PlayState(const char* state)
{
    if (animator != nullptr)
        animator->Play(System::String::New(state), 0, 0.0f);
}

bool RewardPopup::IsAnimatorPlaying() const
{
    return animator != nullptr && Game::Core::AnimatorHelper::IsPlaying(animator);
}

void RewardPopup::HideAnimatorObject()
{
    if (animator != nullptr)
        animator->gameObject()->SetActive(false);
}

// Shared ending of the currency and figure cards: waits for the continue button, plays the closing
// state to its end, then switches the animator's object off. The next card has to switch it on
// again.
ScriptRuntime::IEnumerator RewardPopup::CloseCard()
{
    co_yield ScriptRuntime::New<Sprite2DToolkit::ClickWait>(continueButton);
    PlayState(kCloseState);
    // A zero-length update lets the animator take up the closing state before the loop below first
    // asks whether it is playing.
    if (animator != nullptr)
        animator->Update(0.0f);
    while (IsAnimatorPlaying())
        co_yield nullptr;
    HideAnimatorObject();
}

ScriptRuntime::IEnumerator RewardPopup::ShowCurrency(RewardRef item)
{
    // An earlier card's CloseCard may have left this object inactive.
    if (animator != nullptr)
        animator->gameObject()->SetActive(true);
    ShowPart(cardRoot, false);
    ShowPart(cardAlt, false);
    ShowPart(iconFrame, false);
    if (figureSprite != nullptr)
        figureSprite->gameObject()->SetActive(false);
    ShowPart(variantPanel, false);
    ShowPart(currencyGroup, true);
    SetLabel(headerText, PopupText(kHeaderKey));
    const std::string amount = std::to_string(item->Amount);
    Ref<PlayerData> player = PlayerData::Instance();
    if (item->CurrencyType == 1)
    {
        // The singular text is used for exactly 1, so amounts of 1 and 5 take different keys. The
        // main currency has one key for all amounts.
        SetLabel(currencyText, kSecondCurrencyPrefix + amount + kSeparator + PopupText(item->Amount == 1 ? kSecondCurrencyOneKey : kSecondCurrencyManyKey));
        // Credited as the card opens, not when the player clicks continue.
        player->AddSecondCurrency(item->Amount);
    }
    else if (item->CurrencyType == 0)
    {
        SetLabel(currencyText, kMainCurrencyPrefix + amount + kSeparator + PopupText(kMainCurrencyKey));
        player->AddCurrency(item->Amount);
    }
    PlayState(kCardState);
    co_yield StartCoroutine(CloseCard());
}

// A figure already discovered gets the ordinary card; a new one, or one marked RandomPick, goes to
// the full-screen reveal.
ScriptRuntime::IEnumerator RewardPopup::ShowFigure(RewardRef item)
{
    Ref<PlayerData> player = PlayerData::Instance();
    const int32_t figureId = FigureIdOf(*item.Get());
    const int32_t level = LevelOf(*item.Get());
    Ref<Game::Figures::FigureDefinition> definition = Game::Figures::PlayerDataSources::Current().GetFigure(figureId);
    // Adds the figure to the player and puts it on the team. An unknown definition grants nothing.
    // It captures locals by reference, which is sound because they live in the coroutine's frame
    // for as long as it runs.
    auto grant = [&] {
        if (definition.Get() == nullptr)
            return;
        player->RegisterDiscovery(figureId);
        player->AddFigureFromRecord(Game::Figures::FigureFactory::CreateFigure(definition, -1, figureId, level));
        const auto& figures = player->get_Figures();
        // The last entry is taken as the figure just added, so nothing may be added to the list
        // between these steps.
        if (figures->Count() > 0)
            player->AddToTeam((*figures)[figures->Count() - 1]);
    };
    // Must be evaluated before grant runs, since grant registers the discovery and would make each
    // new figure look already known.
    if (player->IsDiscovered(figureId) && !item->RandomPick)
    {
        if (animator != nullptr)
            animator->gameObject()->SetActive(true);
        ShowPart(cardRoot, true);
        ShowPart(cardAlt, false);
        ShowPart(iconFrame, false);
        ShowPart(variantPanel, false);
        ShowPart(currencyGroup, false);
        if (figureSprite != nullptr)
            figureSprite->gameObject()->SetActive(true);
        SetLabel(headerText, PopupText(kHeaderKey));
        if (definition.Get() != nullptr)
        {
            if (figureSprite != nullptr && definition->IconSpriteName.Get() != nullptr)
                figureSprite->Sprite().SetSprite(definition->IconSpriteName->ToUtf8());
            const std::string nameKey = System::String::Utf8Of(definition->DisplayNameKey);
            // An empty key falls back to the definition's plain Name; otherwise the key is looked
            // up without the popup's own text table.
            SetLabel(figureNameText, nameKey.empty() ? System::String::Utf8Of(definition->Name) : LocalizationService::GetText(nameKey));
        }
        SetLabel(figureLevelText, PopupText(kLevelKey) + kSeparator + std::to_string(level));
        grant();
        PlayState(kCardState);
        co_yield StartCoroutine(CloseCard());
        co_return;
    }
    // A figure drawn among alternatives is handed out by whoever drew it.
    if (!item->RandomPick)
        grant();
    if (Game::Figures::NewFigureReveal* reveal = Game::Figures::NewFigureReveal::Instance())
        reveal->Show(item);
    // Keeps the queue waiting until the reveal has closed, so the next reward does not appear over
    // it.
    while (Game::Figures::NewFigureReveal::Showing())
        co_yield nullptr;
}

ScriptRuntime::IEnumerator RewardPopup::ShowVariant(RewardRef item)
{
    Ref<Game::Figures::FigureDefinition> definition = Game::Figures::PlayerDataSources::Current().GetFigure(item->FigureId);
    Ref<Game::Figures::FigureUnlockable> variant = VariantOf(definition, item->ItemId);
    // With an unknown figure or item the presentation ends before touching the screen, and the
    // queue moves on to the next reward.
    if (variant.Get() == nullptr)
        co_return;
    // This presentation does not use the animated card, so its object and parts are hidden first.
    // It ends on a tap anywhere the wait accepts instead of through CloseCard.
    HideAnimatorObject();
    ShowPart(cardRoot, false);
    ShowPart(cardAlt, false);
    ShowPart(iconFrame, false);
    if (figureSprite != nullptr)
        figureSprite->gameObject()->SetActive(false);
    ShowPart(currencyGroup, false);
    ShowPart(variantPanel, true);
    VariantCardPanels::ShowOn(variantPanel, definition, variant);
    Game::Core::PlayOneShotEffect(kVariantSound);
    co_yield ScriptRuntime::New<Game::Core::WaitForTap>();
    VariantCardPanels::ShowOn(variantPanel, nullptr, nullptr);
    ShowPart(variantPanel, false);
}
} // namespace Game::Missions

NUVRO_SCRIPT_CLASS(Game::Missions::RewardPopup, NuvroEngine::NovaBehaviour, "Game.Missions.dll", "Game.Missions", "RewardPopup")
{
    using Game::Missions::RewardPopup;
    c.Field("animator", &RewardPopup::animator);
    c.Field("headerText", &RewardPopup::headerText);
    c.Field("figureSprite", &RewardPopup::figureSprite);
    c.Field("figureNameText", &RewardPopup::figureNameText);
    c.Field("figureLevelText", &RewardPopup::figureLevelText);
    c.Field("continueButton", &RewardPopup::continueButton);
    c.Field("iconFrame", &RewardPopup::iconFrame);
    c.Field("cardRoot", &RewardPopup::cardRoot);
    c.Field("cardAlt", &RewardPopup::cardAlt);
    c.Field("variantPanel", &RewardPopup::variantPanel);
    c.Field("currencyGroup", &RewardPopup::currencyGroup);
    c.Field("currencyText", &RewardPopup::currencyText);
    // Runtime state created in ctor, hence kept out of serialization, unlike the fields above that
    // are registered without flags.
    c.Field("queue", &RewardPopup::queue, ScriptRuntime::kFieldPrivate | ScriptRuntime::kFieldNotSerialized);
    c.Method("ctor", &RewardPopup::ctor);
    c.Method("OnDisable", &RewardPopup::OnDisable);
    c.Method("ShowReward", &RewardPopup::ShowReward);
    c.Method("ShowRewards", &RewardPopup::ShowRewards);
    c.Method("ShowMissionRewards", &RewardPopup::ShowMissionRewards);
    c.Method("get_Instance", &RewardPopup::get_Instance);
    c.Method("Enqueue", &RewardPopup::Enqueue);
    c.Method("EnqueueAll", &RewardPopup::EnqueueAll);
    c.Method("EnqueueMission", &RewardPopup::EnqueueMission);
    c.Method("Run", &RewardPopup::Run);
    c.Method("RunQueue", &RewardPopup::RunQueue);
    c.Method("IsAnimatorPlaying", &RewardPopup::IsAnimatorPlaying);
    c.Method("HideAnimatorObject", &RewardPopup::HideAnimatorObject);
}
