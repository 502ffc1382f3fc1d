#pragma once
// The versus battle screen's small widgets as the tutorial and the line-up code reach
// them: a figure card of the picker (its input, its sprite and the figure it shows), a
// slot of the line-up's slot bar (its input and its occupant), the slot bar with its three
// slots and the animator of its presenter, the figure information panel with its entries,
// and the item picker with its slot, its list of items and its responsiveness. The
// figures and contents are plain objects: they belong to the layers above.

#include "Platform/ScriptRuntime/ScriptDelegate.h"
#include "Game/Toolkits/Sprite2D/ToolkitComponents.h"
#include "Platform/ScriptRuntime/ScriptCollections.h"
#include "ScriptApi/AnimationModule/Animator.h"
#include "ScriptApi/CoreModule/NovaBehaviour.h"

namespace Game::Online
{
class PvpFigureCard : public NuvroEngine::NovaBehaviour
{
public:
    using SpriteList = System::Collections::Generic::List<ScriptRuntime::Ref<Sprite2DToolkit::SpriteComponent>>;

    void ctor();
    // Shows the figure (none: an empty card).
    void SetFigure(ScriptRuntime::Ref<ScriptRuntime::Object> figure) { Figure = std::move(figure); }
    // The tower battles' look of the card.
    void SetTowerStyle(bool towerStyle) { TowerStyle = towerStyle; }
    // Tints the first count of the card's colourable parts.
    void TintParts(const Sprite2D::Color& colour, int32_t count);

    // The behaviour that takes the card's touches.
    ScriptRuntime::Ref<NuvroEngine::Behaviour> Input;
    ScriptRuntime::Ref<Sprite2DToolkit::SpriteComponent> Sprite;
    ScriptRuntime::Ref<ScriptRuntime::Object> Figure;
    // The touch button whose tap opens the information panel and whose drag-off lifts
    // the figure.
    ScriptRuntime::Ref<Sprite2DToolkit::UIItemComponent> Button;
    // The sprites that take the card's tint, in order: the first two (picture and frame)
    // show whether the figure may still join, all of them whether the card is usable.
    ScriptRuntime::Ref<SpriteList> Parts;
    bool TowerStyle;
};

class PvpSlot : public NuvroEngine::NovaBehaviour
{
public:
    ScriptRuntime::Ref<NuvroEngine::Behaviour> Input;
    // The figure placed in the slot; none while it is empty.
    ScriptRuntime::Ref<ScriptRuntime::Object> Occupant;
};

class PvpSlotBar : public NuvroEngine::NovaBehaviour
{
public:
    ScriptRuntime::Ref<PvpSlot> Slot1;
    ScriptRuntime::Ref<PvpSlot> Slot2;
    ScriptRuntime::Ref<PvpSlot> Slot3;
    // The animator of the bar's presenter, which plays the screen's intro.
    ScriptRuntime::Ref<NuvroEngine::Animator> Presenter;
};

class FigureInfoEntry : public NuvroEngine::NovaBehaviour
{
public:
    ScriptRuntime::Ref<Sprite2DToolkit::UIItemComponent> Button;
    // What the entry shows; none for an unused entry.
    ScriptRuntime::Ref<ScriptRuntime::Object> Content;
};

class FigureInfoPanel : public NuvroEngine::NovaBehaviour
{
public:
    using EntryList = System::Collections::Generic::List<ScriptRuntime::Ref<FigureInfoEntry>>;

    void ctor();
    // Switches the input of every entry's button.
    virtual void SetInputEnabled(bool enabled);
    // The figure the panel describes.
    virtual void SetFigure(ScriptRuntime::Ref<ScriptRuntime::Object> figure) { Figure = std::move(figure); }

    ScriptRuntime::Ref<EntryList> Entries;
    bool InputEnabled;
    ScriptRuntime::Ref<ScriptRuntime::Object> Figure;
};

class ItemPickerEntry : public NuvroEngine::NovaBehaviour
{
public:
    ScriptRuntime::Ref<Sprite2DToolkit::UIItemComponent> Button;
    ScriptRuntime::Ref<Sprite2DToolkit::SpriteComponent> Sprite;
};

class ItemPickerWidget : public NuvroEngine::NovaBehaviour
{
public:
    using EntryArray = ScriptRuntime::Array<ScriptRuntime::Ref<ItemPickerEntry>>;

    void ctor();
    // While not responsive the widget ignores its touches.
    virtual void set_Responsive(bool responsive) { Responsive = responsive; }
    bool get_Responsive() const { return Responsive; }
    void add_ListOpened(const ScriptRuntime::Event<>::Handler& handler) { ListOpened.Add(handler); }
    void remove_ListOpened(const ScriptRuntime::Event<>::Handler& handler) { ListOpened.Remove(handler); }

    ScriptRuntime::Event<> ListOpened;
    ScriptRuntime::Ref<Sprite2DToolkit::SpriteComponent> SlotSprite;
    ScriptRuntime::Ref<Sprite2DToolkit::UIItemComponent> SlotButton;
    ScriptRuntime::Ref<EntryArray> Items;
    bool Responsive;
};
} // namespace Game::Online
