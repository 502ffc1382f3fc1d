#pragma once
// The script classes of the particle system: the component with its calls and the view
// of its main module. A view keeps the system it was taken from; a view made by hand
// has none, and every use of it raises. The particle record, the emit parameters and the
// gradient-or-colour value are the engine's own layouts.

#include <cstdint>

#include "Platform/ScriptRuntime/ScriptCorlib.h"
#include "Runtime/ParticleSystem/Bindings/ParticleSystemScriptValues.h"
#include "Runtime/ParticleSystem/ScriptParticle.h"
#include "ScriptApi/CoreModule/EngineObjects.h"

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

    MainModule main();
    int32_t particleCount();
    void Play(bool withChildren);
    void Stop(bool withChildren, ParticleSystemStopBehavior stopBehavior);
    void Clear(bool withChildren);
    void Emit(int32_t count);
    void Emit(ParticleEmitParams emitParams, int32_t count);
    void SetParticles(Ref<ScriptRuntime::Array<ScriptParticle>> particles, int32_t size, int32_t offset);
    int32_t GetParticles(Ref<ScriptRuntime::Array<ScriptParticle>> particles, int32_t size, int32_t offset);
};
} // namespace NuvroEngine
