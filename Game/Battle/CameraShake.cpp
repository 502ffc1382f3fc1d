/*
 * Moves a camera in random steps that fade out, and holds two small helpers for camera sorting and
 * lookup. Shake requests only merge their values into the component's fields; Update counts down a
 * timer and Step does the moving, decaying and stopping. Intensity and linger together decide
 * whether a shake goes on, so both must run out before Stop puts the camera back. Awake has to run
 * before the first step, because it picks the camera and seeds the private generator.
 */
#include "Game/Battle/CameraShake.h"

#include <cfloat>
#include <cmath>

#include "Game/Core/Ui/GameCamera.h"
#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "ScriptApi/CoreModule/Debug.h"
#include "ScriptApi/CoreModule/TimeAndSystemInfo.h"
#include "ScriptApi/CoreModule/Transform.h"

namespace Game::Battle
{
using NuvroEngine::Random;
using ScriptRuntime::Ref;

namespace
{
CameraShake* s_CameraShake = nullptr;

// Runs the draws on the given generator state and keeps the shared one as it was.
class OwnGeneratorScope
{
public:
    // The shared state is saved in the initialiser list, before the body overwrites it with the
    // shake's own.
    explicit OwnGeneratorScope(Random::State& own)
        : m_Own(own)
        , m_Shared(Random::state())
    {
        Random::set_state(m_Own);
    }
    ~OwnGeneratorScope()
    {
        // The advanced state must be stored before the shared one is put back; in the other order
        // the shake would take over the shared sequence.
        m_Own = Random::state();
        Random::set_state(m_Shared);
    }
    // A copy's destructor would run after the shared state is back and store that as the shake's
    // own.
    OwnGeneratorScope(const OwnGeneratorScope&) = delete;
    OwnGeneratorScope& operator=(const OwnGeneratorScope&) = delete;

private:
    Random::State& m_Own;
    Random::State m_Shared;
};

float ShakeAxisOffset(float rest, float intensity)
{
    // The offset is at least half the intensity, so a step is visible. At rest 10 and intensity 4
    // the result lies in 12 to 14 or in 6 to 8. The size is drawn before the sign, and changing
    // that order changes the sequence a seed gives.
    const float reach = Random::Range(intensity * 0.5f, intensity);
    const float sign = Random::value() > 0.5f ? 1.0f : -1.0f;
    return rest + reach * sign;
}
} // namespace

Ref<CameraShake> CameraShake::Instance()
{
    return Ref<CameraShake>(s_CameraShake);
}

void CameraShake::ResetStatics()
{
    s_CameraShake = nullptr;
}

void CameraShake::ctor()
{
    m_ShakeInterval = kDefaultInterval;
    m_Decay = kDefaultDecay;
    m_Seed = kDefaultSeed;
}

void CameraShake::Awake()
{
    s_CameraShake = this;
    if (!NuvroEngine::Object::op_Implicit(m_TargetCamera.Get()))
        m_TargetCamera = GetComponent<NuvroEngine::Camera>();
    SeedGenerator(m_Seed);
}

void CameraShake::OnDestroy()
{
    // A newer shake may have taken the place since; destroying the older one must not clear it.
    if (s_CameraShake == this)
        s_CameraShake = nullptr;
}

void CameraShake::Reset()
{
    // Unlike Awake, this replaces a camera that is already assigned.
    m_TargetCamera = GetComponent<NuvroEngine::Camera>();
}

void CameraShake::SeedGenerator(int32_t seed)
{
    // InitState works on the shared generator, so its state is set aside and put back around the
    // seeding.
    const Random::State shared = Random::state();
    Random::InitState(seed);
    m_Generator = Random::state();
    Random::set_state(shared);
}

void CameraShake::Raise(Vector3 intensity)
{
    m_ShakeActive = true;
    // fmax returns the other operand when one is NaN, so a NaN axis leaves the current intensity
    // as it is.
    m_Intensity.x = std::fmax(m_Intensity.x, std::fabs(intensity.x));
    m_Intensity.y = std::fmax(m_Intensity.y, std::fabs(intensity.y));
    m_Intensity.z = std::fmax(m_Intensity.z, std::fabs(intensity.z));
}

void CameraShake::Shake(float x, float y, float z)
{
    ShakeVector(Vector3{x, y, z});
}

void CameraShake::ShakeVector(Vector3 intensity)
{
    Raise(intensity);
    // Decay and rest are replaced even when a stronger shake is running; only the intensity is
    // merged.
    m_Decay = kDefaultDecay;
    m_RestPosition = Vector3::zero();
    NuvroEngine::Debug::Log(System::String::New(kShakeLogText));
}

void CameraShake::ShakeWith(float x, float y, float z, float decay, float restX, float restY, float restZ)
{
    ShakeVectorWith(Vector3{x, y, z}, decay, Vector3{restX, restY, restZ});
}

void CameraShake::ShakeVectorWith(Vector3 intensity, float decay, Vector3 rest)
{
    Raise(intensity);
    m_Decay = decay;
    m_RestPosition = rest;
}

void CameraShake::HoldAtLeast(float linger)
{
    m_ShakeActive = true;
    // With the default decay a linger of 1 takes about 449 steps to fall below FLT_MIN, roughly
    // nine seconds at the default interval.
    m_Linger = std::fmax(m_Linger, linger);
}

bool CameraShake::LingerSpent() const
{
    // Written as a negation so that a NaN linger counts as spent too.
    return !(m_Linger >= FLT_MIN);
}

void CameraShake::Update()
{
    // Returning before the countdown keeps the timer unchanged while idle, and leaves the camera's
    // position to others.
    if (m_Intensity.x == 0.0f && m_Intensity.y == 0.0f && m_Intensity.z == 0.0f && LingerSpent())
        return;
    m_StepTimer -= m_UseUnscaledTime ? NuvroEngine::Time::unscaledDeltaTime() : NuvroEngine::Time::deltaTime();
    if (m_StepTimer > 0.0f)
        return;
    Step();
}

void CameraShake::Step()
{
    // Sets the flag again if set_IsShaking cleared it while intensity or linger remained.
    m_ShakeActive = true;
    Vector3 position;
    {
        // The scope closes before the camera is touched, so only the six draws run on the private
        // state.
        OwnGeneratorScope own(m_Generator);
        position.x = ShakeAxisOffset(m_RestPosition.x, m_Intensity.x);
        position.y = ShakeAxisOffset(m_RestPosition.y, m_Intensity.y);
        position.z = ShakeAxisOffset(m_RestPosition.z, m_Intensity.z);
    }
    if (NuvroEngine::Object::op_Implicit(m_TargetCamera.Get()))
        m_TargetCamera->transform()->set_localPosition(position);

    // Decaying after the draws lets the first step use the full requested intensity.
    m_Intensity = m_Intensity * m_Decay;
    m_Linger *= m_Decay;
    m_RestPosition = m_RestPosition * m_Decay;

    // Adding the interval, not assigning it, carries a late frame's overshoot forward: -0.1
    // becomes -0.08 and the next frame steps at once. There is still at most one step per frame.
    if (m_Intensity.magnitude() < kStopMagnitude && LingerSpent())
        Stop();
    else
        m_StepTimer += m_ShakeInterval;
}

void CameraShake::Stop()
{
    m_StepTimer = m_ShakeInterval;
    // Exact zeros are needed here, since Update's idle test compares with 0 and a small remainder
    // would start further steps.
    m_Intensity = Vector3::zero();
    m_ShakeActive = false;
    if (NuvroEngine::Object::op_Implicit(m_TargetCamera.Get()))
        m_TargetCamera->transform()->set_localPosition(Vector3::zero());
}

void CameraSortModeSetter::Awake()
{
    if (!NuvroEngine::Object::op_Implicit(m_TargetCamera.Get()))
        m_TargetCamera = GetComponent<NuvroEngine::Camera>();
}

void CameraSortModeSetter::Start()
{
    // The mode is applied once, so changing the field after Start has no effect on the camera.
    if (NuvroEngine::Object::op_Implicit(m_TargetCamera.Get()))
        m_TargetCamera->set_transparencySortMode(m_SortMode);
}

Ref<NuvroEngine::Camera> CameraForLayers::Find(int32_t mask)
{
    return Core::GameCamera::FindCameraRendering(mask);
}
} // namespace Game::Battle

NUVRO_SCRIPT_CLASS(Game::Battle::CameraShake, NuvroEngine::NovaBehaviour, "Game.Battle.dll", "Game.Battle", "CameraShake")
{
    using Game::Battle::CameraShake;
    c.Field("ShakeInterval", &CameraShake::m_ShakeInterval);
    c.Field("Decay", &CameraShake::m_Decay);
    c.Field("TargetCamera", &CameraShake::m_TargetCamera);
    c.Field("StepTimer", &CameraShake::m_StepTimer);
    c.Field("Intensity", &CameraShake::m_Intensity);
    c.Field("Linger", &CameraShake::m_Linger);
    c.Field("ShakeActive", &CameraShake::m_ShakeActive);
    c.Field("RestPosition", &CameraShake::m_RestPosition);
    c.Field("UseUnscaledTime", &CameraShake::m_UseUnscaledTime);
    // The generator's state is not registered; Awake rebuilds it from this seed.
    c.Field("Seed", &CameraShake::m_Seed);
    c.Method("ctor", &CameraShake::ctor);
    c.Method("Awake", &CameraShake::Awake);
    c.Method("OnDestroy", &CameraShake::OnDestroy);
    c.Method("Reset", &CameraShake::Reset);
    c.Method("Update", &CameraShake::Update);
    c.Method("get_IsShaking", &CameraShake::get_IsShaking);
    c.Method("set_IsShaking", &CameraShake::set_IsShaking);
    c.Method("Shake", &CameraShake::Shake);
    c.Method("ShakeVector", &CameraShake::ShakeVector);
    c.Method("ShakeWith", &CameraShake::ShakeWith);
    c.Method("ShakeVectorWith", &CameraShake::ShakeVectorWith);
    c.Method("HoldAtLeast", &CameraShake::HoldAtLeast);
    c.Method("get_UseUnscaledTime", &CameraShake::UseUnscaledTime);
    c.Method("set_UseUnscaledTime", &CameraShake::set_UseUnscaledTime);
}

NUVRO_SCRIPT_CLASS(Game::Battle::CameraSortModeSetter, NuvroEngine::NovaBehaviour, "Game.Battle.dll", "Game.Battle", "CameraSortModeSetter")
{
    using Game::Battle::CameraSortModeSetter;
    c.Field("TargetCamera", &CameraSortModeSetter::m_TargetCamera);
    c.Field("SortMode", &CameraSortModeSetter::m_SortMode);
    c.Method("Awake", &CameraSortModeSetter::Awake);
    c.Method("Start", &CameraSortModeSetter::Start);
}

NUVRO_SCRIPT_CLASS(Game::Battle::CameraForLayers, ScriptRuntime::Object, "Game.Battle.dll", "Game.Battle", "CameraForLayers")
{
    c.Method("Find", &Game::Battle::CameraForLayers::Find);
}
