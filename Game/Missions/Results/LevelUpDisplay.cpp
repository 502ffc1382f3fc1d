/*
 * Presents levelled-up figures one after another and lets the player choose an upgrade card for
 * their levels. Enqueue fills the pending list and Show starts the figure at its head; from there
 * markers in the animations drive the flow, with one starting DealCards and the closing one
 * bringing on the next figure or hiding the screen. A click applies the card's option to the
 * figure, AfterChoice returns the cards to the pool, and dealing repeats until ChoiceLeft is
 * false. FinishFigure then takes the figure off the list, so a figure stays at the head for as
 * long as it is on show. Cards follow their figure's changes while bound, and must be unbound
 * before they go back to the pool.
 */
#include "Game/Missions/Results/LevelUpDisplay.h"

#include <algorithm>
#include <string>

#include "Game/Abilities/AbilityDefinition.h"
#include "Game/Battle/BattleManager.h"
#include "Game/Battle/HudTouch.h"
#include "Game/Core/Helpers/GameUtils.h"
#include "Game/Core/Localization/LocalizationService.h"
#include "Game/Core/Services/ObjectPool.h"
#include "Game/Figures/FigureDefinition.h"
#include "Game/Figures/PlayerDataSources.h"
#include "Game/Missions/Results/EffectSound.h"
#include "Game/Missions/ScreenParts.h"
#include "Game/Toolkits/Tween/TweenHost.h"
#include "Game/Toolkits/Tween/TweenShortcuts.h"
#include "Platform/ScriptRuntime/RunObject.h"
#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "ScriptApi/CoreModule/Debug.h"
#include "ScriptApi/CoreModule/GameObject.h"
#include "ScriptApi/CoreModule/MathValueTypes.h"
#include "ScriptApi/CoreModule/Random.h"
#include "ScriptApi/CoreModule/Resources.h"
#include "ScriptApi/CoreModule/Transform.h"
#include "ScriptApi/CoreModule/YieldInstructions.h"

namespace Game::Missions
{
using Game::Core::LocalizationService;
using Game::Figures::FigureInstance;
using Game::Figures::UnlockEntry;
using ScriptRuntime::Ref;
using ScreenParts::SetLabel;
using ScreenParts::ShowPart;

namespace
{
// The display that woke last. It is empty while the battle's display is still hidden, a case
// Current covers.
ScriptRuntime::RunObject<LevelUpDisplay> s_LevelUpDisplay;

// Guards the tables indexed by stat, such as the icon and name-key arrays; negative numbers and
// those from kStatTypeCount up are refused.
bool IsStat(int32_t stat)
{
    return stat >= 0 && stat < Game::Figures::kStatTypeCount;
}

// The figure's name as its cards and labels show it: the localised name key, else the
// plain name.
std::string FigureName(const Game::Figures::FigureDefinition* definition)
{
    if (definition == nullptr)
        return std::string();
    const std::string key = System::String::Utf8Of(definition->DisplayNameKey);
    return key.empty() ? System::String::Utf8Of(definition->Name) : LocalizationService::GetText(key);
}

std::string StatName(int32_t stat)
{
    return IsStat(stat) ? LocalizationService::GetText(LevelUpCard::kStatNameKeys[stat]) : std::string();
}
} // namespace

// The part of an upgrade that still fits under the stat's maximum. With an amount of 10, a maximum
// of 100 and a shown stat of 95 the result is 5; at 100 or above it is 0. Without a definition or
// a valid stat there is no maximum to apply, so the plain amount is returned.
int32_t LevelUpCard::StatGain(const FigureInstance& figure, const UnlockEntry& option)
{
    if (figure.Definition == nullptr || !IsStat(option.StatType))
        return option.Amount;
    // Widened to 64 bits so that the subtraction cannot overflow.
    const int64_t room = static_cast<int64_t>(figure.Definition->GetStatMax(option.StatType)) - figure.GetShownStat(option.StatType);
    return static_cast<int32_t>(std::max<int64_t>(0, std::min<int64_t>(option.Amount, room)));
}

void LevelUpCard::Awake()
{
    if (button == nullptr)
        button = GetComponent<Sprite2DToolkit::UIItemComponent>();
}

// Cards are reused through the pool, and the last deal left touch switched off, so scale and touch
// start afresh here. DealCards then sets its own scale and turns touch off again while dealing.
void LevelUpCard::OnEnable()
{
    transform()->set_localScale(NuvroEngine::Vector3{1.0f, 1.0f, 1.0f});
    SetTouchable(true);
}

// Without this the figure would keep a handler that points at a destroyed card.
void LevelUpCard::OnDestroy()
{
    Follow(false);
}

void LevelUpCard::SetTouchable(bool touchable)
{
    if (button != nullptr)
        button->Item().SetEnabled(touchable);
}

// Adds or removes Refresh on the figure now held in the member. Callers must therefore unfollow
// before they replace that member, or the old figure keeps the handler.
void LevelUpCard::Follow(bool follow)
{
    if (figure == nullptr)
        return;
    const FigureInstance::ChangedHandler handler(this, &LevelUpCard::Refresh);
    if (follow)
        figure->add_Changed(handler);
    else
        figure->remove_Changed(handler);
}

// Binds a figure and an option, or unbinds the card when given nulls. The order matters: the old
// figure is unfollowed while the member still points at it, then the new pair is stored, followed
// and drawn.
void LevelUpCard::Setup(FigureRef newFigure, OptionRef newOption)
{
    // The same pair again is ignored, which also keeps the handler from being added twice.
    if (newFigure.Get() == figure.Get() && newOption.Get() == option.Get())
        return;
    Follow(false);
    figure = std::move(newFigure);
    option = std::move(newOption);
    if (figure == nullptr || option == nullptr)
        return;
    Follow(true);
    Refresh();
}

// Redraws the card from its option, on binding and whenever the figure reports a change. A chosen
// card is left alone: its figure now has the upgrade, so a recomputed gain would no longer be the
// one the player picked.
void LevelUpCard::Refresh()
{
    if (chosen || figure == nullptr || option == nullptr)
        return;
    // The card may have shown another kind of option before, so the optional parts go back to
    // their defaults before the switch turns on what this kind needs.
    ShowPart(abilityFrame, false);
    if (icon != nullptr)
        icon->gameObject()->SetActive(true);
    ShowPart(extraIconA, false);
    ShowPart(extraIconB, false);
    switch (option->Kind)
    {
        case UnlockEntry::kStatUpgrade:
        {
            const int32_t stat = option->StatType;
            if (!IsStat(stat))
                break;
            if (icon != nullptr)
                icon->Sprite().SetSprite(kStatIcons[stat]);
            SetLabel(titleLabel, StatName(stat));
            // Shows the gain that the maximum still allows, which may be less than the option's
            // amount.
            SetLabel(valueLabel, kGainPrefix + std::to_string(StatGain(*figure.Get(), *option.Get())));
            SetLabel(detailLabel, StatName(stat) + kDetailSeparator + std::to_string(figure->GetShownStat(stat)));
            break;
        }
        case UnlockEntry::kAbilityUpgrade:
        {
            // The upgrade unlocks the definition's last ability.
            const auto& abilities = figure->Definition != nullptr ? figure->Definition->Abilities : nullptr;
            // An empty list must stop here, because the index below would become -1.
            if (abilities == nullptr || abilities->Count() == 0)
                break;
            const Ref<Game::Abilities::AbilityDefinition> ability =
                Game::Figures::PlayerDataSources::Current().GetAbility((*abilities.Get())[abilities->Count() - 1]->AbilityId);
            if (ability == nullptr)
                break;
            ShowPart(abilityFrame, true);
            SetLabel(titleLabel, LocalizationService::GetText(System::String::Utf8Of(ability->NameKey())));
            SetLabel(valueLabel, LocalizationService::GetText(System::String::Utf8Of(ability->DescriptionKey())));
            SetLabel(detailLabel, std::string());
            break;
        }
        case UnlockEntry::kHeldItemSlotUpgrade:
        case UnlockEntry::kSecondSlotUpgrade:
        {
            // The two slot upgrades share this branch and differ only in their extra icon and text
            // keys. The extra icon takes the place of the normal one, which is hidden.
            const bool heldItem = option->Kind == UnlockEntry::kHeldItemSlotUpgrade;
            ShowPart(heldItem ? extraIconA : extraIconB, true);
            if (icon != nullptr)
                icon->gameObject()->SetActive(false);
            SetLabel(titleLabel, LocalizationService::GetText(heldItem ? kHeldItemSlotTitleKey : kSecondSlotTitleKey));
            SetLabel(valueLabel, LocalizationService::GetText(heldItem ? kHeldItemSlotTextKey : kSecondSlotTextKey));
            SetLabel(detailLabel, std::string());
            break;
        }
        default: break;
    }
}

// Writes the new stat value and makes it pulse. It has to run after the upgrade is applied, and it
// sets the label itself because Refresh no longer touches a chosen card. Options other than stat
// upgrades have no number to show.
void LevelUpCard::ShowGain()
{
    if (figure == nullptr || option == nullptr || option->Kind != UnlockEntry::kStatUpgrade || !IsStat(option->StatType))
        return;
    SetLabel(detailLabel, StatName(option->StatType) + kDetailSeparator + std::to_string(figure->GetShownStat(option->StatType)));
    if (detailLabel == nullptr)
        return;
    auto pulse = Tweening::Scale(detailLabel->transform(), NuvroEngine::Vector3{kGainScale, kGainScale, 1.0f}, kGainSeconds);
    if (pulse)
    {
        pulse->SetEase(Tween::Ease::kOutSine);
        // The second yoyo loop plays the first backwards, so the label ends at the scale it
        // started from, after twice kGainSeconds.
        pulse->SetLoops(2, Tween::LoopType::kYoyo);
    }
}

// Gives the display that has woken, else the one the battle holds, else null when there is no
// battle. Callers can so queue figures on a display that has not been shown yet.
Ref<LevelUpDisplay> LevelUpDisplay::Current()
{
    if (s_LevelUpDisplay.Get() != nullptr)
        return Ref<LevelUpDisplay>(s_LevelUpDisplay.Get());
    // The battle's display waits hidden, and so never woke: the battle holds it.
    const Ref<Game::Battle::BattleManager> battle = Game::Battle::BattleManager::Instance();
    return battle != nullptr ? NuvroEngine::CastTo<LevelUpDisplay>(battle->m_LevelUpDisplay.Get()) : nullptr;
}

void LevelUpDisplay::ResetStatics()
{
    s_LevelUpDisplay.Clear();
}

// Lists the options for one level. The level's own enabled, untaken unlocks come first and are not
// limited in number. Stats are rolled only when none of those is left and the entry asks for a
// roll, giving at most kMostOffers. The list may be empty, which DealCards treats as a level to
// skip.
LevelUpDisplay::OptionList LevelUpDisplay::Offers(const FigureInstance& figure, const Game::Figures::LevelEntry& entry)
{
    OptionList offers;
    auto taken = [&figure](int32_t id) { return figure.UnlockedUpgradeIds != nullptr && figure.UnlockedUpgradeIds->Contains(id); };
    if (entry.Unlocks != nullptr)
        for (const Ref<UnlockEntry>& option : *entry.Unlocks.Get())
            // An upgrade the figure has taken is not offered again.
            if (option != nullptr && option->Enabled && !taken(option->Id))
                offers.push_back(option);
    if (!offers.empty() || !entry.RollRandomStat() || figure.Definition == nullptr)
        return offers;

    // Stat 2 is never rolled, and the stat upgraded last is not offered again at once.
    std::vector<int32_t> candidates = {Game::Figures::kStatHealth, Game::Figures::kStatStrength, Game::Figures::kStatCritical, Game::Figures::kStatDodge};
    const Ref<Game::Figures::LootTable>& rankTable = figure.Definition->Progression;
    if (figure.UnlockedUpgradeIds != nullptr && rankTable != nullptr)
        for (int32_t i = figure.UnlockedUpgradeIds->Count() - 1; i >= 0; --i)
        {
            const Ref<UnlockEntry> earlier = rankTable->FindUnlock((*figure.UnlockedUpgradeIds.Get())[i]);
            if (earlier == nullptr || earlier->Kind != UnlockEntry::kStatUpgrade)
                continue;
            candidates.erase(std::remove(candidates.begin(), candidates.end(), earlier->StatType), candidates.end());
            break;
        }
    const Ref<Game::Figures::LootTable> levelTable = figure.LevelTable();
    // A drawn stat is removed whether or not it yields an offer, so the loop ends after at most as
    // many turns as there are candidates, and no stat is offered twice.
    while (offers.size() < static_cast<size_t>(kMostOffers) && !candidates.empty())
    {
        // The index goes straight into candidates, so the code relies on Range leaving out its
        // upper bound.
        const int32_t index = NuvroEngine::Random::Range(0, static_cast<int32_t>(candidates.size()));
        const int32_t stat = candidates[static_cast<size_t>(index)];
        candidates.erase(candidates.begin() + index);
        // The number of upgrades a stat has had is also the index of its next one: after two
        // upgrades, entry 2, the third in the list, is offered.
        const int32_t upgrades = figure.StatUpgradeCounts != nullptr ? (*figure.StatUpgradeCounts.Get())[stat] : 0;
        Game::Figures::LootTable::UnlockList* list = levelTable != nullptr ? levelTable->StatUpgradeList(stat) : nullptr;
        // A stat whose list is used up, or that already stands at its maximum, gives no offer.
        // That is how fewer cards than kMostOffers can result.
        if (list != nullptr && upgrades >= 0 && upgrades < list->Count() && figure.GetShownStat(stat) < figure.Definition->GetStatMax(stat) &&
            (*list)[upgrades] != nullptr)
            offers.push_back((*list)[upgrades]);
    }
    return offers;
}

void LevelUpDisplay::ctor()
{
    raisedFigureIds = ScriptRuntime::New<IntList>();
    // Definition ids whose models PlaceModel lifts by kRaisedHeight above the anchor.
    for (int32_t id : {30, 51, 45, 41, 71, 23})
        raisedFigureIds->Add(id);
    // Seconds between two dealt cards; a default, as the field is also registered for serialized
    // data.
    dealInterval = 0.1f;
    // Created here and not in Awake, because a figure can be queued while the display is hidden
    // and has not woken.
    pending = ScriptRuntime::New<FigureList>();
    cards = ScriptRuntime::New<CardList>();
}

void LevelUpDisplay::Awake()
{
    s_LevelUpDisplay.Set(Ref<LevelUpDisplay>(this));
}

// The check keeps a display that goes away late from clearing a newer one that has registered
// since.
void LevelUpDisplay::OnDestroy()
{
    if (s_LevelUpDisplay.Get() == this)
        s_LevelUpDisplay.Clear();
}

// Listens to both animators' markers while the display is active: eventsA hides the screen,
// eventsB deals cards and moves on to the next figure. OnDisable removes the same handlers, so
// showing the display again does not double them.
void LevelUpDisplay::OnEnable()
{
    if (eventsA != nullptr)
        eventsA->add_SoundEvent(Game::Core::AnimatorHelper::SoundEventHandler(this, &LevelUpDisplay::OnEventA));
    if (eventsB != nullptr)
        eventsB->add_SoundEvent(Game::Core::AnimatorHelper::SoundEventHandler(this, &LevelUpDisplay::OnEventB));
}

void LevelUpDisplay::OnDisable()
{
    if (eventsA != nullptr)
        eventsA->remove_SoundEvent(Game::Core::AnimatorHelper::SoundEventHandler(this, &LevelUpDisplay::OnEventA));
    if (eventsB != nullptr)
        eventsB->remove_SoundEvent(Game::Core::AnimatorHelper::SoundEventHandler(this, &LevelUpDisplay::OnEventB));
}

// Null and figures already waiting are ignored. The figure on show is still at the head of the
// list, so queuing it again has no effect either.
void LevelUpDisplay::Enqueue(FigureRef queued)
{
    if (queued != nullptr && !pending->Contains(queued))
        pending->Add(std::move(queued));
}

// Reads the head without removing it; FinishFigure does that once the figure's choices are done.
void LevelUpDisplay::ShowNext()
{
    if (pending->Count() > 0)
        Show((*pending)[0], false);
}

// Puts a figure on screen and starts its entry animation, whose marker later deals the cards. With
// continued set, the figure follows another on the open screen: the level-up sound is left out and
// the animation starts from kContinuedEntryTime instead of the beginning.
void LevelUpDisplay::Show(FigureRef shown, bool continued)
{
    if (shown == nullptr)
        return;
    // Comes first, so that the display is awake and listening before the animation can send its
    // markers.
    gameObject()->SetActive(true);
    SetLabel(nameLabel, FigureName(shown->Definition.Get()));
    SetLabel(levelLabel, LocalizationService::GetText(kLevelKey) + kLevelSeparator + std::to_string(shown->ValueA()));
    if (model != nullptr)
        NuvroEngine::Object::Destroy(model.Get());
    // PlaceModel can return early without a model, and the member must not keep the one just
    // destroyed.
    model = nullptr;
    PlaceModel(*shown.Get());
    figure = std::move(shown);
    // Skipped levels are counted per figure, so the count starts again from zero.
    m_SkippedLevels = 0;
    if (!continued)
        PlayEffectSound(kLevelUpSound, kLevelUpSoundDelay);
    if (figureAnimator != nullptr)
        figureAnimator->Play(System::String::New(kEntryState), 0, continued ? kContinuedEntryTime : 0.0f);
}

// Creates the figure's display model. If the definition, prefab name, prefab or instance is
// missing it returns with no model, and the rest of the presentation goes on without one.
void LevelUpDisplay::PlaceModel(const FigureInstance& shown)
{
    const Game::Figures::FigureDefinition* definition = shown.Definition.Get();
    if (definition == nullptr || definition->DisplayPrefabName == nullptr || definition->DisplayPrefabName->Length() == 0)
        return;
    const Ref<NuvroEngine::GameObject> prefab = NuvroEngine::Resources::Load<NuvroEngine::GameObject>(definition->DisplayPrefabName);
    if (prefab == nullptr)
        return;
    model = ScriptRuntime::Ref<NuvroEngine::GameObject>(static_cast<NuvroEngine::GameObject*>(NuvroEngine::Object::Instantiate(prefab.Get()).Get()));
    if (model == nullptr)
        return;
    // A negative number means the layer name is unknown; the model then keeps the layers of its
    // prefab.
    if (const int32_t layer = NuvroEngine::LayerMask::NameToLayer(System::String::New(kModelLayer)); layer >= 0)
        Game::Core::GameUtils::SetLayerRecursively(model, layer);
    const Ref<NuvroEngine::Transform> placed = model->transform();
    NuvroEngine::Vector3 position{0.0f, 0.0f, 0.0f};
    if (modelAnchor != nullptr)
    {
        // The model becomes a sibling of the anchor and copies its local position, so the anchor's
        // own rotation and scale do not affect it. Without an anchor it stays unparented at the
        // origin.
        placed->SetParent(modelAnchor->parent(), false);
        position = modelAnchor->localPosition();
    }
    if (raisedFigureIds->Contains(definition->Id))
        position.y += kRaisedHeight;
    // Position, rotation and scale are set after the parent, since they are relative to it.
    placed->set_localPosition(position);
    placed->set_localRotation(NuvroEngine::Quaternion{0.0f, 0.0f, 0.0f, 1.0f});
    placed->set_localScale(NuvroEngine::Vector3{1.0f, 1.0f, 1.0f});
}

void LevelUpDisplay::OnEventA(Ref<NuvroEngine::AnimationEvent> animationEvent)
{
    if (animationEvent != nullptr && System::String::Utf8Of(animationEvent->stringParameter()) == kClosedMarker)
        gameObject()->SetActive(false);
}

// The deal marker starts the cards for the current figure. When the closing marker arrives,
// FinishFigure has already dropped the finished figure, so the head of the list is the next one.
// With an empty list nothing happens here, and hiding the screen is left to OnEventA.
void LevelUpDisplay::OnEventB(Ref<NuvroEngine::AnimationEvent> animationEvent)
{
    if (animationEvent == nullptr)
        return;
    const std::string marker = System::String::Utf8Of(animationEvent->stringParameter());
    if (marker == kDealMarker)
        StartCoroutine(DealCards());
    else if (marker == kClosedMarker && pending->Count() > 0)
        Show((*pending)[0], true);
}

// True while the upgrades taken plus the levels skipped are below the figure's level. At level 3
// with one upgrade and none skipped, 1 < 3 leaves a choice; with two upgrades and one skipped, 3 <
// 3 ends it. The sum is made in 64 bits so that it cannot overflow.
bool LevelUpDisplay::ChoiceLeft() const
{
    return figure != nullptr && static_cast<int64_t>(figure->UpgradeCounter) + m_SkippedLevels < figure->ValueA();
}

// Finds the next level with something to offer and deals its cards one by one, or finishes the
// figure if no level is left. The cards become clickable once the last one is down.
ScriptRuntime::IEnumerator LevelUpDisplay::DealCards()
{
    if (figure == nullptr)
        co_return;
    OptionList offers;
    // Levels that offer nothing are passed over, so every figure comes to its end.
    while (offers.empty() && ChoiceLeft())
    {
        const Ref<Game::Figures::LootTable>& table = figure->Definition != nullptr ? figure->Definition->Progression : nullptr;
        // The next level to settle is one past those taken or skipped: with one upgrade taken and
        // none skipped, level 2. A missing table or entry counts as a level without offers.
        const Ref<Game::Figures::LevelEntry> entry = table != nullptr ? table->GetLevel(figure->UpgradeCounter + m_SkippedLevels + 1) : nullptr;
        if (entry != nullptr)
            offers = Offers(*figure.Get(), *entry.Get());
        if (offers.empty())
            ++m_SkippedLevels;
    }
    if (offers.empty())
    {
        FinishFigure();
        co_return;
    }
    PlayEffectSound(kDealSound);
    const int32_t count = static_cast<int32_t>(offers.size());
    // Centres the row on zero. Three cards stand at minus one spacing, zero and plus one; two
    // stand half a spacing to either side.
    float x = static_cast<float>(count - 1) * kCardSpacing * -0.5f;
    const std::string path = std::string(kCardPrefabPath) + (count == 1 ? kSingleCardSuffix : "");
    for (const Ref<UnlockEntry>& offer : offers)
    {
        Ref<LevelUpCard> card = Game::Core::ObjectPool::Spawn<LevelUpCard>(System::String::New(path), NuvroEngine::Vector3{0.0f, 0.0f, 0.0f});
        if (card != nullptr)
        {
            // Must be cleared before Setup, because Refresh leaves a chosen card undrawn and a
            // pooled card may still carry the mark from its last use.
            card->chosen = false;
            card->Setup(figure, offer);
            const Ref<NuvroEngine::Transform> placed = card->transform();
            placed->SetParent(transform(), false);
            placed->set_localPosition(NuvroEngine::Vector3{x, 0.0f, kCardDepth});
            placed->set_localScale(NuvroEngine::Vector3{kDealtScale, kDealtScale, kDealtScale});
            // Touch stays off until the deal is complete. A choice made earlier would start
            // clearing the cards while this coroutine is still adding to them.
            card->SetTouchable(false);
            // A card of the battle's HUD takes its touches in the HUD camera's world.
            Game::Battle::TakeHudCamera(card->gameObject());
            cards->Add(card);
        }
        // Moves on even if no card could be spawned, so the other cards keep their places.
        x += kCardSpacing;
        co_yield ScriptRuntime::New<NuvroEngine::WaitForSeconds>(dealInterval);
    }
    // One slot per card in the order of the list; -1 marks a card without a button, for which
    // there is no handler to remove later.
    m_ClickHandlers.assign(static_cast<size_t>(cards->Count()), -1);
    const Ref<LevelUpDisplay> self(this);
    for (int32_t i = 0; i < cards->Count(); ++i)
    {
        const Ref<LevelUpCard>& card = (*cards)[i];
        card->SetTouchable(true);
        if (card->button != nullptr)
        {
            const Ref<NuvroEngine::GameObject> clicked = card->gameObject();
            // The handler holds its own references to the display and the card's object, since it
            // runs after this coroutine's locals are gone. The returned id is what OnCardChosen
            // needs to remove it.
            m_ClickHandlers[static_cast<size_t>(i)] = card->button->Item().OnClick.Add([self, clicked] { self->OnCardChosen(clicked); });
        }
    }
}

// Applies the clicked card's option and closes the deal. A click from an object that is not among
// the dealt cards is ignored.
void LevelUpDisplay::OnCardChosen(Ref<NuvroEngine::GameObject> clicked)
{
    const Ref<LevelUpCard> card = clicked != nullptr ? clicked->GetComponent<LevelUpCard>() : nullptr;
    if (card == nullptr || !cards->Contains(card))
        return;
    // Marked before the upgrade is applied, so that a change reported by the figure does not
    // redraw this card.
    card->chosen = true;
    if (card->figure != nullptr && card->option != nullptr)
        card->figure->UnlockUpgrade(card->option);
    PlayEffectSound(kChoiceSound);
    card->ShowGain();
    NuvroEngine::Debug::Log(System::String::New(kChosenText + std::to_string(card->option != nullptr ? card->option->Kind : -1)));
    // Touch and click handlers come off the whole deal, so one deal yields one choice and a card
    // from the pool carries no old handler. The cards not chosen leave at once; the chosen one
    // waits for AfterChoice.
    for (int32_t i = 0; i < cards->Count(); ++i)
    {
        const Ref<LevelUpCard>& dealt = (*cards)[i];
        dealt->SetTouchable(false);
        if (static_cast<size_t>(i) < m_ClickHandlers.size() && m_ClickHandlers[static_cast<size_t>(i)] >= 0 && dealt->button != nullptr)
            dealt->button->Item().OnClick.Remove(m_ClickHandlers[static_cast<size_t>(i)]);
        if (dealt.Get() != card.Get() && dealt->animator != nullptr)
            dealt->animator->Play(System::String::New(kCardOutState), 0, 0.0f);
    }
    m_ClickHandlers.clear();
    StartCoroutine(AfterChoice(card));
}

// Lets the chosen card stand for kAfterChoiceSeconds with its new value, plays it out, and clears
// the table once that animation has had kCardOutSeconds.
ScriptRuntime::IEnumerator LevelUpDisplay::AfterChoice(Ref<LevelUpCard> card)
{
    co_yield ScriptRuntime::New<NuvroEngine::WaitForSeconds>(kAfterChoiceSeconds);
    if (card->animator != nullptr)
        card->animator->Play(System::String::New(kCardOutState), 0, 0.0f);
    co_yield ScriptRuntime::New<NuvroEngine::WaitForSeconds>(kCardOutSeconds);
    for (const Ref<LevelUpCard>& dealt : *cards.Get())
    {
        // Unbinding takes the card off the figure's change event; a card left bound would go on
        // redrawing itself from inside the pool.
        dealt->Setup(nullptr, nullptr);
        Game::Core::ObjectPool::Release(dealt->gameObject());
    }
    cards->Clear();
    // A figure that gained several levels gets a new deal for the next one before it is finished.
    if (ChoiceLeft())
    {
        StartCoroutine(DealCards());
        co_return;
    }
    FinishFigure();
}

// Takes the current figure off the list and plays it out. With A and B waiting, A is removed and
// only the figure's animation runs, so the screen stays open for B. With A alone, the screen's
// animation plays out too. The next step comes from the closing markers, not from here.
void LevelUpDisplay::FinishFigure()
{
    // The list can be empty here, since Show may be called with a figure that was not queued.
    if (pending->Count() > 0)
        pending->RemoveAt(0);
    if (pending->Count() == 0)
    {
        if (screenAnimator != nullptr)
            screenAnimator->Play(System::String::New(kOutState), 0, 0.0f);
        if (figureAnimator != nullptr)
            figureAnimator->Play(System::String::New(kOutState), 0, 0.0f);
        return;
    }
    if (figureAnimator != nullptr)
        figureAnimator->Play(System::String::New(kOutState), 0, 0.0f);
    PlayEffectSound(kNextFigureSound, kNextFigureSoundDelay);
}
} // namespace Game::Missions

// Ties the card's members to the names under which the script runtime finds them. A renamed field
// or method has to keep its string here, or whatever looks it up by that name no longer finds it.
NUVRO_SCRIPT_CLASS(Game::Missions::LevelUpCard, NuvroEngine::NovaBehaviour, "Game.Missions.dll", "Game.Missions", "LevelUpCard")
{
    using Game::Missions::LevelUpCard;
    // For state that Setup and the click handling write during play; it is kept out of serialized
    // data.
    constexpr uint32_t kRunTime = ScriptRuntime::kFieldPrivate | ScriptRuntime::kFieldNotSerialized;
    c.Field("button", &LevelUpCard::button);
    c.Field("animator", &LevelUpCard::animator);
    c.Field("abilityFrame", &LevelUpCard::abilityFrame);
    c.Field("icon", &LevelUpCard::icon);
    c.Field("extraIconA", &LevelUpCard::extraIconA);
    c.Field("extraIconB", &LevelUpCard::extraIconB);
    c.Field("titleLabel", &LevelUpCard::titleLabel);
    c.Field("valueLabel", &LevelUpCard::valueLabel);
    c.Field("detailLabel", &LevelUpCard::detailLabel);
    c.Field("figure", &LevelUpCard::figure, kRunTime);
    c.Field("option", &LevelUpCard::option, kRunTime);
    c.Field("chosen", &LevelUpCard::chosen, kRunTime);
    c.Method("Awake", &LevelUpCard::Awake);
    c.Method("OnEnable", &LevelUpCard::OnEnable);
    c.Method("OnDestroy", &LevelUpCard::OnDestroy);
    c.Method("Setup", &LevelUpCard::Setup);
    c.Method("Refresh", &LevelUpCard::Refresh);
    c.Method("ShowGain", &LevelUpCard::ShowGain);
    c.Method("get_Figure", &LevelUpCard::get_Figure);
    c.Method("get_Option", &LevelUpCard::get_Option);
    c.Method("get_Chosen", &LevelUpCard::get_Chosen);
    c.Method("set_Chosen", &LevelUpCard::set_Chosen);
}

// Registers the display in the same way. The model, current figure, waiting list and dealt cards
// are marked as run-time state, while the animators, labels, anchor, raised ids and deal interval
// can be set from serialized data.
NUVRO_SCRIPT_CLASS(Game::Missions::LevelUpDisplay, NuvroEngine::NovaBehaviour, "Game.Missions.dll", "Game.Missions", "LevelUpDisplay")
{
    using Game::Missions::LevelUpDisplay;
    constexpr uint32_t kRunTime = ScriptRuntime::kFieldPrivate | ScriptRuntime::kFieldNotSerialized;
    c.Field("raisedFigureIds", &LevelUpDisplay::raisedFigureIds);
    c.Field("screenAnimator", &LevelUpDisplay::screenAnimator);
    c.Field("figureAnimator", &LevelUpDisplay::figureAnimator);
    c.Field("eventsA", &LevelUpDisplay::eventsA);
    c.Field("eventsB", &LevelUpDisplay::eventsB);
    c.Field("modelAnchor", &LevelUpDisplay::modelAnchor);
    c.Field("nameLabel", &LevelUpDisplay::nameLabel);
    c.Field("levelLabel", &LevelUpDisplay::levelLabel);
    c.Field("dealInterval", &LevelUpDisplay::dealInterval);
    c.Field("model", &LevelUpDisplay::model, kRunTime);
    c.Field("figure", &LevelUpDisplay::figure, kRunTime);
    c.Field("pending", &LevelUpDisplay::pending, kRunTime);
    c.Field("cards", &LevelUpDisplay::cards, kRunTime);
    c.Method("ctor", &LevelUpDisplay::ctor);
    c.Method("Awake", &LevelUpDisplay::Awake);
    c.Method("OnDestroy", &LevelUpDisplay::OnDestroy);
    c.Method("OnEnable", &LevelUpDisplay::OnEnable);
    c.Method("OnDisable", &LevelUpDisplay::OnDisable);
    c.Method("Enqueue", &LevelUpDisplay::Enqueue);
    c.Method("ShowNext", &LevelUpDisplay::ShowNext);
    c.Method("Show", &LevelUpDisplay::Show);
    c.Method("OnCardChosen", &LevelUpDisplay::OnCardChosen);
    c.Method("OnEventA", &LevelUpDisplay::OnEventA);
    c.Method("OnEventB", &LevelUpDisplay::OnEventB);
    c.Method("DealCards", &LevelUpDisplay::DealCards);
    c.Method("AfterChoice", &LevelUpDisplay::AfterChoice);
}
