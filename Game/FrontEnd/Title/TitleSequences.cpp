// The title's timed sequences: the intro that takes the district map over when the title
// comes up, the start of play that hands it back (or loads the opening for a new player),
// and the reset of the saved game behind two confirmations.

#include "Game/FrontEnd/Title/TitleTransitionManager.h"

#include <algorithm>
#include <string>

#include "Game/Core/Localization/LocalizationService.h"
#include "Game/Core/Services/ObjectPool.h"
#include "Game/Core/Services/PersistentAppManager.h"
#include "Game/Core/Services/SoundPlayer.h"
#include "Game/Core/Services/TypeKeyedRegistry.h"
#include "Game/Core/Ui/GameCamera.h"
#include "Game/Core/Ui/NoticePopup.h"
#include "Game/FrontEnd/FrontEndContext.h"
#include "Game/FrontEnd/Input/SwipeDetector.h"
#include "Game/FrontEnd/Popups/PopupWidget.h"
#include "Game/FrontEnd/SceneLoading/SceneLoader.h"
#include "Game/FrontEnd/Title/TitleHost.h"
#include "Game/FrontEnd/Title/TitleMapView.h"
#include "Game/FrontEnd/Title/TitleMessages.h"
#include "Game/FrontEnd/Title/TitleRunMarker.h"
#include "Game/Platform/SocialBindingBridge.h"
#include "ScriptApi/CoreModule/Coroutines.h"
#include "ScriptApi/CoreModule/Debug.h"
#include "ScriptApi/CoreModule/PlayerPrefs.h"
#include "ScriptApi/CoreModule/Random.h"
#include "ScriptApi/CoreModule/Resources.h"

namespace Game::FrontEnd
{
using ScriptRuntime::IEnumerator;
using ScriptRuntime::Ref;

namespace
{
Ref<System::String> Text(const char* text)
{
    return System::String::New(text);
}

// Without a swipe detector this does nothing, so the sequences can call it in any scene.
void SetSwipeEnabled(bool enabled)
{
    if (Ref<SwipeDetector> swipe = SwipeDetector::Instance(); swipe != nullptr)
        swipe->set_enabled(enabled);
}

void ClearPause()
{
    if (Ref<Core::PersistentAppManager> manager = Core::PersistentAppManager::Instance(); manager != nullptr)
        manager->ClearPause();
}

// A missing clip or a missing sound player is passed over, so a title with no sounds assigned
// still runs its sequences to the end.
void PlayTitleClip(const Ref<NuvroEngine::AudioClip>& clip, const char* group)
{
    if (clip == nullptr)
        return;
    if (Ref<Core::SoundPlayer> player = Core::SoundPlayer::Instance(); player != nullptr)
        player->PlayClip(clip, false, TitleTransitionManager::kTitleSoundPriority, group, false, 1.0f, 0.0f);
}

// A reset confirmation: the pooled pop-up under the main camera's slot, with the warning.
Ref<PopupWidget> ShowResetPopup(const char* warningKey)
{
    Ref<PopupWidget> popup =
        Core::ObjectPool::Spawn<PopupWidget>(Text(TitleTransitionManager::kResetPopupPath), NuvroEngine::Vector3{0.0f, 0.0f, 0.0f}, false);
    if (popup == nullptr)
        return nullptr;
    if (Ref<Core::GameCamera> camera = Core::GameCamera::Instance(); camera != nullptr)
        popup->transform()->SetParent(camera->MiddleCenterAnchor(), true);
    // Set after the parenting, because a local position counts from the parent the pop-up has at
    // that moment.
    popup->transform()->set_localPosition(TitleTransitionManager::kResetPopupPosition);
    popup->SetTitle(Core::LocalizationService::GetText(TitleTransitionManager::kResetTitleKey));
    popup->SetMessage(Core::LocalizationService::GetText(warningKey));
    // Shown last, with its texts in place. ResetProgressSequence waits while the pop-up is active,
    // so an inactive one would be taken as answered at once.
    popup->gameObject()->SetActive(true);
    return popup;
}
} // namespace

// A coroutine in stages: it takes the map over after the first frame, waits for the scene, shows
// the menu with its sounds and last holds for the notice. moveCamera decides just the random
// starting place; whether the camera drifts is the host's StillCamera().
IEnumerator TitleTransitionManager::TitleIntro(bool moveCamera, bool signIn)
{
    ITitleHost& host = ITitleHost::Current();
    co_yield ScriptRuntime::New<NuvroEngine::WaitForEndOfFrame>();
    // The request for the title is used up here; ResetProgressSequence sets it again before it
    // loads the map.
    ITitleTransitionManager::SetShowTitleFlag(false);
    driftTransform = host.CameraRig();
    ClearPause();
    SetSwipeEnabled(false);
    host.SetMapMode(ITitleHost::kTitleMapMode);
    // Read before the next line overwrites it: StartPlaySequence writes this value back when play
    // begins.
    savedCameraValue = host.KeptCameraValue();
    host.SetKeptCameraValue(kTitleCameraValue);
    host.SwitchToAlternateView();
    host.SwitchToMainView(kTitleViewAngle);
    host.SetCameraInputLocked(true);
    host.SetFaderPaused(true);
    host.RestoreFadedObjects();
    host.SetRigBehaviourEnabled(false);
    SetBackButtonShown(false);
    SetGameUiVisible(false);

    // The map is already taken over while this polls once a frame, so the menu cannot show over a
    // scene that is still loading.
    while (!SceneLoader::SceneReady())
        co_yield nullptr;
    if (!host.OpeningCompleted())
    {
        NuvroEngine::Debug::Log(Text(kFirstRunLog));
        host.HideMenuPart();
    }
    ShowPanel(mainPanel);
    co_yield ScriptRuntime::New<NuvroEngine::WaitForEndOfFrame>();

    // The sign-in is asked for only when the caller wants it.
    if (signIn)
        if (Platform::SocialBindingBridge* bridge = Platform::SocialBindingBridge::Current())
            bridge->SignInToGameCenter();
    // The raised value is kept in the field: an inset of 0 becomes the smallest one from here on.
    driftInset = std::max(driftInset, kSmallestDriftInset);
    if (moveCamera && driftTransform != nullptr)
    {
        const NuvroEngine::Bounds area = ITitleMapView::Current().CurrentArea();
        const NuvroEngine::Vector3 low = area.min();
        const NuvroEngine::Vector3 high = area.max();
        // Keeps the point at least driftInset from each edge: an area from -10 to 10 with an inset
        // of 0.1 gives -9.9 to 9.9.
        const float x = NuvroEngine::Random::Range(low.x + driftInset, high.x - driftInset);
        const float z = NuvroEngine::Random::Range(low.z + driftInset, high.z - driftInset);
        driftTransform->set_position(NuvroEngine::Vector3{x, 0.0f, z});
    }
    host.MoveAlongPath();
    host.PlayMusic(titleMusic);
    PlayTitleClip(titleSound, Core::SoundPlayer::kEffectsGroup);
    if (!host.StillCamera())
        PickDriftTarget(true);
    co_yield ScriptRuntime::New<NuvroEngine::WaitForSeconds>(kVoiceDelay);

    // The length is tested first, since an empty list has no index to draw.
    if (titleVoices != nullptr && titleVoices->Length() > 0)
        PlayTitleClip((*titleVoices)[NuvroEngine::Random::Range(0, titleVoices->Length())], Core::SoundPlayer::kVoiceGroup);
    if (!s_ExtraComponentAdded)
    {
        s_ExtraComponentAdded = true;
        gameObject()->AddComponent<TitleRunMarker>();
    }
    if (NuvroEngine::PlayerPrefs::GetInt(Text(kNoticeSeenKey), 0) != 0)
        co_return;
    Core::NoticePopup::Show(Core::LocalizationService::GetText(kNoticeTitleKey), Core::LocalizationService::GetText(kNoticeTextKey),
                            Core::LocalizationService::GetText(kNoticeButtonKey), std::string());
    // The notice counts as seen once it is gone, not when it opens, so a game that ends with the
    // notice still up shows it again.
    while (Core::NoticePopup::Instance() != nullptr)
        co_yield nullptr;
    NuvroEngine::PlayerPrefs::SetInt(Text(kNoticeSeenKey), 1);
    NuvroEngine::PlayerPrefs::Save();
}

// The coroutine sets starting before its first yield, so even a second press in the same frame is
// refused.
void TitleTransitionManager::StartPlay()
{
    if (!starting)
        StartCoroutine(Text(kStartPlayRoutine));
}

void TitleTransitionManager::ResetProgress()
{
    StartCoroutine(Text(kResetProgressRoutine));
}

// Waits for the menu's outro and then parts: a new player leaves for the opening scene, while
// others get the map back, then after a pause the game's interface and, once the player is free,
// the swipes.
IEnumerator TitleTransitionManager::StartPlaySequence()
{
    ITitleHost& host = ITitleHost::Current();
    starting = true;
    host.PlayMenuOutro();
    PlayTitleClip(playSound, Core::SoundPlayer::kEffectsGroup);
    co_yield ScriptRuntime::New<NuvroEngine::WaitForEndOfFrame>();
    while (host.MenuOutroTime() < kOutroEnd)
        co_yield nullptr;

    if (!host.OpeningCompleted())
    {
        // The scene goes away with the title still up.
        SceneLoader::LoadScene(kOpeningSceneName, true, std::string(), true, nullptr);
        // starting stays true and the panels stay up, so Play cannot be started again while the
        // opening loads.
        co_return;
    }
    host.ClearOpeningRequest();
    HideAllPanels();
    // Undoes what TitleIntro took over. Without a map the settle handler is not added either, so
    // TitleFinished is not raised from here, while TitleClosedMessage still goes out.
    if (host.HasMap())
    {
        host.SetMapMode(ITitleHost::kPlayMapMode);
        host.SetKeptCameraValue(savedCameraValue);
        host.SwitchToAlternateView();
        host.SwitchToMainView(-1.0f);
        host.SetCameraInputLocked(false);
        host.SetFaderPaused(false);
        host.SetRigBehaviourEnabled(true);
        host.PlayAreaMusic();
        host.AddCameraSettled(ITitleHost::SettledHandler(this, &TitleTransitionManager::OnCameraSettled));
    }
    drifting = false;
    co_yield ScriptRuntime::New<NuvroEngine::WaitForSeconds>(kHandBackPause);

    // Cleared before the message below, so its listeners already find the title closed and the
    // game's interface back.
    IsShowingValue = false;
    SetGameUiVisible(true);
    SetBackButtonShown(false);
    Core::TypeKeyedRegistry::Instance()->TryInvoke<TitleClosedMessage>(ScriptRuntime::New<TitleClosedMessage>());
    // A busy player holds back the swipes and keeps starting true, though the title already counts
    // as closed.
    while (host.PlayerBusy())
        co_yield nullptr;

    SetSwipeEnabled(true);
    starting = false;
    if (host.SessionOnline())
    {
        NuvroEngine::PlayerPrefs::DeleteKey(Text(kNicknamePreferenceKey));
        host.ConnectFriendsChat(host.SessionFriendCode());
    }
    co_yield ScriptRuntime::New<NuvroEngine::WaitForSeconds>(kHandBackPause);
    co_yield NuvroEngine::Resources::UnloadUnusedAssets();
}

// Runs for one settle: the handler takes itself off before raising the event. The removal builds a
// new handler, which matches the added one by its object and method.
void TitleTransitionManager::OnCameraSettled()
{
    ITitleHost::Current().RemoveCameraSettled(ITitleHost::SettledHandler(this, &TitleTransitionManager::OnCameraSettled));
    TitleFinished.Invoke();
}

// Asks twice in turn. A refusal, or a pop-up that cannot be had, ends the coroutine before
// anything of the saved game is touched.
IEnumerator TitleTransitionManager::ResetProgressSequence()
{
    for (const char* warning : {kResetFirstWarningKey, kResetSecondWarningKey})
    {
        Ref<PopupWidget> popup = ShowResetPopup(warning);
        if (popup == nullptr)
            co_return;
        while (popup->gameObject()->activeSelf())
            co_yield nullptr;
        // Read before the release, which gives the pop-up back to the pool for the next question.
        const bool confirmed = popup->Result();
        Core::ObjectPool::Release(popup->gameObject(), confirmed);
        if (!confirmed)
            co_return;
    }
    ITitleHost& host = ITitleHost::Current();
    host.ResetSavedGame();
    ClearPause();
    // Set before the load, so the reloaded map comes up with the title over it.
    ITitleTransitionManager::SetShowTitleFlag(true);
    // The map scene is the front end's home scene, whatever the build names it.
    const std::string mapScene = IFrontEndContext::Current().HomeSceneName();
    host.SetReturnScene(mapScene);
    SceneLoader::LoadScene(mapScene, true, std::string(), false, nullptr);
}

void TitleTransitionManager::SetGameUiVisible(bool visible)
{
    ITitleHost::Current().SetHudVisible(visible);
    if (gameUiObjects != nullptr)
        for (const Ref<NuvroEngine::GameObject>& each : *gameUiObjects)
            if (each != nullptr)
                each->SetActive(visible);
    NuvroEngine::Debug::Log(System::String::New(std::string(kGameUiLog) + (visible ? "true" : "false")));
}

void TitleTransitionManager::SetHudWidgetsVisible(bool visible)
{
    ITitleHost& host = ITitleHost::Current();
    if (Ref<NuvroEngine::GameObject> hud = host.HudObject(); hud != nullptr)
        hud->SetActive(visible);
    Ref<NuvroEngine::Transform> root = host.HudAnchorRoot();
    if (root == nullptr)
        return;
    // The true takes in inactive children; without it, anchors hidden by an earlier call would not
    // be found again to be shown. Anchors at the lower centre keep their state.
    const auto anchors = root->GetComponentsInChildren<Sprite2DToolkit::CameraAnchorComponent>(true);
    for (const Ref<Sprite2DToolkit::CameraAnchorComponent>& anchor : *anchors)
        if (anchor != nullptr && anchor->AnchorPoint() != Sprite2D::Anchor::kLowerCenter)
            anchor->gameObject()->SetActive(visible);
}
} // namespace Game::FrontEnd
