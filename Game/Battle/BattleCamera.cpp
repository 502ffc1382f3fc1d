/*
 * Keeps one side's camera rig at the pose that suits its figure, and moves it away and back for
 * cut-in shots. Status, accessory and stats events lead to MoveToFramed, which tweens the rig to
 * the framed pose unless a shot is active. StartShot stores the partner camera, the shot kind and
 * the values to restore, then runs the tweens; ReturnShot relies on those stored values, so it
 * must come after it. Both shots end in a callback that clears the active flag and raises
 * m_ShotFinished. Hits play a shake state on the animator instead of moving the rig.
 */
#include "Game/Battle/BattleCamera.h"

#include <cctype>
#include <string>

#include "Game/Battle/BattleManager.h"
#include "Game/Battle/BattleVisualTexts.h"
#include "Game/Battle/CutInOverlay.h"
#include "Game/Battle/FigurePresentation.h"
#include "Game/Battle/SplitScreenView.h"
#include "Game/Toolkits/Tween/TweenHost.h"
#include "Game/Toolkits/Tween/TweenShortcuts.h"
#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "ScriptApi/CoreModule/GameObject.h"
#include "ScriptApi/CoreModule/VectorMath.h"

namespace Game::Battle
{
using ScriptRuntime::Ref;
using NuvroEngine::Vector3;
namespace Texts = VisualTexts;

namespace
{
// Serves as the rig's local pose during a shot, as the split offset a return goes back to, and as
// the rotation when no record is set.
constexpr Vector3 kZero{0, 0, 0};

Ref<System::String> CameraText(const char* text)
{
    return System::String::New(text);
}

Tween::Vector3 ToTweenVector(Vector3 value)
{
    return Tween::Vector3{value.x, value.y, value.z};
}

Vector3 FromTweenVector(Tween::Vector3 value)
{
    return Vector3{value.x, value.y, value.z};
}

// Finds tweens by the transform they drive, so it also stops those that the other side's camera
// started on the same rig.
void KillTweensOf(const Ref<NuvroEngine::Transform>& transform)
{
    if (transform != nullptr)
        Tweening::TweenHost::Manager().Kill(transform.Get());
}

// Passes a null tween through, so calls can be nested without a check at each place.
template<typename Tweened>
std::shared_ptr<Tweened> InOutSine(std::shared_ptr<Tweened> tween)
{
    if (tween != nullptr)
        tween->SetEase(Tween::Ease::kInOutSine);
    return tween;
}

// Clears one bit of a culling mask: with mask 14 (binary 1110) and layer 2 the result is 10
// (binary 1010). An unknown layer name gives a negative index and leaves the mask as it is. The
// shift is unsigned so that layer 31 is valid too.
int32_t WithoutLayer(int32_t mask, const char* layerName)
{
    const int32_t layer = NuvroEngine::LayerMask::NameToLayer(CameraText(layerName));
    return layer < 0 ? mask : static_cast<int32_t>(static_cast<uint32_t>(mask) & ~(1u << layer));
}

int32_t WithLayer(int32_t mask, const char* layerName)
{
    const int32_t layer = NuvroEngine::LayerMask::NameToLayer(CameraText(layerName));
    return layer < 0 ? mask : static_cast<int32_t>(static_cast<uint32_t>(mask) | (1u << layer));
}

std::string LowerCase(const std::string& text)
{
    std::string lower = text;
    // The cast to unsigned char is needed because tolower is undefined for negative values, which
    // a plain char can hold for bytes outside ASCII.
    for (char& c : lower)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return lower;
}
} // namespace

// Caches the manager and looks it up again when the cached one is missing or destroyed. The result
// can still be null, which SubscribeSide and the framing methods check for.
Ref<BattleManager> BattleCamera::Manager()
{
    if (!NuvroEngine::Object::op_Implicit(m_BattleManager.Get()))
        m_BattleManager = BattleManager::Instance();
    return m_BattleManager;
}

void BattleCamera::Awake()
{
    if (m_Animator == nullptr)
        m_Animator = GetComponent<NuvroEngine::Animator>();
    if (m_AnimatorHelper == nullptr)
        m_AnimatorHelper = GetComponent<Core::AnimatorHelper>();
    // Runs the setter on the field's own value, because the two shot offsets are derived there and
    // would otherwise not match the side.
    set_IsFirstSide(m_IsFirstSide);
}

// Mirrors the split offsets by side: the close shot uses (0.03, 0.075, 0) on the first side and
// (-0.03, -0.075, 0) on the second. It does not move event subscriptions to the other side's
// objects.
void BattleCamera::set_IsFirstSide(bool value)
{
    m_IsFirstSide = value;
    const float mirror = m_IsFirstSide ? 1.0f : -1.0f;
    m_CloseShotOffset = Vector3{0.03f * mirror, 0.075f * mirror, 0.0f};
    m_SplitShotOffset = Vector3{0.16f * mirror, 0.075f * mirror, 0.0f};
}

// Adds or removes the handlers on this side's action manager and gauge, either of which may be
// absent. The side is read at the time of the call, so it has to be the same at Start and at
// OnDestroy for the removal to reach the objects that were subscribed to.
void BattleCamera::SubscribeSide(bool subscribe)
{
    Ref<BattleManager> manager = Manager();
    if (manager == nullptr)
        return;
    const Ref<ActionManager>& actions = m_IsFirstSide ? manager->m_FirstActions : manager->m_SecondActions;
    const Ref<AccessoryGauge>& gauge = m_IsFirstSide ? manager->m_FirstGauge : manager->m_SecondGauge;
    // Built afresh on each call, so removal depends on a handler made from the same object and
    // method being equal to the one added earlier.
    const ActionManager::StatusEvent::Handler statusChanged(this, &BattleCamera::OnStatusChanged);
    const BattleEvent<>::Handler accessoryEnded(this, &BattleCamera::OnAccessoryEnded);
    if (actions != nullptr)
    {
        if (subscribe)
        {
            actions->add_StatusAdded(statusChanged);
            actions->add_StatusRemoved(statusChanged);
        }
        else
        {
            actions->remove_StatusAdded(statusChanged);
            actions->remove_StatusRemoved(statusChanged);
        }
    }
    if (gauge != nullptr)
    {
        if (subscribe)
            gauge->add_AccessoryEnded(accessoryEnded);
        else
            gauge->remove_AccessoryEnded(accessoryEnded);
    }
}

void BattleCamera::Start()
{
    SubscribeSide(true);
}

void BattleCamera::OnDestroy()
{
    if (m_Stats != nullptr)
    {
        // Has to run before the field is cleared, since BindRecord works on m_Stats and does not
        // check it for null.
        BindRecord(false);
        m_Stats = nullptr;
    }
    if (NuvroEngine::Object::op_Implicit(m_BattleManager.Get()) || BattleManager::Instance() != nullptr)
        SubscribeSide(false);
    m_CutInStarted.Clear();
    m_PartnerHidden.Clear();
    m_CutInReturning.Clear();
    m_ShotFinished.Clear();
    m_CameraAnimationFinished.Clear();
}

// Adds or removes all three handlers together, so that the two directions stay matched. A handler
// added in one branch needs its removal in the other. m_Stats must not be null.
void BattleCamera::BindRecord(bool bind)
{
    const Figures::FigureStats::DamageHandler hits(this, &BattleCamera::OnDamaged);
    const Figures::FigureStats::StatusEffectHandler statusChanged(this, &BattleCamera::OnStatusChanged);
    if (bind)
    {
        m_Stats->add_DamageTaken(hits);
        m_Stats->add_StatusEffectAdded(statusChanged);
        m_Stats->add_StatusEffectRemoved(statusChanged);
    }
    else
    {
        m_Stats->remove_DamageTaken(hits);
        m_Stats->remove_StatusEffectAdded(statusChanged);
        m_Stats->remove_StatusEffectRemoved(statusChanged);
    }
}

void BattleCamera::set_Stats(Ref<Figures::FigureStats> record)
{
    // Setting the same record again changes nothing, which keeps its handlers from being added
    // twice.
    if (record.Get() == m_Stats.Get())
        return;
    // The old record is unbound while the field still points to it; after the assignment its
    // handlers could no longer be reached from here.
    if (m_Stats != nullptr)
        BindRecord(false);
    m_Stats = std::move(record);
    if (m_Stats != nullptr)
        BindRecord(true);
}

void BattleCamera::OnStatusChanged(Ref<Game::Abilities::StatusEffect>)
{
    MoveToFramed(false, kReframeSeconds);
}

void BattleCamera::OnAccessoryEnded()
{
    MoveToFramed(false, kReframeSeconds);
}

// The event hands over a plain object; anything that is not a HitResult casts to null and is
// ignored.
void BattleCamera::OnDamaged(Ref<ScriptRuntime::Object> record)
{
    if (Ref<HitResult> hit = NuvroEngine::AsCast<HitResult>(record.Get()))
        OnHitResult(hit);
}

void BattleCamera::OnHitResult(Ref<HitResult> result)
{
    // The shake needs a hit that was not avoided, is of kind 2 and has a total above zero. A
    // record at zero health suppresses it as well; without a record the health test is passed
    // over.
    if (result->avoided() || (m_Stats != nullptr && m_Stats->Health() <= 0) || result->kind() != 2 || result->Total() <= 0)
        return;
    PlayState(CameraText(Texts::kCameraHitShakeState), false, 0.0f);
}

bool BattleCamera::PlayState(Ref<System::String> state, bool announce, float normalizedTime)
{
    // HasState is asked with the hash of the full path, layer prefix included, while Play below
    // takes the bare state name. The state is read before the animator is checked, so it must not
    // be null even when there is no animator.
    const int32_t hash = NuvroEngine::Animator::StringToHash(System::String::New(std::string(Core::AnimatorHelper::kLayerPathPrefix) + state->ToUtf8()));
    if (m_Animator == nullptr || !m_Animator->HasState(0, hash))
        return false;
    m_Animator->Play(state, 0, normalizedTime);
    // Stays set until OnCameraAnimationFinished is called. A state that does not exist returns
    // above, so it cannot leave the flag raised.
    m_AnimationPlaying = true;
    if (announce)
        m_CameraStatePlayed.Invoke(state);
    return true;
}

void BattleCamera::OnCameraAnimationFinished()
{
    m_AnimationPlaying = false;
    m_CameraAnimationFinished.Invoke();
}

// Chooses between four positions, idle or action and each in a normal or alternate form, and adds
// the camera offset. Without a record the offset alone is the result.
Vector3 BattleCamera::FramedPosition()
{
    if (m_Stats == nullptr)
        return m_CameraOffset;
    FigurePresentation& presentation = FigurePresentation::Current();
    const CameraFraming framing = presentation.Framing(*m_Stats.Get(), m_IsFirstSide);
    const bool alternate = presentation.UsesAlternateFraming(*m_Stats.Get());
    Ref<BattleManager> manager = Manager();
    Ref<ActionManager> actions = manager == nullptr ? nullptr : (m_IsFirstSide ? manager->m_FirstActions : manager->m_SecondActions);
    Ref<AccessoryGauge> gauge = manager == nullptr ? nullptr : (m_IsFirstSide ? manager->m_FirstGauge : manager->m_SecondGauge);
    const bool gaugeActive = gauge != nullptr && gauge->IsActive();
    // One of three sources is enough for the action framing: the record's flagged status, the
    // action manager's, or an active gauge. FramedRotation tests the same three, and the two must
    // agree or the rig would take the position of one framing with the rotation of the other.
    const bool special = presentation.HasFlaggedStatus(*m_Stats.Get()) || (actions != nullptr && actions->HasFlaggedStatus()) || gaugeActive;
    if (!special)
        return (alternate ? framing.alternateIdlePosition : framing.idlePosition) + m_CameraOffset;
    if (alternate)
        return framing.alternateActionPosition + m_CameraOffset;
    // Only the normal action position gets the gauge's display offset. With an active gauge on the
    // first side the result is actionPosition + DisplayOffsetA + m_CameraOffset, while the
    // alternate form has already returned without it.
    const Vector3 display = gaugeActive ? (m_IsFirstSide ? gauge->DisplayOffsetA() : gauge->DisplayOffsetB()) : kZero;
    return framing.actionPosition + display + m_CameraOffset;
}

Vector3 BattleCamera::FramedRotation()
{
    if (m_Stats == nullptr)
        return kZero;
    FigurePresentation& presentation = FigurePresentation::Current();
    const CameraFraming framing = presentation.Framing(*m_Stats.Get(), m_IsFirstSide);
    const bool alternate = presentation.UsesAlternateFraming(*m_Stats.Get());
    Ref<BattleManager> manager = Manager();
    Ref<ActionManager> actions = manager == nullptr ? nullptr : (m_IsFirstSide ? manager->m_FirstActions : manager->m_SecondActions);
    Ref<AccessoryGauge> gauge = manager == nullptr ? nullptr : (m_IsFirstSide ? manager->m_FirstGauge : manager->m_SecondGauge);
    const bool special = presentation.HasFlaggedStatus(*m_Stats.Get()) || (actions != nullptr && actions->HasFlaggedStatus()) ||
                         (gauge != nullptr && gauge->IsActive());
    if (!special)
        return alternate ? framing.alternateIdleRotation : framing.idleRotation;
    return alternate ? framing.alternateActionRotation : framing.actionRotation;
}

// Events call this without force, so they cannot pull the rig away while a shot is active. The old
// tweens are killed first, since otherwise two would write to the same rig.
void BattleCamera::MoveToFramed(bool force, float duration)
{
    if (m_ShotActive && !force)
        return;
    KillTweensOf(m_Rig);
    InOutSine(Tweening::LocalMove(m_Rig, FramedPosition(), duration));
    InOutSine(Tweening::LocalRotate(m_Rig, FramedRotation(), duration));
}

// Each of the three parts is optional. HidePartner switches the partner's parts off through this,
// and ReturnShot switches them on again.
void BattleCamera::SetCamerasEnabled(bool on)
{
    if (m_ViewCamera != nullptr)
        m_ViewCamera->set_enabled(on);
    if (m_ExtraBehaviourA != nullptr)
        m_ExtraBehaviourA->set_enabled(on);
    if (m_ExtraBehaviourB != nullptr)
        m_ExtraBehaviourB->set_enabled(on);
}

// Takes the two cut-in layers out of this camera's mask before the overlay shows the object
// carried by the cue. The mask changes even when there is no overlay instance.
void BattleCamera::BeginCutInOverlay(Ref<NuvroEngine::AnimationEvent> cue)
{
    int32_t mask = m_ViewCamera->cullingMask();
    mask = WithoutLayer(WithoutLayer(mask, Texts::kCutInLayerA), Texts::kCutInLayerB);
    m_ViewCamera->set_cullingMask(mask);
    if (Ref<CutInOverlay> overlay = CutInOverlay::Instance())
        overlay->Show(cue->objectReferenceParameter());
}

void BattleCamera::EndCutInOverlay()
{
    int32_t mask = m_ViewCamera->cullingMask();
    // Adds both layers outright instead of restoring a saved mask, so they are on afterwards
    // whatever the mask held before BeginCutInOverlay.
    mask = WithLayer(WithLayer(mask, Texts::kCutInLayerA), Texts::kCutInLayerB);
    m_ViewCamera->set_cullingMask(mask);
    if (Ref<CutInOverlay> overlay = CutInOverlay::Instance())
        overlay->Hide();
}

// Packs a shot into the form StartShot unpacks: the kind in the string parameter and the length in
// frames in the int parameter.
Ref<NuvroEngine::AnimationEvent> BattleCamera::ShotCue(Ref<System::String> kind, int32_t frames)
{
    Ref<NuvroEngine::AnimationEvent> cue = ScriptRuntime::New<NuvroEngine::AnimationEvent>();
    cue->set_stringParameter(std::move(kind));
    cue->set_intParameter(frames);
    return cue;
}

// Compares with text that StartShot has already lowered, so the constants must be lower case to
// match. Unknown text becomes kOther, for which only this camera's own rig moves.
BattleCamera::ShotKind BattleCamera::KindOfShot() const
{
    const std::string kind = System::String::Utf8Of(m_ShotKind);
    if (kind == Texts::kCloseShot)
        return ShotKind::kClose;
    if (kind == Texts::kSplitShot)
        return ShotKind::kSplit;
    if (kind == Texts::kHandoverShot)
        return ShotKind::kHandover;
    return ShotKind::kOther;
}

// Join places the turn beside the appended move, so both run over the same time and the sequence
// ends when the longest joined tween does.
std::shared_ptr<Tween::Sequence> BattleCamera::NewShotSequence(float seconds, Vector3 position, Vector3 rotation)
{
    std::shared_ptr<Tween::Sequence> sequence = Tweening::TweenHost::Manager().NewSequence();
    sequence->Append(InOutSine(Tweening::LocalMove(m_Rig, position, seconds)));
    sequence->Join(InOutSine(Tweening::LocalRotate(m_Rig, rotation, seconds)));
    return sequence;
}

void BattleCamera::JoinSplitTweens(Tween::Sequence& sequence, Vector3 offset, float angle, float seconds)
{
    // The callbacks capture this local reference rather than the camera, so they go on using the
    // same split view for as long as they run.
    Ref<SplitScreenView> split = m_SplitView;
    Tween::Manager& tweens = Tweening::TweenHost::Manager();
    sequence.Join(InOutSine(tweens.To<Tween::Vector3>([split] { return ToTweenVector(split->SplitOffset()); },
                                                      [split](Tween::Vector3 value) { split->set_SplitOffset(FromTweenVector(value)); },
                                                      ToTweenVector(offset), seconds)));
    sequence.Join(InOutSine(tweens.To<float>([split] { return split->SplitAngle(); }, [split](float value) { split->set_SplitAngle(value); }, angle, seconds)));
}

void BattleCamera::StartShot(Ref<NuvroEngine::AnimationEvent> cue)
{
    // The cast comes before the division, so part seconds survive; a cue of kFramesPerSecond
    // frames lasts exactly one second. ReturnShot reads its cue in the same way.
    const float seconds = static_cast<float>(cue->intParameter()) / kFramesPerSecond;
    m_ShotActive = true;
    Ref<BattleManager> manager = Manager();
    Ref<BattleFigure> opponent = m_IsFirstSide ? manager->SecondFigure() : manager->FirstFigure();
    m_OpponentDefinition = opponent == nullptr ? nullptr : opponent->Definition();
    // The manager and this partner camera are used without a null check, so a shot needs a battle
    // in which both sides have their cameras.
    m_Partner = m_IsFirstSide ? manager->m_SecondCamera : manager->m_FirstCamera;
    if (m_OpponentDefinition != nullptr)
        m_PartnerTarget = FigurePresentation::Current().CutInPartnerPosition(*m_OpponentDefinition.Get(), m_IsFirstSide);
    // Saved before any tween below can change it; ReturnShot brings the split back to this angle.
    m_SavedSplitAngle = m_SplitView->SplitAngle();
    Ref<System::String> kind = cue->stringParameter();
    // Kept because ReturnShot takes only the length from its own cue and picks its branch from the
    // kind stored here.
    m_ShotKind = System::String::New(LowerCase(System::String::Utf8Of(kind)));
    m_PartnerSavedRotation = m_Partner->m_ViewCamera->transform()->localRotation();

    KillTweensOf(m_Rig);
    // Sends the rig to its local origin without rotation, whatever framing it was in.
    std::shared_ptr<Tween::Sequence> sequence = NewShotSequence(seconds, kZero, kZero);
    Ref<BattleCamera> self(this);
    sequence->OnComplete([self] {
        // The captured reference keeps the script object, but its engine object may have been
        // destroyed before the sequence ends, hence the test.
        if (NuvroEngine::Object::op_Implicit(self.Get()))
            self->FinishShot();
    });
    switch (KindOfShot())
    {
    case ShotKind::kClose:
        KillTweensOf(m_Partner->m_Rig);
        JoinSplitTweens(*sequence, m_CloseShotOffset, kShotSplitAngle, seconds);
        sequence->Join(InOutSine(Tweening::LocalMove(m_Partner->m_Rig, m_PartnerTarget, seconds)));
        break;
    case ShotKind::kSplit:
        JoinSplitTweens(*sequence, m_SplitShotOffset, kShotSplitAngle, seconds);
        m_SplitShotShown = true;
        break;
    case ShotKind::kHandover:
        KillTweensOf(m_Partner->m_Rig);
        // The split view is handed this camera, while the two tweens below bring the partner's rig
        // and camera to where this one stands.
        m_SplitView->SetCurrentCamera(m_ViewCamera);
        StartHandoverMove(seconds);
        StartHandoverRotation(seconds);
        break;
    case ShotKind::kOther:
        break;
    }
    // Raised last, so that listeners find the partner, the shot kind and the running tweens
    // already in place.
    m_CutInStarted.Invoke();
}

void BattleCamera::StartHandoverMove(float seconds)
{
    Ref<BattleCamera> self(this);
    // Uses Move with a world position, unlike the LocalMove calls elsewhere, because the target is
    // read from a different rig.
    std::shared_ptr<Tween::Tweener<Tween::Vector3>> move =
        InOutSine(Tweening::Move(m_Partner->m_Rig, m_ViewCamera->transform()->position(), seconds));
    // Late, so each step aims at where this camera's own update has just put it.
    move->SetLateUpdate(true);
    move->OnUpdate([self] { self->OnMoveTweenUpdate(); });
    move->OnComplete([self] { self->HideSplitWhenSettled(); });
    m_MoveTween = move;
}

void BattleCamera::StartHandoverRotation(float seconds)
{
    Ref<BattleCamera> self(this);
    std::shared_ptr<Tween::Tweener<Tween::Vector3>> turn =
        InOutSine(Tweening::Rotate(m_Partner->m_ViewCamera->transform(), m_ViewCamera->transform()->eulerAngles(), seconds));
    turn->SetLateUpdate(true);
    turn->OnUpdate([self] { self->OnRotateTweenUpdate(); });
    turn->OnComplete([self] { self->HideSplitWhenSettled(); });
    m_RotateTween = turn;
}

// Replaces the running tween at each of its updates, since its target, this camera, is itself
// moving. A 0.5 second move with 0.1 seconds elapsed is followed by a new one of 0.4 seconds, so
// the end time stays the same. With no time left the field becomes null, which marks that half of
// the handover as finished.
void BattleCamera::ReaimHandover(std::shared_ptr<Tween::Tween>& tween, bool move)
{
    if (tween == nullptr)
        return;
    const float remaining = tween->Duration(true) - tween->Elapsed(true);
    if (remaining <= 0.0f)
    {
        tween->Kill(false);
        tween = nullptr;
        // The kill skips the tween's own completion, so the settled test runs here.
        HideSplitWhenSettled();
        return;
    }
    // Towards where this camera stands now, over the time left, from where the partner
    // stands now.
    std::shared_ptr<Tween::Tween> previous = std::move(tween);
    previous->Kill(false);
    if (move)
        StartHandoverMove(remaining);
    else
        StartHandoverRotation(remaining);
}

void BattleCamera::OnMoveTweenUpdate()
{
    ReaimHandover(m_MoveTween, true);
}

void BattleCamera::OnRotateTweenUpdate()
{
    ReaimHandover(m_RotateTween, false);
}

// Undoes the shot that StartShot began, using the partner, kind, split angle and partner rotation
// stored there. Both cameras head for the pose that suits their figures now, which may differ from
// the one they left.
void BattleCamera::ReturnShot(Ref<NuvroEngine::AnimationEvent> cue)
{
    const float seconds = static_cast<float>(cue->intParameter()) / kFramesPerSecond;
    KillTweensOf(m_Rig);
    // Comes before the moves, as HidePartner may have switched the partner's cameras off during
    // the shot.
    m_Partner->SetCamerasEnabled(true);
    std::shared_ptr<Tween::Sequence> sequence = NewShotSequence(seconds, FramedPosition(), FramedRotation());
    Ref<BattleCamera> self(this);
    sequence->OnComplete([self] {
        if (NuvroEngine::Object::op_Implicit(self.Get()))
            self->FinishReturnShot();
    });
    switch (KindOfShot())
    {
    case ShotKind::kClose:
        KillTweensOf(m_Partner->m_Rig);
        JoinSplitTweens(*sequence, kZero, m_SavedSplitAngle, seconds);
        sequence->Join(InOutSine(Tweening::LocalMove(m_Partner->m_Rig, m_Partner->FramedPosition(), seconds)));
        break;
    case ShotKind::kSplit:
        JoinSplitTweens(*sequence, kZero, m_SavedSplitAngle, seconds);
        m_SplitShotShown = false;
        break;
    case ShotKind::kHandover:
    {
        KillTweensOf(m_Partner->m_Rig);
        Ref<NuvroEngine::Transform> partnerCamera = m_Partner->m_ViewCamera->transform();
        // Puts the partner exactly where this camera is before the split view is shown, so the
        // partner starts from the same view and then travels back to its own framing.
        m_Partner->m_Rig->set_position(m_ViewCamera->transform()->position());
        partnerCamera->set_rotation(m_ViewCamera->transform()->rotation());
        m_SplitView->Show();
        m_MoveTween = InOutSine(Tweening::LocalMove(m_Partner->m_Rig, m_Partner->FramedPosition(), seconds));
        m_RotateTween = InOutSine(Tweening::LocalRotate(partnerCamera, m_PartnerSavedRotation.eulerAngles(), seconds));
        // These two tweens get no update callback, because their targets are fixed, unlike those
        // of the way out.
        m_MoveTween->SetLateUpdate(true);
        m_RotateTween->SetLateUpdate(true);
        break;
    }
    case ShotKind::kOther:
        break;
    }
    m_CutInReturning.Invoke();
}

void BattleCamera::FinishShot()
{
    m_ShotActive = false;
    m_ShotFinished.Invoke();
}

void BattleCamera::FinishReturnShot()
{
    m_ShotActive = false;
    m_ShotFinished.Invoke();
}

void BattleCamera::HidePartner()
{
    m_Partner->SetCamerasEnabled(false);
    m_PartnerHidden.Invoke();
}

// The move and the turn each call this when they run out. The first finds the other's field still
// set and does nothing; the second finds both null and hides the split view.
void BattleCamera::HideSplitWhenSettled()
{
    if (m_MoveTween == nullptr && m_RotateTween == nullptr)
        m_SplitView->Hide(true);
}
} // namespace Game::Battle

namespace
{
// The events are not registered as fields below, so the references held by their handlers are
// reported here. An event added to the class needs its own line.
void TraverseBattleCamera(ScriptRuntime::Object* object, ScriptRuntime::ReferenceVisitor& visitor)
{
    auto* camera = static_cast<Game::Battle::BattleCamera*>(object);
    camera->m_FocusStarted.VisitReferences(visitor);
    camera->m_FocusReached.VisitReferences(visitor);
    camera->m_SecondFocusStarted.VisitReferences(visitor);
    camera->m_FocusEnded.VisitReferences(visitor);
    camera->m_CutInStarted.VisitReferences(visitor);
    camera->m_PartnerHidden.VisitReferences(visitor);
    camera->m_CutInReturning.VisitReferences(visitor);
    camera->m_ShotFinished.VisitReferences(visitor);
    camera->m_CameraAnimationFinished.VisitReferences(visitor);
    camera->m_CameraStatePlayed.VisitReferences(visitor);
}
} // namespace

// The quoted names are separate from the C++ ones: renaming a member here does not rename what it
// is registered as.
NUVRO_SCRIPT_CLASS(Game::Battle::BattleCamera, NuvroEngine::NovaBehaviour, "Game.Battle.dll", "Game.Battle", "BattleCamera")
{
    using Game::Battle::BattleCamera;
    c.Traverse(&TraverseBattleCamera);
    c.Field("splitView", &BattleCamera::m_SplitView);
    c.Field("viewCamera", &BattleCamera::m_ViewCamera);
    c.Field("extraBehaviourA", &BattleCamera::m_ExtraBehaviourA);
    c.Field("extraBehaviourB", &BattleCamera::m_ExtraBehaviourB);
    c.Field("animator", &BattleCamera::m_Animator);
    c.Field("rig", &BattleCamera::m_Rig);
    c.Field("unreadReference", &BattleCamera::m_UnreadReference);
    c.Field("animatorHelper", &BattleCamera::m_AnimatorHelper);
    c.Field("cameraOffset", &BattleCamera::m_CameraOffset);
    c.Field("opponentDefinition", &BattleCamera::m_OpponentDefinition);
    c.Field("partner", &BattleCamera::m_Partner);
    c.Field("partnerTarget", &BattleCamera::m_PartnerTarget);
    c.Field("closeShotOffset", &BattleCamera::m_CloseShotOffset);
    c.Field("splitShotOffset", &BattleCamera::m_SplitShotOffset);
    c.Field("shotKind", &BattleCamera::m_ShotKind);
    c.Field("savedSplitAngle", &BattleCamera::m_SavedSplitAngle);
    c.Field("partnerSavedRotation", &BattleCamera::m_PartnerSavedRotation);
    c.Field("shotActive", &BattleCamera::m_ShotActive);
    c.Field("splitShotShown", &BattleCamera::m_SplitShotShown);
    c.Field("battleManager", &BattleCamera::m_BattleManager);
    c.Field("animationPlaying", &BattleCamera::m_AnimationPlaying);
    c.Field("stats", &BattleCamera::m_Stats);
    c.Field("isFirstSide", &BattleCamera::m_IsFirstSide);
    c.Method("ctor", &BattleCamera::ctor);
    c.Method("Awake", &BattleCamera::Awake);
    c.Method("Start", &BattleCamera::Start);
    c.Method("OnDestroy", &BattleCamera::OnDestroy);
    c.Method("get_IsFirstSide", &BattleCamera::IsFirstSide);
    c.Method("set_IsFirstSide", &BattleCamera::set_IsFirstSide);
    c.Method("PlayState", &BattleCamera::PlayState);
    c.Method("PlayStateNow", &BattleCamera::PlayStateNow);
    c.Method("SetCamerasEnabled", &BattleCamera::SetCamerasEnabled);
    c.Method("StartShot", &BattleCamera::StartShot);
    c.Method("ReturnShot", &BattleCamera::ReturnShot);
    c.Method("BeginCutInOverlay", &BattleCamera::BeginCutInOverlay);
    c.Method("EndCutInOverlay", &BattleCamera::EndCutInOverlay);
    c.Method("MoveToFramed", &BattleCamera::MoveToFramed);
    c.Method("get_IsBusy", &BattleCamera::IsBusy);
    c.Method("get_Stats", &BattleCamera::Stats);
    c.Method("set_Stats", &BattleCamera::set_Stats);
    c.Method("get_SplitShotShown", &BattleCamera::SplitShotShown);
    c.Method("set_SplitShotShown", &BattleCamera::set_SplitShotShown);
    c.Method("HidePartner", &BattleCamera::HidePartner);
    c.Method("FinishShot", &BattleCamera::FinishShot);
    c.Method("FinishReturnShot", &BattleCamera::FinishReturnShot);
    c.Method("HideSplitWhenSettled", &BattleCamera::HideSplitWhenSettled);
    c.Method("OnCameraAnimationFinished", &BattleCamera::OnCameraAnimationFinished);
    c.Method("RaiseCutInStarted", &BattleCamera::RaiseCutInStarted);
    c.Method("RaisePartnerHidden", &BattleCamera::RaisePartnerHidden);
    c.Method("RaiseCutInReturning", &BattleCamera::RaiseCutInReturning);
    c.Method("RaiseCameraAnimationFinished", &BattleCamera::RaiseCameraAnimationFinished);
    c.Method("RaiseCameraStatePlayed", &BattleCamera::RaiseCameraStatePlayed);
    c.Method("OnAccessoryEnded", &BattleCamera::OnAccessoryEnded);
}
