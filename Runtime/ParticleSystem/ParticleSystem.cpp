/*
 * Implements the particle system component: its construction and teardown, stopping and clearing
 * across a hierarchy, particle access for scripts, property setters, and the colours and bounds
 * handed to rendering. Data is split into run-time state, the settings header, the module set and
 * the particle arrays, which an update job may be using. The setters for speed, capacity, colour
 * and looping therefore complete a pending update before they write, then mark the procedural
 * shortcut invalid. Changes to the particle count go through Resize, followed by padding of the
 * last group of four wherever records were copied in.
 */
#include "Runtime/ParticleSystem/ParticleSystem.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "Runtime/BaseClasses/CoreTypeRegistration.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Memory/MemoryManager.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/ParticleSystem/ParticleSpeed.h"
#include "Runtime/ParticleSystem/ParticleSystemHelpers.h"
#include "Runtime/ParticleSystem/ParticleSystemManager.h"
#include "Runtime/ParticleSystem/ParticleSystemModuleSet.h"
#include "Runtime/ParticleSystem/ParticleSystemParticles.h"
#include "Runtime/ParticleSystem/ParticleSystemReadOnlyState.h"
#include "Runtime/ParticleSystem/ParticleSystemRenderer.h"
#include "Runtime/ParticleSystem/ParticleSystemState.h"
#include "Runtime/Transform/Transform.h"

TypeRecord ParticleSystem::s_Type;

ParticleSystemState::ParticleSystemState(MemLabelId label) : queuedEmissions(label), collisionQueries(label)
{
    emission.Reset(0);
}

// Rewinds the clock, the loop count and the ring position. Living particles, queued emissions and
// the play state are not touched; Clear deals with those.
void ParticleSystemState::Restart()
{
    accumulatedTime = 0.0f;
    currentTime = 0.0f;
    loopCount = 0;
    ringIndex = 0;
}

namespace
{
// A curve the procedural shortcut can integrate: constants, or curves short enough for
// the optimized form.
bool IsSimpleCurve(const MinMaxCurve& curve)
{
    const MinMaxCurveState state = curve.GetState();
    // Constants pass whatever their values; the remaining modes pass only when the curve has its
    // optimized form.
    return state == kMMCScalar || state == kMMCTwoConstants || curve.IsOptimized();
}

} // namespace

ParticleSystem::ParticleSystem(MemLabelId label, int creationMode) : Super(label, creationMode)
{
    // Built in this order; whatever was built is released when a later part fails.
    m_State = NuvroNew<ParticleSystemState>(label, label);
    // Set to null first, so the catch block never meets an uninitialised pointer when a later
    // allocation throws.
    m_ReadOnlyState = nullptr;
    m_Modules = nullptr;
    m_Particles = nullptr;
    try
    {
        m_ReadOnlyState = NuvroNew<ParticleSystemReadOnlyState>(label, label);
        m_Modules = NuvroNew<ParticleSystemModuleSet>(label, label);
        // Created last, so the catch block needs no release for the particles: if this call
        // throws, there are none.
        m_Particles = ParticleSystemParticles::Create();
    }
    catch (...)
    {
        NuvroDelete(m_Modules, label);
        NuvroDelete(m_ReadOnlyState, label);
        NuvroDelete(m_State, label);
        throw;
    }
}

ParticleSystem::~ParticleSystem()
{
    // The job may still be working on the state and the arrays, so it has to finish before
    // anything is taken apart.
    WaitForUpdateJob();
    if (ParticleSystemManager* manager = GetParticleSystemManager())
        manager->RemoveActive(*this);
    const MemLabelId label = GetMemoryLabel();
    NuvroDelete(m_State, label);
    NuvroDelete(m_ReadOnlyState, label);
    // The module set goes with the last reference to the particles: a holder of the
    // particles still reads the modules.
    if (m_Particles->Release())
        NuvroDelete(m_Modules, label);
}

// Replaces the stored fence without waiting on it, so an earlier update has to be completed before
// a new one is recorded here.
void ParticleSystem::SetPendingUpdate(const JobFence& fence)
{
    m_UpdateFence = fence;
    m_UpdatePending = true;
}

void ParticleSystem::Reset()
{
    Super::Reset();
    GameObject* gameObject = GetGameObject();
    // A particle system expects a renderer beside it, so one is added when the object has none. If
    // that fails, the error is logged and the reset carries on.
    if (gameObject != nullptr && gameObject->QueryComponent<ParticleSystemRenderer>() == nullptr)
    {
        core::string error;
        if (AddComponentInternal(*gameObject, ParticleSystemRenderer::GetTypeStatic(), nullptr, &error) == nullptr)
            DebugStringToFile(error.c_str(), __FILE__, __LINE__, kLogModeLog, GetInstanceID());
    }
    m_ReadOnlyState->Reset();
    if (ParticleSystemManager* manager = GetParticleSystemManager())
        m_ReadOnlyState->randomSeed = static_cast<int32_t>(manager->GetRandom().Get());
    m_Modules->Reset();
}

void ParticleSystem::CheckConsistency()
{
    Super::CheckConsistency();
    ParticleSystemReadOnlyState& header = *m_ReadOnlyState;
    // The order of the two checks matters. A system that does not loop first loses prewarm and so
    // keeps its start delay; only one that still prewarms has the delay set to 0. With looping
    // off, prewarm on and a delay of 2, the result is no prewarm and a delay of 2.
    if (!header.looping)
        header.prewarm = false;
    if (header.prewarm)
        header.startDelay.Reset(kMMCScalar, 0.0f);
    EmissionModule::CheckBurstConsistency(m_Modules->emission.GetData().bursts, header.lengthInSec);
    m_Modules->uv.CheckConsistency();
}

// Tells whether the procedural shortcut can stand in for simulating step by step; one
// disqualifying setting is enough for false. The answer depends on the header and the modules
// alone and is not cached here. Clear and PrepareForScriptEmission store it in the state, so it
// must be asked for again after those settings change.
bool ParticleSystem::ComputeProcedural() const
{
    const ParticleSystemReadOnlyState& header = *m_ReadOnlyState;
    const ParticleSystemModuleSet& m = *m_Modules;
    if (header.moveWithTransform != kSimulationSpaceLocal || header.stopAction != kStopActionNone)
        return false;
    const MinMaxCurve& distanceRate = m.emission.GetData().rateOverDistance;
    // Emission over distance depends on the path the emitter took, which the current time alone
    // does not give.
    if (distanceRate.GetScalar() != 0.0f)
        return false;
    if (m.externalForces.enabled || m.clampVelocity.enabled || m.rotationBySpeed.enabled || m.collision.enabled ||
        m.trigger.enabled || m.sub.enabled || m.noise.enabled)
        return false;
    // Of the trail modes only ribbons are compatible.
    if (m.trail.enabled && m.trail.mode != TrailModule::kModeRibbon)
        return false;
    if (m.initial.enabled)
    {
        // Gravity has to be a single constant, and an infinite or NaN lifetime is turned away.
        if (m.initial.gravityModifier.GetState() != kMMCScalar || !std::isfinite(m.initial.startLifetime.GetScalar()))
            return false;
    }
    if (m.rotation.enabled)
    {
        if (!IsSimpleCurve(m.rotation.curve))
            return false;
        // The x and y curves count only with separate axes; the main curve was checked above in
        // either case.
        if (m.rotation.separateAxes && (!IsSimpleCurve(m.rotation.x) || !IsSimpleCurve(m.rotation.y)))
            return false;
    }
    if (m.velocity.enabled)
    {
        if (!IsSimpleCurve(m.velocity.x) || !IsSimpleCurve(m.velocity.y) || !IsSimpleCurve(m.velocity.z))
            return false;
        // Orbital and radial velocity must be absent, judged by the scalars of their curves.
        if (m.velocity.orbitalX.GetScalar() != 0.0f || m.velocity.orbitalY.GetScalar() != 0.0f ||
            m.velocity.orbitalZ.GetScalar() != 0.0f || m.velocity.radial.GetScalar() != 0.0f)
            return false;
    }
    if (m.force.enabled)
    {
        // Values drawn anew in each frame cannot be integrated ahead, however simple the curves
        // are.
        if (!IsSimpleCurve(m.force.x) || !IsSimpleCurve(m.force.y) || !IsSimpleCurve(m.force.z) || m.force.randomizePerFrame)
            return false;
    }
    return true;
}

// Bounds cover particle positions only, in the space the simulation runs in; particle size is not
// added here. With no particles the box shrinks to a point at the origin. GetWorldBounds turns the
// result into world space.
void ParticleSystem::RecomputeBounds()
{
    ParticleSystemParticles& particles = *m_Particles;
    ParticleSystemState& state = *m_State;
    const size_t count = particles.GetCount();
    if (count == 0)
    {
        state.boundsMin = state.boundsMax = Vector3f(0.0f, 0.0f, 0.0f);
        return;
    }
    float low[3], high[3];
    particles.GetPositionRange(low, high);
    state.boundsMin = Vector3f(low[0], low[1], low[2]);
    state.boundsMax = Vector3f(high[0], high[1], high[2]);
}

void ParticleSystem::Stop(int32_t stopBehavior)
{
    ParticleSystemState& state = *m_State;
    state.needsRestart = true;
    // Has to be set before Clear runs, because Clear moves the system to the stopped state only
    // when it sees this flag.
    state.stoppedEmitting = true;
    state.stopTime = ParticleSystemHelpers::CurrentEngineTime();
    // With nothing alive and nothing queued there is nothing to play out, so a plain stop ends at
    // once. Otherwise the play state is left alone and the living particles can run their course.
    if (stopBehavior == kStopEmittingAndClear || (m_Particles->GetCount() == 0 && state.queuedEmissions.empty()))
        Clear();
}

// Removes particles, recorded collisions and queued emissions. A system that is still emitting
// stays in its play state and goes on from empty; one that has stopped emitting becomes stopped
// and gives its lights back. The stop time that Stop has just set is cleared as well.
void ParticleSystem::Clear()
{
    ParticleSystemParticles& particles = *m_Particles;
    ParticleSystemState& state = *m_State;
    particles.Resize(0);
    particles.collisionEvents.clear();
    // The marks are zeroed in place, so the array keeps its length.
    std::fill(particles.scriptMarkedBits.begin(), particles.scriptMarkedBits.end(), 0u);
    state.queuedEmissions.clear();
    state.cullTime = 0.0;
    state.stopTime = 0.0;
    state.ringIndex = 0;
    if (state.stoppedEmitting)
    {
        state.playState = kParticleSystemStopped;
        m_Modules->lights.RecycleLights();
    }
    state.procedural = ComputeProcedural();
    RecomputeBounds();
}

// Stops the systems found in the walk. The list of sub-emitters grows over the whole walk, so a
// system that an earlier visit listed is not stopped again on its own visit. With a plain stop
// such a sub-emitter is not stopped here at all; with a clearing stop it was already dealt with
// through its owner.
void ParticleSystem::StopWithChildren(Transform& transform, bool withChildren, int32_t stopBehavior)
{
    dynamic_array<ParticleSystem*> subEmitters(kMemTempAlloc);
    const bool syncAll = stopBehavior == kStopEmittingAndClear;
    auto visit = [&](Transform& visited) {
        ParticleSystem* system = ParticleSystemHelpers::SystemOf(visited);
        if (system == nullptr)
            return;
        // Marks where this system's entries begin, so the loop below does not repeat those of
        // earlier visits.
        const size_t first = subEmitters.size();
        ParticleSystemHelpers::AppendSubEmitters(*system, subEmitters);
        if (stopBehavior == kStopEmittingAndClear)
        {
            // Sub-emitters are stopped before their owner, each after its own pending update is
            // complete.
            for (size_t i = first; i < subEmitters.size(); ++i)
                CompletePendingUpdate(subEmitters[i], true)->Stop(kStopEmittingAndClear);
        }
        if (!ParticleSystemHelpers::Contains(subEmitters, system))
            CompletePendingUpdate(system, syncAll)->Stop(stopBehavior);
    };
    ParticleSystemHelpers::WalkHierarchy(transform, withChildren, visit);
}

// Clears each system found together with its sub-emitters. Unlike StopWithChildren it skips
// nothing: a sub-emitter that is also part of the hierarchy is cleared again on its own visit,
// which finds it already empty.
void ParticleSystem::ClearWithChildren(Transform& transform, bool withChildren)
{
    dynamic_array<ParticleSystem*> subEmitters(kMemTempAlloc);
    auto visit = [&](Transform& visited) {
        ParticleSystem* system = ParticleSystemHelpers::SystemOf(visited);
        if (system == nullptr)
            return;
        const size_t first = subEmitters.size();
        ParticleSystemHelpers::AppendSubEmitters(*system, subEmitters);
        for (size_t i = first; i < subEmitters.size(); ++i)
            CompletePendingUpdate(subEmitters[i], true)->Clear();
        CompletePendingUpdate(system, true)->Clear();
    };
    ParticleSystemHelpers::WalkHierarchy(transform, withChildren, visit);
}

// Wakes the system so that particles added by a script are simulated. On an inactive object it
// changes nothing, though EmitParticle still stores its particle afterwards.
void ParticleSystem::PrepareForScriptEmission()
{
    GameObject* gameObject = GetGameObject();
    if (gameObject == nullptr || !gameObject->IsActiveInHierarchy())
        return;
    ParticleSystemState& state = *m_State;
    if (state.playState != kParticleSystemPlaying)
    {
        state.playState = kParticleSystemPlaying;
        // Playing but not emitting: the script's particles live on while the system adds none of
        // its own.
        state.stoppedEmitting = true;
        state.firstUpdate = true;
        // Seeds start over only after a stop, and not for a sub-emitter.
        if (!state.isSubEmitter && state.needsRestart)
            RestartSeeds();
        SetTransformInterest(true);
        state.procedural = ComputeProcedural();
    }
    // Runs for a system that was already playing too, so being registered does not depend on the
    // branch above.
    if (ParticleSystemManager* manager = GetParticleSystemManager())
        manager->AddActive(*this);
}

// Collects which optional arrays the modules and the renderer need and applies that to the
// particles. A missing object or renderer simply asks for nothing.
void ParticleSystem::EnsureRequiredArrays()
{
    ParticleArrayRequests requests;
    const ParticleSystemRenderer* renderer =
        GetGameObject() != nullptr ? GetGameObject()->QueryComponent<ParticleSystemRenderer>() : nullptr;
    const bool noiseSets[2] = {renderer != nullptr && renderer->RequestsNoiseSet(0), renderer != nullptr && renderer->RequestsNoiseSet(1)};
    m_Modules->GatherArrayRequests(requests, renderer != nullptr && renderer->RendersMeshes(), noiseSets);
    // Script records may have forced 3D size or rotation that no module asks for; passing the
    // flags on keeps those arrays requested.
    requests.forced3DSize = m_State->size3DForced;
    requests.forced3DRotation = m_State->rotation3DForced;
    m_Particles->ApplyArrayRequests(requests);
}

// Adds just the arrays this record has data for. The 3D size and rotation flags are remembered in
// the state for later calls of EnsureRequiredArrays, while angular velocity and rotation axis are
// judged anew for each record.
void ParticleSystem::AddArraysForRecord(const ScriptParticle& record)
{
    ParticleSystemParticles& particles = *m_Particles;
    ParticleSystemState& state = *m_State;
    const Vector3f zero(0.0f, 0.0f, 0.0f);
    if (!(record.angularVelocity == zero))
        particles.AddAngularVelocity();
    if ((record.flags & ScriptParticle::kFlag3DRotation) != 0)
    {
        particles.Add3DRotation();
        state.rotation3DForced = true;
    }
    if ((record.flags & ScriptParticle::kFlag3DSize) != 0)
    {
        particles.Add3DSize();
        state.size3DForced = true;
    }
    if (!(record.axisOfRotation == zero))
        particles.AddAxisOfRotation();
}

// Appends one particle from a script record. The arrays have to exist before CopyIn fills them, so
// the sequence is: wake the system, add what the modules need, add what the record needs, then
// resize and copy.
void ParticleSystem::EmitParticle(const ScriptParticle& particle)
{
    ParticleSystemState& state = *m_State;
    // The shortcut cannot account for a particle that a script put in.
    state.proceduralInvalid = true;
    ScriptParticle record = particle;
    // More time left than the whole lifetime would mean a negative age.
    record.remainingLifetime = std::min(record.remainingLifetime, record.startLifetime);
    state.largestParticleSize = std::max(state.largestParticleSize, ParticleSystemHelpers::LargestComponent(record.startSize));
    // The negated comparison turns away NaN along with zero and negative times. The largest size
    // has already been raised by then.
    if (!(record.remainingLifetime > 0.0f))
        return;
    PrepareForScriptEmission();
    EnsureRequiredArrays();
    AddArraysForRecord(record);
    // The record carries the emitter's velocity in world space only; the particle's own
    // velocity is left as given.
    record.inheritedVelocity = m_ReadOnlyState->moveWithTransform == kSimulationSpaceWorld ? state.transform.emitterVelocity
                                                                                          : Vector3f(0.0f, 0.0f, 0.0f);
    ParticleSystemParticles& particles = *m_Particles;
    const size_t index = particles.GetCount();
    particles.Resize(index + 1);
    particles.CopyIn(&record, 1, index);
    // Work is done in groups of four, so the unused lanes after the new particle must hold usable
    // values.
    particles.PadLastGroup();
    // On an inactive object the state may not be playing, and then the bounds are brought up to
    // date here.
    if (state.playState != kParticleSystemPlaying)
        RecomputeBounds();
}

// Writes records from offset onwards and drops the particles behind them: with 10 alive, 2 records
// at offset 4 leave 6. Negative arguments, or a null pointer with a positive size, change nothing.
// A size of 0 cuts the particles at offset, or leaves the count alone when offset lies beyond it.
void ParticleSystem::SetParticles(const ScriptParticle* records, int32_t size, int32_t offset)
{
    if (size < 0 || offset < 0 || (records == nullptr && size > 0))
        return;
    ParticleSystemParticles& particles = *m_Particles;
    ParticleSystemState& state = *m_State;
    state.proceduralInvalid = true;
    // A working copy, so the clamping does not alter the caller's records.
    dynamic_array<ScriptParticle> clamped(kMemTempAlloc);
    clamped.assign(records, records + size);
    for (ScriptParticle& record : clamped)
    {
        record.remainingLifetime = std::min(record.remainingLifetime, record.startLifetime);
        state.largestParticleSize = std::max(state.largestParticleSize, ParticleSystemHelpers::LargestComponent(record.startSize));
        if ((record.flags & ScriptParticle::kFlag3DRotation) != 0 && !state.rotation3DForced)
        {
            particles.Add3DRotation();
            state.rotation3DForced = true;
        }
        if ((record.flags & ScriptParticle::kFlag3DSize) != 0 && !state.size3DForced)
        {
            particles.Add3DSize();
            state.size3DForced = true;
        }
    }
    particles.AddAxisOfRotation();
    particles.AddIntegerArrays(ParticleSystemParticles::kMaxIntegerArrays);
    // Comes after the loop above, so the forced 3D flags it may have set are part of the request.
    EnsureRequiredArrays();

    // Slots between the living particles and the offset would be live without data: they
    // take copies of the first record, so every live slot holds a written particle.
    const size_t oldCount = particles.GetCount();
    const size_t first = static_cast<size_t>(offset);
    const size_t newCount = first + static_cast<size_t>(size);
    particles.Resize(newCount);
    // With 2 alive, 3 records and offset 5, slots 2 to 4 take the first record, 5 to 7 the given
    // ones, and the count becomes 8.
    if (size > 0)
        for (size_t gap = oldCount; gap < first; ++gap)
            particles.CopyIn(clamped.data(), 1, gap);
    else if (oldCount < first)
        particles.Resize(oldCount);
    if (size > 0)
        particles.CopyIn(clamped.data(), static_cast<size_t>(size), first);

    size_t count = particles.GetCount();
    // Starts at the beginning of the group that holds the first written slot; for offset 6 that is
    // 4.
    for (size_t i = std::min(first & ~size_t(3), count); i < count;)
    {
        if (particles.lifetimePercentage[i] > 100.0f)
            particles.KillParticle(i, count);
        else
            ++i;
    }
    // The count must be final before the padding and the bounds, which both depend on it.
    particles.Resize(count);
    particles.PadLastGroup();
    RecomputeBounds();
}

// Copies living particles out and returns how many. A negative size means as many as the capacity
// allows: with 10 alive, offset 7 and capacity 5 the result is 3. A null buffer, a capacity of 0
// or an offset outside the living range gives 0.
int32_t ParticleSystem::GetParticles(ScriptParticle* records, int32_t capacity, int32_t size, int32_t offset)
{
    ParticleSystemParticles& particles = *m_Particles;
    const int64_t count = static_cast<int64_t>(particles.GetCount());
    if (records == nullptr || offset < 0 || offset >= count || capacity <= 0)
        return 0;
    const int64_t wanted = size >= 0 ? std::min<int64_t>(capacity, size) : capacity;
    const int64_t copied = std::min<int64_t>(wanted, count - offset);
    // Reading adds these arrays too, so a call meant only to look at particles can still change
    // the storage.
    particles.AddAxisOfRotation();
    particles.AddIntegerArrays(ParticleSystemParticles::kMaxIntegerArrays);
    particles.CopyOut(static_cast<size_t>(offset), static_cast<size_t>(copied), records);
    return static_cast<int32_t>(copied);
}

int32_t ParticleSystem::GetParticleCount() const
{
    return static_cast<int32_t>(m_Particles->GetCount());
}

// Sets the flag here and passes it down through children that have a particle system themselves. A
// child without one ends its branch, so systems further below it are not reached.
void ParticleSystem::SetPlayOnAwakeInHierarchy(bool playOnAwake)
{
    m_ReadOnlyState->playOnAwake = playOnAwake;
    GameObject* gameObject = GetGameObject();
    Transform* transform = gameObject != nullptr ? gameObject->QueryComponent<Transform>() : nullptr;
    if (transform == nullptr)
        return;
    for (size_t i = 0; i < transform->GetChildCount(); ++i)
        if (Transform* child = transform->GetChild(static_cast<int>(i)))
            if (ParticleSystem* system = ParticleSystemHelpers::SystemOf(*child))
                system->SetPlayOnAwakeInHierarchy(playOnAwake);
}

void ParticleSystem::SetSimulationSpeed(float speed)
{
    // The update job may be reading the header, so it is completed before the value changes.
    CompletePendingUpdate(this, false);
    m_ReadOnlyState->SetSimulationSpeed(speed);
    m_State->proceduralInvalid = true;
}

void ParticleSystem::SetMaxNumParticles(int32_t count)
{
    CompletePendingUpdate(this, false);
    m_Modules->initial.SetMaxNumParticles(count);
    m_State->proceduralInvalid = true;
}

void ParticleSystem::SetStartColor(const MinMaxGradient& color)
{
    CompletePendingUpdate(this, false);
    // Replaces the whole gradient, mode included, and affects the module's settings rather than
    // colours already stored in particles.
    m_Modules->initial.startColor = color;
    m_State->proceduralInvalid = true;
}

void ParticleSystem::SetLooping(bool looping)
{
    CompletePendingUpdate(this, false);
    m_ReadOnlyState->looping = looping;
    m_State->proceduralInvalid = true;
}

float ParticleSystem::GetDuration() const
{
    return m_ReadOnlyState->lengthInSec;
}

int32_t ParticleSystem::GetSimulationSpace() const
{
    return m_ReadOnlyState->moveWithTransform;
}

float ParticleSystem::GetStartLifetimeMultiplier() const
{
    return m_Modules->initial.startLifetime.GetScalar();
}

bool ParticleSystem::GetLooping() const
{
    return m_ReadOnlyState->looping;
}

namespace
{
// log2 of a positive float from its exponent and a cubic in its mantissa.
float FastLog2(float x)
{
    // The bits are copied rather than read through a cast pointer, which the aliasing rules
    // forbid.
    uint32_t bits;
    std::memcpy(&bits, &x, sizeof bits);
    // The exponent is stored with 127 added: 0.25 holds 125 and yields -2.
    const int exponent = static_cast<int>((bits >> 23) & 0xFFu) - 127;
    // Putting 127 into the exponent field brings the mantissa into the range from 1 up to 2.
    const uint32_t mantissaBits = (bits & 0x7FFFFFu) | 0x3F800000u;
    float mantissa;
    std::memcpy(&mantissa, &mantissaBits, sizeof mantissa);
    const float m = mantissa - 1.0f;
    // The cubic is 0 at m = 0 and very nearly 1 at m = 1, so the pieces join at powers of two. The
    // input must be positive; the only caller passes at least 0.09.
    return static_cast<float>(exponent) + m * 1.4379071f + m * m * (m * 0.19438113f - 0.6322882f);
}

// 2^y from the integer part and a quadratic in the fraction.
float FastExp2(float y)
{
    y = std::max(y, -127.0f);
    // Rounding down keeps the fraction from 0 up to 1 for negative input too: -1.25 splits into -2
    // and 0.75.
    const float whole = std::floor(y);
    const float fraction = y - whole;
    return std::ldexp(1.0f + fraction * 0.6822701f + fraction * fraction * 0.31772992f, static_cast<int>(whole));
}

uint32_t ToLinearChannel(uint32_t channel)
{
    const float c = static_cast<float>(channel) / 255.0f;
    // The sRGB decoding curve, with its straight part for dark values and the power 2.4 for the
    // rest. Byte 128 is about 0.502, decodes to about 0.217 and comes out as 55.
    float linear = c <= 0.04045f ? c / 12.92f : FastExp2(2.4f * FastLog2((c + 0.055f) / 1.055f));
    // The approximations can land slightly outside the range, and a result above 1 would spill
    // into the next channel when packed.
    linear = std::min(std::max(linear, 0.0f), 1.0f);
    return static_cast<uint32_t>(linear * 255.0f + 0.5f);
}

uint32_t KeepChannel(uint32_t channel)
{
    // Alpha carries no sRGB curve; dividing by 255 and rounding back returns the same byte.
    const float c = std::min(std::max(static_cast<float>(channel) / 255.0f, 0.0f), 1.0f);
    return static_cast<uint32_t>(c * 255.0f + 0.5f);
}
} // namespace

// Fills colors with what is drawn: the particle's own colour, then colour by age, then colour by
// speed. The modules multiply the stored values, so conversion to linear comes last. The buffer
// must hold the count rounded up to four, so 5 particles need 8 slots. frames may be null and is
// left untouched when the texture sheet module is off.
void ParticleSystem::ComputeRenderColors(const ParticleSystemModuleSet& modules, const ParticleSystemParticles& particles,
                                         uint32_t* colors, float* frames, bool linearColorSpace)
{
    const size_t count = particles.GetCount();
    const size_t padded = (count + 3) & ~size_t(3);
    std::copy(particles.color.data(), particles.color.data() + padded, colors);
    if (modules.color.enabled)
        modules.color.UpdateColors(particles, colors);
    if (modules.colorBySpeed.enabled)
        modules.colorBySpeed.Update(particles, colors);
    if (linearColorSpace)
    {
        // Only living particles are converted; the padding slots keep their unconverted colours.
        for (size_t i = 0; i < count; ++i)
        {
            const uint32_t c = colors[i];
            colors[i] = ToLinearChannel(c & 0xFFu) | (ToLinearChannel((c >> 8) & 0xFFu) << 8) |
                        (ToLinearChannel((c >> 16) & 0xFFu) << 16) | (KeepChannel(c >> 24) << 24);
        }
    }
    if (frames != nullptr && modules.uv.enabled)
        modules.uv.UpdateParticles(particles, frames);
}

void ParticleSystem::GetTextureSheetTiles(int32_t& tilesX, int32_t& tilesY) const
{
    // With the module off the whole texture counts as a single tile.
    const UVModule& uv = m_Modules->uv;
    tilesX = uv.enabled ? uv.tilesX : 1;
    tilesY = uv.enabled ? uv.tilesY : 1;
}

void ParticleSystem::GetWorldBounds(Vector3f& center, Vector3f& extents) const
{
    const ParticleSystemState& state = *m_State;
    center = (state.boundsMin + state.boundsMax) * 0.5f;
    extents = (state.boundsMax - state.boundsMin) * 0.5f;
    // In world space the positions are already where they are drawn.
    if (m_ReadOnlyState->moveWithTransform == kSimulationSpaceWorld)
        return;
    // The box of the transformed local box.
    const Matrix4x4f& m = state.transform.localToWorld;
    const Vector3f localCenter = center;
    const Vector3f localExtents = extents;
    center = m.MultiplyPoint3(localCenter);
    float world[3];
    // Absolute values make the axis contributions add up instead of cancelling under rotation. A
    // quarter turn about z takes extents (1, 2, 3) to (2, 1, 3).
    for (int row = 0; row < 3; ++row)
        world[row] = std::fabs(m.Get(row, 0)) * localExtents.x + std::fabs(m.Get(row, 1)) * localExtents.y +
                     std::fabs(m.Get(row, 2)) * localExtents.z;
    extents = Vector3f(world[0], world[1], world[2]);
}

// Registers this class and then its renderer's. The three getters are called for their side effect
// alone, so their results are dropped.
void RegisterParticleSystemClass()
{
    // Defined before the messages are numbered.
    GetParticleSystemStoppedMessage();
    GetParticleCollisionMessage();
    GetParticleTriggerMessage();
    RegisterObjectClass({&ParticleSystem::s_Type, Nuvro::Component::GetTypeStatic(), "ParticleSystem", "", "ParticleSystem", 198,
                         sizeof(ParticleSystem), &ProduceObjectOfType<ParticleSystem>, &ParticleSystem::InitializeClass, nullptr,
                         &ParticleSystem::CleanupClass});
    RegisterParticleSystemRendererClass();
}
