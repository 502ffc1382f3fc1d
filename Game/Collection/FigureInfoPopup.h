#pragma once
// The compact card about one owned figure that a screen shows above a tapped figure card:
// four stat totals, the type icon, the figure's abilities in slots, the equipped item, and
// a button for the type-matchup panel. A tapped ability slot opens the ability pop-up
// above it; at most one of the two sub-pop-ups is open, and a tap blocker (when there is
// one) closes the open one. Every late update the body is shifted sideways to keep the
// frame 5 pixels inside the screen's left and right edges.

#include <cstdint>
#include <vector>

#include "Game/Collection/InfoPopup/AbilityInfoPopup.h"
#include "Game/Collection/AbilitySlots.h"
#include "Game/Items/ItemIcon.h"
#include "Game/Map/TypeMatchup/TypeMatchupPanel.h"
#include "Game/Toolkits/Sprite2D/ToolkitComponents.h"
#include "Game/Toolkits/Sprite2D/ToolkitPartComponents.h"
#include "Platform/Sprite2D/Sprite.h"
#include "Platform/Sprite2D/TextMesh.h"
#include "Platform/Sprite2D/ToolkitCamera.h"
#include "ScriptApi/CoreModule/Transform.h"

namespace Game::Collection
{
class FigureInfoPopup : public NuvroEngine::NovaBehaviour
{
public:
    static constexpr int32_t kStatOrder[] = {0, 1, 4, 3};
    static constexpr float kEdgeMargin = 5.0f;
    static constexpr const char* kNoItemKey = "Item_None";
    static constexpr const char* kItemIconPath = "UI/ItemIcon";
    static constexpr const char* kClickSound = "Sounds/UI/SlotClick";

    // Binds the figure unless it is the one shown: closes both sub-pop-ups and redraws.
    void SetFigure(ScriptRuntime::Ref<Game::Figures::FigureInstance> figure);
    ScriptRuntime::Ref<Game::Figures::FigureInstance> Figure() const { return m_Figure; }
    // Forgets the figure without touching the display.
    void Clear() { m_Figure = nullptr; }
    void SetButtonsEnabled(bool enabled);
    void Refresh();

    void OnSlotClicked(const Sprite2D::UIItem& button);
    void ToggleTypePanel();
    void CloseAbilityPopup();
    void CloseTypePanel();
    void KeepOnScreen();

    // Takes each toolkit part not given directly from its component (a prefab's pop-up
    // refers to components), its slots' too.
    void Awake();
    // Closes the two sub-pop-ups (the ability pop-up and the type panel) straight away, each
    // only when its own flag is on, whatever its parents, and leaving the tap blocker and
    // the pop-ups' contents alone; then takes the pop-up's own transform as the one the
    // per-frame placement follows.
    void Start();
    void OnEnable();
    void OnDisable();
    void LateUpdate() { KeepOnScreen(); }
    void OnDestroy();

    // Toolkit parts; they belong to the pop-up's game objects and outlive the component.
    Sprite2D::ToolkitCamera* m_Camera = nullptr;
    ScriptRuntime::Ref<NuvroEngine::Transform> m_Body;
    Sprite2D::SlicedSprite* m_Frame = nullptr;
    ScriptRuntime::Ref<NuvroEngine::Transform> m_FrameTransform;
    Sprite2D::TextMesh* m_StatLabels[4] = {};
    ScriptRuntime::Ref<AbilitySlotList::SlotArray> m_Slots;
    ScriptRuntime::Ref<Game::Abilities::AbilityInfoPopup> m_AbilityPopup;
    Sprite2D::Sprite* m_TypeIcon = nullptr;
    Sprite2D::UIItem* m_InfoButton = nullptr;
    ScriptRuntime::Ref<Game::Map::TypeMatchupPanel> m_TypePanel;
    ScriptRuntime::Ref<NuvroEngine::Transform> m_ItemIconParent;
    Sprite2D::TextMesh* m_ItemLabel = nullptr;
    // The tap blocker's button and its game object; both may be missing.
    Sprite2D::UIItem* m_TapBlocker = nullptr;
    ScriptRuntime::Ref<NuvroEngine::GameObject> m_TapBlockerObject;
    ScriptRuntime::Ref<NuvroEngine::Transform> m_Tracked;
    NuvroEngine::Vector3 m_LastTracked;
    ScriptRuntime::Ref<Game::Items::ItemIcon> m_ItemIcon;
    ScriptRuntime::Ref<Game::Figures::FigureInstance> m_Figure;

    // The components holding the toolkit parts; the camera is the screen's to give.
    using TextComponentArray = ScriptRuntime::Array<ScriptRuntime::Ref<Sprite2DToolkit::TextMeshComponent>>;
    ScriptRuntime::Ref<Sprite2DToolkit::SlicedSpriteComponent> m_FrameComponent;
    ScriptRuntime::Ref<TextComponentArray> m_StatLabelComponents;
    ScriptRuntime::Ref<Sprite2DToolkit::SpriteComponent> m_TypeIconComponent;
    ScriptRuntime::Ref<Sprite2DToolkit::UIItemComponent> m_InfoButtonComponent;
    ScriptRuntime::Ref<Sprite2DToolkit::TextMeshComponent> m_ItemLabelComponent;
    ScriptRuntime::Ref<Sprite2DToolkit::UIItemComponent> m_TapBlockerComponent;

private:
    void ShowBlocker(void (FigureInfoPopup::*close)());
    void HideBlocker();

    struct ClickSubscription
    {
        Sprite2D::UIItem* button;
        int id;
        // The info button listens to the plain click, the slots to the click with the item.
        bool plainClick;
    };
    std::vector<ClickSubscription> m_ClickSubscriptions;
    int m_BlockerPress = 0;
};
} // namespace Game::Collection
