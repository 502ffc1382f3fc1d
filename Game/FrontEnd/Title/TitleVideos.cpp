// The title's intro videos: two clips played one after the other with their subtitles
// (none in the language that needs none), the music muted meanwhile, and a skip button
// that a tap on the screen brings up for a while under a fading hint. A movie the player
// reports it cannot play counts as ended.

#include "Game/FrontEnd/Title/TitleTransitionManager.h"

#include <string>

#include "Game/Core/Localization/LocalizationService.h"
#include "Game/Core/Services/SoundPlayer.h"
#include "Game/FrontEnd/Title/TitleHost.h"
#include "Game/Toolkits/Tween/TweenFades.h"
#include "Game/Toolkits/Tween/TweenHost.h"
#include "Platform/Tween/Tween.h"
#include "ScriptApi/CoreModule/Application.h"
#include "ScriptApi/CoreModule/Coroutines.h"
#include "ScriptApi/CoreModule/Debug.h"
#include "ScriptApi/CoreModule/Input.h"
#include "ScriptApi/CoreModule/PlayerPrefs.h"

namespace Game::FrontEnd
{
using ScriptRuntime::IEnumerator;
using ScriptRuntime::Ref;

namespace
{
Ref<System::String> MusicMuteKey()
{
    return System::String::New(Core::SoundPlayer::MuteKey(Core::SoundPlayer::kMusicGroup));
}

// Switches the script component and the item beneath it together, so the two do not disagree. A
// missing button is passed over, which lets the callers skip the check.
void SetSkipEnabled(const Ref<Sprite2DToolkit::UIItemComponent>& button, bool enabled)
{
    if (button == nullptr)
        return;
    button->set_enabled(enabled);
    button->Item().SetEnabled(enabled);
}

void SetMusicMuted(bool muted)
{
    if (Ref<Core::SoundPlayer> player = Core::SoundPlayer::Instance(); player != nullptr)
        player->SetGroupMute(Core::SoundPlayer::kMusicGroup, muted);
}

bool OnDevice()
{
    return static_cast<int32_t>(NuvroEngine::Application::platform()) == TitleTransitionManager::kDevicePlatform;
}
} // namespace

// The coroutine is started by name, so kVideoRoutine has to match the name of IntroVideoSequence;
// renaming one means renaming both.
void TitleTransitionManager::PlayIntroVideos()
{
    StartCoroutine(System::String::New(kVideoRoutine));
}

// Only raises the flag; PlayVideo's loop sees it on its next turn and ends the video.
void TitleTransitionManager::OnVideoFinished(Ref<NuvroEngine::Video::VideoPlayer> player)
{
    (void)player;
    videoFinished = true;
}

void TitleTransitionManager::OnVideoError(Ref<NuvroEngine::Video::VideoPlayer> player, Ref<System::String> message)
{
    (void)player;
    NuvroEngine::Debug::LogWarning(System::String::New(std::string(kVideoErrorLog) + System::String::Utf8Of(message)));
    videoFinished = true;
}

void TitleTransitionManager::SubscribeVideoPlayer(bool subscribe)
{
    if (videoPlayer == nullptr)
        return;
    using Player = NuvroEngine::Video::VideoPlayer;
    // Both handlers are built anew on each call, so removing them relies on the same object and
    // method matching, not on a kept copy.
    const Player::NotifyEvent::Handler handler(this, &TitleTransitionManager::OnVideoFinished);
    // A movie the player cannot play ends as its end would, so the title comes back.
    const Player::ErrorEvent::Handler errorHandler(this, &TitleTransitionManager::OnVideoError);
    if (subscribe)
    {
        videoPlayer->add_loopPointReached(handler);
        videoPlayer->errorReceived.Add(errorHandler);
    }
    else
    {
        videoPlayer->remove_loopPointReached(handler);
        videoPlayer->errorReceived.Remove(errorHandler);
    }
}

void TitleTransitionManager::ShowSkipHint(float fade)
{
    // The old sequence is killed first, or its remaining callbacks could switch the button off or
    // clear hintShowing in the middle of the new one.
    if (m_HintSequence)
        m_HintSequence->Kill();
    // Set before the fade begins, so a tap during the fade in does not restart the hint.
    hintShowing = true;
    m_HintSequence = Tweening::TweenHost::Manager().NewSequence();
    if (!m_HintSequence || skipHint == nullptr)
        return;
    // The button takes taps only while the hint is fully shown.
    m_HintSequence->Append(Tweening::Fade(skipHint->Sprite(), 1.0f, fade))
        .AppendCallback([this] { SetSkipEnabled(skipButton, true); })
        .AppendInterval(kHintShownTime)
        .AppendCallback([this] { SetSkipEnabled(skipButton, false); })
        .Append(Tweening::Fade(skipHint->Sprite(), 0.0f, fade))
        .AppendCallback([this] { hintShowing = false; });
}

void TitleTransitionManager::EndSkipHint()
{
    // Without this the first video's handler would stay on the button when the second video adds
    // its own. Zero means that no handler is held.
    if (skipButton != nullptr && m_SkipHandler != 0)
        skipButton->Item().OnClick.Remove(m_SkipHandler);
    m_SkipHandler = 0;
    // Killed before the colour and the button are reset, as a fade still running would write its
    // own alpha over them.
    if (m_HintSequence)
        m_HintSequence->Kill();
    m_HintSequence.reset();
    if (skipHint != nullptr)
        skipHint->Sprite().SetColor(Sprite2D::Color{1.0f, 1.0f, 1.0f, 0.0f});
    SetSkipEnabled(skipButton, false);
    if (skipButton != nullptr)
        skipButton->gameObject()->SetActive(false);
}

void TitleTransitionManager::SetSubtitlesShown(bool shown)
{
    if (subtitles != nullptr)
        subtitles->gameObject()->SetActive(shown);
}

// The caller must clear videoFinished before each call, since the loop below ends at once if it is
// still set; skipPressed and hintShowing are reset here.
IEnumerator TitleTransitionManager::PlayVideo(int32_t video, Ref<System::String> file, float hintFade)
{
    ITitleHost& host = ITitleHost::Current();
    if (videoPlayer != nullptr)
    {
        videoPlayer->set_url(System::String::New(System::String::Utf8Of(NuvroEngine::Application::streamingAssetsPath()) + kVideoUrlSeparator +
                                                 System::String::Utf8Of(file)));
        videoPlayer->Play();
    }
    co_yield ScriptRuntime::New<NuvroEngine::WaitForEndOfFrame>();
    if (video == 0 && videoPlayer != nullptr)
        videoPlayer->gameObject()->SetActive(true);
    if (static_cast<int32_t>(Core::LocalizationService::Language()) != kNoSubtitlesLanguage)
    {
        // The panel is shown once and stays up through the second video; IntroVideoSequence hides
        // it after both.
        if (video == 0)
            SetSubtitlesShown(true);
        if (subtitles != nullptr)
            host.PlaySubtitles(subtitles, video == 0 ? firstSubtitles : secondSubtitles);
    }
    // The scene cameras go off with the first video and stay off between the two, until
    // IntroVideoSequence turns them on again.
    if (video == 0)
        host.SetSceneCamerasEnabled(false);
    // Cleared for each video, so skipping the first does not skip the second too.
    skipPressed = false;
    hintShowing = false;
    if (skipButton != nullptr)
    {
        skipButton->gameObject()->SetActive(true);
        m_SkipHandler = skipButton->Item().OnClick.Add([this] { skipPressed = true; });
    }
    if (skipHintObject != nullptr)
        skipHintObject->SetActive(true);
    while (!videoFinished && !skipPressed)
    {
        // A tap brings the hint up; taps while it shows do not start it again.
        if (!hintShowing && NuvroEngine::Input::GetMouseButtonDown(0))
            ShowSkipHint(hintFade);
        // One turn each frame, as GetMouseButtonDown reports a press only in the frame it happens.
        co_yield nullptr;
    }
    EndSkipHint();
}

IEnumerator TitleTransitionManager::IntroVideoSequence()
{
    ITitleHost& host = ITitleHost::Current();
    // Read before the next line overwrites it, so that the player's own setting can be put back
    // after the videos.
    const int32_t keptMusicMute = NuvroEngine::PlayerPrefs::GetInt(MusicMuteKey(), 0);
    NuvroEngine::PlayerPrefs::SetInt(MusicMuteKey(), 1);
    SetMusicMuted(true);
    if (videoBackdrop != nullptr)
        videoBackdrop->SetActive(true);
    host.SetMenuVisualsEnabled(false);
    if (OnDevice())
    {
        host.AllowAllOrientations(true);
        host.RequestOrientation(kAutomaticOrientation);
    }
    SetSkipEnabled(skipButton, false);
    if (skipHint != nullptr)
        skipHint->Sprite().SetColor(Sprite2D::Color{1.0f, 1.0f, 1.0f, 0.0f});
    videoFinished = false;
    co_yield PlayVideo(0, firstVideoFile, kFirstHintFade);

    videoFinished = false;
    // Yielding the inner routine waits for that video to end. The flag was cleared again just
    // before, as the first video's end leaves it set.
    co_yield PlayVideo(1, secondVideoFile, kSecondHintFade);
    if (skipHintObject != nullptr)
        skipHintObject->SetActive(false);
    NuvroEngine::PlayerPrefs::SetInt(MusicMuteKey(), keptMusicMute);
    // The mute follows the restored setting instead of simply being lifted: a kept 0 brings the
    // music back, while a kept 1 leaves it muted for a player who had turned it off.
    SetMusicMuted(NuvroEngine::PlayerPrefs::GetInt(MusicMuteKey(), 0) == 1);
    host.SetRigBehaviourEnabled(true);
    host.SetSceneCamerasEnabled(true);

    if (OnDevice())
    {
        host.AllowAllOrientations(false);
        // Portrait is asked for first and given two frames before the choice goes back to
        // automatic.
        host.RequestOrientation(kPortraitOrientation);
        co_yield ScriptRuntime::New<NuvroEngine::WaitForEndOfFrame>();
        co_yield ScriptRuntime::New<NuvroEngine::WaitForEndOfFrame>();
        host.RequestOrientation(kAutomaticOrientation);
    }
    videoFinished = false;
    SetSubtitlesShown(false);
    if (videoPlayer != nullptr)
        videoPlayer->gameObject()->SetActive(false);
    host.SetMenuVisualsEnabled(true);
    // The backdrop stays a moment longer than the video, covering the screen while the menu's
    // visuals come back.
    co_yield ScriptRuntime::New<NuvroEngine::WaitForSeconds>(kBackdropHidePause);
    if (videoBackdrop != nullptr)
        videoBackdrop->SetActive(false);
}
} // namespace Game::FrontEnd
