/*
 * Shows a tutorial box with text and an optional hand, at a fixed position or beside a target, and
 * shifts the box to keep it in view. The four public show calls pack their arguments into a
 * request for ShowWith, which stores it in the fields and has Place run a frame later. If the
 * animator is in its away state, DeferredShow first runs the hide animation and then calls
 * ShowWith again. HideRoutine marks its run with IsHiding, and the two wait routines poll the
 * animator, the shown one also ShowPending. FollowTarget moves to the target again and repeats the
 * placement.
 */
#include "Game/Story/Tutorial/TutorialPointer.h"

#include <cmath>
#include <utility>

#include "Game/Core/Helpers/AnimatorHelper.h"
#include "Game/Core/Helpers/GameUtils.h"
#include "Game/Core/Services/ObjectPool.h"
#include "Game/Core/Ui/GameCamera.h"
#include "Game/Story/Tutorial/TransitionWipe.h"
#include "Game/Story/Tutorial/TutorialCallout.h"
#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "ScriptApi/CoreModule/Debug.h"
#include "ScriptApi/CoreModule/GameObject.h"

namespace Game::Story
{
using NuvroEngine::Object;
using NuvroEngine::Vector3;
using ScriptRuntime::Ref;

namespace
{
Vector3 PointerAdd(Vector3 a, Vector3 b)
{
    return Vector3{a.x + b.x, a.y + b.y, a.z + b.z};
}

// Turns a negative y scale positive (unmirrored) or a positive one negative (mirrored).
void SetMirroredY(const Ref<NuvroEngine::Transform>& transform, bool mirrored)
{
    if (!Object::op_Implicit(transform.Get()))
        return;
    Vector3 scale = transform->localScale();
    // Flips only when the sign is not yet the wanted one, so repeated calls change nothing: y = 1
    // with mirrored set becomes -1, and a second call leaves it at -1. A zero has no sign to flip.
    if ((scale.y < 0.0f) != mirrored && scale.y != 0.0f)
    {
        scale.y = -scale.y;
        transform->set_localScale(scale);
    }
}

bool AnimatorShowsState(const Ref<NuvroEngine::Animator>& animator, const char* state)
{
    // AnimatorCanAdvance comes first, so a false answer skips the helper calls and ends the wait
    // loops that poll this.
    return AnimatorCanAdvance(animator) && Core::AnimatorHelper::IsPlaying(animator) && Core::AnimatorHelper::IsInState(animator, System::String::New(state));
}
} // namespace

void TutorialPointer::ctor()
{
    // Viewport coordinates run from 0 to 1 across the view, so these defaults leave a tenth of it
    // free along the edges.
    ViewportMinX = 0.1f;
    ViewportMaxX = 0.9f;
    ViewportMinY = 0.1f;
    ViewportMaxY = 0.9f;
    HandVisible = true;
}

void TutorialPointer::PointAtPosition(TextRef text, CameraRef camera, int32_t mode, bool flipX, bool flag, Vector3 position)
{
    ShowWith({ShowKind::PointAtPosition, std::move(text), nullptr, std::move(camera), mode, flipX, flag, position});
}

void TutorialPointer::LabelAtPosition(TextRef text, CameraRef camera, int32_t mode, bool flipX, Vector3 position)
{
    // Passes the current Flag as a filler, as the target variants do; ShowWith stores the flag for
    // PointAtPosition alone.
    ShowWith({ShowKind::LabelAtPosition, std::move(text), nullptr, std::move(camera), mode, flipX, Flag, position});
}

void TutorialPointer::PointAtTarget(TextRef text, TransformRef target, CameraRef camera, int32_t mode, bool flipX, Vector3 offset)
{
    // The request's last member depends on the kind: here it is an offset from the target, for the
    // position kinds a world position.
    ShowWith({ShowKind::PointAtTarget, std::move(text), std::move(target), std::move(camera), mode, flipX, Flag, offset});
}

void TutorialPointer::LabelAtTarget(TextRef text, TransformRef target, CameraRef camera, int32_t mode, bool flipX, Vector3 offset)
{
    ShowWith({ShowKind::LabelAtTarget, std::move(text), std::move(target), std::move(camera), mode, flipX, Flag, offset});
}

void TutorialPointer::ShowWith(const ShowRequest& request)
{
    if (Object::op_Implicit(Animator.Get()) && Core::AnimatorHelper::IsInState(Animator, System::String::New(kAwayState)))
    {
        StartCoroutine(DeferredShow(request));
        return;
    }
    if (Object::op_Implicit(Animator.Get()))
        Animator->Play(System::String::New(kWidgetShowState));
    if (Object::op_Implicit(Text.Get()))
        Text->set_text(request.text);
    const bool atTarget = request.kind == ShowKind::PointAtTarget || request.kind == ShowKind::LabelAtTarget;
    if (atTarget)
    {
        Target = request.target;
        TargetOffset = request.point;
    }
    else
        transform()->set_position(request.point);
    // Mode 0 leaves the side to Place, which picks it from the room above, and VerticalMode holds
    // 1 until then. Any other mode is kept as given.
    FixedVerticalMode = request.mode != 0;
    VerticalMode = request.mode != 0 ? request.mode : 1;
    ViewCamera = request.camera;
    HandVisible = request.kind == ShowKind::PointAtPosition || request.kind == ShowKind::PointAtTarget;
    FlipX = request.flipX;
    if (Object::op_Implicit(Hand.Get()))
    {
        Hand->gameObject()->SetActive(HandVisible);
        Ref<NuvroEngine::Transform> hand = Hand->transform();
        Vector3 scale = hand->localScale();
        // Takes the magnitude first, so the result depends on FlipX alone and not on how an
        // earlier show left the hand: -1 without a flip becomes 1.
        scale.x = FlipX ? -std::fabs(scale.x) : std::fabs(scale.x);
        hand->set_localScale(scale);
    }
    // Place returns at once until a first show has set this.
    PlacementActive = true;
    if (request.kind == ShowKind::PointAtPosition)
        Flag = request.flag;
    // A target at (2, 3, 0) with the offset (1, -2, 0) puts the widget at (3, 1, 0). If the target
    // is gone, the widget stays where it was.
    if (atTarget && Object::op_Implicit(Target.Get()))
        transform()->set_position(PointerAdd(Target->position(), TargetOffset));
    StartCoroutine(PlaceNextFrame());
}

// Takes the request by value because the coroutine outlives the caller's temporary, to which
// ShowWith holds a mere reference.
ScriptRuntime::IEnumerator TutorialPointer::DeferredShow(ShowRequest request)
{
    // Keeps WaitForShown waiting through the hide below, when the animator is not yet in its show
    // state.
    ShowPending = true;
    co_yield StartCoroutine(HideRoutine(false, 0.0f));
    if (Object::op_Implicit(Animator.Get()))
    {
        Animator->Play(System::String::New(kWidgetShowState));
        // A zero-length update makes the Play take effect now. Without it ShowWith could still
        // find the away state and defer the request again.
        Animator->Update(0.0f);
    }
    // Nothing yields between here and ShowWith, so no waiting coroutine can run in the gap.
    ShowPending = false;
    request.flipX = false;
    ShowWith(request);
}

ScriptRuntime::IEnumerator TutorialPointer::PlaceNextFrame()
{
    co_yield nullptr;
    Place();
}

void TutorialPointer::Hide(bool releaseToPool, float delay)
{
    // A call during a running hide is dropped together with its arguments; the first call's
    // release choice and delay stand.
    if (IsHiding)
        return;
    StartCoroutine(HideRoutine(releaseToPool, delay));
}

ScriptRuntime::IEnumerator TutorialPointer::HideRoutine(bool releaseToPool, float delay)
{
    // Set before the delay, so get_IsShowing turns false as soon as the hide is asked for.
    IsHiding = true;
    if (delay > 0.0f)
        co_yield ScriptRuntime::New<NuvroEngine::WaitForSeconds>(delay);
    if (Object::op_Implicit(Animator.Get()))
    {
        Animator->Play(System::String::New(kWidgetHideState));
        Animator->Update(0.0f);
    }
    // At least one frame passes even without an animator. The loop then ends when the animation
    // has played out or the animator can no longer advance.
    co_yield nullptr;
    while (AnimatorCanAdvance(Animator) && Core::AnimatorHelper::IsPlaying(Animator))
        co_yield nullptr;
    // Cleared before the release, so the object does not go back to the pool marked as hiding,
    // which would make Hide ignore calls on its next use.
    IsHiding = false;
    if (releaseToPool)
        Core::ObjectPool::Release(gameObject());
}

Ref<NuvroEngine::Coroutine> TutorialPointer::WaitForShown()
{
    return StartCoroutine(WaitForShownRoutine());
}

Ref<NuvroEngine::Coroutine> TutorialPointer::WaitForHidden()
{
    return StartCoroutine(WaitForHiddenRoutine());
}

ScriptRuntime::IEnumerator TutorialPointer::WaitForShownRoutine()
{
    co_yield nullptr;
    // The state check alone would end the wait too early for a deferred show, whose animator is
    // first in its hide state; ShowPending covers that stretch.
    while (ShowPending || AnimatorShowsState(Animator, kWidgetShowState))
        co_yield nullptr;
}

ScriptRuntime::IEnumerator TutorialPointer::WaitForHiddenRoutine()
{
    NuvroEngine::Debug::Log(System::String::New(kWaitForHiddenLog));
    co_yield nullptr;
    while (AnimatorShowsState(Animator, kWidgetHideState))
        co_yield nullptr;
}

bool TutorialPointer::get_IsShowing()
{
    return gameObject()->activeInHierarchy() && !IsHiding;
}

void TutorialPointer::SetLayer(int32_t layer)
{
    Core::GameUtils::SetLayerRecursively(gameObject(), layer);
}

void TutorialPointer::FollowTarget()
{
    // The move comes before Place, which measures the background's corners in the world and would
    // otherwise work from the old position.
    if (Object::op_Implicit(Target.Get()))
        transform()->set_position(PointerAdd(Target->position(), TargetOffset));
    Place();
}

void TutorialPointer::Place()
{
    if (!PlacementActive)
        return;
    Ref<NuvroEngine::Transform> hand = Object::op_Implicit(Hand.Get()) ? Hand->transform() : nullptr;
    // Any mirroring from the last call is undone before measuring. With a negative y scale the far
    // corner would fall below the near one, and the test against the upper edge would give another
    // answer.
    SetMirroredY(hand, false);
    SetMirroredY(Box, false);
    // The game camera found here is stored, so later calls reuse it until the next show sets
    // ViewCamera from its request.
    if (!Object::op_Implicit(ViewCamera.Get()))
        if (Ref<Core::GameCamera> gameCamera = Core::GameCamera::Instance(); Object::op_Implicit(gameCamera.Get()))
            ViewCamera = gameCamera->Camera();
    if (!Object::op_Implicit(ViewCamera.Get()) || !Object::op_Implicit(Background.Get()) || !Object::op_Implicit(Box.Get()) || m_BackgroundSprite == nullptr)
        return;
    Ref<NuvroEngine::Transform> background = Background->transform();
    const Sprite2D::Vector2 dimensions = m_BackgroundSprite->Dimensions();
    const Vector3 worldScale = background->lossyScale();
    const Vector3 nearCorner = background->position();
    // The background's position is taken as its lower left corner: at (1, 2) with dimensions (4,
    // 2) and a world scale of 0.5, the far corner is (3, 3).
    const Vector3 farCorner = PointerAdd(nearCorner, Vector3{dimensions.x * worldScale.x, dimensions.y * worldScale.y, 0.0f});
    const Vector3 nearView = ViewCamera->WorldToViewportPoint(nearCorner);
    const Vector3 farView = ViewCamera->WorldToViewportPoint(farCorner);

    Vector3 boxPosition = Box->localPosition();
    // Shifts the box by the distance from the corner to the margin. In a view 10 units wide
    // starting at 0, a near corner at 0.5 is at 0.05, the margin is at 1, and the box moves right
    // by 0.5. The near side is tested first and wins when both stick out.
    if (nearView.x < ViewportMinX)
    {
        const Vector3 edge = ViewCamera->ViewportToWorldPoint(Vector3{ViewportMinX, nearView.y, nearView.z});
        boxPosition = PointerAdd(boxPosition, Vector3{edge.x - nearCorner.x, edge.y - nearCorner.y, edge.z - nearCorner.z});
    }
    else if (farView.x > ViewportMaxX)
    {
        const Vector3 edge = ViewCamera->ViewportToWorldPoint(Vector3{ViewportMaxX, farView.y, farView.z});
        boxPosition = PointerAdd(boxPosition, Vector3{edge.x - farCorner.x, edge.y - farCorner.y, edge.z - farCorner.z});
    }
    const NuvroEngine::Vector2 range = FlipX ? BoxRangeFlipped : BoxRange;
    // The range is applied after the shift and has the last word, even if part of the box then
    // stays outside the margin: with a range of -1 to 2, a shifted x of 2.5 becomes 2.
    boxPosition.x = std::fmin(std::fmax(boxPosition.x, range.x), range.y);
    Box->set_localPosition(boxPosition);

    if (!FixedVerticalMode)
        VerticalMode = farView.y > ViewportMaxY ? kMirrored : 1;
    const bool mirrored = VerticalMode == kMirrored;
    if (mirrored)
    {
        SetMirroredY(hand, true);
        SetMirroredY(Box, true);
    }
    if (Object::op_Implicit(Text.Get()))
    {
        const Vector3 backgroundLocal = background->localPosition();
        // The text goes to the background's centre, given in the space the box sits in. Only its
        // position is mirrored and not its scale, so the letters stay upright: a box at (1, 0)
        // with a background at (0, 0) sized (4, 2) gives (3, 1), or (3, -1) when mirrored.
        Vector3 textPosition{boxPosition.x + backgroundLocal.x + dimensions.x * 0.5f, boxPosition.y + backgroundLocal.y + dimensions.y * 0.5f,
                             boxPosition.z + backgroundLocal.z};
        if (mirrored)
            textPosition.y = -textPosition.y;
        Text->transform()->set_localPosition(textPosition);
    }
}
} // namespace Game::Story

// The strings are the names the script side sees, so renaming a C++ member must leave them as they
// are. ShowWith, DeferredShow and FollowTarget are not registered and stay internal to the C++
// code.
NUVRO_SCRIPT_CLASS(Game::Story::TutorialPointer, NuvroEngine::NovaBehaviour, "Game.Story.dll", "Game.Story", "TutorialPointer")
{
    using Game::Story::TutorialPointer;
    c.Field("Animator", &TutorialPointer::Animator);
    c.Field("Box", &TutorialPointer::Box);
    c.Field("Hand", &TutorialPointer::Hand);
    c.Field("Text", &TutorialPointer::Text);
    c.Field("Background", &TutorialPointer::Background);
    c.Field("reserved", &TutorialPointer::m_Reserved);
    c.Field("ViewportMinX", &TutorialPointer::ViewportMinX);
    c.Field("ViewportMaxX", &TutorialPointer::ViewportMaxX);
    c.Field("ViewportMinY", &TutorialPointer::ViewportMinY);
    c.Field("ViewportMaxY", &TutorialPointer::ViewportMaxY);
    c.Field("BoxRange", &TutorialPointer::BoxRange);
    c.Field("BoxRangeFlipped", &TutorialPointer::BoxRangeFlipped);
    c.Field("Target", &TutorialPointer::Target);
    c.Field("TargetOffset", &TutorialPointer::TargetOffset);
    c.Field("ViewCamera", &TutorialPointer::ViewCamera);
    c.Field("HandVisible", &TutorialPointer::HandVisible);
    c.Field("FixedVerticalMode", &TutorialPointer::FixedVerticalMode);
    c.Field("PlacementActive", &TutorialPointer::PlacementActive);
    c.Field("IsHiding", &TutorialPointer::IsHiding);
    c.Field("FlipX", &TutorialPointer::FlipX);
    c.Field("Flag", &TutorialPointer::Flag);
    c.Field("ShowPending", &TutorialPointer::ShowPending);
    c.Field("VerticalMode", &TutorialPointer::VerticalMode);
    c.Method("ctor", &TutorialPointer::ctor);
    c.Method("PointAtPosition", &TutorialPointer::PointAtPosition);
    c.Method("LabelAtPosition", &TutorialPointer::LabelAtPosition);
    c.Method("PointAtTarget", &TutorialPointer::PointAtTarget);
    c.Method("LabelAtTarget", &TutorialPointer::LabelAtTarget);
    c.Method("Hide", &TutorialPointer::Hide);
    c.Method("WaitForShown", &TutorialPointer::WaitForShown);
    c.Method("WaitForHidden", &TutorialPointer::WaitForHidden);
    c.Method("get_IsHiding", &TutorialPointer::get_IsHiding);
    c.Method("set_IsHiding", &TutorialPointer::set_IsHiding);
    c.Method("get_IsShowing", &TutorialPointer::get_IsShowing);
    c.Method("get_ShowPending", &TutorialPointer::get_ShowPending);
    c.Method("set_ShowPending", &TutorialPointer::set_ShowPending);
    c.Method("get_VerticalMode", &TutorialPointer::get_VerticalMode);
    c.Method("set_VerticalMode", &TutorialPointer::set_VerticalMode);
    c.Method("SetLayer", &TutorialPointer::SetLayer);
    c.Method("Update", &TutorialPointer::Update);
    c.Method("Place", &TutorialPointer::Place);
    c.Method("HideRoutine", &TutorialPointer::HideRoutine);
    c.Method("PlaceNextFrame", &TutorialPointer::PlaceNextFrame);
    c.Method("WaitForShownRoutine", &TutorialPointer::WaitForShownRoutine);
    c.Method("WaitForHiddenRoutine", &TutorialPointer::WaitForHiddenRoutine);
}
