#pragma once
// PhysicsManager2D: the single 2D physics manager. It owns the 2D physics scenes (one
// solver world each, with its static ground body), steps the default scene once per fixed
// step, keeps bodies and Transforms in step around each step, and between steps smooths
// the Transforms of bodies that interpolate or extrapolate.

#include <cstdint>
#include <memory>
#include <set>
#include <utility>

#include "Modules/Physics2D/Box2D/Box2DAdapter.h"
#include "Modules/Physics2D/Public/KinematicContacts2D.h"
#include "Modules/Physics2D/Public/PhysicsContacts2D.h"
#include "Modules/Physics2D/Public/PhysicsSceneHandle2D.h"
#include "Runtime/BaseClasses/ListNode.h"
#include "Runtime/Interfaces/ModuleInterfaces.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/Math/Vector2.h"
#include "Runtime/Memory/MemoryLabels.h"
#include "Runtime/Transform/TransformChangeDispatch.h"
#include "Runtime/Transform/TransformHierarchyChangeDispatch.h"
#include "Runtime/Utilities/HashMap.h"
#include "Runtime/Utilities/dynamic_array.h"

class Collider2D;
struct RaycastHit2D;
class Effector2D;
class Joint2D;
class GameObject;
class Rigidbody2D;
class Transform;

struct PhysicsScene2DData
{
    static constexpr int kDepthListCount = 64;

    explicit PhysicsScene2DData(PhysicsSceneHandle2D sceneHandle) : handle(sceneHandle) {}
    PhysicsScene2DData(const PhysicsScene2DData&) = delete;
    PhysicsScene2DData& operator=(const PhysicsScene2DData&) = delete;

    b2World* GetWorld() const { return world.world; }
    b2Body* GetGroundBody() const { return world.ground; }
    bool IsWorldEmpty() const { return IsBox2DWorldEmpty(world); }

    PhysicsSceneHandle2D handle;
    Box2DWorldPair world;
    // The world's contact records, listener and filter; made and installed with the world.
    std::unique_ptr<PhysicsContacts2D> contacts;
    // The contacts of pairs without a dynamic body, which the library does not make.
    std::unique_ptr<KinematicContacts2D> kinematicContacts;
    // Raised by one before every world step; the contact records count steps with it.
    int32_t contactStepCount = 0;
    // Effectors that track contacts, in the order they registered.
    List<Effector2D> effectors;
    // Joints with a finite break force or torque, in the order they registered.
    List<Joint2D> breakableJoints;
    // Collider pairs (lower instance ID first) whose contacts are rejected.
    std::set<std::pair<int32_t, int32_t>> ignoredColliderPairs;
    // Bodies that interpolate or extrapolate; an entry becomes null when its body leaves.
    dynamic_array<Rigidbody2D*> interpolationList{kMemPhysics2D};
    // Bodies by their number of Transform ancestors, deeper ones sharing the last list.
    List<Rigidbody2D> depthLists[kDepthListCount];
    double lastSimulationTime = 0;
    float lastStepLength = 0;
    bool simulating = false;
    bool orderChanged = true;
};

// The times the manager reads; the time manager's unless a test installs another.
class Physics2DTimeSource
{
public:
    virtual ~Physics2DTimeSource() = default;
    virtual double GetFixedTime() const;
    virtual float GetFixedDeltaTime() const;
    virtual double GetCurrentTime() const;
    // The length of the current frame.
    virtual float GetDeltaTime() const;
};

class PhysicsManager2D : public IPhysics2D
{
public:
    PhysicsManager2D();
    ~PhysicsManager2D() override;
    PhysicsManager2D(const PhysicsManager2D&) = delete;
    PhysicsManager2D& operator=(const PhysicsManager2D&) = delete;

    // The manager of the process, or null before the module made it.
    static PhysicsManager2D* Get();
    static void CreateInstance();
    static void DestroyInstance();

    // Change systems, player-loop callbacks and the default scene; and their release.
    void Initialize();
    void Cleanup();

    // IPhysics2D
    void FixedUpdate() override;
    void Update() override;
    void ApplyParticleForces(const ParticleForceRecord2D* forces, size_t count) override;
    void FindParticleCollisions(int32_t sceneHandle, const float* stepData, const ParticleSweepBatch2D* batches, size_t batchCount, int32_t particleCount,
                                const ParticleCollisionSettings2D& settings, dynamic_array<ParticleCollision2D>& collisions,
                                dynamic_array<ParticleForceRecord2D>& forces) override;
    void TestParticleTriggers(ParticleTriggerBatch2D* batches, size_t batchCount, Collider2D* const* colliders, size_t colliderCount) override;
    Vector2f GetRigidbodyVelocity(const Rigidbody2D& body) const override;
    bool IsRigidbodyKinematic(const Rigidbody2D& body) const override;
    void SyncTransformsIfAuto() override;
    void SetAutoSyncTransforms(bool sync) override;
    bool GetAutoSyncTransforms() const override;
    int32_t CreatePhysicsScene() override;
    void DestroyPhysicsScene(PhysicsSceneHandle2D handle) override;
    bool IsDefaultPhysicsScene(PhysicsSceneHandle2D handle) const override { return handle == m_DefaultHandle; }
    int32_t GetDefaultPhysicsSceneHandle() const override { return m_DefaultHandle; }
    PhysicsSceneHandle2D GetPhysicsSceneHandle(const GameObject& gameObject) const override;
    PhysicsManager2D* GetManager2D() override { return this; }
    // The GameObject of the nearest collider a 3D ray meets in the scene of `sceneOf`
    // (camera mouse events): that collider's body's GameObject when it has one.
    GameObject* RaycastClosest(const GameObject& sceneOf, const Ray& ray, float distance, uint32_t layerMask) override;

    // The ray intersection with room for one hit; false without one.
    bool GetRayIntersection(PhysicsSceneHandle2D handle, const Vector3f& origin, const Vector3f& direction, int32_t layerMask, RaycastHit2D& hit,
                            float distance);
    // The GameObject a hit names: its collider's attached body's, else the collider's own;
    // null when the collider no longer exists.
    static GameObject* GetHitGameObject(const RaycastHit2D& hit);

    PhysicsScene2DData* GetPhysicsScene(PhysicsSceneHandle2D handle) const;
    PhysicsScene2DData* GetPhysicsSceneOf(const GameObject& gameObject) const;
    // Every scene whose world is empty gets a fresh one (after a scene unload).
    void RecreateEmptyWorlds();

    bool Simulate(PhysicsScene2DData& scene, float time);
    // Every effector of the scene that holds contacts applies its effect.
    static void RunEffectors(PhysicsScene2DData& scene, float time);
    void SetGravity(const Vector2f& gravity);

    // Transform synchronisation.
    void SyncTransformChanges();
    void RegisterRigidbody(Rigidbody2D& body);
    void UnregisterRigidbody(Rigidbody2D& body);
    void RegisterCollider(Collider2D& collider);
    void UnregisterCollider(Collider2D& collider);
    int32_t GetRegisteredColliderCount(int32_t gameObjectInstanceID) const;
    static void InsertIntoDepthList(PhysicsScene2DData& scene, Rigidbody2D& body);
    static void RemoveFromDepthList(PhysicsScene2DData& scene, Rigidbody2D& body);

    void SetTimeSource(const Physics2DTimeSource* source) { m_TimeSource = source != nullptr ? source : &m_DefaultTimeSource; }
    const Physics2DTimeSource& GetTimeSource() const { return *m_TimeSource; }

private:
    void CreateWorld(PhysicsScene2DData& scene);
    void DestroyWorld(PhysicsScene2DData& scene);
    void SetTransformInterest(Transform& transform, bool rigidbody, bool on);
    void DiscardTransformChanges();
    // The bits of the bodies' and the colliders' change systems (0 when none is registered).
    uint64_t TransformChangeSystems() const;
    // Takes the changed Transforms of the bodies' and the colliders' change systems, in
    // one walk; false when there is no dispatch or no system registered.
    bool TakeTransformChanges(dynamic_array<TransformAccess>& accesses, dynamic_array<uint64_t>& masks);
    // The two passes of a sync over one gathering of changes: the bodies' pass, then the
    // colliders'. `masks` holds each Transform's changed systems; the bodies' pass clears the
    // colliders' system of the Transforms whose colliders it finds need nothing.
    void SyncBodyChanges(const dynamic_array<TransformAccess>& accesses, dynamic_array<uint64_t>& masks);
    void SyncColliderChanges(const dynamic_array<TransformAccess>& accesses, const dynamic_array<uint64_t>& masks);
    // Writes the solved poses to the Transforms without telling the bodies' and the colliders'
    // change systems, whose next sync must not push the poses back into the bodies.
    void WriteBackPoses(PhysicsScene2DData& scene);
    // The world step, with the pose store (every interpolated body's current pose becomes
    // its previous one) running beside it as jobs.
    void StepWorldStoringPoses(PhysicsScene2DData& scene, float time, int velocityIterations, int positionIterations);
    void InterpolatePoses(PhysicsScene2DData& scene, double elapsed, float t);
    static void OnRigidbodyHierarchyChanged(const TransformAccess* accesses, uint32_t count);
    // A storage built anew gives its nodes no interest and no kept body: each node of a
    // Rigidbody2D whose body lives is registered again.
    static void OnRigidbodyStorageChanged(const TransformAccess* accesses, uint32_t count);
    static void OnColliderHierarchyChanged(const TransformAccess* accesses, uint32_t count);
    // The same for colliders: each node whose game object has registered colliders gets
    // their interest again; the registration count stays as it is.
    static void OnColliderStorageChanged(const TransformAccess* accesses, uint32_t count);

    hash_map<int32_t, PhysicsScene2DData*> m_Scenes{kMemPhysics2D};
    hash_map<int32_t, int32_t> m_ColliderGameObjects{kMemPhysics2D};
    // Counts the transform syncs, from one so that a body's zero names none.
    uint32_t m_TransformSyncCount = 0;
    PhysicsSceneHandle2D m_NextHandle = 0;
    PhysicsSceneHandle2D m_DefaultHandle = kInvalidPhysicsSceneHandle2D;
    TransformChangeSystemHandle m_RigidbodyTransformChangeSystemHandle_T = -1;
    TransformChangeSystemHandle m_RigidbodyTransformChangeSystemHandle_R = -1;
    TransformChangeSystemHandle m_RigidbodyTransformChangeSystemHandle_S = -1;
    TransformChangeSystemHandle m_RigidbodyTransformChangeSystemHandle_Anim = -1;
    TransformChangeSystemHandle m_ColliderTransformChangeSystemHandle_TRS = -1;
    TransformHierarchyChangeSystemHandle m_RigidbodyTransformChangeParentHierarchy = -1;
    TransformHierarchyChangeSystemHandle m_RigidbodyTransformChangeStorageHierarchy = -1;
    TransformHierarchyChangeSystemHandle m_ColliderTransformChangeParentHierarchy = -1;
    TransformHierarchyChangeSystemHandle m_ColliderTransformChangeStorageHierarchy = -1;
    bool m_Initialized = false;
    Physics2DTimeSource m_DefaultTimeSource;
    const Physics2DTimeSource* m_TimeSource = &m_DefaultTimeSource;
};

// Body angle of a Transform rotation, in radians (w made non-negative first).
float BodyAngleOfRotation(const Quaternionf& rotation);
