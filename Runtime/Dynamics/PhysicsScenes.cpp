// The physics context: the kit's start and stop, the scene table and the simulation step.

#include <map>
#include <memory>

#include <algorithm>
#include <cmath>

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/MessageDispatchTable.h"
#include "Runtime/Dynamics/CharacterController.h"
#include "Runtime/Dynamics/Joint.h"
#include "Runtime/Dynamics/PhysicMaterial.h"
#include "Runtime/Dynamics/PhysicsKitConversions.h"
#include "Runtime/Dynamics/Rigidbody.h"
#include "Runtime/SceneManager/RuntimeSceneManager.h"
#include "Runtime/Transform/Transform.h"
#include "Runtime/Dynamics/Collider.h"
#include "Runtime/Dynamics/MeshCooking.h"
#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Dynamics/PhysicsKitGlue.h"
#include "Runtime/Dynamics/PhysicsManager.h"
#include "Runtime/Dynamics/PhysicsModuleInterface.h"
#include "Runtime/Dynamics/PhysicsRaycast.h"
#include "Runtime/Dynamics/PhysicsMessages.h"
#include "Runtime/Dynamics/PhysicsScene.h"
#include "Runtime/Dynamics/TerrainCollider.h"
#include "Runtime/Interfaces/ModuleInterfaces.h"
#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Misc/GlobalCallbacks.h"
#include "Runtime/Misc/PlayerLoop.h"
#include "Runtime/Misc/PlayerLoopCallbackSlots.h"
#include "Runtime/Serialization/CheckedReadTransfer.h"
#include "Runtime/Transform/TransformChangeDispatch.h"
#include "Runtime/Transform/TransformHierarchyChangeDispatch.h"

namespace
{
// The transform-change systems of the module, in the order they are registered.
enum ChangeSystem
{
    // The values index both kChangeSystems and PhysicsContext::changeSystems, so the order here
    // and the rows of the table must change together.
    kColliderScale,
    kColliderPositionRotation,
    kBodyPosition,
    kBodyRotation,
    kBodyPhysicsAnimation,
    kChangeSystemCount,
};

// What a transform-change system is registered with: its name and a mask with one bit for each
// kind of change it wants to hear of.
struct ChangeSystemDescription
{
    const char* name;
    uint32_t interest;
};

// One row per ChangeSystem value, in the same order: StartPhysicsModule registers row n and keeps
// the handle in changeSystems[n]. Collider scale has a system of its own because a scale change
// rebuilds geometry, while a move just re-places the shape.
constexpr ChangeSystemDescription kChangeSystems[kChangeSystemCount] = {
    {"gColliderChangeHandle_S", 1u << kTransformChangeScale},
    {"gColliderChangeHandle_TR", (1u << kTransformChangePosition) | (1u << kTransformChangeRotation)},
    {"gBodyChangeHandleT", 1u << kTransformChangePosition},
    {"gBodyChangeHandleR", 1u << kTransformChangeRotation},
    {"gBodyPhysisAnimationHandle", 1u << kTransformChangeAnimation},
};

constexpr const char* kInvalidSceneWarning = "Physics.Simulate(...) was called with an invalid scene handle therefore the simulation was not run.";
// Given for a step of zero and for NaN too, since Simulate tests for a step greater than zero.
constexpr const char* kNegativeTimeWarning =
    "Physics.Simulate(...) was called with a negative time. This is not supported therefore the simulation was not run.";
// Given while the scene's simulating flag is up, which includes the time its step messages are
// being sent.
constexpr const char* kFromCallbackWarning = "Physics.Simulate(...) was called from a physics callback. This is not supported as it can cause many "
                                             "side effects therefore the simulation was not run.";

// The state of the whole module: the scene table, the handle counter and the handles of the
// registered change systems. It outlives a cleanup, which resets the fields that must start
// afresh.
struct PhysicsContext
{
    // Shared by the steps of all scenes: Simulate prepares it anew for each step, and waits for it
    // before fetching the results.
    CompletionTask completionTask;
    // Owns the scenes, sorted by handle. They are held by pointer because each kit scene keeps the
    // address of its PhysicsScene and of the receiver inside it.
    std::map<int32_t, std::unique_ptr<PhysicsScene>> scenes;
    // -1 while there is no default scene. Handles start at 0, so looking up -1 finds nothing.
    int32_t defaultHandle = -1;
    // Only ever counts up; cleanup leaves it alone, so a handle kept from before a restart cannot
    // name a new scene.
    int32_t nextHandle = 0;
    bool worldInitialized = false;
    // -1 marks a system that is not registered; SystemBit turns that into an empty mask.
    TransformChangeSystemHandle changeSystems[kChangeSystemCount] = {-1, -1, -1, -1, -1};
    TransformHierarchyChangeSystemHandle colliderHierarchySystem = -1;
    TransformHierarchyChangeSystemHandle rigidbodyHierarchySystem = -1;
};

// The context is built on first use, so it does not depend on the order in which static objects
// are initialised.
PhysicsContext& Context()
{
    static PhysicsContext context;
    return context;
}

// Interpolated bodies per capture job: at least this many.
constexpr uint32_t kCaptureRecordsPerJob = 256;
// Interpolation records sorted on the stack up to this many.
constexpr size_t kInlineSortRecords = 124;

// Null when the access names no hierarchy; otherwise the index is taken to be valid in that
// hierarchy.
Transform* TransformOfAccess(const TransformAccess& access)
{
    return access.hierarchy != nullptr ? access.hierarchy->transforms[access.index] : nullptr;
}

// The mask bit of a registered system: handle 3 gives 8. An unregistered system gives 0, so
// callers can join several bits and skip the query when the result is 0.
uint64_t SystemBit(int system)
{
    const TransformChangeSystemHandle handle = Context().changeSystems[system];
    return handle != -1 ? uint64_t(1) << handle : 0;
}

// Shared by all capture jobs of one step. It lies on Simulate's stack together with the records it
// points to, so the jobs must be finished before Simulate leaves.
struct CaptureJob
{
    RigidbodyInterpolationState** records;
    uint32_t count;
};

// Before a step: clear each record's moved flag and keep the pose interpolation starts from.
void CapturePreviousPoses(void* userData, uint32_t jobIndex)
{
    const CaptureJob& job = *static_cast<CaptureJob*>(userData);
    // Each job takes its own slice, so the jobs share no record. With 600 records, job 1 covers
    // 256 to 511 and job 2 covers 512 to 599, cut short by the count.
    const uint32_t begin = jobIndex * kCaptureRecordsPerJob;
    const uint32_t end = std::min(job.count, begin + kCaptureRecordsPerJob);
    for (uint32_t i = begin; i < end; ++i)
    {
        RigidbodyInterpolationState& record = *job.records[i];
        // Cleared before the test below, so that extrapolated bodies lose the flag too;
        // PhysicsUpdate passes over records that have it set.
        record.moved = 0;
        // Extrapolation starts from the current pose and velocity, so a previous pose is kept for
        // interpolated bodies alone.
        if (record.body.GetInterpolation() != Rigidbody::kInterpolate || record.body.GetActor() == nullptr)
            continue;
        // The kit has not stepped yet, so this is the pose at the end of the last step, or the one
        // a later move has set.
        record.body.GetPose(record.previousPosition, record.previousRotation);
    }
}

// Copies the poses the kit computed to the transforms. The lists are walked from the shallowest
// depth to the deepest, so a parent's transform is placed before those of its children; in the
// other order, moving the parent would carry the children off their written poses.
void WriteBackBodies(PhysicsScene& scene)
{
    // Asked once a step: where no class handles the velocity message, no body's game object
    // will, and its components need not be asked one by one.
    const bool velocityHandled = GetMessageDispatchTable().AnyClassHandlesMessage(g_DidVelocityChangeMessage.messageIndex);
    for (List<Rigidbody>& bodies : scene.depthLists)
        for (ListNode<Rigidbody>* node = bodies.first(); node != nullptr && node != bodies.end(); node = node->GetNext())
        {
            Rigidbody& body = *node->GetData();
            PhysicsKit::RigidDynamic* actor = body.GetActor();
            GameObject* gameObject = body.GetGameObject();
            Transform* transform = gameObject != nullptr ? gameObject->QueryComponent<Transform>() : nullptr;
            if (actor == nullptr || transform == nullptr)
                continue;
            // A sleeping child of a moving parent body is moved by its parent: write it too.
            const Rigidbody* parent = body.GetParentBody();
            // A sleeping body has not moved, so its transform is left alone. The exception needs a
            // parent body with an actor that is awake.
            if (actor->isSleeping() && (parent == nullptr || parent->GetActor() == nullptr || parent->GetActor()->isSleeping()))
                continue;
            // Here the transform leads: its pose is placed on the actor at once, and nothing is
            // written back.
            if (body.m_IsKinematic && body.IsTransformDriven())
            {
                body.SyncTransformToActor(true);
                continue;
            }
            // Applied before the pose is read, so that the transform receives the constrained
            // result.
            if (body.m_Constraints != 0)
                body.ApplyConstraints();
            Vector3f position;
            Quaternionf rotation;
            body.GetPose(position, rotation);
            transform->SetPositionAndRotation(position, rotation);
            // The answer for all classes is tested first, so that objects are asked one by one
            // only when some class handles the message.
            if (velocityHandled && gameObject->WillHandleMessage(g_DidVelocityChangeMessage, nullptr))
            {
                const Vector3f velocity = FromKit(actor->getLinearVelocity());
                gameObject->SendMessageToComponents(g_DidVelocityChangeMessage, &velocity);
            }
        }
}

// Returns nothing, which lets Simulate warn and leave in a single return statement.
void WarnAboutSimulate(const char* text)
{
    DebugStringToFile(text, __FILE__, __LINE__, kLogModeScriptingWarning);
}

// Re-parented transforms: a collider moves to the body its new place finds (or to a static
// actor of its own), else re-places its shape on the body it stays with. A shape built anew
// already stands where the transform is, so the transform's pending collider moves and
// scale changes go. Bodies take their new parent bodies and the depth lists of their new
// depths.
void OnColliderHierarchyChanged(const TransformAccess* accesses, uint32_t count)
{
    TransformChangeDispatch* changes = GetTransformChangeDispatch();
    // Zero when neither collider system is registered; there is then nothing to clear further
    // down.
    const uint64_t colliderChanges = SystemBit(kColliderScale) | SystemBit(kColliderPositionRotation);
    for (uint32_t i = 0; i < count; ++i)
    {
        Transform* transform = TransformOfAccess(accesses[i]);
        GameObject* gameObject = transform != nullptr ? transform->GetGameObject() : nullptr;
        if (gameObject == nullptr)
            continue;
        bool rebuilt = false;
        for (size_t c = 0; c < gameObject->GetComponentCount(); ++c)
            if (Nuvro::Component* component = gameObject->GetComponentAt(c); component != nullptr && component->Is<Collider>())
            {
                Collider& collider = static_cast<Collider&>(*component);
                if (!collider.IsRegistered())
                    continue;
                if (collider.ReattachIfRigidbodyChanged())
                    rebuilt = true;
                else
                    collider.TransformChanged(true);
            }
        // Changes are kept per transform, not per collider, so they are cleared once, after all
        // components have been visited. Left pending, they would make the next SyncTransforms
        // place the new shapes a second time.
        if (rebuilt && changes != nullptr && colliderChanges != 0)
            changes->ClearChanges(accesses[i], colliderChanges);
    }
}
// Keeps what WriteBackBodies relies on: the parent body, which decides whether a sleeping child is
// written, and the depth list, which decides the order. Objects without a body or not active in
// the hierarchy are passed over.
void OnRigidbodyHierarchyChanged(const TransformAccess* accesses, uint32_t count)
{
    for (uint32_t i = 0; i < count; ++i)
    {
        Transform* transform = TransformOfAccess(accesses[i]);
        GameObject* gameObject = transform != nullptr ? transform->GetGameObject() : nullptr;
        Rigidbody* body = gameObject != nullptr ? gameObject->QueryComponent<Rigidbody>() : nullptr;
        if (body == nullptr || !gameObject->IsActiveInHierarchy())
            continue;
        body->FindParentRigidbody(nullptr);
        body->LinkIntoDepthList();
    }
}

// Steps 2 to 5 of a scene's creation: a kit scene with the manager's current settings.
void CreateKitScene(PhysicsScene& scene)
{
    PhysicsKitBlock& block = GetPhysicsKitBlock();
    // May be null; the scene then gets the fixed defaults of the else branch.
    const PhysicsManager* manager = GetPhysicsManagerPtr();
    PhysicsKit::SceneDesc desc(block.physics->getTolerancesScale());
    // The scene keeps using the block's dispatcher for its tasks, so the block has to outlive
    // every kit scene.
    desc.cpuDispatcher = &block.dispatcher;
    desc.filterShader = &PhysicsFilterShader;
    desc.flags = PhysicsKit::kSceneTriggerTriggerReports | PhysicsKit::kSceneContinuousCollision;
    int32_t subdivisions = 1;
    Vector3f boundsCenter(0, 0, 0), boundsExtent(0, 0, 0);
    int32_t frictionType = 0;
    if (manager != nullptr)
    {
        desc.gravity = PhysicsKit::Vec3{manager->m_Gravity.x, manager->m_Gravity.y, manager->m_Gravity.z};
        desc.bounceThresholdVelocity = manager->m_BounceThreshold;
        // Generation 0 asks for the kit's legacy contacts: only 1 sets the persistent manifold.
        if (manager->m_ContactsGeneration == 1)
            desc.flags |= PhysicsKit::kScenePersistentContactManifold;
        if (manager->m_EnableAdaptiveForce)
            desc.flags |= PhysicsKit::kSceneAdaptiveForce;
        // The mode is a pair of bits: 1 adds kinematic against kinematic, 2 adds kinematic against
        // static, and 3 adds both.
        if ((manager->m_ContactPairsMode & 1) != 0)
            desc.flags |= PhysicsKit::kSceneKinematicKinematicPairs;
        if ((manager->m_ContactPairsMode & 2) != 0)
            desc.flags |= PhysicsKit::kSceneKinematicStaticPairs;
        if (manager->m_EnableEnhancedDeterminism)
            desc.flags |= PhysicsKit::kSceneEnhancedDeterminism;
        if (manager->m_BroadphaseType == 1)
            desc.broadPhase = PhysicsKit::kBroadPhaseMultiBoxPruning;
        // Stored settings may ask for any grid: the kit holds 16 × 16 regions at most.
        subdivisions = std::min(manager->m_WorldSubdivisions, int32_t(std::sqrt(double(PhysicsKit::kMaxBroadPhaseRegions))));
        boundsCenter = manager->m_WorldBoundsCenter;
        boundsExtent = manager->m_WorldBoundsExtent;
        frictionType = manager->m_FrictionType;
    }
    else
    {
        // Without a manager: gravity of 9.81 downwards and persistent contacts. The bounce
        // threshold and the broad phase stay as the description sets them.
        desc.gravity = PhysicsKit::Vec3{0.0f, -9.81f, 0.0f};
        desc.flags |= PhysicsKit::kScenePersistentContactManifold;
    }
    scene.kitScene = block.physics->createScene(desc);
    // The scene stays in the table without a kit scene: Simulate returns early for it, and
    // RecreateEmptyPhysicsScenes tries again.
    if (scene.kitScene == nullptr)
        return;
    // Both lines hand the kit an address inside the scene, so the PhysicsScene must not move or
    // die before ReleaseKitScene has run.
    scene.kitScene->userData = &scene;
    scene.kitScene->setSimulationEventCallback(&scene.receiver);
    // A subdivision count of zero or below adds no regions. Without this test, -1 would turn into
    // 4294967295 in the unsigned arithmetic below.
    if (desc.broadPhase == PhysicsKit::kBroadPhaseMultiBoxPruning && subdivisions > 0)
    {
        // The grid is square: 3 subdivisions make 9 regions, and the clamped maximum of 16 makes
        // 256.
        const uint32_t count = uint32_t(subdivisions) * uint32_t(subdivisions);
        dynamic_array<PhysicsKit::BroadPhaseRegion> regions(count, kMemTempAlloc);
        const PhysicsKit::Vec3 minimum{boundsCenter.x - boundsExtent.x, boundsCenter.y - boundsExtent.y, boundsCenter.z - boundsExtent.z};
        const PhysicsKit::Vec3 maximum{boundsCenter.x + boundsExtent.x, boundsCenter.y + boundsExtent.y, boundsCenter.z + boundsExtent.z};
        const uint32_t made = PhysicsKit::CreateRegionsFromWorldBounds(regions.data(), count, minimum, maximum, uint32_t(subdivisions), 1);
        // Goes by the number really made, not the number asked for. The handles are kept because
        // ReleaseKitScene removes the regions one by one.
        for (uint32_t i = 0; i < made; ++i)
            scene.regionHandles.push_back(scene.kitScene->addBroadPhaseRegion(regions[i], false));
    }
    scene.kitScene->setFrictionType(frictionType);
    // Belongs to this scene alone and is released in ReleaseKitScene.
    scene.sceneMaterial = block.physics->createMaterial(1.0f, 1.0f, 0.01f);
}

// Takes a scene back to the state it had before CreateKitScene: the pointers are null and the
// lists empty, so it can be destroyed or given a new kit scene. A scene that has no kit scene
// passes through unharmed. Handle, depth lists and interpolated bodies are not touched.
void ReleaseKitScene(PhysicsScene& scene)
{
    // The controllers go with the manager; their components forget them first.
    if (scene.controllerManager != nullptr)
    {
        // The loop ends at the first index for which the kit returns no controller. The user data
        // may be null, in which case no component has to be told.
        for (uint32_t i = 0; PhysicsKit::Controller* controller = scene.controllerManager->getController(i); ++i)
            if (CharacterController* component = static_cast<CharacterController*>(controller->userData))
                component->ForgetKitController();
        scene.controllerManager->release();
        scene.controllerManager = nullptr;
    }
    if (scene.sceneMaterial != nullptr)
        scene.sceneMaterial->release();
    scene.sceneMaterial = nullptr;
    if (scene.kitScene != nullptr)
    {
        // Detached first, so that nothing is reported to the receiver while the scene is taken
        // apart.
        scene.kitScene->setSimulationEventCallback(nullptr);
        for (uint32_t region : scene.regionHandles)
            scene.kitScene->removeBroadPhaseRegion(region);
        scene.kitScene->release();
    }
    scene.kitScene = nullptr;
    scene.regionHandles.clear();
    // Pairs and records speak of actors in the kit scene just released; kept, they would be taken
    // for events of the next one.
    scene.stayPairs.Clear();
    scene.otherPairs.Clear();
    scene.triggerEvents.clear();
    scene.collisionRecords.clear();
}

// Collects and so clears the changes of the systems in the mask.
void DropChanges(uint64_t systems)
{
    TransformChangeDispatch* changes = GetTransformChangeDispatch();
    if (changes == nullptr || systems == 0)
        return;
    dynamic_array<TransformAccess> accesses(kMemTempAlloc);
    dynamic_array<uint64_t> masks(kMemTempAlloc);
    changes->GetChangedTransformsWithMasks(systems, accesses, masks);
}

// Forgets the moves made by writing poses to transforms. Left pending, they would be read by the
// next SyncTransforms as moves from outside, and an interpolated pose would be forced on its
// actor. The animation system is not in the mask, so its changes wait for SyncTransforms.
void ClearStepChanges()
{
    TransformChangeDispatch* changes = GetTransformChangeDispatch();
    if (changes == nullptr)
        return;
    uint64_t mask = 0;
    for (int system : {kColliderScale, kColliderPositionRotation, kBodyPosition, kBodyRotation})
        if (Context().changeSystems[system] != -1)
            mask |= uint64_t(1) << Context().changeSystems[system];
    DropChanges(mask);
}
} // namespace

// True from the point where StartPhysicsModule has its scene and callbacks in place until
// CleanupPhysicsModule begins.
bool IsPhysicsWorldInitialized()
{
    return Context().worldInitialized;
}

// Builds the kit from the bottom up: foundation, physics, extensions, cooking, then the default
// scene and the hooks into the engine. A failure in one of the first three releases what was made
// so far and leaves the initialised flag down, so a later call starts from nothing. A call on a
// running module returns true without doing anything.
bool StartPhysicsModule()
{
    PhysicsContext& context = Context();
    PhysicsKitBlock& block = GetPhysicsKitBlock();
    if (context.worldInitialized)
        return true;
    // Values stored under the first field name are read into the second, for instance
    // m_BounceTreshold into m_BounceThreshold. Two stored names lead to
    // m_DefaultSolverVelocityIterations.
    RegisterRenamedSerializedField("PhysicsManager", "m_BounceTreshold", "m_BounceThreshold");
    RegisterRenamedSerializedField("PhysicsManager", "m_SolverIterationCount", "m_DefaultSolverIterations");
    RegisterRenamedSerializedField("PhysicsManager", "m_SolverVelocityIterationCount", "m_DefaultSolverVelocityIterations");
    RegisterRenamedSerializedField("PhysicsManager", "m_SolverVelocityIterations", "m_DefaultSolverVelocityIterations");
    RegisterRenamedSerializedField("PhysicMaterial", "bouncyness", "bounciness");

    block.foundation = PhysicsKit::CreateFoundation(PhysicsKit::kFoundationVersion, block.allocator, block.errorStream);
    if (block.foundation == nullptr)
    {
        FatalErrorString("Couldn't load physics");
        return false;
    }
    // Everything is reported except debug and performance warnings.
    block.foundation->setErrorLevel(PhysicsKit::kErrorAll & ~(PhysicsKit::kErrorDebugWarning | PhysicsKit::kErrorPerformanceWarning));
    block.physics = PhysicsKit::CreatePhysics(PhysicsKit::kPhysicsVersion, *block.foundation, PhysicsKit::TolerancesScale());
    if (block.physics == nullptr)
    {
        FatalErrorString("Couldn't load physics");
        block.foundation->release();
        block.foundation = nullptr;
        return false;
    }
    if (!PhysicsKit::InitExtensions(*block.physics))
    {
        FatalErrorString("PxInitExtensions failed!");
        // Physics was created from the foundation, so it is released before it.
        block.physics->release();
        block.foundation->release();
        block.physics = nullptr;
        block.foundation = nullptr;
        return false;
    }
    // Cooking takes the tolerances of the physics object, so it has to come after it.
    block.cooking = PhysicsKit::CreateCooking(PhysicsKit::kPhysicsVersion, *block.foundation, ModuleCookingParams(block.physics->getTolerancesScale()));
    // The kit's first material is the default one every shape without a material uses.
    block.physics->createMaterial(0.6f, 0.6f, 0.0f);
    // Must follow the material made above: CreateKitScene makes a material of its own, and
    // whichever comes first becomes the kit's default.
    context.defaultHandle = CreatePhysicsSceneInternal();

    // Without a dispatch the handles stay -1, and SyncTransforms has no moves to pass on.
    if (TransformChangeDispatch* changes = GetTransformChangeDispatch())
        for (int system = 0; system < kChangeSystemCount; ++system)
            context.changeSystems[system] = changes->RegisterSystem(kChangeSystems[system].name, kChangeSystems[system].interest);
    if (TransformHierarchyChangeDispatch* hierarchy = GetTransformHierarchyChangeDispatch())
    {
        context.colliderHierarchySystem = hierarchy->RegisterSystem("gColliderHierarchyChangeHandle", kHierarchyChangeParent, &OnColliderHierarchyChanged);
        context.rigidbodyHierarchySystem =
            hierarchy->RegisterSystem("gRigidbodyHierarchyChangeHandle", kHierarchyChangeParent, &OnRigidbodyHierarchyChanged);
    }
    SetPlayerLoopCallback(kPlayerLoopFixedUpdatePhysicsFixedUpdate, &PhysicsFixedUpdate);
    SetPlayerLoopCallback(kPlayerLoopPreUpdatePhysicsUpdate, &PhysicsUpdate);
    SetPlayerLoopCallback(kPlayerLoopEarlyUpdatePhysicsResetInterpolatedTransformPosition, &PhysicsResetInterpolatedTransformPosition);
    // Entered just once, since a second entry would remake every empty scene twice per unload.
    CallbackList<>& unloaded = GetGlobalCallbacks().didUnloadSceneObjects;
    if (!unloaded.Contains(&RecreateEmptyPhysicsScenes))
        unloaded.Register(&RecreateEmptyPhysicsScenes);
    // Set before the cloth module starts, so that its start already finds an initialised world.
    context.worldInitialized = true;
    if (ICloth* cloth = GetICloth())
        cloth->Initialize();
    // Published last, when the kit and the default scene behind these interfaces exist.
    SetIPhysics(&GetPhysicsModuleInterfaceObject());
    SetIRaycast(&GetPhysicsRaycastObject());
    return true;
}

// Undoes the start in an order where each thing is let go while what it depends on still lives:
// objects that may outlast the module drop their kit data first, then the callbacks go, then the
// scenes, and the kit itself comes last.
void CleanupPhysicsModule()
{
    PhysicsContext& context = Context();
    PhysicsKitBlock& block = GetPhysicsKitBlock();
    // Lowered first, so that whoever asks during the teardown is told the world is gone.
    context.worldInitialized = false;
    if (ICloth* cloth = GetICloth())
        cloth->Cleanup();
    // Meshes give back the collision meshes they keep while the interface still takes them.
    if (block.physics != nullptr)
    {
        dynamic_array<Object*> meshes(kMemTempAlloc);
        Object::FindAllDerivedObjects(Mesh::GetTypeStatic(), meshes, false);
        for (Object* mesh : meshes)
            static_cast<Mesh*>(mesh)->ReleaseBakedMeshes();
    }
    // Taken back only when it is this module's own object; an interface set by someone else stays
    // in place.
    if (GetPhysicsModuleInterface() == &GetPhysicsModuleInterfaceObject())
        SetIPhysics(nullptr);
    if (GetRaycastInterface() == &GetPhysicsRaycastObject())
        SetIRaycast(nullptr);
    // True when the start failed or the cleanup has already run. The steps above bear being
    // repeated; those below need a living kit.
    if (block.physics == nullptr)
        return;
    // The terrains may keep their height fields past the module: their kit fields go now.
    ReleaseLiveKitHeightFields();
    // Physic materials are engine objects that can outlive the module, so each one gives up its
    // kit material while the physics object still exists.
    dynamic_array<Object*> materials(kMemTempAlloc);
    Object::FindAllDerivedObjects(PhysicMaterial::GetTypeStatic(), materials, false);
    for (Object* material : materials)
        static_cast<PhysicMaterial*>(material)->ReleaseKitMaterial();
    if (TransformChangeDispatch* changes = GetTransformChangeDispatch())
        for (TransformChangeSystemHandle& system : context.changeSystems)
            if (system != -1)
                changes->UnregisterSystem(system);
    if (TransformHierarchyChangeDispatch* hierarchy = GetTransformHierarchyChangeDispatch())
    {
        if (context.colliderHierarchySystem != -1)
            hierarchy->UnregisterSystem(context.colliderHierarchySystem);
        if (context.rigidbodyHierarchySystem != -1)
            hierarchy->UnregisterSystem(context.rigidbodyHierarchySystem);
    }
    // Reset even when the dispatch is already gone, so that SystemBit yields no bit for a handle
    // that has lost its meaning.
    for (TransformChangeSystemHandle& system : context.changeSystems)
        system = -1;
    context.colliderHierarchySystem = context.rigidbodyHierarchySystem = -1;
    SetPlayerLoopCallback(kPlayerLoopFixedUpdatePhysicsFixedUpdate, nullptr);
    SetPlayerLoopCallback(kPlayerLoopPreUpdatePhysicsUpdate, nullptr);
    SetPlayerLoopCallback(kPlayerLoopEarlyUpdatePhysicsResetInterpolatedTransformPosition, nullptr);
    GetGlobalCallbacks().didUnloadSceneObjects.Unregister(&RecreateEmptyPhysicsScenes);
    // Every scene goes with the kit; handles keep counting up.
    while (!context.scenes.empty())
        DestroyPhysicsSceneInternal(context.scenes.begin()->first);
    // Its scene went with the others in the loop above; from here on, looking up the default scene
    // gives null.
    context.defaultHandle = -1;
    // The kit goes in the reverse order of its making: cooking, extensions, physics, foundation.
    if (block.cooking != nullptr)
        block.cooking->release();
    block.cooking = nullptr;
    PhysicsKit::CloseExtensions();
    block.physics->release();
    block.physics = nullptr;
    block.foundation->release();
    block.foundation = nullptr;
}

// The scene enters the table even when the kit is not running; it then has a handle but no kit
// scene.
int32_t CreatePhysicsSceneInternal()
{
    PhysicsContext& context = Context();
    const int32_t handle = context.nextHandle++;
    auto scene = std::make_unique<PhysicsScene>(handle);
    if (GetKitPhysics() != nullptr)
        CreateKitScene(*scene);
    context.scenes.emplace(handle, std::move(scene));
    return handle;
}

void DestroyPhysicsSceneInternal(int32_t handle)
{
    PhysicsContext& context = Context();
    const auto found = context.scenes.find(handle);
    if (found == context.scenes.end())
        return;
    // Has to come before the erase, because the kit scene still points at the PhysicsScene and its
    // receiver.
    ReleaseKitScene(*found->second);
    context.scenes.erase(found);
}

int32_t GetDefaultPhysicsSceneHandle()
{
    return Context().defaultHandle;
}

PhysicsScene* GetPhysicsScene(int32_t handle)
{
    const auto found = Context().scenes.find(handle);
    return found != Context().scenes.end() ? found->second.get() : nullptr;
}

// The manager is cached in the scene and goes with ReleaseKitScene, so the pointer must not be
// kept across a remake of the kit scene.
PhysicsKit::ControllerManager* GetControllerManager(PhysicsScene& scene)
{
    PhysicsKit::Physics* physics = GetKitPhysics();
    if (scene.controllerManager == nullptr && scene.kitScene != nullptr && physics != nullptr)
        scene.controllerManager = PhysicsKit::CreateControllerManager(*physics, *scene.kitScene);
    return scene.controllerManager;
}

// The pointers are borrowed from the table and end with DestroyPhysicsSceneInternal. The caller's
// array is emptied first.
void GetPhysicsScenes(dynamic_array<PhysicsScene*>& scenes)
{
    scenes.clear();
    for (auto& entry : Context().scenes)
        scenes.push_back(entry.second.get());
}

// Swaps just the kit scene: the PhysicsScene and its handle stay the same, so a kitScene pointer
// held elsewhere is stale after this call. The scene's controller manager goes along with the old
// kit scene.
void RecreateEmptyPhysicsScenes()
{
    if (GetKitPhysics() == nullptr)
        return;
    for (auto& entry : Context().scenes)
    {
        PhysicsScene& scene = *entry.second;
        // A scene whose kit scene could not be made falls through as well and gets another try.
        if (scene.kitScene != nullptr && scene.kitScene->getNbActors(PhysicsKit::kActorRigidStatic | PhysicsKit::kActorRigidDynamic) != 0)
            continue;
        ReleaseKitScene(scene);
        CreateKitScene(scene);
    }
}

// Runs one step from start to end on the calling thread: pending transform moves go to the kit,
// the poses for interpolation are saved, the kit steps, and then poses and messages come back. A
// refused call warns and changes nothing; a scene without bodies returns quietly before the kit is
// stepped.
void Simulate(int32_t handle, float step)
{
    PhysicsScene* scene = GetPhysicsScene(handle);
    if (scene == nullptr)
        return WarnAboutSimulate(kInvalidSceneWarning);
    // Written as a negation so that NaN is refused too; a plain test for step <= 0 would let it
    // through.
    if (!(step > 0.0f))
        return WarnAboutSimulate(kNegativeTimeWarning);
    if (scene->simulating)
        return WarnAboutSimulate(kFromCallbackWarning);
    PhysicsManager* manager = GetPhysicsManagerPtr();
    // Runs before the sync and the body count, so whatever the messages do to the scene still
    // counts for this step.
    if (manager != nullptr)
        manager->FlushDeferredMessages();
    if (GetKitPhysics() == nullptr || scene->kitScene == nullptr)
        return;
    // Transforms moved since the last step must reach their actors now; otherwise the step would
    // start from old poses, and the write-back would undo the moves.
    SyncTransforms();
    if (manager != nullptr)
        manager->CompleteOutstandingJobs();
    // With no static, dynamic or kinematic body there is nothing to step. stepCount and
    // stepStartTime then keep their values.
    const PhysicsKit::SimulationStatistics statistics = scene->kitScene->getSimulationStatistics();
    if (statistics.staticBodyCount + statistics.dynamicBodyCount + statistics.kinematicBodyCount == 0)
        return;
    // The wheels push their bodies before the step moves them.
    IVehicles* vehicles = GetVehiclesManager();
    if (vehicles != nullptr && vehicles->HasVehicles(handle))
        vehicles->UpdateVehicles(handle, step);
    // The linked list is copied into an array because the capture jobs find their slice by index.
    dynamic_array<RigidbodyInterpolationState*> records(kMemTempAlloc);
    for (ListNode<RigidbodyInterpolationState>* node = scene->interpolatedBodies.first(); node != nullptr && node != scene->interpolatedBodies.end();
         node = node->GetNext())
        records.push_back(node->GetData());
    CaptureJob capture{records.data(), uint32_t(records.size())};
    // Rounds up: 256 records need one job, 257 need two, and none need no job at all.
    const uint32_t captureJobs = (capture.count + kCaptureRecordsPerJob - 1) / kCaptureRecordsPerJob;
    JobFence captureFence;
    // Without a job system the same function runs here, slice by slice, with the same result.
    if (captureJobs > 0 && JobSystemExists())
        captureFence = GetJobQueue().ScheduleJobForEach(&CapturePreviousPoses, &capture, captureJobs, nullptr, JobFence(), 0);
    else
        for (uint32_t job = 0; job < captureJobs; ++job)
            CapturePreviousPoses(&capture, job);
    // Stays up until the messages have been sent, so a handler that calls Simulate on this scene
    // is turned away.
    scene->simulating = true;
    const TimeManager* time = GetTimeManagerPtr();
    // PhysicsUpdate measures the time since the step from here, and divides it by the step length
    // to blend the poses.
    scene->stepStartTime = time != nullptr ? time->GetFixedTime() : 0.0;
    scene->stepLength = step;
    // The jobs read actor poses, so they have to end before the kit starts to change them.
    if (!captureFence.IsEmpty())
        captureFence.Sync();
    CompletionTask& completion = Context().completionTask;
    PrepareCompletionTask(completion, *scene->kitScene);
    // When the kit does not accept the step, nothing is fetched, counted, written back or sent.
    if (scene->kitScene->simulate(step, &completion))
    {
        // Gives up the reference held on this side, so that the task can complete once the kit's
        // own work is done; waiting without this would not end.
        completion.removeReference();
        WaitForCompletionTask(completion);
        // The fetch is where the kit calls the scene's receiver, which gathers the events that
        // SendStepMessages later delivers.
        scene->kitScene->fetchResults(true);
        ++scene->stepCount;
        // Comes before the messages, so that handlers already see the transforms in their new
        // places.
        WriteBackBodies(*scene);
        SendStepMessages(*scene);
    }
    ClearStepChanges();
    scene->simulating = false;
}

// Carries transform changes made outside the physics to the kit. Bodies go first and colliders
// second, so that shapes are placed against bodies that already stand right. Each query also
// clears what it returns, so a change is handled once.
void SyncTransforms()
{
    TransformChangeDispatch* changes = GetTransformChangeDispatch();
    if (changes == nullptr)
        return;
    const uint64_t position = SystemBit(kBodyPosition);
    const uint64_t rotation = SystemBit(kBodyRotation);
    const uint64_t animation = SystemBit(kBodyPhysicsAnimation);
    dynamic_array<TransformAccess> accesses(kMemTempAlloc);
    dynamic_array<uint64_t> masks(kMemTempAlloc);
    if ((position | rotation | animation) != 0)
        changes->GetChangedTransformsWithMasks(position | rotation | animation, accesses, masks);
    for (size_t i = 0; i < accesses.size(); ++i)
    {
        Transform* transform = TransformOfAccess(accesses[i]);
        GameObject* gameObject = transform != nullptr ? transform->GetGameObject() : nullptr;
        Rigidbody* body = gameObject != nullptr ? gameObject->QueryComponent<Rigidbody>() : nullptr;
        if (body == nullptr || body->GetActor() == nullptr)
            continue;
        // The masks run parallel to the accesses and tell which of the systems saw a change of
        // this transform.
        const uint64_t mask = masks[i];
        // A kinematic body moved by physics-driven animation glides to its target; any
        // other move places the body at once.
        const bool placeAtOnce = !((mask & animation) != 0 && body->m_IsKinematic);
        // An animation change counts as both a move and a turn. A kinematic body with just that
        // bit therefore goes to SyncTransformToActor with placeAtOnce false.
        const bool moved = (mask & (position | animation)) != 0;
        const bool turned = (mask & (rotation | animation)) != 0;
        // When only one half changed, just that half is set, and the actor's other half stays as
        // the simulation left it.
        if (moved && turned)
            body->SyncTransformToActor(placeAtOnce);
        else if (moved)
            body->SetPositionInternal(transform->GetPosition(), placeAtOnce, true);
        else if (turned)
            body->SetRotationInternal(transform->GetRotation(), placeAtOnce, true);
    }
    // Colliders re-place their shapes, and rebuild their geometry on scale changes.
    const uint64_t colliderScale = SystemBit(kColliderScale);
    const uint64_t colliderMove = SystemBit(kColliderPositionRotation);
    // Emptied by hand because the query below is skipped when no collider system is registered;
    // the loop would otherwise run over the bodies' entries again.
    accesses.clear();
    masks.clear();
    if ((colliderScale | colliderMove) != 0)
        changes->GetChangedTransformsWithMasks(colliderScale | colliderMove, accesses, masks);
    for (size_t i = 0; i < accesses.size(); ++i)
    {
        Transform* transform = TransformOfAccess(accesses[i]);
        GameObject* gameObject = transform != nullptr ? transform->GetGameObject() : nullptr;
        if (gameObject == nullptr)
            continue;
        // An object can carry several colliders, and each registered one gets the change of the
        // shared transform.
        for (size_t c = 0; c < gameObject->GetComponentCount(); ++c)
            if (Nuvro::Component* component = gameObject->GetComponentAt(c); component != nullptr && component->Is<Collider>())
            {
                Collider& collider = static_cast<Collider&>(*component);
                if (collider.IsRegistered())
                    collider.OnTransformChanged((masks[i] & colliderMove) != 0, (masks[i] & colliderScale) != 0, false);
            }
    }
}

// The runtime scene is asked of the root transform. Without a transform, without a runtime scene,
// or with a handle that is not in the table, the default scene is returned, which is null before
// the module starts.
PhysicsScene* GetPhysicsSceneOf(const GameObject& gameObject)
{
    Transform* transform = gameObject.QueryComponent<Transform>();
    Transform* root = transform != nullptr ? transform->GetRoot() : nullptr;
    RuntimeScene* runtimeScene = root != nullptr ? root->GetScene() : nullptr;
    if (runtimeScene != nullptr)
        if (PhysicsScene* scene = GetPhysicsScene(runtimeScene->GetPhysicsScene3D()))
            return scene;
    return GetPhysicsScene(GetDefaultPhysicsSceneHandle());
}

// The interest belongs to the transform's slot in its hierarchy, which all colliders of the object
// share. Switching it off for one collider therefore has to look at the others first.
void SetColliderTransformInterest(Collider& collider, bool on)
{
    GameObject* gameObject = collider.GetGameObject();
    Transform* transform = gameObject != nullptr ? gameObject->QueryComponent<Transform>() : nullptr;
    if (transform == nullptr)
        return;
    // The game object stays watched while another of its colliders is registered.
    if (!on)
        for (size_t i = 0; i < gameObject->GetComponentCount(); ++i)
            if (Nuvro::Component* component = gameObject->GetComponentAt(i);
                component != &collider && component != nullptr && component->Is<Collider>() && static_cast<Collider*>(component)->IsRegistered())
                return;
    // Fetched anew on each call, since the slot is an index into the transform's current
    // hierarchy.
    const TransformAccess access = transform->GetTransformAccess();
    if (access.hierarchy == nullptr)
        return;
    if (TransformChangeDispatch* changes = GetTransformChangeDispatch())
        for (int system : {kColliderScale, kColliderPositionRotation})
            if (Context().changeSystems[system] != -1)
                changes->SetSystemInterested(*access.hierarchy, access.index, Context().changeSystems[system], on);
    // Parent changes come through a dispatch of their own; this interest is what brings them to
    // OnColliderHierarchyChanged.
    if (TransformHierarchyChangeDispatch* hierarchy = GetTransformHierarchyChangeDispatch())
        if (Context().colliderHierarchySystem != -1)
            hierarchy->SetSystemInterested(*access.hierarchy, access.index, Context().colliderHierarchySystem, on);
}

// Covers the three body change systems and the parent changes. While it is off, moves of the
// transform do not reach the actor through SyncTransforms.
void SetRigidbodyTransformInterest(Rigidbody& body, bool on)
{
    GameObject* gameObject = body.GetGameObject();
    Transform* transform = gameObject != nullptr ? gameObject->QueryComponent<Transform>() : nullptr;
    if (transform == nullptr)
        return;
    const TransformAccess access = transform->GetTransformAccess();
    if (access.hierarchy == nullptr)
        return;
    if (TransformChangeDispatch* changes = GetTransformChangeDispatch())
        for (int system : {kBodyPosition, kBodyRotation, kBodyPhysicsAnimation})
            if (Context().changeSystems[system] != -1)
                changes->SetSystemInterested(*access.hierarchy, access.index, Context().changeSystems[system], on);
    if (TransformHierarchyChangeDispatch* hierarchy = GetTransformHierarchyChangeDispatch())
        if (Context().rigidbodyHierarchySystem != -1)
            hierarchy->SetSystemInterested(*access.hierarchy, access.index, Context().rigidbodyHierarchySystem, on);
}

void PhysicsFixedUpdate()
{
    // Outside play mode nothing is stepped, but the actors still follow their transforms.
    if (!IsPlayModeActiveThisFrame())
        return SyncTransforms();
    const PhysicsManager* manager = GetPhysicsManagerPtr();
    const TimeManager* time = GetTimeManagerPtr();
    // With automatic simulation off, stepping is left to whoever calls Simulate. The step falls
    // back to 0.02 when there is no time manager.
    if (manager != nullptr && manager->m_AutoSimulation)
        Simulate(GetDefaultPhysicsSceneHandle(), time != nullptr ? time->GetFixedDeltaTime() : 0.02f);
}

// Places the transforms of interpolated bodies for the frame, between or beyond the kit's steps.
// The actors keep their simulated poses; just the transforms move.
void PhysicsUpdate()
{
    const PhysicsManager* manager = GetPhysicsManagerPtr();
    PhysicsScene* scene = GetPhysicsScene(GetDefaultPhysicsSceneHandle());
    if (manager == nullptr || !manager->IsInterpolationActive() || scene == nullptr || scene->interpolatedBodies.empty())
        return;
    // Moves from outside must reach the actors first: the loop below overwrites the transforms,
    // and the final clearing drops whatever is still pending.
    SyncTransforms();
    const TimeManager* time = GetTimeManagerPtr();
    const double now = time != nullptr ? time->GetCurTime() : 0.0;
    // Not clamped: extrapolation carries on for as long as the next step is late.
    const float elapsed = float(now - scene->stepStartTime);
    // With a step length of 0.02 and 0.005 seconds gone, t is 0.25. Before the first step the
    // length is 0, and t of 1 selects the current pose.
    const float t = scene->stepLength > 0.0f ? std::clamp(elapsed / scene->stepLength, 0.0f, 1.0f) : 1.0f;

    // Parents first, so children are placed relative to their parents' new poses.
    struct DepthRecord
    {
        // Read once per body, so that the sort compares stored numbers.
        int depth;
        RigidbodyInterpolationState* record;
        Transform* transform;
    };
    dynamic_array<DepthRecord> records(kMemTempAlloc);
    records.reserve(kInlineSortRecords);
    for (ListNode<RigidbodyInterpolationState>* node = scene->interpolatedBodies.first(); node != nullptr && node != scene->interpolatedBodies.end();
         node = node->GetNext())
    {
        GameObject* gameObject = node->GetData()->body.GetGameObject();
        Transform* transform = gameObject != nullptr ? gameObject->QueryComponent<Transform>() : nullptr;
        // A body without a transform still gets an entry, at depth 0; the loop below passes over
        // it.
        records.push_back(DepthRecord{transform != nullptr ? transform->GetDepth() : 0, node->GetData(), transform});
    }
    // The list is mostly in depth order already (every body at one depth, or parents listed
    // first): then the stable sort, and the buffer it takes, are skipped.
    const auto byDepth = [](const DepthRecord& a, const DepthRecord& b) { return a.depth < b.depth; };
    if (!std::is_sorted(records.begin(), records.end(), byDepth))
        std::stable_sort(records.begin(), records.end(), byDepth);
    for (const DepthRecord& entry : records)
    {
        RigidbodyInterpolationState& record = *entry.record;
        Rigidbody& body = record.body;
        PhysicsKit::RigidDynamic* actor = body.GetActor();
        Transform* transform = entry.transform;
        // The moved flag is cleared by the capture of the next step; until then, a body that has
        // it set keeps the pose it was given.
        if (record.moved != 0 || actor == nullptr || actor->isSleeping() || transform == nullptr)
            continue;
        Vector3f position;
        Quaternionf rotation;
        body.GetPose(position, rotation);
        if (body.GetInterpolation() == Rigidbody::kExtrapolate)
        {
            // At a speed of 2 units per second and 0.01 seconds gone, the body is shown 0.02 units
            // ahead.
            position = position + FromKit(actor->getLinearVelocity()) * elapsed;
            const Vector3f omega = FromKit(actor->getAngularVelocity());
            const float speed = Magnitude(omega);
            Quaternionf turn(0, 0, 0, 1);
            // Keeps the division by the speed below away from zero; a body that hardly spins keeps
            // its rotation.
            if (speed > 1e-5f)
            {
                // A quaternion holds the half angle. A spin of 2 radians per second about y for
                // 0.5 seconds has a half angle of 0.5 and gives (0, 0.479, 0, 0.878).
                const float half = 0.5f * speed * elapsed;
                // Dividing by the speed makes the axis a unit vector, and the sine scales it, both
                // in one multiplication.
                const Vector3f axis = omega * (std::sin(half) / speed);
                turn = Quaternionf(axis.x, axis.y, axis.z, std::cos(half));
                const float length = Magnitude(turn);
                turn = length < 1e-5f ? Quaternionf(0, 0, 0, 1) : turn * (1.0f / length);
            }
            // The turn stands on the left because the angular velocity is given in world axes.
            rotation = turn * rotation;
        }
        else if (body.GetInterpolation() == Rigidbody::kInterpolate)
        {
            // Shows the body up to one step late: at t of 0.25, three quarters come from the pose
            // before the step and one quarter from the pose after it.
            position = record.previousPosition * (1.0f - t) + position * t;
            rotation = Slerp(record.previousRotation, rotation, t);
        }
        else
            continue;
        transform->SetPositionAndRotation(position, rotation);
    }
    ClearStepChanges();
}

// Puts the simulated poses back on the transforms before a fixed step, so that code running in
// that step does not see, or build on, poses that PhysicsUpdate blended for display.
void PhysicsResetInterpolatedTransformPosition()
{
    const TimeManager* time = GetTimeManagerPtr();
    // With no fixed step due in this frame, the blended poses may stay.
    if (time == nullptr || !time->HasFixedStepPending() || !IsPlayModeActiveThisFrame())
        return;
    PhysicsScene* scene = GetPhysicsScene(GetDefaultPhysicsSceneHandle());
    if (scene == nullptr || scene->interpolatedBodies.empty())
        return;
    // Needed before the loop, which would otherwise overwrite a move from outside that no actor
    // has received yet.
    SyncTransforms();
    for (ListNode<RigidbodyInterpolationState>* node = scene->interpolatedBodies.first(); node != nullptr && node != scene->interpolatedBodies.end();
         node = node->GetNext())
    {
        Rigidbody& body = node->GetData()->body;
        Transform* transform = body.GetGameObject() != nullptr ? body.GetGameObject()->QueryComponent<Transform>() : nullptr;
        if (body.GetActor() == nullptr || body.GetActor()->isSleeping() || transform == nullptr)
            continue;
        Vector3f position;
        Quaternionf rotation;
        body.GetPose(position, rotation);
        transform->SetPositionAndRotation(position, rotation);
    }
    ClearStepChanges();
}

// Decides for a pair of shapes whether they meet and what is reported about them. The tests that
// suppress the pair come first: ignored layers, ignored pairs, then the kind bits. A pair that
// passes gets its flags put together from both sides and a return value of 0.
uint32_t PhysicsFilterShader(const PhysicsKit::FilterObject& first, const PhysicsKit::FilterObject& second, uint32_t& pairFlags, void*)
{
    // Cleared at once, so that each early return leaves no flags set.
    pairFlags = 0;
    const PhysicsManager* manager = GetPhysicsManagerPtr();
    if (manager == nullptr)
        return 0;
    // The low byte of word 0 holds the layer. It can be as large as 255, so it is checked against
    // the layer count before the layer table is asked.
    const int layer1 = int(first.data.word0 & 0xFF);
    const int layer2 = int(second.data.word0 & 0xFF);
    if (layer1 < PhysicsManager::kLayerCount && layer2 < PhysicsManager::kLayerCount && manager->GetIgnoreLayerCollision(layer1, layer2))
        return PhysicsKit::kFilterSuppress;
    if (manager->GetIgnoreCollision(first.data, second.data))
        return PhysicsKit::kFilterSuppress;
    // Word 2: bit 4 collisions disabled, bit 5 mesh or height-field geometry (two of which
    // never meet), bits 2 and 3 continuous detection against static and dynamic partners
    // (bits 0 and 1 of the other side).
    const uint32_t kind1 = first.data.word2;
    const uint32_t kind2 = second.data.word2;
    // The first test joins the sides with or, since one disabled side is enough; the second uses
    // and, since both must be meshes. 0x20 against 0x20 is suppressed, 0x20 against 0 is not.
    if (((kind1 | kind2) & 0x10u) != 0 || (kind1 & kind2 & 0x20u) != 0)
        return PhysicsKit::kFilterSuppress;
    // The pair flags the shapes ask for ride above their layer in word 0.
    pairFlags = (first.data.word0 | second.data.word0) >> 8;
    // One trigger in the pair is enough to choose the trigger flags over the contact flags.
    const bool trigger = ((first.attributes | second.attributes) & PhysicsKit::kFilterTrigger) != 0;
    pairFlags |= trigger ? 0x414u : 0x401u;
    // Shifting by 2 lays one side's wishes over the other side's type bits: 0x4 against 0x1 gives
    // 1 and sets the flags, 0x4 against 0x2 gives 0. The mask drops results in bits 2 and 3, where
    // the shifted bits 4 and 5 would land.
    if ((((kind1 >> 2) & kind2) | ((kind2 >> 2) & kind1)) & 0x3FF3u)
        pairFlags |= 0x801u;
    return 0;
}
