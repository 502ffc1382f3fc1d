#pragma once
// A new game's opening: the first video (landscape allowed, subtitles, a skip prompt)
// while the scripted first battle's scene loads at low priority with its activation held
// back, the battle itself behind a cover that fades away, the second video while the next
// scene loads the same way, then the wait for the screen that scene shows, the chosen
// avatar's first missions, the opening-done key and the scene where play goes on. A video
// the engine's player cannot start goes to the platform's movie player, without a prompt.
// When the opening's skip button asked to skip the opening, only its hand-over runs.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "Game/Battle/BattleSetup.h"
#include "Game/Map/SubtitlePanel.h"
#include "Game/Toolkits/Sprite2D/ToolkitComponents.h"
#include "Platform/ScriptRuntime/ScriptCollections.h"
#include "Platform/Sprite2D/ToolkitCamera.h"
#include "Platform/Tween/Tween.h"
#include "ScriptApi/CoreModule/Coroutines.h"
#include "ScriptApi/CoreModule/EngineCallbacks.h"
#include "ScriptApi/CoreModule/GameObject.h"
#include "ScriptApi/CoreModule/NovaBehaviour.h"
#include "ScriptApi/CoreModule/Renderer.h"
#include "ScriptApi/UI/Graphic.h"
#include "ScriptApi/VideoModule/VideoPlayer.h"

namespace Game::Story
{
// The figures of one side of the opening battle, by definition id.
class OpeningTeam : public ScriptRuntime::Object
{
public:
    void ctor() { figureIds = ScriptRuntime::New<System::Collections::Generic::List<int32_t>>(); }

    ScriptRuntime::Ref<System::Collections::Generic::List<int32_t>> figureIds;
};

// The missions a new player of one avatar starts with, in order.
class OpeningAvatarMissions : public ScriptRuntime::Object
{
public:
    void ctor() { missionIds = ScriptRuntime::New<System::Collections::Generic::List<int32_t>>(); }

    int32_t avatar;
    ScriptRuntime::Ref<System::Collections::Generic::List<int32_t>> missionIds;
};

class OpeningSequence : public NuvroEngine::NovaBehaviour
{
public:
    using AvatarMissionsList = System::Collections::Generic::List<ScriptRuntime::Ref<OpeningAvatarMissions>>;

    // The game's one battle scene, which the opening battle's set-up fills.
    static constexpr const char* kBattleScene = "Battle";
    static constexpr const char* kBattleName = "Opening";
    static constexpr const char* kPreloadedResource = "Battle/OpeningBattleIntro";
    static constexpr const char* kVideoSeenKey = "OpeningVideoSeen";
    static constexpr const char* kOpeningDoneKey = "OpeningDone";
    static constexpr int32_t kBattleKind = 8;
    // The language whose videos need no subtitles.
    static constexpr int32_t kNoSubtitlesLanguage = 44;
    static constexpr float kFirstVideoDelay = 0.25f;
    static constexpr float kPromptFadeTime = 0.33f;
    static constexpr float kMissionsLogPause = 0.5f;
    static constexpr float kInstantCover = 0.01f;
    static constexpr float kActivationProgress = 0.9f;
    static constexpr const char* kNoTransitionLogText = "OpeningSequence: no scene transition to wait for";
    static constexpr const char* kFirstVideoLogText = "OpeningSequence: the first video starts";
    static constexpr const char* kMovieFallbackLogText = "OpeningSequence: the video player cannot play; the movie player plays ";
    static constexpr const char* kSkipReadyLogText = "OpeningSequence: the skip prompt is ready";
    static constexpr const char* kPromptErrorText = "OpeningSequence: the skip prompt could not be animated; the skip button shows at once";
    static constexpr const char* kMissionsLogText = "OpeningSequence: missions ";
    static constexpr const char* kLastSceneLogText = "OpeningSequence: going on in the saved scene ";

    void ctor();
    ScriptRuntime::IEnumerator Start();
    void OnDestroy();

    // The toolkit camera refreshed while the device may rotate; the scene's set-up sets it.
    void SetCamera(Sprite2D::ToolkitCamera* camera) { m_Camera = camera; }
    // The opening battle's set-up: its first list from team list B, its second from team
    // list A, one new figure per definition id numbered 0, 1, 2, ... in list order.
    ScriptRuntime::Ref<Game::Battle::BattleSetup> BuildBattleSetup() const;

    void OnVideoFinished(ScriptRuntime::Ref<NuvroEngine::Video::VideoPlayer> player);
    void OnSkipRequested() { m_SkipRequested = true; }
    void OnBattleEnded() { m_BattleFinished = true; }
    void OnScreenFlowCompleted() { m_BattleFinished = true; }

    ScriptRuntime::Ref<System::String> firstVideo;
    ScriptRuntime::Ref<System::String> secondVideo;
    ScriptRuntime::Ref<System::String> nextScene;
    ScriptRuntime::Ref<Game::Map::SubtitlePanel::LineList> firstSubtitles;
    ScriptRuntime::Ref<Game::Map::SubtitlePanel::LineList> secondSubtitles;
    ScriptRuntime::Ref<Game::Map::SubtitlePanel> subtitlePanel;
    ScriptRuntime::Ref<NuvroEngine::Video::VideoPlayer> videoPlayer;
    ScriptRuntime::Ref<NuvroEngine::Renderer> coverRenderer;
    ScriptRuntime::Ref<NuvroEngine::GameObject> skipRoot;
    ScriptRuntime::Ref<Sprite2DToolkit::UIItemComponent> skipButton;
    ScriptRuntime::Ref<NuvroEngine::UI::Graphic> skipGraphic;
    float revealTime;
    float afterBattleWait;
    float coverInTime;
    float coverOutTime;
    ScriptRuntime::Ref<System::String> battleText;
    ScriptRuntime::Ref<ScriptRuntime::Object> battleReference;
    int32_t battleNumber;
    ScriptRuntime::Ref<OpeningTeam> teamListA;
    ScriptRuntime::Ref<OpeningTeam> teamListB;
    ScriptRuntime::Ref<AvatarMissionsList> avatarMissions;
    bool promptShowing;
    float promptHoldTime;
    ScriptRuntime::Ref<NuvroEngine::Coroutine> cameraRefresh;

    // Run-time state: the two scene loads.
    ScriptRuntime::Ref<NuvroEngine::AsyncOperation> m_BattleLoad;
    ScriptRuntime::Ref<NuvroEngine::AsyncOperation> m_NextLoad;

private:
    ScriptRuntime::IEnumerator RefreshCamera();
    ScriptRuntime::IEnumerator Finish();
    ScriptRuntime::IEnumerator SkipPromptLoop();
    ScriptRuntime::IEnumerator KeepPortrait();
    ScriptRuntime::IEnumerator WaitForScreenFlow();
    ScriptRuntime::IEnumerator HandOver(bool pauseAfterLog);

    void PlayVideo(const ScriptRuntime::Ref<System::String>& file);
    void ShowSubtitles(const ScriptRuntime::Ref<Game::Map::SubtitlePanel::LineList>& lines);
    void ShowPrompt();
    void StartSkipPrompt(bool showButton);
    void EndSkipPrompt(bool hideVideoObject);
    void SetSkipButtonEnabled(bool enabled);
    void SetSkipGraphicAlpha(float alpha);
    void SetVideoObjectActive(bool active);
    void AllowLandscape(bool allow);
    void StartCameraRefresh();
    void StopCameraRefresh();
    std::shared_ptr<Tween::Tween> FadeCover(float alpha, float duration);
    void SetActiveScene(const char* name);
    void DisableBattleInterface();
    void FadeSoundGroups(float duration);
    void RestoreSoundGroups();
    static bool Tapped();
    static bool OnIPhone();

    bool m_VideoFinished = false;
    bool m_SkipRequested = false;
    bool m_BattleFinished = false;
    bool m_Fallback = false;
    std::shared_ptr<Tween::Sequence> m_Prompt;
    std::shared_ptr<Tween::Tween> m_SoundFade;
    int m_SkipClickHandler = 0;
    Sprite2D::ToolkitCamera* m_Camera = nullptr;
    // The sound groups' volumes before the battle's fade-out, put back at the hand-over.
    std::vector<float> m_SavedGroupVolumes;
};
} // namespace Game::Story
