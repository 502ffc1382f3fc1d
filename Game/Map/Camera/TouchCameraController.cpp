/*
 * Drives the map camera from touch: a rig pivot is moved and turned, and the camera, a child of
 * it, slides along its local z. Pinches, zoom steps and view switches only change
 * TargetLocalPosition, and LateUpdate eases the camera towards it and raises the events that wait
 * for arrival. There are two views, close and overview; pinching works in both, while panning and
 * taps are attached only from SwitchToOverview to SwitchToCloseView. Awake must run first with
 * CameraTransform set, since it reads the close view from the scene and creates the gestures that
 * the other methods use.
 */
#include "Game/Map/Camera/TouchCameraController.h"

#include <algorithm>
#include <cmath>

#include "Game/Core/Services/SoundPlayerInterface.h"
#include "Game/Toolkits/Gestures/GestureHost.h"
#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "ScriptApi/CoreModule/Debug.h"
#include "ScriptApi/CoreModule/GameObject.h"
#include "ScriptApi/CoreModule/Input.h"
#include "ScriptApi/CoreModule/Screen.h"
#include "ScriptApi/CoreModule/TimeAndSystemInfo.h"

namespace Game::Map
{
using ScriptRuntime::Ref;
using NuvroEngine::Vector3;

namespace
{
// The upper limit is applied last, so it wins if the limits are ever given the wrong way round.
float ClampTo(float value, float low, float high)
{
    return std::min(std::max(value, low), high);
}

// Blends with the curve 3t² - 2t³, flat at both ends: from 0 to 1, t = 0.25 gives 0.15625 and t =
// 0.5 gives 0.5. A t outside 0 to 1 is held at the nearer end, so the result stays between the two
// values.
float SmoothStepOf(float from, float to, float t)
{
    t = ClampTo(t, 0.0f, 1.0f);
    t = -2.0f * t * t * t + 3.0f * t * t;
    return to * t + from * (1.0f - t);
}

// Without a sound player the switch goes on silently.
void PlaySwitchSound(const char* name)
{
    if (Game::Core::ISoundPlayer* sounds = Game::Core::ISoundPlayer::Instance(); sounds != nullptr)
        sounds->Play(Game::Core::SoundPlayRequest{name, Game::Core::SoundGroup::EffectsGroup, std::string(), false, false, true, 1.0f, 0.0f});
}
} // namespace

// Sets tuning defaults only; whatever depends on the scene is worked out in Awake.
void TouchCameraController::ctor()
{
    ZoomSpeed = 1.0f;
    LerpSpeed = 9.0f;
    // Above this local z, so nearer to the pivot, zooming in is slowed by SlowZoneFactor; zooming
    // out is not.
    SlowZoneZ = -12.0f;
    SlowZoneFactor = 0.15f;
    FlickWindow = 0.2f;
    FlickThreshold = 0.3f;
    OverviewDistance = 50.0f;
    // Local z is negative behind the pivot, so the Max limits are the nearest places and the Min
    // limits the farthest: the close view runs from -14 to -10, the overview from -70 to -30.
    CloseMaxZ = -10.0f;
    CloseMinZ = -14.0f;
    OverviewMaxZ = -30.0f;
    OverviewMinZ = -70.0f;
    MinX = -13.0f;
    MaxX = 22.5f;
    MinZ = -28.0f;
    MaxZ = 16.0f;
    OverviewRotation = {75.0f, 0.0f, 0.0f};
    SettleDistance = 0.02f;
    InertiaDuration = 1.0f;
    PinchEnabled = true;
    PanEnabled = true;
    DoubleTapEnabled = true;
    InputEnabled = true;
}

// The camera's place and the rig's angles at this moment become the close view that later switches
// return to, so both must be set up before the object wakes.
void TouchCameraController::Awake()
{
    CloseLocalPosition = TargetLocalPosition = CameraTransform->localPosition();
    CloseViewRotation = transform()->localEulerAngles();
    // Either sign is accepted: -50 becomes 50, and the overview's local z is then -50.
    if (OverviewDistance < 0.0f)
        OverviewDistance = -OverviewDistance;
    OverviewLocalPosition = {CloseLocalPosition.x, CloseLocalPosition.y, -OverviewDistance};
    PinchDeltas.clear();
    PinchTimes.clear();
    Follow = GetComponent<MapCameraFollow>();

    Gestures::GestureManager& gestures = TouchGestures::GestureHost::Manager();
    // The gestures live from here to OnDestroy; their handlers come and go separately, the pinch's
    // with OnEnable and OnDisable, the others' with the overview.
    m_Pinch = std::make_unique<Gestures::TransformGesture>(gestures, 2);
    m_Pan = std::make_unique<Gestures::TransformGesture>(gestures, 1);
    m_DoubleTap = std::make_unique<Gestures::TapGesture>(gestures);
    m_DoubleTap->SetRequiredTaps(2);
    m_SingleTap = std::make_unique<Gestures::TapGesture>(gestures);
    // A drag of the pan is no tap.
    for (Gestures::TapGesture* tap : {m_DoubleTap.get(), m_SingleTap.get()})
    {
        tap->SetDistanceLimit(kTapDistanceLimit);
        tap->SetTimeLimit(kTapTimeLimit);
    }
}

// Does nothing before Awake has created the gestures. The handlers are stored in the order
// started, changed, ended, and OnDisable removes them by that index, so both lists must change
// together.
void TouchCameraController::OnEnable()
{
    if (m_Pinch == nullptr)
        return;
    m_PinchHandlers = {m_Pinch->OnStarted.Add([this](Gestures::TransformGesture&) { OnPinchStarted(); }),
                       m_Pinch->OnChanged.Add([this](Gestures::TransformGesture& gesture) { OnPinchChanged(gesture); }),
                       m_Pinch->OnEnded.Add([this](Gestures::TransformGesture&) { OnPinchCompleted(); })};
}

// Can be called repeatedly: after the first call the list is empty and the size test returns
// early. OnDestroy relies on this.
void TouchCameraController::OnDisable()
{
    if (m_Pinch == nullptr || m_PinchHandlers.size() != 3)
        return;
    m_Pinch->OnStarted.Remove(m_PinchHandlers[0]);
    m_Pinch->OnChanged.Remove(m_PinchHandlers[1]);
    m_Pinch->OnEnded.Remove(m_PinchHandlers[2]);
    m_PinchHandlers.clear();
}

// Handlers are removed while the gestures still exist, because both removals go through the
// gesture pointers and would skip their work once those were reset.
void TouchCameraController::OnDestroy()
{
    for (Game::Core::ScriptEvent<>* event : {&m_PinchStarted, &m_PinchEnded, &m_OverviewStarted, &m_CloseViewStarted, &m_OverviewReached,
                                              &m_CloseViewReached, &m_CameraSettled})
        event->Clear();
    m_MapTapped.Clear();
    DetachOverviewInput();
    OnDisable();
    m_Pinch.reset();
    m_Pan.reset();
    m_DoubleTap.reset();
    m_SingleTap.reset();
}

// A watchdog: a pinch gesture found disabled with no finger on the screen is switched on again,
// together with the pan. Disabling the gesture itself therefore does not last; to keep pinching
// off, use PinchEnabled or InputEnabled. A pan disabled alone is not noticed, as only the pinch is
// tested.
void TouchCameraController::Update()
{
    if (m_Pinch != nullptr && !m_Pinch->Enabled() && NuvroEngine::Input::touchCount() == 0)
    {
        NuvroEngine::Debug::Log(System::String::New(kWatchdogText));
        m_Pinch->SetEnabled(true);
        m_Pan->SetEnabled(true);
    }
}

// The camera is eased first and the arrival events are tested on its new place, so a move can
// begin and settle within one frame: a gap of 0.03 in a frame of 0.05 s shrinks to 0.0165, already
// below the settle distance of 0.02.
void TouchCameraController::LateUpdate()
{
    // TargetOffset is added only here, so it shifts the camera without touching the stored target
    // or its zoom limits.
    const Vector3 target = TargetLocalPosition + TargetOffset;
    Vector3 local = CameraTransform->localPosition();
    if (local != target)
    {
        CameraMoving = Vector3::Distance(local, target) > SettleDistance;
        // Covers a share of what is left, not a fixed length: with LerpSpeed 9 and a frame of 0.05
        // s, 45 percent of the gap. The camera slows as it nears the target.
        local = Vector3::Lerp(local, target, NuvroEngine::Time::deltaTime() * LerpSpeed);
        CameraTransform->set_localPosition(local);
    }
    if (CameraMoving && Vector3::Distance(local, target) <= SettleDistance)
    {
        // Cleared before the event, so a settled camera raises it once and not on each following
        // frame.
        CameraMoving = false;
        m_CameraSettled.Invoke();
    }
    if (PendingZoomFinish != 0 && Vector3::Distance(local, target) <= SettleDistance)
    {
        // 1 stands for a zoom in and 2 for a zoom out. The request is taken and cleared before the
        // event, so a listener that starts the opposite zoom keeps its own new request.
        const int32_t finished = PendingZoomFinish;
        PendingZoomFinish = 0;
        (finished == 1 ? m_ZoomInFinished : m_ZoomOutFinished).Invoke();
    }
    // The glide after a pan. PanVelocity is a ground distance per frame, not per second, and is
    // applied once a frame as it is.
    if (InertiaActive && InertiaElapsed <= InertiaDuration)
    {
        const float step = NuvroEngine::Time::smoothDeltaTime();
        InertiaElapsed += step;
        InertiaProgress += step / InertiaDuration;
        MovePivotBy(PanVelocity);
        // The damping compounds, as each frame shrinks what the last one left: hardly at all at
        // first, by half in the frame where progress is 0.5, and to zero at progress 1.
        PanVelocity = Vector3::Lerp(PanVelocity, Vector3::zero(), SmoothStepOf(0.0f, 1.0f, InertiaProgress));
    }
    else
    {
        // Runs on every frame without a glide, so the counters are back at zero for the next one.
        InertiaActive = false;
        InertiaElapsed = 0.0f;
        InertiaProgress = 0.0f;
    }
}

// The step is subtracted: the pivot moves against the finger, so the ground seems to follow it.
// Height is kept. At x = 22 a step of -1 would give 23 and is held at MaxX 22.5.
void TouchCameraController::MovePivotBy(Vector3 step)
{
    Vector3 pivot = transform()->position();
    transform()->set_position({ClampTo(pivot.x - step.x, MinX, MaxX), pivot.y, ClampTo(pivot.z - step.z, MinZ, MaxZ)});
}

// A positive step moves the camera closer. The limits are those of the current view, so IsOverview
// has to be right before this is called.
void TouchCameraController::AddZoom(float step)
{
    float z = TargetLocalPosition.z + step * ZoomSpeed;
    z = IsOverview ? ClampTo(z, OverviewMinZ, OverviewMaxZ) : ClampTo(z, CloseMinZ, CloseMaxZ);
    TargetLocalPosition.z = z;
}

// Forgets the previous pinch's steps, so that they cannot count towards this one's flick.
void TouchCameraController::OnPinchStarted()
{
    if (!InputEnabled || !PinchEnabled)
        return;
    LastPinchDelta = 0.0f;
    PinchDeltas.clear();
    PinchTimes.clear();
    m_PinchStarted.Invoke();
}

// Turns the change in finger distance into inches, so a pinch zooms alike on screens of different
// density: from 800 to 850 pixels apart at 100 dots per inch is 0.5.
void TouchCameraController::OnPinchChanged(const Gestures::TransformGesture& gesture)
{
    if (!InputEnabled || !PinchEnabled)
        return;
    const std::vector<Gestures::Pointer>& pointers = gesture.ActivePointers();
    if (pointers.size() < 2)
        return;
    const float now = Gestures::Distance(pointers[0].position, pointers[1].position);
    const float before = Gestures::Distance(pointers[0].previousPosition, pointers[1].previousPosition);
    float delta = (now - before) / NuvroEngine::Screen::dpi();
    // The step is recorded before the slow zone reduces it, so the flick test measures real finger
    // travel. The two lists grow together and share their indices.
    PinchDeltas.push_back(delta);
    PinchTimes.push_back(NuvroEngine::Time::unscaledTime());
    // The target before the step decides. From z -12, not yet above SlowZoneZ, a step of 0.5 gives
    // -11.5 in full; the next one counts as 0.075 and gives -11.425.
    if (delta > 0.0f && TargetLocalPosition.z > SlowZoneZ)
        delta *= SlowZoneFactor;
    LastPinchDelta = delta;
    AddZoom(delta);
}

// Decides whether the pinch ended in a flick. In the overview a spreading flick opens the close
// view, and in the close view a closing flick opens the overview; otherwise the target returns to
// the view's own place if SnapBackOnPinchEnd is set.
void TouchCameraController::OnPinchCompleted()
{
    if (!InputEnabled || !PinchEnabled)
        return;
    LastPinchDelta = 0.0f;
    // Only the newest steps of one direction within the flick window count.
    float sum = 0.0f;
    const float now = NuvroEngine::Time::unscaledTime();
    if (!PinchDeltas.empty())
    {
        const bool spreading = PinchDeltas.back() > 0.0f;
        // Goes back from the newest step and stops at the first that is too old or runs the other
        // way. Recent steps 0.3, -0.1, 0.2, 0.25 sum to 0.45, over the threshold of 0.3. A step of
        // exactly 0 counts as not spreading.
        for (size_t i = PinchDeltas.size(); i-- > 0;)
        {
            if (PinchTimes[i] < now - FlickWindow || (PinchDeltas[i] > 0.0f) != spreading)
                break;
            sum += PinchDeltas[i];
        }
    }
    if (sum > 0.0f && std::fabs(sum) > FlickThreshold && IsOverview)
        ShowCloseView(true);
    else if (sum < 0.0f && std::fabs(sum) > FlickThreshold && !IsOverview)
        ShowOverview(true);
    else if (SnapBackOnPinchEnd)
        TargetLocalPosition = IsOverview ? OverviewLocalPosition : CloseLocalPosition;
    // Raised after a possible switch, so listeners already see the new view.
    m_PinchEnded.Invoke();
}

// Follows the slow zone rule of a pinch, but does not ask InputEnabled or PinchEnabled.
void TouchCameraController::ZoomInStep()
{
    float step = kZoomStep;
    if (TargetLocalPosition.z > SlowZoneZ)
        step *= SlowZoneFactor;
    LastPinchDelta = step;
    AddZoom(step);
}

void TouchCameraController::ZoomOutStep()
{
    LastPinchDelta = -kZoomStep;
    AddZoom(-kZoomStep);
}

// Finds where the camera ray meets the plane y = 0: from (1, 10, 3) straight down the distance is
// 10 and the point (1, 0, 3). A ray almost level with the ground returns false and leaves the
// point unchanged, which avoids dividing by nearly zero. A ray pointing away gives a point behind
// its origin.
bool TouchCameraController::GroundPoint(Gestures::Vector2 screen, Vector3& point)
{
    NuvroEngine::Ray ray = Camera->ScreenPointToRay(Vector3{screen.x, screen.y, 0.0f});
    const Vector3 origin = ray.origin();
    const Vector3 direction = ray.direction();
    if (std::fabs(direction.y) < 1e-6f)
        return false;
    point = origin + direction * (-origin.y / direction.y);
    return true;
}

void TouchCameraController::OnPanChanged(const Gestures::TransformGesture& gesture)
{
    if (!InputEnabled || !PanEnabled || gesture.ActivePointers().empty())
        return;
    const Gestures::Pointer& pointer = gesture.ActivePointers().front();
    Vector3 now, before;
    // Both places are projected through the camera as it stands now, so the difference holds only
    // the finger's movement and not the rig's own since the last frame.
    if (!GroundPoint(pointer.position, now) || !GroundPoint(pointer.previousPosition, before))
        return;
    PanVelocity = now - before;
    MovePivotBy(PanVelocity);
    LastPanTime = NuvroEngine::Time::time();
}

// Starts the glide if the finger was still moving when lifted. PanVelocity keeps the last drag
// step, so a finger that stopped and rested would still seem fast; the time since the last change
// rules that out.
void TouchCameraController::OnPanCompleted()
{
    if (!InputEnabled || !PanEnabled)
        return;
    const bool resting = std::fabs(PanVelocity.x) <= kRestSpeed && std::fabs(PanVelocity.z) <= kRestSpeed;
    if (resting || NuvroEngine::Time::time() - LastPanTime > kLatestRelease)
    {
        InertiaActive = false;
        PanVelocity = Vector3::zero();
    }
    else
        InertiaActive = true;
}

// Each part is added only if it is not there yet, so a repeated call does not make a gesture
// answer twice. A handler value of 0 means none is attached.
void TouchCameraController::AttachOverviewInput()
{
    // A new drag stops the glide of the one before.
    if (m_Pan != nullptr && m_PanHandlers.empty())
        m_PanHandlers = {m_Pan->OnStarted.Add([this](Gestures::TransformGesture&) { InertiaActive = false; }),
                         m_Pan->OnChanged.Add([this](Gestures::TransformGesture& gesture) { OnPanChanged(gesture); }),
                         m_Pan->OnEnded.Add([this](Gestures::TransformGesture&) { OnPanCompleted(); })};
    // Opening the close view ends in DetachOverviewInput, so this handler takes itself off the
    // event while it is being raised.
    if (m_DoubleTap != nullptr && m_DoubleTapHandler == 0)
        m_DoubleTapHandler = m_DoubleTap->OnTapped.Add([this](Gestures::TapGesture&) {
            if (InputEnabled && DoubleTapEnabled)
                ShowCloseView(true);
        });
    if (m_SingleTap != nullptr && m_SingleTapHandler == 0)
        m_SingleTapHandler = m_SingleTap->OnTapped.Add([this](Gestures::TapGesture& tap) {
            if (InputEnabled)
                m_MapTapped.Invoke(NuvroEngine::Vector2{tap.ScreenPosition().x, tap.ScreenPosition().y});
        });
}

// Matches the order of AttachOverviewInput and leaves everything marked as detached, so it may be
// called when nothing is attached.
void TouchCameraController::DetachOverviewInput()
{
    if (m_Pan != nullptr && m_PanHandlers.size() == 3)
    {
        m_Pan->OnStarted.Remove(m_PanHandlers[0]);
        m_Pan->OnChanged.Remove(m_PanHandlers[1]);
        m_Pan->OnEnded.Remove(m_PanHandlers[2]);
    }
    m_PanHandlers.clear();
    if (m_DoubleTap != nullptr && m_DoubleTapHandler != 0)
        m_DoubleTap->OnTapped.Remove(m_DoubleTapHandler);
    if (m_SingleTap != nullptr && m_SingleTapHandler != 0)
        m_SingleTap->OnTapped.Remove(m_SingleTapHandler);
    m_DoubleTapHandler = m_SingleTapHandler = 0;
}

// A jump to the nearest close place, apart from the two views. The event here marks the start;
// LateUpdate raises the finishing one on arrival.
void TouchCameraController::ZoomIn(bool withSound)
{
    if (IsZoomedIn)
        return;
    IsZoomedIn = true;
    if (withSound)
        PlaySwitchSound(kZoomInSound);
    // Must be saved before z is overwritten, as ZoomOut returns to it.
    ZoomedOutLocalPosition = TargetLocalPosition;
    TargetLocalPosition.z = CloseMaxZ;
    PendingZoomFinish = 1;
    m_ZoomedIn.Invoke();
}

// Restores the whole target from before ZoomIn, so zoom steps made in between are dropped. Called
// before the camera arrives, it replaces the pending request, and the zoom in's finishing event is
// not raised.
void TouchCameraController::ZoomOut(bool withSound)
{
    if (!IsZoomedIn)
        return;
    IsZoomedIn = false;
    if (withSound)
        PlaySwitchSound(kZoomOutSound);
    TargetLocalPosition = ZoomedOutLocalPosition;
    PendingZoomFinish = 2;
    m_ZoomedOut.Invoke();
}

// Distances are passed as positive numbers and negated again by the switch: a local z of -12 goes
// in as 12 and comes out as -12.
void TouchCameraController::ShowCloseView(bool playSound)
{
    SwitchToCloseView(playSound, -CloseLocalPosition.z);
}

void TouchCameraController::ShowOverview(bool playSound)
{
    SwitchToOverview(playSound, -OverviewLocalPosition.z);
}

void TouchCameraController::ToggleView()
{
    NuvroEngine::Debug::Log(System::String::New(kToggleText));
    if (IsOverview)
        ShowCloseView(true);
    else
        ShowOverview(true);
}

// Does nothing if the overview is already on, which also keeps the doubling of ZoomSpeed here
// paired with the halving in SwitchToCloseView: 1, 2, then 1 again.
void TouchCameraController::SwitchToOverview(bool playSound, float distance)
{
    if (IsOverview)
        return;
    if (playSound)
        PlaySwitchSound(kOverviewSound);
    TargetLocalPosition.z = -distance;
    IsOverview = true;
    ZoomSpeed *= 2.0f;
    // The running tweens are ended first, so that an older one does not pull the rig against the
    // new ones.
    if (MoveTween != nullptr)
        MoveTween->Kill();
    if (RotateTween != nullptr)
        RotateTween->Kill();
    Vector3 pivot = transform()->position();
    // The close view may have left the pivot outside the pan limits, so it is brought to the
    // nearest place within them; otherwise the first pan would make it jump.
    auto move = Tweening::Move(transform(), {ClampTo(pivot.x, MinX, MaxX), pivot.y, ClampTo(pivot.z, MinZ, MaxZ)}, kSwitchSeconds);
    move->SetEase(Tween::Ease::kOutSine);
    MoveTween = move;
    auto rotate = Tweening::LocalRotate(transform(), OverviewRotation, kSwitchSeconds, Tweening::RotateMode::kShortest);
    rotate->SetEase(Tween::Ease::kOutSine);
    // Both tweens last equally long, so the rotation's end stands for both and forgets both.
    rotate->OnComplete([this] {
        MoveTween = nullptr;
        RotateTween = nullptr;
        m_OverviewReached.Invoke();
    });
    RotateTween = rotate;
    AttachOverviewInput();
    // Follow stays off until SwitchToCloseView enables it again; in between, panning moves the
    // pivot.
    if (Follow != nullptr)
        Follow->set_enabled(false);
    m_OverviewStarted.Invoke();
}

// The counterpart of SwitchToOverview, but only the rotation is tweened: the pivot stays where it
// was panned to, and Follow is enabled again.
void TouchCameraController::SwitchToCloseView(bool playSound, float distance)
{
    if (!IsOverview)
        return;
    if (playSound)
        PlaySwitchSound(kCloseViewSound);
    // Reaches also the rotations started by set_CloseViewRotation and SetTargetAngles, which are
    // not kept in RotateTween.
    Tweening::TweenHost::KillTarget(transform(), false);
    TargetLocalPosition.z = -distance;
    IsOverview = false;
    ZoomSpeed *= 0.5f;
    if (MoveTween != nullptr)
        MoveTween->Kill();
    MoveTween = nullptr;
    if (RotateTween != nullptr)
        RotateTween->Kill();
    auto rotate = Tweening::LocalRotate(transform(), CloseViewRotation, kSwitchSeconds, Tweening::RotateMode::kShortest);
    rotate->SetEase(Tween::Ease::kOutSine);
    rotate->OnComplete([this] { m_CloseViewReached.Invoke(); });
    RotateTween = rotate;
    DetachOverviewInput();
    if (Follow != nullptr)
        Follow->set_enabled(true);
    m_CloseViewStarted.Invoke();
}

// In the overview the angles are only stored, and the next switch to the close view turns to them.
void TouchCameraController::set_CloseViewRotation(Vector3 rotation)
{
    CloseViewRotation = rotation;
    if (IsOverview)
        return;
    Tweening::LocalRotate(transform(), rotation, kSwitchSeconds, Tweening::RotateMode::kShortest)->SetEase(Tween::Ease::kOutSine);
}

// The angles are stored even when the rig is locked, so the lock only holds back the turn made
// here.
void TouchCameraController::SetTargetAngles(Vector3 angles)
{
    CloseViewRotation = angles;
    if (IsLocked)
        return;
    Tweening::LocalRotate(transform(), angles, kTargetAngleSeconds, Tweening::RotateMode::kShortest)->SetEase(Tween::Ease::kOutSine);
}
} // namespace Game::Map

namespace
{
// Shows the script runtime the references held by the events' listeners. A new event must be added
// here as well; the map tap is visited apart because it carries a position and so has another
// type.
void TraverseTouchCameraController(ScriptRuntime::Object* object, ScriptRuntime::ReferenceVisitor& visitor)
{
    auto* controller = static_cast<Game::Map::TouchCameraController*>(object);
    for (Game::Core::ScriptEvent<>* event : {&controller->m_PinchStarted, &controller->m_PinchEnded, &controller->m_OverviewStarted,
                                              &controller->m_CloseViewStarted, &controller->m_OverviewReached, &controller->m_CloseViewReached,
                                              &controller->m_CameraSettled, &controller->m_Changed, &controller->m_ZoomedIn, &controller->m_ZoomedOut,
                                              &controller->m_ZoomInFinished, &controller->m_ZoomOutFinished})
        event->VisitReferences(visitor);
    controller->m_MapTapped.VisitReferences(visitor);
}
} // namespace

// Makes the class known to the script runtime under these names. The strings are separate from the
// C++ members, so renaming a member does not rename its entry.
NUVRO_SCRIPT_CLASS(Game::Map::TouchCameraController, NuvroEngine::NovaBehaviour, "Game.Map.dll", "Game.Map", "TouchCameraController")
{
    using Game::Map::TouchCameraController;
    c.Traverse(&TraverseTouchCameraController);
    c.Field("Camera", &TouchCameraController::Camera);
    c.Field("CameraTransform", &TouchCameraController::CameraTransform);
    c.Field("ZoomSpeed", &TouchCameraController::ZoomSpeed);
    c.Field("LerpSpeed", &TouchCameraController::LerpSpeed);
    c.Field("SlowZoneZ", &TouchCameraController::SlowZoneZ);
    c.Field("SlowZoneFactor", &TouchCameraController::SlowZoneFactor);
    c.Field("FlickWindow", &TouchCameraController::FlickWindow);
    c.Field("FlickThreshold", &TouchCameraController::FlickThreshold);
    c.Field("OverviewDistance", &TouchCameraController::OverviewDistance);
    c.Field("CloseMaxZ", &TouchCameraController::CloseMaxZ);
    c.Field("CloseMinZ", &TouchCameraController::CloseMinZ);
    c.Field("OverviewMaxZ", &TouchCameraController::OverviewMaxZ);
    c.Field("OverviewMinZ", &TouchCameraController::OverviewMinZ);
    c.Field("MinX", &TouchCameraController::MinX);
    c.Field("MaxX", &TouchCameraController::MaxX);
    c.Field("MinZ", &TouchCameraController::MinZ);
    c.Field("MaxZ", &TouchCameraController::MaxZ);
    c.Field("OverviewRotation", &TouchCameraController::OverviewRotation);
    c.Field("Follow", &TouchCameraController::Follow);
    c.Field("SnapBackOnPinchEnd", &TouchCameraController::SnapBackOnPinchEnd);
    c.Field("CloseLocalPosition", &TouchCameraController::CloseLocalPosition);
    c.Field("OverviewLocalPosition", &TouchCameraController::OverviewLocalPosition);
    c.Field("LastPinchDelta", &TouchCameraController::LastPinchDelta);
    c.Field("PanVelocity", &TouchCameraController::PanVelocity);
    c.Field("SettleDistance", &TouchCameraController::SettleDistance);
    c.Field("TargetOffset", &TouchCameraController::TargetOffset);
    c.Field("InertiaActive", &TouchCameraController::InertiaActive);
    c.Field("InertiaElapsed", &TouchCameraController::InertiaElapsed);
    c.Field("InertiaDuration", &TouchCameraController::InertiaDuration);
    c.Field("InertiaProgress", &TouchCameraController::InertiaProgress);
    c.Field("LastPanTime", &TouchCameraController::LastPanTime);
    c.Field("IsDragging", &TouchCameraController::IsDragging);
    c.Field("IsOverview", &TouchCameraController::IsOverview);
    c.Field("PinchEnabled", &TouchCameraController::PinchEnabled);
    c.Field("PanEnabled", &TouchCameraController::PanEnabled);
    c.Field("DoubleTapEnabled", &TouchCameraController::DoubleTapEnabled);
    c.Field("InputEnabled", &TouchCameraController::InputEnabled);
    c.Field("IsLocked", &TouchCameraController::IsLocked);
    c.Field("CameraMoving", &TouchCameraController::CameraMoving);
    c.Field("CloseViewRotation", &TouchCameraController::CloseViewRotation);
    c.Field("TargetLocalPosition", &TouchCameraController::TargetLocalPosition);
    c.Field("ViewOffset", &TouchCameraController::ViewOffset);
    // The engine's own calls are registered by name like the rest, so a new one needs its entry
    // here too.
    c.Method("Awake", &TouchCameraController::Awake);
    c.Method("OnEnable", &TouchCameraController::OnEnable);
    c.Method("OnDisable", &TouchCameraController::OnDisable);
    c.Method("OnDestroy", &TouchCameraController::OnDestroy);
    c.Method("Update", &TouchCameraController::Update);
    c.Method("LateUpdate", &TouchCameraController::LateUpdate);
    c.Method("ShowCloseView", &TouchCameraController::ShowCloseView);
    c.Method("ShowOverview", &TouchCameraController::ShowOverview);
    c.Method("SwitchToCloseView", &TouchCameraController::SwitchToCloseView);
    c.Method("SwitchToOverview", &TouchCameraController::SwitchToOverview);
    c.Method("ToggleView", &TouchCameraController::ToggleView);
    c.Method("ZoomInStep", &TouchCameraController::ZoomInStep);
    c.Method("ZoomOutStep", &TouchCameraController::ZoomOutStep);
    c.Method("ZoomIn", &TouchCameraController::ZoomIn);
    c.Method("ZoomOut", &TouchCameraController::ZoomOut);
    c.Method("get_IsZoomedIn", &TouchCameraController::get_IsZoomedIn);
    c.Field("IsZoomedIn", &TouchCameraController::IsZoomedIn);
    c.Method("get_IsOverview", &TouchCameraController::get_IsOverview);
    c.Method("get_PinchEnabled", &TouchCameraController::get_PinchEnabled);
    c.Method("set_PinchEnabled", &TouchCameraController::set_PinchEnabled);
    c.Method("get_PanEnabled", &TouchCameraController::get_PanEnabled);
    c.Method("set_PanEnabled", &TouchCameraController::set_PanEnabled);
    c.Method("get_DoubleTapEnabled", &TouchCameraController::get_DoubleTapEnabled);
    c.Method("set_DoubleTapEnabled", &TouchCameraController::set_DoubleTapEnabled);
    c.Method("get_InputEnabled", &TouchCameraController::get_InputEnabled);
    c.Method("set_InputEnabled", &TouchCameraController::set_InputEnabled);
    c.Method("get_CloseViewRotation", &TouchCameraController::get_CloseViewRotation);
    c.Method("set_CloseViewRotation", &TouchCameraController::set_CloseViewRotation);
    c.Method("SetTargetAngles", &TouchCameraController::SetTargetAngles);
    c.Method("get_IsLocked", &TouchCameraController::get_IsLocked);
    c.Method("set_IsLocked", &TouchCameraController::set_IsLocked);
    c.Method("get_TargetLocalPosition", &TouchCameraController::get_TargetLocalPosition);
    c.Method("set_TargetLocalPosition", &TouchCameraController::set_TargetLocalPosition);
    c.Method("get_Follow", &TouchCameraController::get_Follow);
    c.Method("add_PinchStarted", &TouchCameraController::add_PinchStarted);
    c.Method("remove_PinchStarted", &TouchCameraController::remove_PinchStarted);
    c.Method("add_PinchEnded", &TouchCameraController::add_PinchEnded);
    c.Method("remove_PinchEnded", &TouchCameraController::remove_PinchEnded);
    c.Method("add_OverviewStarted", &TouchCameraController::add_OverviewStarted);
    c.Method("remove_OverviewStarted", &TouchCameraController::remove_OverviewStarted);
    c.Method("add_CloseViewStarted", &TouchCameraController::add_CloseViewStarted);
    c.Method("remove_CloseViewStarted", &TouchCameraController::remove_CloseViewStarted);
    c.Method("add_OverviewReached", &TouchCameraController::add_OverviewReached);
    c.Method("remove_OverviewReached", &TouchCameraController::remove_OverviewReached);
    c.Method("add_CloseViewReached", &TouchCameraController::add_CloseViewReached);
    c.Method("remove_CloseViewReached", &TouchCameraController::remove_CloseViewReached);
    c.Method("add_CameraSettled", &TouchCameraController::add_CameraSettled);
    c.Method("remove_CameraSettled", &TouchCameraController::remove_CameraSettled);
    c.Method("add_MapTapped", &TouchCameraController::add_MapTapped);
    c.Method("remove_MapTapped", &TouchCameraController::remove_MapTapped);
}
