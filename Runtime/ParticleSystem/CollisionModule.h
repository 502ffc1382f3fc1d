#pragma once
// Collision: particles bounce off up to six planes or the physics world, lose part of
// their lifetime per hit and die when too slow or too fast. A hit mirrors the particle's
// motion about the contact plane: (1 - dampen) scales the mirrored motion and its normal
// part keeps the fraction bounce.

#include <cstdint>
#include <memory>

#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/Random.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/ParticleSystem/MinMaxCurve.h"
#include "Runtime/ParticleSystem/ParticleSystemModule.h"
#include "Runtime/Utilities/dynamic_array.h"

class CollisionVoxelCache;
class IPhysics2D;
class IRaycast;
class Transform;
struct ParticleForceRecord2D;
struct ParticleForceRecord3D;

// A plane of one update: points x with dot(normal, x) + distance = 0, in simulation space.
struct CollisionPlane
{
    Vector3f normal;
    float distance;
    int32_t instanceID;
};

// One particle's contact, in simulation space.
struct CollisionHit
{
    uint32_t particleIndex;
    Vector3f origin;
    Vector3f direction;
    Vector3f normal;
    Vector3f point;
    int32_t colliderInstanceID;
    int32_t bodyInstanceID;
};

class CollisionModule : public ParticleSystemModule
{
public:
    enum Type : int32_t
    {
        kTypePlanes = 0,
        kTypeWorld = 1,
    };
    enum Mode : int32_t
    {
        kMode3D = 0,
        kMode2D = 1,
    };
    enum Quality : int32_t
    {
        kQualityHigh = 0,
        kQualityMedium = 1,
        kQualityLow = 2,
    };
    static constexpr int kMaxPlanes = 6;

    // What a range's hits need of their system.
    struct HitContext
    {
        float timeStep;
        bool worldSpace;
        Matrix4x4f localToWorld;
        // Fires the collision sub-emitters of a hit particle at its normalized age.
        void (*fireSubEmitters)(void* context, size_t particle, float age);
        void* context;
    };

    // What world collision asks of the physics services and the system's state for one
    // update: the service of the module's mode, its scene, the rotating query window and
    // the forces queued for the main thread.
    struct WorldQuery
    {
        IRaycast* raycast;
        IPhysics2D* physics2D;
        int32_t sceneHandle3D;
        int32_t sceneHandle2D;
        int64_t* queryStart;
        int64_t* queryBudget;
        dynamic_array<ParticleForceRecord3D>* forces3D;
        dynamic_array<ParticleForceRecord2D>* forces2D;
        Matrix4x4f worldToLocal;
    };
    struct WorldWindow
    {
        size_t start;
        size_t end;
    };

    explicit CollisionModule(MemLabelId label = kMemParticles);
    ~CollisionModule() override;
    void Reset() override;
    // Version 3; older records convert their constant curves and the radius of world
    // collision in 3D.
    template<typename Fields>
    void TransferFields(Fields& fields);
    // Every lane from the system's seed, lane k from seed + 367 k.
    void SeedRandom(uint32_t seed) { random.SetSeed(seed); }

    // Main thread: the live planes of an update in simulation space, in order.
    void PreparePlanes(dynamic_array<CollisionPlane>& planes, bool worldSpace, const Matrix4x4f& worldToLocal) const;
    // The first plane each particle of [first, end) touches.
    void FindPlaneHits(const CollisionPlane* planes, size_t planeCount, const ParticleSystemParticles& particles, size_t first, size_t end,
                       dynamic_array<CollisionHit>& hits) const;
    // Mirrors the hit particles, takes their lifetime, kills, fires sub-emitters and
    // records events; hits of the cached world queries are first moved onto this step's travel.
    void ApplyHits(const CollisionHit* hits, size_t count, bool cachedHits, ParticleSystemParticles& particles, const HitContext& context);
    // The particles [first, end) queried at this update: all of them at high quality, else
    // the window from the query start within the budget; both advance for the next range.
    static WorldWindow NextWorldWindow(int64_t& queryStart, int64_t& queryBudget, size_t first, size_t end, bool cached);
    // Main thread: the voxel cache of the budgeted qualities, made on first need.
    void PrepareWorld();
    // The window's sweeps sent to physics (their hits remembered in the cache at the
    // budgeted qualities), then the cached hits of the particles outside the window.
    void FindWorldHits(const ParticleSystemParticles& particles, size_t first, size_t end, const HitContext& context, WorldQuery& query,
                       dynamic_array<CollisionHit>& hits);
    void FindCachedHits(const CollisionVoxelCache& cache, const ParticleSystemParticles& particles, size_t from, size_t to,
                        const HitContext& context, dynamic_array<CollisionHit>& hits) const;
    // The world's hits over [first, end) applied.
    void UpdateWorld(ParticleSystemParticles& particles, size_t first, size_t end, const HitContext& context, WorldQuery& query);
    // The planes' hits over [first, end) applied.
    void UpdatePlanes(const CollisionPlane* planes, size_t planeCount, ParticleSystemParticles& particles, size_t first, size_t end,
                      const HitContext& context);

    int32_t type = kTypePlanes;
    int32_t collisionMode = kMode3D;
    float colliderForce = 0.0f;
    bool multiplyColliderForceByCollisionAngle = true;
    bool multiplyColliderForceByParticleSpeed = false;
    bool multiplyColliderForceByParticleSize = false;
    MinMaxCurve m_Dampen;
    MinMaxCurve m_Bounce;
    MinMaxCurve m_EnergyLossOnCollision;
    float minKillSpeed = 0.0f;
    float maxKillSpeed = 10000.0f;
    float radiusScale = 1.0f;
    bool collidesWithDynamic = true;
    int32_t maxCollisionShapes = 256;
    bool interiorCollisions = false;
    uint32_t collidesWith = 0xFFFFFFFFu;
    int32_t quality = kQualityHigh;
    float voxelSize = 0.5f;
    bool collisionMessages = false;
    PPtr<Transform> planes[kMaxPlanes];
    RandomGenerator4 random;
    std::unique_ptr<CollisionVoxelCache> voxelCache;
};
