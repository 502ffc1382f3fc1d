/*
 * Runs three map story sequences as coroutines: PlayBody hands the routine to the base sequence,
 * and the routine moves on through timed waits, walks and polling loops. Small helpers wrap the
 * HUD, the player data and the tweens, and most do nothing when their object is absent, so a
 * sequence with unset fields skips that step and goes on. Camera settings that a routine changes
 * are read first and put back near its end. Objects are tested again after each wait because they
 * may be destroyed while the routine is suspended.
 */
#include "Game/Collection/MapStorySequences.h"

#include "Game/Core/Helpers/AnimatorHelper.h"
#include "Game/Core/Services/SoundPlayerInterface.h"
#include "Game/Core/SpriteAnimation/SpriteAnimationPlayer.h"
#include "Game/Figures/PlayerData.h"
#include "Game/Map/GameContext.h"
#include "Game/Map/GameHud.h"
#include "Game/Toolkits/Tween/TweenHandle.h"
#include "Game/Toolkits/Tween/TweenHost.h"
#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "Platform/Tween/Tween.h"
#include "ScriptApi/CoreModule/Coroutines.h"

namespace Game::Collection
{
using NuvroEngine::Vector3;
using ScriptRuntime::Ref;

namespace
{
// Far longer than the rumble is meant to last, so this shake is ended by the sequence and not by
// its own duration.
constexpr float kLongShakeSeconds = 1000.0f;
constexpr float kShakeRandomness = 90.0f;

bool Exists(NuvroEngine::Object* object)
{
    return NuvroEngine::Object::op_Implicit(object);
}

Ref<NuvroEngine::WaitForSeconds> Seconds(float seconds)
{
    return ScriptRuntime::New<NuvroEngine::WaitForSeconds>(seconds);
}

void SetCinematicShown(bool shown)
{
    // Without a HUD the overlay step is skipped, but the callers' waits still run, so the timing
    // of a sequence stays the same.
    Ref<Game::Map::GameHud> hud = Game::Map::GameHud::Instance();
    if (!Exists(hud.Get()))
        return;
    if (shown)
        hud->Show(Game::Map::GameHud::kFadeSeconds);
    else
        hud->Hide(Game::Map::GameHud::kFadeSeconds);
}

void Unlock(const char* key)
{
    // Without player data the key is not recorded and the sequence carries on.
    if (Ref<Game::Figures::PlayerData> data = Game::Figures::PlayerData::Instance(); data != nullptr)
        data->AddUnlock(key);
}

Ref<Game::Map::GameContext> Context()
{
    return Game::Map::GameContext::Instance();
}

// Shakes the camera follow's shake transform around its place and back to it.
std::shared_ptr<Tween::Tween> ShakeCamera(const Ref<Game::Map::MapCameraFollow>& follow, float seconds, float strength, int vibrato, Tween::Ease ease)
{
    if (!Exists(follow.Get()) || !Exists(follow->ShakeTransform.Get()))
        return nullptr;
    // Both callbacks hold their own reference to the transform, because the tween goes on running
    // after this function has returned.
    Ref<NuvroEngine::Transform> shaken = follow->ShakeTransform;
    auto shake = Tweening::TweenHost::Manager().Shake(
        [shaken] {
            const Vector3 at = shaken->localPosition();
            return Tween::Vector3{at.x, at.y, at.z};
        },
        [shaken](Tween::Vector3 at) {
            // The transform may be destroyed while the tween runs, so each write tests it first.
            if (Exists(shaken.Get()))
                shaken->set_localPosition(Vector3{at.x, at.y, at.z});
        },
        seconds, Tween::Vector3{strength, strength, strength}, vibrato, kShakeRandomness);
    if (shake)
        shake->SetEase(ease);
    return shake;
}

// Tweens the touch camera's view offset, in-out-sine.
std::shared_ptr<Tween::Tween> PanViewOffset(const Ref<Game::Map::TouchCameraController>& camera, Vector3 to, float seconds)
{
    // Callers accept a null tween: Completion returns at once for it, and the rumble's wait loop
    // tests m_Pan first.
    if (!Exists(camera.Get()))
        return nullptr;
    auto pan = Tweening::TweenHost::Manager().To<Tween::Vector3>(
        [camera] { return Tween::Vector3{camera->ViewOffset.x, camera->ViewOffset.y, camera->ViewOffset.z}; },
        [camera](Tween::Vector3 at) {
            if (Exists(camera.Get()))
                camera->ViewOffset = Vector3{at.x, at.y, at.z};
        },
        Tween::Vector3{to.x, to.y, to.z}, seconds);
    if (pan)
        pan->SetEase(Tween::Ease::kInOutSine);
    return pan;
}

// Waits for the tween's end; at once without one.
ScriptRuntime::Ref<ScriptRuntime::Object> Completion(const std::shared_ptr<Tween::Tween>& tween)
{
    // The null is yielded by the caller like the ones in the polling loops, so a missing or
    // finished tween holds the routine for no longer than one of their steps.
    if (!tween || !tween->IsActive())
        return nullptr;
    return Tweening::TweenHandle::For(tween)->WaitForCompletion();
}
} // namespace

ScriptRuntime::IEnumerator PathUnlockSequence::PlayBody()
{
    return UnlockRoutine();
}

// The fixed waits are 1.0, 0.7, 1.0 and 0.5 seconds, so 3.2 seconds pass before the last walk,
// plus the time of the optional path walk.
ScriptRuntime::IEnumerator PathUnlockSequence::UnlockRoutine()
{
    SetMapOverlayShown(false);
    SetCinematicShown(true);
    co_yield Seconds(1.0f);

    // Read once, before anything is changed, because these values are what the routine restores.
    // Later steps need both this flag and a fresh test: without the flag the zeros below would be
    // written back as zoom and smoothing.
    const bool hasFollow = Exists(CameraFollow.Get());
    const float smoothing = hasFollow ? CameraFollow->get_ZoomSmoothTime() : 0.0f;
    const float zoom = hasFollow ? CameraFollow->get_TargetZoom() : 0.0f;
    if (hasFollow)
        CameraFollow->set_Target(nullptr);
    if (Exists(PathNode.Get()))
    {
        Ref<Game::Map::GameContext> context = Context();
        if (context != nullptr && Exists(context->PathFinder.Get()))
        {
            // The arrival action is left empty and the end of the walk is found by polling, so the
            // loop also ends when the path finder goes away.
            context->PathFinder->WalkTo(PathNode, Game::Map::MapPathfinderBase::ArrivalAction());
            while (Exists(context->PathFinder.Get()) && context->PathFinder->IsWalking())
                co_yield nullptr;
        }
    }

    if (hasFollow && Exists(CameraFollow.Get()))
    {
        CameraFollow->set_ZoomSmoothTime(kZoomSmoothing);
        CameraFollow->set_TargetZoom(kZoom);
    }
    if (Exists(Character.Get()))
        if (Ref<Game::Core::SpriteAnimationPlayer> player = Character->GetComponentInChildren<Game::Core::SpriteAnimationPlayer>(); Exists(player.Get()))
        {
            player->Play(kFirstCharacterClip, 0, true);
            // Queued behind the first clip, so it follows that clip and does not cut it off.
            player->Enqueue(kSecondCharacterClip);
        }
    // The delay goes with the sound request and does not hold the routine: the key below is
    // unlocked 0.7 seconds from here whatever ClipDelay is.
    PlayClip(Clip, false, ClipDelay);
    co_yield Seconds(0.7f);

    Unlock(kProgressKey);
    co_yield Seconds(1.0f);

    SetCinematicShown(false);
    co_yield Seconds(0.5f);

    if (hasFollow && Exists(CameraFollow.Get()))
        CameraFollow->set_TargetZoom(zoom);
    // The zoom is already on its way back while the avatar walks.
    co_yield StartCoroutine(WalkTo(EndNode));

    // Restored only after the walk, so the zoom back still moves with kZoomSmoothing and not with
    // the old value.
    if (hasFollow && Exists(CameraFollow.Get()))
        CameraFollow->set_ZoomSmoothTime(smoothing);
}

// Gives defaults to the fields listed here; AfterPanWait and the two clip delays are not among
// them.
void RumbleSequence::ctor()
{
    MusicFadeTime = 2.0f;
    ShakeStrength = 0.1f;
    RumbleDelay = 2.0f;
    PanOffset = Vector3{0.15f, 0.91f, -6.68f};
    PanDuration = 5.0f;
}

// Covers a sequence destroyed at any step of its routine, so every part is tested before it is
// ended.
void RumbleSequence::OnDestroy()
{
    Dequeue(Ref<MapSequence>(this));
    // The engine has stopped the steps; nothing holds them any longer.
    RunningBody = nullptr;
    // Asked for even when the routine has not yet reached the named sound, as the sequence does
    // not record whether it started.
    if (Game::Core::ISoundPlayer* sounds = Game::Core::ISoundPlayer::Instance(); sounds != nullptr)
        sounds->FadeOutNamed(kSoundName, kNamedFadeSeconds);
    // The tweens belong to the tween manager and not to the coroutine, so stopping the steps does
    // not end them.
    if (m_Shake)
        m_Shake->Kill();
    if (m_Pan)
        m_Pan->Kill();
    m_Shake.reset();
    m_Pan.reset();
}

ScriptRuntime::IEnumerator RumbleSequence::PlayBody()
{
    return RumbleRoutine();
}

ScriptRuntime::IEnumerator RumbleSequence::RumbleRoutine()
{
    SetMapOverlayShown(false);
    if (Exists(HiddenObject.Get()))
        HiddenObject->SetActive(false);
    // The fade is only started here; the walk begins without waiting for it.
    if (Ref<Game::Map::GameContext> context = Context(); context != nullptr)
        context->FadeOutMusic(MusicFadeTime);
    co_yield StartCoroutine(WalkTo(StartNode));

    // Kept in a member because both the end of the routine and OnDestroy must be able to stop it.
    m_Shake = ShakeCamera(CameraFollow, kLongShakeSeconds, ShakeStrength, 30, Tween::Ease::kLinear);
    PlayClip(RumbleClip, true, 0.0f);
    co_yield Seconds(RumbleDelay);

    co_yield StartCoroutine(WalkTo(SecondNode));

    if (Game::Core::ISoundPlayer* sounds = Game::Core::ISoundPlayer::Instance(); sounds != nullptr && NamedClip != nullptr)
    {
        Game::Core::SoundPlayRequest request;
        request.name = System::String::Utf8Of(NamedClip);
        // The sound is registered under this id, by which the fade at the end and the one in
        // OnDestroy find it.
        request.id = kSoundName;
        request.loop = true;
        request.volume = 1.0f;
        sounds->Play(request);
    }
    SetCinematicShown(true);
    co_yield Seconds(1.0f);

    // With no target the camera stays free of the avatar during the path walk and the pan.
    if (Exists(CameraFollow.Get()))
        CameraFollow->set_Target(nullptr);
    if (Exists(PathNode.Get()))
    {
        Ref<Game::Map::GameContext> context = Context();
        if (context != nullptr && Exists(context->PathFinder.Get()))
        {
            context->PathFinder->WalkTo(PathNode, Game::Map::MapPathfinderBase::ArrivalAction());
            while (Exists(context->PathFinder.Get()) && context->PathFinder->IsWalking())
                co_yield nullptr;
        }
    }

    // The pan is not waited for here. Clips, key and animator go on beside it, and the routine
    // catches up with it further down.
    m_Pan = PanViewOffset(TouchCamera, PanOffset, PanDuration);
    PlayClip(FirstClip, false, FirstClipDelay);
    PlayClip(SecondClip, false, SecondClipDelay);
    co_yield Seconds(AfterPanWait);

    Unlock(kProgressKey);
    // Without an animator the loop is skipped, and the shake then ends right after AfterPanWait.
    while (Exists(Animator.Get()) && Game::Core::AnimatorHelper::IsPlaying(Animator))
        co_yield nullptr;

    if (m_Shake)
        m_Shake->Kill(true);
    m_Shake.reset();
    // The rumble is stopped by its clip name, while the named sound is still playing and is
    // addressed by its id.
    if (Game::Core::ISoundPlayer* sounds = Game::Core::ISoundPlayer::Instance(); sounds != nullptr)
        sounds->StopClip(System::String::Utf8Of(RumbleClip));
    // AfterPanWait and PanDuration are set independently. With a 5 second pan, a 2 second wait and
    // no animator, about 3 seconds are spent here; with a pan shorter than the wait the loop ends
    // at once.
    while (m_Pan && m_Pan->IsPlaying())
        co_yield nullptr;
    m_Pan.reset();

    co_yield StartCoroutine(WalkTo(EndNode));

    // The pan back is waited for, so the named sound fades only once the view is at rest.
    co_yield Completion(PanViewOffset(TouchCamera, Vector3{0.0f, 0.0f, 0.0f}, 1.0f));

    if (Game::Core::ISoundPlayer* sounds = Game::Core::ISoundPlayer::Instance(); sounds != nullptr)
        sounds->FadeOutNamed(kSoundName, kNamedFadeSeconds);
    SetCinematicShown(false);
    co_yield Seconds(1.0f);

    if (Ref<Game::Map::GameContext> context = Context(); context != nullptr)
        context->PlayZoneMusic(false);
}

void RevealSequence::ctor()
{
    // The same offset that RumbleSequence pans to by default, so with both defaults the reveal
    // opens on the view the rumble showed.
    StartOffset = Vector3{0.15f, 0.91f, -6.68f};
    ShakeStrength = 0.1f;
    PanDuration = 3.0f;
}

ScriptRuntime::IEnumerator RevealSequence::PlayBody()
{
    return RevealRoutine();
}

ScriptRuntime::IEnumerator RevealSequence::RevealRoutine()
{
    SetMapOverlayShown(false);
    const bool hasFollow = Exists(CameraFollow.Get());
    // This routine remembers the target itself, so the camera follows again before the last walk
    // and not only after the sequence has finished.
    Ref<NuvroEngine::Transform> target = hasFollow ? CameraFollow->get_Target() : nullptr;
    if (hasFollow)
        CameraFollow->set_Target(nullptr);
    // Written directly, without a tween, so the view jumps before the first walk starts.
    if (Exists(TouchCamera.Get()))
        TouchCamera->ViewOffset = StartOffset;
    co_yield StartCoroutine(WalkTo(StartNode));

    PlayClip(Clip, false, ClipDelay);
    Unlock(kProgressKey);
    co_yield Seconds(1.5f);

    // Nothing keeps this tween: it runs out by itself after 2 seconds, while the routine waits
    // only for the animator.
    ShakeCamera(CameraFollow, 2.0f, ShakeStrength, 30, Tween::Ease::kInSine);
    while (Exists(Animator.Get()) && Game::Core::AnimatorHelper::IsPlaying(Animator))
        co_yield nullptr;

    // The offset must be back at zero before the target returns, or the camera would follow with
    // the view still shifted.
    co_yield Completion(PanViewOffset(TouchCamera, Vector3{0.0f, 0.0f, 0.0f}, PanDuration));

    if (hasFollow && Exists(CameraFollow.Get()))
        CameraFollow->set_Target(target);
    co_yield StartCoroutine(WalkTo(EndNode));
}
} // namespace Game::Collection

// CameraFollow is used by the routine but belongs to the base class, so it is not listed here.
// This class registers no ctor, as it sets no defaults.
NUVRO_SCRIPT_CLASS(Game::Collection::PathUnlockSequence, Game::Map::MapSequence, "Game.Collection.dll", "Game.Collection", "PathUnlockSequence")
{
    using Game::Collection::PathUnlockSequence;
    c.Field("Character", &PathUnlockSequence::Character);
    c.Field("Clip", &PathUnlockSequence::Clip);
    c.Field("ClipDelay", &PathUnlockSequence::ClipDelay);
    c.Field("EndNode", &PathUnlockSequence::EndNode);
    c.Field("PathNode", &PathUnlockSequence::PathNode);
    c.Method("PlayBody", &PathUnlockSequence::PlayBody);
    c.Method("OnSequenceFinished", &PathUnlockSequence::OnSequenceFinished);
    c.Method("UnlockRoutine", &PathUnlockSequence::UnlockRoutine);
}

// The two tween members are left out, as they exist only while the routine runs.
NUVRO_SCRIPT_CLASS(Game::Collection::RumbleSequence, Game::Map::MapSequence, "Game.Collection.dll", "Game.Collection", "RumbleSequence")
{
    using Game::Collection::RumbleSequence;
    c.Field("StartNode", &RumbleSequence::StartNode);
    c.Field("SecondNode", &RumbleSequence::SecondNode);
    c.Field("EndNode", &RumbleSequence::EndNode);
    c.Field("Animator", &RumbleSequence::Animator);
    c.Field("PathNode", &RumbleSequence::PathNode);
    c.Field("HiddenObject", &RumbleSequence::HiddenObject);
    c.Field("MusicFadeTime", &RumbleSequence::MusicFadeTime);
    c.Field("ShakeStrength", &RumbleSequence::ShakeStrength);
    c.Field("RumbleDelay", &RumbleSequence::RumbleDelay);
    c.Field("PanOffset", &RumbleSequence::PanOffset);
    c.Field("PanDuration", &RumbleSequence::PanDuration);
    c.Field("AfterPanWait", &RumbleSequence::AfterPanWait);
    c.Field("RumbleClip", &RumbleSequence::RumbleClip);
    c.Field("NamedClip", &RumbleSequence::NamedClip);
    c.Field("FirstClip", &RumbleSequence::FirstClip);
    c.Field("FirstClipDelay", &RumbleSequence::FirstClipDelay);
    c.Field("SecondClip", &RumbleSequence::SecondClip);
    c.Field("SecondClipDelay", &RumbleSequence::SecondClipDelay);
    c.Method("ctor", &RumbleSequence::ctor);
    c.Method("OnDestroy", &RumbleSequence::OnDestroy);
    c.Method("PlayBody", &RumbleSequence::PlayBody);
    c.Method("OnSequenceFinished", &RumbleSequence::OnSequenceFinished);
    c.Method("RumbleRoutine", &RumbleSequence::RumbleRoutine);
}

// Registers the ctor too, which gives the start offset, shake strength and pan duration their
// defaults.
NUVRO_SCRIPT_CLASS(Game::Collection::RevealSequence, Game::Map::MapSequence, "Game.Collection.dll", "Game.Collection", "RevealSequence")
{
    using Game::Collection::RevealSequence;
    c.Field("StartNode", &RevealSequence::StartNode);
    c.Field("EndNode", &RevealSequence::EndNode);
    c.Field("Animator", &RevealSequence::Animator);
    c.Field("StartOffset", &RevealSequence::StartOffset);
    c.Field("ShakeStrength", &RevealSequence::ShakeStrength);
    c.Field("PanDuration", &RevealSequence::PanDuration);
    c.Field("Clip", &RevealSequence::Clip);
    c.Field("ClipDelay", &RevealSequence::ClipDelay);
    c.Method("ctor", &RevealSequence::ctor);
    c.Method("PlayBody", &RevealSequence::PlayBody);
    c.Method("OnSequenceFinished", &RevealSequence::OnSequenceFinished);
    c.Method("RevealRoutine", &RevealSequence::RevealRoutine);
}
