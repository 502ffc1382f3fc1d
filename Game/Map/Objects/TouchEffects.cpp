/*
 * Places an effect in the world wherever a pointer is pressed, and moves drifting effects until
 * they are far enough away to be destroyed. While enabled, the spawner listens to the gesture
 * manager and hands each press to SpawnAt. A drifting effect runs on its own Update and shares no
 * state with the spawner.
 */
#include "Game/Map/Objects/TouchEffects.h"

#include "Game/Toolkits/Gestures/GestureHost.h"
#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "ScriptApi/CoreModule/Camera.h"
#include "ScriptApi/CoreModule/TimeAndSystemInfo.h"
#include "ScriptApi/CoreModule/Transform.h"

namespace Game::Map
{
using ScriptRuntime::Ref;

void TouchEffectSpawner::ctor()
{
    m_Handler = 0;
    m_Manager = nullptr;
}

void TouchEffectSpawner::OnEnable()
{
    Gestures::GestureManager* manager = TouchGestures::GestureHost::ExistingManager();
    // Without a manager nothing is subscribed until the next enable; a non-zero id means the
    // handler is already in place.
    if (manager == nullptr || m_Handler != 0)
        return;
    m_Manager = manager;
    m_Handler = manager->OnPointersPressed.Add([this](Gestures::GestureManager& sender, const std::vector<Gestures::Pointer>& touches) { OnTouches(sender, touches); });
}

void TouchEffectSpawner::OnDisable()
{
    // A manager dropped since (the script runtime restarted) took its handlers with it.
    if (m_Handler != 0 && m_Manager != nullptr && m_Manager == TouchGestures::GestureHost::ExistingManager())
        m_Manager->OnPointersPressed.Remove(m_Handler);
    // Cleared whether or not a handler was removed, so the next enable can subscribe to the
    // manager of that time.
    m_Handler = 0;
    m_Manager = nullptr;
}

void TouchEffectSpawner::OnTouches(Gestures::GestureManager&, const std::vector<Gestures::Pointer>& touches)
{
    // Pointers pressed in the same event get an effect each.
    for (const Gestures::Pointer& touch : touches)
        SpawnAt(touch.position.x, touch.position.y);
}

void TouchEffectSpawner::SpawnAt(float x, float y)
{
    Ref<NuvroEngine::Camera> camera = NuvroEngine::Camera::main();
    // Checked before the copy is made, so a missing camera leaves no unplaced effect behind.
    if (EffectPrefab == nullptr || camera == nullptr)
        return;
    Ref<NuvroEngine::GameObject> effect = NuvroEngine::Object::Instantiate(EffectPrefab);
    // The z given here is the depth in front of the camera at which the screen point is turned
    // into a world place.
    effect->transform()->set_position(camera->ScreenToWorldPoint(NuvroEngine::Vector3{x, y, kScreenDepth}));
}

void DriftingEffect::ctor()
{
    Speed = 1.0f;
}

void DriftingEffect::Update()
{
    Ref<NuvroEngine::Transform> place = transform();
    NuvroEngine::Vector3 at = place->localPosition();
    // Scaled by the frame time, so Speed is in units per second: at 1, a frame of 0.05 seconds
    // moves it 0.05.
    at.z += Speed * NuvroEngine::Time::deltaTime();
    place->set_localPosition(at);
    // The limit itself is still allowed. Only a positive Speed carries the effect towards it.
    if (at.z > kFarthestZ)
        NuvroEngine::Object::Destroy(gameObject().Get());
}
} // namespace Game::Map

NUVRO_SCRIPT_CLASS(Game::Map::TouchEffectSpawner, NuvroEngine::NovaBehaviour, "Game.Map.dll", "Game.Map", "TouchEffectSpawner")
{
    using Game::Map::TouchEffectSpawner;
    c.Field("EffectPrefab", &TouchEffectSpawner::EffectPrefab);
    c.Method("ctor", &TouchEffectSpawner::ctor);
    c.Method("OnEnable", &TouchEffectSpawner::OnEnable);
    c.Method("OnDisable", &TouchEffectSpawner::OnDisable);
    c.Method("SpawnAt", &TouchEffectSpawner::SpawnAt);
}

NUVRO_SCRIPT_CLASS(Game::Map::DriftingEffect, NuvroEngine::NovaBehaviour, "Game.Map.dll", "Game.Map", "DriftingEffect")
{
    using Game::Map::DriftingEffect;
    c.Field("Speed", &DriftingEffect::Speed);
    c.Method("ctor", &DriftingEffect::ctor);
    c.Method("Update", &DriftingEffect::Update);
}
