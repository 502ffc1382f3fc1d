/*
 * Switches groups of the hub's controls on and off and registers the panel classes with the script
 * runtime. The switches share one pattern: a null list counts as empty and a null entry is
 * skipped, so a panel with some members unset can still be switched. They set the enabled state
 * alone and leave tints as they are. The registration blocks tie names to members, and the slot
 * board also reports the references held by its event, which is not registered as a field.
 */
#include "Game/Figures/Hub/HubPanels.h"

#include <cmath>

#include "Platform/ScriptRuntime/ScriptRegistration.h"

namespace Game::Collection
{
using ScriptRuntime::Ref;

namespace
{
// Widths within a thousandth of a unit count as equal.
constexpr float kWidthTolerance = 0.001f;

// Reaches past the card to its item, so the card's own Interactable flag and its tint stay as they
// were; CardWidget::SetInteractable is the call that changes all three together. A missing card or
// item is passed over.
void SetCardItemEnabled(const Ref<CardWidget>& card, bool enabled)
{
    if (card != nullptr && card->Item != nullptr)
        card->Item->set_enabled(enabled);
}

// The runtime hands over a plain object, and the static cast is unchecked. It holds because this
// function is registered in the SlotBoard block and nowhere else.
void TraverseSlotBoard(ScriptRuntime::Object* object, ScriptRuntime::ReferenceVisitor& visitor)
{
    static_cast<SlotBoard*>(object)->m_ItemChosen.VisitReferences(visitor);
}
} // namespace

void FigureDetailPanel::Fill(FigureRef figure, Ref<FigureList> figures, Ref<Game::Figures::PlayerData> player)
{
    (void)figures;
    (void)player;
    // The parameter is already this call's own copy, so it is moved into the field and replaces
    // the figure held before.
    Figure = std::move(figure);
}

// The three cards are named one by one because Controls does not include their items; a control
// added to the panel has to be in one of the two groups to be switched.
void FigureDetailPanel::SetControlsEnabled(bool enabled)
{
    SetCardItemEnabled(FirstCard, enabled);
    SetCardItemEnabled(ButtonA, enabled);
    SetCardItemEnabled(ButtonB, enabled);
    // The null test stands before Count in the condition, so a missing list ends the loop before
    // its first pass. Count is read again on each pass.
    for (int32_t i = 0; Controls.Get() != nullptr && i < Controls->Count(); ++i)
        if (Ref<NuvroEngine::Behaviour> control = (*Controls)[i])
            control->set_enabled(enabled);
}

void FigureDisplayPanel::SetToggleGroupEnabled(bool enabled)
{
    // The reference declared in the if is both the null test and a hold on the item while it is
    // switched.
    for (int32_t i = 0; ToggleButtons.Get() != nullptr && i < ToggleButtons->Count(); ++i)
        if (Ref<Sprite2DToolkit::UIItemComponent> item = (*ToggleButtons)[i])
            item->set_enabled(enabled);
}

// Compares with a tolerance, because a float width that was computed or animated need not equal
// its target exactly. With a target of 120, a width of 120.0005 passes and 120.01 does not.
// Without an anchor the answer is false, so a caller waiting for the width would keep waiting.
bool FigureDisplayPanel::HasTargetWidth()
{
    return SizedAnchor != nullptr && std::fabs(SizedAnchor->Sprite().Dimensions().x - TargetWidth) <= kWidthTolerance;
}

// Touches the first group alone; the second has its own switch, so one can be on while the other
// is off.
void FigureSlotPanel::SetFirstToggleGroupEnabled(bool enabled)
{
    for (int32_t i = 0; FirstToggles.Get() != nullptr && i < FirstToggles->Count(); ++i)
        if (Ref<Sprite2DToolkit::UIItemComponent> item = (*FirstToggles)[i])
            item->set_enabled(enabled);
}

void FigureSlotPanel::SetSecondToggleGroupEnabled(bool enabled)
{
    for (int32_t i = 0; SecondToggles.Get() != nullptr && i < SecondToggles->Count(); ++i)
        if (Ref<Sprite2DToolkit::UIItemComponent> item = (*SecondToggles)[i])
            item->set_enabled(enabled);
}
} // namespace Game::Collection

// The name strings are written by hand beside the members and do not follow a rename in C++, so a
// changed member name leaves the registered name as it was.
NUVRO_SCRIPT_CLASS(Game::Collection::FigureDetailPanel, NuvroEngine::NovaBehaviour, "Game.Collection.dll", "Game.Collection", "FigureDetailPanel")
{
    using Game::Collection::FigureDetailPanel;
    c.Field("Figure", &FigureDetailPanel::Figure);
    c.Field("FirstCard", &FigureDetailPanel::FirstCard);
    c.Field("ButtonA", &FigureDetailPanel::ButtonA);
    c.Field("ButtonB", &FigureDetailPanel::ButtonB);
    c.Field("Controls", &FigureDetailPanel::Controls);
    c.Field("ShadedControlA", &FigureDetailPanel::ShadedControlA);
    c.Field("ShadedControlB", &FigureDetailPanel::ShadedControlB);
    c.Field("ShadedSprite", &FigureDetailPanel::ShadedSprite);
    c.Field("ShadedText", &FigureDetailPanel::ShadedText);
    c.Field("Tabs", &FigureDetailPanel::Tabs);
    c.Field("AbilityDrag", &FigureDetailPanel::AbilityDrag);
    // Virtual marks the methods that the class declares virtual; the two need to change together.
    c.Method("Fill", &FigureDetailPanel::Fill).Virtual();
    c.Method("SetControlsEnabled", &FigureDetailPanel::SetControlsEnabled).Virtual();
}
NUVRO_SCRIPT_CLASS(Game::Collection::FigureDisplayPanel, NuvroEngine::NovaBehaviour, "Game.Collection.dll", "Game.Collection", "FigureDisplayPanel")
{
    using Game::Collection::FigureDisplayPanel;
    c.Field("Slots", &FigureDisplayPanel::Slots);
    c.Field("ToggleButtons", &FigureDisplayPanel::ToggleButtons);
    c.Field("SkipReveal", &FigureDisplayPanel::SkipReveal);
    c.Field("Marker", &FigureDisplayPanel::Marker);
    c.Field("LabelAnchor", &FigureDisplayPanel::LabelAnchor);
    c.Field("SizedAnchor", &FigureDisplayPanel::SizedAnchor);
    c.Field("TargetWidth", &FigureDisplayPanel::TargetWidth);
    c.Field("Control", &FigureDisplayPanel::Control);
    c.Field("ArrowControl", &FigureDisplayPanel::ArrowControl);
    c.Field("ConfirmControl", &FigureDisplayPanel::ConfirmControl);
    c.Field("Selected", &FigureDisplayPanel::Selected);
    c.Field("Pending", &FigureDisplayPanel::Pending);
    c.Method("SetToggleGroupEnabled", &FigureDisplayPanel::SetToggleGroupEnabled).Virtual();
    c.Method("HasTargetWidth", &FigureDisplayPanel::HasTargetWidth).Virtual();
}
NUVRO_SCRIPT_CLASS(Game::Collection::FigureSlotPanel, NuvroEngine::NovaBehaviour, "Game.Collection.dll", "Game.Collection", "FigureSlotPanel")
{
    using Game::Collection::FigureSlotPanel;
    c.Field("Slots", &FigureSlotPanel::Slots);
    c.Field("FirstToggles", &FigureSlotPanel::FirstToggles);
    c.Field("SecondToggles", &FigureSlotPanel::SecondToggles);
    c.Method("SetFirstToggleGroupEnabled", &FigureSlotPanel::SetFirstToggleGroupEnabled).Virtual();
    c.Method("SetSecondToggleGroupEnabled", &FigureSlotPanel::SetSecondToggleGroupEnabled).Virtual();
}
NUVRO_SCRIPT_CLASS(Game::Collection::SlotRow, NuvroEngine::NovaBehaviour, "Game.Collection.dll", "Game.Collection", "SlotRow")
{
    c.Field("Slots", &Game::Collection::SlotRow::Slots);
}
NUVRO_SCRIPT_CLASS(Game::Collection::SlotBoard, NuvroEngine::NovaBehaviour, "Game.Collection.dll", "Game.Collection", "SlotBoard")
{
    using Game::Collection::SlotBoard;
    c.Field("FlagA", &SlotBoard::FlagA);
    c.Field("FlagB", &SlotBoard::FlagB);
    c.Field("Rows", &SlotBoard::Rows);
    c.Field("CurrentIndex", &SlotBoard::CurrentIndex);
    // The handlers live in m_ItemChosen, which has no Field entry here, so this callback is what
    // shows their references to the runtime's visitor.
    c.Traverse(&Game::Collection::TraverseSlotBoard);
    c.Method("set_FlagA", &SlotBoard::set_FlagA);
    c.Method("set_FlagB", &SlotBoard::set_FlagB);
    c.Method("get_Rows", &SlotBoard::get_Rows);
    c.Method("get_CurrentIndex", &SlotBoard::get_CurrentIndex);
    c.Method("add_ItemChosen", &SlotBoard::add_ItemChosen);
    c.Method("remove_ItemChosen", &SlotBoard::remove_ItemChosen);
}
// Fields only: the panel has no methods of its own, and choices are heard through the event of the
// board it holds.
NUVRO_SCRIPT_CLASS(Game::Collection::HubExtraPanel, NuvroEngine::NovaBehaviour, "Game.Collection.dll", "Game.Collection", "HubExtraPanel")
{
    using Game::Collection::HubExtraPanel;
    c.Field("Board", &HubExtraPanel::Board);
    c.Field("FocusControl", &HubExtraPanel::FocusControl);
    c.Field("ModelCamera", &HubExtraPanel::ModelCamera);
    c.Field("Control", &HubExtraPanel::Control);
}
