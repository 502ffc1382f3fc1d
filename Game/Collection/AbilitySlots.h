#pragma once
// A figure's abilities as a row of slots. AbilitySlotItem is one slot: a frame whose
// sprite tells the ability's kind and whether it is unlocked, the ability's icon, an empty
// marker and a button. AbilitySlotList fills its slots from the definition's ability
// entries in order and the figure's current abilities (a position the figure has not
// learned stays empty), follows the figure's changes, and opens the ability pop-up over a
// tapped slot; a second tap on it, a tap on an empty slot or a release elsewhere closes it.

#include <cstdint>
#include <vector>

#include "Game/Collection/InfoPopup/AbilityInfoPopup.h"
#include "Game/Figures/FigureInstance.h"
#include "Game/Toolkits/Sprite2D/ToolkitComponents.h"
#include "Platform/Sprite2D/Sprite.h"
#include "Platform/Sprite2D/UIItem.h"
#include "ScriptApi/CoreModule/GameObject.h"
#include "ScriptApi/CoreModule/NovaBehaviour.h"

namespace Game::Collection
{
class AbilitySlotItem : public NuvroEngine::NovaBehaviour
{
public:
    static constexpr const char* kEmptyFrame = "frame_empty";
    static constexpr const char* kTimedFrame = "frame_timed";
    static constexpr const char* kTimedMarkedSuffix = "_on";
    static constexpr const char* kTimedUnmarkedSuffix = "_off";
    static constexpr const char* kChargedFrame = "frame_charged";
    static constexpr const char* kStagedFrame = "frame_staged";
    static constexpr const char* kMarkedSuffix = "_on";

    // The frame's sprite name for an ability (or none) and its unlocked mark.
    static std::string FrameName(const ScriptRuntime::Ref<Game::Abilities::AbilityDefinition>& ability, bool marked);

    void Set(ScriptRuntime::Ref<Game::Abilities::AbilityDefinition> ability, bool marked);
    void Set(ScriptRuntime::Ref<Game::Abilities::AbilityDefinition> ability) { Set(std::move(ability), false); }
    ScriptRuntime::Ref<Game::Abilities::AbilityDefinition> Ability() const { return m_Ability; }
    void Refresh();
    // Takes each toolkit part not given directly from its component (a prefab's slot
    // refers to components); on waking, and by the pop-up that holds the slot, which may
    // wake first.
    void TakeToolkitParts();
    void Awake() { TakeToolkitParts(); }

    // Toolkit parts; they belong to the slot's game objects and outlive the component.
    Sprite2D::UIItem* m_Button = nullptr;
    Sprite2D::Sprite* m_Frame = nullptr;
    Sprite2D::Sprite* m_Icon = nullptr;
    ScriptRuntime::Ref<NuvroEngine::GameObject> m_IconObject;
    ScriptRuntime::Ref<NuvroEngine::GameObject> m_EmptyMarker;
    ScriptRuntime::Ref<Game::Abilities::AbilityDefinition> m_Ability;
    // The components holding the toolkit parts.
    ScriptRuntime::Ref<Sprite2DToolkit::UIItemComponent> m_ButtonComponent;
    ScriptRuntime::Ref<Sprite2DToolkit::SpriteComponent> m_FrameComponent;
    ScriptRuntime::Ref<Sprite2DToolkit::SpriteComponent> m_IconComponent;
};

class AbilitySlotList : public NuvroEngine::NovaBehaviour
{
public:
    using SlotArray = ScriptRuntime::Array<ScriptRuntime::Ref<AbilitySlotItem>>;

    static constexpr const char* kPopupPath = "UI/AbilityInfoPopup";
    static constexpr const char* kClickSound = "Sounds/UI/SlotClick";
    static constexpr NuvroEngine::Vector3 kPopupOffset{0.0f, 0.0f, 6.0f};
    static constexpr Sprite2D::Color kActiveTint{1.0f, 1.0f, 1.0f, 1.0f};
    static constexpr Sprite2D::Color kInactiveTint{0.5f, 0.5f, 0.5f, 1.0f};

    void ctor() { m_FollowChanges = true; }

    void SetFigure(ScriptRuntime::Ref<Game::Figures::FigureInstance> figure);
    ScriptRuntime::Ref<Game::Figures::FigureInstance> Figure() const { return m_Figure; }
    void Refresh();
    void SetButtonsEnabled(bool enabled);
    // Switches the buttons and tints every icon and frame white (on) or grey (off).
    void SetInteractable(bool interactable);
    void OnSlotClicked(const Sprite2D::UIItem& button);
    void ShowAbilityPopup(ScriptRuntime::Ref<AbilitySlotItem> slot);
    void ClosePopup();
    ScriptRuntime::Ref<Game::Abilities::AbilityInfoPopup> Popup() const { return m_Popup; }

    void Start();
    void OnEnable();
    void OnDisable();
    void Update();
    void OnDestroy();

    ScriptRuntime::Ref<SlotArray> m_Slots;
    bool m_FollowChanges;
    ScriptRuntime::Ref<Game::Abilities::AbilityInfoPopup> m_Popup;
    // The layer of the toolkit camera the pointer is seen through: the first slot's.
    int32_t m_PointerLayer;
    ScriptRuntime::Ref<Game::Figures::FigureInstance> m_Figure;

private:
    void Subscribe();
    void Unsubscribe();
    void OnFigureChanged();

    bool m_Subscribed = false;
    struct ClickSubscription
    {
        Sprite2D::UIItem* button;
        int id;
    };
    std::vector<ClickSubscription> m_ClickSubscriptions;
};
} // namespace Game::Collection
