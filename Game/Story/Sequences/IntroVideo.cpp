/*
 * Runs the whole start-up sequence in one coroutine, Start, which waits for each step before it
 * begins the next. The video player's end event only raises videoFinished; Start polls that flag
 * and clears it after each video. The local flag failed carries the first video's outcome to the
 * second, so one failure sends both to the movie player. ShowLogo runs as a nested coroutine and
 * shares m_LogoFade with OnDestroy, which stops a fade that is still running.
 */
#include "Game/Story/Sequences/IntroVideo.h"

#include <string>

#include "Game/Core/SceneState/TitleTransitionManager.h"
#include "Game/Figures/PlayerData.h"
#include "Game/Figures/SaveSystem.h"
#include "Game/FrontEnd/SceneLoading/SceneLoader.h"
#include "Game/Map/GameContext.h"
#include "Game/Missions/MissionServices.h"
#include "Game/Story/Sequences/QualityTier.h"
#include "Game/Story/Sequences/SavedScene.h"
#include "Game/Toolkits/Tween/TweenFades.h"
#include "Game/Toolkits/Tween/TweenHost.h"
#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "Platform/Sprite2D/SpriteCollection.h"
#include "ScriptApi/CoreModule/Application.h"
#include "ScriptApi/CoreModule/Coroutines.h"
#include "ScriptApi/CoreModule/Debug.h"
#include "ScriptApi/CoreModule/Handheld.h"
#include "ScriptApi/CoreModule/Input.h"
#include "ScriptApi/CoreModule/Screen.h"
#include "ScriptApi/CoreModule/TimeAndSystemInfo.h"

namespace Game::Story
{
namespace
{
using NuvroEngine::Time;
using ScriptRuntime::Ref;

std::string StreamingAssetPath(const char* file)
{
    return NuvroEngine::Application::streamingAssetsPath()->ToUtf8() + "/" + file;
}

void PlayMovie(const char* file)
{
    // Takes the bare file name, whereas PlayVideo builds the full streaming-assets path for the
    // video player.
    NuvroEngine::Handheld::PlayFullScreenMovie(System::String::New(file), NuvroEngine::Color{0, 0, 0, 1}, NuvroEngine::FullScreenMovieControlMode::CancelOnInput,
                                               NuvroEngine::FullScreenMovieScalingMode::AspectFill);
}

void SetActive(const Ref<NuvroEngine::GameObject>& object, bool active)
{
    if (object != nullptr)
        object->SetActive(active);
}
} // namespace

void IntroVideo::ctor()
{
    // Starting values for the registered fields. The tier set here counts only when overrideTier
    // is true; otherwise Start asks the device.
    targetFrameRate = 60;
    multiTouchEnabled = true;
    logoHoldTime = 2.0f;
    fadeInTime = 0.3f;
    fadeOutTime = 0.5f;
    pause = 0.3f;
    showNotice = true;
    overrideTier = false;
    tier = 1;
}

std::string IntroVideo::SuffixForTier(int32_t tier)
{
    // Tier 2 gives "@2x"; tier 1, and also 0 or a negative tier, gives an empty suffix.
    if (tier <= 1)
        return std::string();
    return "@" + std::to_string(tier) + kResolutionSuffix;
}

void IntroVideo::Awake()
{
    // Both panels are hidden before Start runs, so neither covers the videos; Start shows each one
    // only at its own step.
    if (adPanel != nullptr)
        adPanel->gameObject()->SetActive(false);
    SetActive(notice, false);
}

void IntroVideo::OnEnable()
{
    // Paired with OnDisable, which removes a handler for the same object and method. Without that
    // removal, enabling the object again would subscribe it twice.
    if (videoPlayer != nullptr)
        videoPlayer->add_loopPointReached(NuvroEngine::Video::VideoPlayer::NotifyEvent::Handler(this, &IntroVideo::OnVideoFinished));
}

void IntroVideo::OnDisable()
{
    if (videoPlayer.Get() != nullptr)
        videoPlayer->remove_loopPointReached(NuvroEngine::Video::VideoPlayer::NotifyEvent::Handler(this, &IntroVideo::OnVideoFinished));
}

void IntroVideo::OnDestroy()
{
    if (m_LogoFade != nullptr)
        m_LogoFade->Kill();
    m_LogoFade = nullptr;
}

void IntroVideo::OnVideoFinished(Ref<NuvroEngine::Video::VideoPlayer>)
{
    videoFinished = true;
}

bool IntroVideo::Tapped()
{
    // True only in the frame the button goes down, so a wait that should react to a tap has to
    // call this every frame.
    return NuvroEngine::Input::GetMouseButtonDown(0);
}

bool IntroVideo::PlayVideo(const char* file)
{
    // True means only that playback was requested without an exception. The video may still be
    // preparing, which is why Start also checks isPlaying and keeps a time-out.
    try
    {
        videoPlayer->set_url(System::String::New(StreamingAssetPath(file)));
        videoPlayer->Play();
        return true;
    }
    catch (const ScriptRuntime::ScriptException&)
    {
        return false;
    }
}

void IntroVideo::SetVideoObjectActive(bool active)
{
    if (videoPlayer != nullptr)
        videoPlayer->gameObject()->SetActive(active);
}

ScriptRuntime::IEnumerator IntroVideo::ShowLogo(Ref<Sprite2DToolkit::SpriteComponent> logo)
{
    // A missing logo ends the coroutine at once, without its hold or pause.
    if (logo == nullptr)
        co_return;
    Sprite2D::Sprite& sprite = logo->Sprite();
    // Made transparent before the object is activated, so the logo does not flash at full opacity
    // ahead of the fade-in.
    sprite.SetColor(Sprite2D::Color{1, 1, 1, 0});
    logo->gameObject()->SetActive(true);
    Tweening::FadeTween fadeIn = Tweening::Fade(sprite, 1.0f, fadeInTime);
    fadeIn->SetEase(kLogoEase);
    m_LogoFade = fadeIn;
    const float fadeBegan = Time::time();
    // The hold is counted from the start of the fade-in and includes it: with the defaults, 0.3 s
    // of fading and 1.7 s at full opacity.
    while (!Tapped() && Time::time() - fadeBegan <= logoHoldTime)
        co_yield nullptr;
    // A tap can come while the fade-in still runs. It is killed first so that two fades do not
    // write the same sprite's alpha.
    if (m_LogoFade != nullptr)
        m_LogoFade->Kill();
    Tweening::FadeTween fadeOut = Tweening::Fade(sprite, 0.0f, fadeOutTime);
    fadeOut->SetEase(kLogoEase);
    m_LogoFade = fadeOut;
    // Taps are not read during this wait. The logo is left active at alpha 0, and Start
    // deactivates it later.
    co_yield ScriptRuntime::New<NuvroEngine::WaitForSeconds>(fadeOutTime + pause);
}

ScriptRuntime::IEnumerator IntroVideo::Start()
{
    // The device settings come first, so every later scene has them.
    NuvroEngine::Application::set_targetFrameRate(targetFrameRate);
    NuvroEngine::Screen::set_sleepTimeout(-1);
    NuvroEngine::Input::set_multiTouchEnabled(multiTouchEnabled);
    // With the override set, the device is not queried at all.
    const int32_t resolutionTier = overrideTier ? tier : QualityTier::FromDevice();
    const std::string suffix = SuffixForTier(resolutionTier);
    Sprite2D::SetPlatformSuffix(suffix);
    NuvroEngine::Debug::Log(System::String::New(std::string(kSuffixLogText) + std::to_string(resolutionTier) + kResolutionSuffix));
    Tweening::TweenHost::EnsureDriver();
    co_yield ScriptRuntime::New<NuvroEngine::WaitForEndOfFrame>();

    // The first video; the save store reads itself on its first access.
    SetActive(backdrop, true);
    const float firstStart = Time::time();
    bool failed = !PlayVideo(kFirstVideoFile);
    if (!failed)
    {
        co_yield ScriptRuntime::New<NuvroEngine::WaitForEndOfFrame>();
        SetVideoObjectActive(true);
        // The order of the checks decides when several hold in one frame. A tap comes before the
        // time-out, so a tap at 10.1 s leaves failed false and the second video still goes to the
        // video player.
        while (true)
        {
            const float elapsed = Time::time() - firstStart;
            // A tap skips once the video plays, or after the first seconds in any case.
            if (Tapped() && (videoPlayer->isPlaying() || elapsed > kSkipAfterSeconds))
            {
                videoPlayer->Stop();
                break;
            }
            if (elapsed > kFirstVideoTimeout)
            {
                // Has two effects below: the first movie plays at once, and the second video skips
                // the video player.
                failed = true;
                videoPlayer->Stop();
                break;
            }
            if (videoFinished)
                break;
            co_yield nullptr;
        }
    }
    // Must be cleared before the second video, or its loop would end at once on the first video's
    // end.
    videoFinished = false;
    SetVideoObjectActive(false);
    if (failed)
        PlayMovie(kFirstMovieFile);
    co_yield ScriptRuntime::New<NuvroEngine::WaitForSeconds>(pause);

    // The logos.
    Ref<Sprite2DToolkit::SpriteComponent> firstLogo = logoHolder != nullptr ? logoHolder->firstLogo : nullptr;
    Ref<Sprite2DToolkit::SpriteComponent> secondLogo = logoHolder != nullptr ? logoHolder->secondLogo : nullptr;
    // Yielding the nested coroutine holds Start until that logo's fade-out and pause are over, so
    // the two logos do not overlap.
    co_yield ShowLogo(firstLogo);
    co_yield ShowLogo(secondLogo);
    if (firstLogo != nullptr)
        firstLogo->gameObject()->SetActive(false);
    if (secondLogo != nullptr)
        secondLogo->gameObject()->SetActive(false);

    // The second video has no time-out: the first one showed the player works.
    if (!failed)
    {
        // The start can also fail here alone; then only the second video goes to the movie player.
        failed = !PlayVideo(kSecondVideoFile);
        if (!failed)
        {
            co_yield ScriptRuntime::New<NuvroEngine::WaitForEndOfFrame>();
            SetVideoObjectActive(true);
        }
    }
    while (!failed && !videoFinished)
    {
        // The time counts from the first video's start. Two untapped logos take 5.6 s by default,
        // so by now a tap usually skips even while this video is still preparing.
        if (Tapped() && (videoPlayer->isPlaying() || Time::time() - firstStart > kSkipAfterSeconds))
        {
            videoPlayer->Stop();
            break;
        }
        co_yield nullptr;
    }
    if (failed)
        PlayMovie(kSecondMovieFile);
    videoFinished = false;
    SetVideoObjectActive(false);
    co_yield ScriptRuntime::New<NuvroEngine::WaitForEndOfFrame>();

    if (showNotice && notice != nullptr)
    {
        notice->SetActive(true);
        co_yield ScriptRuntime::New<NuvroEngine::WaitForSeconds>(kNoticeSeconds);
        notice->SetActive(false);
    }
    Ref<Game::Core::AdsManager> ads = Game::Core::AdsManager::Instance();
    if (ads != nullptr && ads->ShowsStartupAd() && adPanel != nullptr)
    {
        adPanel->gameObject()->SetActive(true);
        // Waits for the ad to finish; the panel is hidden only after Run has ended.
        co_yield adPanel->Run();
        adPanel->gameObject()->SetActive(false);
    }

    // The flags are set and mission tracking is started before the load, so the next scene finds
    // them in place.
    Game::FrontEnd::ITitleTransitionManager::SetShowTitleFlag(true);
    Game::Map::GameContext::SetIntroPlayed(true);
    Game::Figures::PlayerData::get_Instance();
    Game::Missions::MissionServices::Current().StartTracking();
    // A missing key reads as 0 and leaves the pending value untouched. The asked value itself is
    // not changed here.
    if (Game::Figures::SaveSystem::GetIntOrDefault(kRestartAskedKey, 0) == 1)
        Game::Figures::SaveSystem::SetInt(kRestartPendingKey, 0);

    // Gives the default map scene when no scene is saved or the build does not hold the saved one.
    const std::string scene = SavedScene::SceneToLoad(kLastSceneLogText);
    Game::FrontEnd::SceneLoader::LoadScene(scene, true, kStartupSceneName, true, nullptr);
}
} // namespace Game::Story

NUVRO_SCRIPT_CLASS(Game::Story::IntroLogos, NuvroEngine::NovaBehaviour, "Game.Story.dll", "Game.Story", "IntroLogos")
{
    c.Field("firstLogo", &Game::Story::IntroLogos::firstLogo);
    c.Field("secondLogo", &Game::Story::IntroLogos::secondLogo);
}

NUVRO_SCRIPT_CLASS(Game::Story::IntroVideo, NuvroEngine::NovaBehaviour, "Game.Story.dll", "Game.Story", "IntroVideo")
{
    using Game::Story::IntroVideo;
    // The logo fade is not registered: it is a plain C++ shared pointer, not a script reference.
    c.Field("targetFrameRate", &IntroVideo::targetFrameRate);
    c.Field("multiTouchEnabled", &IntroVideo::multiTouchEnabled);
    c.Field("logoHoldTime", &IntroVideo::logoHoldTime);
    c.Field("fadeInTime", &IntroVideo::fadeInTime);
    c.Field("fadeOutTime", &IntroVideo::fadeOutTime);
    c.Field("pause", &IntroVideo::pause);
    c.Field("videoPlayer", &IntroVideo::videoPlayer);
    c.Field("unusedReference", &IntroVideo::unusedReference);
    c.Field("backdrop", &IntroVideo::backdrop);
    c.Field("logoHolder", &IntroVideo::logoHolder);
    c.Field("notice", &IntroVideo::notice);
    c.Field("showNotice", &IntroVideo::showNotice);
    c.Field("adPanel", &IntroVideo::adPanel);
    c.Field("overrideTier", &IntroVideo::overrideTier);
    c.Field("tier", &IntroVideo::tier);
    c.Field("videoFinished", &IntroVideo::videoFinished);
    c.Method("Awake", &IntroVideo::Awake);
    c.Method("OnEnable", &IntroVideo::OnEnable);
    c.Method("OnDisable", &IntroVideo::OnDisable);
    c.Method("OnDestroy", &IntroVideo::OnDestroy);
    c.Method("Start", &IntroVideo::Start);
    c.Method("OnVideoFinished", &IntroVideo::OnVideoFinished);
}
