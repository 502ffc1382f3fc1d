#pragma once
// The pause and options menu over the district map and over battles: a centred row of up
// to four buttons (quit, resume, settings, back to the title) with a fixed spacing, and
// the way out of the scene the running battle needs: a confirmation for scripted battles,
// the saved versus state for online versus battles, leaving the online room for
// multiplayer battles, else the home scene. A quit under way makes every further quit do
// nothing until the scene changes. Development builds add a developer panel that ten taps
// in the bottom-right corner switch on and off.

#include <cstdint>
#include <string>
#include <vector>

#include "Game/Toolkits/Sprite2D/ToolkitComponents.h"
#include "Platform/ScriptRuntime/ScriptCoroutine.h"
#include "Platform/ScriptRuntime/ScriptInterlockedEvent.h"
#include "ScriptApi/CoreModule/Coroutines.h"
#include "ScriptApi/CoreModule/GameObject.h"
#include "ScriptApi/CoreModule/MathValueTypes.h"
#include "ScriptApi/CoreModule/NovaBehaviour.h"
#include "ScriptApi/RichText/RichTextBase.h"

#ifndef NUVRO_DEVELOPMENT_TOOLS
#define NUVRO_DEVELOPMENT_TOOLS 0
#endif

namespace Game::FrontEnd
{
#if NUVRO_DEVELOPMENT_TOOLS
// What the developer panel changes in the game's data and which other objects' debug
// operations its buttons reach, installed by the application layer of a development build.
class IPauseMenuDeveloperTools
{
public:
    virtual ~IPauseMenuDeveloperTools() = default;
    // Whether the scene is one whose menu binds its debug buttons (the district map's).
    virtual bool BindsDebugButtons() const = 0;
    // Whether the object behind the debug button at the index (0 to 9) is there, and its
    // operation.
    virtual bool HasDebugTarget(int32_t button) const = 0;
    virtual void RunDebugOperation(int32_t button) = 0;
    virtual void AddCurrency(int32_t amount) = 0;
    virtual void CompleteEntry(int32_t entry) = 0;
    virtual void GoToLocation(const std::string& scene, const std::string& entry) = 0;
    virtual void RaiseLocationEvent(int32_t locationEntry) = 0;
    // The current district's flag value.
    virtual int32_t CurrentDistrict() const = 0;
    virtual void GrantFigure(int32_t figureId) = 0;

    static IPauseMenuDeveloperTools* Installed();
    static void Install(IPauseMenuDeveloperTools* tools);
};
#endif

class PauseMenu : public NuvroEngine::NovaBehaviour
{
public:
    using QuitHandler = ScriptRuntime::Delegate<void()>;
    using Handler = ScriptRuntime::Delegate<void()>;
    using ButtonRef = ScriptRuntime::Ref<Sprite2DToolkit::UIItemComponent>;
    using GameObjectRef = ScriptRuntime::Ref<NuvroEngine::GameObject>;

    static constexpr float kDefaultSpacing = 102.0f;
    static constexpr float kButtonDepth = -6.0f;
    static constexpr float kConfirmDepth = -980.0f;
    static constexpr float kSettingsDepth = -600.0f;
    static constexpr NuvroEngine::Vector3 kBackdropScale{500.0f, 500.0f, 1.0f};
    static constexpr const char* kConfirmPopupPath = "Popups/ConfirmPopup";
    static constexpr const char* kSettingsPanelPath = "Popups/SettingsPanel";
    static constexpr const char* kConfirmTextKey = "Popup_YesNo_Confirm";
    static constexpr const char* kAfterVersusScene = "VersusLobby";
    static constexpr const char* kAfterMultiplayerScene = "MultiplayerLobby";
    static constexpr const char* kVersusSaveKey = "VersusBattleRunning";
    static constexpr const char* kTutorialLabelFormat = "Step: ";
    static constexpr const char* kTutorialLabelFallback = "Step: none";
    // The battle set-up modes the quit tells apart.
    static constexpr int32_t kScriptedMode = 1;
    static constexpr int32_t kOnlineVersusMode = 2;
    static constexpr int32_t kFirstMultiplayerMode = 3;
    static constexpr int32_t kLastMultiplayerMode = 5;
    // The developer gesture: taps in the corner right of 0.85 W and below 0.1 H, each
    // within the window of the one before.
    static constexpr int32_t kDeveloperTaps = 10;
    // The debug buttons bound to other objects' operations, the one of them (by index)
    // that doubles as the developer panel, and the buttons bound to the menu's own.
    static constexpr int32_t kTargetDebugButtons = 10;
    static constexpr int32_t kPanelDebugButton = 7;
    static constexpr int32_t kOwnDebugButtons = 6;
    static constexpr float kTapWindow = 0.65f;
    static constexpr float kCornerX = 0.85f;
    static constexpr float kCornerY = 0.1f;

    virtual ~PauseMenu() = default;

    static bool DebugEnabled();
    static void SetDebugEnabled(bool enabled);
    // The figure the developer panel grants for a district flag; 0 for any other value.
    static int32_t DistrictFigureId(int32_t district);

    void add_QuitRequested(const QuitHandler& handler) { m_QuitRequested.Add(handler); }
    void remove_QuitRequested(const QuitHandler& handler) { m_QuitRequested.Remove(handler); }
    size_t QuitHandlerCount() const { return m_QuitRequested.Count(); }
    void add_Closed(const Handler& handler) { m_Closed.Add(handler); }
    void remove_Closed(const Handler& handler) { m_Closed.Remove(handler); }
    void add_SettingsOpened(const Handler& handler) { m_SettingsOpened.Add(handler); }
    void remove_SettingsOpened(const Handler& handler) { m_SettingsOpened.Remove(handler); }
    void add_TitleRequested(const Handler& handler) { m_TitleRequested.Add(handler); }
    void remove_TitleRequested(const Handler& handler) { m_TitleRequested.Remove(handler); }
    void RaiseQuitRequested() { m_QuitRequested.Invoke(); }
    void RaiseClosed() { m_Closed.Invoke(); }
    void RaiseSettingsOpened() { m_SettingsOpened.Invoke(); }
    void RaiseTitleRequested() { m_TitleRequested.Invoke(); }

    bool ShowQuitButton() const { return showQuitButton; }
    void set_ShowQuitButton(bool value);
    bool ShowResumeButton() const { return showResumeButton; }
    void set_ShowResumeButton(bool value);
    bool ShowSettingsButton() const { return showSettingsButton; }
    void set_ShowSettingsButton(bool value);
    bool ShowTitleButton() const { return showTitleButton; }
    void set_ShowTitleButton(bool value);
    bool TitleButtonEnabled() const { return titleButtonEnabled; }
    void SetTitleButtonEnabled(bool value);
    bool IsQuitting() const { return quitting; }

    void ctor();
    void Awake();
    ScriptRuntime::IEnumerator Start();
    void OnEnable();
    void OnDisable();
    void OnDestroy();
    void Update();

    void Layout();
    void Resume();
    void SetDebugObjectsActive(bool active);
    void OnQuit();
    void OnSettings();
    void OnTitle();
    void SetTutorialLabel(ScriptRuntime::Ref<ScriptRuntime::Object> step);

    int32_t tapCount;
    float tapWindow;
    ScriptRuntime::InterlockedEvent<> m_QuitRequested;
    ScriptRuntime::InterlockedEvent<> m_Closed;
    ScriptRuntime::InterlockedEvent<> m_SettingsOpened;
    ScriptRuntime::InterlockedEvent<> m_TitleRequested;
    ScriptRuntime::Ref<Sprite2DToolkit::SpriteComponent> backdrop;
    ButtonRef quitButton;
    ButtonRef resumeButton;
    ButtonRef settingsButton;
    ButtonRef titleButton;
    GameObjectRef debugPanel;
    bool showDebugObjects;
    GameObjectRef debugRoot;
    ScriptRuntime::Ref<ScriptRuntime::Array<GameObjectRef>> debugObjects;
    float buttonSpacing;
    ScriptRuntime::Ref<ScriptRuntime::Array<GameObjectRef>> menuObjects;
    bool quitting;
    std::vector<ScriptRuntime::Ref<Sprite2DToolkit::SpriteComponent>> titleButtonSprites;
    // The buttons bound to other objects' debug operations (the eighth doubles as the
    // developer panel when none is set), then those bound to the menu's own, in the order
    // add currency, close and raise the location event, complete the entry, go to the
    // fourth location, show the sub-panel, grant the district's figure.
    ScriptRuntime::Ref<ScriptRuntime::Array<ButtonRef>> targetDebugButtons;
    ScriptRuntime::Ref<ScriptRuntime::Array<ButtonRef>> ownDebugButtons;
    GameObjectRef debugSubPanel;
    ScriptRuntime::Ref<RichText::RichTextBase> tutorialStepLabel;
    bool showQuitButton;
    bool showResumeButton;
    bool showSettingsButton;
    bool showTitleButton;
    bool titleButtonEnabled;

#if NUVRO_DEVELOPMENT_TOOLS
    // The developer panel's own operations.
    void DebugAddCurrency();
    void DebugCompleteEntry();
    void DebugGoToLocation(int32_t location);
    void DebugCloseAndRaiseLocationEvent();
    void DebugShowSubPanel();
    void DebugGrantDistrictFigure();
    // One tap of the developer gesture at the screen point (origin bottom left).
    void NoteDeveloperTap(NuvroEngine::Vector3 point, int32_t screenWidth, int32_t screenHeight);
#endif
    // The debug button at the index of the array, or null.
    static ButtonRef DebugButtonAt(const ScriptRuntime::Ref<ScriptRuntime::Array<ButtonRef>>& buttons, int32_t index);

private:
    ScriptRuntime::IEnumerator QuitConfirmRoutine();
    void CacheTitleButtonSprites();
    void SetButtonActive(const ButtonRef& button, bool active);
    void SubscribeButtons(bool subscribe);
    // Marks the quit, tells the listeners and ends the pause.
    void BeginQuit();

    int m_QuitHandler = 0;
    int m_ResumeHandler = 0;
    int m_SettingsHandler = 0;
    int m_TitleHandler = 0;
#if NUVRO_DEVELOPMENT_TOOLS
    void BindDebugButtons();
#endif
    void UnbindDebugButtons();

    // Kept in every build, so that the class has one layout whichever way it is included.
    int m_TargetDebugHandlers[kTargetDebugButtons] = {};
    int m_OwnDebugHandlers[kOwnDebugButtons] = {};
};
} // namespace Game::FrontEnd
