/*
 * Runs the screen on which the player rearranges a figure's abilities by dragging cards from a
 * collection into a row of slots, and pays to make the new order count. SetFigure and Populate
 * fill the collection; presses on the cards and the touch area set a few press fields, which
 * Update turns into a drag and OnPointerUp into a drop or a tap. Slots hold copies of collection
 * cards, and a collection card is disabled while its copy is in the row or under the pointer.
 * Changes to the row end in UpdateConfirm, and Confirm reads the order back from the slots.
 */
#include "Game/Abilities/Arrangement/AbilityDragController.h"

#include <cmath>
#include <string>
#include <utility>

#include "Game/Battle/Tuning/BattleTuning.h"
#include "Game/Collection/InfoPopup/AbilityInfoBuilder.h"
#include "Game/Core/Localization/LocalizationService.h"
#include "Game/Core/Services/ObjectPool.h"
#include "Game/Core/Services/SoundPlayerInterface.h"
#include "Game/Figures/CurrencyCounter.h"
#include "Game/Figures/Hub/LoadoutHubScreen.h"
#include "Game/Figures/PlayerData.h"
#include "Game/Missions/MissionServices.h"
#include "Game/Toolkits/Sprite2D/ToolkitPartComponents.h"
#include "Game/Toolkits/Tween/TweenHost.h"
#include "Game/Toolkits/Tween/TweenShortcuts.h"
#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "ScriptApi/CoreModule/GameObject.h"
#include "ScriptApi/CoreModule/Input.h"
#include "ScriptApi/CoreModule/MathValueTypes.h"
#include "ScriptApi/CoreModule/Screen.h"
#include "ScriptApi/CoreModule/TimeAndSystemInfo.h"
#include "ScriptApi/Physics2DModule/Physics2D.h"

namespace Game::Abilities
{
using NuvroEngine::Vector3;
using ScriptRuntime::Ref;

namespace
{
// Added to a slot's position to place its card: a slot at (3, 0, 0) gets its card at (3, 1, -2).
constexpr Vector3 kSlotCardOffset{0.0f, 1.0f, -2.0f};
// Taken off the z of a card when it is picked up. FollowPointer changes x and y alone, so the card
// keeps this depth for the whole drag.
constexpr float kNearerCamera = 10.0f;
constexpr float kHoverScale = 1.1f;
constexpr float kHoverSeconds = 0.1f;
constexpr float kHoverTint = 0.15f;
const Vector3 kOne{1.0f, 1.0f, 1.0f};

// A reference can still be held when the engine has destroyed its object, so handlers and clean-up
// ask the engine as well as comparing with null.
bool Alive(NuvroEngine::Object* object)
{
    return NuvroEngine::Object::op_Implicit(object);
}

// The sprite stays white and just its alpha changes: 0 hides the highlight, kHoverTint shows it.
void Tint(const Ref<AbilityDropSlot>& slot, float alpha)
{
    if (slot != nullptr && slot->TintSprite != nullptr)
        slot->TintSprite->Sprite().SetColor(Sprite2D::Color{1.0f, 1.0f, 1.0f, alpha});
}

// Changing the parent with the world pose kept can leave an odd local scale, and a clone takes
// over the scale its original had at that moment. Both the card and its touch item therefore go
// back to 1.
void ResetScales(const Ref<ArrangementAbilityCard>& card)
{
    card->transform()->set_localScale(kOne);
    if (card->TouchItem != nullptr)
        card->TouchItem->transform()->set_localScale(kOne);
}

void DestroyCard(const Ref<ArrangementAbilityCard>& card)
{
    if (card != nullptr && Alive(card.Get()))
        NuvroEngine::Object::Destroy(card->gameObject().Get());
}

void SetEnabled(const Ref<Game::Collection::CardWidget>& button, bool enabled)
{
    if (button != nullptr)
        button->SetInteractable(enabled);
}
} // namespace

const NuvroEngine::Color AbilityDragController::kRaisedCaptionColour = AbilityDropSlot::kRaisedCaptionColour;
const NuvroEngine::Color AbilityDragController::kLoweredCaptionColour = AbilityDropSlot::kLoweredCaptionColour;

// An element outside the glyph table gives 0 instead of reading past its end.
int32_t AbilityDragController::ElementGlyph(int32_t element)
{
    return element >= 0 && element < static_cast<int32_t>(std::size(kElementGlyphs)) ? kElementGlyphs[element] : 0;
}

// The button's label, the affordability test and the payment all ask here, so they agree as long
// as the installed tuning stays the same.
int32_t AbilityDragController::Price()
{
    Game::Battle::BattleTuning* tuning = Game::Battle::BattleTuning::Installed();
    return tuning != nullptr ? tuning->AbilityRearrangeCost() : Game::Battle::BattleTuning::kDefaultAbilityRearrangeCost;
}

// DragDistance is in inches, as TravelInches measures it; DragHoldTime, ShiftDelay and
// ShiftMoveTime are in seconds.
void AbilityDragController::ctor()
{
    DragDistance = 0.5f;
    SecondThreshold = 0.5f;
    DragHoldTime = 0.5f;
    ShiftDelay = 0.5f;
    ShiftMoveTime = 0.15f;
    AllowDrag = true;
}

void AbilityDragController::Start()
{
    for (int32_t i = 0; CollectionCards != nullptr && i < CollectionCards->Length(); ++i)
        if (const Ref<ArrangementAbilityCard>& card = (*CollectionCards.Get())[i]; card != nullptr)
            ListenToCard(card);
    // The price is written into the label once, here; a later change of the tuning does not reach
    // the text.
    if (ConfirmButton != nullptr)
        if (Ref<RichText::RichTextBase> label = ConfirmButton->GetComponentInChildren<RichText::RichTextBase>(true); label != nullptr)
            label->set_text(System::String::New(AbilityInfoBuilder::Format(kPriceFormat, {std::to_string(Price())})));
    // The button stays off until UpdateConfirm finds a full, changed and affordable row.
    SetEnabled(ConfirmButton, false);
}

void AbilityDragController::ListenToCard(const Ref<ArrangementAbilityCard>& card)
{
    if (card->TouchItem == nullptr)
        return;
    Sprite2D::UIItem& item = card->TouchItem->Item();
    // With the touch area as parent item, a touch that begins on a card is also heard by the area,
    // whose press and release handlers start and end the gesture.
    if (TouchArea != nullptr)
        item.SetParentItem(&TouchArea->Item());
    ArrangementAbilityCard* raw = card.Get();
    // The handler tests the shared flag before it touches the controller, so a press that comes
    // after OnDestroy does nothing. It holds the card by plain pointer, so the card's own item
    // does not keep the card referenced.
    item.OnPress.Add([this, alive = m_Alive, raw] {
        if (*alive)
            OnCardPressed(Ref<ArrangementAbilityCard>(raw));
    });
}

// Adds or removes the handlers of the touch area and the four buttons. The items, the actions and
// the stored ids are matched by index; the touch area stands first twice, once for its press and
// once for its release, and the rest use the click event.
void AbilityDragController::SetButtonHandlers(bool listen)
{
    Sprite2DToolkit::UIItemComponent* const items[] = {
        TouchArea.Get(), TouchArea.Get(), ConfirmButton != nullptr ? ConfirmButton->Item.Get() : nullptr,
        SecondButton != nullptr ? SecondButton->Item.Get() : nullptr, ThirdButtonItem.Get(), FourthButtonItem.Get()};
    // The item list is built again from the fields, so these must still name the same items as
    // when the handlers were added; otherwise an id would be looked up on the wrong item.
    if (!listen)
    {
        for (size_t i = 0; i < m_ButtonHandlers.size() && i < std::size(items); ++i)
            if (m_ButtonHandlers[i] != 0 && Alive(items[i]))
            {
                Sprite2D::UIItem& item = items[i]->Item();
                (i == 0 ? item.OnPress : i == 1 ? item.OnRelease : item.OnClick).Remove(m_ButtonHandlers[i]);
            }
        m_ButtonHandlers.clear();
        return;
    }
    // The reset, close and info-closing actions of the second, third and fourth buttons.
    const std::function<void()> actions[] = {[this] { OnPointerDown(); }, [this] { OnPointerUp(); }, [this] { Confirm(); },
                                             [this] { ResetToCurrent(); }, [this] { Close(); }, [this] { CloseInfo(); }};
    // An id of 0 marks a missing item, which the removal skips. Old ids are overwritten here, so a
    // call that adds must be followed by one that removes before the next adding.
    m_ButtonHandlers.assign(std::size(items), 0);
    for (size_t i = 0; i < std::size(items); ++i)
    {
        if (items[i] == nullptr)
            continue;
        Sprite2D::UIItem& item = items[i]->Item();
        auto handler = [alive = m_Alive, action = actions[i]] {
            if (*alive)
                action();
        };
        m_ButtonHandlers[i] = (i == 0 ? item.OnPress : i == 1 ? item.OnRelease : item.OnClick).Add(handler);
    }
}

// Swaps the hub's currency displays while this screen is open: the extra counter is hidden and the
// main one shown. OnDisable turns both back, so the two must stay mirrored.
void AbilityDragController::OnEnable()
{
    SetButtonHandlers(true);
    if (Ref<Game::Collection::LoadoutHubScreen> hub = Game::Collection::LoadoutHubScreen::get_Instance(); hub != nullptr)
    {
        if (hub->CurrencyCounterExtra != nullptr)
            hub->CurrencyCounterExtra->SetActive(false);
        if (hub->CurrencyCounter != nullptr)
            hub->CurrencyCounter->Show();
    }
}

void AbilityDragController::OnDisable()
{
    SetButtonHandlers(false);
    if (Ref<Game::Collection::LoadoutHubScreen> hub = Game::Collection::LoadoutHubScreen::get_Instance(); hub != nullptr)
    {
        if (hub->CurrencyCounterExtra != nullptr)
            hub->CurrencyCounterExtra->SetActive(true);
        if (hub->CurrencyCounter != nullptr)
            hub->CurrencyCounter->Hide();
    }
    // Opening the screen again does not bring back an old enabled state; UpdateConfirm has to
    // allow the button anew.
    SetEnabled(ConfirmButton, false);
}

void AbilityDragController::OnDestroy()
{
    *m_Alive = false;
    // The figure's handler is bound straight to this object, without the flag that guards the
    // touch handlers, so it has to be taken off before the object goes.
    WatchFigure(false);
}

// Adds or removes SetFigure as the figure's change handler. Removal passes a newly built handler,
// so it relies on two handlers of the same object and method counting as equal.
void AbilityDragController::WatchFigure(bool watch)
{
    if (Figure == nullptr)
        return;
    const Game::Figures::FigureInstance::FigureHandler handler(this, &AbilityDragController::SetFigure);
    if (watch)
        Figure->add_FigureChanged(handler);
    else
        Figure->remove_FigureChanged(handler);
}

// Shows another figure, or none. It is also the handler of the figure's change event, so a change
// reported by the figure comes back here and fills the cards again.
void AbilityDragController::SetFigure(Ref<Game::Figures::FigureStats> figure)
{
    // This must come before the field is replaced, since WatchFigure works on the figure currently
    // held; the old figure would otherwise keep calling this screen.
    WatchFigure(false);
    Figure = std::move(figure);
    if (Figure != nullptr)
    {
        WatchFigure(true);
        Populate();
        return;
    }
    // Without a figure the collection cards are emptied, but the slots keep their copies until
    // ClearSlots runs.
    for (int32_t i = 0; CollectionCards != nullptr && i < CollectionCards->Length(); ++i)
        if (const Ref<ArrangementAbilityCard>& card = (*CollectionCards.Get())[i]; card != nullptr)
            card->SetAbility(nullptr, nullptr);
}

// Gives each place of the figure a collection card and locks the slots of abilities the figure
// does not own. The definition's entries decide which places are open, while the figure's own list
// decides which ability an open place shows.
void AbilityDragController::Populate()
{
    if (Figure == nullptr || Figure->Definition == nullptr)
        return;
    Game::Figures::FigureDefinition& definition = *Figure->Definition.Get();
    if (Title != nullptr)
    {
        const std::string name = Game::Core::LocalizationService::GetText(System::String::Utf8Of(definition.ObjectB()));
        Title->set_text(System::String::New(AbilityInfoBuilder::Format(kTitleFormat, {name, std::to_string(ElementGlyph(definition.ValueA()))})));
    }
    if (CollectionCards == nullptr)
        return;
    const Ref<Game::Figures::FigureDefinition::EntryList> entries = definition.AbilityEntries();
    const Ref<Game::Figures::FigureInstance::AbilityList> owned = Figure->Abilities();
    Game::Battle::BattleTuning* tuning = Game::Battle::BattleTuning::Installed();
    // Without a tuning or a catalog no ability can be looked up, so the places come out empty and
    // their slots locked.
    const Ref<AbilityCatalog> catalog = tuning != nullptr ? tuning->AbilityCatalog() : nullptr;
    // Only as many cards as there are places: the cards beyond stay as they are.
    const int32_t places = entries != nullptr ? entries->Count() : 0;
    int32_t shown = 0;
    for (int32_t l = 0; l < CollectionCards->Length() && l < places; ++l)
    {
        const Ref<ArrangementAbilityCard>& card = (*CollectionCards.Get())[l];
        const Ref<Game::Figures::FigureAbilityEntry>& entry = (*entries.Get())[l];
        if (card == nullptr || entry == nullptr)
            continue;
        // Both positions start out equal; they part when a copy is placed in or shifted to another
        // slot.
        card->set_PreviousPosition(entry->Power);
        card->set_Position(entry->Power);
        const Ref<AbilityDefinition> ability = catalog != nullptr ? catalog->GetAbility(entry->AbilityId) : nullptr;
        // Say the entries are A, B, C and the figure owns C, A. Place 0 is open for A and shows C,
        // place 1 is locked for B, and place 2 is open for C and shows A. The test against the
        // count keeps the index inside the owned list if an ability appears twice among the
        // entries.
        const bool owns = ability != nullptr && owned != nullptr && owned->Contains(ability) && shown < owned->Count();
        if (owns)
            card->SetAbility(Figure, (*owned.Get())[shown++]);
        else
            card->SetAbility(nullptr, nullptr);
        if (DropSlots != nullptr && l < DropSlots->Length() && (*DropSlots.Get())[l] != nullptr)
            (*DropSlots.Get())[l]->SetLocked(!owns);
    }
}

// Gives the position value the definition stores for a place in the row. A missing figure, an
// index outside the entries, such as the -1 of IndexOf, or an empty entry gives 0.
int32_t AbilityDragController::PositionOfPlace(int32_t index)
{
    if (Figure == nullptr || Figure->Definition == nullptr)
        return 0;
    const Ref<Game::Figures::FigureDefinition::EntryList> entries = Figure->Definition->AbilityEntries();
    if (entries == nullptr || index < 0 || index >= entries->Count() || (*entries.Get())[index] == nullptr)
        return 0;
    return (*entries.Get())[index]->Power;
}

// Finds the collection card that shows this very ability object. It searches the collection alone,
// so the copies in the slots are not returned.
Ref<ArrangementAbilityCard> AbilityDragController::CollectionCardOf(const Ref<AbilityDefinition>& ability) const
{
    if (ability == nullptr || CollectionCards == nullptr)
        return nullptr;
    for (const Ref<ArrangementAbilityCard>& card : *CollectionCards.Get())
        if (card != nullptr && card->Definition().Get() == ability.Get())
            return card;
    return nullptr;
}

// A null result is how the press and drag code tells a collection card from a card lying in the
// row.
Ref<AbilityDropSlot> AbilityDragController::SlotOf(const ArrangementAbilityCard* card) const
{
    if (card == nullptr || DropSlots == nullptr)
        return nullptr;
    for (const Ref<AbilityDropSlot>& slot : *DropSlots.Get())
        if (slot != nullptr && slot->Card().Get() == card)
            return slot;
    return nullptr;
}

int32_t AbilityDragController::IndexOf(const AbilityDropSlot* slot) const
{
    for (int32_t i = 0; DropSlots != nullptr && i < DropSlots->Length(); ++i)
        if ((*DropSlots.Get())[i].Get() == slot)
            return i;
    return -1;
}

// Puts a new copy of a card into a slot and leaves the original as it is. The slot's earlier card
// must have been removed before, because SetCard merely replaces the reference and the old card
// would stay in the scene.
Ref<ArrangementAbilityCard> AbilityDragController::PlaceCopy(const Ref<ArrangementAbilityCard>& original, const Ref<AbilityDropSlot>& slot,
                                                              int32_t previousPosition, int32_t position, bool keepWorldPosition)
{
    Ref<ArrangementAbilityCard> copy = NuvroEngine::Object::Instantiate(original);
    copy->IsSlotCard = true;
    copy->set_PreviousPosition(previousPosition);
    copy->set_Position(position);
    // A clone holds the ability without listening to its owner: shown afresh it listens
    // and colours its preview as a slot card.
    copy->SetAbility(nullptr, nullptr);
    copy->SetAbility(original->Owner(), original->Definition());
    const Ref<NuvroEngine::Transform> place = slot->transform();
    // The copy becomes a sibling of the slot, not its child, so the hover scaling of the slot does
    // not scale the card, and MoveCard can use the slots' local positions directly as targets.
    copy->transform()->SetParent(place->parent(), true);
    // The offset is added either in world units or in those of the shared parent; the two differ
    // when that parent is scaled or rotated.
    if (keepWorldPosition)
        copy->transform()->set_position(place->position() + kSlotCardOffset);
    else
        copy->transform()->set_localPosition(place->localPosition() + kSlotCardOffset);
    copy->transform()->set_localRotation(NuvroEngine::Quaternion::identity());
    ResetScales(copy);
    // The copy has a touch item of its own and needs its own press handler, or it could not be
    // tapped or dragged out again.
    ListenToCard(copy);
    slot->SetCard(copy);
    slot->SetMarked(1);
    return copy;
}

// Empties a slot, makes the ability's collection card available again and destroys the copy. An
// empty slot just has its mark cleared.
void AbilityDragController::RemoveFromSlot(const Ref<AbilityDropSlot>& slot)
{
    const Ref<ArrangementAbilityCard> card = slot->Card();
    slot->SetCard(nullptr);
    slot->SetMarked(0);
    if (card == nullptr)
        return;
    if (Ref<ArrangementAbilityCard> collection = CollectionCardOf(card->Definition()); collection != nullptr)
        collection->SetInteractable(true);
    // Destroyed last, since the lookup above still needs the card's ability.
    DestroyCard(card);
}

void AbilityDragController::ClearSlots()
{
    for (int32_t i = 0; DropSlots != nullptr && i < DropSlots->Length(); ++i)
        if (const Ref<AbilityDropSlot> slot = (*DropSlots.Get())[i]; slot != nullptr)
            RemoveFromSlot(slot);
}

void AbilityDragController::EnableCollection()
{
    for (int32_t i = 0; CollectionCards != nullptr && i < CollectionCards->Length(); ++i)
        if (const Ref<ArrangementAbilityCard>& card = (*CollectionCards.Get())[i]; card != nullptr)
            card->SetInteractable(true);
}

// Discards the player's changes and lays the row out from the figure's definition: slot j gets a
// copy of the collection card whose ability id stands in entry j. An ability that no collection
// card shows leaves its slot empty.
void AbilityDragController::ResetToCurrent()
{
    ClearSlots();
    if (Figure != nullptr && Figure->Definition != nullptr && DropSlots != nullptr)
    {
        const Ref<Game::Figures::FigureDefinition::EntryList> entries = Figure->Definition->AbilityEntries();
        for (int32_t j = 0; entries != nullptr && j < entries->Count() && j < DropSlots->Length(); ++j)
        {
            const Ref<Game::Figures::FigureAbilityEntry>& entry = (*entries.Get())[j];
            const Ref<AbilityDropSlot>& slot = (*DropSlots.Get())[j];
            if (entry == nullptr || slot == nullptr || CollectionCards == nullptr)
                continue;
            for (const Ref<ArrangementAbilityCard>& card : *CollectionCards.Get())
                if (card != nullptr && card->Definition() != nullptr && card->Definition()->Id() == entry->AbilityId)
                {
                    PlaceCopy(card, slot, card->Position(), entry->Power, true);
                    // While its copy lies in the row the collection card is disabled, which keeps
                    // an ability from being placed twice.
                    card->SetInteractable(false);
                    break;
                }
        }
    }
    UpdateConfirm();
}

bool AbilityDragController::CanAfford() const
{
    return Game::Figures::PlayerData::Instance()->get_Coins() >= Price();
}

bool AbilityDragController::ConfirmEnabled() const
{
    return ConfirmButton != nullptr && ConfirmButton->Interactable;
}

// Allows the confirm button when no open slot is empty, at least one place differs from the
// collection, and the player can pay. It has to run after each change to the row.
void AbilityDragController::UpdateConfirm()
{
    if (ConfirmButton == nullptr)
        return;
    int32_t same = 0;
    for (int32_t j = 0; DropSlots != nullptr && j < DropSlots->Length(); ++j)
    {
        const Ref<AbilityDropSlot>& slot = (*DropSlots.Get())[j];
        if (slot == nullptr)
            continue;
        if (slot->Card() == nullptr)
        {
            if (!slot->Locked())
            {
                SetEnabled(ConfirmButton, false);
                return;
            }
            // An empty locked slot cannot change, so it counts as equal. With four cards and one
            // locked place, an unchanged row gives 4, which is not below 4, and the button stays
            // off; swapping two cards gives 2, and it may go on.
            ++same;
        }
        else if (CollectionCards != nullptr && j < CollectionCards->Length() && (*CollectionCards.Get())[j] != nullptr &&
                 (*CollectionCards.Get())[j]->Definition().Get() == slot->Card()->Definition().Get())
            ++same;
    }
    const int32_t cards = CollectionCards != nullptr ? CollectionCards->Length() : 0;
    SetEnabled(ConfirmButton, same < cards && CanAfford());
}

// Pays for the new order and hands it to the figure. The coins are tested again at this point, and
// with too few nothing happens.
void AbilityDragController::Confirm()
{
    if (!CanAfford())
        return;
    Game::Figures::PlayerData::Instance()->SpendCurrency(Price());
    Ref<Game::Figures::FigureInstance::AbilityList> order = ScriptRuntime::New<Game::Figures::FigureInstance::AbilityList>();
    // The order is the row read from the first slot to the last; empty slots are passed over and
    // leave no gap in the list.
    for (int32_t j = 0; DropSlots != nullptr && j < DropSlots->Length(); ++j)
        if (const Ref<AbilityDropSlot>& slot = (*DropSlots.Get())[j]; slot != nullptr && slot->Card() != nullptr)
            order->Add(slot->Card()->Definition());
    if (Figure != nullptr)
        Figure->SetAbilities(order);
    // This must wait until the order has been read, because it destroys the slot cards the order
    // comes from.
    ClearSlots();
    EnableCollection();
    // With the slots now empty, any open one turns the button off, so the same order cannot be
    // paid for twice in a row.
    UpdateConfirm();
    Game::Core::PlayOneShotEffect(kConfirmSound);
    Game::Missions::MissionServices::Current().AddAchievementProgress(kAchievementId, 1);
}

void AbilityDragController::Close()
{
    if (!CloseOnRequest)
        return;
    gameObject()->SetActive(false);
    SetFigure(nullptr);
    ClearSlots();
    // SetFigure has already emptied the collection cards, so ClearSlots can no longer match them
    // by ability. This call is what makes them available for the next figure.
    EnableCollection();
}

// An inactive button ignores touches and is drawn at half brightness.
void AbilityDragController::SetThirdButtonActive(bool active)
{
    if (ThirdButtonItem != nullptr)
        ThirdButtonItem->set_enabled(active);
    if (ThirdButtonSprite != nullptr)
        ThirdButtonSprite->Sprite().SetColor(active ? Sprite2D::Color{1.0f, 1.0f, 1.0f, 1.0f} : Sprite2D::Color{0.5f, 0.5f, 0.5f, 1.0f});
}

void AbilityDragController::SetSecondButtonEnabled(bool enabled)
{
    SetEnabled(SecondButton, enabled);
}

// Shows the info panel over a card, or closes it when that card's ability is already on show, so a
// second tap on the same card works as a toggle.
void AbilityDragController::ShowInfo(Ref<ArrangementAbilityCard> card)
{
    if (card == nullptr)
        return;
    if (InfoPanel == nullptr)
    {
        InfoPanel = Game::Core::ObjectPool::SpawnByName<AbilityInfoPanel>(System::String::New(kInfoPanelName), Vector3{});
        Game::Core::PlayOneShotEffect(kInfoSound);
        if (InfoPanel == nullptr)
            return;
    }
    // A card without an ability also ends here, which hands back a panel that was taken from the
    // pool just above.
    if (card->Definition() == nullptr || InfoPanel->ShownAbility().Get() == card->Definition().Get())
    {
        CloseInfo();
        return;
    }
    InfoPanel->Set(card->Definition(), Figure);
    const Ref<NuvroEngine::Transform> panel = InfoPanel->transform();
    // The panel is a child of the card just long enough to take its place, rotation and scale.
    // Once detached with the world pose kept, it does not follow the card or vanish with it.
    panel->SetParent(card->transform(), false);
    panel->set_localPosition(Vector3{});
    panel->set_localRotation(NuvroEngine::Quaternion::identity());
    panel->set_localScale(kOne);
    panel->SetParent(nullptr, true);
}

void AbilityDragController::CloseInfo()
{
    if (InfoPanel == nullptr)
        return;
    // The field is empty before the panel is cleared and released, so a call that comes back here
    // meanwhile finds nothing to close.
    const Ref<AbilityInfoPanel> panel = std::move(InfoPanel);
    InfoPanel = nullptr;
    // Clearing the panel first keeps a pooled one from holding on to the ability and figure it
    // last showed.
    panel->Set(nullptr, nullptr);
    Game::Core::ObjectPool::Release(panel->gameObject());
}

// Without a camera the screen point itself is used as the world point.
Vector3 AbilityDragController::WorldPoint(Vector3 screen)
{
    return ViewCamera != nullptr ? ViewCamera->ScreenToWorldPoint(screen) : screen;
}

// The straight distance between the press and the pointer now, not the length of the path. A
// pointer 60 pixels across and 80 up is 100 pixels away; at 200 dpi that is 0.5 inches, just
// enough to start a drag with the default DragDistance.
float AbilityDragController::TravelInches() const
{
    const Vector3 pointer = NuvroEngine::Input::mousePosition();
    const float dx = pointer.x - PressStart.x;
    const float dy = pointer.y - PressStart.y;
    const float dz = pointer.z - PressStart.z;
    return std::sqrt(dx * dx + dy * dy + dz * dz) / NuvroEngine::Screen::dpi();
}

void AbilityDragController::OnPointerDown()
{
    PressActive = true;
    PressStart = PointerNow = PressStartCopy = NuvroEngine::Input::mousePosition();
}

// Only notes the card; Update and OnPointerUp decide what the press becomes. It writes other
// fields than OnPointerDown, so the order in which the two handlers run does not matter.
void AbilityDragController::OnCardPressed(Ref<ArrangementAbilityCard> card)
{
    PressedCard = std::move(card);
    PressTime = 0.0f;
}

void AbilityDragController::Update()
{
    if (InfoPanel != nullptr && NuvroEngine::Input::GetMouseButtonUp(0))
    {
        const Vector3 world = WorldPoint(NuvroEngine::Input::mousePosition());
        const Ref<NuvroEngine::Collider2D> hit = NuvroEngine::Physics2D::OverlapPoint(NuvroEngine::Vector2{world.x, world.y});
        const Ref<Sprite2DToolkit::UIItemComponent> item = hit != nullptr ? hit->GetComponent<Sprite2DToolkit::UIItemComponent>() : nullptr;
        const Ref<ArrangementAbilityCard> shown = CollectionCardOf(InfoPanel->ShownAbility());
        // A release on the card whose ability is shown leaves the panel open here, because the tap
        // handling calls ShowInfo, which closes it. Closing it in both places would make ShowInfo
        // open it again.
        if (item == nullptr || shown == nullptr || shown->TouchItem.Get() != item.Get())
            CloseInfo();
    }
    if (PressActive)
    {
        PointerNow = NuvroEngine::Input::mousePosition();
        if (PressedCard != nullptr)
        {
            // Unscaled time lets a long press turn into a drag even while the game's time scale is
            // zero.
            PressTime += NuvroEngine::Time::unscaledDeltaTime();
            // Holding still long enough or moving far enough each starts the drag on its own.
            if (AllowDrag && (PressTime >= DragHoldTime || TravelInches() >= DragDistance))
                StartDrag();
        }
    }
    if (Dragging && DraggedCard != nullptr)
    {
        FollowPointer();
        // The row makes room after the card has rested over an occupied slot for longer than
        // ShiftDelay. A successful shift empties that slot, so the test fails from then on and the
        // row does not shift again.
        if (HoveredSlot != nullptr && HoveredSlot->Card() != nullptr && HoverTime > ShiftDelay)
            Shift();
        HoverTime += NuvroEngine::Time::deltaTime();
    }
}

// Turns the pressed card into a dragged one. A card from the row is itself lifted out of its slot;
// a card from the collection stays where it is, disabled, and a clone is dragged.
void AbilityDragController::StartDrag()
{
    const Ref<ArrangementAbilityCard> card = PressedCard;
    // The card's touch stays held, so that the panel hears its end and drops the card.
    CloseInfo();
    Dragging = true;
    PressActive = false;
    const Vector3 pointer = WorldPoint(NuvroEngine::Input::mousePosition());
    if (const Ref<AbilityDropSlot> slot = SlotOf(card.Get()); slot != nullptr)
    {
        slot->SetCard(nullptr);
        slot->SetMarked(0);
        // The slot the card came from counts as hovered at once, so letting go without moving puts
        // the card back.
        HoveredSlot = slot;
        HoverTime = 0.0f;
        Tweening::Scale(slot->transform(), kHoverScale, kHoverSeconds)->SetEase(Tween::Ease::kOutSine);
        Tint(slot, kHoverTint);
        // The collection card is remembered as the source, to be made available again if the card
        // is dropped outside the row.
        SourceCard = CollectionCardOf(card->Definition());
        DraggedCard = card;
        card->transform()->SetParent(nullptr, true);
        Vector3 position = card->transform()->position();
        position.z -= kNearerCamera;
        card->transform()->set_position(position);
        ResetScales(card);
        // Keeps the point at which the card was gripped: with the card at x 3 and the pointer at
        // 2.5 the offset is 0.5, and a pointer at 5 puts the card at 5.5.
        DragOffset = position - pointer;
        // Lifting a card leaves an open slot empty, so the button goes off during the drag. A drag
        // from the collection leaves the row as it was and needs no update.
        UpdateConfirm();
    }
    else
    {
        SourceCard = card;
        DraggedCard = NuvroEngine::Object::Instantiate(card);
        DraggedCard->set_PreviousPosition(card->PreviousPosition());
        DraggedCard->set_Position(card->Position());
        DraggedCard->SetAbility(nullptr, nullptr);
        // The clone is emptied and given its ability anew, for the same reason as in PlaceCopy.
        DraggedCard->SetAbility(card->Owner(), card->Definition());
        Vector3 position = card->transform()->position();
        position.z -= kNearerCamera;
        DraggedCard->transform()->set_position(position);
        ResetScales(DraggedCard);
        DragOffset = position - pointer;
        card->SetInteractable(false);
    }
    m_DragStarted.Invoke(Ref<ScriptRuntime::Object>(DraggedCard));
    Game::Core::PlayOneShotEffect(kPickUpSound);
}

// Enlarges the slot and starts its shift delay from zero. The tint marks a slot that can take the
// card right away; an occupied one gets it when Shift has emptied it.
void AbilityDragController::Hover(const Ref<AbilityDropSlot>& slot)
{
    HoveredSlot = slot;
    HoverTime = 0.0f;
    Tweening::Scale(slot->transform(), kHoverScale, kHoverSeconds)->SetEase(Tween::Ease::kOutSine);
    if (slot->Card() == nullptr)
        Tint(slot, kHoverTint);
}

void AbilityDragController::Unhover()
{
    if (HoveredSlot == nullptr)
        return;
    Tweening::Scale(HoveredSlot->transform(), 1.0f, kHoverSeconds);
    Tint(HoveredSlot, 0.0f);
    HoveredSlot = nullptr;
}

// Moves the dragged card with the pointer and finds the slot beneath it. The test uses the card's
// position, not the pointer's, so the grip point does not decide which slot is hit.
void AbilityDragController::FollowPointer()
{
    const Ref<NuvroEngine::Transform> dragged = DraggedCard->transform();
    const Vector3 pointer = WorldPoint(NuvroEngine::Input::mousePosition()) + DragOffset;
    Vector3 position = dragged->position();
    position.x = pointer.x;
    position.y = pointer.y;
    dragged->set_position(position);

    Ref<AbilityDropSlot> under;
    // A layer the project lacks (-1) has no slots.
    const int32_t layer = NuvroEngine::LayerMask::NameToLayer(System::String::New(kDropSlotLayer));
    // The mask has one bit per layer, so just 0 to 31 can be shifted into it; another value means
    // no hits.
    const Ref<ScriptRuntime::Array<Ref<NuvroEngine::Collider2D>>> hits =
        layer >= 0 && layer < 32 ? NuvroEngine::Physics2D::OverlapPointAll(NuvroEngine::Vector2{position.x, position.y}, int32_t(1u << layer)) : nullptr;
    for (int32_t i = 0; hits != nullptr && i < hits->Length() && under == nullptr; ++i)
        if (const Ref<NuvroEngine::Collider2D>& hit = (*hits.Get())[i]; hit != nullptr)
            under = hit->GetComponent<AbilityDropSlot>();
    // Still over the same slot, or still over none: returning here lets HoverTime grow, where a
    // new Hover would restart it each frame.
    if (under.Get() == HoveredSlot.Get())
        return;
    Unhover();
    if (under != nullptr)
        Hover(under);
}

// Hands the card of one slot to another and slides it there. The target must be empty already,
// since its card reference is overwritten. An empty source just loses its mark.
void AbilityDragController::MoveCard(int32_t from, int32_t to)
{
    const Ref<AbilityDropSlot> source = (*DropSlots.Get())[from];
    const Ref<AbilityDropSlot> target = (*DropSlots.Get())[to];
    const Ref<ArrangementAbilityCard> card = source->Card();
    source->SetCard(nullptr);
    source->SetMarked(0);
    if (card == nullptr)
        return;
    // The previous position is left alone, so the card still knows where it started from.
    card->set_Position(PositionOfPlace(to));
    card->RefreshPreview();
    target->SetCard(card);
    // The slot owns the card at once, but its mark waits until the slide ends. The slot may be
    // destroyed in the meantime, hence the test in the callback.
    Tweening::LocalMove(card->transform(), target->transform()->localPosition() + kSlotCardOffset, ShiftMoveTime)
        ->SetEase(Tween::Ease::kOutSine)
        .OnComplete([target] {
            if (Alive(target.Get()))
                target->SetMarked(1);
        });
}

// Frees the hovered slot by pushing cards one place toward the nearest open, empty slot on one
// side. If that side has none, nothing moves, and the other side is not tried.
void AbilityDragController::Shift()
{
    const int32_t hovered = IndexOf(HoveredSlot.Get());
    if (hovered < 0)
        return;
    // A locked place takes no card, so the row shifts only into an open one.
    auto isFree = [this](int32_t i) {
        const Ref<AbilityDropSlot>& slot = (*DropSlots.Get())[i];
        return slot != nullptr && slot->Card() == nullptr && !slot->Locked();
    };
    int32_t free = -1;
    // A dragged card right of the slot's centre pushes the row left, otherwise right.
    if (DraggedCard->transform()->position().x > HoveredSlot->transform()->position().x)
    {
        for (int32_t i = hovered - 1; i >= 0 && free < 0; --i)
            if (isFree(i))
                free = i;
        // Starts beside the free slot, so each target has just been emptied. With slot 3 hovered
        // and slot 1 free, 2 moves to 1 and then 3 to 2, which leaves slot 3 open.
        for (int32_t i = free + 1; free >= 0 && i <= hovered; ++i)
            MoveCard(i, i - 1);
    }
    else
    {
        for (int32_t i = hovered + 1; i < DropSlots->Length() && free < 0; ++i)
            if (isFree(i))
                free = i;
        // The mirrored case: with slot 1 hovered and slot 3 free, 2 moves to 3 and then 1 to 2.
        for (int32_t i = free - 1; free >= 0 && i >= hovered; --i)
            MoveCard(i, i + 1);
    }
    if (free >= 0)
        Tint(HoveredSlot, kHoverTint);
}

// Ends the gesture: a running drag is dropped, and a short press counts as a tap. A tap takes a
// slot card out of the row or shows the info of a collection card.
void AbilityDragController::OnPointerUp()
{
    PressActive = false;
    if (Dragging)
    {
        Drop(DraggedCard, SourceCard);
        Dragging = false;
        PressedCard = nullptr;
        // Drop has put a copy into the slot, so the dragged card itself is no longer needed,
        // wherever it was let go.
        DestroyCard(DraggedCard);
        SourceCard = nullptr;
        DraggedCard = nullptr;
        HoveredSlot = nullptr;
        UpdateConfirm();
        return;
    }
    // A press that moved too far for a tap but did not become a drag has no effect.
    if (PressedCard != nullptr && TravelInches() < kTapDistance)
    {
        if (const Ref<AbilityDropSlot> slot = SlotOf(PressedCard.Get()); slot != nullptr)
        {
            RemoveFromSlot(slot);
            UpdateConfirm();
            Game::Core::PlayOneShotEffect(kRemoveSound);
        }
        else
            ShowInfo(PressedCard);
    }
    PressedCard = nullptr;
}

// Puts a copy of the dragged card into the hovered slot. Outside the row it just makes the source
// available again, so dragging a card out of the row removes it.
void AbilityDragController::Drop(Ref<ArrangementAbilityCard> dragged, Ref<ArrangementAbilityCard> source)
{
    if (HoveredSlot == nullptr)
    {
        if (source != nullptr)
            source->SetInteractable(true);
        return;
    }
    const Ref<AbilityDropSlot> slot = HoveredSlot;
    // The hover animation is stopped before the scale is reset, or it would go on enlarging the
    // slot after the drop.
    Tweening::TweenHost::Manager().Kill(slot->transform().Get(), true);
    slot->transform()->set_localScale(kOne);
    // A card still in the slot gives way, and its ability becomes available in the collection
    // again.
    if (slot->Card() != nullptr)
        RemoveFromSlot(slot);
    if (dragged == nullptr)
        return;
    // A card lifted from the row may have no matching collection card; it then keeps the previous
    // position it already carries.
    const int32_t previous = source != nullptr ? source->Position() : dragged->PreviousPosition();
    PlaceCopy(dragged, slot, previous, PositionOfPlace(IndexOf(slot.Get())), false);
    Tint(slot, 0.0f);
    UpdateConfirm();
    Game::Core::PlayOneShotEffect(kDropSound);
}

// Removes the slot card that owns the given touch item; an item that belongs to no slot card is
// ignored.
void AbilityDragController::OnCardRemoveRequest(Ref<Sprite2DToolkit::UIItemComponent> item)
{
    if (item == nullptr || DropSlots == nullptr)
        return;
    for (const Ref<AbilityDropSlot>& slot : *DropSlots.Get())
        if (slot != nullptr && slot->Card() != nullptr && slot->Card()->TouchItem.Get() == item.Get())
        {
            RemoveFromSlot(slot);
            UpdateConfirm();
            return;
        }
}
} // namespace Game::Abilities

namespace
{
// The event is not among the registered fields, so the references its handlers hold are shown to
// the runtime's visitor here.
void TraverseAbilityDragController(ScriptRuntime::Object* object, ScriptRuntime::ReferenceVisitor& visitor)
{
    static_cast<Game::Abilities::AbilityDragController*>(object)->m_DragStarted.VisitReferences(visitor);
}
} // namespace

NUVRO_SCRIPT_CLASS(Game::Abilities::AbilityDragController, NuvroEngine::NovaBehaviour, "Game.Abilities.dll", "Game.Abilities", "AbilityDragController")
{
    using Game::Abilities::AbilityDragController;
    c.Field("CollectionCards", &AbilityDragController::CollectionCards);
    c.Field("DropSlots", &AbilityDragController::DropSlots);
    c.Field("TouchArea", &AbilityDragController::TouchArea);
    c.Field("ConfirmButton", &AbilityDragController::ConfirmButton);
    c.Field("SecondButton", &AbilityDragController::SecondButton);
    c.Field("ThirdButtonItem", &AbilityDragController::ThirdButtonItem);
    c.Field("ThirdButtonSprite", &AbilityDragController::ThirdButtonSprite);
    c.Field("FourthButtonItem", &AbilityDragController::FourthButtonItem);
    c.Field("Title", &AbilityDragController::Title);
    c.Field("DragDistance", &AbilityDragController::DragDistance);
    c.Field("SecondThreshold", &AbilityDragController::SecondThreshold);
    c.Field("DragHoldTime", &AbilityDragController::DragHoldTime);
    c.Field("ShiftDelay", &AbilityDragController::ShiftDelay);
    c.Field("ShiftMoveTime", &AbilityDragController::ShiftMoveTime);
    c.Field("AllowDrag", &AbilityDragController::AllowDrag);
    c.Field("CloseOnRequest", &AbilityDragController::CloseOnRequest);
    c.Field("ViewCamera", &AbilityDragController::ViewCamera);
    c.Field("PressActive", &AbilityDragController::PressActive);
    c.Field("PressStart", &AbilityDragController::PressStart);
    c.Field("PointerNow", &AbilityDragController::PointerNow);
    c.Field("PressStartCopy", &AbilityDragController::PressStartCopy);
    c.Field("PressedCard", &AbilityDragController::PressedCard);
    c.Field("PressTime", &AbilityDragController::PressTime);
    c.Field("Dragging", &AbilityDragController::Dragging);
    c.Field("DragOffset", &AbilityDragController::DragOffset);
    c.Field("SourceCard", &AbilityDragController::SourceCard);
    c.Field("DraggedCard", &AbilityDragController::DraggedCard);
    c.Field("HoveredSlot", &AbilityDragController::HoveredSlot);
    c.Field("HoverTime", &AbilityDragController::HoverTime);
    c.Field("InfoPanel", &AbilityDragController::InfoPanel);
    c.Field("Figure", &AbilityDragController::Figure);
    c.Traverse(&TraverseAbilityDragController);
    c.Method("ctor", &AbilityDragController::ctor);
    c.Method("Start", &AbilityDragController::Start);
    c.Method("OnEnable", &AbilityDragController::OnEnable);
    c.Method("OnDisable", &AbilityDragController::OnDisable);
    c.Method("OnDestroy", &AbilityDragController::OnDestroy);
    c.Method("Update", &AbilityDragController::Update);
    c.Method("SetFigure", &AbilityDragController::SetFigure);
    c.Method("Populate", &AbilityDragController::Populate);
    c.Method("ResetToCurrent", &AbilityDragController::ResetToCurrent);
    c.Method("Confirm", &AbilityDragController::Confirm);
    c.Method("Close", &AbilityDragController::Close);
    c.Method("UpdateConfirm", &AbilityDragController::UpdateConfirm);
    c.Method("ShowInfo", &AbilityDragController::ShowInfo);
    c.Method("CloseInfo", &AbilityDragController::CloseInfo);
    c.Method("Drop", &AbilityDragController::Drop);
    c.Method("SetThirdButtonActive", &AbilityDragController::SetThirdButtonActive);
    c.Method("SetSecondButtonEnabled", &AbilityDragController::SetSecondButtonEnabled);
    c.Method("add_DragStarted", &AbilityDragController::add_DragStarted);
    c.Method("remove_DragStarted", &AbilityDragController::remove_DragStarted);
    c.Method("OnCardPressed", &AbilityDragController::OnCardPressed);
    c.Method("OnCardRemoveRequest", &AbilityDragController::OnCardRemoveRequest);
    c.Method("OnPointerDown", &AbilityDragController::OnPointerDown);
    c.Method("OnPointerUp", &AbilityDragController::OnPointerUp);
}
