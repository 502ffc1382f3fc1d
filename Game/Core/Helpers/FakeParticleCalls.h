#pragma once
// Test support: the engine's particle system calls the attractor and the emission
// helpers make, as fakes over a table of systems the test fills in. A system is a fake
// engine object with a transform of a real game object, a simulation space, a maximum
// particle count and its live particles (positions only); GetParticles copies them out
// (up to the array's length, as the engine does) and SetParticles takes the given count
// back. Emission keeps its enabled flag and its rate.

#include <map>
#include <memory>
#include <vector>

#include "Platform/ScriptRuntime/FakeInternalCalls.h"
#include "ScriptApi/ParticleSystemModule/ParticleSystemScripts.h"

namespace Game::Core
{
class FakeParticleCalls
{
public:
    struct SystemState
    {
        int32_t simulationSpace = 1;
        int32_t maxParticles = 1000;
        std::vector<NuvroEngine::Vector3> particles;
        bool emissionEnabled = true;
        float emissionRate = 10.0f;
        ScriptRuntime::Ref<NuvroEngine::Transform> transform;
        int setCalls = 0;
    };

    // Registers the fakes (after the runtime and the engine's own calls).
    FakeParticleCalls();
    ~FakeParticleCalls();
    FakeParticleCalls(const FakeParticleCalls&) = delete;
    FakeParticleCalls& operator=(const FakeParticleCalls&) = delete;

    // A system on a new game object at the position.
    ScriptRuntime::Ref<NuvroEngine::ParticleSystem> AddSystem(NuvroEngine::Vector3 position);
    SystemState& System(const NuvroEngine::ParticleSystem* system) { return m_Systems[system]; }

private:
    template<typename Call, typename Handler>
    ScriptRuntime::FakeInternalCalls::Options Fake(Handler&& handler)
    {
        return m_Fakes->Add<typename Call::Signature>(Call::kScriptName, std::forward<Handler>(handler));
    }

    std::unique_ptr<ScriptRuntime::FakeInternalCalls> m_Fakes;
    std::map<const NuvroEngine::ParticleSystem*, SystemState> m_Systems;
    std::vector<ScriptRuntime::Ref<NuvroEngine::ParticleSystem>> m_Made;
};
} // namespace Game::Core
