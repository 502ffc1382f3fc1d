#pragma once
// Small camera components of the battle: a shake that moves its camera's local position by
// random offsets at a fixed cadence while the intensity per axis decays geometrically,
// then puts the camera back at its parent's origin; a component that gives its camera a
// transparency sort mode; and the query that finds the camera rendering a layer mask.
//
// The shake draws from a generator of its own, swapped in around its draws: its steps
// follow the device's frame rate, and drawing them from the shared generator would move
// the sequence an online battle replays on both devices out of step.

#include <cstdint>

#include "ScriptApi/CoreModule/Camera.h"
#include "ScriptApi/CoreModule/MathValueTypes.h"
#include "ScriptApi/CoreModule/NovaBehaviour.h"
#include "ScriptApi/CoreModule/Random.h"

namespace Game::Battle
{
class CameraShake : public NuvroEngine::NovaBehaviour
{
public:
    using Vector3 = NuvroEngine::Vector3;

    static constexpr float kDefaultInterval = 0.02f;
    static constexpr float kDefaultDecay = 0.823f;
    // The magnitude of the intensity below which a shake ends.
    static constexpr float kStopMagnitude = 0.001f;
    static constexpr const char* kShakeLogText = "CameraShake: shake requested";
    // The seed of the shake's own generator unless a scene sets another.
    static constexpr int32_t kDefaultSeed = 0x5eed;

    // The most recently awoken shake, or null.
    static ScriptRuntime::Ref<CameraShake> Instance();
    static void ResetStatics();

    void ctor();
    void Awake();
    void OnDestroy();
    void Reset();
    void Update();

    // Raises each axis of the intensity to the argument's absolute value when smaller,
    // with the default decay and the rest position at the origin.
    void Shake(float x, float y, float z);
    void ShakeVector(Vector3 intensity);
    void ShakeWith(float x, float y, float z, float decay, float restX, float restY, float restZ);
    void ShakeVectorWith(Vector3 intensity, float decay, Vector3 rest);
    // Keeps the shake alive while the decaying linger stays above 0.
    void HoldAtLeast(float linger);

    // Whether a shake runs.
    bool get_IsShaking() const { return m_ShakeActive; }
    void set_IsShaking(bool value) { m_ShakeActive = value; }
    bool UseUnscaledTime() const { return m_UseUnscaledTime; }
    void set_UseUnscaledTime(bool value) { m_UseUnscaledTime = value; }
    // Restarts the shake's own generator from the seed.
    void SeedGenerator(int32_t seed);

    float m_ShakeInterval;
    float m_Decay;
    ScriptRuntime::Ref<NuvroEngine::Camera> m_TargetCamera;
    float m_StepTimer;
    Vector3 m_Intensity;
    float m_Linger;
    bool m_ShakeActive;
    Vector3 m_RestPosition;
    bool m_UseUnscaledTime;
    int32_t m_Seed;

private:
    void Raise(Vector3 intensity);
    // A linger that has decayed into the subnormal range counts as spent: multiplying it
    // by the decay would settle on the smallest floats and never reach 0.
    bool LingerSpent() const;
    void Step();
    void Stop();

    NuvroEngine::Random::State m_Generator;
};

class CameraSortModeSetter : public NuvroEngine::NovaBehaviour
{
public:
    void Awake();
    void Start();

    ScriptRuntime::Ref<NuvroEngine::Camera> m_TargetCamera;
    int32_t m_SortMode;
};

class CameraForLayers : public ScriptRuntime::Object
{
public:
    // The first enabled camera in the engine's order whose culling mask shares a bit with
    // the mask, or null.
    static ScriptRuntime::Ref<NuvroEngine::Camera> Find(int32_t mask);
};
} // namespace Game::Battle
