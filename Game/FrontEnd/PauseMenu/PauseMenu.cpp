/*
 * Runs the pause menu: it lays out the shown buttons in a centred row, ties their clicks to the
 * resume, quit, settings and title actions, and raises an event for each. Enabling the menu
 * subscribes the clicks and the tutorial label, and disabling it undoes both. Quitting picks its
 * clean-up and next scene by battle mode, with a confirmation popup first in the scripted mode. In
 * development builds, repeated taps in a screen corner toggle a static debug flag shared by all
 * menus, and debug buttons run developer operations.
 */
#include "Game/FrontEnd/PauseMenu/PauseMenu.h"

#include <functional>
#include <string>

#include "Game/Core/Helpers/WaitInstructions.h"
#include "Game/Core/Localization/LocalizationService.h"
#include "Game/Core/SceneState/TitleTransitionManager.h"
#include "Game/Core/Services/ObjectPool.h"
#include "Game/Core/Services/PersistentAppManager.h"
#include "Game/FrontEnd/FrontEndContext.h"
#include "Game/FrontEnd/Popups/PopupWidget.h"
#include "Game/FrontEnd/SceneLoading/SceneLoader.h"
#include "Game/Toolkits/Sprite2D/ToolkitComponents.h"
#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "ScriptApi/CoreModule/Debug.h"
#include "ScriptApi/CoreModule/Input.h"
#include "ScriptApi/CoreModule/Screen.h"
#include "ScriptApi/CoreModule/TimeAndSystemInfo.h"
#include "ScriptApi/CoreModule/Transform.h"
#include "ScriptApi/RichText/RichTextBase.h"

namespace Game::FrontEnd
{
using ScriptRuntime::Ref;
using NuvroEngine::Vector3;

namespace
{
bool s_PauseMenuDebugEnabled = false;

// Does nothing when no app manager exists, so the actions below can call it without a check.
void ClearPause()
{
    if (Ref<Core::PersistentAppManager> manager = Core::PersistentAppManager::Instance(); manager != nullptr)
        manager->ClearPause();
}

void SetObjectActive(const PauseMenu::GameObjectRef& gameObject, bool active)
{
    if (gameObject != nullptr)
        gameObject->SetActive(active);
}

// Accepts a missing array as well as empty slots in it.
void SetObjectsActive(const Ref<ScriptRuntime::Array<PauseMenu::GameObjectRef>>& objects, bool active)
{
    if (objects.Get() == nullptr)
        return;
    for (const PauseMenu::GameObjectRef& gameObject : *objects.Get())
        SetObjectActive(gameObject, active);
}

// Gathers sprites depth first, the object's own before its children's. The object must not be
// null.
void CollectSprites(const Ref<NuvroEngine::GameObject>& gameObject, std::vector<Ref<Sprite2DToolkit::SpriteComponent>>& found)
{
    if (Ref<Sprite2DToolkit::SpriteComponent> sprite = gameObject->GetComponent<Sprite2DToolkit::SpriteComponent>(); sprite != nullptr)
        found.push_back(sprite);
    Ref<NuvroEngine::Transform> transform = gameObject->transform();
    const int32_t count = transform->childCount();
    for (int32_t i = 0; i < count; ++i)
        CollectSprites(transform->GetChild(i)->gameObject(), found);
}

// Puts a spawned window under the menu's parent, keeping its world position, at the depth.
void PlaceUnder(const Ref<NuvroEngine::Transform>& menu, const Ref<NuvroEngine::GameObject>& window, float depth)
{
    Ref<NuvroEngine::Transform> placed = window->transform();
    placed->SetParent(menu->parent(), true);
    // Replaces whatever position the reparenting left: the window sits at the parent's origin,
    // moved only in depth.
    placed->set_localPosition(Vector3{0.0f, 0.0f, depth});
}

// Returns the id to hand to RemoveClick, or 0 for a missing button; throughout the menu a 0 id
// means that nothing is subscribed.
int AddClick(const PauseMenu::ButtonRef& button, std::function<void()> handler)
{
    return button != nullptr ? button->Item().OnClick.Add(std::move(handler)) : 0;
}

void RemoveClick(const PauseMenu::ButtonRef& button, int& handler)
{
    if (button != nullptr && handler != 0)
        button->Item().OnClick.Remove(handler);
    // Cleared even when the button is gone, so a second removal does nothing and a later
    // subscription can go ahead.
    handler = 0;
}

#if NUVRO_DEVELOPMENT_TOOLS
IPauseMenuDeveloperTools* s_PauseMenuDeveloperTools = nullptr;
#endif
} // namespace

#if NUVRO_DEVELOPMENT_TOOLS
IPauseMenuDeveloperTools* IPauseMenuDeveloperTools::Installed()
{
    return s_PauseMenuDeveloperTools;
}

void IPauseMenuDeveloperTools::Install(IPauseMenuDeveloperTools* tools)
{
    s_PauseMenuDeveloperTools = tools;
}
#endif

bool PauseMenu::DebugEnabled()
{
    return s_PauseMenuDebugEnabled;
}

void PauseMenu::SetDebugEnabled(bool enabled)
{
    s_PauseMenuDebugEnabled = enabled;
}

// The districts are single bits, so a combination such as 1 + 2 = 3 has no figure. The ids do not
// follow the bit order: 8 gives 99 but 16 gives 97. 0 stands for no figure, which
// DebugGrantDistrictFigure reports as an error.
int32_t PauseMenu::DistrictFigureId(int32_t district)
{
    switch (district)
    {
        case 1: return 93;
        case 2: return 94;
        case 4: return 98;
        case 8: return 99;
        case 16: return 97;
        default: return 0;
    }
}

// The title button starts hidden yet enabled, so showing it is enough to make it usable.
void PauseMenu::ctor()
{
    buttonSpacing = kDefaultSpacing;
    showQuitButton = true;
    showResumeButton = true;
    showSettingsButton = true;
    showTitleButton = false;
    titleButtonEnabled = true;
}

void PauseMenu::set_ShowQuitButton(bool value)
{
    // An unchanged value skips the new layout; the other three setters do the same.
    if (value == showQuitButton)
        return;
    showQuitButton = value;
    Layout();
}

void PauseMenu::set_ShowResumeButton(bool value)
{
    if (value == showResumeButton)
        return;
    showResumeButton = value;
    Layout();
}

void PauseMenu::set_ShowSettingsButton(bool value)
{
    if (value == showSettingsButton)
        return;
    showSettingsButton = value;
    Layout();
}

void PauseMenu::set_ShowTitleButton(bool value)
{
    if (value == showTitleButton)
        return;
    showTitleButton = value;
    Layout();
}

void PauseMenu::SetButtonActive(const ButtonRef& button, bool active)
{
    if (button != nullptr)
        button->gameObject()->SetActive(active);
}

// Hides the buttons whose flag is off; placing the others is left to Layout, which OnEnable runs.
void PauseMenu::Awake()
{
    if (!showQuitButton)
        SetButtonActive(quitButton, false);
    if (!showResumeButton)
        SetButtonActive(resumeButton, false);
    if (!showSettingsButton)
        SetButtonActive(settingsButton, false);
    if (!showTitleButton)
        SetButtonActive(titleButton, false);
    // The debug objects need both this menu's own flag and the shared debug switch.
    SetDebugObjectsActive(showDebugObjects && s_PauseMenuDebugEnabled);
#if NUVRO_DEVELOPMENT_TOOLS
    // BindDebugButtons uses the tools without a null check, so they are checked here first.
    if (IPauseMenuDeveloperTools* tools = IPauseMenuDeveloperTools::Installed(); tools != nullptr && tools->BindsDebugButtons())
        BindDebugButtons();
#endif
    if (backdrop != nullptr)
        backdrop->transform()->set_localScale(kBackdropScale);
}

// A missing array, an index out of range and an empty slot all come back as null, which AddClick
// and RemoveClick accept.
PauseMenu::ButtonRef PauseMenu::DebugButtonAt(const Ref<ScriptRuntime::Array<ButtonRef>>& buttons, int32_t index)
{
    if (buttons.Get() == nullptr || index < 0 || index >= static_cast<int32_t>(buttons->Length()))
        return nullptr;
    return (*buttons.Get())[index];
}

void PauseMenu::UnbindDebugButtons()
{
    for (int32_t i = 0; i < kTargetDebugButtons; ++i)
        RemoveClick(DebugButtonAt(targetDebugButtons, i), m_TargetDebugHandlers[i]);
    for (int32_t i = 0; i < kOwnDebugButtons; ++i)
        RemoveClick(DebugButtonAt(ownDebugButtons, i), m_OwnDebugHandlers[i]);
}

ScriptRuntime::IEnumerator PauseMenu::Start()
{
    if (titleButton != nullptr)
        CacheTitleButtonSprites();
    co_return;
}

void PauseMenu::CacheTitleButtonSprites()
{
    // Emptied first, so that collecting again does not list a sprite twice. The title button must
    // exist here.
    titleButtonSprites.clear();
    CollectSprites(titleButton->gameObject(), titleButtonSprites);
}

// Subscribing skips a button whose id is already set, so repeated calls do not double a click;
// unsubscribing can be repeated too, as OnDisable and OnDestroy may both do it.
void PauseMenu::SubscribeButtons(bool subscribe)
{
    if (subscribe)
    {
        if (m_QuitHandler == 0)
            m_QuitHandler = AddClick(quitButton, [this] { OnQuit(); });
        if (m_ResumeHandler == 0)
            m_ResumeHandler = AddClick(resumeButton, [this] { Resume(); });
        if (m_SettingsHandler == 0)
            m_SettingsHandler = AddClick(settingsButton, [this] { OnSettings(); });
        // Without a transition manager the title button gets no handler; the check is made again
        // each time the menu is enabled.
        if (m_TitleHandler == 0 && ITitleTransitionManager::Instance() != nullptr)
            m_TitleHandler = AddClick(titleButton, [this] { OnTitle(); });
        return;
    }
    RemoveClick(quitButton, m_QuitHandler);
    RemoveClick(resumeButton, m_ResumeHandler);
    RemoveClick(settingsButton, m_SettingsHandler);
    RemoveClick(titleButton, m_TitleHandler);
}

void PauseMenu::OnEnable()
{
    SubscribeButtons(true);
    SetObjectsActive(menuObjects, true);
    Layout();
    IFrontEndContext& context = IFrontEndContext::Current();
    context.AddTutorialStepChanged(IFrontEndContext::TutorialStepHandler(this, &PauseMenu::SetTutorialLabel));
    // The event only tells of later changes, so the current step is shown at once.
    SetTutorialLabel(context.TutorialStep());
}

void PauseMenu::OnDisable()
{
    SubscribeButtons(false);
    SetObjectsActive(menuObjects, false);
    IFrontEndContext::Current().RemoveTutorialStepChanged(IFrontEndContext::TutorialStepHandler(this, &PauseMenu::SetTutorialLabel));
}

// Besides the clicks, drops the listeners of the menu's four events, so they are not held through
// a destroyed menu.
void PauseMenu::OnDestroy()
{
    SubscribeButtons(false);
    UnbindDebugButtons();
    m_QuitRequested.Clear();
    m_Closed.Clear();
    m_SettingsOpened.Clear();
    m_TitleRequested.Clear();
}

// Centres the row on x = 0 by starting half its width to the left: with a spacing of 100, three
// shown buttons stand at -100, 0 and 100, two at -50 and 50. Hidden buttons take no place.
void PauseMenu::Layout()
{
    // This array and the next go by the same index, and their order is the row's order from left
    // to right; a change to one has to be made in the other.
    const bool shown[] = {showQuitButton, showResumeButton, showSettingsButton, showTitleButton};
    const ButtonRef* buttons[] = {&quitButton, &resumeButton, &settingsButton, &titleButton};
    int32_t count = 0;
    for (bool flag : shown)
        count += flag ? 1 : 0;
    float x = buttonSpacing * static_cast<float>(count - 1) * -0.5f;
    for (size_t i = 0; i < 4; ++i)
    {
        const ButtonRef& button = *buttons[i];
        if (button == nullptr)
            continue;
        if (!shown[i])
        {
            button->gameObject()->SetActive(false);
            continue;
        }
        button->gameObject()->SetActive(true);
        button->transform()->set_localPosition(Vector3{x, 0.0f, kButtonDepth});
        x += buttonSpacing;
    }
}

void PauseMenu::SetTutorialLabel(Ref<ScriptRuntime::Object> step)
{
    if (tutorialStepLabel == nullptr)
        return;
    // A step that is null or not an engine object has no name here, and the label then shows the
    // fallback text.
    Ref<NuvroEngine::Object> named = NuvroEngine::AsCast<NuvroEngine::Object>(step.Get());
    Ref<System::String> name = named != nullptr ? named->name() : nullptr;
    // The format constant is simply put in front of the name; nothing in it is substituted.
    tutorialStepLabel->set_text(System::String::New(name.Get() != nullptr ? std::string(kTutorialLabelFormat) + name->ToUtf8() : std::string(kTutorialLabelFallback)));
}

void PauseMenu::SetTitleButtonEnabled(bool value)
{
    // Collects the sprites on demand, as this may be called before Start has done so.
    if (titleButton != nullptr && titleButtonSprites.empty())
        CacheTitleButtonSprites();
    // With no sprites to tint, the call changes nothing, the enabled flag included.
    if (titleButtonSprites.empty())
        return;
    titleButtonEnabled = value;
    // White leaves the sprites as drawn; the half grey dims them and keeps them opaque.
    const Sprite2D::Color colour = value ? Sprite2D::Color{1.0f, 1.0f, 1.0f, 1.0f} : Sprite2D::Color{0.5f, 0.5f, 0.5f, 1.0f};
    for (const Ref<Sprite2DToolkit::SpriteComponent>& sprite : titleButtonSprites)
        if (sprite != nullptr)
            sprite->Sprite().SetColor(colour);
}

// Listeners hear of the closing while the pause still holds and the menu is active; the menu
// switches itself off last.
void PauseMenu::Resume()
{
    RaiseClosed();
    ClearPause();
    gameObject()->SetActive(false);
}

void PauseMenu::SetDebugObjectsActive(bool active)
{
    SetObjectActive(debugRoot, active);
    SetObjectsActive(debugObjects, active);
}

void PauseMenu::BeginQuit()
{
    // Set before the event, so a listener that asks to quit again is turned away by the check in
    // OnQuit.
    quitting = true;
    RaiseQuitRequested();
}

// The order of the checks matters: the scripted mode is taken out first, then online versus
// without the lobby flag. Versus with the flag set goes on to the range check, and whatever is
// left returns to the home scene.
void PauseMenu::OnQuit()
{
    if (quitting)
        return;
    IFrontEndContext& context = IFrontEndContext::Current();
    const int32_t mode = context.BattleMode();
    if (mode == kScriptedMode)
    {
        // The quitting flag stays off until the player confirms, so a declined popup leaves the
        // quit button working.
        StartCoroutine(QuitConfirmRoutine());
        return;
    }
    if (mode == kOnlineVersusMode && !context.BattleLobbyFlag())
    {
        BeginQuit();
        ClearPause();
        context.SetSavedInt(kVersusSaveKey, 0);
        SceneLoader::LoadScene(kAfterVersusScene, true);
        return;
    }
    if (mode >= kFirstMultiplayerMode && mode <= kLastMultiplayerMode)
    {
        BeginQuit();
        ClearPause();
        // The room is left and the match state reset before the next scene is asked for.
        context.LeaveOnlineRoom();
        context.ResetOnlineMatchState();
        SceneLoader::LoadScene(kAfterMultiplayerScene, true);
        return;
    }
    BeginQuit();
    context.ClearPendingText();
    ClearPause();
    SceneLoader::LoadScene(context.HomeSceneName(), true);
}

// Shows the confirmation, waits for its window to close and quits only on a positive result. If no
// popup can be spawned, nothing is quit.
ScriptRuntime::IEnumerator PauseMenu::QuitConfirmRoutine()
{
    Ref<PopupWidget> popup = Core::ObjectPool::Spawn<PopupWidget>(System::String::New(kConfirmPopupPath), Vector3{0.0f, 0.0f, 0.0f}, false);
    if (popup == nullptr)
        co_return;
    Ref<NuvroEngine::GameObject> window = popup->gameObject();
    PlaceUnder(transform(), window, kConfirmDepth);
    // The text is in place before the window is shown.
    popup->SetMessage(Core::LocalizationService::GetText(kConfirmTextKey));
    // The wait below lasts while the window is active, so the window has to be switched on before
    // it starts.
    window->SetActive(true);
    co_yield ScriptRuntime::New<Core::WaitWhileActive>(window);
    if (!popup->Result())
    {
        Core::ObjectPool::Release(window);
        co_return;
    }
    // Fetched only after the wait, so the context is the one current when the player answers.
    IFrontEndContext& context = IFrontEndContext::Current();
    BeginQuit();
    context.ResetTowerBattleState();
    context.ClearPendingText();
    ClearPause();
    SceneLoader::LoadScene(context.HomeSceneName(), true);
}

// The event is raised first, and also when no panel can be spawned. The menu itself stays active
// beneath the panel.
void PauseMenu::OnSettings()
{
    RaiseSettingsOpened();
    Ref<NuvroEngine::GameObject> panel = Core::ObjectPool::Spawn(System::String::New(kSettingsPanelPath), Vector3{0.0f, 0.0f, 0.0f});
    if (panel != nullptr)
        PlaceUnder(transform(), panel, kSettingsDepth);
}

void PauseMenu::OnTitle()
{
    // Greying only tints the sprites and clicks still arrive, so the flag is what blocks them.
    if (!titleButtonEnabled)
        return;
    RaiseTitleRequested();
    IFrontEndContext::Current().DisconnectFriendsChat();
    ClearPause();
    gameObject()->SetActive(false);
    // Asked for again here, since the manager seen when the click was subscribed may be gone by
    // now.
    if (ITitleTransitionManager* title = ITitleTransitionManager::Instance())
        title->ShowTitle(false, false);
}

void PauseMenu::Update()
{
#if NUVRO_DEVELOPMENT_TOOLS
    if (tapWindow > 0.0f)
    {
        // Unscaled time keeps the countdown running when the time scale is 0.
        tapWindow -= NuvroEngine::Time::unscaledDeltaTime();
        if (tapWindow <= 0.0f)
        {
            tapCount = 0;
            NuvroEngine::Debug::Log(System::String::New("PauseMenu: developer taps reset"));
        }
    }
    // Comes after the countdown, so a tap in the frame where the window runs out counts as the
    // first of a new series.
    if (NuvroEngine::Input::GetMouseButtonDown(0))
        NoteDeveloperTap(NuvroEngine::Input::mousePosition(), NuvroEngine::Screen::width(), NuvroEngine::Screen::height());
#endif
}

#if NUVRO_DEVELOPMENT_TOOLS
// Counts taps whose x is at least kCornerX of the width and whose y is at most kCornerY of the
// height. A tap elsewhere starts the count over, and the tap that reaches kDeveloperTaps flips the
// debug switch.
void PauseMenu::NoteDeveloperTap(Vector3 point, int32_t screenWidth, int32_t screenHeight)
{
    const bool inCorner = point.x >= kCornerX * static_cast<float>(screenWidth) && point.y <= kCornerY * static_cast<float>(screenHeight);
    if (!inCorner)
    {
        tapCount = 0;
        tapWindow = 0.0f;
        return;
    }
    ++tapCount;
    NuvroEngine::Debug::Log(System::String::New("PauseMenu: developer tap " + std::to_string(tapCount)));
    if (tapCount < kDeveloperTaps)
    {
        // Each tap renews the window, so it limits the gap between two taps and not the length of
        // the series.
        tapWindow = kTapWindow;
        return;
    }
    s_PauseMenuDebugEnabled = !s_PauseMenuDebugEnabled;
    tapCount = 0;
    tapWindow = 0.0f;
    // A menu without a debug panel toggles one of the target debug buttons instead.
    if (debugPanel != nullptr)
        debugPanel->SetActive(s_PauseMenuDebugEnabled);
    else if (ButtonRef panelButton = DebugButtonAt(targetDebugButtons, kPanelDebugButton); panelButton != nullptr)
        panelButton->gameObject()->SetActive(s_PauseMenuDebugEnabled);
    SetDebugObjectsActive(false);
}

// Tools must be installed when this is called. Old handlers are removed first, so binding again
// does not run an operation twice per click.
void PauseMenu::BindDebugButtons()
{
    UnbindDebugButtons();
    IPauseMenuDeveloperTools* tools = IPauseMenuDeveloperTools::Installed();
    for (int32_t i = 0; i < kTargetDebugButtons; ++i)
        if (tools->HasDebugTarget(i))
            m_TargetDebugHandlers[i] = AddClick(DebugButtonAt(targetDebugButtons, i), [i] {
                // Looked up at the click and not captured, so tools uninstalled since the binding
                // are not called.
                if (IPauseMenuDeveloperTools* installed = IPauseMenuDeveloperTools::Installed())
                    installed->RunDebugOperation(i);
            });
    // The position in this list is the button's index in ownDebugButtons, so reordering it changes
    // what each button does.
    const std::function<void()> own[kOwnDebugButtons] = {
        [this] { DebugAddCurrency(); },
        [this] { DebugCloseAndRaiseLocationEvent(); },
        [this] { DebugCompleteEntry(); },
        [this] { DebugGoToLocation(3); },
        [this] { DebugShowSubPanel(); },
        [this] { DebugGrantDistrictFigure(); },
    };
    for (int32_t i = 0; i < kOwnDebugButtons; ++i)
        m_OwnDebugHandlers[i] = AddClick(DebugButtonAt(ownDebugButtons, i), own[i]);
}

void PauseMenu::DebugAddCurrency()
{
    if (IPauseMenuDeveloperTools* tools = IPauseMenuDeveloperTools::Installed())
        tools->AddCurrency(10);
}

void PauseMenu::DebugCompleteEntry()
{
    if (IPauseMenuDeveloperTools* tools = IPauseMenuDeveloperTools::Installed())
        tools->CompleteEntry(101);
}

// Takes 0 to 3 and ignores anything else; 3, the value the debug button passes, leads to District4
// with Entry_Harbour. The scene loads even when no tools are there to be told.
void PauseMenu::DebugGoToLocation(int32_t location)
{
    // The four locations' scenes and entry texts; two share their entry.
    static constexpr const char* kScenes[] = {"District1", "District2", "District3", "District4"};
    static constexpr const char* kEntries[] = {"Entry_Start", "Entry_Start", "Entry_Gate", "Entry_Harbour"};
    if (location < 0 || location > 3)
        return;
    if (IPauseMenuDeveloperTools* tools = IPauseMenuDeveloperTools::Installed())
        tools->GoToLocation(kScenes[location], kEntries[location]);
    ClearPause();
    SceneLoader::LoadScene(kScenes[location], true);
}

void PauseMenu::DebugCloseAndRaiseLocationEvent()
{
    // The menu is closed and the pause cleared before the event is raised.
    Resume();
    if (IPauseMenuDeveloperTools* tools = IPauseMenuDeveloperTools::Installed())
        tools->RaiseLocationEvent(20);
}

void PauseMenu::DebugShowSubPanel()
{
    SetObjectActive(debugSubPanel, true);
}

void PauseMenu::DebugGrantDistrictFigure()
{
    NuvroEngine::Debug::Log(System::String::New("PauseMenu: granting the district's figure"));
    if (IPauseMenuDeveloperTools* tools = IPauseMenuDeveloperTools::Installed())
    {
        // A current district of 8, for instance, grants figure 99.
        const int32_t figure = DistrictFigureId(tools->CurrentDistrict());
        if (figure == 0)
            NuvroEngine::Debug::LogError(System::String::New("PauseMenu: no figure for the current district"));
        else
            tools->GrantFigure(figure);
    }
    // Reached whether or not a figure was granted, so the button always ends in the home scene.
    ClearPause();
    SceneLoader::LoadScene(IFrontEndContext::Current().HomeSceneName(), true);
}
#endif
} // namespace Game::FrontEnd

namespace
{
// Shows the runtime the references kept outside the registered fields: the listeners of the four
// events and the cached title sprites.
void TraversePauseMenu(ScriptRuntime::Object* object, ScriptRuntime::ReferenceVisitor& visitor)
{
    auto* menu = static_cast<Game::FrontEnd::PauseMenu*>(object);
    menu->m_QuitRequested.VisitReferences(visitor);
    menu->m_Closed.VisitReferences(visitor);
    menu->m_SettingsOpened.VisitReferences(visitor);
    menu->m_TitleRequested.VisitReferences(visitor);
    for (ScriptRuntime::Ref<Sprite2DToolkit::SpriteComponent>& sprite : menu->titleButtonSprites)
        visitor.Visit(reinterpret_cast<ScriptRuntime::Object**>(&sprite));
}
} // namespace

NUVRO_SCRIPT_CLASS(Game::FrontEnd::PauseMenu, NuvroEngine::NovaBehaviour, "Game.FrontEnd.dll", "Game.FrontEnd", "PauseMenu")
{
    using Game::FrontEnd::PauseMenu;
    c.Field("tapCount", &PauseMenu::tapCount);
    c.Field("tapWindow", &PauseMenu::tapWindow);
    c.Field("backdrop", &PauseMenu::backdrop);
    c.Field("quitButton", &PauseMenu::quitButton);
    c.Field("resumeButton", &PauseMenu::resumeButton);
    c.Field("settingsButton", &PauseMenu::settingsButton);
    c.Field("titleButton", &PauseMenu::titleButton);
    c.Field("debugPanel", &PauseMenu::debugPanel);
    c.Field("showDebugObjects", &PauseMenu::showDebugObjects);
    c.Field("debugRoot", &PauseMenu::debugRoot);
    c.Field("debugObjects", &PauseMenu::debugObjects);
    c.Field("buttonSpacing", &PauseMenu::buttonSpacing);
    c.Field("menuObjects", &PauseMenu::menuObjects);
    c.Field("quitting", &PauseMenu::quitting);
    c.Field("targetDebugButtons", &PauseMenu::targetDebugButtons);
    c.Field("ownDebugButtons", &PauseMenu::ownDebugButtons);
    c.Field("debugSubPanel", &PauseMenu::debugSubPanel);
    c.Field("tutorialStepLabel", &PauseMenu::tutorialStepLabel);
    c.Field("showQuitButton", &PauseMenu::showQuitButton);
    c.Field("showResumeButton", &PauseMenu::showResumeButton);
    c.Field("showSettingsButton", &PauseMenu::showSettingsButton);
    c.Field("showTitleButton", &PauseMenu::showTitleButton);
    c.Field("titleButtonEnabled", &PauseMenu::titleButtonEnabled);
    c.Traverse(&TraversePauseMenu);
    c.Method("ctor", &PauseMenu::ctor);
    c.Method("Awake", &PauseMenu::Awake);
    c.Method("Start", &PauseMenu::Start);
    c.Method("OnEnable", &PauseMenu::OnEnable);
    c.Method("OnDisable", &PauseMenu::OnDisable);
    c.Method("OnDestroy", &PauseMenu::OnDestroy);
    c.Method("Update", &PauseMenu::Update);
    c.Method("Resume", &PauseMenu::Resume);
    c.Method("OnQuit", &PauseMenu::OnQuit);
    c.Method("OnSettings", &PauseMenu::OnSettings);
    c.Method("OnTitle", &PauseMenu::OnTitle);
    c.Method("SetDebugObjectsActive", &PauseMenu::SetDebugObjectsActive);
    c.Method("SetTitleButtonEnabled", &PauseMenu::SetTitleButtonEnabled);
    c.Method("get_TitleButtonEnabled", &PauseMenu::TitleButtonEnabled);
    c.Method("get_ShowQuitButton", &PauseMenu::ShowQuitButton);
    c.Method("set_ShowQuitButton", &PauseMenu::set_ShowQuitButton);
    c.Method("get_ShowResumeButton", &PauseMenu::ShowResumeButton);
    c.Method("set_ShowResumeButton", &PauseMenu::set_ShowResumeButton);
    c.Method("get_ShowSettingsButton", &PauseMenu::ShowSettingsButton);
    c.Method("set_ShowSettingsButton", &PauseMenu::set_ShowSettingsButton);
    c.Method("get_ShowTitleButton", &PauseMenu::ShowTitleButton);
    c.Method("set_ShowTitleButton", &PauseMenu::set_ShowTitleButton);
#if NUVRO_DEVELOPMENT_TOOLS
    // Registered only where the methods are compiled; the tap fields and debug arrays above are
    // registered in every build.
    c.Method("DebugAddCurrency", &PauseMenu::DebugAddCurrency);
    c.Method("DebugCompleteEntry", &PauseMenu::DebugCompleteEntry);
    c.Method("DebugGoToLocation", &PauseMenu::DebugGoToLocation);
    c.Method("DebugCloseAndRaiseLocationEvent", &PauseMenu::DebugCloseAndRaiseLocationEvent);
    c.Method("DebugShowSubPanel", &PauseMenu::DebugShowSubPanel);
    c.Method("DebugGrantDistrictFigure", &PauseMenu::DebugGrantDistrictFigure);
#endif
}
