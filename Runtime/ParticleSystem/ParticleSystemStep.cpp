// The simulation of one particle system on its update job: the frame's time cut into
// sub-steps, the module steps in their fixed order, ageing, movement and death, emission
// of new particles with their start values, and the ring-buffer order of a system whose
// particles outnumber its limit.

#include <algorithm>
#include <cmath>

#include "Runtime/Math/Quaternion.h"
#include "Runtime/ParticleSystem/ParticleSystem.h"
#include "Runtime/ParticleSystem/ParticleSystemHelpers.h"
#include "Runtime/ParticleSystem/ParticleSystemModuleSet.h"
#include "Runtime/ParticleSystem/ParticleSystemParticles.h"
#include "Runtime/ParticleSystem/ParticleSystemReadOnlyState.h"
#include "Runtime/ParticleSystem/ParticleSystemRenderer.h"
#include "Runtime/ParticleSystem/ParticleSystemState.h"
#include "Runtime/ParticleSystem/ParticleSystemUpdate.h"
#include "Runtime/ParticleSystem/PolynomialCurve.h"
#include "Runtime/ParticleSystem/ScriptParticle.h"

namespace
{
// Percentages particles age to: just above 100 marks the dead, just below it keeps the
// particles of a paused ring buffer alive.
constexpr float kRingPauseCap = 99.99999f;
// Added to a particle's seed before the sub-emitter probability draw, so the answer is tied to the
// particle and comes out the same each time it is asked.
constexpr uint32_t kSubEmitterDrawOffset = 1520730008u;

} // namespace

using ParticleSystemHelpers::FirstDrawOf;
using ParticleSystemHelpers::kMinimumEmissionFraction;
using ParticleSystemHelpers::RoundUpTo4;

// Fixed mode steps by the given length. Otherwise a frame longer than the maximum is cut into
// equal pieces instead of full steps plus a short rest: dt 0.05 with a maximum of 0.03 gives
// ceil(1.67) = 2 pieces of 0.025. A maximum of 0 or less turns the cutting off.
float ParticleSystemStepping::TimeStep(bool fixed, float dt, float fixedStep, float maximumStep)
{
    if (fixed)
        return fixedStep;
    if (maximumStep > 0.0f && dt > maximumStep)
        return dt / std::ceil(dt / maximumStep);
    return dt;
}

// Picks the next sub-step from the time still to simulate. A long backlog is worked off in coarse
// steps, and a coarse step once taken is kept while more than 5 seconds remain. With 12 seconds
// left, a step of 0.02 and a duration of 5, the steps are 1.0 down to 5 seconds left, then 0.02.
float ParticleSystemStepping::SubStepLength(float accumulated, float previous, float step, float duration)
{
    if (accumulated > 10.0f)
        return previous > 1.0f ? previous : std::min(duration, 1.0f);
    if (accumulated > 5.0f)
        return previous > 0.2f ? previous : std::min(duration, 0.2f);
    // In variable mode the last sub-step takes just what is left. In fixed mode the loop in
    // StepThrough runs only while at least one whole step remains, so this yields the step itself.
    return std::min(accumulated, step);
}

// Splits the frame's rays over n systems in two passes: an equal share capped by what each can
// use, then the leftovers in array order. Budget 10 with counts 2, 8, 5 has a share of 3 and gives
// 2, 3, 3; the remaining 2 go to the second system, ending at 2, 5, 3. No system gets more than
// its count.
void ParticleSystemStepping::ShareRaycastBudget(int32_t budget, const int32_t* counts, int32_t* rays, size_t n)
{
    if (n == 0)
        return;
    const int32_t share = std::max(budget, 0) / static_cast<int32_t>(n);
    // A negative budget counts as 0, so every system gets no rays, provided the counts are not
    // negative.
    int32_t remaining = std::max(budget, 0);
    for (size_t i = 0; i < n; ++i)
    {
        rays[i] = std::min(share, counts[i]);
        remaining = std::max(remaining - rays[i], 0);
    }
    // With more systems than rays the equal share is 0, and this pass alone hands out the budget,
    // first come first served.
    for (size_t i = 0; i < n; ++i)
    {
        const int32_t extra = std::min(counts[i] - rays[i], remaining);
        rays[i] += extra;
        remaining -= extra;
    }
}

// Says whether this tick may issue collision queries. At quality 2 the interval is 4, so four
// ticks pass without queries and the fifth has them; at other qualities each tick that wants
// queries gets them.
bool ParticleSystemStepping::CollisionQueryTimer::Tick(int32_t currentQuality, bool wantsQueries)
{
    // A change of quality restarts the countdown, so the wait that was running under the old
    // interval is dropped.
    if (currentQuality != quality)
    {
        interval = currentQuality == 2 ? 4 : 0;
        countdown = interval;
        quality = currentQuality;
    }
    const bool queries = wantsQueries && countdown == 0;
    // The countdown moves on whether or not queries were wanted. A tick that reaches 0 without
    // wanting them uses up its turn and the full interval begins again.
    countdown = countdown != 0 ? countdown - 1 : interval;
    return queries;
}

// The draw depends on the particle's seed alone, so all records tested for one parent share it: if
// a record with probability 0.3 fires, one with 0.5 fires too. Birth emission relies on this,
// since it asks again in each step and must get the same answer.
bool ParticleSystemStepping::SubEmitterFires(uint32_t particleSeed, float probability)
{
    // Without this test a draw of exactly 0 would pass the comparison below and fire a sub-emitter
    // whose probability is 0.
    if (probability == 0.0f)
        return false;
    return probability >= FirstDrawOf(particleSeed + kSubEmitterDrawOffset);
}

// Runs one frame of one system: emitter velocity first, then emission over distance once for the
// whole frame, then the sub-steps, the queued particles and last the bounds. The velocity has to
// be ready before anything is emitted, because both the distance count and the start positions use
// it.
void ParticleSystem::UpdateSystem(ParticleSystemUpdateData& data, int flags, int32_t rayBudget)
{
    ParticleSystem& system = *data.system;
    ParticleSystemState& state = *system.m_State;
    const ParticleSystemReadOnlyState& header = *system.m_ReadOnlyState;
    ParticleSystemTransformData& transform = state.transform;

    // Rounds the rays up to a multiple of 4, so 5 becomes 8 and a negative budget becomes 0. The
    // query budget is filled here once per frame, and the sub-steps draw on it together.
    state.rayBudget = (std::max(rayBudget, 0) + 3) & ~3;
    state.collisionQueryBudget = state.rayBudget;
    // The module steps and sub-emitter code find the job's data through this pointer and take null
    // to mean that no update is running. It must be cleared again on the way out.
    system.m_RunningUpdate = &data;
    // On the first update there is no earlier position to compare with. Setting it to the current
    // one makes the displacement zero, so a system does not start with a velocity measured from
    // the origin.
    if (state.firstUpdate)
    {
        transform.previousEmitterPosition = transform.emitterPosition;
        state.firstUpdate = false;
    }
    const float dt = data.deltaTime;
    // For a frame this short the division would give huge or undefined velocities, so the velocity
    // of the previous update stays in place.
    if (dt > 0.0001f)
    {
        Vector3f velocity = (transform.emitterPosition - transform.previousEmitterPosition) / dt;
        // With a rigidbody, only the movement beyond the body's own displacement is turned into a
        // velocity here, and the body's reported velocity is added. If the emitter moved exactly
        // with its body, the result is the body's velocity.
        if (transform.usesRigidbody)
            velocity = ((transform.emitterPosition - transform.previousEmitterPosition) -
                        (transform.rigidbodyPosition - transform.rigidbodyPreviousPosition)) / dt +
                       transform.rigidbodyVelocity;
        transform.emitterVelocity = velocity;
    }
    system.m_Particles->collisionEvents.clear();

    // A negative simulation speed counts as 0. The velocity above uses the unscaled dt, which is
    // why StartParticles divides by the speed again when it works out where the emitter was.
    const float scaledDt = dt * std::max(header.simulationSpeed, 0.0f);
    const bool fixed = (flags & kParticleUpdateFixedStep) != 0;
    const float step = ParticleSystemStepping::TimeStep(fixed, scaledDt, data.fixedStep, data.maximumStep);
    // In variable mode a paused or zero-length frame ends here: nothing is emitted, aged or moved,
    // and the bounds stay as they were.
    if (step >= 0.00001f)
    {
        state.accumulatedTime += scaledDt;
        const EmissionModule& emission = system.m_Modules->emission;
        if (!state.stoppedEmitting && emission.enabled && emission.GetData().rateOverDistance.GetScalar() > 0.0f)
        {
            const float duration = header.lengthInSec;
            float t = state.currentTime + state.accumulatedTime;
            t = header.looping ? std::fmod(t, duration) : std::min(t, duration);
            const uint32_t count = EmissionModule::EmitOverDistance(state.emission, emission.GetData(), transform.emitterVelocity, t,
                                                                    scaledDt, duration);
            // No sub-step has run yet, so the whole backlog still lies ahead. EmitIntoSubEmitter
            // reads this to work out how far particles of a sub-emitter must catch up.
            system.m_TimeAfterStep = state.accumulatedTime;
            system.EmitForStep(count, count, t, scaledDt, 0.0f);
        }
        const bool queue = (flags & kParticleUpdateQueueEmission) != 0;
        system.StepThrough(data, step, fixed, queue);
        // Queued particles are spawned after the loop, when their elapsed time covers all the
        // sub-steps, and before the bounds are computed.
        if (queue)
            system.SpawnQueuedEmissions();
        system.UpdateBounds();
    }
    system.m_RunningUpdate = nullptr;
}

// Works off the accumulated time. Each sub-step advances the clock, simulates the particles that
// exist and only then emits new ones, so a new particle is not simulated twice for the step it is
// born in. With queueing on, particles are counted and aged but not simulated.
void ParticleSystem::StepThrough(const ParticleSystemUpdateData& data, float step, bool fixed, bool queue)
{
    ParticleSystemState& state = *m_State;
    const ParticleSystemReadOnlyState& header = *m_ReadOnlyState;
    const float duration = header.lengthInSec;
    // Fixed mode leaves a remainder shorter than a step for the next frame: 0.05 seconds at a step
    // of 0.02 gives two steps and keeps 0.01. Variable mode uses up all but a rounding remnant.
    const float smallest = fixed ? step : 0.000001f;
    float previous = step;
    while (state.accumulatedTime >= smallest)
    {
        const float a = state.accumulatedTime;
        const float d = ParticleSystemStepping::SubStepLength(a, previous, step, duration);
        previous = d;
        const float timeBefore = state.currentTime;
        // The simulated time left after this sub-step, set before any particle can die, collide or
        // be born and so trigger a sub-emitter.
        m_TimeAfterStep = a - d;

        // The clock stands still until the start delay runs out, and then gets only the rest of
        // the step: a delay of 0.03 in a step of 0.05 moves it by 0.02.
        if (state.startDelayRemaining < d)
        {
            state.currentTime += d - state.startDelayRemaining;
            if (!header.looping)
                state.currentTime = std::min(state.currentTime, duration);
            else if (state.currentTime > duration)
            {
                state.currentTime -= duration;
                ++state.loopCount;
            }
        }

        // A system that does not loop stops emitting at its end but keeps simulating the particles
        // it has. Only when there are neither particles nor queued ones is it stopped completely
        // here.
        if (!header.looping && state.currentTime >= duration && !state.stoppedEmitting)
        {
            state.stoppedEmitting = true;
            state.needsRestart = true;
            state.stopTime = data.now;
            if (m_Particles->GetCount() == 0 && state.queuedEmissions.empty())
                FinishStopOnJob();
        }

        if (queue)
        {
            // The queued particles are not simulated step by step: they only grow older.
            for (ParticleSystemQueuedEmission& queued : state.queuedEmissions)
                queued.elapsedTime += d;
        }
        else
        {
            // The shape's phases move before the emission further down, so particles of this
            // sub-step are placed with the phase at its end.
            if (m_Modules->shape.enabled)
                m_Modules->shape.UpdatePhases(state.currentTime / duration, d);
            // Must come before the emission below. New particles get their own partial step in
            // StartParticles; simulating them here as well would age and move them too far.
            SimulateStep(0, m_Particles->GetCount(), d, nullptr);
        }

        if (!state.stoppedEmitting)
        {
            float usable = d;
            // The delay is counted down only while the clock stood at 0 before the step. For a
            // delay of 0.03 and a step of 0.05 the difference is -0.02, so 0.02 seconds are usable
            // for emission and the delay becomes 0. A delay equal to the step leaves nothing
            // usable.
            if (timeBefore == 0.0f)
            {
                state.startDelayRemaining -= d;
                usable = std::max(-state.startDelayRemaining, 0.0f);
                state.startDelayRemaining = std::max(state.startDelayRemaining, 0.0f);
            }
            const EmissionModule& emission = m_Modules->emission;
            if (usable > 0.0f && emission.enabled)
            {
                // A step as long as the duration can wrap back to the same clock value, for
                // example from 0.3 to 0.3 with both at 1 second. The nudge keeps the two ends of
                // the range from coinciding.
                const float from = d >= duration ? timeBefore + 0.000001f : timeBefore;
                const EmissionCounts counts = EmissionModule::EmitOverTime(state.emission, emission.GetData(), from, state.currentTime, duration);
                if (queue)
                    QueueEmission(counts, state.currentTime, usable);
                else
                    EmitForStep(counts.totalCount, counts.rateCount, state.currentTime, usable, std::max(a / d - 1.0f, 0.0f));
            }
        }
        state.accumulatedTime = a - d;
    }
    // Code that emits into sub-emitters outside a sub-step must not see time left over from the
    // last one.
    m_TimeAfterStep = 0.0f;
    // Brings the sizes up to date for all particles after the last sub-step, including those just
    // emitted. Systems whose modules do not need sizes earlier rely on this single pass.
    ComputeSizes(0, m_Particles->GetCount());
}

// Ends the system from within its own update: particles, events and queue are emptied, the ring
// starts at 0 again and the lights are given back. The caller has already marked the system for a
// restart, and the clock is not touched here.
void ParticleSystem::FinishStopOnJob()
{
    ParticleSystemState& state = *m_State;
    m_Particles->Resize(0);
    m_Particles->collisionEvents.clear();
    state.queuedEmissions.clear();
    state.ringIndex = 0;
    state.cullTime = 0.0;
    state.stopTime = 0.0;
    state.playState = kParticleSystemStopped;
    m_Modules->lights.RecycleLights();
    state.procedural = ComputeProcedural();
}

// Applies the modules that change velocities and rotation speeds, before anything moves. It serves
// both whole ranges in a step and a single new particle for the part of a step it has lived; the
// order is the same in both, so the two agree.
void ParticleSystem::UpdateModules(size_t first, size_t end, float d, bool advance)
{
    ParticleSystemModuleSet& modules = *m_Modules;
    ParticleSystemParticles& particles = *m_Particles;
    const ParticleSystemReadOnlyState& header = *m_ReadOnlyState;
    ParticleSystemState& state = *m_State;
    const ParticleStepContext context{header, state, particles};
    // The main module is always on: gravity, and the step's animated velocity cleared.
    const bool rotationModules = modules.rotation.enabled || modules.rotationBySpeed.enabled;
    modules.initial.ApplyGravity(header, state, particles, first, end, d, m_Gravity, rotationModules);
    // Force fields come from the running update's data, so without a running update this module is
    // skipped.
    if (modules.externalForces.enabled && m_RunningUpdate != nullptr && !m_RunningUpdate->forceInfluences.records.empty())
    {
        ExternalForcesModule::Space space{state.transform.localToWorld, state.transform.worldToLocal, Vector3f(), Vector3f()};
        // World-space particles need no conversion, so both matrices become the identity;
        // otherwise the emitter's matrices stay in use.
        if (header.moveWithTransform == kSimulationSpaceWorld)
            space.localToWorld = space.worldToLocal = Matrix4x4f(Matrix4x4f::IdentityTag{});
        GetWorldBounds(space.boundsCenter, space.boundsExtents);
        modules.externalForces.ApplyForceFields(m_RunningUpdate->forceInfluences, space, particles, first, end, d);
    }
    if (modules.rotation.enabled)
        modules.rotation.Update(particles, modules.initial.randomizeRotationDirection, first, end);
    const bool world = header.moveWithTransform == kSimulationSpaceWorld;
    if (modules.velocity.enabled)
    {
        const VelocityModule::Space space{world, state.transform.localToWorld, state.transform.worldToLocal, state.transform.particleScale};
        modules.velocity.UpdateParticles(space, particles, first, end, d);
    }
    // The advance flag is false for single new particles and for the catch-up of sub-emitter
    // particles, which are extra passes and not the system's own step.
    if (modules.noise.enabled)
        modules.noise.UpdateParticles(header, particles, first, end, d, advance, state.currentTime);
    if (modules.inheritVelocity.enabled)
        modules.inheritVelocity.Update(world, state.transform.emitterVelocity, particles, first, end);
    if (modules.force.enabled)
    {
        const Matrix3x3f space = ForceModule::ComputeSpaceMatrix(world, modules.force.inWorldSpace, state.transform.localToWorld,
                                                                 state.transform.worldToLocal, state.transform.particleScale);
        modules.force.Update(particles, first, end, d, space);
    }
    // Comes after gravity, forces, noise and inherited velocity, so the limit applies to what they
    // have added. A module that changes velocity placed after this one would escape it.
    if (modules.clampVelocity.enabled)
        modules.clampVelocity.UpdateParticles(world, state.transform.localToWorld, state.transform.worldToLocal, particles, first, end, d);
    // Runs after the clamp, so the rotation follows the speed the particle will really move with.
    // Without the angular velocity arrays there is nothing to write to.
    if (modules.rotationBySpeed.enabled && particles.Has(ParticleSystemParticles::kAngularVelocity))
        modules.rotationBySpeed.Update(particles, first, end, modules.initial.randomizeRotationDirection);
    if (modules.customData.enabled)
        modules.customData.UpdateStep(context, first, end, d);
}

// Ages, moves, kills and rotates the particles in [first, end) and returns the new end, since
// kills shorten the range. Callers have to continue with the returned value. If toStart is given,
// it is lowered by one per particle killed.
size_t ParticleSystem::IntegrateAndKill(size_t first, size_t end, float d, size_t* toStart)
{
    ParticleSystemParticles& particles = *m_Particles;
    const ParticleSystemReadOnlyState& header = *m_ReadOnlyState;
    const int32_t ringMode = header.ringBufferMode;
    const size_t limit = static_cast<size_t>(std::max(m_Modules->initial.GetMaxNumParticles(), 0));
    // In ring mode 1 the percentage stops just below 100, so particles do not die of age and stay
    // until a newer one replaces them. In the other modes it may pass 100, which the kill loop
    // tests for.
    const float cap = ringMode == 1 ? kRingPauseCap : kParticleDeadPercentage;
    const float loopTop = header.ringBufferLoopRange.y * 100.0f;
    const float loopBack = (header.ringBufferLoopRange.y - header.ringBufferLoopRange.x) * 100.0f;
    float* percentage = particles.lifetimePercentage.data();
    const float* inverseLifetime = particles.inverseStartLifetime.data();
    const bool deathRecords = m_RunningUpdate != nullptr && !m_RunningUpdate->subEmitters[SubEmitterEntry::kDeath].empty();
    // How long ago each particle reached the end of its life within this step: the capped
    // percentage no longer says, and the death sub-emitters start their particles there.
    dynamic_array<float> sinceDeath(kMemTempJobAlloc);
    // The array stays empty when no death sub-emitter listens or particles cannot die of age. The
    // code below tests for empty before reading it.
    if (deathRecords && ringMode != 1)
        sinceDeath.resize_uninitialized(end - first);
    for (size_t i = first; i < end; ++i)
    {
        const float uncapped = percentage[i] + d * 100.0f * inverseLifetime[i];
        // Turns the overshoot back into seconds. A particle at 98 percent with a lifetime of 2
        // seconds reaches 103 in a step of 0.1, so it died 3 / 50 = 0.06 seconds before the step's
        // end.
        if (!sinceDeath.empty())
            sinceDeath[i - first] = std::clamp((uncapped - 100.0f) / (100.0f * inverseLifetime[i]), 0.0f, d);
        float p = std::min(uncapped, cap);
        // Ring mode 2 sends particles below the limit back by the length of the loop range: with a
        // range of 0.2 to 0.8, one reaching 81 percent goes to 21. Particles past the limit are
        // left out, so they grow old and make room.
        if (ringMode == 2 && i < limit && p >= loopTop)
            p -= loopBack;
        percentage[i] = p;
    }

    const TrailModule& trail = m_Modules->trail;
    const bool trailsOutliveParticles = trail.enabled && trail.mode == TrailModule::kModePerParticle && !trail.dieWithParticles;
    // Dead particles that are kept for their trail must stand still, or the trail would go on
    // growing. This has to happen before the movement below.
    if (trailsOutliveParticles)
        for (size_t i = first; i < end; ++i)
            if (percentage[i] > 100.0f)
                for (int axis = 0; axis < 3; ++axis)
                    particles.velocity[axis][i] = particles.animatedVelocity[axis][i] = 0.0f;

    // The multiplier scales the movement only; the stored velocities stay unscaled for the modules
    // of the next step.
    const bool multiplier = particles.Has(ParticleSystemParticles::kSpeedMultiplier);
    for (int axis = 0; axis < 3; ++axis)
    {
        float* position = particles.position[axis].data();
        const float* velocity = particles.velocity[axis].data();
        const float* animated = particles.animatedVelocity[axis].data();
        for (size_t i = first; i < end; ++i)
        {
            const float speed = multiplier ? particles.speedMultiplier[i] : 1.0f;
            position[i] += (velocity[i] + animated[i]) * speed * d;
        }
    }

    size_t count = particles.GetCount();
    const ParticleSystemParticles::DeathHandler onDeath{&ParticleSystem::OnParticleDeath, this};
    if (ringMode != 1)
    {
        // In ring mode 2 the particles below the limit live in the loop, so the kill pass starts
        // at the limit.
        const size_t killFrom = ringMode == 2 ? std::max(first, limit) : first;
        for (size_t i = killFrom; i < std::min(end, count);)
        {
            const bool dead = particles.lifetimePercentage[i] > 100.0f;
            // A dead particle stays until its trail has no points left, and then a later pass
            // removes it.
            const bool trailHolds = trailsOutliveParticles && particles.Has(ParticleSystemParticles::kTrailHistory) &&
                                    particles.trailCount[i] != 0;
            if (dead && !trailHolds)
            {
                // The last particle moves into this slot, which is then tested again.
                m_DeathElapsed = sinceDeath.empty() ? 0.0f : sinceDeath[i - first];
                particles.KillParticle(i, count, deathRecords ? &onDeath : nullptr);
                // The recorded times must follow the particles. After the kill, count is the old
                // index of the particle moved into this slot, so its time is copied along; a
                // particle from outside the range has none and gets 0.
                if (!sinceDeath.empty())
                    sinceDeath[i - first] = count >= first && count - first < sinceDeath.size() ? sinceDeath[count - first] : 0.0f;
                m_DeathElapsed = 0.0f;
                // The range shrinks only when the particle total drops below its end. If there
                // were particles behind the range, one of them has filled the slot.
                if (end > count)
                    end = count;
                if (toStart != nullptr && *toStart > 0)
                    --*toStart;
            }
            else
                ++i;
        }
        particles.Resize(count);
    }

    if (particles.Has(ParticleSystemParticles::kAngularVelocity))
    {
        // Without 3D rotation only the z axis is turned.
        const int firstAxis = particles.Uses3DRotation() ? 0 : 2;
        for (int axis = firstAxis; axis < 3; ++axis)
            for (size_t i = first; i < std::min(end, count); ++i)
                particles.rotation[axis][i] += particles.angularVelocity[axis][i] * d;
    }
    return std::min(end, count);
}

// Handles what depends on the new positions: collisions, triggers, lights, trails, sizes and
// births. It runs after the kill, so its range holds the survivors, and collision and trigger
// events can still emit into sub-emitters.
void ParticleSystem::PostUpdateModules(size_t first, size_t end, float d)
{
    ParticleSystemModuleSet& modules = *m_Modules;
    ParticleSystemParticles& particles = *m_Particles;
    const ParticleStepContext context{*m_ReadOnlyState, *m_State, particles};
    if (modules.collision.enabled && modules.collision.type == CollisionModule::kTypePlanes && m_RunningUpdate != nullptr)
    {
        const CollisionModule::HitContext hits{d, m_ReadOnlyState->moveWithTransform == kSimulationSpaceWorld, m_State->transform.localToWorld,
                                               &ParticleSystem::OnParticleCollision, this};
        modules.collision.UpdatePlanes(m_RunningUpdate->planes.data(), m_RunningUpdate->planes.size(), particles, first, end, hits);
    }
    else if (modules.collision.enabled && m_RunningUpdate != nullptr)
    {
        ParticleSystemState& state = *m_State;
        const CollisionModule::HitContext hits{d, m_ReadOnlyState->moveWithTransform == kSimulationSpaceWorld, state.transform.localToWorld,
                                               &ParticleSystem::OnParticleCollision, this};
        // The start and budget are passed as pointers into the state, so all sub-steps of a frame
        // share one window. Hit forces go to the state's lists, to be applied later on the main
        // thread.
        CollisionModule::WorldQuery query{m_RunningUpdate->raycast, m_RunningUpdate->physics2D, m_RunningUpdate->sceneHandle3D,
                                          m_RunningUpdate->sceneHandle2D, &state.collisionQueryStart, &state.collisionQueryBudget,
                                          &state.colliderForces3D, &state.colliderForces2D, state.transform.worldToLocal};
        modules.collision.UpdateWorld(particles, first, end, hits, query);
    }
    if (modules.trigger.enabled)
    {
        const TriggerModule::UpdateContext tests{d, m_ReadOnlyState->moveWithTransform == kSimulationSpaceWorld, m_State->transform.localToWorld,
                                                 &ParticleSystem::OnParticleTriggered, this};
        modules.trigger.Update(particles, first, end, tests);
    }
    if (modules.lights.enabled)
    {
        const LightsModule::UpdateContext lights{particles,
                                                 m_ReadOnlyState->moveWithTransform == kSimulationSpaceWorld,
                                                 m_State->transform.localToWorld,
                                                 m_State->transform.particleScale,
                                                 particles.Uses3DSize() && m_RendererSettings.renderMode == ParticleSystemRenderer::kRenderMesh,
                                                 modules.color.enabled ? &modules.color : nullptr,
                                                 modules.colorBySpeed.enabled ? &modules.colorBySpeed : nullptr,
                                                 first == 0};
        modules.lights.Update(lights, first, end);
    }
    // If trails per particle are off but the history arrays still exist, the point counts are
    // cleared for all particles, not just the range, so no old trail shows up when the mode is
    // turned on again.
    if (modules.trail.enabled && modules.trail.mode == TrailModule::kModePerParticle)
        modules.trail.RecordPoints(context, first, end, d);
    else if (particles.Has(ParticleSystemParticles::kTrailHistory))
        std::fill(particles.trailCount.begin(), particles.trailCount.end(), 0u);
    // Done after the move and the kill, so the modules that read sizes in the next step find
    // current ones.
    if (SizesNeededDuringSimulation())
        ComputeSizes(first, end);
    // Births come last, so they start from the position and velocity that collisions have left.
    if (modules.sub.enabled)
        EmitBirthSubEmitters(first, end, d);
}

// One full step for a range. The end returned by the kill pass must be handed on, or the last
// calls would work on slots that are no longer in use.
void ParticleSystem::SimulateStep(size_t first, size_t end, float d, size_t* toStart, bool advance)
{
    UpdateModules(first, end, d, advance);
    end = IntegrateAndKill(first, end, d, toStart);
    PostUpdateModules(first, end, d);
}

// Names the modules that read current sizes within a step. If none is active, sizes are computed
// once at the end of the frame instead of in each sub-step. A new module that reads sizes has to
// be added here, or it would see those of the previous frame.
bool ParticleSystem::SizesNeededDuringSimulation() const
{
    const ParticleSystemModuleSet& m = *m_Modules;
    return m.collision.enabled || m.trigger.enabled || (m.lights.enabled && m.lights.range) ||
           (m.trail.enabled && m.trail.sizeAffectsLifetime) || (m.clampVelocity.enabled && m.clampVelocity.DragScalesWithSize());
}

void ParticleSystem::ComputeSizes(size_t first, size_t end)
{
    ParticleSystemParticles& particles = *m_Particles;
    if (!particles.Has(ParticleSystemParticles::kCurrentSize))
        return;
    // Size over lifetime writes the current sizes from the start sizes; size by speed then
    // scales what it wrote, or starts from the start sizes itself.
    const ParticleSystemModuleSet& m = *m_Modules;
    if (m.size.enabled)
        m.size.Update(particles, first, end);
    if (m.sizeBySpeed.enabled)
        m.sizeBySpeed.UpdateSizes(particles, first, end, m.size.enabled);
    // With neither size module on, the start sizes are copied each time. This also resets the
    // values before the noise scales them, so the scaling does not build up from pass to pass.
    const bool written = m.size.enabled || m.sizeBySpeed.enabled;
    if (!written)
    {
        // Without 3D size only the first axis is kept up to date.
        const int axes = particles.Uses3DSize() ? 3 : 1;
        for (int axis = 0; axis < axes; ++axis)
            std::copy(particles.startSize[axis].data() + first, particles.startSize[axis].data() + end, particles.size[axis].data() + first);
    }
    // The noise scales the sizes of this pass by its latest value.
    if (m.noise.enabled)
        m.noise.ApplySize(particles, true, first, end);
}

// Makes room for up to n particles, starts them and puts the array in order. The first rateCount
// of them are spread over the step; the rest belong to bursts at its end.
void ParticleSystem::EmitForStep(uint32_t n, uint32_t rateCount, float t, float s, float timeOffset)
{
    ParticleSystemParticles& particles = *m_Particles;
    const ParticleSystemReadOnlyState& header = *m_ReadOnlyState;
    const size_t oldCount = particles.GetCount();
    size_t wanted = n;
    // Without a ring buffer the limit is strict: with 97 of 100 particles alive, a wish for 10
    // gives 3. The ring modes may exceed it for a moment, until ApplyRingBufferOrder has sorted
    // the particles in.
    if (header.ringBufferMode == 0)
    {
        const size_t limit = static_cast<size_t>(std::max(m_Modules->initial.GetMaxNumParticles(), 0));
        wanted = oldCount < limit ? std::min(wanted, limit - oldCount) : 0;
    }
    if (wanted == 0)
        return;
    // New particles begin at a multiple of 4, so with 5 old ones they start at 8 and slots 5 to 7
    // are a gap. ApplyRingBufferOrder must be called afterwards to close it.
    const size_t first = RoundUpTo4(oldCount);
    const size_t size = first + RoundUpTo4(wanted);
    // Capacity grows in multiples of 32, so small emissions do not each cause a new allocation.
    particles.Reserve((size + 31) & ~size_t(31));
    particles.Resize(size);
    const float duration = header.lengthInSec;
    const float end = t / duration;
    // May be negative shortly after the clock has wrapped or started. StartParticles clamps each
    // particle's own time.
    const float start = (t - s) / duration;
    size_t started = wanted;
    StartParticles(first, wanted, std::min<size_t>(rateCount, wanted), start, end, s, timeOffset, started);
    ApplyRingBufferOrder(oldCount, first, started);
}

// Fills the slots from first to first + n, which the caller has already made room for. Each
// particle is then carried from its own moment of birth to the end of the step. The caller sets
// started to n; it is lowered for each particle that is dead on arrival.
void ParticleSystem::StartParticles(size_t first, size_t n, size_t rateCount, float start, float end,
                                    float s, float timeOffset, size_t& started, const Matrix4x4f* orientation)
{
    ParticleSystemParticles& particles = *m_Particles;
    ParticleSystemState& state = *m_State;
    const ParticleSystemReadOnlyState& header = *m_ReadOnlyState;
    const ParticleSystemModuleSet& modules = *m_Modules;
    const bool worldSpace = header.moveWithTransform == kSimulationSpaceWorld;
    // Only world-space particles are affected by the emitter's velocity; in local space they move
    // along with the emitter anyway.
    const Vector3f emitterVelocity = worldSpace ? state.transform.emitterVelocity : Vector3f(0.0f, 0.0f, 0.0f);
    // Used as a divisor further down, so a speed of 0 or less is replaced by 1.
    const float speed = header.simulationSpeed > 0.0f ? header.simulationSpeed : 1.0f;
    // The emission fraction of the frame of new particle i (0 at its end).
    auto fractionOf = [&](size_t i) {
        // The fraction of the step a particle has already lived. With a spacing of 0.25 and 0.4
        // carried over, the first three get 0.1, 0.35 and 0.6. Burst particles get the minimum,
        // which puts them at the step's end.
        return i < rateCount ? std::clamp(state.emission.emissionSpacing * (state.emission.carriedFraction + float(i)),
                                          kMinimumEmissionFraction, 1.0f)
                             : kMinimumEmissionFraction;
    };
    // The emitter's frame: its rotation and position in world space, the identity in
    // local space; a parent's emission brings its own.
    const Matrix4x4f emitter = orientation != nullptr ? *orientation : ParticleSystemHelpers::EmitterFrame(state.transform, worldSpace);
    InitialStartBatch batch;
    batch.frame = emitter;
    batch.inheritedVelocity = emitterVelocity;
    batch.spacing = state.emission.emissionSpacing;
    batch.carried = state.emission.carriedFraction;
    batch.minimumFraction = kMinimumEmissionFraction;
    batch.rateCount = rateCount;
    batch.start = start;
    batch.end = end;
    m_Modules->initial.Start(batch, particles, first, n, state.largestParticleSize);
    // The shape places the new particles around the frame's position and gives them
    // their headings.
    if (modules.shape.enabled && n > 0)
    {
        const size_t count = particles.GetCount();
        // The count is cut to the real particles while the shape works, since the slots up to the
        // next multiple of 4 are only padding. It is restored afterwards.
        particles.Resize(first + n);
        m_Modules->shape.EmitParticles(state.transform.shapeScale, particles, state.emission.emissionSpacing, state.emission.carriedFraction,
                                       emitter, first, !modules.initial.GetEmitOverrides().InheritsAxis(), static_cast<uint32_t>(n));
        particles.Resize(count);
    }
    for (size_t i = 0; i < n; ++i)
    {
        const size_t index = first + i;
        const float u = fractionOf(i);
        const float e = s * u;
        // The emitter's normalized time at the particle's birth, running back from the end of the
        // step: with start 0.2, end 0.3 and u 0.4 it is 0.26.
        const float normalizedTime = std::clamp(end + u * (start - end), 0.0f, 1.0f);
        const uint32_t seed = particles.randomSeed[index];
        Vector3f velocity(particles.velocity[0][index], particles.velocity[1][index], particles.velocity[2][index]);
        Vector3f atBirth = emitterVelocity;
        // Until here the velocity holds only a heading. The speed is drawn from the particle's
        // seed, so the same seed gives the same speed.
        velocity = velocity * modules.initial.startSpeed.Evaluate(normalizedTime, FirstDrawOf(seed + ParticleSystemHelpers::kStartSpeedDrawOffset));
        if (modules.inheritVelocity.enabled)
            modules.inheritVelocity.ApplyAtBirth(emitterVelocity, seed, velocity, atBirth);
        for (int axis = 0; axis < 3; ++axis)
        {
            particles.velocity[axis][index] = velocity[axis];
            if (particles.Has(ParticleSystemParticles::kInheritedVelocity))
                particles.inheritedVelocity[axis][index] = atBirth[axis];
        }
        // Runs the modules for just this particle and just the time it has lived: 0.007 seconds
        // for u 0.35 in a step of 0.02. Velocity and inherited velocity must be stored before
        // this, because the modules read them from the arrays.
        UpdateModules(index, index + 1, e, false);
        particles.lifetimePercentage[index] = std::min(particles.lifetimePercentage[index] + e * 100.0f * particles.inverseStartLifetime[index],
                                                       kParticleDeadPercentage);
        // Each particle appears where the emitter was at its moment of emission.
        const Vector3f back = emitterVelocity * ((s / speed) * (timeOffset + u));
        const bool multiplier = particles.Has(ParticleSystemParticles::kSpeedMultiplier);
        const float multiplierValue = multiplier ? particles.speedMultiplier[index] : 1.0f;
        for (int axis = 0; axis < 3; ++axis)
            particles.position[axis][index] += -back[axis] +
                                               (particles.velocity[axis][index] + particles.animatedVelocity[axis][index]) * multiplierValue * e;
        if (particles.Has(ParticleSystemParticles::kAngularVelocity))
            for (int axis = particles.Uses3DRotation() ? 0 : 2; axis < 3; ++axis)
                particles.rotation[axis][index] += particles.angularVelocity[axis][index] * e;
        if (SizesNeededDuringSimulation())
            ComputeSizes(index, index + 1);
        // Its birth sub-emitters emit over the part of the step it has lived.
        if (modules.sub.enabled)
            EmitBirthSubEmitters(index, index + 1, e);
    }
    // New particles already past their lifetime go at once.
    size_t count = first + n;
    // These particles are overwritten by a plain copy and not killed, so no death sub-emitter
    // fires for them. The slot is tested again because the particle copied in may be dead as well.
    for (size_t i = first; i < count;)
    {
        if (particles.lifetimePercentage[i] > 100.0f)
        {
            // Only the new particles are tested: the last new one moves into this slot.
            particles.CopyParticle(i, count - 1);
            --count;
            if (started > 0)
                --started;
        }
        else
            ++i;
    }
    // The new particles' custom data and the first points of their trails.
    if (modules.customData.enabled)
        modules.customData.Update(particles, first, count);
    // From here on only the survivors are handled, so no light or trail point goes to a particle
    // that has just been dropped.
    if (modules.lights.enabled)
        m_Modules->lights.AssignLights(particles, first, count, count - first);
    if (modules.trail.enabled && modules.trail.mode == TrailModule::kModePerParticle)
        m_Modules->trail.RecordPoints(ParticleStepContext{header, state, particles}, first, count, 0.0f);
}

// Called from within KillParticle while the particle's data is still to be read. The time since
// death comes through m_DeathElapsed, and the time value is 1 because the life is over.
void ParticleSystem::OnParticleDeath(void* context, const ParticleSystemParticles&, size_t index)
{
    ParticleSystem& system = *static_cast<ParticleSystem*>(context);
    system.TriggerSubEmitters(SubEmitterEntry::kDeath, index, system.m_DeathElapsed, 1.0f);
}

void ParticleSystem::OnParticleCollision(void* context, size_t index, float age)
{
    static_cast<ParticleSystem*>(context)->TriggerSubEmitters(SubEmitterEntry::kCollision, index, 0.0f, age);
}

// The trigger event brings no age of its own, so it is taken from the lifetime percentage and
// clamped to 0 to 1.
void ParticleSystem::OnParticleTriggered(void* context, size_t index)
{
    ParticleSystem& system = *static_cast<ParticleSystem*>(context);
    const float age = std::clamp(system.m_Particles->lifetimePercentage[index] * 0.01f, 0.0f, 1.0f);
    system.TriggerSubEmitters(SubEmitterEntry::kTrigger, index, 0.0f, age);
}

// For particles pushed out by the ring buffer. They go at the moment of the replacement and not
// earlier in the step, so the elapsed time is 0.
void ParticleSystem::TriggerDeathSubEmitters(size_t index)
{
    TriggerSubEmitters(SubEmitterEntry::kDeath, index, 0.0f, 1.0f);
}

// Fires all records of one event type for one particle. It reads the running update without a
// test, so callers have to make sure that an update is in progress.
void ParticleSystem::TriggerSubEmitters(int type, size_t index, float elapsed, float timeValue)
{
    const uint32_t parentSeed = m_Particles->randomSeed[index];
    for (const ParticleSubEmitterRecord& record : m_RunningUpdate->subEmitters[type])
    {
        if (!ParticleSystemStepping::SubEmitterFires(parentSeed, record.probability))
            continue;
        const ParticleSystem& target = *record.target;
        // Collision, death and trigger emit the target's first burst, its count read at the
        // parent's normalized time of the event. Its draws come from a generator of the
        // parent particle's own: the count does not depend on the target's emission
        // stream or on the order other parents fired in.
        const ParticleSystemEmissionData& emission = target.m_Modules->emission.GetData();
        // Events emit from the first burst only, so a target without bursts emits nothing on them,
        // whatever its rate.
        if (emission.burstCount <= 0)
            continue;
        EmitIntoSubEmitter(record, index, SubEmitterBurstCount(emission.bursts[0], parentSeed, timeValue), elapsed, timeValue);
    }
}

uint32_t ParticleSystem::SubEmitterBurstCount(const ParticleSystemEmissionBurst& burst, uint32_t parentSeed, float normalizedTime) const
{
    ParticleSystemEmissionState eventState;
    // The seed mixes the parent's with a word of this system's generator, which is read but not
    // advanced. The count can therefore be repeated and leaves the system's own random sequence as
    // it was.
    eventState.random.SetSeed(parentSeed + m_State->emission.random.GetState().x);
    return EmissionModule::GetBurstCount(eventState, burst, normalizedTime);
}

// For each birth record and parent, works out which part of the step the sub-emitter was active
// in, counts the particles due and emits them. The fraction of a particle left over is kept for
// the next step where there is room for it.
void ParticleSystem::EmitBirthSubEmitters(size_t first, size_t end, float d)
{
    // Outside a running update there are no records to go through. This is also the way out when a
    // pass has killed its whole range.
    if (m_RunningUpdate == nullptr || first >= end)
        return;
    ParticleSystemParticles& particles = *m_Particles;
    // The first birth sub-emitters carry each parent's fraction of a particle in the
    // parent's own arrays; the others start each step from what their constant rates leave.
    const size_t stored = static_cast<size_t>(particles.GetSubEmitterAccumulatorCount());
    const uint32_t generatorWord = m_State->emission.random.GetState().x;
    size_t entry = 0;
    for (const ParticleSubEmitterRecord& record : m_RunningUpdate->subEmitters[SubEmitterEntry::kBirth])
    {
        // The index goes up for every record, even one that fires for no parent, so each record
        // keeps its own accumulator array.
        const size_t k = entry++;
        const ParticleSystem& target = *record.target;
        // A looping target emits for as long as the parent lives; any other stops after one
        // duration.
        const float limit = target.m_ReadOnlyState->looping ? 3.4028235e38f : target.m_ReadOnlyState->lengthInSec;
        const ParticleSystemEmissionData& emission = target.m_Modules->emission.GetData();
        for (size_t i = first; i < end; ++i)
        {
            const uint32_t seed = particles.randomSeed[i];
            // The delay comes from the parent's seed, so it is the same in every step of that
            // parent's life.
            const float delay = target.m_ReadOnlyState->startDelay.Evaluate(0.0f, FirstDrawOf(seed + SubModule::kStartDelayStream));
            const SubModule::BirthInterval interval =
                SubModule::ComputeBirthInterval(particles.lifetimePercentage[i], particles.inverseStartLifetime[i], delay, d, limit);
            if (!interval.active || !ParticleSystemStepping::SubEmitterFires(seed, record.probability))
                continue;
            Vector3f velocity;
            for (int axis = 0; axis < 3; ++axis)
                velocity[axis] = particles.velocity[axis][i] + particles.animatedVelocity[axis][i];
            const float speed = Magnitude(velocity);
            ParticleSystemEmissionState birth;
            birth.random.SetSeed(seed + generatorWord);
            // The carried fraction goes into the count and the new one is written back below.
            // Without this, a rate too low for one particle per step would never emit from a
            // stored record.
            birth.carriedFraction =
                k < stored ? particles.subEmitterAccumulators[k][i] : SubModule::StatelessCarriedFraction(emission, speed, interval);
            const SubModule::BirthCounts counts = SubModule::CountBirth(birth, emission, speed, interval);
            if (k < stored)
                particles.subEmitterAccumulators[k][i] = birth.carriedFraction;
            // First the particles of the distance, then those of the time. The newest of
            // each left the sub-emitter when its count last reached a whole particle.
            const float stepLength = std::min(interval.nowSeconds - std::max(interval.previousSeconds, 0.0f), d);
            auto newest = [&](float left, float perSecond) {
                // The fraction left over says how long ago the last whole particle was due: 0.3 of
                // a particle at 20 per second is 0.015 seconds. A rate of 0 gives 0 and avoids the
                // division.
                return perSecond > 0.0f ? std::clamp(left / perSecond, 0.0f, std::max(stepLength, 0.0f)) : 0.0f;
            };
            EmitIntoSubEmitter(record, i, counts.overDistance, newest(counts.carriedAfterDistance, counts.distancePerSecond), interval.now);
            EmitIntoSubEmitter(record, i, counts.overTime, newest(birth.carriedFraction, counts.timePerSecond), interval.now);
        }
    }
}

// Builds what the target needs from one parent: a place and heading in world space, the inherited
// values and the time to catch up. Its work ends in EmitFromParent on the target, which changes
// that system's particles.
void ParticleSystem::EmitIntoSubEmitter(const ParticleSubEmitterRecord& record, size_t index, uint32_t count, float sinceEvent,
                                        float timeValue)
{
    const ParticleSystemParticles& particles = *m_Particles;
    const ParticleSystemState& state = *m_State;
    const bool worldSpace = m_ReadOnlyState->moveWithTransform == kSimulationSpaceWorld;
    Vector3f position(particles.position[0][index], particles.position[1][index], particles.position[2][index]);
    Vector3f velocity(particles.velocity[0][index] + particles.animatedVelocity[0][index],
                      particles.velocity[1][index] + particles.animatedVelocity[1][index],
                      particles.velocity[2][index] + particles.animatedVelocity[2][index]);
    // The particle is where the step left it; the sub-emitter's particles start where it
    // was at the event.
    position = position - velocity * sinceEvent;
    // EmitFromParent expects world space and converts to the target's space itself, so local
    // positions and velocities are taken out of this system's space here.
    if (!worldSpace)
    {
        position = state.transform.localToWorld.MultiplyPoint3(position);
        velocity = state.transform.localToWorld.MultiplyVector3(velocity);
    }
    {
        ParticleSystem& target = *record.target;
        if (count == 0)
            return;
        EmitOverrides inherited;
        const ParticleSystemModuleSet& modules = *m_Modules;
        // The colour and size the parent shows, not the ones it was born with: its colour
        // and size modules evaluated at its age and speed.
        ScriptParticle parent;
        // The full copy of the parent is made only if its colour (bit 1) or size (bit 2) is
        // inherited, as nothing else reads it.
        if ((record.inheritFlags & 3) != 0)
            particles.CopyOut(index, 1, &parent);
        if ((record.inheritFlags & 1) != 0)
        {
            // Starts from the parent's own colour. The two colour modules then work on the result
            // in turn, so the order matters.
            inherited.color = parent.color;
            if (modules.color.enabled)
                modules.color.GetParticleColor(parent, inherited.color);
            if (modules.colorBySpeed.enabled)
                modules.colorBySpeed.EvaluateParticleColor(parent, inherited.color);
        }
        if ((record.inheritFlags & 2) != 0)
        {
            inherited.size = parent.startSize;
            if (modules.size.enabled)
                modules.size.EvaluateParticleSize(parent.randomSeed, parent.remainingLifetime, parent.startLifetime, true, inherited.size);
            if (modules.sizeBySpeed.enabled)
                modules.sizeBySpeed.GetParticleSize(parent.velocity + parent.animatedVelocity, parent.randomSeed, inherited.size, true);
            // The modules may have filled the axes differently; without 3D size only x counts, and
            // the target must get the same value on all three.
            if (!modules.initial.size3D)
                inherited.size.y = inherited.size.z = inherited.size.x;
        }
        if ((record.inheritFlags & 4) != 0)
        {
            // Without 3D rotation x and y are passed as 0, as only z is in use then.
            const float z = particles.rotation[2][index];
            inherited.rotation = particles.Uses3DRotation() ? Vector3f(particles.rotation[0][index], particles.rotation[1][index], z)
                                                            : Vector3f(0.0f, 0.0f, z);
            if (particles.Has(ParticleSystemParticles::kAxisOfRotation))
                inherited.axisOfRotation =
                    Vector3f(particles.axisOfRotation[0][index], particles.axisOfRotation[1][index], particles.axisOfRotation[2][index]);
        }
        // A parent at 75 percent of its life passes on 0.25. The clamp gives 0 for one that is
        // past its end.
        if ((record.inheritFlags & 8) != 0)
        {
            // The share of the parent's lifetime left at the event scales the drawn one.
            inherited.lifetimeMultiplier = std::clamp(1.0f - particles.lifetimePercentage[index] * 0.01f, 0.0f, 1.0f);
        }
        if ((record.inheritFlags & 16) != 0)
            inherited.emitTime = timeValue;
        // From the event to the end of this system's frame, in seconds: what the target's
        // own update of the frame does not simulate, its new particles catch up with.
        const float parentSpeed = m_ReadOnlyState->simulationSpeed > 0.0f ? m_ReadOnlyState->simulationSpeed : 1.0f;
        // Converts simulated seconds of this system into real ones, since the target may run at
        // another speed.
        const float toFrameEnd = (sinceEvent + m_TimeAfterStep) / parentSpeed;
        const float targetFrame = record.targetData != nullptr ? record.targetData->deltaTime : 0.0f;
        // With 0.04 simulated seconds to the frame's end at speed 2, 0.02 real seconds remain. If
        // the target's own update covers 0.016 of them, the new particles catch up with 0.004,
        // scaled by the target's speed.
        const float forward = std::max(toFrameEnd - targetFrame, 0.0f) * std::max(target.m_ReadOnlyState->simulationSpeed, 0.0f);
        // A target without update data simulates nothing itself this frame, so its frame counts as
        // 0 above and the whole time is caught up in steps of 0.02.
        const float fixedStep = record.targetData != nullptr ? record.targetData->fixedStep : 0.02f;
        target.EmitFromParent(position, velocity, inherited, count, forward, fixedStep);
    }
}

// Emits count particles into this system on behalf of a parent particle in another one. It resizes
// and writes this system's arrays from the parent's update, so the two systems must not be updated
// at the same time.
void ParticleSystem::EmitFromParent(const Vector3f& position, const Vector3f& heading, const EmitOverrides& overrides, uint32_t count,
                                    float elapsed, float fixedStep)
{
    ParticleSystemParticles& particles = *m_Particles;
    ParticleSystemState& state = *m_State;
    const ParticleSystemReadOnlyState& header = *m_ReadOnlyState;
    if (count == 0)
        return;
    // Particles started this long ago would all be dead already.
    if (elapsed > GetValueRange(m_Modules->initial.startLifetime).max)
        return;
    // The frame looks along the parent's heading; into this system's space (its
    // world-to-local in local simulation space) and scaled by its emitter scale.
    Matrix4x4f orientation = ParticleSystemStepping::EmissionOrientation(position, heading);
    if (header.moveWithTransform != kSimulationSpaceWorld)
        MultiplyMatrices4x4(state.transform.worldToLocal, orientation, orientation);
    // Scales the three axes of the frame and leaves its position in the fourth column alone.
    for (int column = 0; column < 3; ++column)
        for (int row = 0; row < 3; ++row)
            orientation.Get(row, column) *= state.transform.particleScale[column];
    const size_t oldCount = particles.GetCount();
    size_t wanted = count;
    if (header.ringBufferMode == 0)
    {
        const size_t limit = static_cast<size_t>(std::max(m_Modules->initial.GetMaxNumParticles(), 0));
        wanted = oldCount < limit ? std::min(wanted, limit - oldCount) : 0;
    }
    if (wanted == 0)
        return;
    // Set only once it is certain that particles will be added, because these do not follow from
    // the system's own emission.
    state.proceduralInvalid = true;
    const size_t first = RoundUpTo4(oldCount);
    const size_t size = first + RoundUpTo4(wanted);
    particles.Reserve((size + 31) & ~size_t(31));
    particles.Resize(size);
    const float t = state.currentTime / header.lengthInSec;
    size_t started = wanted;
    // The parent's values stand in the main module for the start of these particles only.
    m_Modules->initial.SetEmitOverrides(overrides);
    // A step length of 0 and equal start and end times put all particles at the parent's place and
    // moment, with no partial step of their own. The time since then is made up below.
    StartParticles(first, wanted, 0, t, t, 0.0f, 0.0f, started, &orientation);
    m_Modules->initial.ResetEmitOverrides();

    // The new particles catch up with the time since the parent's event in whole steps;
    // long catch-ups take the coarse steps of the frame's own sub-stepping.
    const float step = ParticleSystemStepping::ForwardStepLength(elapsed, fixedStep, header.lengthInSec);
    // The lower bound also keeps the loop below from running on with a step of 0 or close to it.
    if (step > 0.0001f)
    {
        // Cuts off the padding slots, so that a kill during the catch-up moves a real particle
        // into the gap and not an unused one.
        particles.Resize(first + started);
        // Only whole steps are made: 0.05 seconds at 0.02 gives two and leaves 0.01 unsimulated.
        // Killed particles lower started, which shortens the range for the next round.
        for (float left = elapsed; left >= step && started > 0; left -= step)
            SimulateStep(first, first + started, step, &started, false);
    }
    // If sizes are needed during simulation, starting and stepping the particles has already
    // computed them.
    if (!SizesNeededDuringSimulation())
        ComputeSizes(first, first + started);
    ApplyRingBufferOrder(oldCount, first, started);
}

// Builds a frame at the position whose z axis looks along the velocity. For a heading of (0, 0.6,
// 0.8) the blend is 0.8 and the up hint becomes (0, 0.8, 0.2).
Matrix4x4f ParticleSystemStepping::EmissionOrientation(const Vector3f& position, const Vector3f& velocity)
{
    const float length = Magnitude(velocity);
    // Too slow a parent has no usable heading. The zero vector then leads to the identity rotation
    // below if no look rotation can be made from it.
    const Vector3f direction = length >= 0.00001f ? velocity / length : Vector3f(0.0f, 0.0f, 0.0f);
    // The up hint turns from z to y as the heading nears z, so it is never parallel to it.
    const float blend = std::fabs(Dot(direction, Vector3f(0.0f, 0.0f, 1.0f)));
    const Vector3f up = Vector3f(0.0f, 0.0f, 1.0f) + (Vector3f(0.0f, 1.0f, 0.0f) - Vector3f(0.0f, 0.0f, 1.0f)) * blend;
    Matrix3x3f rotation;
    if (!LookRotationToMatrix(direction, up, &rotation))
        rotation.SetIdentity();
    Matrix4x4f result(rotation);
    result.Get(0, 3) = position.x;
    result.Get(1, 3) = position.y;
    result.Get(2, 3) = position.z;
    return result;
}

// Chooses one step length for the whole catch-up, unlike SubStepLength, which decides anew for
// each step. For 12 seconds at a fixed step of 0.02 and a duration of 5 it gives 1 second. A fixed
// step that is already coarser is kept.
float ParticleSystemStepping::ForwardStepLength(float elapsed, float fixedStep, float duration)
{
    if (elapsed > 10.0f && fixedStep <= 1.0f)
        return std::min(duration, 1.0f);
    if (elapsed > 5.0f && fixedStep <= 0.2f)
        return std::min(duration, 0.2f);
    return fixedStep;
}

// Finishes every emission: closes the gap before the new particles, then brings the total back in
// line with the limit according to the ring mode. It must run after StartParticles, with the
// number of particles that survived it.
void ParticleSystem::ApplyRingBufferOrder(size_t oldCount, size_t first, size_t n)
{
    ParticleSystemParticles& particles = *m_Particles;
    ParticleSystemState& state = *m_State;
    // Close the gap the rounding to four left between the old and the new particles.
    const size_t gap = first - oldCount;
    // The gap is filled from the back of the new particles. With 5 old ones and 6 new ones at 8 to
    // 13, slots 5, 6 and 7 take 13, 12 and 11, which leaves 0 to 10 in use. With fewer new
    // particles than gap slots, all of them move.
    for (size_t k = 0; k < std::min(gap, n); ++k)
        particles.CopyParticle(oldCount + k, first + n - 1 - k);
    size_t count = oldCount + n;
    particles.Resize(count);

    const size_t m = static_cast<size_t>(std::max(m_Modules->initial.GetMaxNumParticles(), 0));
    const int32_t mode = m_ReadOnlyState->ringBufferMode;
    if (mode == 0 || count <= m)
    {
        particles.PadLastGroup();
        return;
    }
    if (mode == 1)
    {
        if (m == 0)
        {
            // With a limit of 0 there is no slot to replace, and the modulo below would divide by
            // zero.
            state.ringIndex = 0;
            particles.Resize(0);
            return;
        }
        // Each new particle beyond the limit takes the place of the oldest, in ring order.
        const bool deathRecords = m_RunningUpdate != nullptr && !m_RunningUpdate->subEmitters[SubEmitterEntry::kDeath].empty();
        for (size_t i = m; i < count; ++i)
        {
            // Has to come before the copy, which overwrites the particle whose position and seed
            // the sub-emitter needs.
            if (deathRecords)
                TriggerDeathSubEmitters(static_cast<size_t>(state.ringIndex));
            particles.CopyParticle(static_cast<size_t>(state.ringIndex), i);
            // The index wraps at the limit and is kept between emissions. With a limit of 100 and
            // 103 particles, the last three replace slots 0, 1 and 2, and the next emission goes
            // on at 3.
            state.ringIndex = static_cast<int32_t>((static_cast<size_t>(state.ringIndex) + 1) % m);
        }
        particles.Resize(m);
    }
    else
    {
        if (m == 0)
        {
            state.ringIndex = 0;
            particles.PadLastGroup();
            return;
        }
        // Each new particle swaps with the one at the ring index; the displaced ones beyond
        // the limit die in the next kill pass.
        particles.Resize(count + 1);
        const size_t spare = count;
        // Runs over all new particles and not just those past the limit. With a limit of 4, four
        // old and two new ones, slots 0 and 1 take the new, and the old ones move to 4 and 5.
        // IntegrateAndKill does not loop particles there, so they are removed once past 100
        // percent.
        for (size_t i = oldCount; i < count; ++i)
        {
            const size_t ring = static_cast<size_t>(state.ringIndex);
            particles.CopyParticle(spare, ring);
            particles.CopyParticle(ring, i);
            particles.CopyParticle(i, spare);
            state.ringIndex = static_cast<int32_t>((ring + 1) % m);
        }
        particles.Resize(count);
    }
    // Comes last, when the final count is settled, as the other ways out that keep particles do
    // too.
    particles.PadLastGroup();
}
