/*
 * Declares a slot button, which turns presses into tapped and held events, and the tray that owns
 * the selection and listens to those events. The tray keeps its slots in an array whose index is
 * also the index into the equipped ids. Most object references are public so that they can be
 * registered as script fields and filled in before Start runs. Handler ids and set-up flags are
 * private bookkeeping for removing subscriptions.
 */
#pragma once
// The sliding tray of the versus battle screen: one slot button per equip slot, filled from
// the equipped accessories in equip order. A tap chooses that accessory for the coming
// battle (written into the battle's set-up and announced as a chosen-item change), a tap on
// the chosen one or an empty button deselects, and a hold shows the accessory's name and
// description. Accessories a tower forbids are greyed and untouchable; while something can
// be chosen a hint wiggles. Tutorial steps can make the tray impossible to close.

#include <cstdint>
#include <memory>

#include "Game/Collection/AccessoryViews.h"
#include "Game/Items/AccessoryItem.h"
#include "Game/Toolkits/Sprite2D/ToolkitComponents.h"
#include "Platform/ScriptRuntime/ScriptCollections.h"
#include "Platform/Tween/Tween.h"
#include "ScriptApi/AudioModule/AudioClip.h"
#include "ScriptApi/CoreModule/Coroutines.h"
#include "ScriptApi/CoreModule/NovaBehaviour.h"
#include "ScriptApi/CoreModule/Transform.h"

namespace Game::Story
{
class TutorialStep;
}

namespace Game::Collection
{
// Knows nothing of the tray or the selection: it passes itself to its listeners, which read Item
// from it.
class AccessorySlotButton : public NuvroEngine::NovaBehaviour
{
public:
    using ButtonHandler = ScriptRuntime::Delegate<void(ScriptRuntime::Ref<AccessorySlotButton>)>;
    // Shared with the tray, which uses the same tint for its own sprites when it is disabled.
    static constexpr NuvroEngine::Color kGrey{0.5f, 0.5f, 0.5f, 1.0f};

    void Setup(int32_t id);
    void Enable();
    void Disable();
    const ScriptRuntime::Ref<Game::Core::AccessoryItem>& Item() const { return m_Item; }
    void SetItem(ScriptRuntime::Ref<Game::Core::AccessoryItem> value) { m_Item = std::move(value); }
    bool Enabled() const { return m_Enabled; }
    // Changes the flag alone; Enable and Disable also switch touch and tints.
    void SetEnabled(bool value) { m_Enabled = value; }
    void OnDestroy();

    void add_Tapped(const ButtonHandler& handler) { m_Tapped.Add(handler); }
    void remove_Tapped(const ButtonHandler& handler) { m_Tapped.Remove(handler); }
    void add_Held(const ButtonHandler& handler) { m_Held.Add(handler); }
    void remove_Held(const ButtonHandler& handler) { m_Held.Remove(handler); }

    ScriptRuntime::InterlockedEvent<ScriptRuntime::Ref<AccessorySlotButton>> m_Tapped;
    ScriptRuntime::InterlockedEvent<ScriptRuntime::Ref<AccessorySlotButton>> m_Held;
    ScriptRuntime::Ref<Sprite2DToolkit::UIItemComponent> m_Button;
    ScriptRuntime::Ref<Sprite2DToolkit::SpriteComponent> m_Icon;
    ScriptRuntime::Ref<Sprite2DToolkit::SpriteComponent> m_Frame;
    ScriptRuntime::Ref<NuvroEngine::Coroutine> m_HoldRoutine;
    // True from the moment the hold timer runs out until the release, which is then not counted as
    // a tap.
    bool m_WasHeld;
    // Null for an empty slot.
    ScriptRuntime::Ref<Game::Core::AccessoryItem> m_Item;
    bool m_Enabled;

private:
    void StartHold();
    void EndHold();
    ScriptRuntime::IEnumerator HoldTimer();
    void ReleaseButton();
    // Ids of the handlers on the UI item; 0 means none is registered.
    int m_PressId = 0;
    int m_ReleaseId = 0;
};

class BattleAccessoryTray : public NuvroEngine::NovaBehaviour
{
public:
    template<typename T>
    using Ref = ScriptRuntime::Ref<T>;
    using Handler = ScriptRuntime::Delegate<void()>;
    using SpriteArray = ScriptRuntime::Array<Ref<Sprite2DToolkit::SpriteComponent>>;
    using ObjectArray = ScriptRuntime::Array<Ref<NuvroEngine::GameObject>>;
    using SlotArray = ScriptRuntime::Array<Ref<AccessorySlotButton>>;

    // Limit for height divided by width; the tall panel place is used only above it.
    static constexpr float kTallRatio = 1.34f;
    static constexpr float kSlideSeconds = 0.33f;
    static constexpr float kOvershoot = 0.85f;
    // Local position of the sliding root when open. The closed place has no constant because it
    // depends on the camera.
    static constexpr NuvroEngine::Vector3 kOpenPosition{-31.5f, 0.0f, 0.0f};
    static constexpr float kSlideOutDistance = 600.0f;
    // Added to the pop-up's local position after it has been placed on the held button.
    static constexpr NuvroEngine::Vector3 kInfoOffset{0.0f, 0.0f, -200.0f};
    static constexpr float kHintShakeSeconds = 0.25f;
    // Only z is set, so the hint turns in the screen plane by at most 67 degrees to either side.
    static constexpr NuvroEngine::Vector3 kHintShakeStrength{0.0f, 0.0f, 67.0f};
    static constexpr int kHintVibrato = 50;
    static constexpr float kHintRandomness = 45.0f;
    static constexpr float kHintInterval = 0.75f;
    static constexpr const char* kHeldLog = "BattleAccessoryTray: slot held";
    static constexpr const char* kInfoClosedLog = "BattleAccessoryTray: info closed";

    // Makes a new tray closable; m_Closable has no initializer of its own.
    void ctor() { m_Closable = true; }
    ScriptRuntime::IEnumerator Start();
    void OnDestroy();

    void EnableAll();
    void DisableAll();
    // The returned tween is already aimed at its target; the caller decides what follows its end.
    std::shared_ptr<Tween::Tween> SlideOut();
    void Toggle();
    void Close();
    void ClearSelection();
    void OnSlotTapped(Ref<AccessorySlotButton> button);
    void OnSlotHeld(Ref<AccessorySlotButton> button);
    void CloseInfo();
    bool Closable() const { return m_Closable; }
    void SetClosable(bool value) { m_Closable = value; }
    bool Enabled() const { return m_Enabled; }
    // Sets the flag without touching slots, sprites or the tray button, which EnableAll and
    // DisableAll do.
    void SetEnabled(bool value) { m_Enabled = value; }

    void add_Opened(const Handler& handler) { m_Opened.Add(handler); }
    void remove_Opened(const Handler& handler) { m_Opened.Remove(handler); }

    ScriptRuntime::InterlockedEvent<> m_Opened;
    Ref<NuvroEngine::GameObject> m_Panel;
    Ref<NuvroEngine::GameObject> m_SlidingRoot;
    // Its local x is subtracted from the camera's x to give the closed position.
    Ref<NuvroEngine::Transform> m_CloseAnchor;
    Ref<SpriteArray> m_Sprites;
    Ref<Sprite2DToolkit::SpriteComponent> m_SelectedMarker;
    // Switched off when the tray starts to open and on again when it has finished closing. The
    // array and its entries may be null.
    Ref<ObjectArray> m_HiddenWhileOpen;
    Ref<NuvroEngine::AudioClip> m_OpenSound;
    Ref<NuvroEngine::AudioClip> m_CloseSound;
    Ref<SlotArray> m_Slots;
    Ref<ItemInfoText> m_InfoPopup;
    Ref<Sprite2DToolkit::UIItemComponent> m_TrayButton;
    Ref<Sprite2DToolkit::UIItemComponent> m_InfoCloseButton;
    Ref<NuvroEngine::GameObject> m_Hint;
    Ref<NuvroEngine::GameObject> m_Unused;
    NuvroEngine::Vector3 m_PanelPosition;
    NuvroEngine::Vector3 m_PanelPositionTall;
    // Null means the tray depends on no tutorial step.
    Ref<Game::Story::TutorialStep> m_UnlockStep;
    // Changes when a slide begins, not when it ends.
    bool m_IsOpen;
    bool m_Restricted;
    // Worked out once in Start: true if at least one enabled slot holds an accessory.
    bool m_HasChoice;
    // Kept so that the endless wiggle can be killed; null once the tray has been opened.
    std::shared_ptr<Tween::Tween> m_HintTween;
    // Null while nothing is chosen.
    Ref<Game::Core::AccessoryItem> m_Selected;
    bool m_Closable;
    bool m_Enabled;

private:
    void OnOpened();
    void CloseOnScreenChange();
    void CloseOnScreenChangeWith(ScriptRuntime::Ref<ScriptRuntime::Object> change);
    // The versus screen's highlight, while a tower battle's tray is open.
    static void ShowScreenHighlight(bool shown);
    void StartHint();
    void SetHiddenWhileOpen(bool shown);
    void Choose(int32_t id);
    float CameraX() const;
    void PlayClip(const Ref<NuvroEngine::AudioClip>& clip);
    int m_TrayClick = 0;
    int m_InfoCloseClick = 0;
    // Set once the slots have their handlers.
    bool m_SetUp = false;
    // Set only if a versus screen existed when Start ran.
    bool m_ListensToScreen = false;
};
} // namespace Game::Collection
