/*
 * Zooms a camera towards and away from a pivot by pinching. The gesture's handlers only write
 * pinchDelta; Update turns it into new targets, clamps and eases them, places the object and
 * clears the delta again. Start and OnEnable both lead to Initialise, whose flag lets only the
 * first call through, and Update does nothing until that has happened. The registration at the end
 * exposes the fields and methods to the script runtime by name.
 */
#include "Game/Map/Camera/PinchZoomCamera.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "Game/Toolkits/Gestures/GestureHost.h"
#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "ScriptApi/CoreModule/GameObject.h"
#include "ScriptApi/CoreModule/Mathf.h"
#include "ScriptApi/CoreModule/Screen.h"
#include "ScriptApi/CoreModule/TimeAndSystemInfo.h"
#include "ScriptApi/IMGUIModule/GUI.h"

namespace Game::Map
{
using NuvroEngine::Vector3;
using ScriptRuntime::Ref;

// Current and target values start equal, and both lie inside their bounds (3 in 0.6 to 20, 60 in
// 50 to 70), so nothing moves until a pinch or a setter changes a target.
void PinchZoomCamera::ctor()
{
    initialDistance = 3.0f;
    initialFieldOfView = 60.0f;
    maxDistance = 20.0f;
    minDistance = 0.6f;
    maxFieldOfView = 70.0f;
    minFieldOfView = 50.0f;
    sensitivity = 40;
    smoothing = 5.0f;
    distance = targetDistance = initialDistance;
    fieldOfView = targetFieldOfView = initialFieldOfView;
}

void PinchZoomCamera::Start()
{
    Initialise();
}

void PinchZoomCamera::OnEnable()
{
    Initialise();
}

void PinchZoomCamera::Initialise()
{
    if (initialised)
        return;
    camera = NuvroEngine::Camera::main();
    if (pivot == nullptr)
        pivot = ScriptRuntime::New<NuvroEngine::GameObject>(System::String::New(kPivotName))->transform();
    // Copied again although ctor did the same, because the initial values may have been changed
    // since then.
    distance = targetDistance = initialDistance;
    fieldOfView = targetFieldOfView = initialFieldOfView;
    // A pivot that was given is moved as well, not just a new one. An object at the origin facing
    // along z with distance 3 puts it at (0, 0, 3).
    pivot->set_position(transform()->position() + transform()->forward() * distance);
    if (camera != nullptr)
        camera->set_fieldOfView(fieldOfView);
    m_Pinch = std::make_unique<Gestures::TransformGesture>(TouchGestures::GestureHost::Manager(), 2);
    // The handlers capture this, so the gesture must not outlive the behaviour. Clearing the delta
    // at both ends of a pinch drops any change that Update has not used yet.
    m_Pinch->OnStarted.Add([this](Gestures::TransformGesture&) { pinchDelta = 0.0f; });
    m_Pinch->OnChanged.Add([this](Gestures::TransformGesture& gesture) { OnPinchChanged(gesture); });
    m_Pinch->OnEnded.Add([this](Gestures::TransformGesture&) { pinchDelta = 0.0f; });
    initialised = true;
}

void PinchZoomCamera::OnDestroy()
{
    // The gesture goes with its handlers, before the behaviour they call.
    m_Pinch.reset();
}

// Stores the change in finger distance since the previous pointer positions, positive when the
// fingers spread. At 100 dots per inch, going from 102 to 112 pixels apart gives 0.1. The value is
// assigned and not summed, so of several changes before one Update the last one counts.
void PinchZoomCamera::OnPinchChanged(const Gestures::TransformGesture& gesture)
{
    const std::vector<Gestures::Pointer>& pointers = gesture.ActivePointers();
    if (pointers.size() < 2)
        return;
    const float now = Gestures::Distance(pointers[0].position, pointers[1].position);
    const float before = Gestures::Distance(pointers[0].previousPosition, pointers[1].previousPosition);
    pinchDelta = (now - before) / NuvroEngine::Screen::dpi();
}

void PinchZoomCamera::Update()
{
    if (!initialised)
        return;
    const float deltaTime = NuvroEngine::Time::deltaTime();
    // A delta of 0.1 in a frame of 0.02 s at sensitivity 40 gives a step of 0.08, which takes 3 to
    // 2.76 and 60 to 55.2.
    const float step = pinchDelta * deltaTime * static_cast<float>(sensitivity);
    // The absolute value leaves the direction to the pinch alone, even if a setter stored a
    // negative target.
    targetDistance -= step * std::fabs(targetDistance);
    targetFieldOfView -= step * std::fabs(targetFieldOfView);
    // The setters store their value unchecked, so this clamp and the one for the distance also
    // bound what they wrote. std::clamp requires that the minimum is not above the maximum, which
    // whoever changes those fields must keep.
    targetFieldOfView = std::clamp(targetFieldOfView, minFieldOfView, maxFieldOfView);
    // Easing starts from the camera's actual value, so a change made elsewhere is carried on from;
    // without a camera the component's own last value is used.
    const float current = camera != nullptr ? camera->fieldOfView() : fieldOfView;
    fieldOfView = NuvroEngine::Mathf::Lerp(current, targetFieldOfView, deltaTime * smoothing);
    targetDistance = std::clamp(targetDistance, minDistance, maxDistance);
    distance = NuvroEngine::Mathf::Lerp(distance, targetDistance, deltaTime * smoothing);
    Ref<NuvroEngine::Transform> place = transform();
    // The offset is added after the rotation, so it is in world axes and does not turn with the
    // object. With no offset the object stands the distance behind the pivot along its own forward
    // direction, and turning it makes it circle the pivot.
    const Vector3 back = NuvroEngine::Quaternion::op_Multiply(place->rotation(), Vector3::forward() * distance) + offset;
    place->set_position(pivot->position() - back);
    if (camera != nullptr)
        camera->set_fieldOfView(fieldOfView);
    // Without this, fingers that rest on the screen would go on zooming with the last change.
    pinchDelta = 0.0f;
}

void PinchZoomCamera::OnGUI()
{
    NuvroEngine::GUI::Label(NuvroEngine::Rect{5.0f, 0.0f, 100.0f, 20.0f}, System::String::New(kDistanceLabel + LabelValue(distance)));
    NuvroEngine::GUI::Label(NuvroEngine::Rect{5.0f, 20.0f, 100.0f, 20.0f}, System::String::New(kFieldOfViewLabel + LabelValue(fieldOfView)));
}

std::string PinchZoomCamera::LabelValue(float value)
{
    // Floored before formatting because "%.2f" alone rounds to nearest: 2.999 becomes 299 and then
    // 2.99, where the format would print 3.00.
    const double floored = std::floor(static_cast<double>(value) * 100.0) / 100.0;
    char text[32];
    std::snprintf(text, sizeof text, "%.2f", floored);
    return text;
}
} // namespace Game::Map

// The strings are the names the runtime knows the members by, so renaming a C++ member must leave
// its string alone. The gesture and the two private methods are not exposed.
NUVRO_SCRIPT_CLASS(Game::Map::PinchZoomCamera, NuvroEngine::NovaBehaviour, "Game.Map.dll", "Game.Map", "PinchZoomCamera")
{
    using Game::Map::PinchZoomCamera;
    c.Field("pivot", &PinchZoomCamera::pivot);
    c.Field("offset", &PinchZoomCamera::offset);
    c.Field("initialDistance", &PinchZoomCamera::initialDistance);
    c.Field("initialFieldOfView", &PinchZoomCamera::initialFieldOfView);
    c.Field("maxDistance", &PinchZoomCamera::maxDistance);
    c.Field("minDistance", &PinchZoomCamera::minDistance);
    c.Field("maxFieldOfView", &PinchZoomCamera::maxFieldOfView);
    c.Field("minFieldOfView", &PinchZoomCamera::minFieldOfView);
    c.Field("sensitivity", &PinchZoomCamera::sensitivity);
    c.Field("smoothing", &PinchZoomCamera::smoothing);
    c.Field("camera", &PinchZoomCamera::camera);
    c.Field("distance", &PinchZoomCamera::distance);
    c.Field("targetDistance", &PinchZoomCamera::targetDistance);
    c.Field("fieldOfView", &PinchZoomCamera::fieldOfView);
    c.Field("targetFieldOfView", &PinchZoomCamera::targetFieldOfView);
    c.Field("pinchDelta", &PinchZoomCamera::pinchDelta);
    c.Field("initialised", &PinchZoomCamera::initialised);
    c.Method("ctor", &PinchZoomCamera::ctor);
    c.Method("Start", &PinchZoomCamera::Start);
    c.Method("OnEnable", &PinchZoomCamera::OnEnable);
    c.Method("OnDestroy", &PinchZoomCamera::OnDestroy);
    c.Method("Update", &PinchZoomCamera::Update);
    c.Method("OnGUI", &PinchZoomCamera::OnGUI);
    c.Method("get_TargetDistance", &PinchZoomCamera::get_TargetDistance);
    c.Method("set_TargetDistance", &PinchZoomCamera::set_TargetDistance);
    c.Method("get_TargetFieldOfView", &PinchZoomCamera::get_TargetFieldOfView);
    c.Method("set_TargetFieldOfView", &PinchZoomCamera::set_TargetFieldOfView);
}
