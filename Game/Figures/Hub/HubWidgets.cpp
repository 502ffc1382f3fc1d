/*
 * Keeps the input and the look of the hub's small widgets in step: switching an item on or off
 * also tints its sprite white or grey. Lists go through one shared function, which the tabs, the
 * figure row and the shelf all use, while the card and the lockable button each remember a state
 * and act just on a change. The rest registers the widgets with the script runtime.
 */
#include "Game/Figures/Hub/HubWidgets.h"

#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "ScriptApi/CoreModule/GameObject.h"

namespace Game::Collection
{
using ScriptRuntime::Ref;

namespace
{
// The item must not be null, and both callers test it first. The sprite is looked up on the item's
// own object, and an item without one is left untinted.
void TintItem(const Ref<Sprite2DToolkit::UIItemComponent>& item, bool white)
{
    if (Ref<Sprite2DToolkit::SpriteComponent> sprite = item->gameObject()->GetComponent<Sprite2DToolkit::SpriteComponent>())
        sprite->Sprite().SetColor(white ? kHubWhite : kHubGrey);
}
} // namespace

void SetItemsEnabledTinted(const Ref<ItemList>& items, bool enabled)
{
    for (int32_t i = 0; items.Get() != nullptr && i < items->Count(); ++i)
        if (Ref<Sprite2DToolkit::UIItemComponent> item = (*items)[i])
        {
            item->set_enabled(enabled);
            TintItem(item, enabled);
        }
}

// The equal-value return means a repeated call does not reach the item. A new card starts with
// Interactable true, so SetInteractable(true) on it leaves the item's input and tint exactly as
// they were.
void CardWidget::SetInteractable(bool interactable)
{
    if (interactable == Interactable)
        return;
    // Stored before the item is tested, so a card without an item still remembers its state.
    Interactable = interactable;
    if (Item != nullptr)
    {
        Item->set_enabled(interactable);
        TintItem(Item, interactable);
    }
}

// Changes input alone and leaves the colours; SetEnabledTinted is the variant that does both.
void FigureRow::SetItemsEnabled(bool enabled)
{
    for (int32_t i = 0; Items.Get() != nullptr && i < Items->Count(); ++i)
        if (Ref<Sprite2DToolkit::UIItemComponent> item = (*Items)[i])
            item->set_enabled(enabled);
}

// No state is kept, so each call applies everything again. Locked is the opposite of enabled:
// SetLocked(true) turns the shelf grey and passes false on to the items.
void ItemShelf::SetLocked(bool locked)
{
    if (Shelf != nullptr)
        Shelf->Sprite().SetColor(locked ? kHubGrey : kHubWhite);
    SetItemsEnabledTinted(Items, !locked);
}
void LockableButton::SetUnlocked(bool unlocked)
{
    if (unlocked == Unlocked)
        return;
    Unlocked = unlocked;
    // One tint serves both parts, so the sprite and the label cannot differ.
    const Sprite2D::Color tint = unlocked ? kHubWhite : kHubGrey;
    if (Button != nullptr)
    {
        Button->Item().SetEnabled(unlocked);
        if (Ref<Sprite2DToolkit::SpriteComponent> sprite = Button->GetComponent<Sprite2DToolkit::SpriteComponent>(); sprite != nullptr)
            sprite->Sprite().SetColor(tint);
    }
    // The label takes the engine's colour type, so the four channels are copied across; a locked
    // label gets 0.5, 0.5, 0.5 and full alpha.
    if (Label != nullptr)
        Label->set_color(NuvroEngine::Color{tint.r, tint.g, tint.b, tint.a});
}
} // namespace Game::Collection

NUVRO_SCRIPT_CLASS(Game::Collection::CardWidget, NuvroEngine::NovaBehaviour, "Game.Collection.dll", "Game.Collection", "CardWidget")
{
    using Game::Collection::CardWidget;
    c.Field("Item", &CardWidget::Item);
    c.Field("Interactable", &CardWidget::Interactable);
    c.Method("SetInteractable", &CardWidget::SetInteractable).Virtual();
}
NUVRO_SCRIPT_CLASS(Game::Collection::DetailTabs, NuvroEngine::NovaBehaviour, "Game.Collection.dll", "Game.Collection", "DetailTabs")
{
    c.Field("Items", &Game::Collection::DetailTabs::Items);
    c.Method("SetEnabled", &Game::Collection::DetailTabs::SetEnabled).Virtual();
}
NUVRO_SCRIPT_CLASS(Game::Collection::FigureRow, NuvroEngine::NovaBehaviour, "Game.Collection.dll", "Game.Collection", "FigureRow")
{
    using Game::Collection::FigureRow;
    c.Field("Items", &FigureRow::Items);
    c.Method("SetItemsEnabled", &FigureRow::SetItemsEnabled).Virtual();
    c.Method("SetEnabledTinted", &FigureRow::SetEnabledTinted).Virtual();
}
NUVRO_SCRIPT_CLASS(Game::Collection::ItemShelf, NuvroEngine::NovaBehaviour, "Game.Collection.dll", "Game.Collection", "ItemShelf")
{
    using Game::Collection::ItemShelf;
    c.Field("Shelf", &ItemShelf::Shelf);
    c.Field("Items", &ItemShelf::Items);
    c.Method("SetLocked", &ItemShelf::SetLocked).Virtual();
}
NUVRO_SCRIPT_CLASS(Game::Collection::TouchRotateCamera, NuvroEngine::NovaBehaviour, "Game.Collection.dll", "Game.Collection", "TouchRotateCamera")
{
    c.Field("ViewCamera", &Game::Collection::TouchRotateCamera::ViewCamera);
    c.Method("get_Camera", &Game::Collection::TouchRotateCamera::get_Camera);
}

// The constructor gives both speeds 200 and leaves Setting alone.
NUVRO_SCRIPT_CLASS(Game::Collection::TouchRotator, NuvroEngine::NovaBehaviour, "Game.Collection.dll", "Game.Collection", "TouchRotator")
{
    using Game::Collection::TouchRotator;
    c.Field("HorizontalSpeed", &TouchRotator::HorizontalSpeed);
    c.Field("VerticalSpeed", &TouchRotator::VerticalSpeed);
    c.Field("Setting", &TouchRotator::Setting);
}
NUVRO_SCRIPT_CLASS(Game::Collection::LockableButton, NuvroEngine::NovaBehaviour, "Game.Collection.dll", "Game.Collection", "LockableButton")
{
    using Game::Collection::LockableButton;
    c.Field("Label", &LockableButton::Label);
    c.Field("Button", &LockableButton::Button);
    c.Field("Unlocked", &LockableButton::Unlocked);
    // Registered without the Virtual mark, as the class declares this method non-virtual.
    c.Method("SetUnlocked", &LockableButton::SetUnlocked);
    c.Method("get_Unlocked", &LockableButton::get_Unlocked);
}
