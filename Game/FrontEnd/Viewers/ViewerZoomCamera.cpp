/*
 * Drives a model viewer from two scripts that lean on each other. Gesture callbacks only record a
 * measurement, pinchAmount or twistAngle; the per-frame methods spend it and set it back to 0, so
 * one movement is applied once. ModelTurntable::Update turns the model in its own space about the
 * zoom camera's axes, then Settle carries out whatever turn is still owed.
 * ViewerZoomCamera::LateUpdate moves targets first, eases the current values after them, and
 * places the camera relative to the model. Gesture pointers must be set before Initialise and
 * Awake, which subscribe to them.
 */
#include "Game/FrontEnd/Viewers/ViewerZoomCamera.h"

#include <algorithm>
#include <cmath>

#include <cstdio>

#include "Game/FrontEnd/Social/InvitePopup.h"
#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "ScriptApi/CoreModule/Application.h"
#include "ScriptApi/CoreModule/GameObject.h"
#include "ScriptApi/CoreModule/Input.h"
#include "ScriptApi/CoreModule/Screen.h"
#include "ScriptApi/CoreModule/TimeAndSystemInfo.h"
#include "ScriptApi/IMGUIModule/GUI.h"

namespace Game::FrontEnd
{
using NuvroEngine::Quaternion;
using NuvroEngine::Vector3;
using ScriptRuntime::Ref;

namespace
{
float PointerDistance(Gestures::Vector2 a, Gestures::Vector2 b)
{
    const float dx = a.x - b.x;
    const float dy = a.y - b.y;
    return std::sqrt(dx * dx + dy * dy);
}

// Rounds down to hundredths before printing, so 2.917 shows as 2.91 and not 2.92. Text longer than
// the buffer is cut by snprintf, which still ends it with a null.
Ref<System::String> DebugText(const char* label, float value)
{
    char text[64];
    std::snprintf(text, sizeof(text), "%s%.2f", label, std::floor(value * 100.0f) / 100.0f);
    return System::String::New(text);
}

// Clamping t makes a long frame land on the goal instead of passing it: with a smoothing of 10, a
// frame of 0.2 seconds gives t = 2, which is read as 1.
float LerpClamped(float from, float to, float t)
{
    return from + (to - from) * std::clamp(t, 0.0f, 1.0f);
}
} // namespace

float ScreenInches(float pixels)
{
    const float dpi = NuvroEngine::Screen::dpi();
    // The test keeps a division by zero out of the zoom targets and drag angles, where an infinity
    // or NaN would carry over into later frames.
    return dpi > 0.0f ? pixels / dpi : 0.0f;
}

// Each minimum must stay at or below its maximum, because LateUpdate passes the pairs to
// std::clamp, whose behaviour is undefined otherwise.
void ViewerZoomCamera::ctor()
{
    defaultDistance = 3.0f;
    defaultFov = 60.0f;
    maxDistance = 5.0f;
    minDistance = 1.5f;
    maxFov = 80.0f;
    minFov = 30.0f;
    zoomSensitivity = 10;
    smoothing = 10.0f;
    pinchEnabled = true;
}

// The three handlers are added and removed together, so m_PinchChanged alone tells whether they
// are in place, with 0 meaning none. That makes a repeated call in either direction harmless.
void ViewerZoomCamera::Subscribe(bool subscribe)
{
    if (pinchGesture == nullptr)
        return;
    if (subscribe && m_PinchChanged == 0)
    {
        // Start and end both clear the amount, so a pinch neither begins with nor leaves behind an
        // unspent measurement.
        m_PinchStarted = pinchGesture->OnStarted.Add([this](Gestures::TransformGesture&) { pinchAmount = 0.0f; });
        m_PinchEnded = pinchGesture->OnEnded.Add([this](Gestures::TransformGesture&) { pinchAmount = 0.0f; });
        m_PinchChanged = pinchGesture->OnChanged.Add([this](Gestures::TransformGesture& gesture) { MeasurePinch(gesture); });
    }
    else if (!subscribe && m_PinchChanged != 0)
    {
        pinchGesture->OnStarted.Remove(m_PinchStarted);
        pinchGesture->OnEnded.Remove(m_PinchEnded);
        pinchGesture->OnChanged.Remove(m_PinchChanged);
        m_PinchStarted = m_PinchChanged = m_PinchEnded = 0;
    }
}

// Reached from both Start and OnEnable; the flag lets the first call through and turns the rest
// away. A pinchGesture assigned after that first call is therefore not subscribed here.
void ViewerZoomCamera::Initialise()
{
    if (initialised)
        return;
    if (viewCamera == nullptr)
        viewCamera = GetComponent<NuvroEngine::Camera>();
    if (target == nullptr)
        if (Ref<ModelTurntable> turntable = NuvroEngine::Object::FindObjectOfType<ModelTurntable>(); turntable != nullptr)
            target = turntable->transform();
    // Current and target values start equal, so the view opens at its defaults without easing
    // towards them.
    currentDistance = targetDistance = defaultDistance;
    currentFov = targetFov = defaultFov;
    Ref<NuvroEngine::Transform> own = transform();
    if (target != nullptr)
        target->set_position(own->position() + own->forward() * currentDistance);
    if (viewCamera != nullptr)
        viewCamera->set_fieldOfView(currentFov);
    Subscribe(true);
    initialised = true;
}

// The handlers capture this, so they must be gone before the object is.
void ViewerZoomCamera::OnDestroy()
{
    Subscribe(false);
}

// Only the targets go back, and LateUpdate eases the view to them. The offset has no eased
// counterpart and drops to zero at once.
void ViewerZoomCamera::ResetZoom()
{
    offset = Vector3{0.0f, 0.0f, 0.0f};
    targetDistance = defaultDistance;
    targetFov = defaultFov;
}

// Assigns the amount and does not add to it, so of several changes within a frame the last one
// counts. With fewer than two pointers the previous amount stays. Fingers going from 100 to 200
// pixels apart at 100 dots per inch give 1.
void ViewerZoomCamera::MeasurePinch(const Gestures::TransformGesture& gesture)
{
    if (!pinchEnabled)
        return;
    const std::vector<Gestures::Pointer>& pointers = gesture.ActivePointers();
    if (pointers.size() < 2)
        return;
    const float now = PointerDistance(pointers[0].position, pointers[1].position);
    const float before = PointerDistance(pointers[0].previousPosition, pointers[1].previousPosition);
    pinchAmount = ScreenInches(now - before);
}

// Works on targets, then current values, then the transform, so a pinch already shows in the frame
// that spends it.
void ViewerZoomCamera::LateUpdate()
{
    const float delta = NuvroEngine::Time::deltaTime();
    const float sensitivity = static_cast<float>(zoomSensitivity);
    // The step scales with the target itself, so zooming feels alike near and far. A 1 inch pinch
    // in a frame of 1/60 second at sensitivity 10 takes a sixth off: 3 becomes 2.5, and 60 degrees
    // become 50.
    targetDistance -= pinchAmount * delta * sensitivity * std::fabs(targetDistance);
    targetFov -= pinchAmount * delta * sensitivity * std::fabs(targetFov);
    targetFov = std::clamp(targetFov, minFov, maxFov);
    // Eases from the camera's real field of view, so a value set on the camera elsewhere is picked
    // up and not jumped over. Without a camera currentFov stays as it is.
    if (viewCamera != nullptr)
        currentFov = LerpClamped(viewCamera->fieldOfView(), targetFov, delta * smoothing);
    // Clamped before easing, which also brings values from set_TargetDistance into range.
    targetDistance = std::clamp(targetDistance, minDistance, maxDistance);
    currentDistance = LerpClamped(currentDistance, targetDistance, delta * smoothing);
    Ref<NuvroEngine::Transform> own = transform();
    if (target != nullptr)
        own->set_position(target->position() - (Quaternion::op_Multiply(own->rotation(), Vector3{0.0f, 0.0f, 1.0f}) * currentDistance + offset));
    if (viewCamera != nullptr)
        viewCamera->set_fieldOfView(currentFov);
    // Written after the placement above, which used the rotation the transform had on entry.
    own->set_localRotation(Quaternion::Euler(eulerAngles));
    // Spent: without this a finger held still would go on zooming.
    pinchAmount = 0.0f;
}

void ViewerZoomCamera::OnGUI()
{
    if (!showDebug)
        return;
    NuvroEngine::GUI::Label(NuvroEngine::Rect{5.0f, 0.0f, 100.0f, 20.0f}, DebugText(kDistanceLabel, currentDistance));
    NuvroEngine::GUI::Label(NuvroEngine::Rect{5.0f, 20.0f, 100.0f, 20.0f}, DebugText(kFovLabel, currentFov));
}

void ModelTurntable::ctor()
{
    dragSpeedX = 200.0f;
    dragSpeedY = 200.0f;
    settleSpeed = 5.0f;
    autoSpinX = 10.0f;
    twistEnabled = true;
    tapResetEnabled = true;
    // Identity stands for no turn owed; Settle compares against it to choose between coasting and
    // spinning.
    pendingRotation = Quaternion::identity();
}

// Saves the starting rotation that resets return to, and subscribes each source that is present. A
// handler number of 0 means not subscribed, which guards against adding twice.
void ModelTurntable::Awake()
{
    if (zoomCamera == nullptr)
        zoomCamera = NuvroEngine::Object::FindObjectOfType<ViewerZoomCamera>();
    initialRotation = transform()->rotation();
    if (pressArea != nullptr && m_PressHandler == 0)
        m_PressHandler = pressArea->Item().OnPress.Add([this] { BeginDrag(); });
    if (resetTap != nullptr && m_TapHandler == 0)
        m_TapHandler = resetTap->OnTapped.Add([this](Gestures::TapGesture&) { ResetView(); });
    if (twistGesture != nullptr && m_TwistChanged == 0)
    {
        auto clear = [this](Gestures::TransformGesture&) {
            if (twistEnabled)
                twistAngle = 0.0f;
        };
        m_TwistStarted = twistGesture->OnStarted.Add(clear);
        m_TwistEnded = twistGesture->OnEnded.Add(clear);
        m_TwistChanged = twistGesture->OnChanged.Add([this](Gestures::TransformGesture& gesture) { MeasureTwist(gesture); });
    }
}

// The handlers capture this, so each one added in Awake is removed here; zeroing the numbers marks
// them as gone.
void ModelTurntable::OnDestroy()
{
    if (pressArea != nullptr && m_PressHandler != 0)
        pressArea->Item().OnPress.Remove(m_PressHandler);
    if (resetTap != nullptr && m_TapHandler != 0)
        resetTap->OnTapped.Remove(m_TapHandler);
    if (twistGesture != nullptr && m_TwistChanged != 0)
    {
        twistGesture->OnStarted.Remove(m_TwistStarted);
        twistGesture->OnEnded.Remove(m_TwistEnded);
        twistGesture->OnChanged.Remove(m_TwistChanged);
    }
    m_PressHandler = m_TapHandler = m_TwistStarted = m_TwistChanged = m_TwistEnded = 0;
}

NuvroEngine::Vector2 ModelTurntable::PointerPosition() const
{
    const Vector3 pointer = NuvroEngine::Input::mousePosition();
    return NuvroEngine::Vector2{pointer.x, pointer.y};
}

// Handles presses on the press area, and only when pressAreaOnly is set; otherwise Update starts
// drags itself. Both pointers start at the same place so the first movement is measured from the
// press.
void ModelTurntable::BeginDrag()
{
    if (!pressAreaOnly)
        return;
    dragging = true;
    returning = false;
    lastPointer = currentPointer = PointerPosition();
}

// Sets a goal and leaves the turning to Settle. The pending turn is dropped, or it would resume
// once the model had arrived.
void ModelTurntable::ReturnToStart()
{
    targetRotation = initialRotation;
    pendingRotation = Quaternion::identity();
    returning = true;
    if (zoomCamera != nullptr)
        zoomCamera->ResetZoom();
}

// The flag governs taps alone; the reset key in Update calls ReturnToStart directly.
void ModelTurntable::ResetView()
{
    if (tapResetEnabled)
        ReturnToStart();
}

// Jumps to the starting rotation with no easing and leaves the zoom alone.
void ModelTurntable::ResetRotation()
{
    transform()->set_rotation(initialRotation);
    pendingRotation = Quaternion::identity();
}

// Takes the angle between the lines through the two fingers from their slopes, so the result lies
// between -90 and 90 degrees. A line going from slope 0 to slope 1 gives atan(-1), which is -45.
void ModelTurntable::MeasureTwist(const Gestures::TransformGesture& gesture)
{
    if (!twistEnabled)
        return;
    const std::vector<Gestures::Pointer>& pointers = gesture.ActivePointers();
    if (pointers.size() < 2)
        return;
    const Gestures::Pointer& first = pointers[0];
    const Gestures::Pointer& second = pointers[1];
    const float before = (first.previousPosition.y - second.previousPosition.y) / (first.previousPosition.x - second.previousPosition.x);
    const float now = (first.position.y - second.position.y) / (first.position.x - second.position.x);
    const float angle = std::atan((before - now) / (before * now + 1.0f)) * (180.0f / 3.14159265f);
    // A vertical pair has an infinite slope, which turns the quotient into NaN; that frame counts
    // as no twist.
    twistAngle = std::isnan(angle) ? 0.0f : angle;
}

// Picks one of twist, drag start, drag or release for the frame, then settles. The reset key is
// read ahead of the pop-up check, so it registers with the pop-up open, but the model turns back
// only after it closes, since Settle is not reached before.
void ModelTurntable::Update()
{
    if (NuvroEngine::Input::GetKeyDown(static_cast<NuvroEngine::KeyCode>(kResetKey)))
        ReturnToStart();
    if (InvitePopup::IsOpen())
        return;
    Ref<NuvroEngine::Transform> own = transform();
    const bool touch = NuvroEngine::Input::touchSupported();
    const int32_t touches = touch ? NuvroEngine::Input::touchCount() : 0;
    const bool twoFingers =
        (touch && touches >= 2) || (NuvroEngine::Application::isEditor() && NuvroEngine::Input::GetKey(static_cast<NuvroEngine::KeyCode>(kEditorTwistKey)));
    if (twoFingers)
    {
        if (zoomCamera != nullptr)
        {
            const Quaternion rotation = own->rotation();
            // The turn is multiplied on the right and so acts in the model's own space; the
            // inverse rotation brings the camera's view axis into that space.
            const Vector3 axis = Quaternion::op_Multiply(Quaternion::Inverse(rotation), zoomCamera->transform()->forward());
            own->set_rotation(Quaternion::op_Multiply(rotation, Quaternion::AngleAxis(-twistAngle, axis)));
        }
        // Spent or not, twist and pending turn are cleared, and dragging ends so that lifting one
        // finger does not make the model jump to the other. Returning early also holds back the
        // settle and the idle spin.
        twistAngle = 0.0f;
        pendingRotation = Quaternion::identity();
        dragging = false;
        return;
    }
    // Without touch support the mouse counts as the one finger; with it, exactly one touch is
    // needed.
    const bool oneFinger = !touch || touches == 1;
    if (oneFinger && !pressAreaOnly && NuvroEngine::Input::GetMouseButtonDown(0))
    {
        dragging = true;
        returning = false;
        lastPointer = currentPointer = PointerPosition();
    }
    else if (dragging && NuvroEngine::Input::GetMouseButton(0) && oneFinger)
    {
        currentPointer = PointerPosition();
        const float deltaX = lastPointer.x - currentPointer.x;
        const float deltaY = lastPointer.y - currentPointer.y;
        // Moving right by 50 pixels at 100 dots per inch makes deltaX -50, so yaw is -0.5 * 200 =
        // -100 degrees.
        const float yaw = ScreenInches(deltaX) * dragSpeedX;
        const float pitch = -(ScreenInches(deltaY) * dragSpeedY);
        if (zoomCamera != nullptr)
        {
            const Quaternion inverse = Quaternion::Inverse(own->rotation());
            Ref<NuvroEngine::Transform> camera = zoomCamera->transform();
            const Vector3 up = Quaternion::op_Multiply(inverse, camera->up());
            const Vector3 right = Quaternion::op_Multiply(inverse, camera->right());
            // Replaces the pending turn, so a pointer held still gives identity and stops the
            // model. Settle applies it in this same frame, and what remains at release becomes the
            // coast.
            pendingRotation = Quaternion::op_Multiply(Quaternion::AngleAxis(yaw, up), Quaternion::AngleAxis(pitch, right));
        }
        lastPointer = currentPointer;
    }
    else if (NuvroEngine::Input::GetMouseButtonUp(0))
    {
        dragging = false;
        if (!snapOrientations.empty())
        {
            returning = true;
            pendingRotation = Quaternion::identity();
            const Quaternion rotation = own->rotation();
            float best = 0.0f;
            for (size_t i = 0; i < snapOrientations.size(); ++i)
            {
                const Quaternion preset = Quaternion::Euler(snapOrientations[i]);
                const float angle = Quaternion::Angle(rotation, preset);
                // The first preset is always taken, which gives best a real value; the strict
                // comparison then lets the earlier of two equally near presets win.
                if (i == 0 || angle < best)
                {
                    best = angle;
                    targetRotation = preset;
                }
            }
        }
    }
    Settle();
}

// Returning to a goal comes before a pending turn, and that before the idle spin, so only one of
// them moves the model in a frame.
void ModelTurntable::Settle()
{
    Ref<NuvroEngine::Transform> own = transform();
    const float delta = NuvroEngine::Time::deltaTime();
    if (returning)
    {
        const Quaternion next = Quaternion::Lerp(own->rotation(), targetRotation, delta * settleSpeed);
        // Each step covers a fraction of what is left, 1/12 at speed 5 and 60 frames a second, so
        // the end is found by comparison and the exact goal is written.
        if (Quaternion::op_Equality(next, targetRotation))
        {
            own->set_rotation(targetRotation);
            returning = false;
        }
        else
            own->set_rotation(next);
    }
    else if (Quaternion::op_Inequality(pendingRotation, Quaternion::identity()))
    {
        // Applies the whole pending turn, then shrinks it towards identity, so each frame of a
        // coast turns less than the one before.
        own->set_rotation(Quaternion::op_Multiply(own->rotation(), pendingRotation));
        pendingRotation = Quaternion::Lerp(pendingRotation, Quaternion::identity(), delta * settleSpeed);
    }
    else if (autoSpin && !dragging)
    {
        Vector3 angles = own->localEulerAngles();
        angles.x += autoSpinX * delta;
        angles.y += autoSpinY * delta;
        own->set_localEulerAngles(angles);
    }
}
} // namespace Game::FrontEnd

// The strings are the names the script side knows; renaming a C++ member leaves them as they are.
// The gesture pointer and MeasurePinch are not listed and are reached from C++ only.
NUVRO_SCRIPT_CLASS(Game::FrontEnd::ViewerZoomCamera, NuvroEngine::NovaBehaviour, "Game.FrontEnd.dll", "Game.FrontEnd", "ViewerZoomCamera")
{
    using Game::FrontEnd::ViewerZoomCamera;
    c.Field("viewCamera", &ViewerZoomCamera::viewCamera);
    c.Field("target", &ViewerZoomCamera::target);
    c.Field("offset", &ViewerZoomCamera::offset);
    c.Field("eulerAngles", &ViewerZoomCamera::eulerAngles);
    c.Field("defaultDistance", &ViewerZoomCamera::defaultDistance);
    c.Field("defaultFov", &ViewerZoomCamera::defaultFov);
    c.Field("maxDistance", &ViewerZoomCamera::maxDistance);
    c.Field("minDistance", &ViewerZoomCamera::minDistance);
    c.Field("maxFov", &ViewerZoomCamera::maxFov);
    c.Field("minFov", &ViewerZoomCamera::minFov);
    c.Field("zoomSensitivity", &ViewerZoomCamera::zoomSensitivity);
    c.Field("smoothing", &ViewerZoomCamera::smoothing);
    c.Field("pinchEnabled", &ViewerZoomCamera::pinchEnabled);
    c.Field("showDebug", &ViewerZoomCamera::showDebug);
    c.Field("currentDistance", &ViewerZoomCamera::currentDistance);
    c.Field("targetDistance", &ViewerZoomCamera::targetDistance);
    c.Field("currentFov", &ViewerZoomCamera::currentFov);
    c.Field("targetFov", &ViewerZoomCamera::targetFov);
    c.Field("pinchAmount", &ViewerZoomCamera::pinchAmount);
    c.Field("initialised", &ViewerZoomCamera::initialised);
    c.Method("ctor", &ViewerZoomCamera::ctor);
    c.Method("Awake", &ViewerZoomCamera::Awake);
    c.Method("Start", &ViewerZoomCamera::Start);
    c.Method("OnEnable", &ViewerZoomCamera::OnEnable);
    c.Method("OnDestroy", &ViewerZoomCamera::OnDestroy);
    c.Method("LateUpdate", &ViewerZoomCamera::LateUpdate);
    c.Method("OnGUI", &ViewerZoomCamera::OnGUI);
    c.Method("Initialise", &ViewerZoomCamera::Initialise);
    c.Method("ResetZoom", &ViewerZoomCamera::ResetZoom);
    c.Method("get_Camera", &ViewerZoomCamera::get_Camera);
    c.Method("get_TargetDistance", &ViewerZoomCamera::get_TargetDistance);
    c.Method("set_TargetDistance", &ViewerZoomCamera::set_TargetDistance);
    c.Method("get_TargetFov", &ViewerZoomCamera::get_TargetFov);
    c.Method("set_TargetFov", &ViewerZoomCamera::set_TargetFov);
}

// The preset list, the two gesture pointers and MeasureTwist are not registered, so C++ code has
// to set or call them, as the tests do for the presets and the twist.
NUVRO_SCRIPT_CLASS(Game::FrontEnd::ModelTurntable, NuvroEngine::NovaBehaviour, "Game.FrontEnd.dll", "Game.FrontEnd", "ModelTurntable")
{
    using Game::FrontEnd::ModelTurntable;
    c.Field("dragSpeedX", &ModelTurntable::dragSpeedX);
    c.Field("dragSpeedY", &ModelTurntable::dragSpeedY);
    c.Field("settleSpeed", &ModelTurntable::settleSpeed);
    c.Field("autoSpin", &ModelTurntable::autoSpin);
    c.Field("autoSpinX", &ModelTurntable::autoSpinX);
    c.Field("autoSpinY", &ModelTurntable::autoSpinY);
    c.Field("pressAreaOnly", &ModelTurntable::pressAreaOnly);
    c.Field("pressArea", &ModelTurntable::pressArea);
    c.Field("zoomCamera", &ModelTurntable::zoomCamera);
    c.Field("twistEnabled", &ModelTurntable::twistEnabled);
    c.Field("tapResetEnabled", &ModelTurntable::tapResetEnabled);
    c.Field("initialRotation", &ModelTurntable::initialRotation);
    c.Field("dragging", &ModelTurntable::dragging);
    c.Field("lastPointer", &ModelTurntable::lastPointer);
    c.Field("currentPointer", &ModelTurntable::currentPointer);
    c.Field("targetRotation", &ModelTurntable::targetRotation);
    c.Field("pendingRotation", &ModelTurntable::pendingRotation);
    c.Field("returning", &ModelTurntable::returning);
    c.Field("twistAngle", &ModelTurntable::twistAngle);
    c.Method("ctor", &ModelTurntable::ctor);
    c.Method("Awake", &ModelTurntable::Awake);
    c.Method("OnDestroy", &ModelTurntable::OnDestroy);
    c.Method("Update", &ModelTurntable::Update);
    c.Method("BeginDrag", &ModelTurntable::BeginDrag);
    c.Method("ResetView", &ModelTurntable::ResetView);
    c.Method("ResetRotation", &ModelTurntable::ResetRotation);
}
