/*
 * Holds the state of one camera in a two-camera battle view and the entry points by which figure
 * clips, battle events and tweens drive it. Framing and shots both move the same rig: MoveToFramed
 * sends it to FramedPosition and FramedRotation, while StartShot sends it to local zero and,
 * depending on the cue's kind, moves the partner's rig or the shared split view too. m_ShotActive
 * keeps the two paths apart, so an unforced re-frame yields to a running shot. ReturnShot belongs
 * after StartShot, as it goes back to what the start saved, such as the split angle. Listeners
 * follow the progress through the BattleEvent members.
 */
#pragma once
// One side's battle camera: it frames the side's active figure where the figure's record
// says (idle or action framing, alternate or not, plus a per-device offset), re-frames
// when the side's statuses change or its accessory ends, plays camera animations, runs
// the two-camera cut-in shots (close, split, handover) with their return, and hides two
// layers while the cut-in overlay is shown. The scene marks the first side's camera with
// its first-side flag.

#include <cstdint>
#include <memory>

#include "Game/Battle/BattleEvent.h"
#include "Game/Battle/HitResult.h"
#include "Game/Core/Helpers/AnimatorHelper.h"
#include "Game/Figures/FigureInstance.h"
#include "Platform/Tween/Tween.h"
#include "ScriptApi/AnimationModule/Animation.h"
#include "ScriptApi/AnimationModule/Animator.h"
#include "ScriptApi/CoreModule/Camera.h"
#include "ScriptApi/CoreModule/MathValueTypes.h"
#include "ScriptApi/CoreModule/NovaBehaviour.h"
#include "ScriptApi/CoreModule/Transform.h"

namespace Game::Battle
{
class BattleManager;
class SplitScreenView;

class BattleCamera : public NuvroEngine::NovaBehaviour
{
public:
    using StateEvent = BattleEvent<ScriptRuntime::Ref<System::String>>;
    using Vector3 = NuvroEngine::Vector3;

    // Turns a cue's frame count into seconds: 30 frames run for 30 / 60 = 0.5 s.
    static constexpr float kFramesPerSecond = 60.0f;
    // The split angle that a close or a split shot ends at. Starting from 30, the view passes (30
    // + 240) / 2 = 135 half way.
    static constexpr float kShotSplitAngle = 240.0f;
    // Length of the re-frames that status changes and the accessory's end start; direct callers of
    // MoveToFramed pass their own duration.
    static constexpr float kReframeSeconds = 1.0f;

    virtual ~BattleCamera() = default;

    void ctor() {}
    void Awake();
    void Start();
    void OnDestroy();

    bool IsFirstSide() const { return m_IsFirstSide; }
    // The first side's flag; the shot offsets follow it.
    void set_IsFirstSide(bool value);

    bool PlayState(ScriptRuntime::Ref<System::String> state, bool announce, float normalizedTime);
    // Starts the state at its beginning, by passing a normalized time of 0.
    bool PlayStateNow(ScriptRuntime::Ref<System::String> state, bool announce) { return PlayState(std::move(state), announce, 0.0f); }
    void SetCamerasEnabled(bool on);

    // A shot's cue: its kind text and its length in frames at 60 per second, as the
    // acting figure's animation fires it or as the battle manager builds it.
    static ScriptRuntime::Ref<NuvroEngine::AnimationEvent> ShotCue(ScriptRuntime::Ref<System::String> kind, int32_t frames);
    // The cue's text picks the kind and its frame count the length. The start is announced before
    // any frame has passed, the finish once the rig has reached local zero.
    void StartShot(ScriptRuntime::Ref<NuvroEngine::AnimationEvent> cue);
    // Runs over the cue's own length, which may differ from the start's, for example 30 frames out
    // and 12 back. The rig goes back to its framing, the split offset to zero and the split angle
    // to the saved one.
    void ReturnShot(ScriptRuntime::Ref<NuvroEngine::AnimationEvent> cue);
    // The cue's object parameter is the content to show. The two layers' bits leave the view
    // camera's culling mask: layers 8 and 9 turn a mask of -1 into ~(256 | 512).
    void BeginCutInOverlay(ScriptRuntime::Ref<NuvroEngine::AnimationEvent> cue);
    // Puts both layers back into the mask and empties the overlay, so a begin without its end
    // leaves them hidden from this camera.
    void EndCutInOverlay();

    // Without force, a running shot keeps the rig and the call leaves it alone. With force the rig
    // goes to its framing regardless, and a duration of 0 has it there by the next frame.
    void MoveToFramed(bool force, float duration);
    // The chosen framing's position plus m_CameraOffset, or that offset alone without a record. A
    // flagged record, a flagged side or an active gauge selects the action framing. The gauge's
    // item adds its own offset to the normal action framing, but not to the alternate one.
    Vector3 FramedPosition();
    // Makes the same choice as FramedPosition but adds no offset; without a record it is zero.
    Vector3 FramedRotation();
    // A camera animation counts as busy until OnCameraAnimationFinished is called, even when no
    // shot runs.
    bool IsBusy() const { return m_AnimationPlaying || m_ShotActive; }

    const ScriptRuntime::Ref<Figures::FigureStats>& Stats() const { return m_Stats; }
    // Binding adds this camera's handlers to the record's status and damage events; passing null
    // takes them off again.
    void set_Stats(ScriptRuntime::Ref<Figures::FigureStats> record);
    bool SplitShotShown() const { return m_SplitShotShown; }
    void set_SplitShotShown(bool value) { m_SplitShotShown = value; }
    bool ShotActive() const { return m_ShotActive; }
    bool HasMoveTween() const { return m_MoveTween != nullptr; }
    bool HasRotateTween() const { return m_RotateTween != nullptr; }

    void HidePartner();
    void FinishShot();
    void FinishReturnShot();
    void HideSplitWhenSettled();
    void OnCameraAnimationFinished();
    void RaiseCutInStarted() { m_CutInStarted.Invoke(); }
    void RaisePartnerHidden() { m_PartnerHidden.Invoke(); }
    void RaiseCutInReturning() { m_CutInReturning.Invoke(); }
    void RaiseCameraAnimationFinished() { m_CameraAnimationFinished.Invoke(); }
    void RaiseCameraStatePlayed(ScriptRuntime::Ref<System::String> state) { m_CameraStatePlayed.Invoke(std::move(state)); }

    // Shakes for a hit that dealt damage, was not dodged, is of kind 2 and leaves the record
    // alive. An amount of 5 at 100 health shakes, the same hit at 0 health does not.
    void OnHitResult(ScriptRuntime::Ref<HitResult> result);
    void OnDamaged(ScriptRuntime::Ref<ScriptRuntime::Object> record);
    void OnStatusChanged(ScriptRuntime::Ref<Game::Abilities::StatusEffect> effect);
    void OnAccessoryEnded();
    void OnMoveTweenUpdate();
    void OnRotateTweenUpdate();

    void add_CutInStarted(const BattleEvent<>::Handler& handler) { m_CutInStarted.Add(handler); }
    void remove_CutInStarted(const BattleEvent<>::Handler& handler) { m_CutInStarted.Remove(handler); }
    void add_PartnerHidden(const BattleEvent<>::Handler& handler) { m_PartnerHidden.Add(handler); }
    void remove_PartnerHidden(const BattleEvent<>::Handler& handler) { m_PartnerHidden.Remove(handler); }
    void add_CutInReturning(const BattleEvent<>::Handler& handler) { m_CutInReturning.Add(handler); }
    void remove_CutInReturning(const BattleEvent<>::Handler& handler) { m_CutInReturning.Remove(handler); }
    void add_ShotFinished(const BattleEvent<>::Handler& handler) { m_ShotFinished.Add(handler); }
    void remove_ShotFinished(const BattleEvent<>::Handler& handler) { m_ShotFinished.Remove(handler); }
    void add_CameraAnimationFinished(const BattleEvent<>::Handler& handler) { m_CameraAnimationFinished.Add(handler); }
    void remove_CameraAnimationFinished(const BattleEvent<>::Handler& handler) { m_CameraAnimationFinished.Remove(handler); }
    void add_CameraStatePlayed(const StateEvent::Handler& handler) { m_CameraStatePlayed.Add(handler); }
    void remove_CameraStatePlayed(const StateEvent::Handler& handler) { m_CameraStatePlayed.Remove(handler); }

    // The camera's moves during an ability, raised by the camera animation's events: the
    // move towards the other side starts and reaches it, the second move starts, and the
    // camera is back.
    void add_FocusStarted(const BattleEvent<>::Handler& handler) { m_FocusStarted.Add(handler); }
    void remove_FocusStarted(const BattleEvent<>::Handler& handler) { m_FocusStarted.Remove(handler); }
    void add_FocusReached(const BattleEvent<>::Handler& handler) { m_FocusReached.Add(handler); }
    void remove_FocusReached(const BattleEvent<>::Handler& handler) { m_FocusReached.Remove(handler); }
    void add_SecondFocusStarted(const BattleEvent<>::Handler& handler) { m_SecondFocusStarted.Add(handler); }
    void remove_SecondFocusStarted(const BattleEvent<>::Handler& handler) { m_SecondFocusStarted.Remove(handler); }
    void add_FocusEnded(const BattleEvent<>::Handler& handler) { m_FocusEnded.Add(handler); }
    void remove_FocusEnded(const BattleEvent<>::Handler& handler) { m_FocusEnded.Remove(handler); }
    void RaiseFocusStarted() { m_FocusStarted.Invoke(); }
    void RaiseFocusReached() { m_FocusReached.Invoke(); }
    void RaiseSecondFocusStarted() { m_SecondFocusStarted.Invoke(); }
    void RaiseFocusEnded() { m_FocusEnded.Invoke(); }

    BattleEvent<> m_FocusStarted;
    BattleEvent<> m_FocusReached;
    BattleEvent<> m_SecondFocusStarted;
    BattleEvent<> m_FocusEnded;
    BattleEvent<> m_CutInStarted;
    BattleEvent<> m_PartnerHidden;
    BattleEvent<> m_CutInReturning;
    BattleEvent<> m_ShotFinished;
    BattleEvent<> m_CameraAnimationFinished;
    StateEvent m_CameraStatePlayed;
    ScriptRuntime::Ref<SplitScreenView> m_SplitView;
    ScriptRuntime::Ref<NuvroEngine::Camera> m_ViewCamera;
    ScriptRuntime::Ref<NuvroEngine::Behaviour> m_ExtraBehaviourA;
    ScriptRuntime::Ref<NuvroEngine::Behaviour> m_ExtraBehaviourB;
    ScriptRuntime::Ref<NuvroEngine::Animator> m_Animator;
    ScriptRuntime::Ref<NuvroEngine::Transform> m_Rig;
    ScriptRuntime::Ref<NuvroEngine::Object> m_UnreadReference;
    ScriptRuntime::Ref<Core::AnimatorHelper> m_AnimatorHelper;
    Vector3 m_CameraOffset;
    ScriptRuntime::Ref<Figures::FigureDefinition> m_OpponentDefinition;
    // The other side's camera. Its rig is moved by this camera's close and handover shots, while
    // the shot's state stays here.
    ScriptRuntime::Ref<BattleCamera> m_Partner;
    Vector3 m_PartnerTarget;
    Vector3 m_CloseShotOffset;
    Vector3 m_SplitShotOffset;
    ScriptRuntime::Ref<System::String> m_ShotKind;
    // The split view's angle from before the shot: a shot started at 30 returns to 30, not to 0.
    float m_SavedSplitAngle;
    NuvroEngine::Quaternion m_PartnerSavedRotation;
    // Set while the shot moves and off again once it has arrived, so it is false while the camera
    // rests between a shot and its return.
    bool m_ShotActive;
    std::shared_ptr<Tween::Tween> m_MoveTween;
    std::shared_ptr<Tween::Tween> m_RotateTween;
    bool m_SplitShotShown;
    ScriptRuntime::Ref<BattleManager> m_BattleManager;
    bool m_AnimationPlaying;
    ScriptRuntime::Ref<Figures::FigureStats> m_Stats;
    bool m_IsFirstSide;

private:
    enum class ShotKind
    {
        kClose,
        kSplit,
        kHandover,
        // A text that names none of the three kinds is no error: the rig still moves and the
        // events are still raised, while the partner and the split view stay as they are.
        kOther,
    };
    // Letter case does not matter, so "SPLIT", "Split" and "split" are one kind.
    ShotKind KindOfShot() const;
    ScriptRuntime::Ref<BattleManager> Manager();
    void BindRecord(bool bind);
    void SubscribeSide(bool subscribe);
    std::shared_ptr<Tween::Sequence> NewShotSequence(float seconds, Vector3 position, Vector3 rotation);
    void JoinSplitTweens(Tween::Sequence& sequence, Vector3 offset, float angle, float seconds);
    // A handover tween of the partner towards this camera, re-aimed on every update.
    void StartHandoverMove(float seconds);
    void StartHandoverRotation(float seconds);
    // Takes the member itself by reference because the last update clears it, which turns
    // HasMoveTween or HasRotateTween false.
    void ReaimHandover(std::shared_ptr<Tween::Tween>& tween, bool move);
};
} // namespace Game::Battle
