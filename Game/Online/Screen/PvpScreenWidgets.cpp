/*
 * Gives the preparation screen's widgets their starting values, carries the picker's simpler
 * operations and registers the widget classes with the script runtime. The picker switches its
 * cards' input in one place, SetCardsEnabled, which SetCardsOpen calls before it tints the cards.
 * Added and selected cards are passed on as events, whose subscribers are dropped when the picker
 * is destroyed. Those events are not registered as fields, so the traverse functions have to show
 * their references to the garbage collector. An event added to the picker therefore needs a line
 * both in OnDestroy and in its traverse function.
 */
#include "Game/Online/Screen/PvpTeamPicker.h"

#include "Platform/ScriptRuntime/InternalCalls.h"
#include "Platform/ScriptRuntime/ScriptRegistration.h"

namespace Game::Online
{
using ScriptRuntime::Ref;

void PvpTeamPicker::ctor()
{
    // The loops below read Cards without a null check, so the list exists from the start, even if
    // empty.
    Cards = ScriptRuntime::New<CardList>();
    CardAddEnabled = true;
    PickingEnabled = true;
}

// Subscribers go first, so anything raised while unbinding reaches nobody. The five events are the
// same ones that TraversePvpTeamPicker visits.
void PvpTeamPicker::OnDestroy()
{
    FigureAdded.Clear();
    InfoClosed.Clear();
    SelectionChanged.Clear();
    FigureInfoChanged.Clear();
    FigurePickedUp.Clear();
    Unbind();
    Unhook(m_CardHooks);
    Unhook(m_SlotHooks);
}

void PvpTeamPicker::SetCardsEnabled(bool enabled)
{
    for (int32_t i = 0; i < Cards->Count(); ++i)
    {
        Ref<PvpFigureCard> card = (*Cards)[i];
        // The card is tested before its Input is read, so an empty entry or a card without an
        // input is skipped and the rest are still set.
        if (NuvroEngine::Object::op_Implicit(card.Get()) && NuvroEngine::Object::op_Implicit(card->Input.Get()))
            card->Input->set_enabled(enabled);
    }
}

// Input and tint are set in separate passes, so a card that lacks an input is still tinted, and
// one that lacks a sprite still has its input switched.
void PvpTeamPicker::SetCardsOpen(bool open)
{
    SetCardsEnabled(open);
    for (int32_t i = 0; i < Cards->Count(); ++i)
    {
        Ref<PvpFigureCard> card = (*Cards)[i];
        if (NuvroEngine::Object::op_Implicit(card.Get()) && NuvroEngine::Object::op_Implicit(card->Sprite.Get()))
            card->Sprite->Sprite().SetColor(open ? kOpenTint : kClosedTint);
    }
}

void PvpTeamPicker::OnCardAdded(Ref<PvpFigureCard> card)
{
    // With adding switched off or no card given, nothing changes and no event is raised.
    if (!CardAddEnabled || card == nullptr)
        return;
    // The figure joins the line-up before the event, so subscribers already find it there; the
    // event itself carries no figure.
    AddToLineUp(card->Figure);
    FigureAdded.Invoke();
}

void PvpTeamPicker::Select(Ref<PvpFigureCard> card)
{
    // A null card is reported as a null figure, which tells subscribers that nothing is selected.
    // SelectedCard is not written here.
    SelectionChanged.Invoke(card != nullptr ? card->Figure : nullptr);
}

void FigureInfoPanel::ctor()
{
    // SetInputEnabled counts the entries without a null check, so the list must exist before its
    // first call.
    Entries = ScriptRuntime::New<EntryList>();
    InputEnabled = true;
}

void FigureInfoPanel::SetInputEnabled(bool enabled)
{
    // The value is stored even when there are no entries yet. Only entries present now are
    // switched; one added later is not touched by this call.
    InputEnabled = enabled;
    for (int32_t i = 0; i < Entries->Count(); ++i)
    {
        Ref<FigureInfoEntry> entry = (*Entries)[i];
        if (NuvroEngine::Object::op_Implicit(entry.Get()) && NuvroEngine::Object::op_Implicit(entry->Button.Get()))
            entry->Button->set_enabled(enabled);
    }
}

void ItemPickerWidget::ctor()
{
    // An empty array rather than null, so code that goes over the items before they are filled
    // simply finds none.
    Items = ScriptRuntime::NewArray<Ref<ItemPickerEntry>>(0);
    Responsive = true;
}
} // namespace Game::Online

namespace
{
// Without these visits the collector would not see a subscriber that is referenced only by an
// event, and could free it while the event still calls it.
void TraversePvpTeamPicker(ScriptRuntime::Object* object, ScriptRuntime::ReferenceVisitor& visitor)
{
    auto* picker = static_cast<Game::Online::PvpTeamPicker*>(object);
    picker->FigureAdded.VisitReferences(visitor);
    picker->SelectionChanged.VisitReferences(visitor);
    picker->InfoClosed.VisitReferences(visitor);
    picker->FigureInfoChanged.VisitReferences(visitor);
    picker->FigurePickedUp.VisitReferences(visitor);
}
// ListOpened is the one event visited for this widget; its other references are registered as
// fields.
void TraverseItemPickerWidget(ScriptRuntime::Object* object, ScriptRuntime::ReferenceVisitor& visitor)
{
    static_cast<Game::Online::ItemPickerWidget*>(object)->ListOpened.VisitReferences(visitor);
}
} // namespace

// The quoted names are what the runtime looks members up by. They are separate from the C++ names,
// so renaming a member in C++ does not rename it for scripts.
NUVRO_SCRIPT_CLASS(Game::Online::PvpFigureCard, NuvroEngine::NovaBehaviour, "Game.Online.dll", "Game.Online", "PvpFigureCard")
{
    using Game::Online::PvpFigureCard;
    c.Field("Input", &PvpFigureCard::Input);
    c.Field("Sprite", &PvpFigureCard::Sprite);
    c.Field("Figure", &PvpFigureCard::Figure);
    c.Field("Button", &PvpFigureCard::Button);
    c.Field("Parts", &PvpFigureCard::Parts);
    c.Field("TowerStyle", &PvpFigureCard::TowerStyle);
    c.Method("ctor", &PvpFigureCard::ctor);
    c.Method("SetFigure", &PvpFigureCard::SetFigure);
    c.Method("SetTowerStyle", &PvpFigureCard::SetTowerStyle);
}

NUVRO_SCRIPT_CLASS(Game::Online::PvpSlot, NuvroEngine::NovaBehaviour, "Game.Online.dll", "Game.Online", "PvpSlot")
{
    c.Field("Input", &Game::Online::PvpSlot::Input);
    c.Field("Occupant", &Game::Online::PvpSlot::Occupant);
}

NUVRO_SCRIPT_CLASS(Game::Online::PvpSlotBar, NuvroEngine::NovaBehaviour, "Game.Online.dll", "Game.Online", "PvpSlotBar")
{
    using Game::Online::PvpSlotBar;
    c.Field("Slot1", &PvpSlotBar::Slot1);
    c.Field("Slot2", &PvpSlotBar::Slot2);
    c.Field("Slot3", &PvpSlotBar::Slot3);
    c.Field("Presenter", &PvpSlotBar::Presenter);
}

NUVRO_SCRIPT_CLASS(Game::Online::FigureInfoEntry, NuvroEngine::NovaBehaviour, "Game.Online.dll", "Game.Online", "FigureInfoEntry")
{
    c.Field("Button", &Game::Online::FigureInfoEntry::Button);
    c.Field("Content", &Game::Online::FigureInfoEntry::Content);
}

NUVRO_SCRIPT_CLASS(Game::Online::FigureInfoPanel, NuvroEngine::NovaBehaviour, "Game.Online.dll", "Game.Online", "FigureInfoPanel")
{
    using Game::Online::FigureInfoPanel;
    c.Field("Entries", &FigureInfoPanel::Entries);
    c.Field("InputEnabled", &FigureInfoPanel::InputEnabled);
    c.Field("Figure", &FigureInfoPanel::Figure);
    // Both setters are registered as virtual, unlike the methods of the card above.
    c.Method("SetInputEnabled", &FigureInfoPanel::SetInputEnabled).Virtual();
    c.Method("SetFigure", &FigureInfoPanel::SetFigure).Virtual();
}

NUVRO_SCRIPT_CLASS(Game::Online::ItemPickerEntry, NuvroEngine::NovaBehaviour, "Game.Online.dll", "Game.Online", "ItemPickerEntry")
{
    c.Field("Button", &Game::Online::ItemPickerEntry::Button);
    c.Field("Sprite", &Game::Online::ItemPickerEntry::Sprite);
}

NUVRO_SCRIPT_CLASS(Game::Online::ItemPickerWidget, NuvroEngine::NovaBehaviour, "Game.Online.dll", "Game.Online", "ItemPickerWidget")
{
    using Game::Online::ItemPickerWidget;
    c.Traverse(&TraverseItemPickerWidget);
    c.Field("SlotSprite", &ItemPickerWidget::SlotSprite);
    c.Field("SlotButton", &ItemPickerWidget::SlotButton);
    c.Field("Items", &ItemPickerWidget::Items);
    c.Field("Responsive", &ItemPickerWidget::Responsive);
    c.Method("set_Responsive", &ItemPickerWidget::set_Responsive).Virtual();
    c.Method("get_Responsive", &ItemPickerWidget::get_Responsive);
}

NUVRO_SCRIPT_CLASS(Game::Online::PvpTeamPicker, NuvroEngine::NovaBehaviour, "Game.Online.dll", "Game.Online", "PvpTeamPicker")
{
    using Game::Online::PvpTeamPicker;
    // Ties the traverse function to the class; defining it alone would not make the collector call
    // it.
    c.Traverse(&TraversePvpTeamPicker);
    c.Field("Cards", &PvpTeamPicker::Cards);
    c.Field("CardCamera", &PvpTeamPicker::CardCamera);
    c.Field("OverlayCamera", &PvpTeamPicker::OverlayCamera);
    c.Field("SlotBar", &PvpTeamPicker::SlotBar);
    c.Field("InfoPanel", &PvpTeamPicker::InfoPanel);
    c.Field("CardAddEnabled", &PvpTeamPicker::CardAddEnabled);
    c.Field("Stage", &PvpTeamPicker::Stage);
    c.Field("SelectedCard", &PvpTeamPicker::SelectedCard);
    c.Field("HeldModel", &PvpTeamPicker::HeldModel);
    c.Field("HeldFigure", &PvpTeamPicker::HeldFigure);
    c.Field("Owner", &PvpTeamPicker::Owner);
    c.Field("Setup", &PvpTeamPicker::Setup);
    c.Field("StageCamera", &PvpTeamPicker::StageCamera);
    c.Field("LastSelectedCard", &PvpTeamPicker::LastSelectedCard);
    c.Field("DragPlanePoint", &PvpTeamPicker::DragPlanePoint);
    c.Field("PickingEnabled", &PvpTeamPicker::PickingEnabled);
    c.Field("PickUpClip", &PvpTeamPicker::PickUpClip);
    c.Field("PlaceClip", &PvpTeamPicker::PlaceClip);
    c.Field("RemoveClip", &PvpTeamPicker::RemoveClip);
    c.Field("InfoClip", &PvpTeamPicker::InfoClip);
    c.Field("TintTarget", &PvpTeamPicker::TintTarget);
    c.Field("TeamValueLabel", &PvpTeamPicker::TeamValueLabel);
    c.Method("RegisterCardHandlers", &PvpTeamPicker::RegisterCardHandlers);
    // The engine's Start message runs the same function that scripts can call as
    // RegisterCardHandlers, so a change to it affects both.
    c.Method("Start", &PvpTeamPicker::RegisterCardHandlers);
    // OnEnable, OnDisable and Update are called by the engine under exactly these names, as
    // OnDestroy is further down.
    c.Method("OnEnable", &PvpTeamPicker::OnEnable);
    c.Method("OnDisable", &PvpTeamPicker::OnDisable);
    c.Method("Update", &PvpTeamPicker::Update);
    c.Method("OnCardClicked", &PvpTeamPicker::OnCardClicked);
    c.Method("OnCardDraggedOff", &PvpTeamPicker::OnCardDraggedOff);
    c.Method("OnSlotClicked", &PvpTeamPicker::OnSlotClicked);
    c.Method("OnSlotPressed", &PvpTeamPicker::OnSlotPressed);
    c.Method("ClearSlot", &PvpTeamPicker::ClearSlot);
    c.Method("get_PickingEnabled", &PvpTeamPicker::get_PickingEnabled);
    c.Method("set_PickingEnabled", &PvpTeamPicker::set_PickingEnabled);
    c.Method("get_Owner", &PvpTeamPicker::get_Owner);
    c.Method("IsFigureAllowed", &PvpTeamPicker::IsFigureAllowed);
    c.Method("PlaceFigure", &PvpTeamPicker::PlaceFigure);
    c.Method("DropHeldFigure", &PvpTeamPicker::DropHeldFigure);
    c.Method("CloseInfoPanel", &PvpTeamPicker::CloseInfoPanel);
    c.Method("SetFigureButtonsEnabled", &PvpTeamPicker::SetFigureButtonsEnabled);
    c.Method("OnDestroy", &PvpTeamPicker::OnDestroy);
    c.Method("SetCardsOpen", &PvpTeamPicker::SetCardsOpen);
    c.Method("SetCardsEnabled", &PvpTeamPicker::SetCardsEnabled);
    c.Method("OnCardAdded", &PvpTeamPicker::OnCardAdded);
    c.Method("Select", &PvpTeamPicker::Select);
    // The cast spells out the signature to register, the one taking the player's data and the
    // set-up; the bare address of an overloaded method would be ambiguous.
    c.Method("Bind", static_cast<void (PvpTeamPicker::*)(ScriptRuntime::Ref<Game::Figures::PlayerData>, ScriptRuntime::Ref<Game::Battle::BattleSetup>)>(&PvpTeamPicker::Bind));
    c.Method("Unbind", &PvpTeamPicker::Unbind);
    c.Method("RefreshCards", &PvpTeamPicker::RefreshCards);
    c.Method("RefreshTeamValue", &PvpTeamPicker::RefreshTeamValue);
    c.Method("SetInteractable", &PvpTeamPicker::SetInteractable);
    c.Method("ApplySkin", &PvpTeamPicker::ApplySkin);
}
