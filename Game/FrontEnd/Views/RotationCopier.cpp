/*
 * Two scripts that work together: one measures how far its own transform moved since the last
 * frame, the other writes a target's Euler angles onto its own object. The copier looks for a
 * tracker at wake-up or when its target changes, and LateUpdate then takes one of three paths: the
 * tracker's flag, a plain copy each frame without a map controller, or a visibility test against
 * the map camera. Each path ends in CopyRotation. Start subscribes to camera moves and OnDestroy
 * unsubscribes; a move opens a timed window in which visibility does not matter.
 */
#include "Game/FrontEnd/Views/RotationCopier.h"

#include "Game/FrontEnd/FrontEndContext.h"
#include "Game/FrontEnd/Views/ViewportCuller.h"
#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "ScriptApi/CoreModule/Coroutines.h"
#include "ScriptApi/CoreModule/GameObject.h"
#include "ScriptApi/CoreModule/TimeAndSystemInfo.h"

namespace Game::FrontEnd
{
using NuvroEngine::Vector3;
using ScriptRuntime::Ref;

namespace
{
// Shared by the copiers and passed to TakeSlot in Start, so their checks spread over different
// slots without using up the culler's own numbers.
int32_t s_NextCopierSlot = 0;
}

bool TransformChangeTracker::AreClose(Vector3 a, Vector3 b)
{
    // Comparing squared lengths avoids a square root: 0.0001 is 0.01 squared. The axes add up, so
    // 0.006 on each of three axes gives 0.000108 and is not close, though no single axis reaches
    // 0.01.
    const Vector3 d = a - b;
    return Vector3::Dot(d, d) < kCloseSquared;
}

// Stores all three values whatever the track flags say, so a flag switched on later compares with
// the previous frame and not with an old pose.
void TransformChangeTracker::Record()
{
    Ref<NuvroEngine::Transform> own = transform();
    lastPosition = own->position();
    lastRotation = own->rotation();
    lastScale = own->lossyScale();
}

// Takes the wake-up pose as the baseline; without it the first Update would compare with values
// that were never recorded.
void TransformChangeTracker::Awake()
{
    Record();
}

void TransformChangeTracker::Update()
{
    // A tracked flag is computed afresh each frame, so it stays true only while the change goes
    // on. A flag whose tracking is off is not touched and keeps its last value.
    Ref<NuvroEngine::Transform> own = transform();
    if (trackPosition)
        PositionChanged = !AreClose(own->position(), lastPosition);
    if (trackRotation)
        RotationChanged = NuvroEngine::Quaternion::Angle(own->rotation(), lastRotation) > kTurnDegrees;
    if (trackScale)
        ScaleChanged = !AreClose(own->lossyScale(), lastScale);
    // Must come after the comparisons, or each would compare the pose with itself. It also runs
    // when nothing passed a threshold, so small steps do not add up over frames.
    Record();
}

void RotationCopier::ResetStatics()
{
    s_NextCopierSlot = 0;
}

// Starting values: all axes, local space, and a viewport range that reaches 0.2 beyond each edge
// of the 0 to 1 screen, so an object just outside the picture still counts as inside.
void RotationCopier::ctor()
{
    copyX = copyY = copyZ = true;
    space = 1;
    viewportRange = NuvroEngine::Vector2{-0.2f, 1.2f};
    intervalFactor = 1.0f;
}

void RotationCopier::FindTracker()
{
    // The lookup happens here and not per frame. A tracker added to the same target afterwards
    // goes unnoticed until this runs again.
    targetTracker = target != nullptr ? target->GetComponent<TransformChangeTracker>() : nullptr;
}

void RotationCopier::set_Target(Ref<NuvroEngine::Transform> value)
{
    // Setting the same target again leaves before the lookup and the copy, so it does not disturb
    // the current rotation.
    if (value.Get() == target.Get())
        return;
    target = std::move(value);
    FindTracker();
    // Copies now instead of waiting for LateUpdate, which for a tracked target would do nothing
    // until the target next turns.
    if (target != nullptr && follow)
        CopyRotation();
}

void RotationCopier::Awake()
{
    ownTransform = transform();
    if (target == nullptr)
        return;
    // Looked up even while follow is off, because follow is a plain field that may be switched on
    // later without passing through here.
    FindTracker();
    if (follow)
        CopyRotation();
}

ScriptRuntime::IEnumerator RotationCopier::Start()
{
    // The rest waits for the end of the frame, so LateUpdate can run before the slot is taken.
    co_yield ScriptRuntime::New<NuvroEngine::WaitForEndOfFrame>();
    slot = ViewportCuller::TakeSlot(s_NextCopierSlot);
    IFrontEndContext& context = IFrontEndContext::Current();
    // The flag prevents a second subscription and tells OnDestroy whether there is a handler to
    // remove.
    if (context.HasMapController() && !m_CameraSubscribed)
    {
        context.AddMapCameraMoved(IFrontEndContext::CameraMovedHandler(this, &RotationCopier::OnCameraMoved));
        m_CameraSubscribed = true;
    }
    if (follow && target != nullptr)
        CopyRotation();
}

void RotationCopier::OnDestroy()
{
    if (!m_CameraSubscribed)
        return;
    IFrontEndContext& context = IFrontEndContext::Current();
    // The map controller may be gone before this object; then there is no event to leave and only
    // the flag is cleared. The handler is rebuilt from the same object and method as in Start,
    // which is how the event finds it.
    if (context.HasMapController())
        context.RemoveMapCameraMoved(IFrontEndContext::CameraMovedHandler(this, &RotationCopier::OnCameraMoved));
    m_CameraSubscribed = false;
}

void RotationCopier::OnCameraMoved()
{
    // Stopping the running wait first makes the window count from the latest move. With moves at 0
    // s and 2 s it ends at 5 s; otherwise the first run would clear forceUpdate at 3 s.
    StopCoroutine(System::String::New(kForceUpdateRoutine));
    // An inactive object cannot run coroutines, so the move is ignored for it.
    if (gameObject()->activeInHierarchy())
        StartCoroutine(System::String::New(kForceUpdateRoutine));
}

ScriptRuntime::IEnumerator RotationCopier::ForceUpdateAfterCameraMove()
{
    forceUpdate = true;
    co_yield ScriptRuntime::New<NuvroEngine::WaitForSeconds>(kForceUpdateSeconds);
    forceUpdate = false;
}

void RotationCopier::LateUpdate()
{
    // LateUpdate runs after the Update calls of the frame, so a tracker's flag already describes
    // this frame's turn.
    if (target == nullptr)
        return;
    if (targetTracker != nullptr)
    {
        if (follow && targetTracker->RotationChanged)
            CopyRotation();
        // A tracked target ends here even when it did not turn; the camera, the slot and
        // alwaysUpdate play no part on this path.
        return;
    }
    IFrontEndContext& context = IFrontEndContext::Current();
    if (!context.HasMapController())
    {
        if (follow)
            CopyRotation();
        return;
    }
    const float now = NuvroEngine::Time::time();
    if (ViewportCuller::CheckDue(now, lastCheckTime, intervalFactor, slot))
    {
        if (viewCamera == nullptr)
            viewCamera = context.MapCamera();
        if (viewCamera != nullptr)
        {
            // The time is stored only when a camera was there to ask. Without one the check stays
            // due, is tried again next frame, and offScreen keeps its last value.
            lastCheckTime = now;
            if (ownTransform == nullptr)
                ownTransform = transform();
            // The copier's own position is tested, not the target's, since it is the copier that
            // would be seen turning.
            const Vector3 point = viewCamera->WorldToViewportPoint(ownTransform->position());
            intervalFactor = ViewportCuller::IntervalFactorFor(point, viewportRange);
            offScreen = !ViewportCuller::IsInside(point, viewportRange);
        }
    }
    // Blocked only when off screen with neither override set. Between checks this uses the last
    // offScreen result, so a copier returning to view may wait until its next check.
    if (follow && !(offScreen && !forceUpdate && !alwaysUpdate))
        CopyRotation();
}

void RotationCopier::CopyRotation()
{
    // set_Target can lead here before Awake has run, for instance on an object not yet activated,
    // so the transform is fetched on demand.
    if (ownTransform == nullptr)
        ownTransform = transform();
    if (target == nullptr)
        return;
    const bool local = space == 1;
    // Starting from the object's own angles is what preserves the axes not copied. Both sides are
    // read in the same space, because a local angle mixed with world angles would be off by the
    // parent's rotation.
    Vector3 angles = local ? ownTransform->localEulerAngles() : ownTransform->eulerAngles();
    const Vector3 from = local ? target->localEulerAngles() : target->eulerAngles();
    if (copyX)
        angles.x = from.x;
    if (copyY)
        angles.y = from.y;
    if (copyZ)
        angles.z = from.z;
    if (local)
        ownTransform->set_localRotation(NuvroEngine::Quaternion::Euler(angles));
    else
        ownTransform->set_rotation(NuvroEngine::Quaternion::Euler(angles));
}
} // namespace Game::FrontEnd

// The strings are the names the script runtime uses, so a renamed member needs its string
// considered separately. Record is not listed because Awake and Update call it directly.
NUVRO_SCRIPT_CLASS(Game::FrontEnd::TransformChangeTracker, NuvroEngine::NovaBehaviour, "Game.FrontEnd.dll", "Game.FrontEnd", "TransformChangeTracker")
{
    using Game::FrontEnd::TransformChangeTracker;
    c.Field("trackPosition", &TransformChangeTracker::trackPosition);
    c.Field("trackRotation", &TransformChangeTracker::trackRotation);
    c.Field("trackScale", &TransformChangeTracker::trackScale);
    c.Field("lastPosition", &TransformChangeTracker::lastPosition);
    c.Field("lastRotation", &TransformChangeTracker::lastRotation);
    c.Field("lastScale", &TransformChangeTracker::lastScale);
    c.Method("Awake", &TransformChangeTracker::Awake);
    c.Method("Update", &TransformChangeTracker::Update);
    c.Method("AreClose", &TransformChangeTracker::AreClose);
    c.Method("get_PositionChanged", &TransformChangeTracker::get_PositionChanged);
    c.Method("set_PositionChanged", &TransformChangeTracker::set_PositionChanged);
    c.Method("get_RotationChanged", &TransformChangeTracker::get_RotationChanged);
    c.Method("set_RotationChanged", &TransformChangeTracker::set_RotationChanged);
    c.Method("get_ScaleChanged", &TransformChangeTracker::get_ScaleChanged);
    c.Method("set_ScaleChanged", &TransformChangeTracker::set_ScaleChanged);
}

NUVRO_SCRIPT_CLASS(Game::FrontEnd::RotationCopier, NuvroEngine::NovaBehaviour, "Game.FrontEnd.dll", "Game.FrontEnd", "RotationCopier")
{
    using Game::FrontEnd::RotationCopier;
    c.Field("target", &RotationCopier::target);
    c.Field("follow", &RotationCopier::follow);
    c.Field("copyX", &RotationCopier::copyX);
    c.Field("copyY", &RotationCopier::copyY);
    c.Field("copyZ", &RotationCopier::copyZ);
    c.Field("space", &RotationCopier::space);
    c.Field("alwaysUpdate", &RotationCopier::alwaysUpdate);
    c.Field("ownTransform", &RotationCopier::ownTransform);
    c.Field("targetTracker", &RotationCopier::targetTracker);
    c.Field("viewportRange", &RotationCopier::viewportRange);
    c.Field("slot", &RotationCopier::slot);
    c.Field("offScreen", &RotationCopier::offScreen);
    c.Field("forceUpdate", &RotationCopier::forceUpdate);
    c.Field("lastCheckTime", &RotationCopier::lastCheckTime);
    c.Field("intervalFactor", &RotationCopier::intervalFactor);
    c.Field("viewCamera", &RotationCopier::viewCamera);
    c.Method("ctor", &RotationCopier::ctor);
    c.Method("Awake", &RotationCopier::Awake);
    c.Method("Start", &RotationCopier::Start);
    c.Method("OnDestroy", &RotationCopier::OnDestroy);
    c.Method("LateUpdate", &RotationCopier::LateUpdate);
    c.Method("OnCameraMoved", &RotationCopier::OnCameraMoved);
    // OnCameraMoved starts and stops this coroutine by name, so this string has to equal
    // kForceUpdateRoutine.
    c.Method("ForceUpdateAfterCameraMove", &RotationCopier::ForceUpdateAfterCameraMove);
    c.Method("CopyRotation", &RotationCopier::CopyRotation);
    c.Method("get_Target", &RotationCopier::get_Target);
    c.Method("set_Target", &RotationCopier::set_Target);
    c.Method("get_AlwaysUpdate", &RotationCopier::get_AlwaysUpdate);
    c.Method("set_AlwaysUpdate", &RotationCopier::set_AlwaysUpdate);
}
