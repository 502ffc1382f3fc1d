/*
 * Keeps the 2D physics worlds, one for each scene handle, and drives the default one from the
 * player loop. The fixed-update callback steps it: changed Transforms are pushed in, the world is
 * stepped, poses are written back, effectors and joint breaking run, and contacts are reported
 * last. The per-frame callback then moves interpolated bodies between the poses of the last step.
 * CreateInstance has to come before Initialize, which registers the callbacks and change systems
 * and makes the default scene; Cleanup takes these away again. Settings and time are looked up at
 * each use, with a fallback value when their manager is absent.
 */
#include "Modules/Physics2D/Public/PhysicsManager2D.h"

#include <algorithm>
#include <cmath>

#include "Modules/Physics2D/Public/Effector2D.h"
#include "Modules/Physics2D/Public/Joint2D.h"
#include "Modules/Physics2D/Public/Physics2DSettings.h"
#include "Modules/Physics2D/Public/Rigidbody2D.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Misc/GlobalCallbacks.h"
#include "Runtime/Misc/PlayerLoopCallbackSlots.h"
#include "Runtime/SceneManager/RuntimeSceneManager.h"
#include "Runtime/Transform/Transform.h"

namespace
{
// Set by CreateInstance and cleared by DestroyInstance. The loop callbacks below look it up on
// each call and do nothing while it is null.
PhysicsManager2D* s_PhysicsManager2D = nullptr;

void Physics2DFixedUpdate()
{
    if (PhysicsManager2D* manager = PhysicsManager2D::Get())
        manager->FixedUpdate();
}

void Physics2DUpdate()
{
    if (PhysicsManager2D* manager = PhysicsManager2D::Get())
        manager->Update();
}

// A scene unload can leave worlds that held only that scene's bodies: they start afresh.
void RecreateEmptyWorldsAfterSceneUnload()
{
    if (PhysicsManager2D* manager = PhysicsManager2D::Get())
        manager->RecreateEmptyWorlds();
}
} // namespace

double Physics2DTimeSource::GetFixedTime() const
{
    const TimeManager* time = GetTimeManagerPtr();
    return time != nullptr ? time->GetFixedTime() : 0.0;
}

float Physics2DTimeSource::GetFixedDeltaTime() const
{
    const TimeManager* time = GetTimeManagerPtr();
    // A step keeps a usable length without a time manager: 0.02 s, or 50 steps a second. The
    // clocks and the frame delta fall back to 0 instead.
    return time != nullptr ? time->GetFixedDeltaTime() : 0.02f;
}

double Physics2DTimeSource::GetCurrentTime() const
{
    const TimeManager* time = GetTimeManagerPtr();
    return time != nullptr ? time->GetCurTime() : 0.0;
}

float Physics2DTimeSource::GetDeltaTime() const
{
    const TimeManager* time = GetTimeManagerPtr();
    return time != nullptr ? time->GetDeltaTime() : 0.0f;
}

// For a turn about Z alone, x and y are 0, and z and w hold the sine and cosine of half the angle,
// so these two are enough: a quarter turn has z = w = about 0.7071.
float BodyAngleOfRotation(const Quaternionf& rotation)
{
    return AngleOfRotation2D(rotation.z, rotation.w);
}

PhysicsManager2D::PhysicsManager2D() = default;

PhysicsManager2D::~PhysicsManager2D()
{
    // Cleanup takes the default scene out of the map, so the loop meets just the scenes that
    // callers created and did not destroy.
    Cleanup();
    for (auto& entry : m_Scenes)
    {
        DestroyWorld(*entry.second);
        delete entry.second;
    }
    m_Scenes.clear();
}

PhysicsManager2D* PhysicsManager2D::Get()
{
    return s_PhysicsManager2D;
}

void PhysicsManager2D::CreateInstance()
{
    if (s_PhysicsManager2D != nullptr)
        return;
    s_PhysicsManager2D = new PhysicsManager2D();
    // Publishes the manager behind the interface that other modules call through; DestroyInstance
    // withdraws it.
    SetIPhysics2D(s_PhysicsManager2D);
}

void PhysicsManager2D::DestroyInstance()
{
    if (s_PhysicsManager2D == nullptr)
        return;
    // The interface is cleared only while it still points at this manager, so that another
    // implementation put there in the meantime stays.
    if (GetPhysicsManager2D() == s_PhysicsManager2D)
        SetIPhysics2D(nullptr);
    // The pointer is reset after the delete, so Get() still answers while the destructor tears the
    // worlds down.
    delete s_PhysicsManager2D;
    s_PhysicsManager2D = nullptr;
}

void PhysicsManager2D::Initialize()
{
    // A second call would register the change systems again, overwrite their handles and replace
    // m_DefaultHandle, leaving the earlier ones without an owner.
    if (m_Initialized)
        return;
    m_Initialized = true;
    SetPlayerLoopCallback(kPlayerLoopFixedUpdatePhysics2DFixedUpdate, &Physics2DFixedUpdate);
    SetPlayerLoopCallback(kPlayerLoopPreUpdatePhysics2DUpdate, &Physics2DUpdate);
    GetGlobalCallbacks().didUnloadSceneObjects.Register(&RecreateEmptyWorldsAfterSceneUnload);
    if (TransformChangeDispatch* changes = GetTransformChangeDispatch())
    {
        // Each mask is a bit made from the index of a change kind. Bodies get one system per kind,
        // so that a move, a turn, a scaling and an animated change can be told apart; colliders
        // get one system with three bits set.
        m_RigidbodyTransformChangeSystemHandle_T = changes->RegisterSystem("m_RigidbodyTransformChangeSystemHandle_T", 1u << kTransformChangePosition);
        m_RigidbodyTransformChangeSystemHandle_R = changes->RegisterSystem("m_RigidbodyTransformChangeSystemHandle_R", 1u << kTransformChangeRotation);
        m_RigidbodyTransformChangeSystemHandle_S = changes->RegisterSystem("m_RigidbodyTransformChangeSystemHandle_S", 1u << kTransformChangeScale);
        m_RigidbodyTransformChangeSystemHandle_Anim = changes->RegisterSystem("m_RigidbodyTransformChangeSystemHandle_Anim", 1u << kTransformChangeAnimation);
        m_ColliderTransformChangeSystemHandle_TRS = changes->RegisterSystem(
            "m_ColliderTransformChangeSystemHandle_TRS", (1u << kTransformChangePosition) | (1u << kTransformChangeRotation) | (1u << kTransformChangeScale));
    }
    if (TransformHierarchyChangeDispatch* hierarchy = GetTransformHierarchyChangeDispatch())
    {
        // Parent changes are watched by a general system, storage changes by one bound to a
        // component type. Both pairs hand their events to static callbacks.
        m_RigidbodyTransformChangeParentHierarchy =
            hierarchy->RegisterSystem("m_RigidbodyTransformChangeParentHierarchy", kHierarchyChangeParent, &OnRigidbodyHierarchyChanged);
        m_RigidbodyTransformChangeStorageHierarchy = hierarchy->RegisterSystemForType(
            "m_RigidbodyTransformChangeStorageHierarchy", Rigidbody2D::GetTypeStatic(), kHierarchyChangeStorage, &OnRigidbodyStorageChanged);
        m_ColliderTransformChangeParentHierarchy =
            hierarchy->RegisterSystem("m_ColliderTransformChangeParentHierarchy", kHierarchyChangeParent, &OnColliderHierarchyChanged);
        m_ColliderTransformChangeStorageHierarchy = hierarchy->RegisterSystemForType(
            "m_ColliderTransformChangeStorageHierarchy", Collider2D::GetTypeStatic(), kHierarchyChangeStorage, &OnColliderStorageChanged);
    }
    // On a fresh manager this takes the first handle, 0, which is also what GetPhysicsSceneHandle
    // returns for an object without a scene.
    m_DefaultHandle = CreatePhysicsScene();
}

void PhysicsManager2D::Cleanup()
{
    if (!m_Initialized)
        return;
    // Cleared first, so that a further call, such as the one from the destructor, returns at once.
    // Scenes other than the default one outlive Cleanup.
    m_Initialized = false;
    SetPlayerLoopCallback(kPlayerLoopFixedUpdatePhysics2DFixedUpdate, nullptr);
    SetPlayerLoopCallback(kPlayerLoopPreUpdatePhysics2DUpdate, nullptr);
    GetGlobalCallbacks().didUnloadSceneObjects.Unregister(&RecreateEmptyWorldsAfterSceneUnload);
    if (TransformChangeDispatch* changes = GetTransformChangeDispatch())
    {
        TransformChangeSystemHandle* systems[] = {&m_RigidbodyTransformChangeSystemHandle_T, &m_RigidbodyTransformChangeSystemHandle_R,
                                                  &m_RigidbodyTransformChangeSystemHandle_S, &m_RigidbodyTransformChangeSystemHandle_Anim,
                                                  &m_ColliderTransformChangeSystemHandle_TRS};
        // A handle of -1 was never registered, for example because the dispatch did not exist
        // during Initialize.
        for (TransformChangeSystemHandle* system : systems)
            if (*system != -1)
                changes->UnregisterSystem(*system);
    }
    if (TransformHierarchyChangeDispatch* hierarchy = GetTransformHierarchyChangeDispatch())
    {
        if (m_RigidbodyTransformChangeParentHierarchy != -1)
            hierarchy->UnregisterSystem(m_RigidbodyTransformChangeParentHierarchy);
        if (m_RigidbodyTransformChangeStorageHierarchy != -1)
            hierarchy->UnregisterSystem(m_RigidbodyTransformChangeStorageHierarchy);
        if (m_ColliderTransformChangeParentHierarchy != -1)
            hierarchy->UnregisterSystem(m_ColliderTransformChangeParentHierarchy);
        if (m_ColliderTransformChangeStorageHierarchy != -1)
            hierarchy->UnregisterSystem(m_ColliderTransformChangeStorageHierarchy);
    }
    // Reset even if a dispatch is already gone, so that a later Initialize does not start with
    // stale handles.
    m_RigidbodyTransformChangeSystemHandle_T = m_RigidbodyTransformChangeSystemHandle_R = m_RigidbodyTransformChangeSystemHandle_S = -1;
    m_RigidbodyTransformChangeSystemHandle_Anim = m_ColliderTransformChangeSystemHandle_TRS = -1;
    m_RigidbodyTransformChangeParentHierarchy = m_ColliderTransformChangeParentHierarchy = m_RigidbodyTransformChangeStorageHierarchy = -1;
    m_ColliderTransformChangeStorageHierarchy = -1;
    if (m_DefaultHandle != kInvalidPhysicsSceneHandle2D)
        DestroyPhysicsScene(m_DefaultHandle);
    m_DefaultHandle = kInvalidPhysicsSceneHandle2D;
}

// The order matters: the listener and the filter live inside scene.contacts, and the kinematic
// contacts hold on to both the world and scene.contacts, so they are made last. Without settings
// the world has no gravity.
void PhysicsManager2D::CreateWorld(PhysicsScene2DData& scene)
{
    const Physics2DSettings* settings = GetPhysics2DSettings();
    const Vector2f gravity = settings != nullptr ? settings->m_Gravity : Vector2f(0, 0);
    scene.world = CreateBox2DWorld(gravity.x, gravity.y);
    scene.contacts = std::make_unique<PhysicsContacts2D>(scene);
    scene.world.world->SetContactListener(&scene.contacts->GetListener());
    scene.world.world->SetContactFilter(&scene.contacts->GetFilter());
    scene.kinematicContacts = std::make_unique<KinematicContacts2D>(*scene.world.world, *scene.contacts);
    SetFixtureDestructionObserver(*scene.world.world, scene.kinematicContacts.get());
    scene.contactStepCount = 0;
}

void PhysicsManager2D::DestroyWorld(PhysicsScene2DData& scene)
{
    // The listener leaves first: destroying the bodies ends their contacts, which the
    // records, going with the world, need not hear.
    if (scene.world.world != nullptr)
    {
        // The world keeps plain pointers to the listener, the filter and the observer, whose
        // owners are reset below, so all three are detached while those still exist.
        scene.world.world->SetContactListener(nullptr);
        scene.world.world->SetContactFilter(nullptr);
        SetFixtureDestructionObserver(*scene.world.world, nullptr);
        // The world's joints go with it, so this has to run before DestroyBox2DWorld.
        ForgetJointsOfWorld(scene);
    }
    // Reverse order of CreateWorld: the kinematic contacts refer to the contacts and the world, so
    // they go before either.
    scene.kinematicContacts.reset();
    scene.contacts.reset();
    DestroyBox2DWorld(scene.world);
    scene.ignoredColliderPairs.clear();
}

int32_t PhysicsManager2D::CreatePhysicsScene()
{
    // Handles count up and are not handed out again after a scene is destroyed, so an old handle
    // finds nothing instead of a newer scene.
    const PhysicsSceneHandle2D handle = m_NextHandle++;
    PhysicsScene2DData* scene = new PhysicsScene2DData(handle);
    CreateWorld(*scene);
    m_Scenes.insert(handle, scene);
    return handle;
}

void PhysicsManager2D::DestroyPhysicsScene(PhysicsSceneHandle2D handle)
{
    auto it = m_Scenes.find(handle);
    if (it == m_Scenes.end())
        return;
    PhysicsScene2DData* scene = it->second;
    // Erased before the world is torn down, so that a lookup by this handle during the teardown
    // gives null. An unknown handle is ignored above.
    m_Scenes.erase(it);
    DestroyWorld(*scene);
    delete scene;
}

// Only the world inside an entry is replaced. The handle and the PhysicsScene2DData stay the same,
// but a b2World pointer kept from before is dangling afterwards. The new world reads its gravity
// from the settings again.
void PhysicsManager2D::RecreateEmptyWorlds()
{
    for (auto& entry : m_Scenes)
    {
        PhysicsScene2DData& scene = *entry.second;
        if (!scene.IsWorldEmpty())
            continue;
        DestroyWorld(scene);
        CreateWorld(scene);
    }
}

PhysicsScene2DData* PhysicsManager2D::GetPhysicsScene(PhysicsSceneHandle2D handle) const
{
    auto it = m_Scenes.find(handle);
    return it != m_Scenes.end() ? it->second : nullptr;
}

PhysicsSceneHandle2D PhysicsManager2D::GetPhysicsSceneHandle(const GameObject& gameObject) const
{
    Transform* transform = gameObject.QueryComponent<Transform>();
    Transform* root = transform != nullptr ? transform->GetRoot() : nullptr;
    RuntimeScene* scene = root != nullptr ? root->GetScene() : nullptr;
    // The scene is asked of the root Transform. If any link on the way is missing, the object
    // counts as part of scene 0.
    return scene != nullptr ? scene->GetPhysicsScene2D() : 0;
}

PhysicsScene2DData* PhysicsManager2D::GetPhysicsSceneOf(const GameObject& gameObject) const
{
    return GetPhysicsScene(GetPhysicsSceneHandle(gameObject));
}

void PhysicsManager2D::FixedUpdate()
{
    const Physics2DSettings* settings = GetPhysics2DSettings();
    if (settings == nullptr || !settings->m_AutoSimulation)
        return;
    // Only the default scene is stepped automatically; a scene from CreatePhysicsScene moves when
    // a caller passes it to Simulate.
    if (PhysicsScene2DData* scene = GetPhysicsScene(m_DefaultHandle))
        Simulate(*scene, m_TimeSource->GetFixedDeltaTime());
}

void PhysicsManager2D::SyncTransformsIfAuto()
{
    if (GetAutoSyncTransforms())
        SyncTransformChanges();
}

void PhysicsManager2D::ApplyParticleForces(const ParticleForceRecord2D* forces, size_t count)
{
    for (size_t i = 0; i < count; ++i)
    {
        // Only x and y of the force and the point are used, the point being in world space. A
        // record without a component, or whose component has no Box2D body, is skipped.
        const ParticleForceRecord2D& record = forces[i];
        // The library wakes a sleeping dynamic body and adds the force and its moment about
        // the centre of mass; other bodies it leaves alone.
        if (b2Body* body = record.body != nullptr ? record.body->GetBody() : nullptr)
            body->ApplyForce(b2Vec2(record.force.x, record.force.y), b2Vec2(record.point.x, record.point.y), true);
    }
}

Vector2f PhysicsManager2D::GetRigidbodyVelocity(const Rigidbody2D& body) const
{
    return body.GetVelocity();
}

bool PhysicsManager2D::IsRigidbodyKinematic(const Rigidbody2D& body) const
{
    return body.m_BodyType == kRigidbodyKinematic;
}

void PhysicsManager2D::SetAutoSyncTransforms(bool sync)
{
    if (Physics2DSettings* settings = GetPhysics2DSettings())
        settings->SetAutoSyncTransforms(sync);
}

bool PhysicsManager2D::GetAutoSyncTransforms() const
{
    const Physics2DSettings* settings = GetPhysics2DSettings();
    return settings != nullptr && settings->m_AutoSyncTransforms;
}

// Returns true when the step ran or the world is empty, false when the step is refused. The empty
// test comes first, so an empty world accepts even a negative time. A time of 0 is allowed and
// runs a full pass.
bool PhysicsManager2D::Simulate(PhysicsScene2DData& scene, float time)
{
    if (scene.IsWorldEmpty())
        return true;
    // A non-finite step would turn every body's pose to NaN for good.
    if (!std::isfinite(time) || time < 0)
    {
        // Infinities and NaN get this message too. NaN < 0 is false, so the sign test alone would
        // let NaN through.
        WarningString("2D Physics Simulate(...) was called with a negative time.  This is not supported therefore the simulation was not run.");
        return false;
    }
    // The flag stays set until the contacts have been reported, so a script callback that calls
    // Simulate on the same scene ends up here.
    if (scene.simulating)
    {
        WarningString("2D Physics Simulate(...) was called from a physics callback.  This is not supported as it can cause many side effects therefore "
                      "the simulation was not run.");
        return false;
    }
    scene.simulating = true;
    // Runs before the step, so that bodies start from where scripts last put their Transforms.
    SyncTransformChanges();
    // Both values are kept for Update, which works out from them how far a frame lies past this
    // step.
    scene.lastSimulationTime = m_TimeSource->GetFixedTime();
    scene.lastStepLength = time;

    const Physics2DSettings* settings = GetPhysics2DSettings();
    UpdateJointSoftness2D(scene);
    StepWorldStoringPoses(scene, time, settings != nullptr ? settings->m_VelocityIterations : 8, settings != nullptr ? settings->m_PositionIterations : 3);

    if (scene.orderChanged)
    {
        // The minus one leaves out the ground body that each world holds: 5 bodies reserve room
        // for 4. The flag is cleared only after WriteBackPoses, which can still see it set.
        scene.interpolationList.clear();
        scene.interpolationList.reserve(size_t(std::max(scene.GetWorld()->GetBodyCount() - 1, 0)));
    }
    WriteBackPoses(scene);
    scene.orderChanged = false;
    // Runs after the step, so a force added by an effector counts from the next step on.
    RunEffectors(scene, time);
    BreakJoints2D(scene, time);
    // Then the step's contacts are reported: script callbacks run here.
    scene.contacts->UpdateRecords(nullptr, true);
    scene.simulating = false;
    return true;
}

void PhysicsManager2D::RunEffectors(PhysicsScene2DData& scene, float time)
{
    for (ListNode<Effector2D>* node = scene.effectors.first(); node != nullptr && node != scene.effectors.end();)
    {
        // An effect may unlink its own effector; the walk takes the next one first.
        ListNode<Effector2D>* next = node->GetNext();
        Effector2D& effector = *node->GetData();
        // An effector that touches nothing is skipped. The saved next node has to stay linked
        // until the walk reaches it.
        if (!effector.GetContacts().empty())
            effector.ApplyEffect(time);
        node = next;
    }
}

void PhysicsManager2D::SetGravity(const Vector2f& gravity)
{
    // Sleeping bodies do not feel gravity until woken. Zero gravity gives them no reason to move,
    // so it wakes none.
    const bool wake = gravity.x != 0 || gravity.y != 0;
    for (auto& entry : m_Scenes)
    {
        b2World* world = entry.second->GetWorld();
        if (world == nullptr)
            continue;
        world->SetGravity(b2Vec2(gravity.x, gravity.y));
        if (!wake)
            continue;
        // Static and kinematic bodies ignore gravity, as do dynamic ones with a scale of 0, so
        // these may sleep on.
        for (b2Body* body = world->GetBodyList(); body != nullptr; body = body->GetNext())
            if (body->GetType() == b2_dynamicBody && body->GetGravityScale() != 0)
                body->SetAwake(true);
    }
}

void PhysicsManager2D::Update()
{
    PhysicsScene2DData* scene = GetPhysicsScene(m_DefaultHandle);
    // Nothing is blended without a step to blend from. The lower bound also keeps the division
    // below away from a step length of 0, which Simulate accepts.
    if (scene == nullptr || scene->IsWorldEmpty() || scene->lastStepLength < 1.1920929e-7f || scene->interpolationList.empty())
        return;
    // Scripts' own changes go to the bodies first, as the discard at the end would lose them.
    SyncTransformChanges();
    const double elapsed = m_TimeSource->GetCurrentTime() - scene->lastSimulationTime;
    // With a step of 0.02 s, a frame 0.005 s after it gives t = 0.25, and one 0.03 s after it
    // gives 1.5, clamped to 1. NaN is caught first because std::clamp would pass it through.
    float t = static_cast<float>(elapsed / scene->lastStepLength);
    t = std::isnan(t) ? 0.0f : std::clamp(t, 0.0f, 1.0f);
    InterpolatePoses(*scene, elapsed, t);
    // Interpolation moves Transforms for display only. Without the discard, the next sync would
    // take these in-between poses for moves by a script and push them into the bodies.
    DiscardTransformChanges();
}
