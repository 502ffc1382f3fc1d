#pragma once
// The loadout hub's small widgets as the hub's users drive them: the card widget whose
// input and look follow one interactable flag, the detail panel's tabs, the row of figure
// items, the item shelf, and the touch-rotate camera that shows a figure model. Their
// items' sprites are tinted white when they react and grey when they do not.

#include "Game/Toolkits/Sprite2D/ToolkitComponents.h"
#include "Platform/ScriptRuntime/ScriptCollections.h"
#include "Platform/Sprite2D/Sprite.h"
#include "ScriptApi/CoreModule/Camera.h"
#include "ScriptApi/CoreModule/NovaBehaviour.h"
#include "ScriptApi/RichText/RichTextBase.h"

namespace Game::Collection
{
using ItemList = System::Collections::Generic::List<ScriptRuntime::Ref<Sprite2DToolkit::UIItemComponent>>;

inline constexpr Sprite2D::Color kHubWhite{1.0f, 1.0f, 1.0f, 1.0f};
inline constexpr Sprite2D::Color kHubGrey{0.5f, 0.5f, 0.5f, 1.0f};

// Each item's input on or off, its sprite (when it has one) white or grey with it.
void SetItemsEnabledTinted(const ScriptRuntime::Ref<ItemList>& items, bool enabled);

class CardWidget : public NuvroEngine::NovaBehaviour
{
public:
    void ctor() { Interactable = true; }
    // Stores a changed value and gives the item its input and tint; an equal one is left.
    virtual void SetInteractable(bool interactable);

    ScriptRuntime::Ref<Sprite2DToolkit::UIItemComponent> Item;
    bool Interactable;
};

class DetailTabs : public NuvroEngine::NovaBehaviour
{
public:
    virtual void SetEnabled(bool enabled) { SetItemsEnabledTinted(Items, enabled); }

    ScriptRuntime::Ref<ItemList> Items;
};

class FigureRow : public NuvroEngine::NovaBehaviour
{
public:
    virtual void SetItemsEnabled(bool enabled);
    virtual void SetEnabledTinted(bool enabled) { SetItemsEnabledTinted(Items, enabled); }

    ScriptRuntime::Ref<ItemList> Items;
};

class ItemShelf : public NuvroEngine::NovaBehaviour
{
public:
    // Locked: the shelf grey and every item's button off and grey.
    virtual void SetLocked(bool locked);

    ScriptRuntime::Ref<Sprite2DToolkit::SpriteComponent> Shelf;
    ScriptRuntime::Ref<ItemList> Items;
};

class TouchRotateCamera : public NuvroEngine::NovaBehaviour
{
public:
    ScriptRuntime::Ref<NuvroEngine::Camera> get_Camera() const { return ViewCamera; }

    ScriptRuntime::Ref<NuvroEngine::Camera> ViewCamera;
};

// Turns its transform by drags at its two speeds; its setting is its own.
class TouchRotator : public NuvroEngine::NovaBehaviour
{
public:
    void ctor()
    {
        HorizontalSpeed = 200.0f;
        VerticalSpeed = 200.0f;
    }

    float HorizontalSpeed;
    float VerticalSpeed;
    bool Setting;
};

// A button with an unlocked and a locked look: locked, it takes no taps and its sprite and
// label are grey.
class LockableButton : public NuvroEngine::NovaBehaviour
{
public:
    // Changes only a different state.
    void SetUnlocked(bool unlocked);
    bool get_Unlocked() const { return Unlocked; }

    ScriptRuntime::Ref<RichText::RichTextBase> Label;
    ScriptRuntime::Ref<Sprite2DToolkit::UIItemComponent> Button;
    bool Unlocked;
};
} // namespace Game::Collection
