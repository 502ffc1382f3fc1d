/*
 * Shows a queue of rewards one at a time and credits the player along the way. The Show methods
 * turn missions, figure lists, items and packs into entries on pending, and Begin starts the
 * RevealNext coroutine, which handles the entry at the head. Currency and figure cards then wait
 * for OnRewardShown, while the other kinds call it themselves; it starts the next RevealNext or,
 * with the queue empty, Close. Close completes the mission, saves and gives the map back. The
 * flags isShowing, m_Revealing, m_CardWaiting and closing are shared by these steps and decide
 * whether a new request joins the queue or starts a sequence.
 */
#include "Game/Missions/Rewards/RewardScreenBehaviour.h"

#include <algorithm>
#include <string>

#include "Game/Core/Helpers/AnimatorHelper.h"
#include "Game/Core/Helpers/WaitInstructions.h"
#include "Game/Core/Localization/LocalizationService.h"
#include "Game/Core/Services/ObjectPool.h"
#include "Game/Core/Services/SoundPlayerInterface.h"
#include "Game/Figures/FigureFactory.h"
#include "Game/Figures/NewFigureReward.h"
#include "Game/Figures/PlayerData.h"
#include "Game/Figures/PlayerDataSources.h"
#include "Game/Items/BatteryItem.h"
#include "Game/Items/TraitItem.h"
#include "Game/Missions/Model/MissionListServices.h"
#include "Game/Missions/Rewards/RewardPackScreen.h"
#include "Game/Missions/Rewards/RewardScreenHost.h"
#include "Game/Missions/ScreenParts.h"
#include "Game/Missions/Rewards/VariantCardPanels.h"
#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "ScriptApi/CoreModule/Debug.h"
#include "ScriptApi/CoreModule/GameObject.h"
#include "ScriptApi/CoreModule/Input.h"
#include "ScriptApi/CoreModule/Random.h"
#include "ScriptApi/CoreModule/Resources.h"
#include "ScriptApi/CoreModule/YieldInstructions.h"

namespace Game::Missions
{
using Game::Core::AnimatorHelper;
using Game::Core::LocalizationService;
using Game::Figures::PendingReward;
using Game::Figures::PlayerData;
using ScriptRuntime::Ref;
using ScreenParts::SetLabel;
using ScreenParts::ShowPart;

namespace
{
std::string ScreenText(const char* key)
{
    return LocalizationService::GetText(key, RewardScreenBehaviour::kTextTable);
}

// Plays the state on layer 0 from its beginning, so a card following another of the same kind
// animates again. Without an animator nothing happens.
void PlayState(const Ref<NuvroEngine::Animator>& animator, const char* state)
{
    if (animator != nullptr)
        animator->Play(System::String::New(state), 0, 0.0f);
}

// Returns the first unlockable with the id, or null when the definition or its list is missing or
// nothing matches. RevealNext takes null as a sign to skip the entry.
Ref<Game::Figures::FigureUnlockable> FindVariant(const Ref<Game::Figures::FigureDefinition>& definition, int32_t variantId)
{
    if (definition.Get() == nullptr || definition->Unlockables.Get() == nullptr)
        return nullptr;
    for (const Ref<Game::Figures::FigureUnlockable>& entry : *definition->Unlockables.Get())
        if (entry.Get() != nullptr && entry->Id == variantId)
            return entry;
    return nullptr;
}

// Prefers the localized display name and falls back to the plain Name when the definition has no
// key. A missing definition gives an empty text, so the label is blanked and does not keep the
// previous figure's name.
std::string FigureName(const Ref<Game::Figures::FigureDefinition>& definition)
{
    if (definition.Get() == nullptr)
        return std::string();
    const std::string key = System::String::Utf8Of(definition->DisplayNameKey);
    return key.empty() ? System::String::Utf8Of(definition->Name) : LocalizationService::GetText(key);
}
} // namespace

// The value -1 means "not set", because RevealNext tests ids with >= 0 and so accepts 0 as a real
// id. An entry's kind is not stored anywhere; it follows from which fields are filled.
void RewardEntry::ctor()
{
    figureId = itemAId = itemBId = itemCId = variantId = -1;
    figureLevel = 1;
}

// Fills exactly one of two id fields: itemCId when classC is true, itemBId otherwise. The field
// chosen here decides which branch of RevealNext shows the item.
Ref<RewardEntry> RewardEntry::ForItem(int32_t itemId, bool classC)
{
    Ref<RewardEntry> entry = ScriptRuntime::New<RewardEntry>();
    entry->figureLevel = 0;
    (classC ? entry->itemCId : entry->itemBId) = itemId;
    return entry;
}

// The whole list becomes one entry, so several packs take a single turn in the queue.
Ref<RewardEntry> RewardEntry::ForPacks(Ref<RewardList> packs)
{
    Ref<RewardEntry> entry = ScriptRuntime::New<RewardEntry>();
    entry->figureLevel = 0;
    entry->packs = std::move(packs);
    return entry;
}

// Both lists exist from construction on, and the other methods use them without a null check.
void RewardScreenBehaviour::ctor()
{
    pending = ScriptRuntime::New<EntryList>();
    newFigures = ScriptRuntime::New<IntList>();
}

void RewardScreenBehaviour::Awake()
{
    RewardScreen::Install(this);
}

// Uninstalls itself only if it is still the installed screen; if another screen's Awake has
// replaced it, that one must stay in place.
void RewardScreenBehaviour::OnDestroy()
{
    if (RewardScreen::Instance() == this)
        RewardScreen::Install(nullptr);
}

void RewardScreenBehaviour::Update()
{
    if (NuvroEngine::Input::GetMouseButtonUp(0))
        pointerHeld = false;
}

// Only queues the entry. Begin has to follow, or the entry stays unseen until something else
// starts the sequence.
void RewardScreenBehaviour::Append(const Ref<RewardEntry>& entry)
{
    pending->Add(entry);
}

// Starts the sequence unless one is running or a card is waiting for its button. Clearing closing
// first lets Close run again for this round; an empty queue changes nothing else.
void RewardScreenBehaviour::Begin()
{
    closing = false;
    if (pending->Count() == 0)
        return;
    isShowing = true;
    // A running sequence (or a card waiting for OnRewardShown) reaches the new entries.
    if (m_Revealing || m_CardWaiting)
        return;
    // Set before the coroutine starts, so a second Begin in the same frame returns above and does
    // not start a second RevealNext.
    m_Revealing = true;
    StartCoroutine(RevealNext());
    Game::Core::PlayOneShotEffect(kOpenSound);
}

// Drops leftovers while the screen is idle. During a showing it does nothing, so each Show method
// can call it first and its entries simply join the end of the queue.
void RewardScreenBehaviour::Restart()
{
    if (!isShowing)
        pending->Clear();
}

// Accepts a list of mixed objects. Ready entries are queued as they are, a new-figure record
// becomes a figure entry at the default level 1, and null or any other type is passed over.
void RewardScreenBehaviour::Present(Ref<RewardList> rewards)
{
    Restart();
    if (rewards.Get() != nullptr)
    {
        for (const Ref<ScriptRuntime::Object>& record : *rewards.Get())
        {
            if (auto* entry = dynamic_cast<RewardEntry*>(record.Get()))
                Append(Ref<RewardEntry>(entry));
            else if (auto* figure = dynamic_cast<Game::Figures::NewFigureReward*>(record.Get()))
            {
                Ref<RewardEntry> made = ScriptRuntime::New<RewardEntry>();
                made->figureId = figure->figureId;
                Append(made);
            }
        }
    }
    Begin();
}

// Breaks a mission into entries in a set order: coins, second currency, figures, single items, the
// figure item and finally the packs. The mission is kept in a field because CompleteMission needs
// its id later. An unknown id queues nothing and starts nothing.
void RewardScreenBehaviour::ShowMissionRewards(int32_t missionId)
{
    Restart();
    Ref<MissionList> list = MissionListServices::InstalledList();
    mission = list.Get() != nullptr ? list->GetMission(missionId) : nullptr;
    if (mission.Get() == nullptr)
    {
        closing = false;
        return;
    }
    if (mission->coinReward > 0)
    {
        Ref<RewardEntry> entry = ScriptRuntime::New<RewardEntry>();
        entry->coinAmount = mission->coinReward;
        Append(entry);
    }
    if (mission->secondCurrencyReward > 0)
    {
        Ref<RewardEntry> entry = ScriptRuntime::New<RewardEntry>();
        entry->secondCurrencyAmount = mission->secondCurrencyReward;
        Append(entry);
    }
    if (mission->figureRewards.Get() != nullptr)
        for (const Ref<PendingReward>& reward : *mission->figureRewards.Get())
        {
            if (reward.Get() == nullptr || reward->Figure.Get() == nullptr)
                continue;
            Ref<RewardEntry> entry = ScriptRuntime::New<RewardEntry>();
            entry->figureId = reward->Figure->DefinitionId;
            // A level below 1 is raised to 1, so a record with level 0 is both shown and granted
            // at level 1.
            entry->figureLevel = std::max(1, reward->Figure->Level);
            Append(entry);
        }
    // Takes the field to fill as a member pointer, so the three item kinds share one rule: a
    // negative id means the mission has no such item.
    auto itemEntry = [&](int32_t RewardEntry::*field, int32_t id) {
        if (id < 0)
            return;
        Ref<RewardEntry> entry = ScriptRuntime::New<RewardEntry>();
        entry.Get()->*field = id;
        Append(entry);
    };
    itemEntry(&RewardEntry::itemAId, mission->rewardItemId);
    // The letters shift here: the mission's itemRewardA goes into itemBId and its itemRewardB into
    // itemCId, while itemAId comes from rewardItemId.
    itemEntry(&RewardEntry::itemBId, mission->itemRewardA);
    itemEntry(&RewardEntry::itemCId, mission->itemRewardB);
    Ref<PendingReward> bundle = mission->bundleReward;
    // A bundle counts if it asks for a random item or names both a figure and an item; with just
    // one of the two ids there is nothing to show.
    if (bundle.Get() != nullptr && (bundle->RandomItem || (bundle->FigureId >= 0 && bundle->ItemId >= 0)))
    {
        // A random pick finds nothing when no figure the player knows has an item left.
        if (bundle->RandomItem)
            bundle = PendingReward::RandomFigureItem(bundle->SpecialItem, 0.15f, 0.1f);
        if (bundle.Get() != nullptr)
        {
            Ref<RewardEntry> entry = ScriptRuntime::New<RewardEntry>();
            // Both ids are set on purpose: the figure is needed to look the item up, and
            // RevealNext tests variantId before figureId, so the entry is not taken for a figure
            // reward.
            entry->figureId = bundle->FigureId;
            entry->variantId = bundle->ItemId;
            Append(entry);
        }
    }
    if (mission->packReward.Get() != nullptr && mission->packReward->packCount >= 1)
    {
        // The packs are rolled now, while the entry is queued, so their contents are settled
        // before the screen reaches them. A packCount of 3 gives one entry holding three rolled
        // packs.
        Ref<RewardEntry::RewardList> packs = ScriptRuntime::New<RewardEntry::RewardList>();
        for (int32_t i = 0; i < mission->packReward->packCount; ++i)
            packs->Add(RewardPackScreen::RollPack(mission->packReward->packType));
        Append(RewardEntry::ForPacks(packs));
    }
    Begin();
}

// Queues one entry per record that has a figure. A random pick needs its own figure too, because
// that is the fallback when the chosen alternative is empty.
void RewardScreenBehaviour::ShowFigureRewards(Ref<FigureRewardList> rewards)
{
    Restart();
    if (rewards.Get() != nullptr)
        for (const Ref<PendingReward>& reward : *rewards.Get())
        {
            if (reward.Get() == nullptr || reward->Figure.Get() == nullptr)
                continue;
            int32_t figureId = reward->Figure->DefinitionId;
            int32_t level = reward->Figure->Level;
            const int32_t alternatives = reward->Children.Get() != nullptr ? reward->Children->Length() : 0;
            if (reward->RandomPick && alternatives > 0)
            {
                // The upper bound is exclusive: with three alternatives the index is 0, 1 or 2.
                const Ref<PendingReward>& picked = (*reward->Children)[NuvroEngine::Random::Range(0, alternatives)];
                if (picked.Get() != nullptr && picked->Figure.Get() != nullptr)
                {
                    figureId = picked->Figure->DefinitionId;
                    level = picked->Figure->Level;
                }
            }
            Ref<RewardEntry> entry = ScriptRuntime::New<RewardEntry>();
            entry->figureId = figureId;
            entry->figureLevel = std::max(1, level);
            // The flag is kept after the draw, so RevealFigureEntry plays the full reveal even if
            // the player already knows the figure.
            entry->randomPick = reward->RandomPick;
            entry->variantLook = reward->VariantLook;
            Append(entry);
        }
    Begin();
}

void RewardScreenBehaviour::ShowItemA(int32_t itemId)
{
    Restart();
    Ref<RewardEntry> entry = ScriptRuntime::New<RewardEntry>();
    entry->itemAId = itemId;
    Append(entry);
    Begin();
}

void RewardScreenBehaviour::ShowItemB(int32_t itemId)
{
    Restart();
    Append(RewardEntry::ForItem(itemId, false));
    Begin();
}

// The figure id serves to find the definition that owns the item; no figure is granted.
void RewardScreenBehaviour::ShowVariant(int32_t figureId, int32_t variantId)
{
    Restart();
    Ref<RewardEntry> entry = ScriptRuntime::New<RewardEntry>();
    entry->figureId = figureId;
    entry->variantId = variantId;
    Append(entry);
    Begin();
}

// While something is showing, the entries are added to the running queue. Otherwise the given list
// itself becomes the queue, not a copy, so entries disappear from the caller's list as they are
// shown. A null list is replaced by an empty one to keep pending non-null.
void RewardScreenBehaviour::ShowEntries(Ref<EntryList> entries)
{
    if (isShowing)
    {
        if (entries.Get() != nullptr)
            for (const Ref<RewardEntry>& entry : *entries.Get())
                Append(entry);
    }
    else
        pending = entries.Get() != nullptr ? entries : ScriptRuntime::New<EntryList>();
    Begin();
}

void RewardScreenBehaviour::HideAnimatorObject()
{
    if (animator != nullptr)
        animator->gameObject()->SetActive(false);
}

// The reference is cleared after the release, so calling this again cannot return the same object
// to the pool twice.
void RewardScreenBehaviour::ReleasePooledExtra()
{
    if (pooledExtra != nullptr)
        Game::Core::ObjectPool::Release(pooledExtra);
    pooledExtra = nullptr;
}

// Handles one entry from start to finish: resets the card's parts, picks a branch by the fields
// that are set, removes the entry and then either moves on or leaves the card waiting. The order
// of the branches matters because an entry can have several fields set.
ScriptRuntime::IEnumerator RewardScreenBehaviour::RevealNext()
{
    // Waiting for the end of the frame before reading the queue lets the caller finish its work,
    // so entries queued in the same frame are already there.
    co_yield ScriptRuntime::New<NuvroEngine::WaitForEndOfFrame>();
    if (!outsideMap)
        if (RewardScreenHost* host = RewardScreenHost::Current())
            host->HideMap();
    // An item or figure item shown earlier may have switched this object off, so it is turned on
    // again before every entry.
    if (animator != nullptr)
        animator->gameObject()->SetActive(true);
    ShowPart(cardRoot, true);
    ShowPart(cardAlt, false);
    ShowPart(currencyGroup, false);
    SetLabel(headerText, ScreenText(kHeaderKey));
    ReleasePooledExtra();
    if (itemPanelA != nullptr)
        itemPanelA->gameObject()->SetActive(false);
    ShowPart(itemPanelB, false);
    ShowPart(variantPanel, false);
    // Stays false for currency and figure cards, which the player closes with the button. The
    // branches that finish by themselves set it to true.
    bool advance = false;
    // Clears m_Revealing before leaving; otherwise the next Begin would believe a sequence is
    // still running and return early.
    if (pending->Count() == 0)
    {
        m_Revealing = false;
        co_yield ScriptRuntime::New<NuvroEngine::WaitForEndOfFrame>();
        co_return;
    }
    // The entry stays at the head of the queue while it is shown and is removed at the end. Until
    // then pending is not empty, so a press handled by OnRewardShown cannot close the screen.
    Ref<RewardEntry> entry = (*pending)[0];
    Ref<PlayerData> player = PlayerData::Instance();
    const Game::Figures::PlayerDataSources& sources = Game::Figures::PlayerDataSources::Current();
    if (entry->coinAmount > 0 || entry->secondCurrencyAmount > 0)
    {
        ShowPart(cardRoot, false);
        ShowPart(iconFrame, false);
        ShowPart(currencyGroup, true);
        // Coins take precedence: an entry with both amounts set would show and credit the coins
        // alone.
        const bool main = entry->coinAmount > 0;
        const int32_t amount = main ? entry->coinAmount : entry->secondCurrencyAmount;
        // Just the second currency has a singular: an amount of 1 uses the "one" key and an amount
        // of 5 the "many" key.
        const std::string name = main ? ScreenText(kMainCurrencyKey) : ScreenText(amount == 1 ? kSecondCurrencyOneKey : kSecondCurrencyManyKey);
        SetLabel(currencyText, (main ? kMainCurrencyPrefix : kSecondCurrencyPrefix) + std::to_string(amount) + kSeparator + name);
        PlayState(animator, kCardState);
        // Credited as soon as the card appears, without waiting for the button.
        if (main)
            player->AddCurrency(amount);
        else
            player->AddSecondCurrency(amount);
    }
    else if (entry->variantId >= 0)
    {
        HideAnimatorObject();
        ShowPart(cardRoot, false);
        ShowPart(currencyGroup, false);
        Ref<Game::Figures::FigureDefinition> definition = sources.GetFigure(entry->figureId);
        Ref<Game::Figures::FigureUnlockable> variant = FindVariant(definition, entry->variantId);
        // An item that its figure does not list is skipped without credit, and the queue moves on.
        if (variant.Get() != nullptr)
        {
            // The credit comes before the wait for the tap, so the player has it even if the card
            // is left open.
            player->AddItemCredit(entry->variantId);
            ShowPart(variantPanel, true);
            VariantCardPanels::ShowOn(variantPanel, definition, variant);
            Game::Core::PlayOneShotEffect(kVariantSound);
            co_yield ScriptRuntime::New<Game::Core::WaitForTap>();
            // Clears the panel before hiding it, so the old item is not left on it for the next
            // use.
            VariantCardPanels::ShowOn(variantPanel, nullptr, nullptr);
            ShowPart(variantPanel, false);
        }
        advance = true;
    }
    else if (entry->figureId >= 0)
        co_yield StartCoroutine(RevealFigureEntry(entry));
    else if (entry->itemAId >= 0)
    {
        HideAnimatorObject();
        // The item must exist and be a trait item; a missing item and one of another type end in
        // the same log line and are not granted.
        auto* item = dynamic_cast<Game::Items::TraitItem*>(sources.GetItem(entry->itemAId).Get());
        if (item == nullptr)
            NuvroEngine::Debug::Log(System::String::New(kMissingItemText + std::to_string(entry->itemAId)));
        else
        {
            itemPanelA->gameObject()->SetActive(true);
            itemPanelA->SetItem(Ref<Game::Items::TraitItem>(item));
            co_yield StartCoroutine(ShowItemPanel(itemPanelAAnimator, nullptr));
            // Here the item is added after its panel has been dismissed, unlike the currencies and
            // figure items, which are credited while they appear.
            player->AddItem(Ref<Game::Items::ItemDefinition>(item), 1);
            itemPanelA->gameObject()->SetActive(false);
        }
        advance = true;
    }
    else if (entry->itemBId >= 0)
    {
        HideAnimatorObject();
        // An id that is not a loadout item is skipped silently. A valid one is added and then
        // equipped at once, so this reward changes the player's current equipment.
        if (dynamic_cast<Game::Items::LoadoutItem*>(sources.GetItem(entry->itemBId).Get()) != nullptr)
        {
            ShowPart(itemPanelB, true);
            co_yield StartCoroutine(ShowItemPanel(itemPanelBAnimator, itemPanelB));
            player->AddLoadoutItem(entry->itemBId);
            player->EquipItem(entry->itemBId);
        }
        advance = true;
    }
    else if (entry->itemCId >= 0)
    {
        // The close state is played only if the card object is active, and the item's own pop-up
        // opens without waiting for it to end.
        if (animator != nullptr && animator->gameObject()->activeSelf())
            PlayState(animator, kCloseState);
        Ref<Game::Items::ItemDefinition> item = sources.GetItem(entry->itemCId);
        // Nothing is granted by this branch itself; it passes a battery item with a count of 1 to
        // the pop-up and waits. Without the pop-up, or for another type, the entry is skipped.
        if (itemRewardPopup != nullptr && dynamic_cast<Game::Items::BatteryItem*>(item.Get()) != nullptr)
            co_yield StartCoroutine(itemRewardPopup->Show(item, 1));
        advance = true;
    }
    else if (entry->packs.Get() != nullptr && entry->packs->Count() > 0)
    {
        if (animator != nullptr && animator->gameObject()->activeSelf())
            PlayState(animator, kCloseState);
        RewardPackScreen::ShowPacks(entry->packs);
        // The pack screen is polled once per frame, and the queue continues when no instance is
        // left.
        while (RewardPackScreen::Instance() != nullptr)
            co_yield nullptr;
        advance = true;
    }
    else
        advance = true;  // nothing to show: the queue moves on by itself

    // The head is compared by identity because other code can change the queue during the waits
    // above; an entry that is no longer first must not cost another one its place.
    if (pending->Count() > 0 && (*pending)[0].Get() == entry.Get())
    {
        pending->RemoveAt(0);
        pending->set_Capacity(pending->Count());
    }
    NuvroEngine::Debug::Log(System::String::New(kPendingText + std::to_string(pending->Count())));
    // Must come before OnRewardShown, which starts the next RevealNext only while this flag is
    // false.
    m_Revealing = false;
    if (advance)
        OnRewardShown();
    else
        m_CardWaiting = true;
    co_yield ScriptRuntime::New<NuvroEngine::WaitForEndOfFrame>();
}

// Plays an item panel in and out. Taps made during the first kPanelWait seconds are ignored, so a
// hurried tap does not dismiss a panel nobody has seen. It returns once the hide state has reached
// kPanelHiddenAt, which lets the caller switch the panel off without cutting the animation.
ScriptRuntime::IEnumerator RewardScreenBehaviour::ShowItemPanel(Ref<NuvroEngine::Animator> panelAnimator, Ref<NuvroEngine::GameObject>)
{
    PlayState(panelAnimator, kPanelShowState);
    Game::Core::PlayOneShotEffect(kItemSound);
    co_yield ScriptRuntime::New<NuvroEngine::WaitForSeconds>(kPanelWait);
    co_yield ScriptRuntime::New<Game::Core::WaitForTap>();
    PlayState(panelAnimator, kPanelHideState);
    while (panelAnimator != nullptr && AnimatorHelper::GetNormalizedTime(panelAnimator) < kPanelHiddenAt)
        co_yield nullptr;
}

// Grants the figure, then takes one of two paths. A known figure that was not drawn at random gets
// the plain card; any other goes through the full reveal first and returns to the card once that
// is dismissed. Either way the card then waits for its button.
ScriptRuntime::IEnumerator RewardScreenBehaviour::RevealFigureEntry(Ref<RewardEntry> entry)
{
    Ref<PlayerData> player = PlayerData::Instance();
    Ref<Game::Figures::FigureDefinition> definition = Game::Figures::PlayerDataSources::Current().GetFigure(entry->figureId);
    ShowPart(iconFrame, false);
    if (figureSprite != nullptr)
    {
        figureSprite->gameObject()->SetActive(true);
        if (definition.Get() != nullptr && definition->IconSpriteName.Get() != nullptr)
            figureSprite->Sprite().SetSprite(definition->IconSpriteName->ToUtf8());
    }
    SetLabel(figureNameText, FigureName(definition));
    SetLabel(figureLevelText, ScreenText(kLevelKey) + kSeparator + std::to_string(entry->figureLevel));
    // Must be read before the figure is added and before RevealFigure registers it; afterwards a
    // new figure would look known and its reveal would be skipped.
    const bool known = player->IsDiscovered(entry->figureId);
    if (definition.Get() != nullptr)
    {
        player->AddFigureFromRecord(Game::Figures::FigureFactory::CreateFigure(definition, -1, entry->figureId, entry->figureLevel));
        const auto& figures = player->get_Figures();
        // The last figure in the list is taken to be the one just added, so this line depends on
        // new figures being appended at the end.
        if (figures->Count() > 0)
            player->AddToTeam((*figures)[figures->Count() - 1]);
    }
    if (known && !entry->randomPick)
    {
        PlayState(animator, kCardState);
        co_return;
    }
    // RevealFigure takes its figure from the front of this list, so the id has to be queued before
    // that coroutine starts.
    newFigures->Add(entry->figureId);
    HideAnimatorObject();
    ShowPart(cardExtra, false);
    ShowPart(cardBackdrop, false);
    // The close button stays hidden until the reveal has run. It is then shown and the waiting
    // flag raised with no yield between, so no press can arrive before the flag is set and be
    // lost.
    ShowPart(revealCloseButton, false);
    co_yield StartCoroutine(RevealFigure(entry->randomPick, entry->variantLook));
    ShowPart(revealCloseButton, true);
    waitingForRevealClose = true;
    while (waitingForRevealClose)
        co_yield nullptr;
    if (animator != nullptr)
        animator->gameObject()->SetActive(true);
    PlayState(animator, kCardState);
    ShowPart(cardExtra, true);
}

// Presents the first figure in newFigures and marks it as discovered. The counter shows the old
// total and, after 1.6 seconds, the new one: as the fifth of 10 figures is found it reads 4 of 10,
// then 5 of 10.
ScriptRuntime::IEnumerator RewardScreenBehaviour::RevealFigure(bool, bool)
{
    if (newFigures->Count() == 0)
        co_return;
    const int32_t figureId = (*newFigures)[0];
    newFigures->RemoveAt(0);
    Ref<PlayerData> player = PlayerData::Instance();
    // Read before the registration on the next line, which would make every figure look known.
    const bool isNew = !player->IsDiscovered(figureId);
    player->RegisterDiscovery(figureId);
    const int32_t collectible = static_cast<int32_t>(Game::Figures::PlayerDataSources::Current().AllFigures().size());
    auto counter = [&](int32_t known) { return std::to_string(std::max(0, known)) + kCounterSeparator + std::to_string(collectible); };
    ShowPart(revealInstance, true);
    if (revealCounterText != nullptr)
    {
        // The counter object is hidden for a figure the player already had, since the total does
        // not change.
        revealCounterText->gameObject()->SetActive(isNew);
        // The figure is already registered at this point, so one is taken off to show the count
        // from before; the clamp in the lambda keeps it from going below 0.
        revealCounterText->Text().SetText(counter(player->get_DiscoveredFigureIds()->Count() - 1));
    }
    SetLabel(revealNameText, FigureName(Game::Figures::PlayerDataSources::Current().GetFigure(figureId)));
    co_yield ScriptRuntime::New<NuvroEngine::WaitForSeconds>(1.6f);
    SetLabel(revealCounterText, counter(player->get_DiscoveredFigureIds()->Count()));
}

// Clearing waitingForRevealClose lets RevealFigureEntry continue in a later frame. The reveal is
// taken down once no further new figure is waiting in the list.
void RewardScreenBehaviour::OnRevealDismissed()
{
    Game::Core::PlayOneShotEffect(kClickSound);
    pointerHeld = false;
    waitingForRevealClose = false;
    ShowPart(revealCloseButton, false);
    if (newFigures->Count() == 0)
        StartCoroutine(HideFigureReveal());
}

// Completes the mission and saves as soon as the last new figure is dismissed, even though other
// rewards may still be queued. The reveal object stays visible until the end of the frame.
ScriptRuntime::IEnumerator RewardScreenBehaviour::HideFigureReveal()
{
    CompleteMission();
    ForcedSave();
    ShowPart(revealCloseButton, false);
    co_yield ScriptRuntime::New<NuvroEngine::WaitForEndOfFrame>();
    ShowPart(revealInstance, false);
}

// The one way forward from a finished entry, reached from the card's button or from RevealNext
// itself. With entries left it starts the next reveal, unless one is already running; a press in
// the middle of a reveal therefore starts no second one.
void RewardScreenBehaviour::OnRewardShown()
{
    Game::Core::PlayOneShotEffect(kClickSound);
    NuvroEngine::Debug::Log(System::String::New(kShownText));
    m_CardWaiting = false;
    if (pending->Count() == 0)
        StartCoroutine(Close());
    else if (!m_Revealing)
    {
        m_Revealing = true;
        StartCoroutine(RevealNext());
    }
}

// Does nothing when no mission is set. It can run more than once for the same mission, after a
// reveal and again in Close, so completing an entry has to tolerate repeats.
void RewardScreenBehaviour::CompleteMission()
{
    if (mission.Get() != nullptr)
        PlayerData::Instance()->CompleteEntry(mission->id, true);
}

// Saves even when saving is switched off: the switch is turned on for this one call and then put
// back as it was.
void RewardScreenBehaviour::ForcedSave()
{
    Ref<PlayerData> player = PlayerData::Instance();
    const bool enabled = player->get_SaveEnabled();
    player->set_SaveEnabled(true);
    player->Save();
    player->set_SaveEnabled(enabled);
}

// Ends the showing: progress first, then the close animation, then the map. The closing flag turns
// away a second call and stays set until a later Show request clears it, so a late button press
// does not close again.
ScriptRuntime::IEnumerator RewardScreenBehaviour::Close()
{
    m_CardWaiting = false;
    if (closing)
        co_return;
    closing = true;

    // Completing and saving come before the animation, so the progress is stored even if the
    // player leaves while the card closes.
    CompleteMission();
    ForcedSave();
    // Item and figure item entries leave the card object switched off; there is no close animation
    // to wait for then.
    if (animator != nullptr && animator->gameObject()->activeSelf())
    {
        PlayState(animator, kCloseState);
        // The animator enters the new state on its next update. Without this wait the loop could
        // read the time of the finished card state and end at once.
        co_yield ScriptRuntime::New<NuvroEngine::WaitForEndOfFrame>();
        while (AnimatorHelper::GetNormalizedTime(animator) < kCardClosedAt)
            co_yield nullptr;
    }
    HideAnimatorObject();
    ReleasePooledExtra();
    if (pending->Count() > 0)
    {
        // Rewards handed over while the card closed are shown next.
        m_Revealing = true;
        StartCoroutine(RevealNext());
        co_return;
    }
    if (!outsideMap)
        if (RewardScreenHost* host = RewardScreenHost::Current())
            host->RestoreMap();
    // Cleared last, because until then Restart must keep the queue and new requests must join it.
    isShowing = false;
}

// Leaves the screen for the return scene. It refuses while new figures still wait for their
// reveal, and finished makes a second press harmless once the scene load has been requested.
void RewardScreenBehaviour::FinishAndReload()
{
    if (newFigures->Count() > 0 || finished)
        return;
    CompleteMission();
    finished = true;
    Game::Core::PlayOneShotEffect(kClickSound);
    RewardScreenHost* host = RewardScreenHost::Current();
    if (host != nullptr)
    {
        // What the next scene needs to know has to be stored before the load: the loadout flag
        // when opened outside the map, the return point otherwise.
        if (outsideMap)
            host->SetLoadoutReturnFlag();
        else
            host->StoreReturnPoint();
        host->LoadReturnScene();
    }
    isShowing = false;
}

// Creates the content on first use and keeps it. If the prefab cannot be loaded it returns null
// and tries again on the next call.
Ref<NuvroEngine::GameObject> RewardScreenBehaviour::get_Content()
{
    // Uses the engine's own check because a destroyed object can still have a non-null reference;
    // such content is dropped and made anew.
    if (NuvroEngine::Object::op_Implicit(content.Get()))
        return content;
    content = nullptr;
    Ref<NuvroEngine::GameObject> prefab = NuvroEngine::AsCast<NuvroEngine::GameObject>(NuvroEngine::Resources::Load(System::String::New(kContentPath)).Get());
    if (prefab == nullptr)
        return nullptr;
    content = NuvroEngine::Object::Instantiate(prefab);
    Ref<NuvroEngine::Transform> placed = content->transform();
    // With false the object does not keep its world placement, and the local position, scale and
    // rotation are then reset so that it sits exactly on its parent.
    placed->SetParent(contentParent, false);
    placed->set_localPosition(NuvroEngine::Vector3{0.0f, 0.0f, 0.0f});
    placed->set_localScale(NuvroEngine::Vector3{1.0f, 1.0f, 1.0f});
    placed->set_localEulerAngles(NuvroEngine::Vector3{0.0f, 0.0f, 0.0f});
    return content;
}
} // namespace Game::Missions

// Makes the entry type known to the script runtime. The strings are the names scripts and data
// use, so renaming a C++ member must leave its string as it is.
NUVRO_SCRIPT_CLASS(Game::Missions::RewardEntry, ScriptRuntime::Object, "Game.Missions.dll", "Game.Missions", "RewardEntry")
{
    using Game::Missions::RewardEntry;
    c.Field("coinAmount", &RewardEntry::coinAmount);
    c.Field("secondCurrencyAmount", &RewardEntry::secondCurrencyAmount);
    c.Field("figureId", &RewardEntry::figureId);
    c.Field("figureLevel", &RewardEntry::figureLevel);
    c.Field("itemAId", &RewardEntry::itemAId);
    c.Field("itemBId", &RewardEntry::itemBId);
    c.Field("itemCId", &RewardEntry::itemCId);
    c.Field("variantId", &RewardEntry::variantId);
    c.Field("randomPick", &RewardEntry::randomPick);
    c.Field("variantLook", &RewardEntry::variantLook);
    c.Field("packs", &RewardEntry::packs);
    c.Method("ctor", &RewardEntry::ctor);
}

// The screen is registered under the name "RewardScreen", which differs from its C++ class name.
// The fields without flags are the references and settings filled in from outside.
NUVRO_SCRIPT_CLASS(Game::Missions::RewardScreenBehaviour, NuvroEngine::NovaBehaviour, "Game.Missions.dll", "Game.Missions", "RewardScreen")
{
    using Game::Missions::RewardScreenBehaviour;
    c.Field("headerText", &RewardScreenBehaviour::headerText);
    c.Field("figureSprite", &RewardScreenBehaviour::figureSprite);
    c.Field("figureNameText", &RewardScreenBehaviour::figureNameText);
    c.Field("figureLevelText", &RewardScreenBehaviour::figureLevelText);
    c.Field("animator", &RewardScreenBehaviour::animator);
    c.Field("cardExtra", &RewardScreenBehaviour::cardExtra);
    c.Field("cardBackdrop", &RewardScreenBehaviour::cardBackdrop);
    c.Field("revealInstance", &RewardScreenBehaviour::revealInstance);
    c.Field("revealCounterText", &RewardScreenBehaviour::revealCounterText);
    c.Field("revealNameText", &RewardScreenBehaviour::revealNameText);
    c.Field("itemPanelA", &RewardScreenBehaviour::itemPanelA);
    c.Field("itemPanelAAnimator", &RewardScreenBehaviour::itemPanelAAnimator);
    c.Field("itemPanelB", &RewardScreenBehaviour::itemPanelB);
    c.Field("itemPanelBAnimator", &RewardScreenBehaviour::itemPanelBAnimator);
    c.Field("itemRewardPopup", &RewardScreenBehaviour::itemRewardPopup);
    c.Field("revealCloseButton", &RewardScreenBehaviour::revealCloseButton);
    c.Field("iconFrame", &RewardScreenBehaviour::iconFrame);
    c.Field("cardRoot", &RewardScreenBehaviour::cardRoot);
    c.Field("cardAlt", &RewardScreenBehaviour::cardAlt);
    c.Field("variantPanel", &RewardScreenBehaviour::variantPanel);
    c.Field("currencyGroup", &RewardScreenBehaviour::currencyGroup);
    c.Field("currencyText", &RewardScreenBehaviour::currencyText);
    c.Field("contentParent", &RewardScreenBehaviour::contentParent);
    c.Field("outsideMap", &RewardScreenBehaviour::outsideMap);
    // From here on the fields hold run-time state. They are marked as not serialized, so the queue
    // and flags of one showing are not stored with the object.
    c.Field("content", &RewardScreenBehaviour::content, ScriptRuntime::kFieldPrivate | ScriptRuntime::kFieldNotSerialized);
    c.Field("isShowing", &RewardScreenBehaviour::isShowing, ScriptRuntime::kFieldPrivate | ScriptRuntime::kFieldNotSerialized);
    c.Field("pointerHeld", &RewardScreenBehaviour::pointerHeld, ScriptRuntime::kFieldPrivate | ScriptRuntime::kFieldNotSerialized);
    c.Field("waitingForRevealClose", &RewardScreenBehaviour::waitingForRevealClose, ScriptRuntime::kFieldPrivate | ScriptRuntime::kFieldNotSerialized);
    c.Field("mission", &RewardScreenBehaviour::mission, ScriptRuntime::kFieldPrivate | ScriptRuntime::kFieldNotSerialized);
    c.Field("pending", &RewardScreenBehaviour::pending, ScriptRuntime::kFieldPrivate | ScriptRuntime::kFieldNotSerialized);
    c.Field("newFigures", &RewardScreenBehaviour::newFigures, ScriptRuntime::kFieldPrivate | ScriptRuntime::kFieldNotSerialized);
    c.Field("pooledExtra", &RewardScreenBehaviour::pooledExtra, ScriptRuntime::kFieldPrivate | ScriptRuntime::kFieldNotSerialized);
    c.Field("closing", &RewardScreenBehaviour::closing, ScriptRuntime::kFieldPrivate | ScriptRuntime::kFieldNotSerialized);
    c.Field("finished", &RewardScreenBehaviour::finished, ScriptRuntime::kFieldPrivate | ScriptRuntime::kFieldNotSerialized);
    c.Method("ctor", &RewardScreenBehaviour::ctor);
    c.Method("Awake", &RewardScreenBehaviour::Awake);
    c.Method("OnDestroy", &RewardScreenBehaviour::OnDestroy);
    c.Method("Update", &RewardScreenBehaviour::Update);
    c.Method("ShowMissionRewards", &RewardScreenBehaviour::ShowMissionRewards);
    c.Method("ShowFigureRewards", &RewardScreenBehaviour::ShowFigureRewards);
    c.Method("ShowItemA", &RewardScreenBehaviour::ShowItemA);
    c.Method("ShowItemB", &RewardScreenBehaviour::ShowItemB);
    c.Method("ShowVariant", &RewardScreenBehaviour::ShowVariant);
    c.Method("ShowEntries", &RewardScreenBehaviour::ShowEntries);
    c.Method("OnRewardShown", &RewardScreenBehaviour::OnRewardShown);
    c.Method("OnRevealDismissed", &RewardScreenBehaviour::OnRevealDismissed);
    c.Method("FinishAndReload", &RewardScreenBehaviour::FinishAndReload);
    c.Method("HideAnimatorObject", &RewardScreenBehaviour::HideAnimatorObject);
    c.Method("HasPending", &RewardScreenBehaviour::HasPending);
    c.Method("get_Content", &RewardScreenBehaviour::get_Content);
}
