#pragma once
// Pulls the live particles of registered particle systems towards the attractor's own
// position, frame by frame and faster and faster, removes each particle that arrives and
// tells listeners of every arrival and of the end of the whole flight. A registration lasts
// until the flight completes; the completion also drops the completion handlers.

#include <cstdint>

#include "Platform/ScriptRuntime/ScriptCollections.h"
#include "Platform/ScriptRuntime/ScriptDelegate.h"
#include "ScriptApi/CoreModule/NovaBehaviour.h"
#include "ScriptApi/ParticleSystemModule/ParticleSystemScripts.h"

namespace Game::Core
{
class AttractedSystem : public ScriptRuntime::Object
{
public:
    // The delay is the attractor's start delay; the system waits 0.01 s more.
    void ctor(ScriptRuntime::Ref<NuvroEngine::ParticleSystem> attracted, float startDelay);
    // Same system (engine object equality).
    bool Equals(ScriptRuntime::Object* other) const;
    // Particle records for the system's current maximum, made anew when it changed.
    void FitParticles();

    ScriptRuntime::Ref<NuvroEngine::ParticleSystem> system;
    // The live particles of the frame; those still flying are gathered at its front.
    ScriptRuntime::Ref<ScriptRuntime::Array<ScriptParticle>> particles;
    float speed;
    float travelled;
    float delay;
};

class ParticleAttractor : public NuvroEngine::NovaBehaviour
{
public:
    using SystemHandler = ScriptRuntime::Delegate<void(ScriptRuntime::Ref<NuvroEngine::ParticleSystem>)>;
    using AttractorHandler = ScriptRuntime::Delegate<void(ScriptRuntime::Ref<ParticleAttractor>)>;
    using PlainHandler = ScriptRuntime::Delegate<void()>;

    void ctor();
    void Start();
    void Update();
    // Lists the system unless it is listed already.
    void Attract(ScriptRuntime::Ref<NuvroEngine::ParticleSystem> system);
    int32_t Count() const;

    void add_ParticleArrived(const PlainHandler& handler) { ParticleArrived.Add(handler); }
    void remove_ParticleArrived(const PlainHandler& handler) { ParticleArrived.Remove(handler); }
    void add_Completed(const PlainHandler& handler) { Completed.Add(handler); }
    void remove_Completed(const PlainHandler& handler) { Completed.Remove(handler); }
    void add_ParticleArrivedFrom(const SystemHandler& handler) { ParticleArrivedFrom.Add(handler); }
    void remove_ParticleArrivedFrom(const SystemHandler& handler) { ParticleArrivedFrom.Remove(handler); }
    void add_CompletedBy(const AttractorHandler& handler) { CompletedBy.Add(handler); }
    void remove_CompletedBy(const AttractorHandler& handler) { CompletedBy.Remove(handler); }

    static void SetEmissionEnabled(ScriptRuntime::Ref<NuvroEngine::ParticleSystem> system, bool enabled);
    static float GetEmissionRate(ScriptRuntime::Ref<NuvroEngine::ParticleSystem> system);
    static void SetEmissionRate(ScriptRuntime::Ref<NuvroEngine::ParticleSystem> system, float rate);
    // Shows the collector the events' handlers.
    static void Traverse(ScriptRuntime::Object* object, ScriptRuntime::ReferenceVisitor& visitor);

    ScriptRuntime::Event<> ParticleArrived;
    ScriptRuntime::Event<> Completed;
    ScriptRuntime::Event<ScriptRuntime::Ref<NuvroEngine::ParticleSystem>> ParticleArrivedFrom;
    ScriptRuntime::Event<ScriptRuntime::Ref<ParticleAttractor>> CompletedBy;
    ScriptRuntime::Ref<System::Collections::Generic::List<ScriptRuntime::Ref<AttractedSystem>>> systems;
    float startSpeed;
    float speedGrowth;
    float startDelay;
    ScriptRuntime::Ref<NuvroEngine::Transform> target;
    bool isRunning;
    NuvroEngine::Vector3 targetPosition;

private:
    void MoveParticles(AttractedSystem& attracted);
    void Complete();
};
} // namespace Game::Core
