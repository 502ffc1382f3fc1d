// Playback and script emission of a particle system: Play and its hierarchy walk, the
// start delay, seeds and reserved room, emission by count and with parameters, the
// emitter's transform data and its interest in transform changes, the stop at the end of
// an update with its stop actions, and the component's load, deactivation and
// destruction hooks.

#include <algorithm>
#include <cmath>

#include "Runtime/BaseClasses/EngineMessage.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/MessageDispatchTable.h"
#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/ParticleSystem/ParticleSystem.h"
#include "Runtime/ParticleSystem/ParticleSystemHelpers.h"
#include "Runtime/ParticleSystem/ParticleSystemManager.h"
#include "Runtime/ParticleSystem/ParticleSystemModuleSet.h"
#include "Runtime/ParticleSystem/ParticleSystemParticles.h"
#include "Runtime/ParticleSystem/ParticleSystemReadOnlyState.h"
#include "Runtime/ParticleSystem/ParticleSystemRenderer.h"
#include "Runtime/ParticleSystem/ParticleSystemState.h"
#include "Runtime/ParticleSystem/PolynomialCurve.h"
#include "Runtime/Transform/Transform.h"
#include "Runtime/Transform/TransformChangeDispatch.h"
#include "Runtime/Transform/TransformHierarchyChangeDispatch.h"

namespace
{
// A play reserves room for at most this many particles.
constexpr double kMaxReservedParticles = 50000.0;

// Seed offsets of the per-particle draws of script emission.
constexpr uint32_t kStartSpeedRandomOffset = 2527743459u;
// A different offset from the one for speed, so a particle's two draws come from different seeds
// although both start from its randomSeed. The unsigned sum may wrap around.
constexpr uint32_t kInheritVelocityRandomOffset = 3401255u;

// The first draw of a generator seeded with seed, as a float in [0, 1).
float FirstParticleDraw(uint32_t seed)
{
    RandomGenerator generator(seed);
    // Keeps the low 23 bits and divides by 2^23: 0x400000 gives 0.5 and 0x7FFFFF the largest
    // result, just below 1. A float holds 23 bits exactly, so nothing rounds up to 1.
    return std::ldexp(static_cast<float>(generator.Get() & 0x7FFFFFu), -23);
}

// A system without a game object counts as inactive.
bool IsActiveSystem(const ParticleSystem& system)
{
    GameObject* gameObject = system.GetGameObject();
    return gameObject != nullptr && gameObject->IsActiveInHierarchy();
}

// Both ids are shared by all particle systems; -1 means not registered. InitializeClass sets them
// and CleanupClass puts them back to -1.
TransformChangeSystemHandle s_TRSInterest = -1;
TransformHierarchyChangeSystemHandle s_HierarchyInterest = -1;

// Children added below a playing system take its playOnAwake.
void OnParticleSystemChildrenChanged(const TransformAccess* accesses, uint32_t count)
{
    // An entry may have no hierarchy, and its transform may carry no particle system; such entries
    // are passed over.
    for (uint32_t i = 0; i < count; ++i)
    {
        Transform* transform = accesses[i].hierarchy != nullptr ? accesses[i].hierarchy->transforms[accesses[i].index] : nullptr;
        if (ParticleSystem* system = transform != nullptr ? ParticleSystemHelpers::SystemOf(*transform) : nullptr)
            system->SetPlayOnAwakeInHierarchy(system->GetReadOnlyState().playOnAwake);
    }
}

// The system's transform in its hierarchy, once both interest systems are registered.
bool InterestAccessOf(const ParticleSystem& system, TransformAccess& access)
{
    // On false, access must not be used. On true, both ids are registered and both dispatches
    // exist, which is why the callers use the dispatches without testing them.
    GameObject* gameObject = system.GetGameObject();
    Transform* transform = gameObject != nullptr ? gameObject->QueryComponent<Transform>() : nullptr;
    if (transform == nullptr || s_TRSInterest == -1 || s_HierarchyInterest == -1 || GetTransformChangeDispatch() == nullptr ||
        GetTransformHierarchyChangeDispatch() == nullptr)
        return false;
    access = transform->GetTransformAccess();
    return access.hierarchy != nullptr;
}

} // namespace

const EngineMessage& GetParticleSystemStoppedMessage()
{
    // Built on the first call and shared from then on, so it does not depend on the order in which
    // static objects are initialized.
    static EngineMessage message("OnParticleSystemStopped", EngineMessage::kSendToScripts);
    return message;
}

namespace
{
// The shape module's node in its mesh's users list stands for the system. An update job
// of the system reads the emission cache, so it is completed before the cache changes.
void HandleShapeMeshModified(Object* receiver, int32_t, const void*)
{
    // Work goes on with the pointer that CompletePendingUpdate returns, not with receiver.
    ParticleSystem* system = ParticleSystem::CompletePendingUpdate(static_cast<ParticleSystem*>(receiver), false);
    system->GetModules().shape.BuildMeshCache();
}

void HandleShapeMeshDeleted(Object* receiver, int32_t, const void*)
{
    // The module drops its mesh data after the pending job is done, for the same reason as in the
    // handler above.
    ParticleSystem* system = ParticleSystem::CompletePendingUpdate(static_cast<ParticleSystem*>(receiver), false);
    system->GetModules().shape.OnMeshDeleted();
}
} // namespace

void ParticleSystem::InitializeClass()
{
    GetMessageDispatchTable().RegisterHandler(&s_Type, GetDidModifyMeshMessage(), &HandleShapeMeshModified, Mesh::GetTypeStatic());
    GetMessageDispatchTable().RegisterHandler(&s_Type, GetDidModifyMeshDeleteMessage(), &HandleShapeMeshDeleted, Mesh::GetTypeStatic());
    // The test for -1 keeps a second call from registering another interest and losing the first
    // id. Without a dispatch the id stays -1 and the interest functions do nothing.
    if (TransformChangeDispatch* changes = GetTransformChangeDispatch(); changes != nullptr && s_TRSInterest == -1)
        s_TRSInterest = changes->RegisterSystem(
            "gParticleSystemTRSInterest", (1u << kTransformChangePosition) | (1u << kTransformChangeRotation) | (1u << kTransformChangeScale));
    if (TransformHierarchyChangeDispatch* hierarchy = GetTransformHierarchyChangeDispatch(); hierarchy != nullptr && s_HierarchyInterest == -1)
        s_HierarchyInterest = hierarchy->RegisterSystem("gParticleSystemHierarchyInterest", kHierarchyChangeChildren, &OnParticleSystemChildrenChanged);
}

void ParticleSystem::CleanupClass()
{
    if (TransformHierarchyChangeDispatch* hierarchy = GetTransformHierarchyChangeDispatch(); hierarchy != nullptr && s_HierarchyInterest != -1)
        hierarchy->UnregisterSystem(s_HierarchyInterest);
    if (TransformChangeDispatch* changes = GetTransformChangeDispatch(); changes != nullptr && s_TRSInterest != -1)
        changes->UnregisterSystem(s_TRSInterest);
    // With the ids back at -1, InterestAccessOf fails, so later calls to SetTransformInterest have
    // no effect, and InitializeClass can register anew.
    s_HierarchyInterest = -1;
    s_TRSInterest = -1;
}

// Turns the reporting of transform changes on or off for this system. It quietly does nothing when
// there is no transform or no registration, or when the state is already the one asked for.
void ParticleSystem::SetTransformInterest(bool on)
{
    TransformAccess access;
    // Both bits change together, so the hierarchy bit tells the state of both.
    if (!InterestAccessOf(*this, access) ||
        GetTransformHierarchyChangeDispatch()->IsSystemInterested(*access.hierarchy, access.index, s_HierarchyInterest) == on)
        return;
    // Both bits have to be written here: if one were left out, the early return above would go by
    // the hierarchy bit and leave the other one stale.
    GetTransformHierarchyChangeDispatch()->SetSystemInterested(*access.hierarchy, access.index, s_HierarchyInterest, on);
    GetTransformChangeDispatch()->SetSystemInterested(*access.hierarchy, access.index, s_TRSInterest, on);
}

// Can switch the interest on but not off: passing false changes the flag alone, and the interest
// lasts until something else clears it, as OnDeactivate does.
void ParticleSystem::SetRenderingAllowed(bool rendered)
{
    m_Rendered = rendered;
    if (rendered && m_State->playState != kParticleSystemStopped)
        SetTransformInterest(true);
}

// Asks for the hierarchy bit alone, which is enough as long as SetTransformInterest changes both
// together.
bool ParticleSystem::HasTransformInterest() const
{
    TransformAccess access;
    return InterestAccessOf(*this, access) &&
           GetTransformHierarchyChangeDispatch()->IsSystemInterested(*access.hierarchy, access.index, s_HierarchyInterest);
}

// Gives this system and its sub-emitters their seeds and resets the generators of their modules.
// Each system uses its own randomSeed, so those with a fixed seed start from the same seeds on
// every restart.
void ParticleSystem::RestartSeeds()
{
    ParticleSystemManager* manager = GetParticleSystemManager();
    auto restart = [manager](ParticleSystem& system) {
        ParticleSystemReadOnlyState& header = *system.m_ReadOnlyState;
        // The new seed is written into the header, so later readers such as DrawStartDelay see it.
        // Without a manager the old seed stays in use.
        if (header.autoRandomSeed && manager != nullptr)
            header.randomSeed = static_cast<int32_t>(manager->GetRandom().Get());
        const uint32_t seed = static_cast<uint32_t>(header.randomSeed);
        system.m_State->emission.Reset(seed);
        system.m_Modules->force.SeedFrameGenerator(seed);
        system.m_Modules->initial.SeedRandom(seed);
        system.m_Modules->shape.Seed(seed);
        system.m_Modules->noise.ResetScrollOffset();
        system.m_Modules->collision.SeedRandom(seed);
        system.m_Modules->lights.SeedRandom(header);
    };
    restart(*this);
    dynamic_array<ParticleSystem*> subEmitters(kMemTempAlloc);
    ParticleSystemHelpers::AppendSubEmitters(*this, subEmitters);
    // This system may appear in its own list; restarting it twice would draw a second automatic
    // seed for it.
    for (ParticleSystem* emitter : subEmitters)
        if (emitter != this)
            restart(*emitter);
}

// Uses the first draw from randomSeed, so the same seed and curve give the same delay.
// RestartSeeds must therefore have run before a new play asks for it.
float ParticleSystem::DrawStartDelay() const
{
    const float r = FirstParticleDraw(static_cast<uint32_t>(m_ReadOnlyState->randomSeed));
    return m_ReadOnlyState->startDelay.Evaluate(0.0f, r);
}

void ParticleSystem::SetStartDelayConstant(float seconds)
{
    CompletePendingUpdate(this, false);
    m_ReadOnlyState->startDelay.SetScalar(seconds);
    // The countdown begins afresh from the new value, however much of the old delay had already
    // passed.
    m_State->startDelayRemaining = DrawStartDelay();
}

float ParticleSystem::GetStartDelayConstant() const
{
    return m_ReadOnlyState->startDelay.GetScalar();
}

// Rebuilds the matrices, scales, rotation and position that emission reads from the state. It
// leaves emitterVelocity alone, and without a transform it keeps the old data.
void ParticleSystem::UpdateTransformData()
{
    GameObject* gameObject = GetGameObject();
    Transform* transform = gameObject != nullptr ? gameObject->QueryComponent<Transform>() : nullptr;
    if (transform == nullptr)
        return;
    ParticleSystemTransformData& data = m_State->transform;
    Vector3f position;
    Quaternionf rotation;
    transform->GetPositionAndRotation(position, rotation);
    rotation = Normalize(rotation);
    const Vector3f one(1.0f, 1.0f, 1.0f);
    // Take an object scaled by 3 under a parent scaled by 2, both unrotated. Mode 0 gives particle
    // scale 6 and shape scale 1, mode 1 gives 3 and 1, and the shape mode gives 1 and 6.
    switch (m_ReadOnlyState->scalingMode)
    {
        case 0: // hierarchy: the whole simulation scales with the transform
            data.localToWorld = transform->GetLocalToWorldMatrix();
            data.particleScale = transform->GetLossyScale();
            data.shapeScale = one;
            break;
        case 1: // local: only the transform's own scale
            data.particleScale = transform->GetLocalScale();
            data.localToWorld.SetTRS(position, rotation, data.particleScale);
            data.shapeScale = one;
            break;
        default: // shape: the hierarchy's scale reaches the emission shape only
            data.localToWorld.SetTRS(position, rotation, one);
            data.particleScale = one;
            data.shapeScale = transform->GetLossyScale();
            break;
    }
    // Has to follow the switch, as each mode builds a different localToWorld.
    Matrix4x4f::InvertAffine(data.localToWorld, data.worldToLocal);
    data.emitterRotation = rotation;
    data.emitterPosition = position;
    // Made from the local rotation, while emitterRotation holds the world rotation; under a turned
    // parent the two differ.
    QuaternionToMatrix(transform->GetLocalRotation(), data.emitterRotationMatrix);
}

// Works in two passes: the first marks the systems whose transforms changed, the second rebuilds
// the data of active systems that need it. A marked system outside the active list keeps its mark
// for a later call.
void ParticleSystem::RefreshTransformsBeforeUpdate()
{
    ParticleSystemManager* manager = GetParticleSystemManager();
    if (manager == nullptr)
        return;
    // Moved, turned or scaled emitters since the last frame.
    if (TransformChangeDispatch* changes = GetTransformChangeDispatch(); changes != nullptr && s_TRSInterest != -1)
    {
        dynamic_array<TransformAccess> changed(kMemTempAlloc);
        changes->GetChangedTransforms(s_TRSInterest, changed);
        for (const TransformAccess& access : changed)
        {
            Transform* transform = access.hierarchy != nullptr ? access.hierarchy->transforms[access.index] : nullptr;
            if (ParticleSystem* system = transform != nullptr ? ParticleSystemHelpers::SystemOf(*transform) : nullptr)
                system->m_State->transformChanged = true;
        }
    }
    for (ParticleSystem* system : manager->GetActive())
    {
        ParticleSystemState& state = *system->m_State;
        // In custom simulation space the data is rebuilt on every call, even when the emitter
        // itself has not moved.
        if (!(state.firstUpdate || state.transformChanged || system->m_ReadOnlyState->moveWithTransform == kSimulationSpaceCustom))
            continue;
        // The pending update is finished before the transform data in its state is overwritten.
        CompletePendingUpdate(system, false);
        system->UpdateTransformData();
        state.transformChanged = false;
    }
}

// Estimates the most particles alive at once as lifetime times rate plus the largest overlapping
// group of bursts. With lifetime 5, rate 10 and bursts of 30 at 0, 20 at 4 and 40 at 6, the groups
// are 50, 60 and 40, so the result is 50 + 60 = 110, or 100 if that is the maximum outside ring
// buffer mode.
size_t ParticleSystem::EstimateParticleCount() const
{
    const ParticleSystemModuleSet& modules = *m_Modules;
    const float lifetime = GetValueRange(modules.initial.startLifetime).max;
    const ParticleSystemEmissionData& emission = modules.emission.GetData();
    // The rate over distance is added as if the emitter covered one unit per second.
    const double rates = double(GetValueRange(emission.rateOverTime).max) + GetValueRange(emission.rateOverDistance).max;
    // The bursts alive together: one burst and those after it within a lifetime of it.
    const int bursts = std::clamp(emission.burstCount, 0, ParticleSystemEmissionData::kMaxBursts);
    double largestBurstSum = 0.0;
    for (int first = 0; first < bursts; ++first)
    {
        double sum = 0.0;
        for (int next = first; next < bursts; ++next)
            if (next == first || emission.bursts[next].time <= emission.bursts[first].time + lifetime)
                sum += GetValueRange(emission.bursts[next].countCurve).max;
        largestBurstSum = std::max(largestBurstSum, sum);
    }
    const double estimate = std::ceil(double(lifetime) * rates) + largestBurstSum;
    // Not a number reserves the most.
    double count = estimate < kMaxReservedParticles ? std::max(estimate, 0.0) : kMaxReservedParticles;
    if (m_ReadOnlyState->ringBufferMode == 0)
        count = std::min(count, double(modules.initial.GetMaxNumParticles()));
    return static_cast<size_t>(count);
}

// Starts, restarts or resumes the system. needsRestart decides whether the state, seeds and delay
// are set up again; when it is clear, the system goes on with what it has. An inactive system is
// left untouched.
void ParticleSystem::PlayInternal(bool allowPrewarm)
{
    if (!IsActiveSystem(*this))
        return;
    m_Particles->Reserve(EstimateParticleCount());
    ParticleSystemState& state = *m_State;
    ParticleSystemManager* manager = GetParticleSystemManager();
    // A sub-emitter is driven by its parent's update; it only waits for it, playing.
    if (state.isSubEmitter)
    {
        state.playState = kParticleSystemPlaying;
        // Left set, so that the system goes through the full restart below if it is later played
        // while no longer a sub-emitter.
        state.needsRestart = true;
        state.transformChanged = true;
        if (manager != nullptr)
            manager->AddActive(*this);
        return;
    }
    bool restarted = false;
    if (state.needsRestart)
    {
        restarted = true;
        state.needsRestart = false;
        state.playState = kParticleSystemPlaying;
        state.Restart();
        // EmitFromParams raises these three flags; a restart drops them along with the rest of the
        // old run.
        state.proceduralInvalid = false;
        state.rotation3DForced = false;
        state.size3DForced = false;
        state.procedural = ComputeProcedural();
        // Must come before DrawStartDelay, which draws from the seed chosen here.
        RestartSeeds();
        if (!m_ReadOnlyState->prewarm)
            state.startDelayRemaining = DrawStartDelay();
        else
        {
            // Consistency gives a prewarmed system no start delay.
            state.startDelayRemaining = 0.0f;
            // Simulating ahead needs a looping system and a caller that allows it. Otherwise a
            // prewarmed system starts without a delay and without simulated particles.
            if (allowPrewarm && m_ReadOnlyState->looping)
                Simulate(kSimulateFixedStep | kSimulateRestart, 0.0f);
        }
    }
    // Simulate may have run since the first test, so the object is tested again before it is
    // registered.
    if (!IsActiveSystem(*this))
        return;
    // Needed on both paths: a resumed system skipped the block above, and a restarted one may have
    // been through Simulate.
    state.playState = kParticleSystemPlaying;
    state.stoppedEmitting = false;
    // Makes the next RefreshTransformsBeforeUpdate rebuild the transform data even if the emitter
    // has not moved.
    state.firstUpdate = true;
    UpdateTransformData();
    SetTransformInterest(true);
    if (restarted && state.procedural && !state.proceduralInvalid)
        UpdateBounds();
    if (manager == nullptr)
        return;
    // A culled system stays out of the active list, and its renderer is told instead. The game
    // object exists here, since IsActiveSystem has just succeeded.
    if (!state.culled)
        manager->AddActive(*this);
    else if (ParticleSystemRenderer* renderer = GetGameObject()->QueryComponent<ParticleSystemRenderer>())
        renderer->OnSystemUpdated();
}

void ParticleSystem::PlayWithChildren(Transform& transform, bool withChildren)
{
    // Shared by all visits of the walk: a system is taken for a sub-emitter if it, or an active
    // system visited before it, lists it. That is why each visit appends before it asks Contains.
    dynamic_array<ParticleSystem*> subEmitters(kMemTempAlloc);
    auto visit = [&](Transform& visited) {
        ParticleSystem* system = ParticleSystemHelpers::SystemOf(visited);
        if (system == nullptr || !IsActiveSystem(*system))
            return;
        ParticleSystemHelpers::AppendSubEmitters(*system, subEmitters);
        CompletePendingUpdate(system, false);
        // A sub-emitter plays when its parent's particles make it emit.
        if (ParticleSystemHelpers::Contains(subEmitters, system))
        {
            // The sub-emitter is not played, but its transform data and change reports have to be
            // ready for when its parent makes it emit.
            system->UpdateTransformData();
            system->SetTransformInterest(true);
        }
        else
            system->Play();
    };
    ParticleSystemHelpers::WalkHierarchy(transform, withChildren, visit);
}

// Shared end of Emit and EmitFromParams: limits the number, fills temporary records, sets their
// velocities and copies them behind the existing particles. count must be positive, as it is cast
// to an unsigned type; both callers return early otherwise.
void ParticleSystem::EmitRecords(const ParticleEmitParams& params, bool withParameters, int32_t count)
{
    ParticleSystemParticles& particles = *m_Particles;
    ParticleSystemState& state = *m_State;
    const ParticleSystemReadOnlyState& header = *m_ReadOnlyState;
    const ParticleSystemModuleSet& modules = *m_Modules;
    const size_t first = particles.GetCount();
    size_t n = static_cast<size_t>(count);
    // Without a ring buffer a full system emits fewer particles.
    if (header.ringBufferMode == 0)
    {
        // With a maximum of 1000 and 990 particles alive, a request for 50 emits 10. At or above
        // the limit it emits none, and the comparison keeps the subtraction from wrapping around.
        const size_t limit = static_cast<size_t>(std::max(modules.initial.GetMaxNumParticles(), 0));
        n = first < limit ? std::min(n, limit - first) : 0;
    }
    if (n == 0)
        return;

    const bool worldSpace = header.moveWithTransform == kSimulationSpaceWorld;
    const float normalizedTime = state.currentTime / header.lengthInSec;
    dynamic_array<ScriptParticle> records(n, kMemTempAlloc);
    if (withParameters)
        m_Modules->initial.StartWithParameters(params, state.transform, worldSpace, normalizedTime, records.data(), n);
    else
    {
        InitialStartBatch batch;
        batch.frame = ParticleSystemHelpers::EmitterFrame(state.transform, worldSpace);
        // All particles of one call are born at the same moment, so the batch spans no time.
        batch.start = batch.end = normalizedTime;
        m_Modules->initial.FillStartValues(batch, particles.Uses3DSize(), particles.Uses3DRotation(), records.data(), n);
    }

    const Vector3f emitterVelocity = worldSpace ? state.transform.emitterVelocity : Vector3f(0.0f, 0.0f, 0.0f);
    // In its initial mode the inherit-velocity module adds a constant share of the
    // emitter's velocity at birth; a curve is applied over the lifetime from the
    // inherited velocity each particle keeps.
    const InheritVelocityModule& inherit = modules.inheritVelocity;
    const MinMaxCurveState inheritState = inherit.curve.GetState();
    // World space is required, because emitterVelocity is zero in the other spaces.
    const bool inheritAtBirth = worldSpace && inherit.enabled && inherit.mode == 0 &&
                                (inheritState == kMMCScalar || inheritState == kMMCTwoConstants);
    for (ScriptParticle& record : records)
    {
        record.inheritedVelocity = emitterVelocity;
        // Can only grow here; OnLoaded sets it back to zero.
        state.largestParticleSize = std::max(state.largestParticleSize, ParticleSystemHelpers::LargestComponent(record.startSize));
        // A velocity given by the caller is kept as it is; otherwise the record's velocity is
        // scaled by the start speed drawn for this particle.
        if (!params.velocitySet)
            record.velocity = record.velocity * modules.initial.startSpeed.Evaluate(normalizedTime, FirstParticleDraw(record.randomSeed + kStartSpeedRandomOffset));
        // Comes after the speed factor, so the emitter's share is not scaled by it: velocity (0,
        // 0, 5) with emitter velocity (2, 0, 0) and a share of 0.5 becomes (1, 0, 5).
        if (inheritAtBirth)
            record.velocity = record.velocity + emitterVelocity * inherit.curve.Evaluate(normalizedTime, FirstParticleDraw(record.randomSeed + kInheritVelocityRandomOffset));
    }
    // Growing the storage empties the new particles' trails and zeroes their custom data.
    particles.Resize(first + n);
    // The slots must exist before the records are copied in, and the padding comes last because it
    // repeats the last particle, which is one of the new ones.
    particles.CopyIn(records.data(), n, first);
    particles.PadLastGroup();
    if (state.playState != kParticleSystemPlaying)
        RecomputeBounds();
}

// Emits with values from the main module at the emitter's present place. The transform data is
// renewed for the emission and then put back.
void ParticleSystem::Emit(int32_t count)
{
    if (count <= 0)
        return;
    PrepareForScriptEmission();
    EnsureRequiredArrays();
    // The next update still measures the emitter's motion from the previous frame.
    const ParticleSystemTransformData saved = m_State->transform;
    UpdateTransformData();
    const ParticleEmitParams everythingFromTheMainModule{};
    EmitRecords(everythingFromTheMainModule, false, count);
    m_State->transform = saved;
}

void ParticleSystem::EmitFromParams(const ParticleEmitParams& params, int32_t count)
{
    if (count <= 0)
        return;
    ParticleSystemState& state = *m_State;
    ParticleSystemParticles& particles = *m_Particles;
    // Stays set until the next restart or load; PlayInternal reads it to decide whether to update
    // the bounds.
    state.proceduralInvalid = true;
    PrepareForScriptEmission();
    EnsureRequiredArrays();
    UpdateTransformData();
    // The arrays for what the given record carries.
    const ScriptParticle& p = params.particle;
    const Vector3f zero(0.0f, 0.0f, 0.0f);
    // The arrays a record needs are added before EmitRecords, which asks the storage for its size
    // and rotation modes and copies the records into it. A zero axis adds nothing.
    if (!(p.axisOfRotation == zero))
        particles.AddAxisOfRotation();
    // Rotation about z alone fits the single-axis form: (0, 0, 45) adds nothing, while (0, 10, 0)
    // switches to three axes.
    if (p.rotation.x != 0.0f || p.rotation.y != 0.0f || p.angularVelocity.x != 0.0f || p.angularVelocity.y != 0.0f)
    {
        particles.Add3DRotation();
        state.rotation3DForced = true;
    }
    if (!(p.angularVelocity == zero))
        particles.AddAngularVelocity();
    // A uniform size such as (2, 2, 2) needs x alone; (1, 2, 1) needs all three arrays.
    if (p.startSize.x != p.startSize.y || p.startSize.y != p.startSize.z)
    {
        particles.Add3DSize();
        state.size3DForced = true;
    }
    EmitRecords(params, true, count);
}

void ParticleSystem::OnLoaded(int loadMode)
{
    Super::OnLoaded(loadMode);
    ParticleSystemState& state = *m_State;
    state.largestParticleSize = 0.0f;
    state.proceduralInvalid = false;
    state.rotation3DForced = false;
    state.size3DForced = false;
    m_Modules->noise.ResetScrollOffset();
    // The modules are seeded from the stored randomSeed before Play is called. If that play
    // restarts the system, RestartSeeds seeds them again, perhaps with a new value.
    m_Modules->collision.SeedRandom(static_cast<uint32_t>(m_ReadOnlyState->randomSeed));
    m_Modules->lights.SeedRandom(*m_ReadOnlyState);
    m_Modules->shape.OnLoaded(*this, static_cast<uint32_t>(m_ReadOnlyState->randomSeed));
    if (IsPlayModeActive() && m_ReadOnlyState->playOnAwake)
        Play();
    // A system that was not started but already holds particles is put on the active list too.
    if (m_Particles->GetCount() != 0 || state.playState == kParticleSystemPlaying)
        if (ParticleSystemManager* manager = GetParticleSystemManager())
            manager->AddActive(*this);
}

// The pending update is finished first, so that stopping and clearing do not run beside it.
// Leaving the active list and dropping the interest then end the per-frame work for this system.
void ParticleSystem::OnDeactivate(int deactivateOperation)
{
    Super::OnDeactivate(deactivateOperation);
    CompletePendingUpdate(this, true);
    Stop(kStopEmittingAndClear);
    if (ParticleSystemManager* manager = GetParticleSystemManager())
        manager->RemoveActive(*this);
    SetTransformInterest(false);
}

void ParticleSystem::CleanupBeforeDestroy()
{
    // An update job reads the shape's emission cache, so it has to end before the modules release
    // what they hold. The base class cleans up last.
    CompletePendingUpdate(this, false);
    m_Modules->shape.CleanupBeforeDestroy();
    m_Modules->lights.RecycleLights();
    Super::CleanupBeforeDestroy();
}
