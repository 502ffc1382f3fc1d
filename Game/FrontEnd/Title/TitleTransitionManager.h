#pragma once
// The title screen laid over the district map: its panels (one shown at a time, with a
// back button whose click names the operation it leads to), the cycling of the game's
// language with the label that names it, and the web page (the offline panel instead
// when the device cannot reach the internet), the drift of the map camera behind the
// title, and its sequences: the intro that takes the map over, the start of play that
// hands it back (or sends a new player to the opening) and the reset of the saved game
// behind two confirmations; the extra objects a watched button reveals once, and the flag
// the external view's handlers keep. The scene's first manager is the instance.

#include <cstdint>
#include <memory>
#include <string>

#include "Game/Core/Localization/SubtitleLine.h"
#include "Game/Core/SceneState/TitleTransitionManager.h"
#include "Game/FrontEnd/Title/TitlePanel.h"
#include "ScriptApi/AudioModule/AudioClip.h"
#include "ScriptApi/CoreModule/GameObject.h"
#include "ScriptApi/CoreModule/MathValueTypes.h"
#include "ScriptApi/CoreModule/Transform.h"
#include "Game/Toolkits/Sprite2D/ToolkitComponents.h"
#include "Platform/ScriptRuntime/ScriptCollections.h"
#include "Platform/ScriptRuntime/ScriptCoroutine.h"
#include "ScriptApi/CoreModule/NovaBehaviour.h"
#include "ScriptApi/RichText/RichTextBase.h"
#include "ScriptApi/VideoModule/VideoPlayer.h"

namespace Tween
{
class Sequence;
}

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
    static constexpr const char* kNoWebViewText = "Title: no web view in the scene";
    static constexpr const char* kStartPlayRoutine = "StartPlaySequence";
    static constexpr const char* kResetProgressRoutine = "ResetProgressSequence";
    static constexpr const char* kNoticeSeenKey = "Title.NoticeSeen";
    static constexpr const char* kNoticeTitleKey = "TITLE_NOTICE_TITLE";
    static constexpr const char* kNoticeTextKey = "TITLE_NOTICE_TEXT";
    static constexpr const char* kNoticeButtonKey = "TITLE_NOTICE_BUTTON";
    static constexpr const char* kResetTitleKey = "TITLE_RESET_TITLE";
    static constexpr const char* kResetFirstWarningKey = "TITLE_RESET_WARNING_1";
    static constexpr const char* kResetSecondWarningKey = "TITLE_RESET_WARNING_2";
    static constexpr const char* kResetPopupPath = "Popups/ConfirmPopup";
    static constexpr const char* kOpeningSceneName = "Opening";
    static constexpr const char* kNicknamePreferenceKey = "Multiplayer.Nickname";
    static constexpr const char* kFirstRunLog = "Title: the opening is not completed yet";
    static constexpr const char* kGameUiLog = "Title: game interface shown: ";
    static constexpr float kTitleViewAngle = 20.0f;
    static constexpr float kTitleCameraValue = 1.0f;
    static constexpr float kSmallestDriftInset = 0.1f;
    static constexpr float kVoiceDelay = 0.15f;
    static constexpr float kOutroEnd = 0.99f;
    static constexpr float kHandBackPause = 1.0f;
    static constexpr int32_t kTitleSoundPriority = 128;
    static constexpr NuvroEngine::Vector3 kResetPopupPosition{0.0f, 0.0f, -200.0f};
    static constexpr const char* kVideoRoutine = "IntroVideoSequence";
    static constexpr const char* kVideoUrlSeparator = "/";
    // The videos show no subtitles in this language.
    static constexpr int32_t kNoSubtitlesLanguage = 44;
    static constexpr int32_t kDevicePlatform = 8;
    static constexpr int32_t kPortraitOrientation = 1;
    static constexpr int32_t kAutomaticOrientation = 5;
    static constexpr float kFirstHintFade = 0.33f;
    static constexpr float kSecondHintFade = 0.5f;
    static constexpr float kHintShownTime = 2.0f;
    static constexpr float kBackdropHidePause = 0.1f;
    static constexpr const char* kVideoErrorLog = "Title: an intro video cannot play and is passed over: ";
    // The click method of the watched source that reveals the extra objects.
    static constexpr const char* kExtraObjectsMethod = "ShowExtraObjects";
    // The text the external view's two handlers are told of its closing and opening by.
    static constexpr const char* kExternalViewText = "WebView";

    static ScriptRuntime::Ref<TitleTransitionManager> get_Instance();
    static bool get_ShowTitleFlag() { return ITitleTransitionManager::ShowTitleFlag(); }
    static void set_ShowTitleFlag(bool show) { ITitleTransitionManager::SetShowTitleFlag(show); }
    static bool ExtraComponentAdded() { return s_ExtraComponentAdded; }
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
    bool ShowTitle() const override { return ITitleTransitionManager::ShowTitleFlag(); }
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
    // The in-app web view's two pages (an error logged when the scene has no web view),
    // and the Game Center view.
    void ShowWebViewA();
    void ShowWebViewB();
    void ShowGameCenter();
    // The first sign-in this manager sees hands the completed achievements on again.
    void OnGameCenterSignIn(bool signedIn);
    void NextLanguage();
    void PreviousLanguage();
    void RefreshLanguageLabel();
    static std::string LanguageDisplayName(int32_t code);
    int32_t IndexOfLanguage(int32_t code) const;

    ScriptRuntime::IEnumerator DelayedUnload();
    ScriptRuntime::IEnumerator TitleIntro(bool moveCamera, bool signIn);
    ScriptRuntime::IEnumerator StartPlaySequence();
    ScriptRuntime::IEnumerator ResetProgressSequence();
    // The buttons: play (once while starting) and the reset of the saved game.
    void StartPlay();
    void ResetProgress();
    void OnCameraSettled();
    ScriptRuntime::IEnumerator IntroVideoSequence();
    void PlayIntroVideos();
    void OnVideoFinished(ScriptRuntime::Ref<NuvroEngine::Video::VideoPlayer> player);
    void OnVideoError(ScriptRuntime::Ref<NuvroEngine::Video::VideoPlayer> player, ScriptRuntime::Ref<System::String> message);
    // Shows or hides the game interface: the head-up display and the objects listed.
    void SetGameUiVisible(bool visible);
    // Shows or hides the head-up display's main object and its camera anchors, all but
    // those anchored at the lower centre.
    static void SetHudWidgetsVisible(bool visible);
    // Shows the back button and the two objects the watched source reveals; the source's
    // click, which names this operation, reveals them once.
    void ShowExtraObjects();
    // The external view's handlers: told of the view's text, the first clears the flag, the
    // second sets it when it is clear.
    void OnExternalViewClosed(ScriptRuntime::Ref<System::String> text);
    void OnExternalViewOpened(ScriptRuntime::Ref<System::String> text);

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
    ScriptRuntime::Ref<ScriptRuntime::Array<ScriptRuntime::Ref<NuvroEngine::GameObject>>> gameUiObjects;
    ScriptRuntime::Ref<NuvroEngine::GameObject> revealObjectA;
    ScriptRuntime::Ref<NuvroEngine::GameObject> revealObjectB;
    ScriptRuntime::Ref<NuvroEngine::AudioClip> titleMusic;
    ScriptRuntime::Ref<NuvroEngine::AudioClip> titleSound;
    ScriptRuntime::Ref<NuvroEngine::AudioClip> playSound;
    ScriptRuntime::Ref<ScriptRuntime::Array<ScriptRuntime::Ref<NuvroEngine::AudioClip>>> titleVoices;
    ScriptRuntime::Ref<Sprite2DToolkit::UIItemComponent> watchedSource;
    float savedCameraValue;
    ScriptRuntime::Ref<NuvroEngine::Video::VideoPlayer> videoPlayer;
    // The map scene's subtitle panel, and the lines of the two videos.
    ScriptRuntime::Ref<NuvroEngine::NovaBehaviour> subtitles;
    ScriptRuntime::Ref<NuvroEngine::GameObject> skipHintObject;
    ScriptRuntime::Ref<Sprite2DToolkit::UIItemComponent> skipButton;
    ScriptRuntime::Ref<Sprite2DToolkit::SpriteComponent> skipHint;
    ScriptRuntime::Ref<System::String> firstVideoFile;
    ScriptRuntime::Ref<System::String> secondVideoFile;
    ScriptRuntime::Ref<Game::Map::SubtitleLine::List> firstSubtitles;
    ScriptRuntime::Ref<Game::Map::SubtitleLine::List> secondSubtitles;
    ScriptRuntime::Ref<NuvroEngine::GameObject> videoBackdrop;
    bool videoFinished;
    // The video sequence's state: the skip button was pressed, the hint is up.
    bool skipPressed;
    bool hintShowing;
    int32_t languageIndex;
    bool firstSignIn;
    bool starting;
    bool externalViewFlag;
    bool IsShowingValue;

private:
    void StepLanguage(int32_t step);
    void SetBackButtonShown(bool shown);
    // One intro video from its start to its end or skip; the hint fades take the time.
    ScriptRuntime::IEnumerator PlayVideo(int32_t video, ScriptRuntime::Ref<System::String> file, float hintFade);
    void ShowSkipHint(float fade);
    void EndSkipHint();
    void SubscribeVideoPlayer(bool subscribe);
    void SetSubtitlesShown(bool shown);
    void SubscribeSignIn(bool subscribe);

    std::shared_ptr<Tween::Sequence> m_HintSequence;
    int m_SkipHandler = 0;

    static bool s_ExtraComponentAdded;
};
} // namespace Game::FrontEnd
