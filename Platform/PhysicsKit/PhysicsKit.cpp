// The physics kit over Debian's Bullet library: one discrete dynamics world per scene and
// one world step per simulate. An actor is one Bullet object whose compound holds its
// solid shapes, at the centre of mass; trigger shapes sit on a second object of the actor
// that never makes contacts. Pairs are decided by the host's filter shader, asked once per
// new pair of actors and again after either actor's shapes changed their filter data.

#include "Platform/PhysicsKit/PhysicsKit.h"

#include "Platform/PhysicsKit/CookedMeshes.h"
#include "Platform/PhysicsKit/PairTable.h"
#include "Platform/PhysicsKit/PhysicsKitBullet.h"
#include "Platform/PhysicsKit/PrimitiveOverlaps.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <map>
#include <new>
#include <set>
#include <thread>
#include <tuple>
#include <utility>
#include <vector>

#include <LinearMath/btAabbUtil2.h>
#include <BulletCollision/CollisionShapes/btHeightfieldTerrainShape.h>
#include <BulletCollision/CollisionShapes/btScaledBvhTriangleMeshShape.h>
#include <BulletCollision/CollisionShapes/btTriangleIndexVertexArray.h>
#include <BulletCollision/NarrowPhaseCollision/btGjkEpa2.h>
#include <BulletCollision/NarrowPhaseCollision/btRaycastCallback.h>
#include <LinearMath/btTransformUtil.h>
#include <btBulletDynamicsCommon.h>

static_assert(sizeof(btScalar) == sizeof(float), "the physics kit is built on the single-precision Bullet library");

namespace PhysicsKit
{
namespace
{
class FoundationImpl;
class PhysicsImpl;
class SceneImpl;
class ActorImpl;
class ShapeImpl;

FoundationImpl* s_Foundation = nullptr;
PhysicsImpl* s_Physics = nullptr;
uint32_t s_FailingCreations = 0;

bool ConsumeFailure(CreationKind kind)
{
    if ((s_FailingCreations & kind) == 0)
        return false;
    s_FailingCreations &= ~uint32_t(kind);
    return true;
}

btVector3 ToBullet(const Vec3& v)
{
    return btVector3(v.x, v.y, v.z);
}

Vec3 FromBullet(const btVector3& v)
{
    return Vec3{v.x(), v.y(), v.z()};
}

btQuaternion ToBullet(const Quat& q)
{
    return btQuaternion(q.x, q.y, q.z, q.w);
}

Quat FromBullet(const btQuaternion& q)
{
    return Quat{q.x(), q.y(), q.z(), q.w()};
}

btTransform ToBullet(const Pose& pose)
{
    return btTransform(ToBullet(pose.q), ToBullet(pose.p));
}

Pose FromBullet(const btTransform& transform)
{
    return Pose{FromBullet(transform.getRotation()), FromBullet(transform.getOrigin())};
}

bool IsFinite(float value)
{
    return std::isfinite(value);
}

bool IsFinite(const Vec3& v)
{
    return IsFinite(v.x) && IsFinite(v.y) && IsFinite(v.z);
}

bool IsValidPose(const Pose& pose)
{
    const float lengthSquared = pose.q.x * pose.q.x + pose.q.y * pose.q.y + pose.q.z * pose.q.z + pose.q.w * pose.q.w;
    return IsFinite(pose.p) && IsFinite(pose.q.x) && IsFinite(pose.q.y) && IsFinite(pose.q.z) && IsFinite(pose.q.w) &&
           std::fabs(lengthSquared - 1.0f) < 1e-3f;
}

// Objects of the kit come from the host's allocator.
template<typename T, typename... Args>
T* Make(Args&&... args);
template<typename T>
void Unmake(T* object);

class FoundationImpl final : public Foundation
{
public:
    FoundationImpl(AllocatorCallback& allocator, ErrorCallback& errors) : m_Allocator(allocator), m_Errors(errors) {}
    void release() override;
    void setErrorLevel(int32_t mask) override { m_ErrorLevel = mask; }
    int32_t getErrorLevel() const override { return m_ErrorLevel; }
    ErrorCallback& getErrorCallback() const override { return m_Errors; }
    AllocatorCallback& getAllocatorCallback() const override { return m_Allocator; }

private:
    AllocatorCallback& m_Allocator;
    ErrorCallback& m_Errors;
    int32_t m_ErrorLevel = kErrorAll;
};

template<typename T, typename... Args>
T* Make(Args&&... args)
{
    void* block = s_Foundation->getAllocatorCallback().allocate(sizeof(T), "PhysicsKit", __FILE__, __LINE__);
    return block != nullptr ? new (block) T(std::forward<Args>(args)...) : nullptr;
}

template<typename T>
void Unmake(T* object)
{
    if (object == nullptr)
        return;
    object->~T();
    s_Foundation->getAllocatorCallback().deallocate(object);
}

void FoundationImpl::release()
{
    if (s_Foundation == this)
        s_Foundation = nullptr;
    AllocatorCallback& allocator = m_Allocator;
    this->~FoundationImpl();
    allocator.deallocate(this);
}

class MaterialImpl final : public Material
{
public:
    MaterialImpl(float staticFriction, float dynamicFriction, float restitution)
        : m_StaticFriction(staticFriction), m_DynamicFriction(dynamicFriction), m_Restitution(restitution)
    {
    }
    void release() override;
    void setDynamicFriction(float value) override { m_DynamicFriction = value; }
    void setStaticFriction(float value) override { m_StaticFriction = value; }
    void setRestitution(float value) override { m_Restitution = std::clamp(value, 0.0f, 1.0f); }
    void setFrictionCombineMode(CombineMode mode) override { m_FrictionCombine = mode; }
    void setRestitutionCombineMode(CombineMode mode) override { m_RestitutionCombine = mode; }
    float getDynamicFriction() const override { return m_DynamicFriction; }
    float getStaticFriction() const override { return m_StaticFriction; }
    float getRestitution() const override { return m_Restitution; }
    CombineMode getFrictionCombineMode() const override { return m_FrictionCombine; }
    CombineMode getRestitutionCombineMode() const override { return m_RestitutionCombine; }

private:
    float m_StaticFriction;
    float m_DynamicFriction;
    float m_Restitution;
    CombineMode m_FrictionCombine = kCombineAverage;
    CombineMode m_RestitutionCombine = kCombineAverage;
};

// Heights kept in the order Bullet reads them (X fastest), with their range; referenced
// by the owner until release and by every shape made from them.
class HeightFieldImpl final : public HeightField
{
public:
    explicit HeightFieldImpl(const HeightFieldDesc& desc) : m_Rows(desc.rows), m_Columns(desc.columns), m_Heights(size_t(desc.rows) * desc.columns)
    {
        const auto* bytes = reinterpret_cast<const unsigned char*>(desc.samples);
        for (uint32_t row = 0; row < m_Rows; ++row)
            for (uint32_t column = 0; column < m_Columns; ++column)
            {
                uint32_t sample = 0;
                std::memcpy(&sample, bytes + (size_t(row) * m_Columns + column) * desc.sampleStride, sizeof(sample));
                const int16_t height = int16_t(sample & 0xFFFFu);
                m_Heights[size_t(column) * m_Rows + row] = height;
                m_Lowest = std::min(m_Lowest, height);
                m_Highest = std::max(m_Highest, height);
            }
    }

    void release() override { Drop(); }
    uint32_t getNbRows() const override { return m_Rows; }
    uint32_t getNbColumns() const override { return m_Columns; }
    int16_t getHeight(uint32_t row, uint32_t column) const override
    {
        return row < m_Rows && column < m_Columns ? m_Heights[size_t(column) * m_Rows + row] : 0;
    }

    void Acquire() { ++m_References; }
    void Drop()
    {
        if (--m_References == 0)
            Unmake(this);
    }
    const int16_t* Heights() const { return m_Heights.data(); }
    float Lowest() const { return m_Lowest; }
    float Highest() const { return m_Highest; }

private:
    uint32_t m_Rows;
    uint32_t m_Columns;
    std::vector<int16_t> m_Heights;
    int16_t m_Lowest = INT16_MAX;
    int16_t m_Highest = INT16_MIN;
    int32_t m_References = 1;
};

// Meshes count their live instances on the physics object and are referenced by their
// owner until release and by every shape made from them.
template<typename Self>
class SharedByShapes
{
public:
    void Acquire() { ++m_References; }
    void Drop()
    {
        if (--m_References == 0)
            Unmake(static_cast<Self*>(this));
    }

private:
    int32_t m_References = 1;
};

class ConvexMeshImpl final : public ConvexMesh, public SharedByShapes<ConvexMeshImpl>
{
public:
    explicit ConvexMeshImpl(Cooked::ConvexData&& data);
    ~ConvexMeshImpl() override;
    void release() override { Drop(); }
    uint32_t getNbVertices() const override { return uint32_t(m_Data.vertices.size()); }
    const Vec3* getVertices() const override { return m_Data.vertices.data(); }
    uint32_t getNbPolygons() const override { return uint32_t(m_Data.polygonSizes.size()); }

private:
    Cooked::ConvexData m_Data;
};

// Bullet's tree is built once over the triangles that have some area (the others would
// give it no normal) and shared by the scaled shapes made from the mesh.
class TriangleMeshImpl final : public TriangleMesh, public SharedByShapes<TriangleMeshImpl>
{
public:
    explicit TriangleMeshImpl(Cooked::TriangleData&& data);
    ~TriangleMeshImpl() override;
    void release() override { Drop(); }
    uint32_t getNbVertices() const override { return uint32_t(m_Data.vertices.size()); }
    const Vec3* getVertices() const override { return m_Data.vertices.data(); }
    uint32_t getNbTriangles() const override { return uint32_t(m_Data.indices.size() / 3); }
    const uint32_t* getTriangles() const override { return m_Data.indices.data(); }

    btBvhTriangleMeshShape* Tree() const { return m_Tree; }
    // The mesh's own index of a triangle of the tree, which holds only those with area.
    int32_t SourceTriangle(int treeIndex) const
    {
        return treeIndex >= 0 && size_t(treeIndex) < m_SolidToSource.size() ? m_SolidToSource[size_t(treeIndex)] : -1;
    }

private:
    Cooked::TriangleData m_Data;
    std::vector<int> m_SolidIndices;
    std::vector<int32_t> m_SolidToSource;
    btTriangleIndexVertexArray* m_Triangles = nullptr;
    btBvhTriangleMeshShape* m_Tree = nullptr;
};

class ShapeImpl final : public Shape
{
public:
    ShapeImpl(const Geometry& geometry, bool exclusive, uint32_t flags) : m_Geometry(geometry), m_Exclusive(exclusive), m_Flags(flags)
    {
        RebuildCollisionShape();
    }
    ~ShapeImpl() override
    {
        DeleteCollisionShape();
    }

    void release() override;
    Actor* getActor() const override;
    const Geometry& getGeometry() const override { return m_Geometry; }
    bool setGeometry(const Geometry& geometry) override;
    Pose getLocalPose() const override { return m_LocalPose; }
    void setLocalPose(const Pose& pose) override;
    uint32_t getFlags() const override { return m_Flags; }
    void setFlags(uint32_t flags) override;
    FilterData getSimulationFilterData() const override { return m_SimulationFilter; }
    void setSimulationFilterData(const FilterData& data) override;
    FilterData getQueryFilterData() const override { return m_QueryFilter; }
    void setQueryFilterData(const FilterData& data) override { m_QueryFilter = data; }
    void setMaterials(Material* const* materials, uint32_t count) override;
    uint32_t getMaterials(Material** buffer, uint32_t capacity) const override;
    float getContactOffset() const override { return m_ContactOffset; }
    bool setContactOffset(float offset) override;
    float getRestOffset() const override { return m_RestOffset; }
    void setRestOffset(float offset) override { m_RestOffset = offset; }

    bool IsTrigger() const { return (m_Flags & kShapeTrigger) != 0; }
    bool IsSolid() const { return (m_Flags & kShapeSimulation) != 0 && !IsTrigger(); }
    btCollisionShape* GetCollisionShape() const { return m_CollisionShape; }
    bool IsExclusive() const { return m_Exclusive; }
    void ForgetMaterial(const Material* material)
    {
        m_Materials.erase(std::remove(m_Materials.begin(), m_Materials.end(), material), m_Materials.end());
    }

    ActorImpl* m_Actor = nullptr;
    // Orders contact pairs the same way in every run.
    uint32_t m_Serial = NextSerial();

private:
    static uint32_t NextSerial()
    {
        static std::atomic<uint32_t> next{1};
        return next.fetch_add(1);
    }
    void RebuildCollisionShape();
    void DeleteCollisionShape();

    Geometry m_Geometry;
    bool m_Exclusive;
    uint32_t m_Flags;
    Pose m_LocalPose;
    FilterData m_SimulationFilter;
    FilterData m_QueryFilter;
    std::vector<Material*> m_Materials;
    float m_ContactOffset = 0.02f;
    float m_RestOffset = 0.0f;
    btCollisionShape* m_CollisionShape = nullptr;
    // A height field's Bullet shape, which m_CollisionShape holds moved so that the first
    // sample sits at the origin (Bullet centres height fields on their bounds).
    btHeightfieldTerrainShape* m_HeightShape = nullptr;
    HeightFieldImpl* m_HeightField = nullptr;
    ConvexMeshImpl* m_ConvexMesh = nullptr;
    TriangleMeshImpl* m_TriangleMesh = nullptr;

public:
    TriangleMeshImpl* GetTriangleMesh() const { return m_TriangleMesh; }
};

// The two Bullet objects of an actor carry it in their user pointer; which of the two
// an object is, its user index tells.
enum ObjectRole : int
{
    kRoleSolid = 1,
    kRoleTrigger = 2,
};

btEmptyShape& EmptyShape()
{
    static btEmptyShape shape;
    return shape;
}

class ActorImpl
{
public:
    explicit ActorImpl(bool dynamic, Actor& self) : m_Dynamic(dynamic), m_Self(self) {}
    virtual ~ActorImpl();

    void Init(const Pose& pose);
    void ReleaseShapes();
    void RebuildCompounds();
    bool Attach(ShapeImpl& shape);
    void Detach(ShapeImpl& shape);
    void FilterChanged() { ++m_FilterGeneration; }
    btTransform GetBodyTransform() const { return m_Solid->getWorldTransform(); }
    Pose GlobalPose() const { return FromBullet(m_Solid->getWorldTransform() * m_FromMassFrame); }
    Pose GlobalPoseKept();
    void SetMassLocalPose(const Pose& pose)
    {
        m_MassLocalPose = pose;
        m_FromMassFrame = ToBullet(pose).inverse();
        m_KeptPose.valid = false;
    }
    void SetGlobalPose(const Pose& pose);
    void PlaceTriggerObject();
    // Adds the trigger object to its scene's world or takes it out, as the actor has trigger
    // shapes or none.
    void PlaceTriggerObjectInWorld();
    void TakeTriggerObjectOutOfWorld();
    btRigidBody* Body() const { return m_Dynamic ? static_cast<btRigidBody*>(m_Solid) : nullptr; }
    bool IsKinematic() const { return (m_BodyFlags & kBodyKinematic) != 0; }
    void ApplyMassProperties();
    // The solid shape a contact point in the solid object's frame belongs to: the child
    // whose bounds lie nearest to it.
    ShapeImpl* SolidShapeAt(const btVector3& localPoint) const;

    // What the broad phase's filter reads of every pair's actors, together at the start.
    bool m_Dynamic;
    // Whether the trigger object is in the scene's world: only then does the step place it.
    bool m_TriggerInWorld = false;
    uint32_t m_BodyFlags = 0;
    uint32_t m_FilterGeneration = 1;
    uint32_t m_Id = 0;
    Actor& m_Self;
    SceneImpl* m_Scene = nullptr;
    std::vector<ShapeImpl*> m_Shapes;
    btCollisionObject* m_Solid = nullptr;
    btCollisionObject* m_Trigger = nullptr;
    btCompoundShape m_SolidShapes{true, 0};
    btCompoundShape m_TriggerShapes{true, 0};
    // The shape behind each child of the solid compound, in child order.
    std::vector<ShapeImpl*> m_SolidChildren;
    // Dynamic actors.
    // Set only through SetMassLocalPose, which keeps the frame's inverse beside it: the pose
    // is read every step, and the inverse is the same each time.
    Pose m_MassLocalPose;
    btTransform m_FromMassFrame = ToBullet(Pose()).inverse();
    float m_Mass = 1.0f;
    Vec3 m_Inertia{1.0f, 1.0f, 1.0f};
    bool m_DisableGravity = false;
    uint32_t m_PositionIterations = 4;
    uint32_t m_VelocityIterations = 1;
    float m_SleepThreshold = 0.005f;
    float m_MaxAngularVelocity = 7.0f;
    float m_MaxDepenetrationVelocity = 1e32f;
    bool m_HasKinematicTarget = false;
    Pose m_KinematicTarget;
    // The pose GlobalPoseKept last worked out, with the bits of the body transform it came
    // from: the basis rows' and the origin's three components, which are all the pose reads
    // of it.
    struct KeptPose
    {
        float body[12] = {};
        Pose pose;
        bool valid = false;
    };
    KeptPose m_KeptPose;
};

uint32_t s_NextActorId = 1;

class RigidStaticImpl final : public RigidStatic
{
public:
    explicit RigidStaticImpl(const Pose& pose) : m_Impl(false, *this) { m_Impl.Init(pose); }
    void release() override;
    bool isDynamic() const override { return false; }
    Scene* getScene() const override;
    Pose getGlobalPose() const override { return m_Impl.GlobalPose(); }
    void setGlobalPose(const Pose& pose, bool) override { m_Impl.SetGlobalPose(pose); }
    bool attachShape(Shape& shape) override { return m_Impl.Attach(static_cast<ShapeImpl&>(shape)); }
    void detachShape(Shape& shape) override { m_Impl.Detach(static_cast<ShapeImpl&>(shape)); }
    uint32_t getNbShapes() const override { return uint32_t(m_Impl.m_Shapes.size()); }
    uint32_t getShapes(Shape** buffer, uint32_t capacity, uint32_t start) const override;

    ActorImpl m_Impl;
};

class RigidDynamicImpl final : public RigidDynamic
{
public:
    explicit RigidDynamicImpl(const Pose& pose) : m_Impl(true, *this) { m_Impl.Init(pose); }
    void release() override;
    bool isDynamic() const override { return true; }
    Scene* getScene() const override;
    Pose getGlobalPose() const override { return m_Impl.GlobalPose(); }
    Pose getGlobalPoseKept() override { return m_Impl.GlobalPoseKept(); }
    void setGlobalPose(const Pose& pose, bool autowake) override
    {
        m_Impl.SetGlobalPose(pose);
        if (autowake)
            wakeUp();
    }
    bool attachShape(Shape& shape) override { return m_Impl.Attach(static_cast<ShapeImpl&>(shape)); }
    void detachShape(Shape& shape) override { m_Impl.Detach(static_cast<ShapeImpl&>(shape)); }
    uint32_t getNbShapes() const override { return uint32_t(m_Impl.m_Shapes.size()); }
    uint32_t getShapes(Shape** buffer, uint32_t capacity, uint32_t start) const override;

    Vec3 getLinearVelocity() const override { return FromBullet(Body().getLinearVelocity()); }
    void setLinearVelocity(const Vec3& velocity, bool autowake) override
    {
        if (!IsFinite(velocity))
            return ReportError(kErrorInvalidParameter, "setLinearVelocity: velocity is not valid.", __FILE__, __LINE__);
        Body().setLinearVelocity(ToBullet(velocity));
        if (autowake)
            wakeUp();
    }
    Vec3 getAngularVelocity() const override { return FromBullet(Body().getAngularVelocity()); }
    void setAngularVelocity(const Vec3& velocity, bool autowake) override
    {
        if (!IsFinite(velocity))
            return ReportError(kErrorInvalidParameter, "setAngularVelocity: velocity is not valid.", __FILE__, __LINE__);
        Body().setAngularVelocity(ToBullet(velocity));
        if (autowake)
            wakeUp();
    }
    float getLinearDamping() const override { return m_LinearDamping; }
    void setLinearDamping(float damping) override
    {
        if (!IsFinite(damping) || damping < 0.0f)
            return ReportError(kErrorInvalidParameter, "setLinearDamping: damping is not valid.", __FILE__, __LINE__);
        m_LinearDamping = damping;
        Body().setDamping(std::clamp(damping, 0.0f, 1.0f), Body().getAngularDamping());
    }
    float getAngularDamping() const override { return m_AngularDamping; }
    void setAngularDamping(float damping) override
    {
        if (!IsFinite(damping) || damping < 0.0f)
            return ReportError(kErrorInvalidParameter, "setAngularDamping: damping is not valid.", __FILE__, __LINE__);
        m_AngularDamping = damping;
        Body().setDamping(Body().getLinearDamping(), std::clamp(damping, 0.0f, 1.0f));
    }
    float getMass() const override { return m_Impl.m_Mass; }
    void setMass(float mass) override
    {
        if (!(mass >= 0.0f) || !IsFinite(mass))
            return ReportError(kErrorInvalidParameter, "setMass: mass is not valid.", __FILE__, __LINE__);
        m_Impl.m_Mass = mass;
        m_Impl.ApplyMassProperties();
    }
    Vec3 getMassSpaceInertiaTensor() const override { return m_Impl.m_Inertia; }
    void setMassSpaceInertiaTensor(const Vec3& tensor) override
    {
        if (!IsFinite(tensor) || tensor.x < 0.0f || tensor.y < 0.0f || tensor.z < 0.0f)
            return ReportError(kErrorInvalidParameter, "setMassSpaceInertiaTensor: tensor is not valid.", __FILE__, __LINE__);
        m_Impl.m_Inertia = tensor;
        m_Impl.ApplyMassProperties();
    }
    Pose getCMassLocalPose() const override { return m_Impl.m_MassLocalPose; }
    void setCMassLocalPose(const Pose& pose) override
    {
        if (!IsValidPose(pose))
            return ReportError(kErrorInvalidParameter, "setCMassLocalPose: pose is not valid.", __FILE__, __LINE__);
        const Pose global = m_Impl.GlobalPose();
        m_Impl.SetMassLocalPose(pose);
        m_Impl.RebuildCompounds();
        m_Impl.SetGlobalPose(global);
    }
    uint32_t getRigidBodyFlags() const override { return m_Impl.m_BodyFlags; }
    void setRigidBodyFlag(RigidBodyFlag flag, bool value) override;
    bool getDisableGravity() const override { return m_Impl.m_DisableGravity; }
    void setDisableGravity(bool disable) override;
    void getSolverIterationCounts(uint32_t& position, uint32_t& velocity) const override
    {
        position = m_Impl.m_PositionIterations;
        velocity = m_Impl.m_VelocityIterations;
    }
    void setSolverIterationCounts(uint32_t position, uint32_t velocity) override
    {
        m_Impl.m_PositionIterations = std::clamp(position, 1u, 255u);
        m_Impl.m_VelocityIterations = std::clamp(velocity, 1u, 255u);
    }
    float getSleepThreshold() const override { return m_Impl.m_SleepThreshold; }
    void setSleepThreshold(float threshold) override
    {
        if (!IsFinite(threshold) || threshold < 0.0f)
            return ReportError(kErrorInvalidParameter, "setSleepThreshold: threshold is not valid.", __FILE__, __LINE__);
        m_Impl.m_SleepThreshold = threshold;
        // The threshold is a kinetic energy per unit mass; Bullet wants speeds.
        const float speed = std::sqrt(2.0f * m_Impl.m_SleepThreshold);
        Body().setSleepingThresholds(speed, speed);
    }
    float getMaxAngularVelocity() const override { return m_Impl.m_MaxAngularVelocity; }
    void setMaxAngularVelocity(float velocity) override
    {
        if (!(velocity >= 0.0f))
            return ReportError(kErrorInvalidParameter, "setMaxAngularVelocity: velocity is not valid.", __FILE__, __LINE__);
        m_Impl.m_MaxAngularVelocity = velocity;
    }
    float getMaxDepenetrationVelocity() const override { return m_Impl.m_MaxDepenetrationVelocity; }
    void setMaxDepenetrationVelocity(float velocity) override
    {
        if (!(velocity >= 0.0f))
            return ReportError(kErrorInvalidParameter, "setMaxDepenetrationVelocity: velocity is not valid.", __FILE__, __LINE__);
        m_Impl.m_MaxDepenetrationVelocity = velocity;
    }
    bool isSleeping() const override { return Body().getActivationState() == ISLAND_SLEEPING; }
    void wakeUp() override
    {
        if (m_Impl.m_Scene != nullptr && !m_Impl.IsKinematic())
            Body().activate(true);
    }
    void putToSleep() override
    {
        if (!m_Impl.IsKinematic())
        {
            Body().setLinearVelocity(btVector3(0, 0, 0));
            Body().setAngularVelocity(btVector3(0, 0, 0));
            Body().setActivationState(ISLAND_SLEEPING);
        }
    }
    void setKinematicTarget(const Pose& target) override
    {
        if (!m_Impl.IsKinematic() || m_Impl.m_Scene == nullptr)
            return ReportError(kErrorInvalidOperation, "setKinematicTarget: the body is not kinematic or not in a scene.", __FILE__, __LINE__);
        if (!IsValidPose(target))
            return ReportError(kErrorInvalidParameter, "setKinematicTarget: pose is not valid.", __FILE__, __LINE__);
        m_Impl.m_KinematicTarget = target;
        m_Impl.m_HasKinematicTarget = true;
    }
    bool getKinematicTarget(Pose& target) const override
    {
        if (!m_Impl.m_HasKinematicTarget)
            return false;
        target = m_Impl.m_KinematicTarget;
        return true;
    }
    void addForce(const Vec3& force, ForceMode mode, bool autowake) override;
    void addTorque(const Vec3& torque, ForceMode mode, bool autowake) override;
    Vec3 getAccumulatedForce() const override { return FromBullet(Body().getTotalForce()); }
    Vec3 getAccumulatedTorque() const override { return FromBullet(Body().getTotalTorque()); }

    btRigidBody& Body() const { return *m_Impl.Body(); }

    ActorImpl m_Impl;
    float m_LinearDamping = 0.0f;
    float m_AngularDamping = 0.05f;
};

ActorImpl& ImplOf(Actor& actor)
{
    return actor.isDynamic() ? static_cast<RigidDynamicImpl&>(actor).m_Impl : static_cast<RigidStaticImpl&>(actor).m_Impl;
}

ActorImpl* ActorOfObject(const btCollisionObject* object)
{
    return static_cast<ActorImpl*>(object->getUserPointer());
}

// A pair of actors as the filter decided it, at the filter generations it was decided for.
struct PairDecision
{
    uint32_t generationA = 0;
    uint32_t generationB = 0;
    bool solid = false;
    // Whether a solid pair's flags ask for touch reports.
    bool reportsTouch = false;
    // Allowed pairs of (trigger shape, other shape).
    std::vector<std::pair<ShapeImpl*, ShapeImpl*>> triggerPairs;
    // Allowed pairs of solid shapes (the first actor's, the second's) with the pair flags
    // the filter shader gave them.
    struct SolidPair
    {
        ShapeImpl* first;
        ShapeImpl* second;
        uint32_t flags;
    };
    std::vector<SolidPair> solidPairs;
};

// A touching pair of solid shapes, keyed by the actors' ids and the shapes' serials; its
// points are a range of its step's point list.
typedef std::tuple<uint32_t, uint32_t, uint32_t, uint32_t> ContactKey;
struct TouchingPair
{
    ContactKey key;
    ActorImpl* actor0 = nullptr;
    ActorImpl* actor1 = nullptr;
    ShapeImpl* shape0 = nullptr;
    ShapeImpl* shape1 = nullptr;
    uint32_t flags = 0;
    // Both bodies sleep: the pair keeps touching without a persist report.
    bool dormant = false;
    uint32_t firstPoint = 0;
    uint32_t pointCount = 0;
    // Where the pair came in the step's walk, so that sorting keeps that order among equals.
    uint32_t order = 0;
};

// A step's touching pairs in key order, and their points. Kept from step to step so that
// their storage is reused.
struct TouchingPairs
{
    std::vector<TouchingPair> pairs;
    std::vector<ContactPoint> points;
    void clear()
    {
        pairs.clear();
        points.clear();
    }
    void swap(TouchingPairs& other)
    {
        pairs.swap(other.pairs);
        points.swap(other.points);
    }
};

class SceneImpl;

// The world's dispatcher knows its scene, so Bullet's pair callback reaches the right one.
class SceneDispatcher final : public btCollisionDispatcher
{
public:
    SceneDispatcher(btCollisionConfiguration* configuration, SceneImpl& scene) : btCollisionDispatcher(configuration), m_Scene(scene) {}

    // Keeps the pair array and its count while its pairs are dispatched, so that the pair
    // filter reads them once a step rather than through three calls into the library a pair.
    void dispatchAllCollisionPairs(btOverlappingPairCache* pairCache, const btDispatcherInfo& info, btDispatcher* dispatcher) override
    {
        m_DispatchedPairs = pairCache->getOverlappingPairArrayPtr();
        m_DispatchedPairCount = size_t(std::max(pairCache->getNumOverlappingPairs(), 0));
        btCollisionDispatcher::dispatchAllCollisionPairs(pairCache, info, dispatcher);
        m_DispatchedPairs = nullptr;
        m_DispatchedPairCount = 0;
    }

    SceneImpl& m_Scene;
    // The pairs under dispatch; none outside a dispatch.
    const btBroadphasePair* m_DispatchedPairs = nullptr;
    size_t m_DispatchedPairCount = 0;
};

// The step, run as one task on the host's dispatcher.
class StepTask final : public BaseTask
{
public:
    explicit StepTask(SceneImpl& scene) : m_Scene(scene) {}
    void run() override;
    const char* getName() const override { return "PhysicsKit.Step"; }
    // The last call the dispatcher makes on the task: only then is the step done, so the
    // scene may go as soon as its results are fetched.
    void release() override;

private:
    SceneImpl& m_Scene;
};

class SceneImpl final : public Scene
{
public:
    explicit SceneImpl(const SceneDesc& desc);
    ~SceneImpl() override;

    void release() override;
    bool addActor(Actor& actor) override;
    void removeActor(Actor& actor, bool wakeOnLostTouch) override;
    uint32_t getNbActors(uint32_t typeFlags) const override;
    uint32_t getActors(uint32_t typeFlags, Actor** buffer, uint32_t capacity, uint32_t start) const override;
    SimulationStatistics getSimulationStatistics() const override;
    Vec3 getGravity() const override { return m_Gravity; }
    void setGravity(const Vec3& gravity) override
    {
        if (!IsFinite(gravity))
            return ReportError(kErrorInvalidParameter, "setGravity: gravity is not valid.", __FILE__, __LINE__);
        m_Gravity = gravity;
        m_World.setGravity(ToBullet(gravity));
        for (ActorImpl* actor : m_Actors)
            if (btRigidBody* body = actor->Body(); body != nullptr && !actor->m_DisableGravity)
                body->setGravity(ToBullet(gravity));
    }
    float getBounceThresholdVelocity() const override { return m_BounceThreshold; }
    void setBounceThresholdVelocity(float velocity) override { m_BounceThreshold = velocity; }
    uint32_t getFlags() const override { return m_Flags; }
    BroadPhase getBroadPhaseType() const override { return m_BroadPhase; }
    int32_t getFrictionType() const override { return m_FrictionType; }
    void setFrictionType(int32_t type) override { m_FrictionType = type; }
    void setSimulationEventCallback(SimulationEventCallback* callback) override { m_Events = callback; }
    SimulationEventCallback* getSimulationEventCallback() const override { return m_Events; }
    TaskManager* getTaskManager() override { return &m_TaskManager; }
    uint32_t addBroadPhaseRegion(const BroadPhaseRegion& region, bool populate) override;
    bool removeBroadPhaseRegion(uint32_t handle) override { return m_Regions.erase(handle) != 0; }
    uint32_t getNbBroadPhaseRegions() const override { return uint32_t(m_Regions.size()); }
    bool simulate(float elapsed, LightCpuTask* completion) override;
    bool fetchResults(bool block) override;
    uint64_t getFilterShaderCallCount() const override { return m_FilterCalls; }

    void RunStep();
    void FinishStep();
    void FilterNearPair(btBroadphasePair& pair, btCollisionDispatcher& dispatcher, const btDispatcherInfo& info);
    void ForgetActor(ActorImpl& actor);
    void ForgetShape(ShapeImpl& shape);
    // After the world step: the touching solid pairs whose flags ask for reports.
    void CollectContacts();
    void ReportContacts(const TouchingPairs& previous);
    // Puts the step's pairs in key order, one pair per key (with every point of the key).
    void SortStepContacts();

    btDiscreteDynamicsWorld& World() { return m_World; }

private:
    enum StepState : int
    {
        kIdle = 0,
        kSubmitted = 1,
        kRunning = 2,
        kDone = 3,
    };
    void PrepareBodies();
    struct PairFootprint;
    // The footprint of the pair at its place in the broad phase's pair array, or null for a
    // pair from elsewhere (or filtered outside a dispatch).
    PairFootprint* FootprintOf(const btBroadphasePair& pair);
    // The pair's decision, found through its footprint's entry place when that is still the
    // pair's, else looked up; the footprint then notes what the pair touched.
    const PairDecision& Decide(ActorImpl& a, ActorImpl& b, PairFootprint* footprint);
    // Starts loading what the pair a few places on touched in the step before. Always
    // inlined: g++ takes an out-of-line function that only prefetches for one without effects
    // and drops its calls.
    [[gnu::always_inline]] void LoadAhead(const btBroadphasePair& pair);
    // Static and kinematic actors meet only where the scene's flags ask for it.
    bool PairKindAllowed(const ActorImpl& a, const ActorImpl& b) const
    {
        const bool aMoves = a.m_Dynamic && !a.IsKinematic();
        const bool bMoves = b.m_Dynamic && !b.IsKinematic();
        if (aMoves || bMoves)
            return true;
        if (!a.m_Dynamic && !b.m_Dynamic)
            return false;
        if (a.m_Dynamic && b.m_Dynamic)
            return (m_Flags & kSceneKinematicKinematicPairs) != 0;
        return (m_Flags & kSceneKinematicStaticPairs) != 0;
    }
    static uint64_t PairKey(const ActorImpl& a, const ActorImpl& b)
    {
        const uint32_t low = std::min(a.m_Id, b.m_Id);
        const uint32_t high = std::max(a.m_Id, b.m_Id);
        return (uint64_t(high) << 32) | low;
    }

    btDefaultCollisionConfiguration m_Configuration;
    SceneDispatcher m_Dispatcher{&m_Configuration, *this};
    btDbvtBroadphase m_BroadPhaseImpl;
    btSequentialImpulseConstraintSolver m_Solver;
    btDiscreteDynamicsWorld m_World{&m_Dispatcher, &m_BroadPhaseImpl, &m_Solver, &m_Configuration};
    TaskManager m_TaskManager;
    StepTask m_StepTask{*this};
    FilterShader m_Shader;
    void* m_ShaderData;
    uint32_t m_Flags;
    BroadPhase m_BroadPhase;
    int32_t m_FrictionType;
    float m_BounceThreshold;
    Vec3 m_Gravity;
    SimulationEventCallback* m_Events = nullptr;
    std::vector<ActorImpl*> m_Actors;
    std::map<uint32_t, BroadPhaseRegion> m_Regions;
    uint32_t m_NextRegion = 1;
    PairTable<PairDecision> m_Pairs;
    // What the pair at each place of the broad phase's pair array touched when it was last
    // filtered. Bullet walks that array in order, and its pairs mostly keep their places from
    // step to step while they overlap (a removed pair's place goes to the last one, and new
    // pairs come at the end), so the entry at a pair's place mostly names its decision's
    // place in m_Pairs, which the filter then checks instead of probing, and the entry a few
    // places on tells what the coming call will read, long enough before it for the reads to
    // arrive. Its pointers are only ever loaded ahead from, never read through: an entry
    // whose pair has gone costs a wasted load and a probe, nothing else.
    struct PairFootprint
    {
        uint64_t key = 0;
        // The place of the pair's entry in m_Pairs.
        uint32_t place = 0;
        // Where each actor's fields the filter reads begin.
        const void* actorA = nullptr;
        const void* actorB = nullptr;
    };
    std::vector<PairFootprint> m_PairFootprints;
    // Decisions in m_Pairs that ask for touch reports: without any, a step has no touching
    // pairs to collect.
    size_t m_TouchReportingPairs = 0;
    std::set<std::pair<ShapeImpl*, ShapeImpl*>> m_TouchingTriggers;
    std::set<std::pair<ShapeImpl*, ShapeImpl*>> m_StepTriggers;
    TouchingPairs m_TouchingContacts;
    TouchingPairs m_StepContacts;
    TouchingPairs m_PreviousContacts;
    std::atomic<int> m_StepState{kIdle};
    float m_StepLength = 0.0f;
    LightCpuTask* m_Completion = nullptr;
    uint64_t m_FilterCalls = 0;
};

class PhysicsImpl final : public Physics
{
public:
    explicit PhysicsImpl(const TolerancesScale& scale) : m_Scale(scale) {}
    ~PhysicsImpl() override
    {
        for (MaterialImpl* material : std::vector<MaterialImpl*>(m_Materials))
            material->release();
    }
    void release() override
    {
        if (s_Physics == this)
            s_Physics = nullptr;
        Unmake(this);
    }
    const TolerancesScale& getTolerancesScale() const override { return m_Scale; }
    Material* createMaterial(float staticFriction, float dynamicFriction, float restitution) override
    {
        if (m_Materials.size() >= kMaxMaterials || ConsumeFailure(kCreateMaterial))
            return nullptr;
        MaterialImpl* material = Make<MaterialImpl>(staticFriction, dynamicFriction, std::clamp(restitution, 0.0f, 1.0f));
        if (material != nullptr)
            m_Materials.push_back(material);
        return material;
    }
    uint32_t getNbMaterials() const override { return uint32_t(m_Materials.size()); }
    uint32_t getMaterials(Material** buffer, uint32_t capacity, uint32_t start) const override
    {
        uint32_t written = 0;
        for (size_t i = start; i < m_Materials.size() && written < capacity; ++i)
            buffer[written++] = m_Materials[i];
        return written;
    }
    RigidDynamic* createRigidDynamic(const Pose& pose) override
    {
        if (!IsValidPose(pose))
        {
            ReportError(kErrorInvalidParameter, "createRigidDynamic: pose is not valid.", __FILE__, __LINE__);
            return nullptr;
        }
        if (ConsumeFailure(kCreateActor))
            return nullptr;
        return Make<RigidDynamicImpl>(pose);
    }
    RigidStatic* createRigidStatic(const Pose& pose) override
    {
        if (!IsValidPose(pose))
        {
            ReportError(kErrorInvalidParameter, "createRigidStatic: pose is not valid.", __FILE__, __LINE__);
            return nullptr;
        }
        if (ConsumeFailure(kCreateActor))
            return nullptr;
        return Make<RigidStaticImpl>(pose);
    }
    Shape* createShape(const Geometry& geometry, Material* const* materials, uint32_t materialCount, bool exclusive, uint32_t flags) override
    {
        if (!geometry.isValid())
        {
            ReportError(kErrorInvalidParameter, "createShape: geometry is not valid.", __FILE__, __LINE__);
            return nullptr;
        }
        if (materials == nullptr || materialCount == 0 || materials[0] == nullptr)
        {
            ReportError(kErrorInvalidParameter, "createShape: a shape needs a material.", __FILE__, __LINE__);
            return nullptr;
        }
        if ((flags & kShapeTrigger) != 0 && (flags & kShapeSimulation) != 0)
        {
            ReportError(kErrorInvalidParameter, "createShape: a shape cannot be both a simulation and a trigger shape.", __FILE__, __LINE__);
            return nullptr;
        }
        if (ConsumeFailure(kCreateShape))
            return nullptr;
        ShapeImpl* shape = Make<ShapeImpl>(geometry, exclusive, flags);
        if (shape != nullptr)
        {
            shape->setMaterials(materials, materialCount);
            Track(shape);
        }
        return shape;
    }
    Scene* createScene(const SceneDesc& desc) override
    {
        if (!desc.isValid())
        {
            ReportError(kErrorInvalidParameter, "createScene: the scene description is not valid.", __FILE__, __LINE__);
            return nullptr;
        }
        if (ConsumeFailure(kCreateScene))
            return nullptr;
        SceneImpl* scene = Make<SceneImpl>(desc);
        if (scene != nullptr)
            m_Scenes.push_back(scene);
        return scene;
    }
    HeightField* createHeightField(const HeightFieldDesc& desc) override
    {
        if (!desc.isValid())
        {
            ReportError(kErrorInvalidParameter, "createHeightField: the height field description is not valid.", __FILE__, __LINE__);
            return nullptr;
        }
        if (ConsumeFailure(kCreateHeightField))
            return nullptr;
        return Make<HeightFieldImpl>(desc);
    }
    ConvexMesh* createConvexMesh(InputData& stream) override
    {
        Cooked::ConvexData hull;
        return Cooked::Read(stream, hull) ? Make<ConvexMeshImpl>(std::move(hull)) : nullptr;
    }
    TriangleMesh* createTriangleMesh(InputData& stream) override
    {
        Cooked::TriangleData mesh;
        return Cooked::Read(stream, mesh) ? Make<TriangleMeshImpl>(std::move(mesh)) : nullptr;
    }
    uint32_t getNbConvexMeshes() const override { return m_ConvexMeshCount; }
    uint32_t getNbTriangleMeshes() const override { return m_TriangleMeshCount; }

    void Forget(MaterialImpl* material)
    {
        // Materials go mostly in the reverse of their creation: look from the end.
        const auto found = std::find(m_Materials.rbegin(), m_Materials.rend(), material);
        if (found != m_Materials.rend())
            m_Materials.erase(std::next(found).base());
        for (ShapeImpl* shape : m_Shapes)
            shape->ForgetMaterial(material);
    }
    void Forget(SceneImpl* scene) { m_Scenes.erase(std::remove(m_Scenes.begin(), m_Scenes.end(), scene), m_Scenes.end()); }
    void Track(ShapeImpl* shape) { m_Shapes.push_back(shape); }
    void Forget(ShapeImpl* shape) { m_Shapes.erase(std::remove(m_Shapes.begin(), m_Shapes.end(), shape), m_Shapes.end()); }

    // Meshes are made and released on any thread (stored meshes bring theirs as they load).
    std::atomic<uint32_t> m_ConvexMeshCount{0};
    std::atomic<uint32_t> m_TriangleMeshCount{0};

private:
    TolerancesScale m_Scale;
    std::vector<MaterialImpl*> m_Materials;
    std::vector<SceneImpl*> m_Scenes;
    std::vector<ShapeImpl*> m_Shapes;
};

ConvexMeshImpl::ConvexMeshImpl(Cooked::ConvexData&& data) : m_Data(std::move(data))
{
    if (s_Physics != nullptr)
        ++s_Physics->m_ConvexMeshCount;
}

ConvexMeshImpl::~ConvexMeshImpl()
{
    if (s_Physics != nullptr)
        --s_Physics->m_ConvexMeshCount;
}

TriangleMeshImpl::TriangleMeshImpl(Cooked::TriangleData&& data) : m_Data(std::move(data))
{
    const std::vector<uint32_t>& indices = m_Data.indices;
    const std::vector<Vec3>& vertices = m_Data.vertices;
    for (size_t t = 0; t + 2 < indices.size(); t += 3)
        if (Cooked::HasArea(vertices[indices[t]], vertices[indices[t + 1]], vertices[indices[t + 2]]))
        {
            m_SolidIndices.insert(m_SolidIndices.end(), {int(indices[t]), int(indices[t + 1]), int(indices[t + 2])});
            m_SolidToSource.push_back(int32_t(t / 3));
        }
    m_Triangles = new btTriangleIndexVertexArray(int(m_SolidIndices.size() / 3), m_SolidIndices.data(), int(3 * sizeof(int)), int(vertices.size()),
                                                 const_cast<float*>(&vertices[0].x), int(sizeof(Vec3)));
    m_Tree = new btBvhTriangleMeshShape(m_Triangles, true, true);
    if (s_Physics != nullptr)
        ++s_Physics->m_TriangleMeshCount;
}

TriangleMeshImpl::~TriangleMeshImpl()
{
    delete m_Tree;
    delete m_Triangles;
    if (s_Physics != nullptr)
        --s_Physics->m_TriangleMeshCount;
}

class CookingImpl final : public Cooking
{
public:
    explicit CookingImpl(const CookingParams& params) : m_Params(params) {}
    void release() override { Unmake(this); }
    const CookingParams& getParams() const override { return m_Params; }
    void setParams(const CookingParams& params) override { m_Params = params; }
    bool cookConvexMesh(const ConvexMeshDesc& desc, OutputStream& stream, ConvexCookingResult* result) const override
    {
        Cooked::ConvexData hull;
        const ConvexCookingResult outcome = Cooked::BuildHull(desc, hull);
        if (result != nullptr)
            *result = outcome;
        return outcome == kConvexCookingSuccess && Cooked::Write(hull, stream);
    }
    ConvexMesh* createConvexMesh(const ConvexMeshDesc& desc, Physics& physics, ConvexCookingResult* result) const override
    {
        Cooked::ConvexData hull;
        const ConvexCookingResult outcome = &physics == s_Physics ? Cooked::BuildHull(desc, hull) : kConvexCookingFailure;
        if (result != nullptr)
            *result = outcome;
        return outcome == kConvexCookingSuccess ? Make<ConvexMeshImpl>(std::move(hull)) : nullptr;
    }
    bool cookTriangleMesh(const TriangleMeshDesc& desc, OutputStream& stream) const override
    {
        Cooked::TriangleData mesh;
        return Cooked::BuildTriangles(desc, Cleans(), mesh) && Cooked::Write(mesh, stream);
    }
    TriangleMesh* createTriangleMesh(const TriangleMeshDesc& desc, Physics& physics) const override
    {
        Cooked::TriangleData mesh;
        if (&physics != s_Physics || !Cooked::BuildTriangles(desc, Cleans(), mesh))
            return nullptr;
        return Make<TriangleMeshImpl>(std::move(mesh));
    }

private:
    bool Cleans() const { return (m_Params.meshPreprocessParams & kMeshDisableCleaning) == 0; }

    CookingParams m_Params;
};

void MaterialImpl::release()
{
    if (s_Physics != nullptr)
        s_Physics->Forget(this);
    Unmake(this);
}

// Shapes.

void ShapeImpl::DeleteCollisionShape()
{
    delete m_CollisionShape;
    delete m_HeightShape;
    m_CollisionShape = nullptr;
    m_HeightShape = nullptr;
    if (m_HeightField != nullptr)
        m_HeightField->Drop();
    if (m_ConvexMesh != nullptr)
        m_ConvexMesh->Drop();
    if (m_TriangleMesh != nullptr)
        m_TriangleMesh->Drop();
    m_HeightField = nullptr;
    m_ConvexMesh = nullptr;
    m_TriangleMesh = nullptr;
}

void ShapeImpl::RebuildCollisionShape()
{
    // The new height field is taken before the old one is dropped: a shape re-given its own
    // geometry keeps its samples alive.
    HeightFieldImpl* heightField = m_Geometry.kind == Geometry::kHeightField ? static_cast<HeightFieldImpl*>(m_Geometry.heightField) : nullptr;
    ConvexMeshImpl* convexMesh = m_Geometry.kind == Geometry::kConvexMesh ? static_cast<ConvexMeshImpl*>(m_Geometry.convexMesh) : nullptr;
    TriangleMeshImpl* triangleMesh = m_Geometry.kind == Geometry::kTriangleMesh ? static_cast<TriangleMeshImpl*>(m_Geometry.triangleMesh) : nullptr;
    if (heightField != nullptr)
        heightField->Acquire();
    if (convexMesh != nullptr)
        convexMesh->Acquire();
    if (triangleMesh != nullptr)
        triangleMesh->Acquire();
    DeleteCollisionShape();
    switch (m_Geometry.kind)
    {
    case Geometry::kSphere: m_CollisionShape = new btSphereShape(m_Geometry.radius); break;
    case Geometry::kBox: m_CollisionShape = new btBoxShape(ToBullet(m_Geometry.halfExtents)); break;
    case Geometry::kCapsule: m_CollisionShape = new btCapsuleShapeX(m_Geometry.radius, 2.0f * m_Geometry.halfHeight); break;
    case Geometry::kHeightField:
    {
        m_HeightField = heightField;
        const int rows = int(heightField->getNbRows());
        const int columns = int(heightField->getNbColumns());
        m_HeightShape = new btHeightfieldTerrainShape(rows, columns, heightField->Heights(), 1.0f, heightField->Lowest(), heightField->Highest(), 1,
                                                      PHY_SHORT, false);
        const btVector3 scale(m_Geometry.rowScale, m_Geometry.heightScale, m_Geometry.columnScale);
        m_HeightShape->setLocalScaling(scale);
        const btVector3 centre(float(rows - 1) * 0.5f, (heightField->Lowest() + heightField->Highest()) * 0.5f, float(columns - 1) * 0.5f);
        auto* placed = new btCompoundShape(false, 1);
        placed->addChildShape(btTransform(btQuaternion::getIdentity(), centre * scale), m_HeightShape);
        m_CollisionShape = placed;
        if (s_Physics != nullptr)
            m_HeightShape->setUserPointer(this);
        break;
    }
    case Geometry::kConvexMesh:
    {
        m_ConvexMesh = convexMesh;
        auto* hull = new btConvexHullShape(&convexMesh->getVertices()[0].x, int(convexMesh->getNbVertices()), int(sizeof(Vec3)));
        hull->setLocalScaling(ToBullet(m_Geometry.meshScale));
        // A margin no thicker than a tenth of the hull's thinnest side.
        btVector3 minimum, maximum;
        hull->setMargin(0.0f);
        hull->getAabb(btTransform::getIdentity(), minimum, maximum);
        hull->setMargin(std::min(0.04f, 0.1f * (maximum - minimum)[(maximum - minimum).minAxis()]));
        m_CollisionShape = hull;
        break;
    }
    case Geometry::kTriangleMesh:
        m_TriangleMesh = triangleMesh;
        m_CollisionShape = new btScaledBvhTriangleMeshShape(triangleMesh->Tree(), ToBullet(m_Geometry.meshScale));
        break;
    case Geometry::kInvalid: break;
    }
    if (m_CollisionShape != nullptr && m_Geometry.kind == Geometry::kBox)
        m_CollisionShape->setMargin(std::min({0.04f, m_Geometry.halfExtents.x, m_Geometry.halfExtents.y, m_Geometry.halfExtents.z}));
    if (s_Physics != nullptr && m_CollisionShape != nullptr)
        m_CollisionShape->setUserPointer(this);
}

void ShapeImpl::release()
{
    if (m_Actor != nullptr)
        m_Actor->Detach(*this);
    if (s_Physics != nullptr)
        s_Physics->Forget(this);
    Unmake(this);
}

Actor* ShapeImpl::getActor() const
{
    return m_Actor != nullptr ? &m_Actor->m_Self : nullptr;
}

bool ShapeImpl::setGeometry(const Geometry& geometry)
{
    if (!geometry.isValid())
    {
        ReportError(kErrorInvalidParameter, "setGeometry: geometry is not valid.", __FILE__, __LINE__);
        return false;
    }
    m_Geometry = geometry;
    RebuildCollisionShape();
    if (m_Actor != nullptr)
        m_Actor->RebuildCompounds();
    return true;
}

void ShapeImpl::setLocalPose(const Pose& pose)
{
    if (!IsValidPose(pose))
        return ReportError(kErrorInvalidParameter, "setLocalPose: pose is not valid.", __FILE__, __LINE__);
    m_LocalPose = pose;
    if (m_Actor != nullptr)
        m_Actor->RebuildCompounds();
}

void ShapeImpl::setFlags(uint32_t flags)
{
    if ((flags & kShapeTrigger) != 0 && (flags & kShapeSimulation) != 0)
        return ReportError(kErrorInvalidParameter, "setFlags: a shape cannot be both a simulation and a trigger shape.", __FILE__, __LINE__);
    m_Flags = flags;
    if (m_Actor != nullptr)
    {
        m_Actor->RebuildCompounds();
        m_Actor->FilterChanged();
    }
}

void ShapeImpl::setSimulationFilterData(const FilterData& data)
{
    m_SimulationFilter = data;
    if (m_Actor != nullptr)
        m_Actor->FilterChanged();
}

void ShapeImpl::setMaterials(Material* const* materials, uint32_t count)
{
    m_Materials.assign(materials, materials + count);
    m_Materials.erase(std::remove(m_Materials.begin(), m_Materials.end(), nullptr), m_Materials.end());
    if (m_Actor != nullptr)
        m_Actor->RebuildCompounds();
}

uint32_t ShapeImpl::getMaterials(Material** buffer, uint32_t capacity) const
{
    const uint32_t count = std::min(capacity, uint32_t(m_Materials.size()));
    std::copy_n(m_Materials.begin(), count, buffer);
    return count;
}

bool ShapeImpl::setContactOffset(float offset)
{
    if (!IsFinite(offset) || offset <= m_RestOffset)
    {
        ReportError(kErrorInvalidParameter, "setContactOffset: the contact offset must be greater than the rest offset.", __FILE__, __LINE__);
        return false;
    }
    m_ContactOffset = offset;
    return true;
}

// Actors.

void ActorImpl::Init(const Pose& pose)
{
    m_Id = s_NextActorId++;
    const btTransform transform = ToBullet(pose);
    if (m_Dynamic)
    {
        btRigidBody::btRigidBodyConstructionInfo info(1.0f, nullptr, &EmptyShape(), btVector3(1, 1, 1));
        btRigidBody* body = new btRigidBody(info);
        body->setWorldTransform(transform);
        body->setDamping(0.0f, 0.05f);
        body->setSleepingThresholds(0.1f, 0.1f);
        m_Solid = body;
    }
    else
    {
        m_Solid = new btCollisionObject();
        m_Solid->setCollisionShape(&EmptyShape());
        m_Solid->setWorldTransform(transform);
        m_Solid->setCollisionFlags(btCollisionObject::CF_STATIC_OBJECT);
    }
    m_Solid->setUserPointer(this);
    m_Solid->setUserIndex(kRoleSolid);
    m_Trigger = new btCollisionObject();
    m_Trigger->setCollisionShape(&EmptyShape());
    m_Trigger->setCollisionFlags(btCollisionObject::CF_NO_CONTACT_RESPONSE |
                                 (m_Dynamic ? btCollisionObject::CF_KINEMATIC_OBJECT : btCollisionObject::CF_STATIC_OBJECT));
    m_Trigger->setActivationState(DISABLE_DEACTIVATION);
    m_Trigger->setUserPointer(this);
    m_Trigger->setUserIndex(kRoleTrigger);
    PlaceTriggerObject();
}

ActorImpl::~ActorImpl()
{
    delete m_Solid;
    delete m_Trigger;
}

void ActorImpl::ReleaseShapes()
{
    if (m_Scene != nullptr)
        m_Scene->removeActor(m_Self, false);
    for (ShapeImpl* shape : std::vector<ShapeImpl*>(m_Shapes))
    {
        if (shape->IsExclusive())
            shape->release();
        else
            Detach(*shape);
    }
}

void ActorImpl::PlaceTriggerObject()
{
    m_Trigger->setWorldTransform(m_Solid->getWorldTransform());
    if (m_Scene != nullptr && m_Trigger->getBroadphaseHandle() != nullptr)
        m_Scene->World().updateSingleAabb(m_Trigger);
}

// An actor without trigger shapes keeps its trigger object out of the world: an empty one
// would still cost every step a bounds update and every query a broad-phase entry.
void ActorImpl::PlaceTriggerObjectInWorld()
{
    if (m_Scene == nullptr)
        return;
    const bool wanted = m_TriggerShapes.getNumChildShapes() > 0;
    const bool present = m_Trigger->getBroadphaseHandle() != nullptr;
    if (wanted && !present)
    {
        // The steps do not place a trigger object out of the world: it enters at the
        // solid's pose, which every placement outside a step gives it too.
        m_Trigger->setWorldTransform(m_Solid->getWorldTransform());
        m_Scene->World().addCollisionObject(m_Trigger, btBroadphaseProxy::SensorTrigger, btBroadphaseProxy::AllFilter);
        m_TriggerInWorld = true;
        PlaceTriggerObject();
    }
    else if (!wanted && present)
        TakeTriggerObjectOutOfWorld();
}

void ActorImpl::TakeTriggerObjectOutOfWorld()
{
    if (m_Trigger->getBroadphaseHandle() != nullptr)
        m_Scene->World().removeCollisionObject(m_Trigger);
    m_TriggerInWorld = false;
}

bool IsIdentityTransform(const btTransform& transform)
{
    const btMatrix3x3& basis = transform.getBasis();
    for (int row = 0; row < 3; ++row)
        for (int column = 0; column < 3; ++column)
            if (basis[row][column] != (row == column ? 1.0f : 0.0f))
                return false;
    return transform.getOrigin() == btVector3(0, 0, 0);
}

void ActorImpl::RebuildCompounds()
{
    while (m_SolidShapes.getNumChildShapes() > 0)
        m_SolidShapes.removeChildShapeByIndex(m_SolidShapes.getNumChildShapes() - 1);
    while (m_TriggerShapes.getNumChildShapes() > 0)
        m_TriggerShapes.removeChildShapeByIndex(m_TriggerShapes.getNumChildShapes() - 1);
    m_SolidChildren.clear();
    const btTransform fromMass = m_FromMassFrame;
    float friction = 0.0f;
    float restitution = 0.0f;
    int solidCount = 0;
    for (ShapeImpl* shape : m_Shapes)
    {
        if (shape->GetCollisionShape() == nullptr)
            continue;
        const btTransform local = fromMass * ToBullet(shape->getLocalPose());
        if (shape->IsTrigger())
            m_TriggerShapes.addChildShape(local, shape->GetCollisionShape());
        else if (shape->IsSolid())
        {
            m_SolidShapes.addChildShape(local, shape->GetCollisionShape());
            m_SolidChildren.push_back(shape);
            Material* material = nullptr;
            if (shape->getMaterials(&material, 1) == 1)
            {
                friction += material->getDynamicFriction();
                restitution += material->getRestitution();
            }
            ++solidCount;
        }
    }
    // Bullet keeps one friction and restitution per object: the average of the solid shapes'.
    if (solidCount > 0)
    {
        m_Solid->setFriction(friction / float(solidCount));
        m_Solid->setRestitution(restitution / float(solidCount));
    }
    // An object without shapes carries the empty shape, whose bounds are a point.
    const bool inWorld = m_Scene != nullptr;
    // A lone solid shape in the body's own frame is the object's shape itself: Bullet then
    // pairs it by its kind instead of walking a compound of one child.
    btCollisionShape* solidShape = &EmptyShape();
    if (m_SolidShapes.getNumChildShapes() == 1 && IsIdentityTransform(m_SolidShapes.getChildTransform(0)))
        solidShape = m_SolidShapes.getChildShape(0);
    else if (m_SolidShapes.getNumChildShapes() > 0)
        solidShape = &m_SolidShapes;
    btCollisionShape* triggerShape = m_TriggerShapes.getNumChildShapes() > 0 ? static_cast<btCollisionShape*>(&m_TriggerShapes) : &EmptyShape();
    if (m_Solid->getCollisionShape() != solidShape)
        m_Solid->setCollisionShape(solidShape);
    if (m_Trigger->getCollisionShape() != triggerShape)
        m_Trigger->setCollisionShape(triggerShape);
    m_SolidShapes.recalculateLocalAabb();
    m_TriggerShapes.recalculateLocalAabb();
    if (inWorld)
    {
        m_Scene->World().updateSingleAabb(m_Solid);
        PlaceTriggerObjectInWorld();
        if (m_Trigger->getBroadphaseHandle() != nullptr)
            m_Scene->World().updateSingleAabb(m_Trigger);
    }
    ++m_FilterGeneration;
}

ShapeImpl* ActorImpl::SolidShapeAt(const btVector3& localPoint) const
{
    if (m_SolidChildren.size() <= 1)
        return m_SolidChildren.empty() ? nullptr : m_SolidChildren[0];
    ShapeImpl* nearest = nullptr;
    btScalar nearestDistance = BT_LARGE_FLOAT;
    for (int i = 0; i < m_SolidShapes.getNumChildShapes() && i < int(m_SolidChildren.size()); ++i)
    {
        btVector3 minimum, maximum;
        m_SolidShapes.getChildShape(i)->getAabb(m_SolidShapes.getChildTransform(i), minimum, maximum);
        const btVector3 closest(std::clamp(localPoint.x(), minimum.x(), maximum.x()), std::clamp(localPoint.y(), minimum.y(), maximum.y()),
                                std::clamp(localPoint.z(), minimum.z(), maximum.z()));
        const btScalar distance = (closest - localPoint).length2();
        if (nearest == nullptr || distance < nearestDistance)
        {
            nearest = m_SolidChildren[size_t(i)];
            nearestDistance = distance;
        }
    }
    return nearest;
}

bool ActorImpl::Attach(ShapeImpl& shape)
{
    if (shape.m_Actor == this)
        return true;
    if (shape.m_Actor != nullptr && shape.IsExclusive())
    {
        ReportError(kErrorInvalidOperation, "attachShape: an exclusive shape is attached to another actor.", __FILE__, __LINE__);
        return false;
    }
    shape.m_Actor = this;
    m_Shapes.push_back(&shape);
    RebuildCompounds();
    return true;
}

void ActorImpl::Detach(ShapeImpl& shape)
{
    const auto found = std::find(m_Shapes.begin(), m_Shapes.end(), &shape);
    if (found == m_Shapes.end())
        return;
    m_Shapes.erase(found);
    shape.m_Actor = nullptr;
    if (m_Scene != nullptr)
        m_Scene->ForgetShape(shape);
    RebuildCompounds();
}

Pose ActorImpl::GlobalPoseKept()
{
    const btTransform& body = m_Solid->getWorldTransform();
    float bits[12];
    for (int row = 0; row < 3; ++row)
        for (int column = 0; column < 3; ++column)
            bits[row * 3 + column] = body.getBasis()[row][column];
    for (int axis = 0; axis < 3; ++axis)
        bits[9 + axis] = body.getOrigin()[axis];
    // Compared as bits: a body that moved by a zero's sign or a NaN's payload is worked out anew.
    if (m_KeptPose.valid && std::memcmp(bits, m_KeptPose.body, sizeof(bits)) == 0)
        return m_KeptPose.pose;
    m_KeptPose.pose = GlobalPose();
    std::memcpy(m_KeptPose.body, bits, sizeof(bits));
    m_KeptPose.valid = true;
    return m_KeptPose.pose;
}

void ActorImpl::SetGlobalPose(const Pose& pose)
{
    if (!IsValidPose(pose))
        return ReportError(kErrorInvalidParameter, "setGlobalPose: pose is not valid.", __FILE__, __LINE__);
    const btTransform body = ToBullet(pose) * ToBullet(m_MassLocalPose);
    m_Solid->setWorldTransform(body);
    m_Solid->setInterpolationWorldTransform(body);
    if (m_Scene != nullptr)
        m_Scene->World().updateSingleAabb(m_Solid);
    PlaceTriggerObject();
}

void ActorImpl::ApplyMassProperties()
{
    btRigidBody* body = Body();
    if (body == nullptr)
        return;
    const bool kinematic = IsKinematic();
    if (kinematic || m_Mass <= 0.0f)
        body->setMassProps(0.0f, btVector3(0, 0, 0));
    else
    {
        // A zero inertia component stands for infinite inertia about that axis.
        body->setMassProps(m_Mass, ToBullet(m_Inertia));
        body->setAngularFactor(btVector3(m_Inertia.x > 0 ? 1.0f : 0.0f, m_Inertia.y > 0 ? 1.0f : 0.0f, m_Inertia.z > 0 ? 1.0f : 0.0f));
    }
    int flags = body->getCollisionFlags() & ~(btCollisionObject::CF_KINEMATIC_OBJECT | btCollisionObject::CF_STATIC_OBJECT);
    if (kinematic)
        flags |= btCollisionObject::CF_KINEMATIC_OBJECT;
    body->setCollisionFlags(flags);
    if (kinematic)
        body->setActivationState(DISABLE_DEACTIVATION);
    else if (body->getActivationState() == DISABLE_DEACTIVATION)
        body->forceActivationState(ACTIVE_TAG);
    body->updateInertiaTensor();
}

void RigidStaticImpl::release()
{
    m_Impl.ReleaseShapes();
    KitInternal::JointsActorReleased(*this);
    Unmake(this);
}

Scene* RigidStaticImpl::getScene() const
{
    return m_Impl.m_Scene;
}

uint32_t RigidStaticImpl::getShapes(Shape** buffer, uint32_t capacity, uint32_t start) const
{
    uint32_t written = 0;
    for (size_t i = start; i < m_Impl.m_Shapes.size() && written < capacity; ++i)
        buffer[written++] = m_Impl.m_Shapes[i];
    return written;
}

void RigidDynamicImpl::release()
{
    m_Impl.ReleaseShapes();
    KitInternal::JointsActorReleased(*this);
    Unmake(this);
}

Scene* RigidDynamicImpl::getScene() const
{
    return m_Impl.m_Scene;
}

uint32_t RigidDynamicImpl::getShapes(Shape** buffer, uint32_t capacity, uint32_t start) const
{
    uint32_t written = 0;
    for (size_t i = start; i < m_Impl.m_Shapes.size() && written < capacity; ++i)
        buffer[written++] = m_Impl.m_Shapes[i];
    return written;
}

void RigidDynamicImpl::setRigidBodyFlag(RigidBodyFlag flag, bool value)
{
    const uint32_t before = m_Impl.m_BodyFlags;
    m_Impl.m_BodyFlags = value ? (before | flag) : (before & ~uint32_t(flag));
    if (flag == kBodyKinematic && before != m_Impl.m_BodyFlags)
    {
        m_Impl.m_HasKinematicTarget = false;
        m_Impl.ApplyMassProperties();
        m_Impl.FilterChanged();
    }
    if ((flag & (kBodyContinuous | kBodySpeculativeContinuous)) != 0)
    {
        // Swept collision for fast bodies: a sphere inside the solid shapes' bounds.
        const bool swept = (m_Impl.m_BodyFlags & (kBodyContinuous | kBodySpeculativeContinuous)) != 0;
        btVector3 minimum, maximum;
        m_Impl.m_Solid->getCollisionShape()->getAabb(btTransform::getIdentity(), minimum, maximum);
        const float radius = swept ? std::max(0.0f, 0.5f * (maximum - minimum).minAxis() * 0.5f) : 0.0f;
        Body().setCcdMotionThreshold(swept ? radius : 0.0f);
        Body().setCcdSweptSphereRadius(radius);
    }
}

void RigidDynamicImpl::setDisableGravity(bool disable)
{
    m_Impl.m_DisableGravity = disable;
    int flags = Body().getFlags();
    flags = disable ? (flags | BT_DISABLE_WORLD_GRAVITY) : (flags & ~BT_DISABLE_WORLD_GRAVITY);
    Body().setFlags(flags);
    const Vec3 gravity = m_Impl.m_Scene != nullptr ? m_Impl.m_Scene->getGravity() : Vec3{};
    Body().setGravity(disable ? btVector3(0, 0, 0) : ToBullet(gravity));
}

void RigidDynamicImpl::addForce(const Vec3& force, ForceMode mode, bool autowake)
{
    if (m_Impl.m_Scene == nullptr || m_Impl.IsKinematic())
        return ReportError(kErrorInvalidOperation, "addForce: the body is kinematic or not in a scene.", __FILE__, __LINE__);
    if (!IsFinite(force))
        return ReportError(kErrorInvalidParameter, "addForce: force is not valid.", __FILE__, __LINE__);
    const btVector3 vector = ToBullet(force);
    switch (mode)
    {
    case kForce: Body().applyCentralForce(vector); break;
    case kAcceleration: Body().applyCentralForce(vector * m_Impl.m_Mass); break;
    case kImpulse: Body().applyCentralImpulse(vector); break;
    case kVelocityChange: Body().setLinearVelocity(Body().getLinearVelocity() + vector); break;
    }
    if (autowake)
        wakeUp();
}

void RigidDynamicImpl::addTorque(const Vec3& torque, ForceMode mode, bool autowake)
{
    if (m_Impl.m_Scene == nullptr || m_Impl.IsKinematic())
        return ReportError(kErrorInvalidOperation, "addTorque: the body is kinematic or not in a scene.", __FILE__, __LINE__);
    if (!IsFinite(torque))
        return ReportError(kErrorInvalidParameter, "addTorque: torque is not valid.", __FILE__, __LINE__);
    const btVector3 vector = ToBullet(torque);
    switch (mode)
    {
    case kForce: Body().applyTorque(vector); break;
    case kAcceleration: Body().applyTorque(Body().getInvInertiaTensorWorld().inverse() * vector); break;
    case kImpulse: Body().applyTorqueImpulse(vector); break;
    case kVelocityChange: Body().setAngularVelocity(Body().getAngularVelocity() + vector); break;
    }
    if (autowake)
        wakeUp();
}

// Scenes.

void PairNearCallback(btBroadphasePair& pair, btCollisionDispatcher& dispatcher, const btDispatcherInfo& info)
{
    static_cast<SceneDispatcher&>(dispatcher).m_Scene.FilterNearPair(pair, dispatcher, info);
}

SceneImpl::SceneImpl(const SceneDesc& desc)
    : m_TaskManager(*desc.cpuDispatcher), m_Shader(desc.filterShader), m_ShaderData(desc.filterShaderData), m_Flags(desc.flags),
      m_BroadPhase(desc.broadPhase), m_FrictionType(desc.frictionType), m_BounceThreshold(desc.bounceThresholdVelocity), m_Gravity(desc.gravity)
{
    m_World.setGravity(ToBullet(desc.gravity));
    m_World.setWorldUserInfo(this);
    m_Dispatcher.setNearCallback(&PairNearCallback);
}

SceneImpl::~SceneImpl()
{
    for (ActorImpl* actor : std::vector<ActorImpl*>(m_Actors))
        removeActor(actor->m_Self, false);
}

void SceneImpl::release()
{
    fetchResults(true);
    if (s_Physics != nullptr)
        s_Physics->Forget(this);
    Unmake(this);
}

bool SceneImpl::addActor(Actor& actor)
{
    ActorImpl& impl = ImplOf(actor);
    if (impl.m_Scene != nullptr)
    {
        ReportError(kErrorInvalidOperation, "addActor: the actor is in a scene already.", __FILE__, __LINE__);
        return false;
    }
    if (m_StepState.load() != kIdle)
    {
        ReportError(kErrorInvalidOperation, "addActor: the scene is simulating.", __FILE__, __LINE__);
        return false;
    }
    impl.m_Scene = this;
    m_Actors.push_back(&impl);
    if (btRigidBody* body = impl.Body())
    {
        m_World.addRigidBody(body);
        if (impl.m_DisableGravity)
            body->setGravity(btVector3(0, 0, 0));
    }
    else
        m_World.addCollisionObject(impl.m_Solid, btBroadphaseProxy::StaticFilter, btBroadphaseProxy::AllFilter & ~btBroadphaseProxy::StaticFilter);
    impl.PlaceTriggerObjectInWorld();
    KitInternal::JointsActorEnteredWorld(actor);
    return true;
}

void SceneImpl::removeActor(Actor& actor, bool wakeOnLostTouch)
{
    ActorImpl& impl = ImplOf(actor);
    if (impl.m_Scene != this)
        return;
    if (wakeOnLostTouch)
    {
        // Bodies that rested on this one lose their support and must wake up.
        btVector3 minimum, maximum;
        impl.m_Solid->getCollisionShape()->getAabb(impl.m_Solid->getWorldTransform(), minimum, maximum);
        for (ActorImpl* other : m_Actors)
            if (btRigidBody* body = other->Body(); body != nullptr && other != &impl && !other->IsKinematic())
            {
                btVector3 otherMinimum, otherMaximum;
                body->getCollisionShape()->getAabb(body->getWorldTransform(), otherMinimum, otherMaximum);
                if (TestAabbAgainstAabb2(minimum, maximum, otherMinimum, otherMaximum))
                    body->activate(true);
            }
    }
    ForgetActor(impl);
    KitInternal::JointsActorLeavingWorld(actor);
    if (btRigidBody* body = impl.Body())
        m_World.removeRigidBody(body);
    else
        m_World.removeCollisionObject(impl.m_Solid);
    impl.TakeTriggerObjectOutOfWorld();
    m_Actors.erase(std::remove(m_Actors.begin(), m_Actors.end(), &impl), m_Actors.end());
    impl.m_Scene = nullptr;
    impl.m_HasKinematicTarget = false;
}

void SceneImpl::ForgetActor(ActorImpl& actor)
{
    m_Pairs.EraseIf([&](uint64_t key, const PairDecision& decision) {
        const bool forget = uint32_t(key) == actor.m_Id || uint32_t(key >> 32) == actor.m_Id;
        if (forget && decision.reportsTouch)
            --m_TouchReportingPairs;
        return forget;
    });
    for (ShapeImpl* shape : actor.m_Shapes)
        ForgetShape(*shape);
}

void SceneImpl::ForgetShape(ShapeImpl& shape)
{
    for (auto* pairs : {&m_TouchingTriggers, &m_StepTriggers})
        for (auto it = pairs->begin(); it != pairs->end();)
            it = (it->first == &shape || it->second == &shape) ? pairs->erase(it) : std::next(it);
    // A shape that goes leaves its touching pairs without a lost report.
    for (TouchingPairs* touching : {&m_TouchingContacts, &m_StepContacts})
        std::erase_if(touching->pairs, [&](const TouchingPair& pair) { return pair.shape0 == &shape || pair.shape1 == &shape; });
}

uint32_t SceneImpl::getNbActors(uint32_t typeFlags) const
{
    uint32_t count = 0;
    for (const ActorImpl* actor : m_Actors)
        count += (typeFlags & (actor->m_Dynamic ? kActorRigidDynamic : kActorRigidStatic)) != 0 ? 1 : 0;
    return count;
}

uint32_t SceneImpl::getActors(uint32_t typeFlags, Actor** buffer, uint32_t capacity, uint32_t start) const
{
    uint32_t index = 0;
    uint32_t written = 0;
    for (ActorImpl* actor : m_Actors)
    {
        if ((typeFlags & (actor->m_Dynamic ? kActorRigidDynamic : kActorRigidStatic)) == 0)
            continue;
        if (index++ >= start && written < capacity)
            buffer[written++] = &actor->m_Self;
    }
    return written;
}

SimulationStatistics SceneImpl::getSimulationStatistics() const
{
    SimulationStatistics statistics;
    for (const ActorImpl* actor : m_Actors)
    {
        if (!actor->m_Dynamic)
            ++statistics.staticBodyCount;
        else if (actor->IsKinematic())
            ++statistics.kinematicBodyCount;
        else
            ++statistics.dynamicBodyCount;
    }
    return statistics;
}

uint32_t SceneImpl::addBroadPhaseRegion(const BroadPhaseRegion& region, bool)
{
    if (!IsFinite(region.minimum) || !IsFinite(region.maximum) || region.minimum.x > region.maximum.x || region.minimum.y > region.maximum.y ||
        region.minimum.z > region.maximum.z)
    {
        ReportError(kErrorInvalidParameter, "addBroadPhaseRegion: the region is not valid.", __FILE__, __LINE__);
        return 0xFFFFFFFFu;
    }
    if (m_Regions.size() >= kMaxBroadPhaseRegions)
    {
        ReportError(kErrorInvalidOperation, "addBroadPhaseRegion: the scene holds the most regions it can.", __FILE__, __LINE__);
        return 0xFFFFFFFFu;
    }
    const uint32_t handle = m_NextRegion++;
    m_Regions.emplace(handle, region);
    return handle;
}

bool SceneImpl::simulate(float elapsed, LightCpuTask* completion)
{
    if (!(elapsed > 0.0f) || !IsFinite(elapsed))
    {
        ReportError(kErrorInvalidParameter, "simulate: the elapsed time must be greater than zero.", __FILE__, __LINE__);
        return false;
    }
    int idle = kIdle;
    if (!m_StepState.compare_exchange_strong(idle, kSubmitted))
    {
        ReportError(kErrorInvalidOperation, "simulate: a step is running; fetch its results first.", __FILE__, __LINE__);
        return false;
    }
    m_StepLength = elapsed;
    m_Completion = completion;
    // The kit holds a reference of the completion task until its step is done.
    if (completion != nullptr)
        completion->addReference();
    PrepareBodies();
    m_TaskManager.submitTask(m_StepTask);
    return true;
}

void SceneImpl::PrepareBodies()
{
    uint32_t iterations = 1;
    for (ActorImpl* actor : m_Actors)
    {
        btRigidBody* body = actor->Body();
        if (body == nullptr)
            continue;
        iterations = std::max(iterations, actor->m_PositionIterations + actor->m_VelocityIterations);
        if (actor->IsKinematic() && actor->m_HasKinematicTarget)
        {
            // Bullet moves kinematic bodies by their world transform; the velocity makes
            // the bodies they push respond.
            const btTransform current = body->getWorldTransform();
            const btTransform target = ToBullet(actor->m_KinematicTarget) * ToBullet(actor->m_MassLocalPose);
            btVector3 linear, angular;
            btTransformUtil::calculateVelocity(current, target, m_StepLength, linear, angular);
            body->setLinearVelocity(linear);
            body->setAngularVelocity(angular);
            body->setInterpolationWorldTransform(current);
            body->setWorldTransform(target);
            actor->m_HasKinematicTarget = false;
        }
        if (!actor->IsKinematic())
        {
            const btVector3 angular = body->getAngularVelocity();
            if (angular.length() > actor->m_MaxAngularVelocity)
                body->setAngularVelocity(angular.normalized() * actor->m_MaxAngularVelocity);
        }
    }
    m_World.getSolverInfo().m_numIterations = int(std::min(iterations, 255u));
    m_World.getSolverInfo().m_restitutionVelocityThreshold = m_BounceThreshold;
    KitInternal::JointsBeforeStep(m_World, m_StepLength);
}

void StepTask::run()
{
    m_Scene.RunStep();
}

void StepTask::release()
{
    m_Scene.FinishStep();
}

void SceneImpl::RunStep()
{
    int submitted = kSubmitted;
    if (!m_StepState.compare_exchange_strong(submitted, kRunning))
        return;
    m_StepTriggers.clear();
    m_World.stepSimulation(m_StepLength, 0, m_StepLength);
    CollectContacts();
    KitInternal::JointsAfterStep(m_World);
    // A trigger object out of the world is read by nothing until it enters, which places it.
    for (ActorImpl* actor : m_Actors)
        if (actor->m_Dynamic && actor->m_TriggerInWorld)
            actor->PlaceTriggerObject();
}

void SceneImpl::FinishStep()
{
    LightCpuTask* completion = m_Completion;
    int running = kRunning;
    if (!m_StepState.compare_exchange_strong(running, kDone))
        return;
    if (completion != nullptr)
        completion->removeReference();
}

bool SceneImpl::fetchResults(bool block)
{
    if (m_StepState.load() == kIdle)
        return false;
    while (m_StepState.load() != kDone)
    {
        if (!block)
            return false;
        std::this_thread::yield();
    }
    m_Completion = nullptr;
    m_StepState.store(kIdle);
    // Trigger pairs that began or ended touching in this step.
    std::vector<std::pair<ShapeImpl*, ShapeImpl*>> entered, left;
    for (const auto& pair : m_StepTriggers)
        if (m_TouchingTriggers.count(pair) == 0)
            entered.push_back(pair);
    for (const auto& pair : m_TouchingTriggers)
        if (m_StepTriggers.count(pair) == 0)
            left.push_back(pair);
    m_TouchingTriggers = m_StepTriggers;
    // The step's pairs become the touching ones; the step map is refilled by the next step.
    m_PreviousContacts.swap(m_TouchingContacts);
    m_TouchingContacts.swap(m_StepContacts);
    if (m_Events != nullptr)
    {
        for (const auto& pair : entered)
            m_Events->onTrigger(*pair.first, *pair.second, true);
        for (const auto& pair : left)
            m_Events->onTrigger(*pair.first, *pair.second, false);
        ReportContacts(m_PreviousContacts);
    }
    // The storage of the pairs before goes back to the next step.
    m_StepContacts.swap(m_PreviousContacts);
    m_PreviousContacts.clear();
    return true;
}

void SceneImpl::CollectContacts()
{
    m_StepContacts.clear();
    std::vector<TouchingPair>& pairs = m_StepContacts.pairs;
    std::vector<ContactPoint>& points = m_StepContacts.points;
    if (m_TouchReportingPairs == 0)
        return;
    const int manifoldCount = m_Dispatcher.getNumManifolds();
    for (int i = 0; i < manifoldCount; ++i)
    {
        const btPersistentManifold* manifold = m_Dispatcher.getManifoldByIndexInternal(i);
        const btCollisionObject* objectA = manifold->getBody0();
        const btCollisionObject* objectB = manifold->getBody1();
        if (manifold->getNumContacts() == 0 || objectA->getUserIndex() != kRoleSolid || objectB->getUserIndex() != kRoleSolid)
            continue;
        ActorImpl* a = ActorOfObject(objectA);
        ActorImpl* b = ActorOfObject(objectB);
        if (a == nullptr || b == nullptr || a == b)
            continue;
        // Reports name the actor made first as side 0; Bullet's normal points towards A.
        const bool swapped = b->m_Id < a->m_Id;
        ActorImpl& first = swapped ? *b : *a;
        ActorImpl& second = swapped ? *a : *b;
        const PairDecision* decision = m_Pairs.find(PairKey(first, second));
        if (decision == nullptr || decision->solidPairs.empty())
            continue;
        auto rests = [](const btCollisionObject* object) { return object->isStaticObject() || object->getActivationState() == ISLAND_SLEEPING; };
        const bool dormant = rests(objectA) && rests(objectB);
        // The manifold's points by the pair of shapes they touch (a manifold holds at most
        // four): each pair gets its points in a row, in the manifold's order.
        constexpr int kManifoldPoints = MANIFOLD_CACHE_SIZE;
        int pointPair[kManifoldPoints];
        ContactPoint pointContact[kManifoldPoints];
        bool pointHasContact[kManifoldPoints];
        const size_t manifoldPairs = pairs.size();
        const int pointTotal = std::min(manifold->getNumContacts(), kManifoldPoints);
        for (int p = 0; p < pointTotal; ++p)
        {
            pointPair[p] = -1;
            const btManifoldPoint& point = manifold->getContactPoint(p);
            ShapeImpl* shapeA = a->SolidShapeAt(point.m_localPointA);
            ShapeImpl* shapeB = b->SolidShapeAt(point.m_localPointB);
            ShapeImpl* shape0 = swapped ? shapeB : shapeA;
            ShapeImpl* shape1 = swapped ? shapeA : shapeB;
            if (shape0 == nullptr || shape1 == nullptr)
                continue;
            uint32_t flags = 0;
            for (const PairDecision::SolidPair& pair : decision->solidPairs)
                if (pair.first == shape0 && pair.second == shape1)
                    flags = pair.flags;
            if ((flags & kPairNotifyTouchReports) == 0)
                continue;
            const ContactKey key(first.m_Id, second.m_Id, shape0->m_Serial, shape1->m_Serial);
            size_t index = manifoldPairs;
            while (index < pairs.size() && pairs[index].key != key)
                ++index;
            if (index == pairs.size())
            {
                TouchingPair& added = pairs.emplace_back();
                added.key = key;
                added.order = uint32_t(index);
            }
            TouchingPair& touching = pairs[index];
            touching.actor0 = &first;
            touching.actor1 = &second;
            touching.shape0 = shape0;
            touching.shape1 = shape1;
            touching.flags = flags;
            touching.dormant = dormant;
            pointPair[p] = int(index);
            pointHasContact[p] = (flags & kPairNotifyContactPoints) != 0;
            if (!pointHasContact[p])
                continue;
            const btVector3 normal = swapped ? -point.m_normalWorldOnB : point.m_normalWorldOnB;
            ContactPoint& contact = pointContact[p];
            contact.position = FromBullet((point.getPositionWorldOnA() + point.getPositionWorldOnB()) * btScalar(0.5));
            contact.normal = FromBullet(normal);
            contact.separation = point.getDistance();
            contact.impulse = FromBullet(normal * point.getAppliedImpulse());
        }
        for (size_t index = manifoldPairs; index < pairs.size(); ++index)
        {
            pairs[index].firstPoint = uint32_t(points.size());
            for (int p = 0; p < pointTotal; ++p)
                if (pointPair[p] == int(index) && pointHasContact[p])
                    points.push_back(pointContact[p]);
            pairs[index].pointCount = uint32_t(points.size()) - pairs[index].firstPoint;
        }
    }
    SortStepContacts();
}

void SceneImpl::SortStepContacts()
{
    std::vector<TouchingPair>& pairs = m_StepContacts.pairs;
    // Sorted by key, then by walk order: stable without the buffer a stable sort allocates.
    std::sort(pairs.begin(), pairs.end(), [](const TouchingPair& x, const TouchingPair& y) { return x.key != y.key ? x.key < y.key : x.order < y.order; });
    bool repeated = false;
    for (size_t i = 1; i < pairs.size() && !repeated; ++i)
        repeated = pairs[i].key == pairs[i - 1].key;
    if (!repeated)
        return;
    // A pair of shapes met in more than one manifold: one pair with the settings of its last
    // manifold and the points of all of them, in manifold order.
    std::vector<TouchingPair> merged;
    std::vector<ContactPoint> points;
    const std::vector<ContactPoint>& source = m_StepContacts.points;
    for (size_t i = 0; i < pairs.size();)
    {
        size_t end = i + 1;
        while (end < pairs.size() && pairs[end].key == pairs[i].key)
            ++end;
        TouchingPair pair = pairs[end - 1];
        pair.firstPoint = uint32_t(points.size());
        for (size_t k = i; k < end; ++k)
            points.insert(points.end(), source.begin() + pairs[k].firstPoint, source.begin() + pairs[k].firstPoint + pairs[k].pointCount);
        pair.pointCount = uint32_t(points.size()) - pair.firstPoint;
        merged.push_back(pair);
        i = end;
    }
    pairs.swap(merged);
    m_StepContacts.points.swap(points);
}

void SceneImpl::ReportContacts(const TouchingPairs& previous)
{
    // One walk over both key-ordered lists: pairs touching now (found or persisting) and
    // pairs touching before only (lost).
    const std::vector<ContactPoint>& points = m_TouchingContacts.points;
    auto report = [&](const TouchingPair& pair, uint32_t event, bool withPoints) {
        if ((pair.flags & event) == 0)
            return;
        ContactPairReport record;
        record.actor0 = &pair.actor0->m_Self;
        record.actor1 = &pair.actor1->m_Self;
        record.shape0 = pair.shape0;
        record.shape1 = pair.shape1;
        record.events = event;
        if (withPoints && pair.pointCount != 0)
        {
            record.points = points.data() + pair.firstPoint;
            record.pointCount = pair.pointCount;
            record.hasImpulses = true;
        }
        m_Events->onContact(record);
    };
    const std::vector<TouchingPair>& current = m_TouchingContacts.pairs;
    const std::vector<TouchingPair>& before = previous.pairs;
    size_t now = 0;
    size_t then = 0;
    while (now < current.size() || then < before.size())
    {
        if (then == before.size() || (now < current.size() && current[now].key < before[then].key))
        {
            report(current[now], kPairNotifyTouchFound, true);
            ++now;
        }
        else if (now == current.size() || before[then].key < current[now].key)
        {
            report(before[then], kPairNotifyTouchLost, false);
            ++then;
        }
        else
        {
            if (!current[now].dormant)
                report(current[now], kPairNotifyTouchPersists, true);
            ++now;
            ++then;
        }
    }
}

const PairDecision& SceneImpl::Decide(ActorImpl& a, ActorImpl& b, PairFootprint* footprint)
{
    const uint64_t key = PairKey(a, b);
    PairDecision* found = footprint != nullptr && footprint->key == key ? m_Pairs.FindAt(footprint->place, key) : nullptr;
    uint32_t place = footprint != nullptr ? footprint->place : 0;
    PairDecision& decision = found != nullptr ? *found : m_Pairs.Get(key, place);
    if (footprint != nullptr)
        *footprint = PairFootprint{key, place, &a.m_Dynamic, &b.m_Dynamic};
    ActorImpl& first = a.m_Id < b.m_Id ? a : b;
    ActorImpl& second = a.m_Id < b.m_Id ? b : a;
    if (decision.generationA == first.m_FilterGeneration && decision.generationB == second.m_FilterGeneration)
        return decision;
    decision.generationA = first.m_FilterGeneration;
    decision.generationB = second.m_FilterGeneration;
    decision.solid = false;
    if (decision.reportsTouch)
        --m_TouchReportingPairs;
    decision.reportsTouch = false;
    decision.triggerPairs.clear();
    decision.solidPairs.clear();
    for (ShapeImpl* one : first.m_Shapes)
    {
        if (!one->IsSolid() && !one->IsTrigger())
            continue;
        for (ShapeImpl* other : second.m_Shapes)
        {
            if ((!other->IsSolid() && !other->IsTrigger()) || (one->IsTrigger() && other->IsTrigger() && (m_Flags & kSceneTriggerTriggerReports) == 0))
                continue;
            FilterObject left{(one->IsTrigger() ? kFilterTrigger : 0u) | (first.IsKinematic() ? kFilterKinematic : 0u), one->getSimulationFilterData()};
            FilterObject right{(other->IsTrigger() ? kFilterTrigger : 0u) | (second.IsKinematic() ? kFilterKinematic : 0u),
                               other->getSimulationFilterData()};
            uint32_t pairFlags = 0;
            const uint32_t flags = m_Shader != nullptr ? m_Shader(left, right, pairFlags, m_ShaderData) : 0u;
            ++m_FilterCalls;
            if ((flags & (kFilterKill | kFilterSuppress)) != 0)
                continue;
            if (one->IsTrigger())
                decision.triggerPairs.emplace_back(one, other);
            else if (other->IsTrigger())
                decision.triggerPairs.emplace_back(other, one);
            else
            {
                decision.solid = true;
                decision.solidPairs.push_back(PairDecision::SolidPair{one, other, pairFlags});
                decision.reportsTouch |= (pairFlags & kPairNotifyTouchReports) != 0;
            }
        }
    }
    if (decision.reportsTouch)
        ++m_TouchReportingPairs;
    return decision;
}

SceneImpl::PairFootprint* SceneImpl::FootprintOf(const btBroadphasePair& pair)
{
    const size_t count = m_Dispatcher.m_DispatchedPairCount;
    // The place is worked out from addresses, so that a pair from elsewhere is simply not noted.
    const uintptr_t offset = reinterpret_cast<uintptr_t>(&pair) - reinterpret_cast<uintptr_t>(m_Dispatcher.m_DispatchedPairs);
    const size_t place = size_t(offset / sizeof(btBroadphasePair));
    if (offset % sizeof(btBroadphasePair) != 0 || place >= count)
        return nullptr;
    if (m_PairFootprints.size() < count)
        m_PairFootprints.resize(count + count / 2);
    return &m_PairFootprints[place];
}

inline void SceneImpl::LoadAhead(const btBroadphasePair& pair)
{
    // Two places on: one pair's narrow phase is long enough to hide the loads.
    constexpr size_t kPlacesAhead = 2;
    const btBroadphasePair* pairs = m_Dispatcher.m_DispatchedPairs;
    const size_t ahead = size_t(&pair - pairs) + kPlacesAhead;
    if (ahead >= m_Dispatcher.m_DispatchedPairCount)
        return;
    const btBroadphasePair& coming = pairs[ahead];
    __builtin_prefetch(coming.m_pProxy0);
    __builtin_prefetch(coming.m_pProxy1);
    // The pair's collision algorithm, which the library's narrow phase reads first: its pool
    // places objects at any offset, so its first fields may cross into the next line.
    if (const char* algorithm = reinterpret_cast<const char*>(coming.m_algorithm); algorithm != nullptr)
    {
        __builtin_prefetch(algorithm);
        __builtin_prefetch(algorithm + 32);
    }
    const PairFootprint& footprint = m_PairFootprints[ahead];
    m_Pairs.PrefetchAt(footprint.place);
    __builtin_prefetch(footprint.actorA);
    __builtin_prefetch(footprint.actorB);
}

void SceneImpl::FilterNearPair(btBroadphasePair& pair, btCollisionDispatcher& dispatcher, const btDispatcherInfo& info)
{
    const btCollisionObject* objectA = static_cast<const btCollisionObject*>(pair.m_pProxy0->m_clientObject);
    const btCollisionObject* objectB = static_cast<const btCollisionObject*>(pair.m_pProxy1->m_clientObject);
    ActorImpl* a = ActorOfObject(objectA);
    ActorImpl* b = ActorOfObject(objectB);
    bool collide = false;
    if (a != b && a != nullptr && b != nullptr && PairKindAllowed(*a, *b))
    {
        PairFootprint* footprint = FootprintOf(pair);
        const PairDecision& decision = Decide(*a, *b, footprint);
        if (footprint != nullptr)
            LoadAhead(pair);
        const bool solidPair = objectA->getUserIndex() == kRoleSolid && objectB->getUserIndex() == kRoleSolid;
        collide = solidPair && decision.solid;
        if (!solidPair)
        {
            // A trigger object and another object: record the allowed shape pairs whose
            // bounds overlap.
            for (const auto& [trigger, other] : decision.triggerPairs)
            {
                btVector3 triggerMinimum, triggerMaximum, otherMinimum, otherMaximum;
                const btTransform triggerPose = trigger->m_Actor->GetBodyTransform() * trigger->m_Actor->m_FromMassFrame *
                                                ToBullet(trigger->getLocalPose());
                const btTransform otherPose =
                    other->m_Actor->GetBodyTransform() * other->m_Actor->m_FromMassFrame * ToBullet(other->getLocalPose());
                trigger->GetCollisionShape()->getAabb(triggerPose, triggerMinimum, triggerMaximum);
                other->GetCollisionShape()->getAabb(otherPose, otherMinimum, otherMaximum);
                if (TestAabbAgainstAabb2(triggerMinimum, triggerMaximum, otherMinimum, otherMaximum))
                    m_StepTriggers.emplace(trigger, other);
            }
        }
    }
    if (collide)
    {
        btCollisionDispatcher::defaultNearCallback(pair, dispatcher, info);
        return;
    }
    // A pair the filter turned down keeps no contacts from before.
    if (pair.m_algorithm != nullptr)
    {
        pair.m_algorithm->~btCollisionAlgorithm();
        dispatcher.freeCollisionAlgorithm(pair.m_algorithm);
        pair.m_algorithm = nullptr;
    }
}
} // namespace

// Light tasks.

void LightCpuTask::setContinuation(TaskManager& manager, BaseTask* continuation)
{
    m_TaskManager = &manager;
    m_Continuation = static_cast<LightCpuTask*>(continuation);
    m_ReferenceCount.store(1);
    if (m_Continuation != nullptr)
        m_Continuation->addReference();
}

void LightCpuTask::addReference()
{
    m_ReferenceCount.fetch_add(1);
}

void LightCpuTask::removeReference()
{
    if (m_ReferenceCount.fetch_sub(1) == 1 && m_TaskManager != nullptr)
        m_TaskManager->submitTask(*this);
}

int32_t LightCpuTask::getReference() const
{
    return m_ReferenceCount.load();
}

void LightCpuTask::release()
{
    if (m_Continuation != nullptr)
        m_Continuation->removeReference();
}

bool SceneDesc::isValid() const
{
    return cpuDispatcher != nullptr && IsFinite(gravity) && IsFinite(bounceThresholdVelocity);
}

// Geometry.

Geometry Geometry::Sphere(float radius)
{
    Geometry geometry;
    geometry.kind = kSphere;
    geometry.radius = radius;
    return geometry;
}

Geometry Geometry::Capsule(float radius, float halfHeight)
{
    Geometry geometry;
    geometry.kind = kCapsule;
    geometry.radius = radius;
    geometry.halfHeight = halfHeight;
    return geometry;
}

Geometry Geometry::Box(const Vec3& halfExtents)
{
    Geometry geometry;
    geometry.kind = kBox;
    geometry.halfExtents = halfExtents;
    return geometry;
}

Geometry Geometry::ConvexMeshOf(ConvexMesh& mesh, const Vec3& scale)
{
    Geometry geometry;
    geometry.kind = kConvexMesh;
    geometry.convexMesh = &mesh;
    geometry.meshScale = scale;
    return geometry;
}

Geometry Geometry::TriangleMeshOf(TriangleMesh& mesh, const Vec3& scale)
{
    Geometry geometry;
    geometry.kind = kTriangleMesh;
    geometry.triangleMesh = &mesh;
    geometry.meshScale = scale;
    return geometry;
}

Geometry Geometry::HeightFieldOf(HeightField& heightField, float heightScale, float rowScale, float columnScale)
{
    Geometry geometry;
    geometry.kind = kHeightField;
    geometry.heightField = &heightField;
    geometry.heightScale = heightScale;
    geometry.rowScale = rowScale;
    geometry.columnScale = columnScale;
    return geometry;
}

bool HeightFieldDesc::isValid() const
{
    // Bullet needs two samples along each axis; the grid's size must fit its int indices.
    constexpr uint32_t kLargestSide = 1u << 15;
    return samples != nullptr && rows >= 2 && columns >= 2 && rows <= kLargestSide && columns <= kLargestSide && sampleStride >= sizeof(uint32_t);
}

bool Geometry::isValid() const
{
    // Bullet asserts on sizes it cannot hold, so they never reach it.
    constexpr float kLargest = 1e18f;
    switch (kind)
    {
    case kSphere: return IsFinite(radius) && radius > 0.0f && radius < kLargest;
    case kCapsule: return IsFinite(radius) && IsFinite(halfHeight) && radius > 0.0f && halfHeight >= 0.0f && radius < kLargest && halfHeight < kLargest;
    case kBox:
        return IsFinite(halfExtents) && halfExtents.x > 0.0f && halfExtents.y > 0.0f && halfExtents.z > 0.0f && halfExtents.x < kLargest &&
               halfExtents.y < kLargest && halfExtents.z < kLargest;
    case kHeightField:
        return heightField != nullptr && IsFinite(heightScale) && IsFinite(rowScale) && IsFinite(columnScale) && heightScale > 0.0f &&
               rowScale > 0.0f && columnScale > 0.0f && heightScale < kLargest && rowScale < kLargest && columnScale < kLargest;
    case kConvexMesh:
        return convexMesh != nullptr && IsFinite(meshScale) && meshScale.x > 0.0f && meshScale.y > 0.0f && meshScale.z > 0.0f &&
               meshScale.x < kLargest && meshScale.y < kLargest && meshScale.z < kLargest;
    case kTriangleMesh:
    {
        // Bullet divides by the scale when it looks for triangles near a box.
        constexpr float kSmallest = 1e-18f;
        const float x = std::fabs(meshScale.x), y = std::fabs(meshScale.y), z = std::fabs(meshScale.z);
        return triangleMesh != nullptr && IsFinite(meshScale) && x > kSmallest && y > kSmallest && z > kSmallest && x < kLargest && y < kLargest &&
               z < kLargest;
    }
    case kInvalid: return false;
    }
    return false;
}

// Extensions.

bool SetMassAndUpdateInertia(RigidDynamic& body, float mass, const Vec3* massLocalPose)
{
    RigidDynamicImpl& impl = static_cast<RigidDynamicImpl&>(body);
    btVector3 centre(0, 0, 0);
    btScalar volumeSum = 0;
    std::vector<std::pair<ShapeImpl*, btScalar>> solids;
    for (ShapeImpl* shape : impl.m_Impl.m_Shapes)
    {
        if (!shape->IsSolid() || shape->GetCollisionShape() == nullptr)
            continue;
        btVector3 minimum, maximum;
        shape->GetCollisionShape()->getAabb(btTransform::getIdentity(), minimum, maximum);
        const btVector3 size = maximum - minimum;
        const btScalar volume = std::max(size.x() * size.y() * size.z(), btScalar(1e-12f));
        centre += ToBullet(shape->getLocalPose().p) * volume;
        volumeSum += volume;
        solids.emplace_back(shape, volume);
    }
    if (solids.empty() || !(mass > 0.0f))
        return false;
    centre = massLocalPose != nullptr ? ToBullet(*massLocalPose) : centre / volumeSum;
    // Each shape's own inertia at its share of the mass, moved to the centre of mass
    // (the parallel-axis rule); the tensor's diagonal in the body frame.
    btVector3 inertia(0, 0, 0);
    for (const auto& [shape, volume] : solids)
    {
        const btScalar share = mass * volume / volumeSum;
        btVector3 local;
        btCollisionShape* collisionShape = shape->GetCollisionShape();
        if (collisionShape->isConcave())
        {
            // Bullet gives concave shapes no inertia: that of their bounding box.
            btVector3 minimum, maximum;
            collisionShape->getAabb(btTransform::getIdentity(), minimum, maximum);
            btBoxShape((maximum - minimum) * 0.5f).calculateLocalInertia(share, local);
        }
        else
            collisionShape->calculateLocalInertia(share, local);
        const btMatrix3x3 rotation(ToBullet(shape->getLocalPose().q));
        const btMatrix3x3 rotated = rotation.scaled(local) * rotation.transpose();
        const btVector3 offset = ToBullet(shape->getLocalPose().p) - centre;
        inertia += btVector3(rotated[0][0], rotated[1][1], rotated[2][2]) +
                   share * btVector3(offset.y() * offset.y() + offset.z() * offset.z(), offset.x() * offset.x() + offset.z() * offset.z(),
                                     offset.x() * offset.x() + offset.y() * offset.y());
    }
    impl.m_Impl.m_Mass = mass;
    impl.m_Impl.m_Inertia = FromBullet(inertia);
    impl.setCMassLocalPose(Pose{Quat{}, FromBullet(centre)});
    impl.m_Impl.ApplyMassProperties();
    return true;
}

void AddForceAtPosition(RigidDynamic& body, const Vec3& force, const Vec3& position, ForceMode mode, bool autowake)
{
    const Pose global = body.getGlobalPose();
    const btVector3 centre = ToBullet(global) * ToBullet(body.getCMassLocalPose().p);
    const btVector3 torque = (ToBullet(position) - centre).cross(ToBullet(force));
    body.addForce(force, mode, autowake);
    body.addTorque(FromBullet(torque), mode, autowake);
}

void AddLocalForceAtLocalPosition(RigidDynamic& body, const Vec3& force, const Vec3& position, ForceMode mode, bool autowake)
{
    const btTransform global = ToBullet(body.getGlobalPose());
    AddForceAtPosition(body, FromBullet(global.getBasis() * ToBullet(force)), FromBullet(global * ToBullet(position)), mode, autowake);
}

bool RaycastShape(const Shape& shape, const Pose& pose, const Vec3& origin, const Vec3& direction, float maxDistance, RaycastHit& hit)
{
    btCollisionShape* collisionShape = static_cast<const ShapeImpl&>(shape).GetCollisionShape();
    if (collisionShape == nullptr || !(maxDistance > 0.0f))
        return false;
    const btTransform transform = ToBullet(pose);
    const btVector3 from = ToBullet(origin);
    const btVector3 unit = ToBullet(direction);
    if (!from.fuzzyZero() && !std::isfinite(from.length2()))
        return false;
    // A hit lies no further than the far side of the shape's bounds: the cast is cut there,
    // so that long and infinite rays keep their precision.
    btVector3 boundsMin, boundsMax;
    collisionShape->getAabb(transform, boundsMin, boundsMax);
    const btVector3 centre = (boundsMin + boundsMax) * 0.5f;
    const float reach = (from - centre).length() + (boundsMax - boundsMin).length() * 0.5f + 1.0f;
    const float length = std::min(maxDistance, reach);
    const btVector3 to = from + unit * length;
    btCollisionObject object;
    object.setCollisionShape(collisionShape);
    object.setWorldTransform(transform);
    btCollisionWorld::ClosestRayResultCallback result(from, to);
    btCollisionWorld::rayTestSingle(btTransform(btQuaternion::getIdentity(), from), btTransform(btQuaternion::getIdentity(), to), &object,
                                    collisionShape, transform, result);
    if (!result.hasHit())
        return false;
    hit.position = FromBullet(result.m_hitPointWorld);
    hit.normal = FromBullet(result.m_hitNormalWorld.normalized());
    hit.distance = result.m_closestHitFraction * length;
    return true;
}

bool ComputeWorldBounds(const Geometry& geometry, const Pose& pose, Vec3& minimum, Vec3& maximum)
{
    if (!geometry.isValid())
        return false;
    // The geometry's own box (capsules lie along X; a height field starts at its origin).
    btVector3 low(0, 0, 0), high(0, 0, 0);
    switch (geometry.kind)
    {
    case Geometry::kSphere: high = btVector3(geometry.radius, geometry.radius, geometry.radius); break;
    case Geometry::kCapsule: high = btVector3(geometry.radius + geometry.halfHeight, geometry.radius, geometry.radius); break;
    case Geometry::kBox: high = ToBullet(geometry.halfExtents); break;
    case Geometry::kHeightField:
    {
        const auto& field = *static_cast<const HeightFieldImpl*>(geometry.heightField);
        low = btVector3(0, field.Lowest() * geometry.heightScale, 0);
        high = btVector3(float(field.getNbRows() - 1) * geometry.rowScale, field.Highest() * geometry.heightScale,
                         float(field.getNbColumns() - 1) * geometry.columnScale);
        break;
    }
    case Geometry::kConvexMesh:
    case Geometry::kTriangleMesh:
    {
        // The box of the scaled vertices (a negative axis swaps its sides).
        const bool convex = geometry.kind == Geometry::kConvexMesh;
        const Vec3* vertices = convex ? geometry.convexMesh->getVertices() : geometry.triangleMesh->getVertices();
        const uint32_t count = convex ? geometry.convexMesh->getNbVertices() : geometry.triangleMesh->getNbVertices();
        const btVector3 scale = ToBullet(geometry.meshScale);
        low = high = ToBullet(vertices[0]) * scale;
        for (uint32_t v = 1; v < count; ++v)
        {
            low.setMin(ToBullet(vertices[v]) * scale);
            high.setMax(ToBullet(vertices[v]) * scale);
        }
        break;
    }
    case Geometry::kInvalid: return false;
    }
    if (geometry.kind == Geometry::kSphere || geometry.kind == Geometry::kCapsule || geometry.kind == Geometry::kBox)
        low = -high;
    const btMatrix3x3 rotation(ToBullet(pose.q));
    const btVector3 centre = rotation * ((low + high) * 0.5f) + ToBullet(pose.p);
    const btVector3 extents = rotation.absolute() * ((high - low) * 0.5f);
    minimum = FromBullet(centre - extents);
    maximum = FromBullet(centre + extents);
    return true;
}

uint32_t CreateRegionsFromWorldBounds(BroadPhaseRegion* regions, uint32_t capacity, const Vec3& minimum, const Vec3& maximum, uint32_t subdivisions,
                                      uint32_t upAxis)
{
    if (subdivisions == 0 || upAxis > 2)
        return 0;
    const uint32_t axis0 = upAxis == 0 ? 1 : 0;
    const uint32_t axis1 = upAxis == 2 ? 1 : 2;
    const float low[3] = {minimum.x, minimum.y, minimum.z};
    const float high[3] = {maximum.x, maximum.y, maximum.z};
    uint32_t written = 0;
    for (uint32_t j = 0; j < subdivisions; ++j)
        for (uint32_t i = 0; i < subdivisions && written < capacity; ++i)
        {
            float regionLow[3] = {low[0], low[1], low[2]};
            float regionHigh[3] = {high[0], high[1], high[2]};
            const float step0 = (high[axis0] - low[axis0]) / float(subdivisions);
            const float step1 = (high[axis1] - low[axis1]) / float(subdivisions);
            regionLow[axis0] = low[axis0] + step0 * float(i);
            regionHigh[axis0] = regionLow[axis0] + step0;
            regionLow[axis1] = low[axis1] + step1 * float(j);
            regionHigh[axis1] = regionLow[axis1] + step1;
            regions[written++] = BroadPhaseRegion{Vec3{regionLow[0], regionLow[1], regionLow[2]}, Vec3{regionHigh[0], regionHigh[1], regionHigh[2]}};
        }
    return written;
}

// Process-wide objects.

Foundation* CreateFoundation(uint32_t version, AllocatorCallback& allocator, ErrorCallback& errors)
{
    if (version != kFoundationVersion || s_Foundation != nullptr || ConsumeFailure(kCreateFoundation))
        return nullptr;
    void* block = allocator.allocate(sizeof(FoundationImpl), "Foundation", __FILE__, __LINE__);
    if (block == nullptr)
        return nullptr;
    s_Foundation = new (block) FoundationImpl(allocator, errors);
    return s_Foundation;
}

Physics* CreatePhysics(uint32_t version, Foundation& foundation, const TolerancesScale& scale)
{
    if (version != kPhysicsVersion || &foundation != s_Foundation || s_Physics != nullptr || ConsumeFailure(kCreatePhysics))
        return nullptr;
    s_Physics = Make<PhysicsImpl>(scale);
    return s_Physics;
}

Cooking* CreateCooking(uint32_t version, Foundation& foundation, const CookingParams& params)
{
    if (version != kPhysicsVersion || &foundation != s_Foundation)
        return nullptr;
    return Make<CookingImpl>(params);
}

bool InitExtensions(Physics& physics)
{
    return &physics == s_Physics && !ConsumeFailure(kCreateExtensions);
}

void CloseExtensions() {}

void FailCreations(uint32_t kinds)
{
    s_FailingCreations |= kinds;
}

void ClearCreationFailures()
{
    s_FailingCreations = 0;
}

void ReportError(int32_t code, const char* message, const char* file, int line)
{
    if (s_Foundation == nullptr || (s_Foundation->getErrorLevel() & code) == 0)
        return;
    s_Foundation->getErrorCallback().reportError(code, message, file, line);
}

// Scene queries.

namespace
{
// The shapes of one Bullet object of an actor that a query takes part in: the solid object
// carries the solid shapes with the scene-query flag, the trigger object the trigger shapes.
template <typename Visit>
void VisitQueryShapes(const btCollisionObject* object, QueryShapeFilter filter, void* filterData, Visit&& visit)
{
    ActorImpl* actor = ActorOfObject(object);
    if (actor == nullptr)
        return;
    const bool triggers = object->getUserIndex() == kRoleTrigger;
    const btTransform actorTransform = ToBullet(actor->GlobalPose());
    for (ShapeImpl* shape : actor->m_Shapes)
    {
        if (shape->GetCollisionShape() == nullptr)
            continue;
        if (triggers ? !shape->IsTrigger() : !(shape->IsSolid() && (shape->getFlags() & kShapeSceneQuery) != 0))
            continue;
        if (filter != nullptr && !filter(*shape, filterData))
            continue;
        visit(*shape, actorTransform * ToBullet(shape->getLocalPose()));
    }
}

// How far a query from `from` can reach anything in the world, so that unlimited lengths
// are cut to a length Bullet computes with.
float WorldReach(btCollisionWorld& world, const btVector3& from, float maxDistance, float padding)
{
    btVector3 low, high;
    world.getBroadphase()->getBroadphaseAabb(low, high);
    const float reach = (from - (low + high) * 0.5f).length() + (high - low).length() * 0.5f + padding + 1.0f;
    return std::min(maxDistance, reach);
}

int32_t FaceIndexOf(const ShapeImpl& shape, const btCollisionWorld::LocalShapeInfo* info)
{
    if (info == nullptr)
        return -1;
    if (shape.getGeometry().kind == Geometry::kTriangleMesh && shape.GetTriangleMesh() != nullptr)
        return shape.GetTriangleMesh()->SourceTriangle(info->m_triangleIndex);
    if (shape.getGeometry().kind == Geometry::kHeightField)
        return info->m_triangleIndex;
    return -1;
}

struct ClosestRayOnShape final : btCollisionWorld::ClosestRayResultCallback
{
    ClosestRayOnShape(const btVector3& from, const btVector3& to, const ShapeImpl& shape) : ClosestRayResultCallback(from, to), m_Shape(shape) {}
    btScalar addSingleResult(btCollisionWorld::LocalRayResult& result, bool normalInWorldSpace) override
    {
        m_FaceIndex = FaceIndexOf(m_Shape, result.m_localShapeInfo);
        return ClosestRayResultCallback::addSingleResult(result, normalInWorldSpace);
    }
    const ShapeImpl& m_Shape;
    int32_t m_FaceIndex = -1;
};

struct ClosestSweepOnShape final : btCollisionWorld::ClosestConvexResultCallback
{
    ClosestSweepOnShape(const btVector3& from, const btVector3& to, const ShapeImpl& shape) : ClosestConvexResultCallback(from, to), m_Shape(shape) {}
    btScalar addSingleResult(btCollisionWorld::LocalConvexResult& result, bool normalInWorldSpace) override
    {
        m_FaceIndex = FaceIndexOf(m_Shape, result.m_localShapeInfo);
        return ClosestConvexResultCallback::addSingleResult(result, normalInWorldSpace);
    }
    const ShapeImpl& m_Shape;
    int32_t m_FaceIndex = -1;
};

// Whether any contact point of a pair lies at distance 0 or inside.
struct TouchingContact final : btCollisionWorld::ContactResultCallback
{
    btScalar addSingleResult(btManifoldPoint& point, const btCollisionObjectWrapper*, int, int, const btCollisionObjectWrapper*, int, int) override
    {
        if (point.getDistance() <= 0.0f)
            m_Touching = true;
        return 0.0f;
    }
    bool m_Touching = false;
};

// A sphere, capsule or box at the world transform, as the exact tests take it; false for
// the other kinds.
bool PlacePrimitive(const Geometry& geometry, const btTransform& transform, PlacedPrimitive& placed)
{
    switch (geometry.kind)
    {
    case Geometry::kSphere:
        placed.kind = PlacedPrimitive::kRounded;
        placed.radius = geometry.radius;
        placed.halfLength = 0;
        break;
    case Geometry::kCapsule:
        placed.kind = PlacedPrimitive::kRounded;
        placed.radius = geometry.radius;
        placed.halfLength = geometry.halfHeight;
        break;
    case Geometry::kBox:
        placed.kind = PlacedPrimitive::kBox;
        placed.halfExtents[0] = geometry.halfExtents.x;
        placed.halfExtents[1] = geometry.halfExtents.y;
        placed.halfExtents[2] = geometry.halfExtents.z;
        break;
    default: return false;
    }
    const btMatrix3x3& basis = transform.getBasis();
    for (int axis = 0; axis < 3; ++axis)
    {
        const btVector3 column = basis.getColumn(axis);
        for (int i = 0; i < 3; ++i)
            placed.axes[axis][i] = column[i];
        placed.centre[axis] = transform.getOrigin()[axis];
    }
    return true;
}

// Whether the query touches the shape at the transform. Spheres, capsules and boxes meet
// exactly, whatever margin the simulation keeps on them.
bool ShapesTouch(btCollisionWorld& world, btCollisionObject& query, const Geometry& queryGeometry, const ShapeImpl& shape, const btTransform& transform)
{
    PlacedPrimitive placedQuery, placedShape;
    if (PlacePrimitive(queryGeometry, query.getWorldTransform(), placedQuery) &&
        PlacePrimitive(shape.getGeometry(), transform, placedShape))
        return PrimitivesOverlap(placedQuery, placedShape);
    // Two convex shapes: the distance between them, by GJK.
    const btCollisionShape* queryShape = query.getCollisionShape();
    if (queryShape->isConvex() && shape.GetCollisionShape()->isConvex())
    {
        btGjkEpaSolver2::sResults results;
        const btVector3 guess = transform.getOrigin() - query.getWorldTransform().getOrigin();
        if (!btGjkEpaSolver2::Distance(static_cast<const btConvexShape*>(queryShape), query.getWorldTransform(),
                                       static_cast<const btConvexShape*>(shape.GetCollisionShape()), transform,
                                       guess.fuzzyZero() ? btVector3(1, 0, 0) : guess, results))
            return true;
        // The distance found is between the shapes without their margins.
        return results.distance <= queryShape->getMargin() + shape.GetCollisionShape()->getMargin();
    }
    btCollisionObject object;
    object.setCollisionShape(shape.GetCollisionShape());
    object.setWorldTransform(transform);
    TouchingContact touching;
    touching.m_closestDistanceThreshold = 0.0f;
    world.contactPairTest(&query, &object, touching);
    return touching.m_Touching;
}

// A broad-phase ray whose every object is handed to `visit`.
template <typename Visit>
struct BroadPhaseRay final : btBroadphaseRayCallback
{
    BroadPhaseRay(const btVector3& from, const btVector3& to, Visit& visit) : m_Visit(visit)
    {
        const btVector3 direction = (to - from).normalized();
        for (int axis = 0; axis < 3; ++axis)
        {
            m_rayDirectionInverse[axis] = direction[axis] == 0.0f ? btScalar(BT_LARGE_FLOAT) : 1.0f / direction[axis];
            m_signs[axis] = m_rayDirectionInverse[axis] < 0.0f;
        }
        m_lambda_max = direction.dot(to - from);
    }
    bool process(const btBroadphaseProxy* proxy) override
    {
        m_Visit(static_cast<const btCollisionObject*>(proxy->m_clientObject));
        return true;
    }
    Visit& m_Visit;
};

template <typename Visit>
struct BroadPhaseBox final : btBroadphaseAabbCallback
{
    explicit BroadPhaseBox(Visit& visit) : m_Visit(visit) {}
    bool process(const btBroadphaseProxy* proxy) override
    {
        m_Visit(static_cast<const btCollisionObject*>(proxy->m_clientObject));
        return true;
    }
    Visit& m_Visit;
};

// The barycentric coordinates of a point on one of a mesh's triangles, placed as the shape.
void MeshBarycentric(const TriangleMeshImpl& mesh, const Vec3& scale, const btTransform& transform, uint32_t triangle, const btVector3& point,
                     float& u, float& v)
{
    const uint32_t* indices = mesh.getTriangles() + 3 * triangle;
    const Vec3* vertices = mesh.getVertices();
    btVector3 corners[3];
    for (int i = 0; i < 3; ++i)
        corners[i] = transform * (ToBullet(vertices[indices[i]]) * ToBullet(scale));
    const btVector3 e1 = corners[1] - corners[0], e2 = corners[2] - corners[0], p = point - corners[0];
    const float d11 = e1.dot(e1), d12 = e1.dot(e2), d22 = e2.dot(e2), p1 = p.dot(e1), p2 = p.dot(e2);
    const float denominator = d11 * d22 - d12 * d12;
    if (!(std::fabs(denominator) > 0.0f))
        return;
    u = (d22 * p1 - d12 * p2) / denominator;
    v = (d11 * p2 - d12 * p1) / denominator;
}

bool IsFiniteVector(const Vec3& v)
{
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

// Rays against boxes and spheres are solved in closed form, where Bullet's general convex
// cast iterates towards the same surface. A ray that starts inside (or on) the shape, or
// meets it only beyond the length, finds nothing; otherwise the distance along the unit
// direction and the world normal of the surface met.
bool RayMeetsBox(const btVector3& halfExtents, const btTransform& transform, const btVector3& from, const btVector3& unit, float length,
                 float& distance, btVector3& normal)
{
    const btMatrix3x3& basis = transform.getBasis();
    const btVector3 origin = (from - transform.getOrigin()) * basis;
    const btVector3 direction = unit * basis;
    float enter = -BT_LARGE_FLOAT;
    float leave = BT_LARGE_FLOAT;
    int enterAxis = -1;
    float enterSide = 0.0f;
    for (int axis = 0; axis < 3; ++axis)
    {
        const float half = halfExtents[axis];
        if (direction[axis] == 0.0f)
        {
            if (origin[axis] < -half || origin[axis] > half)
                return false;
            continue;
        }
        const float inverse = 1.0f / direction[axis];
        float near = (-half - origin[axis]) * inverse;
        float far = (half - origin[axis]) * inverse;
        float side = -1.0f;
        if (near > far)
        {
            std::swap(near, far);
            side = 1.0f;
        }
        if (near > enter)
        {
            enter = near;
            enterAxis = axis;
            enterSide = side;
        }
        leave = std::min(leave, far);
        if (enter > leave)
            return false;
    }
    if (enterAxis < 0 || !(enter > 0.0f) || enter > length)
        return false;
    distance = enter;
    normal = basis.getColumn(enterAxis) * enterSide;
    return true;
}

bool RayMeetsSphere(float radius, const btVector3& centre, const btVector3& from, const btVector3& unit, float length, float& distance,
                    btVector3& normal)
{
    const btVector3 offset = from - centre;
    const float a = unit.length2();
    const float b = offset.dot(unit);
    const float c = offset.length2() - radius * radius;
    if (!(c > 0.0f) || !(a > 0.0f))
        return false;
    const float discriminant = b * b - a * c;
    if (b >= 0.0f || discriminant < 0.0f)
        return false;
    const float t = (-b - std::sqrt(discriminant)) / a;
    if (!(t > 0.0f) || t > length)
        return false;
    distance = t;
    normal = (offset + unit * t).normalized();
    return true;
}
} // namespace

void RaycastScene(Scene& scene, const Vec3& origin, const Vec3& direction, float maxDistance, QueryShapeFilter filter, void* filterData,
                  std::vector<SceneQueryHit>& hits, bool hitBackfaces)
{
    if (!(maxDistance > 0.0f) || !IsFiniteVector(origin) || !IsFiniteVector(direction))
        return;
    btCollisionWorld& world = static_cast<SceneImpl&>(scene).World();
    const btVector3 from = ToBullet(origin);
    const btVector3 unit = ToBullet(direction);
    const float length = WorldReach(world, from, maxDistance, 0.0f);
    const btVector3 to = from + unit * length;
    auto visitObject = [&](const btCollisionObject* object) {
        VisitQueryShapes(object, filter, filterData, [&](ShapeImpl& shape, const btTransform& transform) {
            const Geometry& geometry = shape.getGeometry();
            if (geometry.kind == Geometry::kBox || geometry.kind == Geometry::kSphere)
            {
                SceneQueryHit hit;
                btVector3 normal;
                const bool met = geometry.kind == Geometry::kBox
                                     ? RayMeetsBox(ToBullet(geometry.halfExtents), transform, from, unit, length, hit.distance, normal)
                                     : RayMeetsSphere(geometry.radius, transform.getOrigin(), from, unit, length, hit.distance, normal);
                if (!met)
                    return;
                hit.shape = &shape;
                hit.position = FromBullet(from + unit * hit.distance);
                hit.normal = FromBullet(normal);
                hit.faceIndex = -1;
                hits.push_back(hit);
                return;
            }
            btCollisionObject placed;
            placed.setCollisionShape(shape.GetCollisionShape());
            placed.setWorldTransform(transform);
            ClosestRayOnShape result(from, to, shape);
            if (!hitBackfaces)
                result.m_flags |= btTriangleRaycastCallback::kF_FilterBackfaces;
            btCollisionWorld::rayTestSingle(btTransform(btQuaternion::getIdentity(), from), btTransform(btQuaternion::getIdentity(), to), &placed,
                                            shape.GetCollisionShape(), transform, result);
            if (!result.hasHit())
                return;
            SceneQueryHit hit;
            hit.shape = &shape;
            hit.distance = result.m_closestHitFraction * length;
            // A ray that starts on or in a shape does not hit it.
            if (!(hit.distance > 0.0f))
                return;
            hit.position = FromBullet(result.m_hitPointWorld);
            hit.normal = FromBullet(result.m_hitNormalWorld.normalized());
            hit.faceIndex = result.m_FaceIndex;
            if (shape.getGeometry().kind == Geometry::kTriangleMesh && shape.GetTriangleMesh() != nullptr && hit.faceIndex >= 0)
                MeshBarycentric(*shape.GetTriangleMesh(), shape.getGeometry().meshScale, transform, uint32_t(hit.faceIndex), result.m_hitPointWorld,
                                hit.u, hit.v);
            hits.push_back(hit);
        });
    };
    BroadPhaseRay<decltype(visitObject)> ray(from, to, visitObject);
    world.getBroadphase()->rayTest(from, to, ray);
}

namespace
{
// Sweeps the convex shape from its start pose along the unit direction for the length given,
// against every query shape the broad phase finds in the box [low, high] (the box the whole
// sweep covers). A shape overlapping where the sweep starts has no point of first contact:
// it is a hit at distance 0 against the direction.
void SweepConvexThroughWorld(btCollisionWorld& world, btConvexShape& convex, const Geometry& geometry, const btTransform& start, const btVector3& unit,
                             float length, const btVector3& low, const btVector3& high, QueryShapeFilter filter, void* filterData,
                             std::vector<SceneQueryHit>& hits)
{
    btTransform end = start;
    end.setOrigin(start.getOrigin() + unit * length);
    btCollisionObject query;
    query.setCollisionShape(&convex);
    query.setWorldTransform(start);
    auto visitObject = [&](const btCollisionObject* object) {
        VisitQueryShapes(object, filter, filterData, [&](ShapeImpl& shape, const btTransform& transform) {
            SceneQueryHit hit;
            hit.shape = &shape;
            if (ShapesTouch(world, query, geometry, shape, transform))
            {
                hit.normal = FromBullet(-unit);
                hits.push_back(hit);
                return;
            }
            if (!(length > 0.0f))
                return;
            btCollisionObject placed;
            placed.setCollisionShape(shape.GetCollisionShape());
            placed.setWorldTransform(transform);
            ClosestSweepOnShape result(start.getOrigin(), end.getOrigin(), shape);
            btCollisionWorld::objectQuerySingle(&convex, start, end, &placed, shape.GetCollisionShape(), transform, result, 0.0f);
            if (!result.hasHit())
                return;
            hit.distance = result.m_closestHitFraction * length;
            hit.position = FromBullet(result.m_hitPointWorld);
            hit.normal = FromBullet(result.m_hitNormalWorld.normalized());
            hit.faceIndex = result.m_FaceIndex;
            hits.push_back(hit);
        });
    };
    BroadPhaseBox<decltype(visitObject)> box(visitObject);
    world.getBroadphase()->aabbTest(low, high, box);
}
} // namespace

void SweepSphereScene(Scene& scene, const Vec3& origin, float radius, const Vec3& direction, float maxDistance, QueryShapeFilter filter,
                      void* filterData, std::vector<SceneQueryHit>& hits)
{
    if (!(radius > 0.0f) || !std::isfinite(radius) || maxDistance < 0.0f || !IsFiniteVector(origin) || !IsFiniteVector(direction))
        return;
    btCollisionWorld& world = static_cast<SceneImpl&>(scene).World();
    const btVector3 from = ToBullet(origin);
    const btVector3 unit = ToBullet(direction);
    const float length = WorldReach(world, from, maxDistance, radius);
    const btVector3 to = from + unit * length;
    btSphereShape sphere(radius);
    const btVector3 grow(radius, radius, radius);
    btVector3 low = from, high = from;
    low.setMin(to);
    high.setMax(to);
    SweepConvexThroughWorld(world, sphere, Geometry::Sphere(radius), btTransform(btQuaternion::getIdentity(), from), unit, length, low - grow,
                            high + grow, filter, filterData, hits);
}

bool SweepSphereShape(const Shape& shape, const Pose& pose, const Vec3& origin, float radius, const Vec3& direction, float maxDistance,
                      SceneQueryHit& hit)
{
    const ShapeImpl& impl = static_cast<const ShapeImpl&>(shape);
    if (impl.GetCollisionShape() == nullptr || !(radius > 0.0f) || !std::isfinite(radius) || maxDistance < 0.0f || !IsFiniteVector(origin) ||
        !IsFiniteVector(direction) || !IsValidPose(pose))
        return false;
    const btTransform transform = ToBullet(pose);
    const btVector3 from = ToBullet(origin);
    const btVector3 unit = ToBullet(direction);
    btSphereShape sphere(radius);
    const btTransform start(btQuaternion::getIdentity(), from);
    hit = SceneQueryHit();
    hit.shape = const_cast<ShapeImpl*>(&impl);
    const btCollisionShape* target = impl.GetCollisionShape();
    if (target->isConvex())
    {
        btGjkEpaSolver2::sResults results;
        const btVector3 guess = transform.getOrigin() - from;
        const btConvexShape* convex = static_cast<const btConvexShape*>(target);
        const bool apart = btGjkEpaSolver2::Distance(&sphere, start, convex, transform, guess.fuzzyZero() ? btVector3(1, 0, 0) : guess, results);
        if (!apart || results.distance <= 0.0f)
        {
            btGjkEpaSolver2::sResults depth;
            if (btGjkEpaSolver2::Penetration(&sphere, start, convex, transform, guess.fuzzyZero() ? btVector3(1, 0, 0) : guess, depth) &&
                depth.distance < 0.0f)
            {
                // Moving the sphere by the depth along the normal takes it out of the shape.
                const btVector3 out = depth.witnesses[1] - depth.witnesses[0];
                hit.distance = depth.distance;
                hit.normal = FromBullet(out.length2() > 0.0f ? out.normalized() : depth.normal);
                hit.position = FromBullet(depth.witnesses[1]);
                return true;
            }
            hit.normal = FromBullet(-unit);
            return true;
        }
    }
    // A mesh or height field the sphere starts on is met at distance 0 by the sweep itself.
    const float length = std::isfinite(maxDistance) ? maxDistance : 1e6f;
    if (!(length > 0.0f))
        return false;
    const btVector3 to = from + unit * length;
    btCollisionObject placed;
    placed.setCollisionShape(const_cast<btCollisionShape*>(target));
    placed.setWorldTransform(transform);
    ClosestSweepOnShape result(from, to, impl);
    btCollisionWorld::objectQuerySingle(&sphere, start, btTransform(btQuaternion::getIdentity(), to), &placed, const_cast<btCollisionShape*>(target),
                                        transform, result, 0.0f);
    if (!result.hasHit())
        return false;
    hit.distance = result.m_closestHitFraction * length;
    hit.position = FromBullet(result.m_hitPointWorld);
    hit.normal = FromBullet(result.m_hitNormalWorld.normalized());
    hit.faceIndex = result.m_FaceIndex;
    return true;
}

void SweepScene(Scene& scene, const Geometry& geometry, const Pose& pose, const Vec3& direction, float maxDistance, QueryShapeFilter filter,
                void* filterData, std::vector<SceneQueryHit>& hits)
{
    if (!geometry.isValid() || !IsValidPose(pose) || maxDistance < 0.0f || !IsFiniteVector(direction))
        return;
    btCollisionWorld& world = static_cast<SceneImpl&>(scene).World();
    ShapeImpl queryShape(geometry, true, kShapeSceneQuery);
    if (queryShape.GetCollisionShape() == nullptr || !queryShape.GetCollisionShape()->isConvex())
        return;
    btConvexShape* convex = static_cast<btConvexShape*>(queryShape.GetCollisionShape());
    const btTransform start = ToBullet(pose);
    btVector3 low, high;
    convex->getAabb(start, low, high);
    const btVector3 unit = ToBullet(direction);
    const float length = WorldReach(world, start.getOrigin(), maxDistance, (high - low).length() * 0.5f);
    btTransform end = start;
    end.setOrigin(start.getOrigin() + unit * length);
    btVector3 endLow, endHigh;
    convex->getAabb(end, endLow, endHigh);
    low.setMin(endLow);
    high.setMax(endHigh);
    SweepConvexThroughWorld(world, *convex, geometry, start, unit, length, low, high, filter, filterData, hits);
}

void OverlapScene(Scene& scene, const Geometry& geometry, const Pose& pose, QueryShapeFilter filter, void* filterData, std::vector<Shape*>& shapes)
{
    if (!geometry.isValid() || !IsValidPose(pose))
        return;
    btCollisionWorld& world = static_cast<SceneImpl&>(scene).World();
    ShapeImpl queryShape(geometry, true, kShapeSceneQuery);
    if (queryShape.GetCollisionShape() == nullptr)
        return;
    btCollisionObject query;
    query.setCollisionShape(queryShape.GetCollisionShape());
    query.setWorldTransform(ToBullet(pose));
    auto visitObject = [&](const btCollisionObject* object) {
        VisitQueryShapes(object, filter, filterData, [&](ShapeImpl& shape, const btTransform& transform) {
            if (ShapesTouch(world, query, geometry, shape, transform))
                shapes.push_back(&shape);
        });
    };
    BroadPhaseBox<decltype(visitObject)> box(visitObject);
    btVector3 low, high;
    queryShape.GetCollisionShape()->getAabb(query.getWorldTransform(), low, high);
    world.getBroadphase()->aabbTest(low, high, box);
}

namespace KitInternal
{
void* AllocateKitObject(size_t size)
{
    return s_Foundation != nullptr ? s_Foundation->getAllocatorCallback().allocate(size, "PhysicsKit", __FILE__, __LINE__) : nullptr;
}

void FreeKitObject(void* block)
{
    if (block != nullptr && s_Foundation != nullptr)
        s_Foundation->getAllocatorCallback().deallocate(block);
}

btRigidBody* BulletBodyOf(Actor& actor)
{
    return ImplOf(actor).Body();
}

btTransform MassFrameOf(Actor& actor)
{
    return ToBullet(ImplOf(actor).m_MassLocalPose);
}

btDiscreteDynamicsWorld* BulletWorldOf(Actor& actor)
{
    SceneImpl* scene = ImplOf(actor).m_Scene;
    return scene != nullptr ? &scene->World() : nullptr;
}

btDiscreteDynamicsWorld& BulletWorldOfScene(Scene& scene)
{
    return static_cast<SceneImpl&>(scene).World();
}
} // namespace KitInternal
} // namespace PhysicsKit
