// Queued emission of a procedural system: while a restarted system is simulated, its
// emissions are only counted and aged; afterwards every counted particle is placed where
// it would be now in closed form, instead of being simulated step by step.

#include <algorithm>
#include <cmath>

#include "Runtime/ParticleSystem/ParticleSystem.h"
#include "Runtime/ParticleSystem/ParticleSystemHelpers.h"
#include "Runtime/ParticleSystem/ParticleSystemModuleSet.h"
#include "Runtime/ParticleSystem/ParticleSystemParticles.h"
#include "Runtime/ParticleSystem/ParticleSystemReadOnlyState.h"
#include "Runtime/ParticleSystem/ParticleSystemState.h"
#include "Runtime/ParticleSystem/ScriptParticle.h"

namespace
{
// Sums in 64 bits although each record holds a 32-bit count, so that many records together cannot
// wrap. QueueEmission compares the sum with the particle limit, and SpawnQueuedEmissions sizes its
// arrays from it.
uint64_t QueuedTotal(const dynamic_array<ParticleSystemQueuedEmission>& queued)
{
    uint64_t total = 0;
    for (const ParticleSystemQueuedEmission& record : queued)
        total += record.totalCount;
    return total;
}
} // namespace

// Stores one step's emission as a record without creating a particle. The cap here weighs the new
// count against what is already queued; the particles already alive are taken into account later,
// in SpawnQueuedEmissions. With a ring buffer neither cap applies.
void ParticleSystem::QueueEmission(const EmissionCounts& counts, float t, float s)
{
    ParticleSystemState& state = *m_State;
    uint64_t total = counts.totalCount;
    if (m_ReadOnlyState->ringBufferMode == 0)
    {
        const uint64_t limit = static_cast<uint64_t>(std::max(m_Modules->initial.GetMaxNumParticles(), 0));
        const uint64_t queued = QueuedTotal(state.queuedEmissions);
        // With a limit of 100 and 90 queued, an emission of 30 is cut to 10. The comparison comes
        // first because the subtraction is unsigned and would wrap if more were queued than the
        // limit allows.
        total = queued < limit ? std::min(total, limit - queued) : 0;
    }
    if (total == 0)
        return;
    // The rate's particles are spread over the interval as a step's emission spreads them:
    // the newest the carried fraction of a spacing before its end, each older one a
    // spacing earlier.
    const float spacing = state.emission.emissionSpacing;
    ParticleSystemQueuedEmission record;
    record.emissionTime = t;
    // Age of the newest rate particle at the end of the interval. With s 0.02, a spacing of 0.25
    // and a carried fraction of 0.4 it is 0.02 * 0.1 = 0.002. The clamp keeps it above zero and
    // within the interval.
    record.elapsedTime = s * std::clamp(spacing * state.emission.carriedFraction, ParticleSystemHelpers::kMinimumEmissionFraction, 1.0f);
    record.spacing = s * spacing;
    record.totalCount = static_cast<uint32_t>(total);
    // When the cap cuts the total, the burst loses particles first: a rate of 8 and a burst of 4
    // cut to 10 leave 8 and 2.
    record.rateCount = std::min(counts.rateCount, record.totalCount);
    state.queuedEmissions.push_back(record);
}

// Turns the queue into particles: slots are reserved behind the existing ones, each record is
// started at its present age, the shape places the particles, and start speed and gravity are then
// applied in one step. The dead are dropped before the rotation, velocity and force modules add
// their share from birth, and sizes come last.
void ParticleSystem::SpawnQueuedEmissions()
{
    ParticleSystemState& state = *m_State;
    ParticleSystemParticles& particles = *m_Particles;
    const ParticleSystemReadOnlyState& header = *m_ReadOnlyState;
    ParticleSystemModuleSet& modules = *m_Modules;
    if (state.queuedEmissions.empty())
        return;
    const bool worldSpace = header.moveWithTransform == kSimulationSpaceWorld;
    // A procedural system's gravity modifier is constant.
    Vector3f gravity = m_Gravity * modules.initial.gravityModifier.Evaluate(0.0f, 0.0f);
    // Outside world space the particles are held in the emitter's space, so gravity must be turned
    // into that space before it is added to them.
    if (!worldSpace)
        gravity = state.transform.worldToLocal.MultiplyVector3(gravity);

    size_t total = static_cast<size_t>(QueuedTotal(state.queuedEmissions));
    const size_t oldCount = particles.GetCount();
    if (header.ringBufferMode == 0)
    {
        const size_t limit = static_cast<size_t>(std::max(modules.initial.GetMaxNumParticles(), 0));
        total = oldCount < limit ? std::min(total, limit - oldCount) : 0;
    }
    if (total == 0)
    {
        // The records are dropped even when no particle fits; otherwise a later call would emit
        // them after all.
        state.queuedEmissions.clear();
        return;
    }
    // New particles start at a multiple of four, which may leave a gap behind the old ones. With 5
    // old and 6 new, first is 8, size is 16 and the reserve is rounded up to 32.
    const size_t first = ParticleSystemHelpers::RoundUpTo4(oldCount);
    const size_t size = first + ParticleSystemHelpers::RoundUpTo4(total);
    particles.Reserve((size + 31) & ~size_t(31));
    particles.Resize(size);

    // Each queued record is two emission events, its rate's particles a spacing apart and
    // its burst's all of one age; the particles that outlive the frame are written in
    // order, with their ages and emission times.
    dynamic_array<float> ages(kMemTempJobAlloc);
    dynamic_array<float> emissionTimes(kMemTempJobAlloc);
    ages.resize_uninitialized(total);
    emissionTimes.resize_uninitialized(total);
    const Matrix4x4f frame = ParticleSystemHelpers::EmitterFrame(state.transform, worldSpace);
    size_t next = first;
    size_t left = total;
    for (const ParticleSystemQueuedEmission& queued : state.queuedEmissions)
    {
        const float normalizedTime = std::clamp(queued.emissionTime / header.lengthInSec, 0.0f, 1.0f);
        // Records are served in queue order until the total is used up: with 10 places, records of
        // 8 and 6 get 8 and 2.
        const size_t rate = std::min<size_t>(queued.rateCount, left);
        const size_t burst = std::min<size_t>(queued.totalCount - queued.rateCount, left - rate);
        const InitialEmissionEvent events[2] = {{normalizedTime, queued.elapsedTime, 0, queued.spacing, rate},
                                                {normalizedTime, queued.elapsedTime, 0, 0.0f, burst}};
        for (const InitialEmissionEvent& event : events)
        {
            const size_t from = next;
            // Returns the index behind the last particle written, which can be less than the count
            // asked for. The ages are written from the matching offset, so ages[i] belongs to
            // particle first + i.
            next = modules.initial.StartFromEmissionEvent(event, frame, particles, next, ages.data() + (next - first), state.largestParticleSize);
            std::fill(emissionTimes.data() + (from - first), emissionTimes.data() + (next - first), normalizedTime);
        }
        // Falls by the number asked for, not the number written, so a particle that has already
        // died still uses up its place.
        left -= rate + burst;
    }
    state.queuedEmissions.clear();
    // From here on total is the number of particles actually written.
    total = next - first;
    if (modules.shape.enabled && total > 0)
    {
        const Matrix4x4f emitter = worldSpace ? Matrix4x4f(state.transform.emitterRotationMatrix) : Matrix4x4f(Matrix4x4f::IdentityTag{});
        particles.Resize(first + total);
        modules.shape.EmitParticles(state.transform.shapeScale, particles, state.emission.emissionSpacing, state.emission.carriedFraction,
                                    emitter, first, true, static_cast<uint32_t>(total));
    }

    // Constant acceleration solved at age e. With direction 1, speed 5, gravity -10 and e 2, the
    // position moves by 10 - 20 = -10 and the velocity becomes 5 - 20 = -15.
    for (size_t i = 0; i < total; ++i)
    {
        const size_t index = first + i;
        const float e = ages[i];
        const float speed = modules.initial.startSpeed.Evaluate(emissionTimes[i], ParticleSystemHelpers::FirstDrawOf(particles.randomSeed[index] + ParticleSystemHelpers::kStartSpeedDrawOffset));
        for (int axis = 0; axis < 3; ++axis)
        {
            // Until this step the velocity array holds the start direction, so it is read before
            // the line below overwrites it.
            const float direction = particles.velocity[axis][index];
            particles.position[axis][index] += speed * direction * e + gravity[axis] * e * (e * 0.5f);
            particles.velocity[axis][index] = speed * direction + gravity[axis] * e;
        }
    }
    // Particles whose life has already ended are not kept.
    size_t started = total;
    size_t count = first + total;
    for (size_t i = first; i < count;)
    {
        if (particles.lifetimePercentage[i] > 100.0f)
        {
            // The last particle fills the hole. The index stays where it is, because the particle
            // moved in has not been tested yet.
            particles.CopyParticle(i, count - 1);
            --count;
            --started;
        }
        else
            ++i;
    }
    ApplyRingBufferOrder(oldCount, first, started);

    const size_t end = particles.GetCount();
    if (modules.rotation.enabled)
        modules.rotation.IntegrateFromBirth(particles, modules.initial.randomizeRotationDirection);
    if (modules.velocity.enabled)
    {
        const VelocityModule::Space space{worldSpace, state.transform.localToWorld, state.transform.worldToLocal, state.transform.particleScale};
        modules.velocity.IntegrateFromBirth(space, particles);
    }
    // A force that cannot be integrated in closed form is left out here.
    if (modules.force.enabled && modules.force.CanIntegrate())
    {
        const Matrix3x3f space = ForceModule::ComputeSpaceMatrix(worldSpace, modules.force.inWorldSpace, state.transform.localToWorld,
                                                                 state.transform.worldToLocal, state.transform.particleScale);
        modules.force.IntegrateNewParticles(particles, 0, end, space);
    }
    ComputeSizes(0, end);
}
