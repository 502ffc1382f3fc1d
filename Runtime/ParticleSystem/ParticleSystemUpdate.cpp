// The frame's particle update on the main thread: scheduling one job tree per root system
// (the system, then the sub-emitter systems it drives, each after its parent), sharing
// the world-collision rays, completing a system's job before anyone reads it, finishing
// its update, and the end of the frame where stopped systems leave the active list and
// apply their stop actions.

#include <algorithm>
#include <cmath>
#include <optional>

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/TypeRegistry.h"
#include "Runtime/Concurrency/JobSystem.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Interfaces/ModuleInterfaces.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Memory/MemoryManager.h"
#include "Runtime/Misc/DelayedCallManager.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Misc/QualitySettings.h"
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
#include "Runtime/Transform/Transform.h"

namespace
{
// Jobs go to the workers in groups of this many.
constexpr int kUpdateJobBatch = 100;

void RunUpdateJob(void* userData)
{
    ParticleSystemUpdateData* data = static_cast<ParticleSystemUpdateData*>(userData);
    ParticleSystem::UpdateSystem(*data, 0, data->rays);
    NuvroDelete(data, kMemParticles);
}

int DestroyStoppedGameObject(Object* object, void*)
{
    DestroyObjectImmediate(object);
    return 0;
}

bool ActiveInHierarchy(ParticleSystem& system)
{
    GameObject* gameObject = system.GetGameObject();
    return gameObject != nullptr && gameObject->IsActiveInHierarchy();
}

ParticleSystemRenderer* RendererOf(ParticleSystem& system)
{
    GameObject* gameObject = system.GetGameObject();
    return gameObject != nullptr ? gameObject->QueryComponent<ParticleSystemRenderer>() : nullptr;
}

// Marks the sub-emitters of system, and theirs when they are not updated on their own.
void MarkSubEmitters(ParticleSystem& system, dynamic_array<ParticleSystem*>& path)
{
    if (!system.GetModules().sub.enabled || ParticleSystemHelpers::Contains(path, &system))
        return;
    path.push_back(&system);
    dynamic_array<ParticleSystem*> emitters(kMemTempAlloc);
    ParticleSystemHelpers::AppendSubEmitters(system, emitters);
    for (ParticleSystem* emitter : emitters)
    {
        ParticleSystemState& state = emitter->GetState();
        state.isSubEmitter = true;
        state.stoppedEmitting = true;
        state.proceduralInvalid = true;
        if (emitter->GetActiveIndex() < 0)
            MarkSubEmitters(*emitter, path);
    }
    path.pop_back();
}

// The parent's data is the parent job's and may be gone once that job ran: the entry
// keeps the parent system for the dependency.
struct JobTreeEntry
{
    ParticleSystem* system;
    ParticleSystemUpdateData* data;
    ParticleSystemUpdateData* parent;
    ParticleSystem* parentSystem;
};

struct FrameTimes
{
    float scaled = 0.0f;
    float unscaled = 0.0f;
    float fixedStep = 0.02f;
    float maximumStep = 0.03f;
    double now = 0.0;
};

// A playing system advances by the frame's time; any other stays where it is.
float FrameDelta(ParticleSystem& system, const FrameTimes& times, float timeFactor)
{
    if (system.GetState().playState != kParticleSystemPlaying)
        return 0.0f;
    return (system.GetReadOnlyState().useUnscaledTime ? times.unscaled : times.scaled) * timeFactor;
}

ParticleSystemUpdateData* MakeUpdateData(ParticleSystem& system, const FrameTimes& times, float timeFactor, int32_t depth)
{
    ParticleSystemUpdateData* data = NuvroNew<ParticleSystemUpdateData>(kMemParticles, system);
    data->deltaTime = FrameDelta(system, times, timeFactor);
    data->fixedStep = times.fixedStep;
    data->maximumStep = times.maximumStep;
    data->now = times.now;
    data->rays = system.GetRaysThisFrame();
    data->depth = depth;
    return data;
}

// Takes the entry out of the tree with everything below it.
void DropEntry(dynamic_array<JobTreeEntry>& tree, size_t index)
{
    ParticleSystemUpdateData* dropped = tree[index].data;
    if (ParticleSystemUpdateData* parent = tree[index].parent)
        parent->children.erase(std::remove(parent->children.begin(), parent->children.end(), dropped), parent->children.end());
    tree[index] = JobTreeEntry{nullptr, nullptr, nullptr, nullptr};
    for (size_t i = index + 1; i < tree.size(); ++i)
        if (tree[i].parent == dropped)
            DropEntry(tree, i);
    NuvroDelete(dropped, kMemParticles);
}

// Appends system at depth under parent, and depth first the sub-emitters it drives. A
// system already in the tree at this depth or deeper is left there; one found higher up
// moves down, so that it runs after every system that emits into it. A system met again
// on its own chain of parents is skipped: it cannot run after itself.
void BuildJobTree(ParticleSystem& system, int32_t depth, ParticleSystemUpdateData* parent, dynamic_array<JobTreeEntry>& tree,
                  dynamic_array<ParticleSystem*>& path, const FrameTimes& times, float timeFactor)
{
    // A sub-emitter of two roots runs in the first tree that reached it.
    if (ParticleSystemHelpers::Contains(path, &system) || system.IsUpdatePending())
        return;
    for (size_t i = 0; i < tree.size(); ++i)
    {
        if (tree[i].system != &system)
            continue;
        if (tree[i].data->depth >= depth)
            return;
        DropEntry(tree, i);
    }
    ParticleSystemUpdateData* data = MakeUpdateData(system, times, timeFactor, depth);
    if (parent != nullptr)
        parent->children.push_back(data);
    tree.push_back(JobTreeEntry{&system, data, parent, parent != nullptr ? parent->system : nullptr});
    path.push_back(&system);
    dynamic_array<ParticleSystem*> emitters(kMemTempAlloc);
    ParticleSystemHelpers::AppendSubEmitters(system, emitters);
    for (ParticleSystem* emitter : emitters)
        BuildJobTree(*emitter, depth + 1, data, tree, path, times, timeFactor);
    path.pop_back();
}

// The sub-emitter records of a system, by type: only targets that run after it in its job
// tree (its children there) take particles from its job.
void PrepareSubEmitterRecords(ParticleSystem& system, ParticleSystemUpdateData& data)
{
    const SubModule& sub = system.GetModules().sub;
    dynamic_array<const SubEmitterEntry*> usable(kMemTempAlloc);
    sub.GetUsableSubEmitters(usable);
    for (const SubEmitterEntry* usableEntry : usable)
    {
        const SubEmitterEntry& entry = *usableEntry;
        ParticleSystem* target = entry.emitter;
        if (target == nullptr || entry.type < 0 || entry.type >= kSubEmitterTypeCount)
            continue;
        const auto child = std::find_if(data.children.begin(), data.children.end(),
                                        [target](const ParticleSystemUpdateData* c) { return c->system == target; });
        if (child == data.children.end())
            continue;
        target->EnsureRequiredArrays();
        // The parent's job emits through the target's shape: its mesh data is held before
        // the job runs, read with the target's own emitter matrix.
        ShapeModule& shape = target->GetModules().shape;
        if (shape.enabled)
            shape.ValidateSources(target->GetInstanceID(), target->GetState().transform.worldToLocal);
        data.subEmitters[entry.type].push_back({entry.properties, entry.emitProbability, target, *child});
    }
    // Each parent particle carries the fraction of the first two birth sub-emitters.
    const size_t births = data.subEmitters[SubEmitterEntry::kBirth].size();
    system.GetParticles().SetSubEmitterAccumulatorCount(static_cast<int>(std::min<size_t>(births, 2)));
}

FrameTimes ReadFrameTimes()
{
    FrameTimes times;
    if (const TimeManager* time = GetTimeManagerPtr())
    {
        times.scaled = time->GetDeltaTime();
        times.unscaled = time->GetUnscaledDeltaTime();
        times.fixedStep = time->GetFixedDeltaTime();
        times.maximumStep = time->GetMaximumParticleDeltaTime();
    }
    times.now = ParticleSystemHelpers::CurrentEngineTime();
    return times;
}

void SyncPhysicsTransformsBeforeQueries()
{
    if (IPhysics2D* physics2D = GetPhysicsManager2D())
        physics2D->SyncTransformsIfAuto();
    if (IPhysics* physics = GetPhysicsModuleInterface())
        physics->SyncTransformsIfAuto();
}

int32_t CurrentRaycastBudget()
{
    const QualitySettings* quality = GetQualitySettingsPtr();
    return quality != nullptr ? quality->GetCurrent().particleRaycastBudget : 0;
}
} // namespace

const EngineMessage& GetParticleCollisionMessage()
{
    static EngineMessage message("OnParticleCollision", EngineMessage::kSendToScripts, GameObject::GetTypeStatic(), "GameObject");
    return message;
}

const EngineMessage& GetParticleTriggerMessage()
{
    static EngineMessage message("OnParticleTrigger", EngineMessage::kSendToScripts);
    return message;
}

void ParticleSystem::ApplyColliderForces()
{
    ParticleSystemState& state = *m_State;
    if (!state.colliderForces3D.empty())
        if (IRaycast* raycast = GetRaycastInterface())
            raycast->ApplyCollisionForces(state.colliderForces3D);
    if (!state.colliderForces2D.empty())
        if (IPhysics2D* physics2D = GetPhysicsManager2D())
            physics2D->ApplyParticleForces(state.colliderForces2D.data(), state.colliderForces2D.size());
    state.colliderForces3D.clear();
    state.colliderForces2D.clear();
}

void ParticleSystem::SendUpdateMessages()
{
    ApplyColliderForces();
    GameObject* gameObject = GetGameObject();
    if (gameObject == nullptr)
        return;
    ParticleSystemParticles& particles = *m_Particles;
    const CollisionModule& collision = m_Modules->collision;
    if (collision.enabled && collision.collisionMessages && !particles.collisionEvents.empty())
    {
        // One message pair per body hit (a rigid body, or a collider without one): the
        // events are taken in runs of one body.
        dynamic_array<int32_t> bodies(kMemTempAlloc);
        for (const ParticleCollisionEvent& event : particles.collisionEvents)
            bodies.push_back(event.bodyInstanceID);
        std::stable_sort(bodies.begin(), bodies.end());
        bodies.erase(std::unique(bodies.begin(), bodies.end()), bodies.end());
        for (int32_t bodyID : bodies)
        {
            Nuvro::Component* body = PPtr<Nuvro::Component>(bodyID).Get();
            GameObject* other = body != nullptr ? body->GetGameObject() : nullptr;
            if (other == nullptr)
                continue;
            gameObject->SendMessageToComponents(GetParticleCollisionMessage(), other);
            other->SendMessageToComponents(GetParticleCollisionMessage(), gameObject);
        }
    }
    if (m_Modules->trigger.enabled)
    {
        gameObject->SendMessageToComponents(GetParticleTriggerMessage(), nullptr);
        const size_t count = m_Particles->GetCount();
        for (size_t i = 0; i < count; ++i)
            m_Particles->lifetimePercentage[i] = std::min(m_Particles->lifetimePercentage[i], kParticleDeadPercentage);
    }
    // Every range of the update has added to the lists the message saw.
    particles.triggerInside.clear();
    particles.triggerOutside.clear();
    particles.triggerEnter.clear();
    particles.triggerExit.clear();
}

void ParticleSystem::WaitAndFinishPendingUpdate(ParticleSystem* system, bool syncAll)
{
    if (system != nullptr && system->m_UpdatePending)
    {
        system->WaitForUpdateJob();
        // A frame that did not advance finishes nothing: no messages, no renderer notice.
        const TimeManager* time = GetTimeManagerPtr();
        const float delta = time == nullptr ? 0.0f
                            : system->m_ReadOnlyState->useUnscaledTime ? time->GetUnscaledDeltaTime()
                                                                       : time->GetDeltaTime();
        if (delta != 0.0f)
            system->FinishUpdate();
        else
            system->ReleaseShapeMeshData();
    }
    if (syncAll)
        if (ParticleSystemManager* manager = GetParticleSystemManager())
            manager->SyncAllFences();
}

void ParticleSystem::WaitForUpdateJob()
{
    if (!m_UpdatePending)
        return;
    m_UpdatePending = false;
    if (!m_UpdateFence.IsEmpty())
        m_UpdateFence.Sync();
}

void ParticleSystem::FinishUpdate()
{
    SendUpdateMessages();
    ParticleSystemState& state = *m_State;
    if (ParticleSystemRenderer* renderer = RendererOf(*this))
        renderer->OnSystemUpdated();
    const bool alive = m_Particles->GetCount() != 0 || !state.stoppedEmitting;
    if (state.playState == kParticleSystemStopped || (state.culled && !alive))
        SetTransformInterest(false);
    state.transform.previousEmitterPosition = state.transform.emitterPosition;
    ReleaseShapeMeshData();
}

void ParticleSystem::ReleaseShapeMeshData()
{
    m_Modules->shape.ReleaseMeshData();
    // A sub-emitter whose own job is still to run keeps its data: that job reads it, and
    // its own completion gives it back.
    dynamic_array<ParticleSystem*> emitters(kMemTempAlloc);
    ParticleSystemHelpers::AppendSubEmitters(*this, emitters);
    for (ParticleSystem* emitter : emitters)
        if (emitter != this && !emitter->IsUpdatePending())
            emitter->m_Modules->shape.ReleaseMeshData();
}

void ParticleSystem::PrepareForUpdate()
{
    EnsureRequiredArrays();
    if (ParticleSystemRenderer* renderer = RendererOf(*this))
        m_RendererSettings = {renderer->renderMode, renderer->velocityScale, renderer->lengthScale, renderer->pivot};
    else
        m_RendererSettings = {};
    PrepareRigidbodyVelocity();
    IPhysics* physics = GetPhysicsModuleInterface();
    m_Gravity = m_Modules->initial.GetGravity(physics);
    if (m_Modules->shape.enabled)
        m_Modules->shape.ValidateSources(GetInstanceID(), m_State->transform.worldToLocal);
}

void ParticleSystem::PrepareRigidbodyVelocity()
{
    ParticleSystemTransformData& data = m_State->transform;
    const bool wasTracking = data.usesRigidbody && !m_State->firstUpdate;
    data.usesRigidbody = false;
    GameObject* gameObject = GetGameObject();
    if (!m_ReadOnlyState->useRigidbodyForVelocity || gameObject == nullptr)
        return;
    // The physics modules own the body classes; they are known here by their type records
    // and answered through the physics interfaces. A kinematic body moves by its transform,
    // so its velocity says nothing the emitter's motion does not.
    Nuvro::Component* body = nullptr;
    Vector3f velocity(0.0f, 0.0f, 0.0f);
    const TypeRecord* type3D = FindTypeByName("Rigidbody");
    if (type3D != nullptr && (body = GetComponentInParentOfGameObject(*gameObject, type3D)) != nullptr)
    {
        IPhysics* physics = GetPhysicsModuleInterface();
        // A body class and its component share one address.
        Rigidbody& rigidbody = *reinterpret_cast<Rigidbody*>(body);
        if (physics == nullptr || physics->IsRigidbodyKinematic(rigidbody))
            return;
        velocity = physics->GetRigidbodyVelocity(rigidbody);
    }
    else
    {
        const TypeRecord* type2D = FindTypeByName("Rigidbody2D");
        body = type2D != nullptr ? GetComponentInParentOfGameObject(*gameObject, type2D) : nullptr;
        if (body == nullptr)
            return;
        IPhysics2D* physics2D = GetPhysicsManager2D();
        const Rigidbody2D& rigidbody = *reinterpret_cast<const Rigidbody2D*>(body);
        if (physics2D == nullptr || physics2D->IsRigidbodyKinematic(rigidbody))
            return;
        const Vector2f planar = physics2D->GetRigidbodyVelocity(rigidbody);
        velocity = Vector3f(planar.x, planar.y, 0.0f);
    }
    GameObject* bodyObject = body->GetGameObject();
    Transform* bodyTransform = bodyObject != nullptr ? bodyObject->QueryComponent<Transform>() : nullptr;
    if (bodyTransform == nullptr)
        return;
    const Vector3f position = bodyTransform->GetPosition();
    data.rigidbodyPreviousPosition = wasTracking ? data.rigidbodyPosition : position;
    data.rigidbodyPosition = position;
    data.rigidbodyVelocity = velocity;
    data.usesRigidbody = true;
}

void ParticleSystem::GatherPreUpdateData(ParticleSystemUpdateData& data)
{
    ParticleSystemModuleSet& modules = *m_Modules;
    data.forceInfluences.Release();
    if (modules.lights.enabled)
        modules.lights.RefreshTemplate();
    if (modules.externalForces.enabled)
    {
        // Wind pulses by the time since the last scene load.
        const TimeManager* timeManager = GetTimeManagerPtr();
        const float time = timeManager != nullptr ? static_cast<float>(timeManager->GetTimeSinceLevelLoad()) : 0.0f;
        modules.externalForces.GatherInfluences(data.forceInfluences, time);
    }
    if (modules.collision.enabled)
    {
        CollisionModule& collision = modules.collision;
        collision.PreparePlanes(data.planes, m_ReadOnlyState->moveWithTransform == kSimulationSpaceWorld, m_State->transform.worldToLocal);
        collision.PrepareWorld();
        data.raycast = nullptr;
        data.physics2D = nullptr;
        if (collision.type == CollisionModule::kTypeWorld && collision.collisionMode == CollisionModule::kMode3D)
        {
            data.raycast = GetRaycastInterface();
            IPhysics* physics = GetPhysicsModuleInterface();
            data.sceneHandle3D = data.raycast != nullptr && physics != nullptr && GetGameObject() != nullptr ? physics->GetPhysicsSceneHandle(*GetGameObject()) : -1;
        }
        else if (collision.type == CollisionModule::kTypeWorld)
        {
            data.physics2D = GetPhysicsManager2D();
            data.sceneHandle2D = data.physics2D != nullptr && GetGameObject() != nullptr ? data.physics2D->GetPhysicsSceneHandle(*GetGameObject()) : -1;
        }
    }
}

void ParticleSystem::BeginUpdateAll()
{
    RefreshTransformsBeforeUpdate();
    BeginUpdateAllJobs(1.0f);
    RunCollisionQueriesAll();
}

void ParticleSystem::UpdateAllImmediate()
{
    BeginUpdateAll();
    EndUpdateAll();
}

void ParticleSystem::RunCollisionQueriesAll()
{
    ParticleSystemManager* manager = GetParticleSystemManager();
    if (manager == nullptr)
        return;
    // The physics modules answer the queries; without them they are dropped.
    for (ParticleSystem* system : manager->GetActive())
        system->m_State->collisionQueries.clear();
}

void ParticleSystem::BeginUpdateAllJobs(float timeFactor)
{
    ParticleSystemManager* manager = GetParticleSystemManager();
    if (manager == nullptr)
        return;
    const FrameTimes times = ReadFrameTimes();

    // Completing an update may cull a system and take it off the list: walk a copy.
    dynamic_array<ParticleSystem*> listed(kMemTempAlloc);
    listed.assign(manager->GetActive().begin(), manager->GetActive().end());
    for (ParticleSystem* system : listed)
    {
        CompletePendingUpdate(system, false);
        system->m_State->isSubEmitter = false;
    }
    const dynamic_array<ParticleSystem*>& active = manager->GetActive();
    dynamic_array<ParticleSystem*> path(kMemTempAlloc);
    for (size_t i = 0; i < active.size(); ++i)
        MarkSubEmitters(*active[i], path);
    dynamic_array<ParticleSystem*> roots(kMemTempAlloc);
    for (ParticleSystem* system : active)
        if (!system->m_State->isSubEmitter)
            roots.push_back(system);

    // World-collision rays: high quality casts one per particle, the others share the
    // quality level's budget.
    dynamic_array<ParticleSystem*> sharing(kMemTempAlloc);
    dynamic_array<int32_t> wanted(kMemTempAlloc);
    for (ParticleSystem* system : active)
    {
        const CollisionModule& collision = system->m_Modules->collision;
        system->m_RayBudget = 0;
        const bool wants = collision.enabled && collision.type == CollisionModule::kTypeWorld && ActiveInHierarchy(*system);
        if (!system->m_CollisionTimer.Tick(collision.quality, wants))
            continue;
        if (collision.quality == CollisionModule::kQualityHigh)
            system->m_RayBudget = system->GetParticleCount();
        else
        {
            sharing.push_back(system);
            wanted.push_back(system->GetParticleCount());
        }
    }
    dynamic_array<int32_t> granted(wanted.size(), kMemTempAlloc);
    ParticleSystemStepping::ShareRaycastBudget(CurrentRaycastBudget(), wanted.data(), granted.data(), wanted.size());
    for (size_t i = 0; i < sharing.size(); ++i)
        sharing[i]->m_RayBudget = granted[i];

    manager->SyncAllFences();

    const bool onWorkers = JobSystemExists() && GetJobQueueThreadCount() > 0;
    std::optional<JobBatchDispatcher> dispatcher;
    if (onWorkers)
        dispatcher.emplace(0, kUpdateJobBatch);
    dynamic_array<ParticleSystem*> collisionList(kMemTempAlloc);
    dynamic_array<JobTreeEntry> tree(kMemTempAlloc);
    for (ParticleSystem* root : roots)
    {
        tree.clear();
        BuildJobTree(*root, 0, nullptr, tree, path, times, timeFactor);
        for (size_t i = 0; i < tree.size(); ++i)
        {
            JobTreeEntry& entry = tree[i];
            if (entry.system == nullptr)
                continue;
            ParticleSystem& system = *entry.system;
            ParticleSystemState& state = *system.m_State;
            if (i != 0)
            {
                // Driven as a sub-emitter: it plays while its parent emits into it.
                if (state.playState != kParticleSystemPlaying)
                {
                    state.playState = kParticleSystemPlaying;
                    state.stoppedEmitting = true;
                    state.firstUpdate = true;
                    if (!state.isSubEmitter && state.needsRestart)
                        system.RestartSeeds();
                    system.SetTransformInterest(true);
                    // It joins after the frame's transform refresh: its parent's particles
                    // are brought into its space with its matrices of this frame.
                    system.UpdateTransformData();
                    state.procedural = system.ComputeProcedural();
                    manager->AddActive(system);
                    entry.data->deltaTime = FrameDelta(system, times, timeFactor);
                }
                state.stoppedEmitting = true;
                state.stopTime = times.now;
            }
            if (system.m_Modules->sub.enabled)
                for (SubEmitterEntry& record : system.m_Modules->sub.subEmitters)
                    if (record.needsParenting)
                    {
                        ErrorStringObject("Sub-emitters must be children of the system that spawns them", system.GetInstanceID());
                        record.needsParenting = false;
                        if (!record.parentingFence.IsEmpty())
                            record.parentingFence.Sync();
                    }
            system.PrepareForUpdate();
            PrepareSubEmitterRecords(system, *entry.data);
            system.GatherPreUpdateData(*entry.data);
            const CollisionModule& collision = system.m_Modules->collision;
            if (system.m_Modules->trigger.enabled || (collision.enabled && collision.type == CollisionModule::kTypeWorld))
            {
                // The particle queries do not sync transforms themselves: the first system
                // of the frame that queries the physics scenes has both modules sync them.
                if (collisionList.empty())
                    SyncPhysicsTransformsBeforeQueries();
                collisionList.push_back(&system);
            }
        }
        // Every system of the tree is prepared before the first job runs: a parent's job
        // already writes into its sub-emitters.
        for (JobTreeEntry& entry : tree)
        {
            if (entry.system == nullptr)
                continue;
            ParticleSystem& system = *entry.system;
            const JobFence dependency = entry.parentSystem != nullptr ? entry.parentSystem->m_UpdateFence : JobFence();
            if (dispatcher)
            {
                JobFence fence;
                dispatcher->ScheduleJob(fence, &RunUpdateJob, entry.data, dependency);
                system.SetPendingUpdate(fence);
            }
            else
            {
                RunUpdateJob(entry.data);
                system.SetPendingUpdate(JobFence());
            }
        }
    }
    if (dispatcher)
        dispatcher->Flush();
    // Systems that query the physics scenes are complete before the queries run.
    for (size_t i = collisionList.size(); i-- > 0;)
        if (!collisionList[i]->m_UpdateFence.IsEmpty())
            collisionList[i]->m_UpdateFence.Wait();
}

void ParticleSystem::EndUpdateAll()
{
    ParticleSystemManager* manager = GetParticleSystemManager();
    if (manager == nullptr)
        return;
    struct PendingStopAction
    {
        int32_t gameObjectID;
        int32_t stopAction;
        int32_t systemID;
    };
    dynamic_array<PendingStopAction> stopActions(kMemTempAlloc);
    const dynamic_array<ParticleSystem*>& active = manager->GetActive();
    for (size_t i = 0; i < active.size();)
    {
        ParticleSystem& system = *CompletePendingUpdate(active[i], false);
        ParticleSystemState& state = *system.m_State;
        if (system.m_Particles->GetCount() != 0 || !state.stoppedEmitting)
        {
            ++i;
            continue;
        }
        // Its last particle has died: removal moves the last system into this slot.
        state.playState = kParticleSystemStopped;
        system.m_Modules->lights.RecycleLights();
        manager->RemoveActive(system);
        if (ParticleSystemRenderer* renderer = RendererOf(system))
            renderer->OnSystemNoLongerUpdated();
        GameObject* gameObject = system.GetGameObject();
        if (system.m_ReadOnlyState->stopAction != kStopActionNone && !state.isSubEmitter && IsPlayModeActive() && gameObject != nullptr)
            stopActions.push_back({gameObject->GetInstanceID(), system.m_ReadOnlyState->stopAction, system.GetInstanceID()});
    }
    for (const PendingStopAction& pending : stopActions)
        ApplyStopAction(pending.gameObjectID, pending.stopAction, pending.systemID);
}

void ParticleSystem::ApplyStopAction(int32_t gameObjectID, int32_t stopAction, int32_t systemID)
{
    GameObject* gameObject = PPtr<GameObject>(gameObjectID).Get();
    if (gameObject == nullptr)
        return;
    switch (stopAction)
    {
        case kStopActionDisable:
            gameObject->SetActive(false);
            break;
        case kStopActionDestroy:
            // A time in the past: the game object goes at the queue's next pass.
            if (DelayedCallManager* delayed = GetDelayedCallManagerPtr())
                delayed->CallDelayed(&DestroyStoppedGameObject, gameObjectID, nullptr, nullptr, kRunFixedFrameRate | kRunDynamicFrameRate,
                                     -100.0f, 0.0f);
            break;
        case kStopActionCallback:
            gameObject->SendMessageToComponents(GetParticleSystemStoppedMessage(), nullptr);
            break;
        default:
            ErrorStringObject("Unexpected ParticleSystemStopAction", systemID);
            break;
    }
}

namespace
{
// The axis-aligned box of the eight corners of (low, high) turned by the matrix's 3x3 part.
void TurnBox(const Matrix4x4f& matrix, Vector3f& low, Vector3f& high)
{
    Vector3f turnedLow(INFINITY, INFINITY, INFINITY), turnedHigh(-INFINITY, -INFINITY, -INFINITY);
    for (int corner = 0; corner < 8; ++corner)
    {
        const Vector3f p((corner & 1) ? high.x : low.x, (corner & 2) ? high.y : low.y, (corner & 4) ? high.z : low.z);
        const Vector3f q = matrix.MultiplyVector3(p);
        for (int axis = 0; axis < 3; ++axis)
        {
            turnedLow[axis] = std::min(turnedLow[axis], q[axis]);
            turnedHigh[axis] = std::max(turnedHigh[axis], q[axis]);
        }
    }
    low = turnedLow;
    high = turnedHigh;
}

// Widens the box by a displacement box; a side only ever moves outwards.
void GrowBy(float low[3], float high[3], const Vector3f& growLow, const Vector3f& growHigh)
{
    for (int axis = 0; axis < 3; ++axis)
    {
        low[axis] += std::min(growLow[axis], 0.0f);
        high[axis] += std::max(growHigh[axis], 0.0f);
    }
}
} // namespace

// Where the particles of a system computable in closed form can be over their whole lives, without looking at them.
void ParticleSystem::ComputeProceduralBox(float low[3], float high[3]) const
{
    const ParticleSystemState& state = *m_State;
    const ParticleSystemReadOnlyState& header = *m_ReadOnlyState;
    const ParticleSystemModuleSet& modules = *m_Modules;
    const bool worldSpace = header.moveWithTransform == kSimulationSpaceWorld;
    const float lifetime = GetValueRange(modules.initial.startLifetime).max;
    const CurveRange speed = GetValueRange(modules.initial.startSpeed);
    float travelNear = speed.min * lifetime;
    float travelFar = speed.max * lifetime;

    // The origin and the travel along the emission axis; an enabled shape replaces it with its own extent.
    Vector3f boxMin(0.0f, 0.0f, std::min(0.0f, std::min(travelNear, travelFar)));
    Vector3f boxMax(0.0f, 0.0f, std::max(0.0f, std::max(travelNear, travelFar)));
    if (modules.shape.enabled)
        modules.shape.CalculateBounds(boxMin, boxMax, state.transform.shapeScale, travelNear, travelFar);
    for (int axis = 0; axis < 3; ++axis)
    {
        low[axis] = boxMin[axis];
        high[axis] = boxMax[axis];
    }

    Vector3f drop = m_Gravity * (modules.initial.gravityModifier.GetScalar() * lifetime * lifetime * 0.5f);
    if (!worldSpace)
        drop = state.transform.worldToLocal.MultiplyVector3(drop);
    GrowBy(low, high, drop, drop);

    if (modules.velocity.enabled)
    {
        Vector3f velocityMin, velocityMax;
        modules.velocity.CalculateProceduralBounds(velocityMin, velocityMax, state.transform.worldToLocal, lifetime);
        GrowBy(low, high, velocityMin, velocityMax);
    }
    if (modules.force.enabled)
    {
        const MinMaxCurve* curves[3] = {&modules.force.x, &modules.force.y, &modules.force.z};
        Vector3f forceMin, forceMax;
        for (int axis = 0; axis < 3; ++axis)
        {
            const CurveRange range = GetDoubleIntegralRange(*curves[axis]);
            forceMin[axis] = range.min * lifetime * lifetime;
            forceMax[axis] = range.max * lifetime * lifetime;
        }
        if (modules.force.inWorldSpace && !worldSpace)
            TurnBox(state.transform.worldToLocal, forceMin, forceMax);
        GrowBy(low, high, forceMin, forceMax);
    }
    if (m_RendererSettings.renderMode == ParticleSystemRenderer::kRenderStretch)
    {
        const float fastest = std::max(std::fabs(speed.min), std::fabs(speed.max));
        const float stretch =
            m_RendererSettings.velocityScale * fastest + m_RendererSettings.lengthScale * GetValueRange(modules.initial.startSize).max;
        for (int axis = 0; axis < 3; ++axis)
        {
            low[axis] -= stretch;
            high[axis] += stretch;
        }
    }
}

void ParticleSystem::UpdateBounds()
{
    ParticleSystemParticles& particles = *m_Particles;
    ParticleSystemState& state = *m_State;
    const ParticleSystemReadOnlyState& header = *m_ReadOnlyState;
    const ParticleSystemModuleSet& modules = *m_Modules;
    const size_t count = particles.GetCount();
    particles.PadLastGroup();
    const bool worldSpace = header.moveWithTransform == kSimulationSpaceWorld;
    float low[3], high[3];
    if (state.procedural && !state.proceduralInvalid)
        ComputeProceduralBox(low, high);
    else if (count == 0)
    {
        // An empty system: a tiny box at the emitter (world space) or the origin.
        const Vector3f centre = worldSpace ? state.transform.emitterPosition : Vector3f(0.0f, 0.0f, 0.0f);
        const Vector3f tiny(0.00001f, 0.00001f, 0.00001f);
        state.boundsMin = centre - tiny;
        state.boundsMax = centre + tiny;
        return;
    }
    else
        particles.GetPositionRange(low, high);
    if (count > 0 && !(state.procedural && !state.proceduralInvalid) && m_RendererSettings.renderMode == ParticleSystemRenderer::kRenderStretch)
    {
        // The tail of a stretched particle lies behind it along its motion.
        for (size_t i = 0; i < count; ++i)
        {
            Vector3f v(particles.velocity[0][i] + particles.animatedVelocity[0][i], particles.velocity[1][i] + particles.animatedVelocity[1][i],
                       particles.velocity[2][i] + particles.animatedVelocity[2][i]);
            const float speed = Magnitude(v);
            if (!(speed > 0.0f))
                continue;
            const float length = m_RendererSettings.velocityScale * speed + m_RendererSettings.lengthScale * particles.startSize[0][i];
            for (int axis = 0; axis < 3; ++axis)
            {
                const float tail = particles.position[axis][i] - v[axis] / speed * length;
                low[axis] = std::min(low[axis], tail);
                high[axis] = std::max(high[axis], tail);
            }
        }
    }

    // The margin of the particles' size.
    const int axes = modules.initial.size3D ? 3 : 1;
    const MinMaxCurve* startSizes[3] = {&modules.initial.startSize, &modules.initial.startSizeY, &modules.initial.startSizeZ};
    float v = state.largestParticleSize;
    for (int axis = 0; axis < axes; ++axis)
    {
        float size = GetValueRange(*startSizes[axis]).max;
        if (modules.size.enabled)
            size *= GetValueRange(axis == 0 || !modules.size.separateAxes ? modules.size.curve : axis == 1 ? modules.size.y : modules.size.z).max;
        if (modules.sizeBySpeed.enabled)
            size *= GetValueRange(modules.sizeBySpeed.CurveOfAxis(axis)).max;
        v = std::max(v, size);
    }
    const Vector3f& pivot = m_RendererSettings.pivot;
    const float pivotMargin = v * std::max(std::fabs(pivot.x), std::max(std::fabs(pivot.y), std::fabs(pivot.z)));
    v *= 0.71f;
    if (worldSpace)
        v *= std::max(state.transform.particleScale.x, std::max(state.transform.particleScale.y, state.transform.particleScale.z));
    const float margin = pivotMargin + v;
    state.boundsMin = Vector3f(low[0] - margin, low[1] - margin, low[2] - margin);
    state.boundsMax = Vector3f(high[0] + margin, high[1] + margin, high[2] + margin);
}
