#pragma once
// The loadout hub screen as its users see it: the scene's one hub (Instance, from its wake
// to its destruction), the two return flags the screens that load it leave for its back
// button, the members its scene sets, and its panels by name. Showing a panel hides the
// current one, records the current name in the history unless asked not to, and opens
// the named panel; each named panel is the game object of one member. Showing the panel
// already shown does nothing. While a figure grid shows an opened stack it holds the back
// button (StackOpen).

#include <string>

#include "Game/Figures/CurrencyCounter.h"
#include "Game/Figures/Hub/FigureListPanel.h"
#include "Game/Figures/Hub/HubPanels.h"
#include "Game/Figures/Hub/HubWidgets.h"
#include "Game/Figures/Hub/ItemGrid.h"
#include "Game/Toolkits/Sprite2D/ToolkitComponents.h"
#include "Platform/ScriptRuntime/ScriptCollections.h"
#include "ScriptApi/AnimationModule/Animator.h"
#include "ScriptApi/CoreModule/EngineObjects.h"
#include "ScriptApi/CoreModule/GameObject.h"
#include "ScriptApi/CoreModule/NovaBehaviour.h"
#include "ScriptApi/CoreModule/Transform.h"

namespace Game::Collection
{
class LoadoutHubScreen : public NuvroEngine::NovaBehaviour
{
public:
    using TextList = System::Collections::Generic::List<ScriptRuntime::Ref<System::String>>;

    static constexpr const char* PanelHome = "Home";
    static constexpr const char* PanelCollection = "FigureSlots";
    static constexpr const char* PanelCatalog = "Catalog";
    static constexpr const char* PanelTower = "Tower";
    static constexpr const char* PanelItems = "Items";
    static constexpr const char* PanelDetail = "FigureDetail";
    static constexpr const char* PanelShowcase = "FigureDisplay";
    static constexpr const char* PanelAccessory = "Accessory";
    static constexpr const char* PanelTraining = "Training";
    static constexpr const char* PanelEquip = "Equip";
    static constexpr const char* kHomePanel = PanelHome;
    static constexpr const char* kDetailPanel = PanelDetail;
    static constexpr const char* kDisplayPanel = PanelShowcase;
    static constexpr const char* kFigurePanel = PanelCollection;
    static constexpr const char* kExtraPanel = "Extra";
    static constexpr const char* kItemPanel = PanelItems;

    // Set by the screens that load the hub: Back then leaves to the main scene, or to the
    // lobby. They outlive scene changes; the hub clears each when it uses it.
    static bool ReturnToMainScene;
    static bool ReturnToLobby;

    static ScriptRuntime::Ref<LoadoutHubScreen> get_Instance();
    static void ResetStatics();

    void ctor();
    void Awake();
    void OnDestroy();

    ScriptRuntime::Ref<System::String> get_CurrentPanel() const { return CurrentPanel; }
    bool get_StackOpen() const { return StackOpen; }
    void set_StackOpen(bool open) { StackOpen = open; }
    bool IsOnPanel(const char* name) const;
    virtual void ShowPanel(ScriptRuntime::Ref<System::String> name, bool fromBack);
    // The game object of the named panel; null for a name the hub has no panel of.
    ScriptRuntime::Ref<NuvroEngine::GameObject> PanelObject(const std::string& name);

    ScriptRuntime::Ref<NuvroEngine::GameObject> HomeRoot;
    ScriptRuntime::Ref<NuvroEngine::Animator> ScreenAnimator;
    // Controls that carry a tutorial gate; the anchor and the gate holder are also items.
    ScriptRuntime::Ref<Sprite2DToolkit::UIItemComponent> FigureAnchor;
    ScriptRuntime::Ref<NuvroEngine::Behaviour> ControlA;
    ScriptRuntime::Ref<NuvroEngine::Behaviour> ControlB;
    ScriptRuntime::Ref<Sprite2DToolkit::UIItemComponent> GateHolder;
    // A behaviour with a child sprite.
    ScriptRuntime::Ref<NuvroEngine::Behaviour> ControlC;
    ScriptRuntime::Ref<NuvroEngine::Component> HomeExtra;
    ScriptRuntime::Ref<FigureDetailPanel> DetailPanel;
    ScriptRuntime::Ref<FigureDisplayPanel> DisplayPanel;
    ScriptRuntime::Ref<FigureSlotPanel> FigurePanel;
    ScriptRuntime::Ref<HubExtraPanel> ExtraPanel;
    // The grid sits on the item panel's object, which is active with the item list.
    ScriptRuntime::Ref<ItemGrid> ItemPanel;
    ScriptRuntime::Ref<Sprite2DToolkit::UIItemComponent> EquipButton;
    ScriptRuntime::Ref<Game::Collection::ItemShelf> ItemShelf;
    ScriptRuntime::Ref<Game::Collection::FigureRow> FigureRow;
    ScriptRuntime::Ref<Sprite2DToolkit::ToolkitCameraComponent> UiCamera;
    ScriptRuntime::Ref<NuvroEngine::Transform> ModelAnchor;
    ScriptRuntime::Ref<TouchRotateCamera> ModelCamera;
    ScriptRuntime::Ref<System::String> CurrentPanel;
    ScriptRuntime::Ref<TextList> History;
    // The coin counter, and a part of it (its add button) that screens which slide the
    // counter in to show a price hide meanwhile.
    ScriptRuntime::Ref<Game::Figures::CurrencyCounter> CurrencyCounter;
    ScriptRuntime::Ref<NuvroEngine::GameObject> CurrencyCounterExtra;
    bool StackOpen;
    ScriptRuntime::Ref<Sprite2DToolkit::UIItemComponent> BackButton;
    // The two panels that list the player's figures: the collection and the training.
    ScriptRuntime::Ref<FigureListPanel> CollectionPanel;
    ScriptRuntime::Ref<FigureListPanel> TrainingPanel;
    // The home view's four tabs.
    ScriptRuntime::Ref<Sprite2DToolkit::UIItemComponent> CollectionTab;
    ScriptRuntime::Ref<Sprite2DToolkit::UIItemComponent> CatalogTab;
    ScriptRuntime::Ref<Sprite2DToolkit::UIItemComponent> TowerTab;
    ScriptRuntime::Ref<Sprite2DToolkit::UIItemComponent> ItemsTab;
    // Panels whose classes sit above the hub's face: the accessory inventory, the equipped
    // accessory bar, the held-item panel and the team strip.
    ScriptRuntime::Ref<NuvroEngine::NovaBehaviour> ItemsPanel;
    ScriptRuntime::Ref<NuvroEngine::NovaBehaviour> AccessoryBar;
    ScriptRuntime::Ref<NuvroEngine::NovaBehaviour> EquipPanel;
    ScriptRuntime::Ref<NuvroEngine::NovaBehaviour> TeamStrip;
    // The cover hidden once the scene has loaded.
    ScriptRuntime::Ref<NuvroEngine::NovaBehaviour> TransitionCover;
    // The rig of the figure view, which the training panel tweens, and the camera holder.
    ScriptRuntime::Ref<NuvroEngine::Transform> ViewRig;
    ScriptRuntime::Ref<NuvroEngine::Transform> CameraHolder;
    ScriptRuntime::Ref<Sprite2DToolkit::UIItemComponent> OverlayButton;
};
} // namespace Game::Collection
