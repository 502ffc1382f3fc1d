/*
 * Runs the opening as one long coroutine: a first video, a scripted battle, a second video, then
 * the hand-over to the scene that SavedScene names. Start drives it and loads each coming scene
 * additively behind the video before it, holding back activation until that video ends or is
 * skipped. The coroutines wait by polling flags once a frame, and the flags are cleared before
 * each wait so that an earlier stage cannot end a later one. A skip requested beforehand takes the
 * short path through Finish, which ends in the same hand-over. OnDestroy can come at any stage, so
 * it tolerates parts that are already undone.
 */
#include "Game/Story/Sequences/OpeningSequence.h"

#include <string>

#include "Game/Battle/BattleManager.h"
#include "Game/Core/Localization/LocalizationService.h"
#include "Game/Core/Services/SoundPlayer.h"
#include "Game/Figures/PlayerData.h"
#include "Game/Figures/PlayerDataSources.h"
#include "Game/FrontEnd/ScreenFlowHub.h"
#include "Game/FrontEnd/SceneLoading/SceneLoader.h"
#include "Game/Map/MapAvatar.h"
#include "Game/Missions/MissionRecords.h"
#include "Game/Missions/OpeningSkipButton.h"
#include "Game/Story/Sequences/SavedScene.h"
#include "Game/Toolkits/Tween/TweenFades.h"
#include "Game/Toolkits/Tween/TweenHost.h"
#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "ScriptApi/CoreModule/Application.h"
#include "ScriptApi/CoreModule/Debug.h"
#include "ScriptApi/CoreModule/Handheld.h"
#include "ScriptApi/CoreModule/Input.h"
#include "ScriptApi/CoreModule/Material.h"
#include "ScriptApi/CoreModule/Resources.h"
#include "ScriptApi/CoreModule/SceneManagerScript.h"
#include "ScriptApi/CoreModule/Screen.h"

namespace Game::Story
{
namespace
{
using NuvroEngine::Screen;
using NuvroEngine::ScreenOrientation;
using NuvroEngine::SceneManagement::LoadSceneMode;
using NuvroEngine::SceneManagement::SceneManager;
using ScriptRuntime::Ref;

constexpr int32_t kLowLoadingPriority = 0;
constexpr int32_t kNormalLoadingPriority = 2;
constexpr int32_t kLinearEase = 1;
// The order matters: FadeSoundGroups saves one volume per entry, and both the fade and
// RestoreSoundGroups pair volumes with groups by index.
const char* const kSoundGroups[] = {Game::Core::SoundPlayer::kMusicGroup, Game::Core::SoundPlayer::kEffectsGroup, Game::Core::SoundPlayer::kVoiceGroup};

void Log(const std::string& text)
{
    NuvroEngine::Debug::Log(System::String::New(text));
}

// Gives null when the registered sound service is absent or of another type, so callers check the
// result before use.
Game::Core::SoundPlayer* Sounds()
{
    return dynamic_cast<Game::Core::SoundPlayer*>(Game::Core::ISoundPlayer::Instance());
}

// Turns a team's ids into battle figures, in the same order. A missing team or id list gives an
// empty list, not null.
Game::Battle::BattleSetup::TeamList FiguresOf(const Ref<OpeningTeam>& team)
{
    Game::Battle::BattleSetup::TeamList figures = ScriptRuntime::New<System::Collections::Generic::List<Ref<Game::Figures::FigureStats>>>();
    if (team == nullptr || team->figureIds == nullptr)
        return figures;
    const Game::Figures::PlayerDataSources& sources = Game::Figures::PlayerDataSources::Current();
    for (int32_t i = 0; i < team->figureIds->Count(); ++i)
    {
        Ref<Game::Figures::FigureDefinition> definition = sources.GetFigure((*team->figureIds)[i]);
        // An id without a definition still yields a figure, built from its position alone, so the
        // list keeps its length and order. For ids {12, 7} where 7 is unknown, the result is a
        // figure from position 0 with its definition and one from position 1 without.
        figures->Add(definition != nullptr ? ScriptRuntime::New<Game::Figures::FigureInstance>(i, definition)
                                           : ScriptRuntime::New<Game::Figures::FigureInstance>(i));
    }
    return figures;
}
} // namespace

// Sets default durations, in seconds. The empty avatarMissions list lets HandOver run its search
// and find no match when nothing has been filled in.
void OpeningSequence::ctor()
{
    revealTime = 1.0f;
    afterBattleWait = 3.5f;
    coverInTime = 1.0f;
    coverOutTime = 2.5f;
    promptHoldTime = 2.0f;
    avatarMissions = ScriptRuntime::New<AvatarMissionsList>();
}

bool OpeningSequence::Tapped()
{
    return NuvroEngine::Input::GetMouseButtonDown(0);
}

bool OpeningSequence::OnIPhone()
{
    return NuvroEngine::Application::platform() == NuvroEngine::RuntimePlatform::IPhonePlayer;
}

// Cleans up after a sequence that may have been cut off in the middle of a video, fade or wait.
// Settings that outlive this object, such as loading priority and screen rotation, are put back,
// and callbacks that point at it are detached.
void OpeningSequence::OnDestroy()
{
    // Start lowers this priority for the first background load and does not raise it again, so it
    // stays low through the second load until here.
    NuvroEngine::Application::set_backgroundLoadingPriority(kNormalLoadingPriority);
    if (OnIPhone())
        AllowLandscape(false);
    StopCameraRefresh();
    // The prompt's callbacks capture this object, so the sequence must not run on after it is
    // gone.
    if (m_Prompt != nullptr)
        m_Prompt->Kill();
    m_Prompt = nullptr;
    if (m_SoundFade != nullptr)
        m_SoundFade->Kill();
    m_SoundFade = nullptr;
    // Zero means that no click handler is registered. EndSkipPrompt resets the id in the same way,
    // so the handler is not removed twice.
    if (skipButton != nullptr && m_SkipClickHandler != 0)
        skipButton->Item().OnClick.Remove(m_SkipClickHandler);
    m_SkipClickHandler = 0;
    if (videoPlayer.Get() != nullptr)
        videoPlayer->remove_loopPointReached(NuvroEngine::Video::VideoPlayer::NotifyEvent::Handler(this, &OpeningSequence::OnVideoFinished));
    // Covers destruction during WaitForScreenFlow, whose own removal is then not reached. The
    // handler is rebuilt from the same object and method instead of being stored, so removal
    // relies on handlers matching by those two.
    Game::FrontEnd::ScreenFlowHub::remove_Completed(Game::FrontEnd::ScreenFlowHub::CompletedHandler(this, &OpeningSequence::OnScreenFlowCompleted));
}

void OpeningSequence::OnVideoFinished(Ref<NuvroEngine::Video::VideoPlayer>)
{
    m_VideoFinished = true;
}

// Describes the opening battle from this object's own fields and fixed constants, without reading
// the player's data.
Ref<Game::Battle::BattleSetup> OpeningSequence::BuildBattleSetup() const
{
    Ref<Game::Battle::BattleSetup> setup = ScriptRuntime::New<Game::Battle::BattleSetup>(kBattleKind);
    setup->m_OpponentName = System::String::New(kBattleName);
    setup->m_TextB = battleText;
    setup->m_LauncherObject = battleReference;
    setup->m_LauncherCode = battleNumber;
    // No arena and no accessories: the opening battle's scene brings its own.
    setup->m_ArenaId = -1;
    setup->m_FirstAccessory = -1;
    setup->m_SecondAccessory = -1;
    setup->m_BonusAmountA = 0;
    setup->m_BonusAmountB = 0;
    // The lists cross over: teamListB fills the first team and teamListA the second.
    setup->m_FirstTeam = FiguresOf(teamListB);
    setup->m_SecondTeam = FiguresOf(teamListA);
    return setup;
}

// Plays a file from the streaming assets folder through the video player. If the player throws,
// the movie goes to the device's full-screen playback instead, which gets the bare file name, not
// the full path.
void OpeningSequence::PlayVideo(const Ref<System::String>& file)
{
    try
    {
        videoPlayer->set_url(System::String::New(NuvroEngine::Application::streamingAssetsPath()->ToUtf8() + "/" + System::String::Utf8Of(file)));
        videoPlayer->Play();
    }
    catch (const ScriptRuntime::ScriptException&)
    {
        Log(kMovieFallbackLogText + System::String::Utf8Of(file));
        NuvroEngine::Handheld::PlayFullScreenMovie(file, NuvroEngine::Color{0, 0, 0, 1}, NuvroEngine::FullScreenMovieControlMode::Hidden,
                                                   NuvroEngine::FullScreenMovieScalingMode::AspectFill);
        // Fallback playback raises no loopPointReached on the video player, so this flag is what
        // lets SkipPromptLoop end.
        m_Fallback = true;
    }
}

// Starts the given lines, or hides the panel when the current language is the one that goes
// without subtitles. EndSkipPrompt hides the panel again after each video.
void OpeningSequence::ShowSubtitles(const Ref<Game::Map::SubtitlePanel::LineList>& lines)
{
    if (subtitlePanel == nullptr)
        return;
    if (static_cast<int32_t>(Game::Core::LocalizationService::Language()) == kNoSubtitlesLanguage)
    {
        subtitlePanel->gameObject()->SetActive(false);
        return;
    }
    subtitlePanel->gameObject()->SetActive(true);
    subtitlePanel->Play(lines);
}

void OpeningSequence::SetSkipButtonEnabled(bool enabled)
{
    if (skipButton != nullptr)
        skipButton->Item().SetEnabled(enabled);
}

void OpeningSequence::SetSkipGraphicAlpha(float alpha)
{
    if (skipGraphic != nullptr)
        skipGraphic->set_color(NuvroEngine::Color{1, 1, 1, alpha});
}

void OpeningSequence::SetVideoObjectActive(bool active)
{
    if (videoPlayer != nullptr)
        videoPlayer->gameObject()->SetActive(active);
}

// Both portrait directions stay allowed in either case; only the two landscape ones follow the
// argument. These flags limit what automatic rotation may choose.
void OpeningSequence::AllowLandscape(bool allow)
{
    Screen::set_autorotateToPortrait(true);
    Screen::set_autorotateToPortraitUpsideDown(true);
    Screen::set_autorotateToLandscapeLeft(allow);
    Screen::set_autorotateToLandscapeRight(allow);
}

// Passes the current screen size to the camera every frame, because rotation can change it at any
// moment. The camera is tested inside the loop, so a null one skips that frame without ending the
// coroutine.
ScriptRuntime::IEnumerator OpeningSequence::RefreshCamera()
{
    while (true)
    {
        if (m_Camera != nullptr)
            m_Camera->RefreshScreenSize(Screen::width(), Screen::height());
        co_yield nullptr;
    }
}

void OpeningSequence::StartCameraRefresh()
{
    // The handle doubles as the running mark, so a second call does not start a second loop.
    // StopCameraRefresh clears it to allow a later start.
    if (cameraRefresh == nullptr)
        cameraRefresh = StartCoroutine(RefreshCamera());
}

void OpeningSequence::StopCameraRefresh()
{
    if (cameraRefresh.Get() != nullptr)
        StopCoroutine(cameraRefresh);
    cameraRefresh = nullptr;
}

// Fades the cover's material to the given alpha at a constant rate. Returns null when there is no
// cover or no tween could be made.
std::shared_ptr<Tween::Tween> OpeningSequence::FadeCover(float alpha, float duration)
{
    if (coverRenderer == nullptr)
        return nullptr;
    Tweening::FadeTween fade = Tweening::Fade(coverRenderer->material(), alpha, duration);
    if (fade != nullptr)
        fade->SetEase(kLinearEase);
    return fade;
}

void OpeningSequence::SetActiveScene(const char* name)
{
    SceneManager::SetActiveScene(SceneManager::GetSceneByName(System::String::New(name)));
}

// Switches off the battle's rosters, gauges, heal button and pause menu before the second video.
// Only the components are disabled; their game objects stay active. Pieces that are null are
// passed over.
void OpeningSequence::DisableBattleInterface()
{
    Ref<Game::Battle::BattleManager> battle = Game::Battle::BattleManager::Instance();
    if (battle == nullptr)
        return;
    const Ref<NuvroEngine::Behaviour> pieces[] = {battle->m_FirstRoster, battle->m_SecondRoster, battle->m_FirstGauge,
                                                  battle->m_SecondGauge, battle->m_HealItemButton, battle->m_PauseMenu};
    for (const Ref<NuvroEngine::Behaviour>& piece : pieces)
        if (piece != nullptr)
            piece->set_enabled(false);
}

// Remembers the current volume of each group, then fades them together to silence.
// RestoreSoundGroups depends on the volumes saved here.
void OpeningSequence::FadeSoundGroups(float duration)
{
    Game::Core::SoundPlayer* sounds = Sounds();
    if (sounds == nullptr)
        return;
    m_SavedGroupVolumes.clear();
    for (const char* group : kSoundGroups)
        m_SavedGroupVolumes.push_back(sounds->GetGroupVolume(group));
    // One factor for the three groups, from their volumes down to silence.
    auto factor = std::make_shared<float>(1.0f);
    // The tween works on its own copy, so each step scales the starting volumes and not the
    // already lowered ones. A group that starts at 0.8 is at 0.4 when the factor reaches 0.5, and
    // the proportions between groups hold throughout.
    std::vector<float> volumes = m_SavedGroupVolumes;
    m_SoundFade = Tweening::TweenHost::Manager().To<float>([factor] { return *factor; },
                                                           [factor, volumes](float value) {
                                                               *factor = value;
                                                               // Looked up at every step instead of captured, so a
                                                               // step does nothing if the player is no longer
                                                               // there.
                                                               Game::Core::SoundPlayer* player = Sounds();
                                                               if (player == nullptr)
                                                                   return;
                                                               for (size_t i = 0; i < volumes.size(); ++i)
                                                                   player->SetGroupVolume(kSoundGroups[i], volumes[i] * value);
                                                           },
                                                           0.0f, duration);
    if (m_SoundFade != nullptr)
        m_SoundFade->SetEase(kLinearEase);
}

void OpeningSequence::RestoreSoundGroups()
{
    // The fade has to stop first, or its next step would overwrite the restored volumes.
    if (m_SoundFade != nullptr)
        m_SoundFade->Kill();
    m_SoundFade = nullptr;
    Game::Core::SoundPlayer* sounds = Sounds();
    if (sounds == nullptr)
        return;
    // The volumes the player had chosen, not full volume: the fade wrote its steps into
    // the player's settings.
    for (size_t i = 0; i < std::size(kSoundGroups); ++i)
        sounds->SetGroupVolume(kSoundGroups[i], i < m_SavedGroupVolumes.size() ? m_SavedGroupVolumes[i] : sounds->GetGroupVolume(kSoundGroups[i]));
}

// Fades the skip graphic in, accepts clicks for promptHoldTime, then fades it out. With the
// default of 2 seconds the button works only for those 2 seconds between the fades.
void OpeningSequence::ShowPrompt()
{
    if (m_Prompt != nullptr)
        m_Prompt->Kill();
    // Stays true until the fade-out has finished, so further taps, including the one on the button
    // itself, do not restart the prompt.
    promptShowing = true;
    Tweening::FadeTween fadeIn = Tweening::Fade(skipGraphic, 1.0f, kPromptFadeTime);
    Tweening::FadeTween fadeOut = Tweening::Fade(skipGraphic, 0.0f, kPromptFadeTime);
    // Both fades are needed for the sequence. If one is missing, the other is killed so that it
    // does not run alone, and the button is left visible and enabled. Since promptShowing stays
    // true, later taps in this video do not try again.
    if (fadeIn == nullptr || fadeOut == nullptr)
    {
        NuvroEngine::Debug::LogError(System::String::New(kPromptErrorText));
        if (fadeIn != nullptr)
            fadeIn->Kill();
        if (fadeOut != nullptr)
            fadeOut->Kill();
        SetSkipButtonEnabled(true);
        SetSkipGraphicAlpha(1.0f);
        return;
    }
    m_Prompt = Tweening::TweenHost::Manager().NewSequence();
    m_Prompt->Append(fadeIn);
    m_Prompt->AppendCallback([this] { SetSkipButtonEnabled(true); });
    m_Prompt->AppendInterval(promptHoldTime);
    m_Prompt->AppendCallback([this] { SetSkipButtonEnabled(false); });
    m_Prompt->Append(fadeOut);
    m_Prompt->AppendCallback([this] { promptShowing = false; });
}

// Prepares one video's skip handling and is paired with EndSkipPrompt. With showButton false the
// button object is left in whatever active state it has.
void OpeningSequence::StartSkipPrompt(bool showButton)
{
    if (videoPlayer != nullptr)
        videoPlayer->add_loopPointReached(NuvroEngine::Video::VideoPlayer::NotifyEvent::Handler(this, &OpeningSequence::OnVideoFinished));
    // Without this, a skip of the first video would end the second one at once.
    m_SkipRequested = false;
    if (showButton && skipButton != nullptr)
        skipButton->gameObject()->SetActive(true);
    if (skipRoot != nullptr)
        skipRoot->SetActive(true);
    // The test for zero keeps a second call from registering the click twice.
    if (skipButton != nullptr && m_SkipClickHandler == 0)
        m_SkipClickHandler = skipButton->Item().OnClick.Add([this] { OnSkipRequested(); });
}

ScriptRuntime::IEnumerator OpeningSequence::SkipPromptLoop()
{
    // A tap shows the skip button for a while; tapping it skips the video.
    while (!m_VideoFinished && !m_Fallback && !m_SkipRequested)
    {
        if (!promptShowing && Tapped())
            ShowPrompt();
        co_yield nullptr;
    }
}

// Undoes StartSkipPrompt and stops the video, whichever condition ended the loop. hideVideoObject
// decides whether the video object goes now or is left for the caller to hide later.
void OpeningSequence::EndSkipPrompt(bool hideVideoObject)
{
    if (skipButton != nullptr && m_SkipClickHandler != 0)
        skipButton->Item().OnClick.Remove(m_SkipClickHandler);
    m_SkipClickHandler = 0;
    // Killed before the graphic and button are reset, since its callbacks could otherwise enable
    // the button again. A prompt killed midway leaves promptShowing true.
    if (m_Prompt != nullptr)
        m_Prompt->Kill();
    m_Prompt = nullptr;
    SetSkipGraphicAlpha(0.0f);
    SetSkipButtonEnabled(false);
    if (skipButton != nullptr)
        skipButton->gameObject()->SetActive(false);
    if (skipRoot != nullptr)
        skipRoot->SetActive(false);
    if (videoPlayer.Get() != nullptr)
        videoPlayer->remove_loopPointReached(NuvroEngine::Video::VideoPlayer::NotifyEvent::Handler(this, &OpeningSequence::OnVideoFinished));
    if (subtitlePanel != nullptr)
        subtitlePanel->gameObject()->SetActive(false);
    if (videoPlayer != nullptr)
    {
        videoPlayer->Stop();
        if (hideVideoObject)
            SetVideoObjectActive(false);
    }
}

// Takes landscape away again after a video on iPhone; on other platforms it ends immediately.
ScriptRuntime::IEnumerator OpeningSequence::KeepPortrait()
{
    if (!OnIPhone())
        co_return;
    AllowLandscape(false);
    const int32_t held = NuvroEngine::Input::deviceOrientation();
    // A device already held upright needs no correction. One held in landscape gets the forced
    // frame below.
    if (held != static_cast<int32_t>(ScreenOrientation::Portrait) && held != static_cast<int32_t>(ScreenOrientation::PortraitUpsideDown))
    {
        // Forcing portrait for a frame turns the screen back before rotation is automatic
        // again, now among the portrait orientations only.
        Screen::set_orientation(ScreenOrientation::Portrait);
        co_yield nullptr;
        Screen::set_orientation(ScreenOrientation::AutoRotation);
    }
}

// Waits until the front end reports a completed screen flow. It reuses m_BattleFinished, the flag
// that also ended the battle wait, so the flag must be cleared before subscribing or the wait
// would end at once.
ScriptRuntime::IEnumerator OpeningSequence::WaitForScreenFlow()
{
    const Game::FrontEnd::ScreenFlowHub::CompletedHandler handler(this, &OpeningSequence::OnScreenFlowCompleted);
    m_BattleFinished = false;
    Game::FrontEnd::ScreenFlowHub::add_Completed(handler);
    while (!m_BattleFinished)
        co_yield nullptr;
    Game::FrontEnd::ScreenFlowHub::remove_Completed(handler);
}

// Starts the missions that belong to the saved avatar, logs the active ones, marks the opening as
// done and loads the scene to continue in. Both the full sequence and Finish end here.
ScriptRuntime::IEnumerator OpeningSequence::HandOver(bool pauseAfterLog)
{
    Ref<Game::Figures::PlayerData> player = Game::Figures::PlayerData::Instance();
    const int32_t avatar = Game::Map::MapAvatar::ReadSaved();
    if (avatarMissions != nullptr)
        for (int32_t i = 0; i < avatarMissions->Count(); ++i)
        {
            const Ref<OpeningAvatarMissions>& record = (*avatarMissions)[i];
            if (record == nullptr || record->avatar != avatar)
                continue;
            // A record without ids counts as zero, so no mission is started and nothing is saved
            // here. With three ids, the first two calls pass false and the third passes true.
            const int32_t count = record->missionIds != nullptr ? record->missionIds->Count() : 0;
            // Saved once, with the last.
            for (int32_t m = 0; m < count; ++m)
                player->StartMission((*record->missionIds)[m], m == count - 1);
            // Only the first record for the avatar is used; later duplicates are ignored.
            break;
        }

    std::string line = kMissionsLogText;
    const auto& entries = player->get_ActiveMissions();
    // A null list skips the loop and leaves just the prefix. Active missions with ids 5 and 9 add
    // "[0: mission 5] [1: mission 9] ".
    for (int32_t i = 0; entries != nullptr && i < entries->Count(); ++i)
        line += "[" + std::to_string(i) + ": mission " + std::to_string((*entries)[i]->Id) + "] ";
    Log(line);
    if (pauseAfterLog)
        co_yield ScriptRuntime::New<NuvroEngine::WaitForSeconds>(kMissionsLogPause);

    // Recorded before the scene load is requested, so the opening already counts as done when the
    // scene is chosen and loaded.
    player->AddUnlock(kOpeningDoneKey);
    const std::string scene = SavedScene::SceneToLoad(kLastSceneLogText);
    Game::FrontEnd::SceneLoader::LoadScene(scene, true, std::string(), false, nullptr);
}

// The short path for a skipped opening: clears the cover, loads the next scene and hands over,
// with no video or battle.
ScriptRuntime::IEnumerator OpeningSequence::Finish()
{
    if (skipRoot != nullptr)
        skipRoot->SetActive(false);
    FadeCover(0.0f, kInstantCover);
    // Activation is not held back here, unlike in Start, so the loop can simply wait for isDone.
    m_NextLoad = SceneManager::LoadSceneAsync(nextScene, LoadSceneMode::Additive);
    while (m_NextLoad != nullptr && !m_NextLoad->isDone())
        co_yield nullptr;
    SetVideoObjectActive(false);
    co_yield WaitForScreenFlow();
    co_yield HandOver(false);
}

ScriptRuntime::IEnumerator OpeningSequence::Start()
{
    if (Game::Missions::OpeningSkipButton::get_skipRequested())
    {
        // The request is used up here, so a later run of the sequence does not skip because of it.
        Game::Missions::OpeningSkipButton::set_skipRequested(false);
        StartCoroutine(Finish());
        co_return;
    }

    SetSkipButtonEnabled(false);
    SetSkipGraphicAlpha(0.0f);
    // When a scene transition brought the player here, the first video waits until that transition
    // is done.
    if (Game::FrontEnd::SceneLoader::IsLoading())
    {
        while (!Game::FrontEnd::SceneLoader::TransitionDone())
            co_yield nullptr;
    }
    else
    {
        Log(kNoTransitionLogText);
    }
    co_yield ScriptRuntime::New<NuvroEngine::WaitForSeconds>(kFirstVideoDelay);

    // The first video, while the battle's scene loads behind it.
    Log(kFirstVideoLogText);
    // Cleared before PlayVideo, which may set it. Clearing it afterwards would lose the fallback,
    // and the prompt loop would wait for an end event that does not come.
    m_Fallback = false;
    PlayVideo(firstVideo);
    ShowSubtitles(firstSubtitles);
    if (OnIPhone())
    {
        AllowLandscape(true);
        Screen::set_orientation(ScreenOrientation::AutoRotation);
        StartCameraRefresh();
    }
    NuvroEngine::Application::set_backgroundLoadingPriority(kLowLoadingPriority);
    m_BattleLoad = SceneManager::LoadSceneAsync(System::String::New(kBattleScene), LoadSceneMode::Additive);
    // Keeps the battle from appearing while the video is still running; activation is allowed once
    // the video is over.
    if (m_BattleLoad != nullptr)
        m_BattleLoad->set_allowSceneActivation(false);
    // Set while activation is still held back, so the setup is in place before the battle scene
    // comes alive.
    Game::Battle::BattleManager::SetCurrentSetup(BuildBattleSetup());
    NuvroEngine::Resources::Load(System::String::New(kPreloadedResource));
    m_VideoFinished = false;
    // The button object is not activated for this video. The second call passes true because
    // EndSkipPrompt deactivates the button in between.
    StartSkipPrompt(false);
    Log(kSkipReadyLogText);
    co_yield SkipPromptLoop();
    EndSkipPrompt(true);
    co_yield KeepPortrait();

    // The battle.
    while (m_BattleLoad != nullptr && m_BattleLoad->progress() < kActivationProgress)
        co_yield nullptr;
    // The wait above tests progress, not isDone, because a load whose activation is held back does
    // not finish. Only after this line can isDone be waited for.
    if (m_BattleLoad != nullptr)
        m_BattleLoad->set_allowSceneActivation(true);
    Game::Figures::PlayerData::Instance()->AddUnlock(kVideoSeenKey);
    while (m_BattleLoad != nullptr && !m_BattleLoad->isDone())
        co_yield nullptr;
    SetActiveScene(kBattleScene);
    co_yield Tweening::WaitForTweenCompletion::For(FadeCover(0.0f, revealTime));
    // The scene being loaded does not guarantee that the manager has registered itself, so this
    // polls until it has.
    while (Game::Battle::BattleManager::Instance() == nullptr)
        co_yield nullptr;
    {
        Ref<Game::Battle::BattleManager> battle = Game::Battle::BattleManager::Instance();
        battle->SetScriptedBattle(true);
        const Game::Battle::BattleEvent<>::Handler ended(this, &OpeningSequence::OnBattleEnded);
        // Cleared before subscribing, so that only a result published from now on ends the wait.
        m_BattleFinished = false;
        battle->add_ResultPublished(ended);
        while (!m_BattleFinished)
            co_yield nullptr;
        // The instance is fetched again because the manager may have gone away during the wait.
        if (Game::Battle::BattleManager::Instance() != nullptr)
            Game::Battle::BattleManager::Instance()->remove_ResultPublished(ended);
    }
    co_yield ScriptRuntime::New<NuvroEngine::WaitForSeconds>(afterBattleWait);
    // Given the same duration as the cover's fade below, so the sound runs out as the screen turns
    // black.
    FadeSoundGroups(coverInTime);
    // Starts the cover as fully transparent black, so that raising its alpha darkens the picture
    // gradually.
    if (coverRenderer != nullptr)
        coverRenderer->material()->SetColor(System::String::New(NuvroEngine::Material::kMainColorProperty), NuvroEngine::Color{0, 0, 0, 0});
    co_yield Tweening::WaitForTweenCompletion::For(FadeCover(1.0f, coverInTime));

    // The second video, while the next scene loads behind it.
    SetVideoObjectActive(true);
    m_Fallback = false;
    DisableBattleInterface();
    PlayVideo(secondVideo);
    ShowSubtitles(secondSubtitles);
    if (OnIPhone())
    {
        // The camera refresh begun for the first video is still running at this point, so only the
        // rotation has to be opened again.
        AllowLandscape(true);
        Screen::set_orientation(ScreenOrientation::AutoRotation);
    }
    m_NextLoad = SceneManager::LoadSceneAsync(nextScene, LoadSceneMode::Additive);
    if (m_NextLoad != nullptr)
        m_NextLoad->set_allowSceneActivation(false);
    m_VideoFinished = false;
    // Skipping the first video kills its prompt before the callback that clears this flag. Left
    // true, it would keep taps from showing the prompt during the second video.
    promptShowing = false;
    StartSkipPrompt(true);
    co_yield SkipPromptLoop();
    if (OnIPhone())
        StopCameraRefresh();
    // Passing false leaves the video object active until the next scene has loaded; it is hidden
    // just before the cover fades out.
    EndSkipPrompt(false);
    co_yield KeepPortrait();

    // Comes after KeepPortrait, so the next scene is activated once the screen has been turned
    // back.
    if (m_NextLoad != nullptr)
        m_NextLoad->set_allowSceneActivation(true);
    while (m_NextLoad != nullptr && !m_NextLoad->isDone())
        co_yield nullptr;
    SetVideoObjectActive(false);
    co_yield Tweening::WaitForTweenCompletion::For(FadeCover(0.0f, coverOutTime));

    // The hand-over to the screen the next scene shows.
    RestoreSoundGroups();
    // The volumes are already restored at this point, so the screens shown during this wait have
    // their normal sound.
    co_yield WaitForScreenFlow();
    // Passing true adds a pause after the mission log, which the short path leaves out.
    co_yield HandOver(true);
}
} // namespace Game::Story

NUVRO_SCRIPT_CLASS(Game::Story::OpeningTeam, ScriptRuntime::Object, "Game.Story.dll", "Game.Story", "OpeningTeam")
{
    c.Field("figureIds", &Game::Story::OpeningTeam::figureIds);
}

NUVRO_SCRIPT_CLASS(Game::Story::OpeningAvatarMissions, ScriptRuntime::Object, "Game.Story.dll", "Game.Story", "OpeningAvatarMissions")
{
    c.Field("avatar", &Game::Story::OpeningAvatarMissions::avatar);
    c.Field("missionIds", &Game::Story::OpeningAvatarMissions::missionIds);
}

// Binds names to members for the script runtime, so renaming a member here must leave its string
// as it is. Besides the settings, the two load operations and the camera coroutine are registered;
// tween handles, saved volumes and flags such as m_VideoFinished are not.
NUVRO_SCRIPT_CLASS(Game::Story::OpeningSequence, NuvroEngine::NovaBehaviour, "Game.Story.dll", "Game.Story", "OpeningSequence")
{
    using Game::Story::OpeningSequence;
    c.Field("firstVideo", &OpeningSequence::firstVideo);
    c.Field("secondVideo", &OpeningSequence::secondVideo);
    c.Field("nextScene", &OpeningSequence::nextScene);
    c.Field("firstSubtitles", &OpeningSequence::firstSubtitles);
    c.Field("secondSubtitles", &OpeningSequence::secondSubtitles);
    c.Field("subtitlePanel", &OpeningSequence::subtitlePanel);
    c.Field("videoPlayer", &OpeningSequence::videoPlayer);
    c.Field("coverRenderer", &OpeningSequence::coverRenderer);
    c.Field("skipRoot", &OpeningSequence::skipRoot);
    c.Field("skipButton", &OpeningSequence::skipButton);
    c.Field("skipGraphic", &OpeningSequence::skipGraphic);
    c.Field("revealTime", &OpeningSequence::revealTime);
    c.Field("afterBattleWait", &OpeningSequence::afterBattleWait);
    c.Field("coverInTime", &OpeningSequence::coverInTime);
    c.Field("coverOutTime", &OpeningSequence::coverOutTime);
    c.Field("battleText", &OpeningSequence::battleText);
    c.Field("battleReference", &OpeningSequence::battleReference);
    c.Field("battleNumber", &OpeningSequence::battleNumber);
    c.Field("teamListA", &OpeningSequence::teamListA);
    c.Field("teamListB", &OpeningSequence::teamListB);
    c.Field("avatarMissions", &OpeningSequence::avatarMissions);
    c.Field("promptShowing", &OpeningSequence::promptShowing);
    c.Field("promptHoldTime", &OpeningSequence::promptHoldTime);
    c.Field("cameraRefresh", &OpeningSequence::cameraRefresh);
    c.Field("m_BattleLoad", &OpeningSequence::m_BattleLoad);
    c.Field("m_NextLoad", &OpeningSequence::m_NextLoad);
    // Only the entry points and event handlers are registered. The other coroutines are started or
    // awaited directly from C++ and need no name.
    c.Method("Start", &OpeningSequence::Start);
    c.Method("OnDestroy", &OpeningSequence::OnDestroy);
    c.Method("OnVideoFinished", &OpeningSequence::OnVideoFinished);
    c.Method("OnSkipRequested", &OpeningSequence::OnSkipRequested);
    c.Method("OnBattleEnded", &OpeningSequence::OnBattleEnded);
    c.Method("OnScreenFlowCompleted", &OpeningSequence::OnScreenFlowCompleted);
}
