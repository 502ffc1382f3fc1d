// Advancing a particle system outside the frame's update: Simulate by a given time (with
// a restart and the prewarm that makes a looping system start as if it had been running),
// the synchronous update it runs, and the culling of systems whose renderer is not seen,
// with the catch-up when it is seen again.

#include <algorithm>
#include <cmath>

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/ParticleSystem/ParticleSystem.h"
#include "Runtime/ParticleSystem/ParticleSystemHelpers.h"
#include "Runtime/ParticleSystem/ParticleSystemManager.h"
#include "Runtime/ParticleSystem/ParticleSystemModuleSet.h"
#include "Runtime/ParticleSystem/ParticleSystemParticles.h"
#include "Runtime/ParticleSystem/ParticleSystemReadOnlyState.h"
#include "Runtime/ParticleSystem/ParticleSystemRenderer.h"
#include "Runtime/ParticleSystem/ParticleSystemState.h"
#include "Runtime/ParticleSystem/ParticleSystemUpdate.h"
#include "Runtime/ParticleSystem/PolynomialCurve.h"

namespace
{
float FixedTimeStep()
{
    const TimeManager* time = GetTimeManagerPtr();
    // The fallback also keeps the step above zero without a time manager; SetUpPrewarm divides by
    // it for a remainder and advances its loop by it.
    return time != nullptr ? time->GetFixedDeltaTime() : 0.02f;
}

float MaximumStartLifetime(ParticleSystem& system)
{
    return GetValueRange(system.GetModules().initial.startLifetime).max;
}

// The longest a system's particles and those of the sub-emitters it drives live.
float PrewarmLifetime(ParticleSystem& system, dynamic_array<ParticleSystem*>& path)
{
    // A sub-emitter's particle can be born as late as its parent's death, so lifetimes add up
    // along a chain: 2 seconds driving a sub-emitter of 3 gives 5. The path holds the systems
    // being visited; one met again returns just its own lifetime, which ends cycles.
    const float own = MaximumStartLifetime(system);
    if (!system.GetModules().sub.enabled || ParticleSystemHelpers::Contains(path, &system))
        return own;
    path.push_back(&system);
    float longest = own;
    dynamic_array<ParticleSystem*> emitters(kMemTempAlloc);
    ParticleSystemHelpers::AppendSubEmitters(system, emitters);
    for (ParticleSystem* emitter : emitters)
        longest = std::max(longest, PrewarmLifetime(*emitter, path) + own);
    // Leaving the path again lets a system shared by two branches be counted in full in each.
    path.pop_back();
    return longest;
}

ParticleSystemRenderer* RendererOfSystem(ParticleSystem& system)
{
    GameObject* gameObject = system.GetGameObject();
    return gameObject != nullptr ? gameObject->QueryComponent<ParticleSystemRenderer>() : nullptr;
}
} // namespace

void ParticleSystem::UpdateImmediate(int flags, float time)
{
    // A pending update may still be working on this state, so it has to finish before anything
    // here is read or changed.
    CompletePendingUpdate(this, false);
    ParticleSystemUpdateData data(*this);
    // A system that is not playing goes through all the steps with zero time. Callers that want it
    // to advance must set the play state first, as Simulate does.
    data.deltaTime = m_State->playState == kParticleSystemPlaying ? time : 0.0f;
    if (const TimeManager* timeManager = GetTimeManagerPtr())
    {
        data.fixedStep = timeManager->GetFixedDeltaTime();
        data.maximumStep = timeManager->GetMaximumParticleDeltaTime();
    }
    data.now = ParticleSystemHelpers::CurrentEngineTime();
    UpdateTransformData();
    PrepareForUpdate();
    GatherPreUpdateData(data);
    UpdateSystem(data, flags, 0);
    FinishUpdate();
}

void ParticleSystem::FinishStop()
{
    FinishStopOnJob();
    UpdateBounds();
}

// Moves the system to the start of the last stretch that still matters at time x and returns in
// simulateFor how long to run from there. It returns false, leaving simulateFor untouched, when
// nothing would be alive or the numbers are too large.
bool ParticleSystem::SetUpPrewarm(float x, float& simulateFor)
{
    ParticleSystemReadOnlyState& header = *m_ReadOnlyState;
    ParticleSystemState& state = *m_State;
    const float a = FixedTimeStep();
    dynamic_array<ParticleSystem*> path(kMemTempAlloc);
    const float L = PrewarmLifetime(*this, path);
    const float D = header.lengthInSec;
    if (!header.looping && L + D < x)
        return false;
    // With x = 10, a step of 0.25, lifetime 3 and duration 5, g is 0, h is 7 and span is 3: seven
    // seconds are skipped and three simulated, starting at loop time 2.
    const float g = std::fmod(x, a);
    float h = x - L - g;
    float span = L + g;
    // Without prewarm nothing may happen before time 0, so a negative start is lifted to 0 and the
    // run is no longer than x.
    if (!header.prewarm)
    {
        h = std::max(h, 0.0f);
        span = std::min(span, x);
    }
    // The span is in the system's own time, so speed 2 halves the time to ask for. The floor
    // avoids dividing by a speed of zero.
    simulateFor = span / std::max(header.simulationSpeed, 0.001f);
    // A prewarm from x = 0 starts before zero: with lifetime 3 and duration 5, h is -3 and m
    // becomes -3 + 5 = 2, the same point one loop later.
    const float m = h < 0.0f ? h + D * std::ceil(-h / D) : h;
    state.currentTime = std::fmod(m, D);

    // Emission catch-up: the counting runs over the skipped time without making particles.
    const float end = std::fabs(h) + m;
    // The loop below advances by a; if that step is lost in rounding against m or end, it would
    // not finish. The comparisons are negated so that NaN is refused too.
    if (!(end < a + end) || m == a + m || !(m <= a + m))
    {
        ErrorStringObject("Precision issue while prewarming particle system - 'Duration' or 'Start Lifetime' is likely a too large value.",
                          GetInstanceID());
        return false;
    }
    ParticleSystemEmissionState catchUp;
    catchUp.Reset(static_cast<uint32_t>(header.randomSeed));
    const ParticleSystemEmissionData& emission = m_Modules->emission.GetData();
    for (float t = m; t < end - 0.0001f; t += a)
    {
        EmissionModule::EmitOverDistance(catchUp, emission, Vector3f(0.0f, 0.0f, 0.0f), std::fmod(t, D), a, D);
        EmissionModule::EmitOverTime(catchUp, emission, std::fmod(t, D), std::fmod(t + a, D), D);
    }
    const float u = catchUp.carriedFraction;
    state.emission.carriedFraction = (h >= 0.0f ? u : 1.0f - u) + 0.0001f;
    return true;
}

void ParticleSystem::Simulate(int flags, float t)
{
    CompletePendingUpdate(this, false);
    ParticleSystemState& state = *m_State;
    const ParticleSystemReadOnlyState& header = *m_ReadOnlyState;
    const int fixed = flags & kSimulateFixedStep;
    bool stoppedBySetUp = false;
    if ((flags & kSimulateRestart) != 0)
    {
        RestartSeeds();
        state.needsRestart = true;
        state.stoppedEmitting = true;
        state.stopTime = ParticleSystemHelpers::CurrentEngineTime();
        FinishStop();
        PlayInternal(false);
        // A non-looping system, or a time of zero, is covered by the prewarm alone. A looping one
        // is set up for time 0 and then advanced by t in a second update.
        const bool simple = t == 0.0f || !header.looping;
        float c = 0.0f;
        if (simple)
        {
            c = t;
            if (state.currentTime == 0.0f)
            {
                // The start delay uses up time first: with 2 seconds of delay and 5 asked for, 3
                // are simulated; with 1 asked for, none are and 1 second of delay remains.
                const float delay = std::min(state.startDelayRemaining, c);
                c -= delay;
                state.startDelayRemaining -= delay;
            }
        }
        float prewarmTime = 0.0f;
        if (!SetUpPrewarm(c, prewarmTime))
        {
            state.needsRestart = true;
            state.stoppedEmitting = true;
            state.stopTime = ParticleSystemHelpers::CurrentEngineTime();
            FinishStop();
            stoppedBySetUp = true;
        }
        else
        {
            // A procedural system places the particles of the prewarm in closed form.
            const bool queue = state.procedural && !state.proceduralInvalid;
            UpdateImmediate(fixed | (queue ? kParticleUpdateQueueEmission : 0), prewarmTime);
            if (!simple)
                UpdateImmediate(fixed, t);
        }
    }
    else
    {
        // UpdateImmediate advances only a playing system, so a paused one is set to play for this
        // call and paused again below.
        state.playState = kParticleSystemPlaying;
        UpdateImmediate(fixed, t);
    }
    // After a failed set-up the system stays stopped with needsRestart set; pausing it here would
    // clear that.
    if (!stoppedBySetUp)
    {
        state.playState = kParticleSystemPaused;
        state.needsRestart = false;
        if (ParticleSystemManager* manager = GetParticleSystemManager())
            manager->RemoveActive(*this);
    }
    dynamic_array<ParticleSystem*> emitters(kMemTempAlloc);
    ParticleSystemHelpers::AppendSubEmitters(*this, emitters);
    for (ParticleSystem* emitter : emitters)
        if (emitter != this)
            emitter->UpdateBounds();
}

bool ParticleSystem::IsAliveAt(double now) const
{
    const ParticleSystemState& state = *m_State;
    const ParticleSystemReadOnlyState& header = *m_ReadOnlyState;
    const double lifetime = GetValueRange(m_Modules->initial.startLifetime).max;
    // Valid for a system culled at cullTime, when currentTime stopped. With length 5, lifetime 2
    // and culling at time 4, it counts as alive for 3 more seconds.
    if (!header.looping && now - state.cullTime + state.currentTime > header.lengthInSec + lifetime)
        return false;
    if (state.stoppedEmitting && now - state.stopTime > lifetime)
        return false;
    return true;
}

void ParticleSystem::EnterCullingCheck()
{
    ParticleSystemState& state = *m_State;
    ParticleSystemRenderer* renderer = RendererOfSystem(*this);
    if (renderer == nullptr || !renderer->IsInScene() || state.culled)
        return;
    const int32_t mode = m_ReadOnlyState->cullingMode;
    // Automatic culling is limited to looping systems that are still procedural, whose state can
    // be computed for a later time without the steps between.
    const bool cull = mode == kCullingPauseAndCatchup || mode == kCullingPause ||
                      (mode == kCullingAutomatic && m_ReadOnlyState->looping && state.procedural && !state.proceduralInvalid);
    if (!cull)
        return;
    CompletePendingUpdate(this, false);
    state.culled = true;
    state.cullTime = ParticleSystemHelpers::CurrentEngineTime();
    if (ParticleSystemManager* manager = GetParticleSystemManager())
        manager->RemoveActive(*this);
}

void ParticleSystem::LeaveCulling()
{
    ParticleSystemState& state = *m_State;
    if (!state.culled)
        return;
    state.culled = false;
    // A system that was paused or stopped while hidden is only unmarked; it has no time to catch
    // up.
    if (state.playState != kParticleSystemPlaying)
        return;
    const double now = ParticleSystemHelpers::CurrentEngineTime();
    if (!IsAliveAt(now))
    {
        state.needsRestart = true;
        state.stoppedEmitting = true;
        state.stopTime = now;
        FinishStop();
        return;
    }
    // Simulate and PlayInternal overwrite these, so they are kept here and put back at the end;
    // otherwise a system that had stopped would emit again.
    const bool needsRestart = state.needsRestart;
    const bool stoppedEmitting = state.stoppedEmitting;
    const double stopTime = state.stopTime;
    if (m_ReadOnlyState->cullingMode == kCullingPauseAndCatchup)
    {
        const float duration = m_ReadOnlyState->lengthInSec;
        auto wrapped = [&](double span) {
            // Whole loops are dropped: 12 hidden seconds of a 5 second loop cost 2. A non-looping
            // system keeps the full span, which IsAliveAt has already bounded.
            return static_cast<float>(m_ReadOnlyState->looping ? std::fmod(span, double(duration)) : span);
        };
        // Culled at 10, stopped at 13 and seen at 14, the system runs 3 seconds emitting and then
        // 1 second without.
        if (stoppedEmitting && stopTime > state.cullTime)
        {
            // Emitting until the stop, then only the living particles.
            state.stoppedEmitting = false;
            Simulate(kSimulateFixedStep, wrapped(stopTime - state.cullTime));
            state.stoppedEmitting = true;
            Simulate(kSimulateFixedStep, static_cast<float>(now - stopTime));
        }
        else
            Simulate(kSimulateFixedStep, wrapped(now - state.cullTime));
    }
    state.needsRestart = false;
    // Simulate left the system paused and off the manager's active list, so it has to be started
    // again.
    PlayInternal(true);
    state.needsRestart = needsRestart;
    state.stoppedEmitting = stoppedEmitting;
    state.stopTime = stopTime;
}
