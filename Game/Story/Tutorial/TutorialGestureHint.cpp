/*
 * Switches a hand, a marker and an arrow so that one gesture cue shows at a time, and moves the
 * hint's own transform for taps, markers, arrows and drags. The show methods first clear the other
 * parts, mostly through HideAll, then switch on their part and play its state. A drag is a
 * coroutine that alternates animator states with tweens on the transform; its handle is kept so
 * that HideAll can stop it before another cue takes over the same transform.
 */
#include "Game/Story/Tutorial/TutorialGestureHint.h"

#include "Game/Core/Helpers/AnimatorHelper.h"
#include "Game/Core/Helpers/GameUtils.h"
#include "Game/Story/Tutorial/TransitionWipe.h"
#include "Game/Story/Tutorial/TutorialCallout.h"
#include "Game/Toolkits/Tween/TweenHost.h"
#include "Game/Toolkits/Tween/TweenShortcuts.h"
#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "ScriptApi/CoreModule/GameObject.h"
#include "ScriptApi/CoreModule/Transform.h"
#include "ScriptApi/CoreModule/VectorMath.h"

namespace Game::Story
{
using NuvroEngine::Object;
using ScriptRuntime::Ref;

namespace
{
void SetPartActive(const Ref<NuvroEngine::GameObject>& part, bool active)
{
    if (Object::op_Implicit(part.Get()))
        part->SetActive(active);
}

// Gives null for a part that is missing or destroyed, which SetPartActive then ignores, so callers
// need no check of their own.
Ref<NuvroEngine::GameObject> PartObject(NuvroEngine::Component* part)
{
    return Object::op_Implicit(part) ? part->gameObject() : nullptr;
}

void PlayHintState(const Ref<NuvroEngine::Animator>& animator, const char* state)
{
    if (Object::op_Implicit(animator.Get()))
        animator->Play(System::String::New(state));
}

// A leg of the drag: speed-based, eased in and out, on unscaled time so that it runs
// while the game is stopped.
Tweening::Vector3Tween DragLeg(const Ref<NuvroEngine::Transform>& transform, NuvroEngine::Vector3 end, float speed, float delay)
{
    Tweening::Vector3Tween leg = Tweening::Move(transform, end, speed);
    // Speed-based makes the third argument of Move units per second instead of a duration: 10
    // units at speed 5 take 2 seconds.
    leg->SetSpeedBased();
    leg->SetDelay(delay);
    leg->SetEase(Tween::Ease::kInOutSine);
    leg->SetUnscaled(true);
    return leg;
}
} // namespace

void TutorialPromptIcon::HideAll()
{
    SetPartActive(PartObject(Hand.Get()), false);
    SetPartActive(PartObject(Marker.Get()), false);
    SetPartActive(PartObject(Arrow.Get()), false);
}

void TutorialPromptIcon::ShowMarkerA()
{
    // Everything goes off first, the marker included, so switching it on again is a fresh
    // activation before its state is played.
    HideAll();
    SetPartActive(PartObject(Marker.Get()), true);
    PlayHintState(Marker, kMarkerStateA);
}

void TutorialPromptIcon::ShowMarkerB()
{
    HideAll();
    SetPartActive(PartObject(Marker.Get()), true);
    PlayHintState(Marker, kMarkerStateB);
}

void TutorialPromptIcon::ShowMarkerC()
{
    HideAll();
    SetPartActive(PartObject(Marker.Get()), true);
    // Layer 0 and time 0 are given here, unlike in the other two variants, so the state is rewound
    // even if the animator is already in it.
    if (Object::op_Implicit(Marker.Get()))
        Marker->Play(System::String::New(kMarkerStateC), 0, 0.0f);
}

void TutorialPromptIcon::ShowHand()
{
    HideAll();
    SetPartActive(PartObject(Hand.Get()), true);
}

// Can be called repeatedly without disturbing the tap. HideAll would switch the hand off and on
// again; ShowOnly leaves it alone, and the state is played only if the animator is not in it yet.
// Without a hand the marker and arrow still go off and nothing is played.
void TutorialPromptIcon::ShowHandTapping()
{
    Ref<NuvroEngine::GameObject> hand = PartObject(Hand.Get());
    ShowOnly(hand);
    if (!Object::op_Implicit(hand.Get()))
        return;
    if (!hand->activeSelf())
        hand->SetActive(true);
    if (!Core::AnimatorHelper::IsInState(Hand, System::String::New(kHandTapState)))
        Hand->Play(System::String::New(kHandTapState), 0, 0.0f);
}

void TutorialPromptIcon::ShowOnly(Ref<NuvroEngine::GameObject> part)
{
    // Compares objects, not components, so the caller passes the part's game object. A null
    // argument matches no existing part, and all of them go off.
    for (const Ref<NuvroEngine::GameObject>& each : {PartObject(Hand.Get()), PartObject(Marker.Get()), PartObject(Arrow.Get())})
        if (each.Get() != part.Get())
            SetPartActive(each, false);
}

void TutorialPromptIcon::ShowArrow()
{
    HideAll();
    SetPartActive(PartObject(Arrow.Get()), true);
}

void TutorialGestureHint::Start()
{
    // Keeps a layer that SetLayer chose before the hint started.
    if (m_LayerSet)
        return;
    const int32_t layer = NuvroEngine::LayerMask::NameToLayer(System::String::New(kTutorialLayer));
    if (layer >= 0)
        Core::GameUtils::SetLayerRecursively(gameObject(), layer);
}

void TutorialGestureHint::SetLayer(int32_t layer)
{
    Core::GameUtils::SetLayerRecursively(gameObject(), layer);
    m_LayerSet = true;
}

void TutorialGestureHint::HideAll()
{
    // The loop is stopped before its tweens are killed, so no coroutine is left to start the next
    // leg. Killing them matters as well: a leg still running would go on moving the transform
    // under the next cue.
    if (m_DragLoop != nullptr)
        StopCoroutine(m_DragLoop);
    m_DragLoop = nullptr;
    Tweening::TweenHost::KillTarget(transform(), false);
    SetPartActive(HandObject, false);
    SetPartActive(MarkerObject, false);
    SetPartActive(ArrowObject, false);
}

void TutorialGestureHint::ShowTap()
{
    HideAll();
    SetPartActive(HandObject, true);
    PlayHintState(HandAnimator, kHandTapState);
}

void TutorialGestureHint::ShowTapAt(float x, float y, float z)
{
    ShowTap();
    PlaceAt(x, y, z);
}

// The hand has to be active before the loop starts, because the loop plays the press state on it
// straight away.
void TutorialGestureHint::ShowDrag(float fromX, float fromY, float fromZ, float toX, float toY, float toZ, float speed, float delay)
{
    HideAll();
    SetPartActive(HandObject, true);
    m_DragLoop = StartCoroutine(DragLoop(NuvroEngine::Vector3{fromX, fromY, fromZ}, NuvroEngine::Vector3{toX, toY, toZ}, speed, delay));
}

// Degrees around z. Direction 2 has no case of its own and gets 0 with all unknown numbers.
float TutorialGestureHint::ArrowAngle(int32_t direction)
{
    switch (direction)
    {
        case 0: return 180.0f;
        case 1: return 90.0f;
        case 3: return 270.0f;
        default: return 0.0f;
    }
}

void TutorialGestureHint::ShowArrow(int32_t direction, float x, float y, float z)
{
    HideAll();
    SetPartActive(ArrowObject, true);
    PlaceAt(x, y, z);
    // Turns the hint's whole transform, not just the arrow's object.
    transform()->set_localRotation(NuvroEngine::Quaternion::Euler(0.0f, 0.0f, ArrowAngle(direction)));
}

void TutorialGestureHint::ShowMarkerA(float x, float y, float z)
{
    ShowMarker(kMarkerStateA, x, y, z);
}

void TutorialGestureHint::ShowMarkerB(float x, float y, float z)
{
    ShowMarker(kMarkerStateB, x, y, z);
}

void TutorialGestureHint::ShowMarkerC(float x, float y, float z)
{
    ShowMarker(kMarkerStateC, x, y, z);
}

// Shared by the three markers, which differ only in the animator state they play.
void TutorialGestureHint::ShowMarker(const char* state, float x, float y, float z)
{
    HideAll();
    SetPartActive(MarkerObject, true);
    PlayHintState(MarkerAnimator, state);
    PlaceAt(x, y, z);
}

void TutorialGestureHint::PlaceAt(float x, float y, float z)
{
    transform()->set_position(NuvroEngine::Vector3{x, y, z});
}

// One round: press, wait for the hold state, drag to the end, release, wait for the release to
// play out, go back, press again. The loop has no end of its own; it runs until HideAll stops it.
ScriptRuntime::IEnumerator TutorialGestureHint::DragLoop(NuvroEngine::Vector3 from, NuvroEngine::Vector3 to, float speed, float delay)
{
    Ref<NuvroEngine::Transform> own = transform();
    own->set_position(from);
    PlayHintState(HandAnimator, kHandPressState);
    for (;;)
    {
        // An animator that cannot advance would never reach the hold state, so the wait ends and
        // the drag moves on without it.
        while (AnimatorCanAdvance(HandAnimator) && !Core::AnimatorHelper::IsInState(HandAnimator, System::String::New(kHandHoldState)))
            co_yield nullptr;
        // The delay applies to the outward leg of every round, not just the first. With points 10
        // units apart, speed 5 and delay 1, this leg takes 1 + 2 seconds and the way back 1.
        co_yield Tweening::WaitForTweenCompletion::For(DragLeg(own, to, speed, delay));
        PlayHintState(HandAnimator, kHandReleaseState);
        // One frame passes before the animator is asked whether it still plays, so that the answer
        // concerns the release state and not the one before.
        co_yield nullptr;
        while (AnimatorCanAdvance(HandAnimator) && Core::AnimatorHelper::IsPlaying(HandAnimator))
            co_yield nullptr;
        co_yield Tweening::WaitForTweenCompletion::For(DragLeg(own, from, speed * 2.0f, 0.0f));
        // Played at the starting point, so the wait at the top of the loop finds a new press to
        // follow.
        PlayHintState(HandAnimator, kHandPressState);
    }
}
} // namespace Game::Story

// The strings are the names scripts use for these members, so they have to stay when a C++ member
// is renamed.
NUVRO_SCRIPT_CLASS(Game::Story::TutorialPromptIcon, NuvroEngine::NovaBehaviour, "Game.Story.dll", "Game.Story", "TutorialPromptIcon")
{
    using Game::Story::TutorialPromptIcon;
    c.Field("Hand", &TutorialPromptIcon::Hand);
    c.Field("Marker", &TutorialPromptIcon::Marker);
    c.Field("Arrow", &TutorialPromptIcon::Arrow);
    c.Method("HideAll", &TutorialPromptIcon::HideAll);
    c.Method("ShowMarkerA", &TutorialPromptIcon::ShowMarkerA);
    c.Method("ShowMarkerB", &TutorialPromptIcon::ShowMarkerB);
    c.Method("ShowMarkerC", &TutorialPromptIcon::ShowMarkerC);
    c.Method("ShowHand", &TutorialPromptIcon::ShowHand);
    c.Method("ShowHandTapping", &TutorialPromptIcon::ShowHandTapping);
    c.Method("ShowOnly", &TutorialPromptIcon::ShowOnly);
    c.Method("ShowArrow", &TutorialPromptIcon::ShowArrow);
}

// ArrowAngle and the private helpers are not registered, nor is m_LayerSet; DragLoop is, although
// ShowDrag starts it directly.
NUVRO_SCRIPT_CLASS(Game::Story::TutorialGestureHint, NuvroEngine::NovaBehaviour, "Game.Story.dll", "Game.Story", "TutorialGestureHint")
{
    using Game::Story::TutorialGestureHint;
    c.Field("HandObject", &TutorialGestureHint::HandObject);
    c.Field("MarkerObject", &TutorialGestureHint::MarkerObject);
    c.Field("ArrowObject", &TutorialGestureHint::ArrowObject);
    c.Field("HandAnimator", &TutorialGestureHint::HandAnimator);
    c.Field("MarkerAnimator", &TutorialGestureHint::MarkerAnimator);
    c.Field("reserved", &TutorialGestureHint::m_Reserved);
    c.Field("dragLoop", &TutorialGestureHint::m_DragLoop);
    c.Method("Start", &TutorialGestureHint::Start);
    c.Method("HideAll", &TutorialGestureHint::HideAll);
    c.Method("Hide", &TutorialGestureHint::Hide);
    c.Method("HideFromEvent", &TutorialGestureHint::HideFromEvent);
    c.Method("ShowTap", &TutorialGestureHint::ShowTap);
    c.Method("ShowTapAt", &TutorialGestureHint::ShowTapAt);
    c.Method("ShowDrag", &TutorialGestureHint::ShowDrag);
    c.Method("ShowArrow", &TutorialGestureHint::ShowArrow);
    c.Method("SetLayer", &TutorialGestureHint::SetLayer);
    c.Method("ShowMarkerA", &TutorialGestureHint::ShowMarkerA);
    c.Method("ShowMarkerB", &TutorialGestureHint::ShowMarkerB);
    c.Method("ShowMarkerC", &TutorialGestureHint::ShowMarkerC);
    c.Method("DragLoop", &TutorialGestureHint::DragLoop);
}
