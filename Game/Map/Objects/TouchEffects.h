#pragma once
// The touches' feedback: TouchEffectSpawner puts a copy of its effect prefab under every
// touch the gesture package reports pressed, ten units in front of the main camera (it
// listens while enabled, once the package's manager is there); DriftingEffect moves its
// object along its local z at Speed units a second and destroys it once z is past 100.

#include <cstdint>
#include <vector>

#include "Platform/Gestures/Gesture.h"
#include "ScriptApi/CoreModule/GameObject.h"
#include "ScriptApi/CoreModule/NovaBehaviour.h"

namespace Game::Map
{
class TouchEffectSpawner : public NuvroEngine::NovaBehaviour
{
public:
    static constexpr float kScreenDepth = 10.0f;

    void ctor();
    void OnEnable();
    void OnDisable();
    void OnTouches(Gestures::GestureManager& sender, const std::vector<Gestures::Pointer>& touches);
    void SpawnAt(float x, float y);

    ScriptRuntime::Ref<NuvroEngine::GameObject> EffectPrefab;

private:
    // The pressed-touches handler's id on the manager it was added to (0 while none is).
    int32_t m_Handler;
    Gestures::GestureManager* m_Manager;
};

class DriftingEffect : public NuvroEngine::NovaBehaviour
{
public:
    static constexpr float kFarthestZ = 100.0f;

    void ctor();
    void Update();

    float Speed;
};
} // namespace Game::Map
