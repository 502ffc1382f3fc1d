/*
 * Answers the particle system calls of the engine from a table of states in memory, so that code
 * under test can read and write particles, emission and transforms without a running particle
 * system. The constructor registers one handler per script call, and each handler finds its state
 * in the shared table by the address of the object it is called on. AddSystem makes the object and
 * its table entry; the test then changes the entry, and later calls see the change. The destructor
 * destroys the objects made here before it empties the tables.
 */
#include "Game/Core/Helpers/FakeParticleCalls.h"

#include <algorithm>
#include <cstring>

#include "ScriptApi/Calls/CoreModule/ComponentCalls.h"
#include "ScriptApi/Calls/ParticleSystemModule/ParticleSystemCalls.h"
#include "ScriptApi/Calls/ParticleSystemModule/ParticleSystemEmissionModuleCalls.h"
#include "ScriptApi/Calls/ParticleSystemModule/ParticleSystemMainModuleCalls.h"
#include "ScriptApi/CoreModule/FakeEngineObjects.h"
#include "ScriptApi/CoreModule/GameObject.h"
#include "ScriptApi/CoreModule/Transform.h"

namespace Game::Core
{
using NuvroEngine::Vector3;
using ScriptRuntime::Object;
using ScriptRuntime::Ref;

// The handlers capture this, so the object has to stay at its address while they are registered.
// They look states up with operator[], so a particle system that AddSystem did not make gets a
// default entry on its first call instead of failing.
FakeParticleCalls::FakeParticleCalls() : m_Fakes(std::make_unique<ScriptRuntime::FakeInternalCalls>())
{
    using ParticleArray = ScriptRuntime::Array<ScriptParticle>;
    Fake<ParticleSystemCalls::get_particleCount>(
        [this](Object* self) { return static_cast<int32_t>(m_Systems[static_cast<const NuvroEngine::ParticleSystem*>(self)].particles.size()); });
    // The two integer arguments are ignored: the copy is bounded by the array and the live
    // particles alone. With 6 particles and an array of 4 it writes 4 records and returns 4; with
    // 2 particles it writes 2 and leaves the rest of the array as it was.
    Fake<ParticleSystemCalls::GetParticles>([this](Object* self, Object* array, int32_t, int32_t) {
        const SystemState& state = m_Systems[static_cast<const NuvroEngine::ParticleSystem*>(self)];
        auto& particles = *static_cast<ParticleArray*>(array);
        const int32_t count = std::min(particles.Length(), static_cast<int32_t>(state.particles.size()));
        for (int32_t i = 0; i < count; ++i)
        {
            // Only the position is kept in the table, so every other field of the record reaches
            // the caller as zero.
            ScriptParticle record{};
            std::memcpy(&record.position, &state.particles[static_cast<size_t>(i)], sizeof(Vector3));
            particles[i] = record;
        }
        return count;
    });
    Fake<ParticleSystemCalls::SetParticles>([this](Object* self, Object* array, int32_t size, int32_t) {
        SystemState& state = m_Systems[static_cast<const NuvroEngine::ParticleSystem*>(self)];
        const auto& particles = *static_cast<ParticleArray*>(array);
        // Counted before the size is looked at, so a call that hands over no particles still
        // counts as a write.
        ++state.setCalls;
        state.particles.clear();
        // Both bounds matter: a size of 5 with an array of 3 keeps 3 particles, and a size of zero
        // or below leaves the system empty, as the old particles are already cleared.
        for (int32_t i = 0; i < size && i < particles.Length(); ++i)
        {
            Vector3 position;
            std::memcpy(&position, &particles[i].position, sizeof(Vector3));
            state.particles.push_back(position);
        }
    });
    Fake<ParticleSystemMainModuleCalls::GetMaxParticles>(
        [this](Object* self) { return m_Systems[static_cast<const NuvroEngine::ParticleSystem*>(self)].maxParticles; });
    Fake<ParticleSystemMainModuleCalls::GetSimulationSpace>(
        [this](Object* self) { return m_Systems[static_cast<const NuvroEngine::ParticleSystem*>(self)].simulationSpace; });
    Fake<ParticleSystemEmissionModuleCalls::SetEnabled>(
        [this](Object* self, bool enabled) { m_Systems[static_cast<const NuvroEngine::ParticleSystem*>(self)].emissionEnabled = enabled; });
    Fake<ParticleSystemEmissionModuleCalls::GetRateOverTime>([this](Object* self, NuvroEngine::ParticleMinMaxCurve* curve) {
        *curve = NuvroEngine::ParticleMinMaxCurve::Constant(m_Systems[static_cast<const NuvroEngine::ParticleSystem*>(self)].emissionRate);
    });
    Fake<ParticleSystemEmissionModuleCalls::SetRateOverTime>([this](Object* self, const NuvroEngine::ParticleMinMaxCurve* curve) {
        m_Systems[static_cast<const NuvroEngine::ParticleSystem*>(self)].emissionRate = curve->constant();
    });
    using RealGetTransform = Ref<Object>(Object*);
    // Looked up before the fake is registered under the same script name, so that the handler
    // holds the earlier implementation and can pass other components on to it.
    RealGetTransform* realGetTransform = ScriptRuntime::FindInternalCall<RealGetTransform>(ComponentCalls::get_transform::kScriptName);
    Fake<ComponentCalls::get_transform>([this, realGetTransform](Object* component) -> Ref<Object> {
        // Any component asks for its transform here, so the faked systems are compared as
        // plain objects: casting the component to a particle system first would be
        // undefined for every other kind.
        for (const auto& [system, state] : m_Systems)
            if (static_cast<const Object*>(system) == component)
                return state.transform;
        return realGetTransform != nullptr ? realGetTransform(component) : nullptr;
    });
}

FakeParticleCalls::~FakeParticleCalls()
{
    // The references in m_Made still hold the objects here, so they are destroyed first and
    // released afterwards.
    for (const Ref<NuvroEngine::ParticleSystem>& made : m_Made)
        NuvroEngine::DestroyFakeEngineObject(made.Get());
    m_Made.clear();
    m_Systems.clear();
}

Ref<NuvroEngine::ParticleSystem> FakeParticleCalls::AddSystem(Vector3 position)
{
    Ref<NuvroEngine::ParticleSystem> system = NuvroEngine::NewFakeEngineObject<NuvroEngine::ParticleSystem>();
    m_Made.push_back(system);
    Ref<NuvroEngine::GameObject> holder = ScriptRuntime::New<NuvroEngine::GameObject>(System::String::New("Fake particles"));
    holder->transform()->set_position(position);
    // The entry is created here with its default values, and only the transform is set. The test
    // reaches the rest through System().
    m_Systems[system.Get()].transform = holder->transform();
    return system;
}
} // namespace Game::Core
