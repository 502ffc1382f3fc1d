/*
 * Presses and frames move three scene components, all working from a pose or distance recorded in
 * Start. The two toys add handlers to their gestures in OnEnable and drop them in OnDisable, so a
 * gesture has to be set before the toy is enabled to be heard. PressDownToy changes its transform
 * directly inside the handlers, while PressRaiseToy's handlers only flip a flag that Update eases
 * towards. The camera has no gestures: it polls the pointer each frame and rebuilds its position
 * from rotation and distance.
 */
#include "Game/Samples/Toys/PressToys.h"

#include <algorithm>
#include <cmath>

#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "ScriptApi/CoreModule/GameObject.h"
#include "ScriptApi/CoreModule/Input.h"
#include "ScriptApi/CoreModule/Material.h"
#include "ScriptApi/CoreModule/Mathf.h"
#include "ScriptApi/CoreModule/Renderer.h"
#include "ScriptApi/CoreModule/TimeAndSystemInfo.h"
#include "ScriptApi/CoreModule/Transform.h"

namespace Game::Samples
{
using NuvroEngine::Quaternion;
using NuvroEngine::Vector3;
using ScriptRuntime::Ref;

void PressDownToy::Start()
{
    restPosition = transform()->localPosition();
}

void PressDownToy::OnEnable()
{
    // A handler id of 0 means not subscribed, so a repeated enable can't add a second handler. The
    // lambda holds a bare this, which is why OnDisable has to remove it.
    if (press != nullptr && m_PressHandler == 0)
        m_PressHandler = press->OnPressed.Add([this](Gestures::PressGesture&) { OnPressed(); });
    if (release != nullptr && m_ReleaseHandler == 0)
        m_ReleaseHandler = release->OnReleased.Add([this](Gestures::ReleaseGesture&) { OnReleased(); });
    if (tap != nullptr && m_TapHandler == 0)
        m_TapHandler = tap->OnTapped.Add([this](Gestures::TapGesture&) { OnTapped(); });
}

void PressDownToy::OnDisable()
{
    if (press != nullptr && m_PressHandler != 0)
        press->OnPressed.Remove(m_PressHandler);
    if (release != nullptr && m_ReleaseHandler != 0)
        release->OnReleased.Remove(m_ReleaseHandler);
    if (tap != nullptr && m_TapHandler != 0)
        tap->OnTapped.Remove(m_TapHandler);
    // Zeroed ids let the next OnEnable subscribe again.
    m_PressHandler = m_ReleaseHandler = m_TapHandler = 0;
}

void PressDownToy::OnPressed()
{
    Ref<NuvroEngine::Transform> own = transform();
    // Measured from restPosition and not from the current position, so repeated presses don't add
    // up. With a y scale of 2 and a rest height of 1 it lands at 1 - 1.8 = -0.8.
    own->set_localPosition(restPosition - Vector3{0.0f, kSink * own->localScale().y, 0.0f});
}

void PressDownToy::OnReleased()
{
    transform()->set_localPosition(restPosition);
}

void PressDownToy::OnTapped()
{
    Ref<NuvroEngine::Material> parentMaterial = transform()->parent()->GetComponent<NuvroEngine::Renderer>()->material();
    Ref<NuvroEngine::Material> ownMaterial = GetComponent<NuvroEngine::Renderer>()->material();
    // The parent's colour is kept first, because the next line overwrites it.
    const NuvroEngine::Color parentColour = parentMaterial->color();
    parentMaterial->set_color(ownMaterial->color());
    ownMaterial->set_color(parentColour);
}

void PressRaiseToy::ctor()
{
    raiseHeight = 2.0f;
    followSpeed = 5.0f;
}

void PressRaiseToy::Start()
{
    baseHeight = transform()->localPosition().y;
}

void PressRaiseToy::OnEnable()
{
    if (press != nullptr && m_PressHandler == 0)
        m_PressHandler = press->OnPressed.Add([this](Gestures::PressGesture&) { OnPressed(); });
    if (release != nullptr && m_ReleaseHandler == 0)
        m_ReleaseHandler = release->OnReleased.Add([this](Gestures::ReleaseGesture&) { OnReleased(); });
}

void PressRaiseToy::OnDisable()
{
    if (press != nullptr && m_PressHandler != 0)
        press->OnPressed.Remove(m_PressHandler);
    if (release != nullptr && m_ReleaseHandler != 0)
        release->OnReleased.Remove(m_ReleaseHandler);
    m_PressHandler = m_ReleaseHandler = 0;
}

void PressRaiseToy::Update()
{
    Ref<NuvroEngine::Transform> own = transform();
    Vector3 position = own->localPosition();
    const float target = held ? baseHeight + raiseHeight : baseHeight;
    // The share of the remaining way covered this frame: 0.1 s at speed 5 gives 0.5, so a rise of
    // 2 starts with a step of 1. The clamp stops a frame longer than 0.2 s from overshooting.
    const float t = std::clamp(NuvroEngine::Time::deltaTime() * followSpeed, 0.0f, 1.0f);
    position.y += (target - position.y) * t;
    own->set_localPosition(position);
}

void OrbitDriftCamera::ctor()
{
    orbitSpeed = 6.0f;
    zoomSpeed = 0.8f;
    idleSpeed = 1.0f;
    driftDirection = NuvroEngine::Vector2{0.8f, 0.2f};
}

void OrbitDriftCamera::Start()
{
    distance = Vector3::Distance(transform()->position(), Vector3{0.0f, 0.0f, 0.0f});
}

void OrbitDriftCamera::Update()
{
    Ref<NuvroEngine::Transform> own = transform();
    const Vector3 angles = own->localRotation().eulerAngles();
    float x = angles.x;
    float y = angles.y;
    const float delta = NuvroEngine::Time::deltaTime();
    if (NuvroEngine::Input::GetMouseButton(0))
    {
        const float h = NuvroEngine::Input::GetAxis(System::String::New(kHorizontalAxis));
        const float v = NuvroEngine::Input::GetAxis(System::String::New(kVerticalAxis));
        const float length = std::sqrt(h * h + v * v);
        // Only the direction of the drag is kept: h = -3, v = 4 has length 5 and gives (-0.6,
        // -0.8). A pointer held still gives zero instead of a division by zero, and so no drift
        // after release.
        driftDirection = length > 1e-5f ? NuvroEngine::Vector2{h / length, -v / length} : NuvroEngine::Vector2{0.0f, 0.0f};
        x += -v * orbitSpeed;
        y += h * orbitSpeed;
    }
    else
    {
        // The noise scales the pitch only; the yaw drifts at a steady rate.
        x += delta * NuvroEngine::Mathf::PerlinNoise(NuvroEngine::Time::time(), 0.0f) * idleSpeed * driftDirection.y;
        y += delta * idleSpeed * driftDirection.x;
    }
    const Quaternion rotation = Quaternion::Euler(x, y, 0.0f);
    own->set_localRotation(rotation);
    // Stepping back by distance along the rotated z axis keeps the origin straight ahead of the
    // camera.
    own->set_position(Quaternion::op_Multiply(rotation, Vector3{0.0f, 0.0f, -distance}));
    const float scroll = NuvroEngine::Input::GetAxis(System::String::New(kScrollAxis));
    if (scroll != 0.0f)
    {
        // The step grows with the distance, and the negative divisor makes a positive scroll move
        // closer. At 20 units, a scroll of 1 for 1/60 s adds 20 / -40 * 800 / 60, about -6.67.
        distance += delta * scroll * (distance / -kFarthest) * (zoomSpeed * 1000.0f);
        distance = std::clamp(distance, kNearest, kFarthest);
        // Placed again, so that the zoom shows in this frame.
        own->set_position(Quaternion::op_Multiply(rotation, Vector3{0.0f, 0.0f, -distance}));
    }
}
} // namespace Game::Samples

// The gesture handlers are not listed here, as they are reached through the lambdas added in
// OnEnable.
NUVRO_SCRIPT_CLASS(Game::Samples::PressDownToy, NuvroEngine::NovaBehaviour, "Game.Samples.dll", "Game.Samples", "PressDownToy")
{
    using Game::Samples::PressDownToy;
    c.Field("restPosition", &PressDownToy::restPosition);
    c.Method("Start", &PressDownToy::Start);
    c.Method("OnEnable", &PressDownToy::OnEnable);
    c.Method("OnDisable", &PressDownToy::OnDisable);
}

NUVRO_SCRIPT_CLASS(Game::Samples::PressRaiseToy, NuvroEngine::NovaBehaviour, "Game.Samples.dll", "Game.Samples", "PressRaiseToy")
{
    using Game::Samples::PressRaiseToy;
    c.Field("raiseHeight", &PressRaiseToy::raiseHeight);
    c.Field("followSpeed", &PressRaiseToy::followSpeed);
    c.Field("held", &PressRaiseToy::held);
    c.Field("baseHeight", &PressRaiseToy::baseHeight);
    c.Method("ctor", &PressRaiseToy::ctor);
    c.Method("Start", &PressRaiseToy::Start);
    c.Method("OnEnable", &PressRaiseToy::OnEnable);
    c.Method("OnDisable", &PressRaiseToy::OnDisable);
    c.Method("Update", &PressRaiseToy::Update);
}

NUVRO_SCRIPT_CLASS(Game::Samples::OrbitDriftCamera, NuvroEngine::NovaBehaviour, "Game.Samples.dll", "Game.Samples", "OrbitDriftCamera")
{
    using Game::Samples::OrbitDriftCamera;
    c.Field("orbitSpeed", &OrbitDriftCamera::orbitSpeed);
    c.Field("zoomSpeed", &OrbitDriftCamera::zoomSpeed);
    c.Field("distance", &OrbitDriftCamera::distance);
    c.Field("idleSpeed", &OrbitDriftCamera::idleSpeed);
    c.Field("driftDirection", &OrbitDriftCamera::driftDirection);
    c.Method("ctor", &OrbitDriftCamera::ctor);
    c.Method("Start", &OrbitDriftCamera::Start);
    c.Method("Update", &OrbitDriftCamera::Update);
}
