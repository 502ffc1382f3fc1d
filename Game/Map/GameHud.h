#pragma once
// The district map scene's head-up display: three buttons, a bottom bar that slides in
// and out, two panels, a full-screen fader and the map's widgets (the scene context's
// widget list). Sequences hide and show the whole display, show or hide single widgets,
// and switch the widgets' input on and off to point the player at one widget. The
// buttons' operations end by opening or closing the map hub's panel.

#include "Game/Figures/CurrencyCounter.h"
#include "Game/Figures/Hub/CounterWidget.h"
#include "Game/Figures/Hub/FigurePanel.h"
#include "Game/FrontEnd/Popups/PopupWidget.h"
#include "Game/FrontEnd/Views/HudButton.h"
#include "Game/Map/MapEvent.h"
#include "Game/Map/MapSceneParts.h"
#include "Game/Toolkits/Sprite2D/ToolkitComponents.h"
#include "ScriptApi/CoreModule/NovaBehaviour.h"
#include "ScriptApi/CoreModule/Renderer.h"
#include "ScriptApi/CoreModule/Transform.h"

namespace Game::Map
{
class GameHud : public NuvroEngine::NovaBehaviour
{
public:
    static constexpr float kFaderScale = 500.0f;
    static constexpr float kFadeSeconds = 0.3f;
    static constexpr float kBarOutY = -500.0f;
    static constexpr float kBarInY = -1.0f;
    // The click messages of the first two buttons: the first goes to the path finder's
    // game object, the second to the scene context's own.
    static constexpr const char* kPrimaryClickMessage = "OnPrimaryButtonClicked";
    static constexpr const char* kSecondaryClickMessage = "OnSecondaryButtonClicked";

    static ScriptRuntime::Ref<GameHud> Instance();
    static void ResetStatics();

    void Show(float fadeTime);
    void Hide(float fadeTime);
    void FadeIn();
    void FadeOut();
    void HideButtons(bool animate);
    void HideButtonsOpenPanel();
    void ShowButtons();
    void ShowButtonsMerged();
    void MoveBarOut();
    void MoveBarIn();
    void RaiseHudEvent();
    // Asks the question in the confirmation dialog; the confirm button takes presses only
    // when enabled. Without a dialog nothing opens and neither callback runs.
    void OpenConfirmDialog(const std::string& question, const Game::FrontEnd::PopupWidget::Handler& onConfirm, bool confirmEnabled,
                           const Game::FrontEnd::PopupWidget::Handler& onCancel);

    // Widget walks over the scene context's widget list; none entries are skipped, and
    // so are widgets without a target where the target is looked at.
    void ShowOnlyWidget(ScriptRuntime::Ref<NuvroEngine::GameObject> target);
    void ShowAvailableWidgets();
    // Hides the widgets whose target's object has no map marker.
    static void HideWidgetsWithout();
    // Shows the widgets whose target's object is a map collectible.
    void ShowWidgetsWith();
    void DisableWidgetInput();
    void EnableWidgetInput();
    void EnableOnlyWidgetInput(ScriptRuntime::Ref<HudWidget> widget);

    bool GetIsShown() const { return IsShown; }
    ScriptRuntime::Ref<Sprite2DToolkit::UIItemComponent> GetPrimaryButtonComponent() const { return PrimaryButtonComponent; }
    void SetPrimaryButtonComponent(ScriptRuntime::Ref<Sprite2DToolkit::UIItemComponent> component) { PrimaryButtonComponent = std::move(component); }
    void add_HudEvent(const MapEvent<>::Handler& handler) { m_HudEvent.Add(handler); }
    void remove_HudEvent(const MapEvent<>::Handler& handler) { m_HudEvent.Remove(handler); }

    void Awake();
    void Start();
    void OnDestroy();

    MapEvent<> m_HudEvent;
    ScriptRuntime::Ref<NuvroEngine::GameObject> primaryButton;
    ScriptRuntime::Ref<NuvroEngine::GameObject> secondaryButton;
    ScriptRuntime::Ref<NuvroEngine::GameObject> tertiaryButton;
    ScriptRuntime::Ref<Sprite2DToolkit::UIItemComponent> menuComponent;
    ScriptRuntime::Ref<NuvroEngine::GameObject> menuObject;
    ScriptRuntime::Ref<HudPanel> panelA;
    ScriptRuntime::Ref<HudPanel> panelB;
    ScriptRuntime::Ref<Sprite2DToolkit::SpriteComponent> fader;
    // The renderer that draws the fader; taken from the fader's object at wake when not set.
    ScriptRuntime::Ref<NuvroEngine::Renderer> faderRenderer;
    bool IsShown;
    ScriptRuntime::Ref<Sprite2DToolkit::UIItemComponent> PrimaryButtonComponent;
    ScriptRuntime::Ref<NuvroEngine::Component> bottomBar;
    // The display's pop-up and the group of its panels, which sequences wait for and hide.
    ScriptRuntime::Ref<NuvroEngine::GameObject> popup;
    ScriptRuntime::Ref<NuvroEngine::GameObject> panelGroup;
    // Shown when the map pauses; the pause panel hides itself.
    ScriptRuntime::Ref<NuvroEngine::GameObject> pausePanel;
    // Shown for a while as a hint by the scene controller.
    ScriptRuntime::Ref<NuvroEngine::GameObject> hintObject;
    // While active in the hierarchy the district HUD's clock and panels stand still; may
    // be missing.
    ScriptRuntime::Ref<NuvroEngine::GameObject> overlayObject;
    // The figure panel, which a tap or swipe on the map closes; may be missing.
    ScriptRuntime::Ref<Game::Collection::FigurePanel> figurePanel;
    // The counter the map zeroes when it starts with the camera's input kept off; may be
    // missing.
    ScriptRuntime::Ref<Game::Collection::CounterWidget> counterWidget;
    ScriptRuntime::Ref<Game::Collection::CounterWidget> get_CounterWidget() const { return counterWidget; }
    // The coin counter, bound to the player data as the map wakes; may be missing.
    ScriptRuntime::Ref<Game::Figures::CurrencyCounter> coinCounter;
    // Where the map's conversations put their dialogue, and the side button they hide
    // while it shows.
    ScriptRuntime::Ref<NuvroEngine::Transform> dialogueParent;
    ScriptRuntime::Ref<NuvroEngine::GameObject> sideButton;
    // The display's button whose look the ticket hunt greys while it runs; may be missing.
    ScriptRuntime::Ref<Game::FrontEnd::HudButton> hudButton;
    // The camera that draws the display, for placing widgets over what the map shows.
    ScriptRuntime::Ref<NuvroEngine::Camera> hudCamera;
    // Where collected map items fly to on the display; may be missing.
    ScriptRuntime::Ref<NuvroEngine::Transform> collectTarget;
    // The dialog that asks the player to confirm a purchase on the map; may be missing.
    ScriptRuntime::Ref<Game::FrontEnd::PopupWidget> confirmDialog;

private:
    void SetButtonsActive(bool active);
    void MoveBarTo(float y);
    void SetFaderRendererEnabled(bool enabled);
    static void OpenHubPanel(bool open, bool animate);
};
} // namespace Game::Map
