#pragma once
// The title screen laid over the district map: its panels (one shown at a time, with a
// back button whose click names the operation it leads to), the cycling of the game's
// language with the label that names it, and the web page (the offline panel instead
// when the device cannot reach the internet), and the drift of the map camera behind
// the title. The scene's first manager is the instance.

#include <cstdint>
#include <string>

#include "Game/Core/SceneState/TitleTransitionManager.h"
#include "Game/FrontEnd/Title/TitlePanel.h"
#include "ScriptApi/CoreModule/MathValueTypes.h"
#include "ScriptApi/CoreModule/Transform.h"
#include "Game/Toolkits/Sprite2D/ToolkitComponents.h"
#include "Platform/ScriptRuntime/ScriptCollections.h"
#include "Platform/ScriptRuntime/ScriptCoroutine.h"
#include "ScriptApi/CoreModule/NovaBehaviour.h"
#include "ScriptApi/RichText/RichTextBase.h"

namespace Game::FrontEnd
{
class TitleTransitionManager : public NuvroEngine::NovaBehaviour, public ITitleTransitionManager
{
public:
    static constexpr const char* kDelayedUnloadRoutine = "DelayedUnload";
    static constexpr float kUnloadDelay = 1.0f;
    static constexpr const char* kWebPageUrl = "https://www.nuvro.example/";
    static constexpr const char* kWebPageLog = "Title: opening the web page";
    static constexpr const char* kFallbackLanguageName = "Language";

    static ScriptRuntime::Ref<TitleTransitionManager> get_Instance();
    static bool get_ShowTitleFlag() { return s_ShowTitle; }
    static void set_ShowTitleFlag(bool show) { s_ShowTitle = show; }
    // Forgets the instance and the flags (the script runtime's restart).
    static void ResetStatics();

    void ctor();
    void Awake();
    void Start();
    void Update();
    void OnDestroy();

    bool get_IsShowing() const { return IsShowingValue; }
    // The title manager as the rest of the game sees it: a title that is up keeps the
    // map still.
    bool IsTransitioning() const override { return IsShowingValue; }
    bool ShowTitle() const override { return s_ShowTitle; }
    void ShowTitle(bool moveCamera, bool signIn) override;
    void AddLanguageChanged(const LanguageChangedHandler& handler) override { LanguageChanged.Add(handler); }
    void RemoveLanguageChanged(const LanguageChangedHandler& handler) override { LanguageChanged.Remove(handler); }

    void ShowPanel(ScriptRuntime::Ref<TitlePanel> panel);
    void HideAllPanels();
    // Shows the back button, whose click then calls the operation of this name.
    void ShowBackButton(const std::string& operation);
    void ShowMainPanel();
    void ShowOptions();
    void ShowExtraPanel();
    void ShowLanguagePanel();
    void OpenWebPage();
    void NextLanguage();
    void PreviousLanguage();
    void RefreshLanguageLabel();
    static std::string LanguageDisplayName(int32_t code);
    int32_t IndexOfLanguage(int32_t code) const;

    ScriptRuntime::IEnumerator DelayedUnload();

    // Chooses the next drift target just inside the current area's edge and starts the
    // drift; with setHeading the heading points straight at the target.
    void PickDriftTarget(bool setHeading);
    // One drift step of the camera rig over the delta time (Update's, in scaled time).
    void StepDrift(float deltaTime);

    ScriptRuntime::Event<> LanguageChanged;
    ScriptRuntime::Event<> TitleFinished;
    ScriptRuntime::Ref<TitlePanel> currentPanel;
    ScriptRuntime::Ref<TitlePanel> mainPanel;
    ScriptRuntime::Ref<TitlePanel> optionsPanel;
    ScriptRuntime::Ref<TitlePanel> extraPanel;
    ScriptRuntime::Ref<TitlePanel> languagePanel;
    ScriptRuntime::Ref<TitlePanel> offlinePanel;
    ScriptRuntime::Ref<RichText::RichTextBase> languageLabel;
    ScriptRuntime::Ref<Sprite2DToolkit::UIItemComponent> backButton;
    ScriptRuntime::Ref<System::Collections::Generic::List<int32_t>> languages;
    float driftSpeed;
    float driftTurnRate;
    float driftInset;
    NuvroEngine::Vector3 driftHeading;
    NuvroEngine::Vector3 driftTarget;
    bool drifting;
    ScriptRuntime::Ref<NuvroEngine::Transform> driftTransform;
    ScriptRuntime::Ref<System::Collections::Generic::List<ScriptRuntime::Ref<TitlePanel>>> panels;
    int32_t languageIndex;
    bool firstSignIn;
    bool starting;
    bool IsShowingValue;

private:
    void StepLanguage(int32_t step);
    void SetBackButtonShown(bool shown);

    static bool s_ShowTitle;
};
} // namespace Game::FrontEnd
