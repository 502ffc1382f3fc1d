/*
 * Moves the particles of the listed systems towards the attractor's transform and drops those that
 * reach it. Attract adds an entry; Update counts down the entry's delay and from the next frame on
 * hands it to MoveParticles, which reads the particles, shifts them and writes back those still
 * flying. Once a flight has begun and a pass finds no listed system with particles left, Complete
 * raises the closing events and empties the list. Start has to run before the first move, because
 * it sets the target. The registrations at the end expose the fields and methods to scripts by
 * name.
 */
#include "Game/Core/Helpers/ParticleAttractor.h"

#include <algorithm>
#include <cstring>

#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "ScriptApi/CoreModule/Mathf.h"
#include "ScriptApi/CoreModule/TimeAndSystemInfo.h"
#include "ScriptApi/CoreModule/Transform.h"

namespace Game::Core
{
using NuvroEngine::Object;
using NuvroEngine::Vector3;
using ScriptRuntime::Ref;

namespace
{
// The engine's particle record keeps its position as three floats, as a script vector.
Vector3 PositionOf(const ScriptParticle& particle)
{
    // The bytes are copied because the record's position has a type of its own, and reading it
    // through a Vector3 pointer would break the aliasing rules.
    Vector3 position;
    std::memcpy(&position, &particle.position, sizeof(position));
    return position;
}

// Overwrites the position alone, so the rest of the record goes back to the system as it was read.
void SetPosition(ScriptParticle& particle, Vector3 position)
{
    std::memcpy(&particle.position, &position, sizeof(position));
}

// The simulation space value of a system that moves its particles with its transform.
constexpr int32_t kLocalSpace = 0;
} // namespace

void AttractedSystem::ctor(Ref<NuvroEngine::ParticleSystem> attracted, float startDelay)
{
    system = std::move(attracted);
    FitParticles();
    // The extra 0.01 keeps the delay above zero even for a start delay of 0. Update sets the speed
    // and isRunning only in its countdown branch, which an entry with no delay would skip.
    delay = startDelay + 0.01f;
}

bool AttractedSystem::Equals(ScriptRuntime::Object* other) const
{
    // The cast gives null for a null argument as well as for another type, so both compare as
    // unequal.
    auto* attracted = dynamic_cast<AttractedSystem*>(other);
    return attracted != nullptr && NuvroEngine::Object::op_Equality(attracted->system.Get(), system.Get());
}

void AttractedSystem::FitParticles()
{
    // A missing or destroyed system counts as a maximum of 0 and gets an empty array. A new array
    // is made only when the length differs, so calling this each frame normally allocates nothing;
    // the old records are not carried over.
    const int32_t maximum = NuvroEngine::Object::op_Implicit(system.Get()) ? std::max(0, system->main().maxParticles()) : 0;
    if (particles == nullptr || particles->Length() != maximum)
        particles = ScriptRuntime::NewArray<ScriptParticle>(maximum);
}

void ParticleAttractor::ctor()
{
    systems = ScriptRuntime::New<System::Collections::Generic::List<Ref<AttractedSystem>>>();
    startSpeed = 10.0f;
    speedGrowth = 1.1f;
}

// Entries listed before this point start again: clearing the array forces a new one even at equal
// length, and the delay is taken afresh from the current startDelay. Entries without a system are
// passed over but stay listed.
void ParticleAttractor::Start()
{
    target = transform();
    for (const Ref<AttractedSystem>& attracted : *systems)
        if (Object::op_Implicit(attracted->system.Get()))
        {
            attracted->particles = nullptr;
            attracted->FitParticles();
            attracted->delay = startDelay + 0.01f;
        }
}

void ParticleAttractor::Attract(Ref<NuvroEngine::ParticleSystem> system)
{
    // A system already listed keeps its entry, with its delay and speed as they stand.
    for (const Ref<AttractedSystem>& attracted : *systems)
        if (Object::op_Equality(attracted->system.Get(), system.Get()))
            return;
    Ref<AttractedSystem> added = ScriptRuntime::New<AttractedSystem>(std::move(system), startDelay);
    systems->Add(added);
}

int32_t ParticleAttractor::Count() const
{
    return systems->Count();
}

void ParticleAttractor::Update()
{
    bool allDone = true;
    // Goes by index and reads the count anew each time, because arrival handlers run inside
    // MoveParticles and may call Attract, which lengthens the list.
    for (int32_t i = 0; i < systems->Count(); ++i)
    {
        Ref<AttractedSystem> attracted = (*systems)[i];
        // Skipped entries leave allDone as it is, so a system whose particles have all arrived
        // does not hold up completion. The delay also stands still while a system has no
        // particles.
        if (!Object::op_Implicit(attracted->system.Get()) || attracted->system->particleCount() <= 0)
            continue;
        if (attracted->delay > 0.0f)
        {
            attracted->delay -= NuvroEngine::Time::deltaTime();
            // The frame that ends the delay only prepares the flight; the first move comes a frame
            // later.
            if (attracted->delay <= 0.0f)
            {
                attracted->travelled = 0.0f;
                attracted->speed = startSpeed;
                isRunning = true;
            }
            allDone = false;
            continue;
        }
        MoveParticles(*attracted);
        allDone = false;
    }
    // isRunning prevents completion before any flight has begun, for example with an empty list.
    // It is cleared before Complete, so handlers already see the attractor as stopped.
    if (allDone && isRunning)
    {
        isRunning = false;
        Complete();
    }
}

void ParticleAttractor::MoveParticles(AttractedSystem& attracted)
{
    Ref<NuvroEngine::ParticleSystem> system = attracted.system;
    // The system's maximum may have grown since it was listed: particles past the old
    // count would otherwise be dropped on writing back.
    attracted.FitParticles();
    const int32_t live = system->GetParticles(attracted.particles);
    // The sum is used as this frame's step, in units per frame. With speed 10 and growth 1.1 the
    // steps are 10, 21, 33.1 and 46.41, so a particle 100 away has 90, 69 and 35.9 left and
    // arrives in the fourth frame.
    attracted.travelled += attracted.speed;
    attracted.speed *= speedGrowth;
    targetPosition = target->position();
    // Particles simulated in local space have positions relative to the system's transform, so the
    // target must be brought into that space before distances are taken.
    if (system->main().simulationSpace() == kLocalSpace)
        targetPosition = system->transform()->InverseTransformPoint(targetPosition);

    ScriptRuntime::Array<ScriptParticle>& particles = *attracted.particles;
    // Closes the gaps in place: kept never passes i, so a write only hits records already read. If
    // the second of three particles arrives, records 0 and 2 end up at 0 and 1.
    int32_t kept = 0;
    for (int32_t i = 0; i < live; ++i)
    {
        ScriptParticle particle = particles[i];
        const float distance = Vector3::Distance(PositionOf(particle), targetPosition);
        // Capping at 1 stops a particle from overshooting. At distance 0 a positive step divides
        // to infinity, which the cap also turns into 1.
        const float t = NuvroEngine::Mathf::Min(1.0f, attracted.travelled / distance);
        const Vector3 moved = Vector3::Lerp(PositionOf(particle), targetPosition, t);
        if (moved == targetPosition)
        {
            // Handlers run in the middle of the loop, before SetParticles, so the system itself
            // still holds the arrived particle at this moment.
            ParticleArrived.Invoke();
            ParticleArrivedFrom.Invoke(system);
            continue;
        }
        SetPosition(particle, moved);
        particles[kept++] = particle;
    }
    system->SetParticles(attracted.particles, kept);
}

void ParticleAttractor::Complete()
{
    // Handlers are called before anything is cleared, so systems or completion handlers added from
    // within them are dropped too. The two arrival events keep their handlers.
    Completed.Invoke();
    CompletedBy.Invoke(Ref<ParticleAttractor>(this));
    Completed.Clear();
    CompletedBy.Clear();
    systems->Clear();
}

void ParticleAttractor::SetEmissionEnabled(Ref<NuvroEngine::ParticleSystem> system, bool enabled)
{
    system->emission().set_enabled(enabled);
}

float ParticleAttractor::GetEmissionRate(Ref<NuvroEngine::ParticleSystem> system)
{
    // Reads only the constant of the rate curve, the form SetEmissionRate writes.
    return system->emission().rateOverTime().constant();
}

void ParticleAttractor::SetEmissionRate(Ref<NuvroEngine::ParticleSystem> system, float rate)
{
    system->emission().set_rateOverTime(NuvroEngine::ParticleMinMaxCurve::Constant(rate));
}

// The events are not registered as fields below, so a further event needs its own line here for
// the collector to see its handlers.
void ParticleAttractor::Traverse(ScriptRuntime::Object* object, ScriptRuntime::ReferenceVisitor& visitor)
{
    auto* attractor = static_cast<ParticleAttractor*>(object);
    attractor->ParticleArrived.VisitReferences(visitor);
    attractor->Completed.VisitReferences(visitor);
    attractor->ParticleArrivedFrom.VisitReferences(visitor);
    attractor->CompletedBy.VisitReferences(visitor);
}
} // namespace Game::Core

NUVRO_SCRIPT_CLASS(Game::Core::AttractedSystem, ScriptRuntime::Object, "Game.Core.dll", "Game.Core", "AttractedSystem")
{
    using Game::Core::AttractedSystem;
    c.Field("system", &AttractedSystem::system);
    c.Field("particles", &AttractedSystem::particles);
    c.Field("speed", &AttractedSystem::speed);
    c.Field("travelled", &AttractedSystem::travelled);
    c.Field("delay", &AttractedSystem::delay);
    c.Method("ctor", &AttractedSystem::ctor);
}

NUVRO_SCRIPT_CLASS(Game::Core::ParticleAttractor, NuvroEngine::NovaBehaviour, "Game.Core.dll", "Game.Core", "ParticleAttractor")
{
    using Game::Core::ParticleAttractor;
    c.Traverse(&ParticleAttractor::Traverse);
    c.Field("systems", &ParticleAttractor::systems);
    c.Field("startSpeed", &ParticleAttractor::startSpeed);
    c.Field("speedGrowth", &ParticleAttractor::speedGrowth);
    c.Field("startDelay", &ParticleAttractor::startDelay);
    c.Field("target", &ParticleAttractor::target);
    c.Field("isRunning", &ParticleAttractor::isRunning);
    c.Field("targetPosition", &ParticleAttractor::targetPosition);
    c.Method("ctor", &ParticleAttractor::ctor);
    c.Method("Start", &ParticleAttractor::Start);
    c.Method("Update", &ParticleAttractor::Update);
    c.Method("Attract", &ParticleAttractor::Attract);
    // Exposed under a property getter's name, so scripts see Count as a property.
    c.Method("get_Count", &ParticleAttractor::Count);
    c.Method("SetEmissionEnabled", &ParticleAttractor::SetEmissionEnabled);
    c.Method("GetEmissionRate", &ParticleAttractor::GetEmissionRate);
    c.Method("SetEmissionRate", &ParticleAttractor::SetEmissionRate);
}
