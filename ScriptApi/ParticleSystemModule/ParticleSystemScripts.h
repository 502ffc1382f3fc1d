#pragma once
// The script classes of the particle system: the component with its calls and the views
// of its main, emission and shape modules. A view keeps the system it was taken from; a
// view made by hand has none, and the engine refuses it. The particle record, the emit
// parameters and the gradient-or-colour value are the engine's own layouts.

#include <cstdint>

#include "Platform/ScriptRuntime/ScriptCorlib.h"
#include "Runtime/ParticleSystem/Bindings/ParticleSystemScriptValues.h"
#include "Runtime/ParticleSystem/ScriptParticle.h"
#include "ScriptApi/CoreModule/EngineObjects.h"
#include "ScriptApi/CoreModule/Renderer.h"
#include "ScriptApi/ParticleSystemModule/ParticleSystemValues.h"

namespace NuvroEngine
{
enum class ParticleSystemStopBehavior : int32_t
{
    StopEmittingAndClear = 0,
    StopEmitting = 1,
};

class ParticleSystem : public Component
{
public:
    struct MainModule
    {
        float duration() const;
        float simulationSpeed() const;
        void set_simulationSpeed(float speed);
        int32_t simulationSpace() const;
        int32_t maxParticles() const;
        void set_maxParticles(int32_t count);
        float startLifetimeMultiplier() const;
        void set_startColor(ScriptMinMaxGradient color);

        Ref<ParticleSystem> m_ParticleSystem;
    };

    struct EmissionModule
    {
        void set_enabled(bool value);
        ParticleMinMaxCurve rateOverTime() const;
        void set_rateOverTime(ParticleMinMaxCurve value);
        void set_burstCount(int32_t value);
        void SetBursts(Ref<ScriptRuntime::Array<ParticleBurst>> bursts);
        // A null array, or a size beyond it, raises before the engine's count changes.
        void SetBursts(Ref<ScriptRuntime::Array<ParticleBurst>> bursts, int32_t size);
        ParticleBurst GetBurst(int32_t index);
        static void SetBurst(ParticleSystem* system, int32_t index, ParticleBurst burst);
        static ParticleBurst GetBurst(ParticleSystem* system, int32_t index);

        Ref<ParticleSystem> m_ParticleSystem;
    };

    struct ShapeModule
    {
        Vector3 scale() const { return GetScale(m_ParticleSystem.Get()); }
        void set_scale(Vector3 value) { SetScale(m_ParticleSystem.Get(), value); }
        static Vector3 GetScale(ParticleSystem* system);
        static void SetScale(ParticleSystem* system, Vector3 value);

        Ref<ParticleSystem> m_ParticleSystem;
    };

    MainModule main();
    EmissionModule emission();
    ShapeModule shape();
    int32_t particleCount();
    void Play(bool withChildren);
    void Play() { Play(true); }
    void Stop(bool withChildren, ParticleSystemStopBehavior stopBehavior);
    void Stop(bool withChildren) { Stop(withChildren, ParticleSystemStopBehavior::StopEmitting); }
    void Stop() { Stop(true, ParticleSystemStopBehavior::StopEmitting); }
    void Clear(bool withChildren);
    void Clear() { Clear(true); }
    void Emit(int32_t count);
    void Emit(ParticleEmitParams emitParams, int32_t count);
    void Emit(ScriptParticle particle);
    // The older form: one particle with no rotation (3D), the size on every axis and the
    // random seed 5.
    void Emit(Vector3 position, Vector3 velocity, float size, float lifetime, Color32 color);
    void SetParticles(Ref<ScriptRuntime::Array<ScriptParticle>> particles, int32_t size, int32_t offset);
    void SetParticles(Ref<ScriptRuntime::Array<ScriptParticle>> particles, int32_t size) { SetParticles(std::move(particles), size, 0); }
    int32_t GetParticles(Ref<ScriptRuntime::Array<ScriptParticle>> particles, int32_t size, int32_t offset);
    int32_t GetParticles(Ref<ScriptRuntime::Array<ScriptParticle>> particles, int32_t size) { return GetParticles(std::move(particles), size, 0); }
    // The whole array (size -1).
    int32_t GetParticles(Ref<ScriptRuntime::Array<ScriptParticle>> particles) { return GetParticles(std::move(particles), -1, 0); }

    // Older properties that reach the modules without a view.
    float duration();
    float simulationSpeed();
    void set_simulationSpeed(float value);
    void set_emissionEnabled(bool value);
    void set_emissionRateOverTime(float value);
    float startLifetimeMultiplier();
    int32_t maxParticles();
    void set_maxParticles(int32_t value);
    int32_t simulationSpace();
};

class ParticleSystemRenderer : public Renderer
{
public:
    int32_t Internal_GetMeshCount();
};
} // namespace NuvroEngine
