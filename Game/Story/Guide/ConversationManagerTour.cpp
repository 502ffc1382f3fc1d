// The guide's camera tour of the district map and its menu guide. Both lead with the zoom
// button (the HUD's primary button), point with the prompt icon as an arrow or a tapping
// hand, explain with the callout and go on with a tap; the camera moves to fixed objects
// of the map and the game camera's x places the texts there.

#include "Game/Story/Guide/ConversationManager.h"

#include "Game/Core/Helpers/AnimatorHelper.h"
#include "Game/Core/Localization/LocalizationService.h"
#include "Game/Core/Ui/GameCamera.h"
#include "Game/Figures/SaveSystem.h"
#include "Game/FrontEnd/Views/MenuPanel.h"
#include "Game/Map/GameContext.h"
#include "Game/Map/GameEvents.h"
#include "Game/Map/GameHud.h"
#include "Game/Map/MapAvatar.h"
#include "Game/Story/Guide/GuideSceneWaits.h"
#include "Game/Toolkits/Sprite2D/ToolkitComponents.h"
#include "Game/Toolkits/Tween/TweenShortcuts.h"
#include "ScriptApi/CoreModule/Camera.h"
#include "ScriptApi/CoreModule/GameObject.h"
#include "ScriptApi/CoreModule/Transform.h"

namespace Game::Story
{
using NuvroEngine::Vector3;
using ScriptRuntime::Ref;
using namespace GuideScenes;

namespace
{
using UIItemRef = Ref<Sprite2DToolkit::UIItemComponent>;

UIItemRef HubButtonItem(const Ref<Game::Map::GameHud>& hud)
{
    return hud->secondaryButton != nullptr ? hud->secondaryButton->GetComponent<Sprite2DToolkit::UIItemComponent>() : UIItemRef();
}

void SetItemEnabled(const UIItemRef& item, bool enabled)
{
    if (item != nullptr)
        item->set_enabled(enabled);
}

// Every sprite under the hub button takes the grey of a held button, or white again.
void TintHubButton(const Ref<Game::Map::GameHud>& hud, float shade)
{
    if (hud->secondaryButton == nullptr)
        return;
    Ref<ScriptRuntime::Array<Ref<Sprite2DToolkit::SpriteComponent>>> sprites =
        hud->secondaryButton->GetComponentsInChildren<Sprite2DToolkit::SpriteComponent>(true);
    for (int64_t i = 0; sprites != nullptr && i < sprites->Length(); ++i)
        (*sprites)[i]->Sprite().SetColor(Sprite2D::Color{shade, shade, shade, 1.0f});
}

Vector3 ZoomButtonPosition(const Ref<Game::Map::GameHud>& hud)
{
    return hud->primaryButton->transform()->position();
}

float CameraX()
{
    Ref<Game::Core::GameCamera> camera = Game::Core::GameCamera::Instance();
    return NuvroEngine::Object::op_Implicit(camera.Get()) ? camera->transform()->position().x : 0.0f;
}

// The map's widget whose target is the object (the menu button it stands for); none for
// no object.
Ref<Game::Map::HudWidget> WidgetFor(const Ref<Game::Map::GameContext>& context, const Ref<NuvroEngine::GameObject>& target)
{
    if (target == nullptr || context->HudWidgets == nullptr)
        return nullptr;
    for (int32_t i = 0; i < context->HudWidgets->Count(); ++i)
    {
        Ref<Game::Map::HudWidget> widget = (*context->HudWidgets.Get())[i];
        if (widget != nullptr && widget->Target != nullptr && widget->Target->gameObject().Get() == target.Get())
            return widget;
    }
    return nullptr;
}

void SetWidgetInput(const Ref<Game::Map::HudWidget>& widget, bool enabled)
{
    if (widget != nullptr && widget->Input != nullptr)
        widget->Input->set_enabled(enabled);
}

bool WidgetPressed(const Ref<Game::Map::HudWidget>& widget)
{
    if (widget == nullptr)
        return false;
    return Game::Core::AnimatorHelper::IsInState(widget->GetComponent<NuvroEngine::Animator>(), System::String::New(ConversationManager::kMenuPressedState));
}

// The parent of the avatar's own menu button: the menu panel on the path finder's object
// names that button as its owner.
void ShowAvatarButton(const Ref<Game::Map::MapPathfinderBase>& pathFinder)
{
    Ref<Game::FrontEnd::MenuPanel> panel = pathFinder->GetComponent<Game::FrontEnd::MenuPanel>();
    if (panel == nullptr || panel->get_Owner() == nullptr)
        return;
    if (Ref<NuvroEngine::Transform> parent = panel->get_Owner()->transform()->parent(); parent != nullptr)
        parent->gameObject()->SetActive(true);
}

// The scenes' common steps, over the manager's prompt icon and callout.
class TourSteps
{
public:
    explicit TourSteps(ConversationManager& guide) : m_Guide(guide) {}

    void Arrow(Vector3 at)
    {
        Ref<TutorialPromptIcon> icon = m_Guide.get_PromptIcon();
        icon->transform()->set_position(at);
        icon->transform()->set_localEulerAngles(ConversationManager::kArrowTurn);
        icon->ShowArrow();
    }
    void Callout(const char* textKey, Vector3 at, bool tailA)
    {
        Ref<TutorialCallout> callout = m_Guide.get_Callout();
        callout->Text->set_text(System::String::New(Game::Core::LocalizationService::GetText(textKey)));
        callout->transform()->set_position(at);
        callout->transform()->set_localScale(Vector3{ConversationManager::kTourCalloutScale, ConversationManager::kTourCalloutScale, 1.0f});
        if (tailA)
            callout->UseTailA();
        else
            callout->UseTailC();
        callout->Show();
    }
    // The arrow on the zoom button and the text left of and below it.
    void PointAtZoomButton(const Ref<Game::Map::GameHud>& hud, const char* textKey)
    {
        const Vector3 button = ZoomButtonPosition(hud);
        const Vector3 arrow{button.x, button.y, ConversationManager::kZoomArrowZ};
        Arrow(arrow);
        Callout(textKey, Vector3{arrow.x - ConversationManager::kZoomCalloutLeft, arrow.y - ConversationManager::kZoomCalloutDown, ConversationManager::kTourCalloutZ},
                false);
    }
    // A text at the camera, raised by the rise, with the arrow below it or none.
    void TextAtCamera(const char* textKey, float rise, bool arrow)
    {
        const float x = CameraX();
        Callout(textKey, Vector3{x, rise, ConversationManager::kTourCalloutZ}, true);
        if (arrow)
            Arrow(Vector3{x, 0.0f, ConversationManager::kTourArrowZ});
    }
    void HideCallout() { m_Guide.get_Callout()->Hide(); }
    void HideIcon() { m_Guide.get_PromptIcon()->HideAll(); }

private:
    ConversationManager& m_Guide;
};

// The map camera glides to the object and the scene waits as long again.
SCRIPT_STATIC_COROUTINE ScriptRuntime::IEnumerator MoveCameraTo(Ref<Game::Map::GameContext> context, Ref<NuvroEngine::GameObject> stop)
{
    Tweening::Move(context->MapCamera()->transform(), stop->transform()->position(), ConversationManager::kCameraMoveSeconds);
    co_yield Seconds(ConversationManager::kCameraMoveSeconds);
}

// A touch or mouse button 0 that goes down or up; the frame the wait starts in counts too.
SCRIPT_STATIC_COROUTINE ScriptRuntime::IEnumerator WaitForTap()
{
    bool waiting = true;
    while (waiting)
    {
        if (TappedThisFrame())
            waiting = false;
        co_yield nullptr;
    }
}
} // namespace

ScriptRuntime::IEnumerator ConversationManager::MapTourScene()
{
    Ref<Game::Map::GameContext> context = Game::Map::GameContext::Instance();
    Ref<Game::Map::GameHud> hud = Game::Map::GameHud::Instance();
    Ref<Game::Map::GameEvents> hub = Game::Map::GameEvents::Current();
    Ref<Game::Map::MapPathfinderBase> pathFinder = context->PathFinder;
    Ref<Game::Map::TouchCameraController> touchCamera = context->TouchCamera;
    TourSteps steps(*this);

    co_yield NextFrame();
    while (DialogueShown())
        co_yield NextFrame();
    co_yield Seconds(0.25f);

    // The tour's sequence plays on the map; any conversation it opens plays out first.
    SetItemEnabled(HubButtonItem(hud), false);
    SetItemEnabled(hud->PrimaryButtonComponent, false);
    context->StartCoroutine(context->RunSequence(System::String::New(kTourSequenceName)));
    co_yield Seconds(0.4f);
    while (DialogueBusy())
        co_yield NextFrame();
    co_yield Seconds(1.0f);
    while (DialogueBusy())
        co_yield NextFrame();

    // The map is the guide's; the player may only zoom in.
    sceneRunning = true;
    hud->panelGroup->SetActive(false);
    pathFinder->SetAcceptsInput(false);
    hub->set_Paused(true);
    context->SetMapPaused(true);
    SetItemEnabled(HubButtonItem(hud), false);
    TintHubButton(hud, kDimmedHubButton);
    while (hub->IsScreenBusy())
        co_yield NextFrame();
    hub->SetPanelOpen(false, false);
    hud->MoveBarOut();
    steps.PointAtZoomButton(hud, kTourZoomTextKey);
    SetItemEnabled(hud->PrimaryButtonComponent, true);
    while (!touchCamera->get_IsZoomedIn())
        co_yield NextFrame();

    // The stops, each with its text, tapped on.
    hud->EnableOnlyWidgetInput(nullptr);
    SetItemEnabled(hud->PrimaryButtonComponent, false);
    SetTouchCameraInput(touchCamera, false);
    steps.HideCallout();
    co_yield MoveCameraTo(context, tourStopA);
    steps.TextAtCamera(kTourStopTextKey, 10.0f, true);
    co_yield Seconds(kTourTextSeconds);
    co_yield WaitForTap();

    steps.HideIcon();
    co_yield MoveCameraTo(context, tourStopB);
    steps.TextAtCamera(kTourStopTextKey, 10.0f, true);
    co_yield Seconds(kTourTextSeconds);
    co_yield WaitForTap();

    steps.HideCallout();
    steps.HideIcon();
    co_yield MoveCameraTo(context, shopButton);
    steps.TextAtCamera(kTourShopTextKey, 0.0f, false);
    co_yield Seconds(kTourTextSeconds);
    co_yield WaitForTap();

    steps.HideIcon();
    steps.HideCallout();
    if (tourStopD != nullptr)
        co_yield MoveCameraTo(context, tourStopD);
    else
        co_yield Seconds(kCameraMoveSeconds);
    steps.TextAtCamera(kTourLastTextKey, 0.0f, false);
    co_yield Seconds(kTourTextSeconds);
    co_yield WaitForTap();

    steps.HideCallout();
    steps.HideIcon();
    co_yield Seconds(kCameraMoveSeconds);

    // The map back, zoomed out by the zoom button's own click.
    hub->SetPanelOpen(true, false);
    hud->MoveBarIn();
    context->SetMapPaused(false);
    hud->EnableWidgetInput();
    SetItemEnabled(HubButtonItem(hud), true);
    TintHubButton(hud, 1.0f);
    SetTouchCameraInput(touchCamera, true);
    SetItemEnabled(hud->PrimaryButtonComponent, true);
    if (hud->PrimaryButtonComponent != nullptr)
        hud->PrimaryButtonComponent->Item().SimulateClick();
    hub->set_Paused(false);

    MarkStepDone(ConversationStep::MapTour);
    pathFinder->SetAcceptsInput(true);
    state = static_cast<int32_t>(ConversationStep::Finished);
    MarkStepDone(ConversationStep::Finished);
    sceneRunning = false;
    hud->panelGroup->SetActive(true);
}

ScriptRuntime::IEnumerator ConversationManager::MenuGuideScene()
{
    Ref<Game::Map::GameContext> context = Game::Map::GameContext::Instance();
    Ref<Game::Map::GameHud> hud = Game::Map::GameHud::Instance();
    Ref<Game::Map::GameEvents> hub = Game::Map::GameEvents::Current();
    Ref<Game::Map::MapPathfinderBase> pathFinder = context->PathFinder;
    Ref<Game::Map::TouchCameraController> touchCamera = context->TouchCamera;
    TourSteps steps(*this);

    sceneRunning = true;
    hud->panelGroup->SetActive(false);
    co_yield NextFrame();
    hud->HideButtonsOpenPanel();
    co_yield NextFrame();
    co_yield NextFrame();
    hud->ShowOnlyWidget(missionButton);
    StopPulse(missionButton);
    Game::Map::MapAvatar::SetCurrent(Game::Map::MapAvatar::ReadSaved());
    hud->ShowWidgetsWith();
    if (Figures::SaveSystem::GetIntOrDefault(kMenuGuideKey, 0) == 1)
    {
        hud->ShowButtonsMerged();
        sceneRunning = false;
        hud->panelGroup->SetActive(true);
        co_return;
    }

    // Zoom in: only the zoom button, in the hub button's place, takes the player there.
    while (DialogueShown())
        co_yield NextFrame();
    pathFinder->SetAcceptsInput(false);
    hub->set_Paused(true);
    hud->ShowButtonsMerged();
    while (hub->IsScreenBusy())
        co_yield NextFrame();
    steps.PointAtZoomButton(hud, kTourZoomTextKey);
    hud->DisableWidgetInput();
    context->SetMapLock(nullptr);
    while (!touchCamera->get_IsZoomedIn())
        co_yield NextFrame();

    // The mission button, shown and then pressed.
    hub->SetPanelOpen(false, false);
    hud->MoveBarOut();
    SetItemEnabled(hud->PrimaryButtonComponent, false);
    SetTouchCameraInput(touchCamera, false);
    hud->EnableOnlyWidgetInput(nullptr);
    context->SetMapPaused(true);
    steps.HideCallout();
    co_yield MoveCameraTo(context, missionButton);
    steps.TextAtCamera(kMenuStopTextKey, 10.0f, true);
    co_yield Seconds(kTourTextSeconds);
    co_yield WaitForTap();

    steps.HideCallout();
    steps.HideIcon();
    Ref<Game::Map::HudWidget> mission = WidgetFor(context, missionButton);
    hud->EnableOnlyWidgetInput(mission);
    co_yield Seconds(0.1f);
    {
        const float x = CameraX();
        steps.Callout(kMenuPressTextKey, Vector3{x - kZoomCalloutLeft, -240.0f, kTourCalloutZ}, false);
        Ref<TutorialPromptIcon> icon = get_PromptIcon();
        icon->transform()->set_position(Vector3{x, 75.0f, kTourArrowZ});
        icon->transform()->set_localEulerAngles(Vector3{});
        icon->ShowHandTapping();
    }
    co_yield Seconds(kTourTextSeconds);
    while (!WidgetPressed(mission))
        co_yield NextFrame();

    // Zoom out again with the zoom button.
    steps.HideCallout();
    steps.HideIcon();
    hud->DisableWidgetInput();
    co_yield NextFrame();
    context->SetMapPaused(true);
    SetWidgetInput(mission, false);
    co_yield Seconds(kCameraMoveSeconds);
    SetWidgetInput(mission, false);
    steps.PointAtZoomButton(hud, kMenuZoomOutTextKey);
    SetItemEnabled(hud->PrimaryButtonComponent, true);
    while (touchCamera->get_IsZoomedIn())
        co_yield NextFrame();
    hud->ShowOnlyWidget(missionButton);
    steps.HideCallout();
    steps.HideIcon();
    co_yield Seconds(kCameraMoveSeconds);

    // The avatar's own button, tapped on.
    hub->SetPanelOpen(true, false);
    hud->MoveBarIn();
    while (hub->IsScreenBusy())
        co_yield NextFrame();
    {
        const Vector3 at = mission != nullptr ? mission->transform()->position() : missionButton->transform()->position();
        steps.Callout(kMenuAvatarTextKey, Vector3{at.x - 121.0f, at.y - 240.0f, kTourCalloutZ}, false);
    }
    co_yield Seconds(kCameraMoveSeconds);
    SetTouchCameraInput(touchCamera, true);
    ShowAvatarButton(pathFinder);
    co_yield WaitForTap();

    // The hub held since the zoom is released too, as every other scene of the guide
    // releases it: left held, the map's clock and panels would stand still until the
    // player leaves the map.
    steps.HideCallout();
    context->SetMapPaused(false);
    SetWidgetInput(mission, true);
    pathFinder->SetAcceptsInput(true);
    hub->set_Paused(false);
    sceneRunning = false;
    hud->panelGroup->SetActive(true);
    Figures::SaveSystem::SetInt(kMenuGuideKey, 1);
}
} // namespace Game::Story
