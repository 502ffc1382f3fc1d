#pragma once
// The physics kit: rigid bodies, shapes, materials and scenes, shaped as the 3D physics
// front end calls them, over the rigid-body library of this machine (see README.md). This
// header carries no library type; everything the library needs stays in PhysicsKit.cpp.
//
// Objects come from a Physics object and are given back with their release(). The host
// provides memory, an error sink, threads (a CPU dispatcher that runs kit tasks), and a
// completion task that the scene releases when a step's last task is done.

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace PhysicsKit
{
constexpr uint32_t kFoundationVersion = 0x01000000u;
constexpr uint32_t kPhysicsVersion = 0x03040200u;
// Live materials a Physics object holds at most; the one after gets none.
constexpr uint32_t kMaxMaterials = 65535u;
// Broad-phase regions a scene holds at most; the one after is refused.
constexpr uint32_t kMaxBroadPhaseRegions = 256u;

struct Vec3
{
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;
};

struct Quat
{
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;
    float w = 1.0f;
};

// A rigid transform: rotation, then translation.
struct Pose
{
    Quat q;
    Vec3 p;
};

struct FilterData
{
    uint32_t word0 = 0;
    uint32_t word1 = 0;
    uint32_t word2 = 0;
    uint32_t word3 = 0;
};

enum ErrorCode : int32_t
{
    kErrorDebugInfo = 1,
    kErrorDebugWarning = 2,
    kErrorInvalidParameter = 4,
    kErrorInvalidOperation = 8,
    kErrorOutOfMemory = 16,
    kErrorInternal = 32,
    kErrorAbort = 64,
    kErrorPerformanceWarning = 128,
    kErrorAll = -1,
};

// Shape flags.
enum ShapeFlag : uint32_t
{
    kShapeSimulation = 0x1,
    kShapeSceneQuery = 0x2,
    kShapeTrigger = 0x4,
    kShapeVisualization = 0x8,
};

// What the filter shader is told of each side of a pair, and what it answers.
enum FilterObjectAttribute : uint32_t
{
    kFilterKinematic = 0x10,
    kFilterTrigger = 0x20,
};
enum FilterFlag : uint32_t
{
    kFilterKill = 0x1,
    kFilterSuppress = 0x2,
};

enum SceneFlag : uint32_t
{
    kSceneContinuousCollision = 0x4,
    kSceneAdaptiveForce = 0x10,
    kSceneKinematicStaticPairs = 0x20,
    kSceneKinematicKinematicPairs = 0x40,
    kScenePersistentContactManifold = 0x200,
    kSceneTriggerTriggerReports = 0x10000,
    kSceneEnhancedDeterminism = 0x100000,
};

enum BroadPhase : int32_t
{
    kBroadPhaseSweepAndPrune = 0,
    kBroadPhaseMultiBoxPruning = 1,
};

enum CombineMode : int32_t
{
    kCombineAverage = 0,
    kCombineMin = 1,
    kCombineMultiply = 2,
    kCombineMax = 3,
};

enum ForceMode : int32_t
{
    kForce = 0,
    kImpulse = 1,
    kVelocityChange = 2,
    kAcceleration = 3,
};

enum RigidBodyFlag : uint32_t
{
    kBodyKinematic = 0x1,
    kBodyContinuous = 0x4,
    kBodySpeculativeContinuous = 0x10,
};

enum ActorTypeFlag : uint32_t
{
    kActorRigidStatic = 0x1,
    kActorRigidDynamic = 0x2,
};

// Host callbacks.
class AllocatorCallback
{
public:
    virtual ~AllocatorCallback() = default;
    // Memory of at least `size` bytes, 16-byte aligned.
    virtual void* allocate(size_t size, const char* typeName, const char* file, int line) = 0;
    virtual void deallocate(void* pointer) = 0;
};

class ErrorCallback
{
public:
    virtual ~ErrorCallback() = default;
    virtual void reportError(int32_t code, const char* message, const char* file, int line) = 0;
};

class TaskManager;

class BaseTask
{
public:
    virtual ~BaseTask() = default;
    virtual void run() = 0;
    virtual const char* getName() const = 0;
    // Called by whoever ran the task, after run.
    virtual void release() = 0;
};

class CpuDispatcher
{
public:
    virtual ~CpuDispatcher() = default;
    // Runs the task (run, then release) on some thread, now or later.
    virtual void submitTask(BaseTask& task) = 0;
    virtual uint32_t getWorkerCount() const = 0;
};

// Hands tasks whose last reference went to the dispatcher of its scene.
class TaskManager
{
public:
    explicit TaskManager(CpuDispatcher& dispatcher) : m_Dispatcher(dispatcher) {}
    void submitTask(BaseTask& task) { m_Dispatcher.submitTask(task); }
    CpuDispatcher& getCpuDispatcher() const { return m_Dispatcher; }

private:
    CpuDispatcher& m_Dispatcher;
};

// A task submitted when its reference count falls to zero; its release gives a reference
// back to its continuation, when it has one.
class LightCpuTask : public BaseTask
{
public:
    void setContinuation(TaskManager& manager, BaseTask* continuation);
    void addReference();
    void removeReference();
    int32_t getReference() const;
    void release() override;

    uint64_t m_ContextID = 0;
    TaskManager* m_TaskManager = nullptr;
    LightCpuTask* m_Continuation = nullptr;
    std::atomic<int32_t> m_ReferenceCount{0};
};

class Actor;
class Shape;

struct SimulationStatistics
{
    uint32_t staticBodyCount = 0;
    uint32_t dynamicBodyCount = 0;
    uint32_t kinematicBodyCount = 0;
};

// One side of a pair as the filter shader sees it.
struct FilterObject
{
    uint32_t attributes = 0;
    FilterData data;
};

// Decides what the kit does with a new pair of shapes and is asked again after either
// shape's simulation filter data was written. Returns FilterFlag bits; pairFlags is the
// caller's to fill for later use. Runs on the kit's step threads.
typedef uint32_t (*FilterShader)(const FilterObject& first, const FilterObject& second, uint32_t& pairFlags, void* userData);

// Pair flags the filter shader may ask for, and the events a contact report carries.
enum PairFlag : uint32_t
{
    kPairSolveContact = 0x1,
    kPairNotifyTouchFound = 0x4,
    kPairNotifyTouchPersists = 0x8,
    kPairNotifyTouchLost = 0x10,
    kPairNotifyContactPoints = 0x200,
    kPairDetectDiscreteContact = 0x400,
    kPairDetectContinuousContact = 0x800,
};
// The flags that ask for touch reports of a pair.
constexpr uint32_t kPairNotifyTouchReports = kPairNotifyTouchFound | kPairNotifyTouchPersists | kPairNotifyTouchLost;

// One point of a touching pair: where it is, the pair's normal (pointing towards the first
// shape's side), the separation (negative when the shapes overlap) and the impulse the
// solver applied at it in the step.
struct ContactPoint
{
    Vec3 position;
    Vec3 normal;
    float separation = 0.0f;
    Vec3 impulse;
};

// A pair of solid shapes whose touching changed or went on in a step, reported when the
// pair's flags ask for the event. The first side is the actor made first. Points come only
// with touch found or persists and only when the pair's flags ask for them.
struct ContactPairReport
{
    Actor* actor0 = nullptr;
    Actor* actor1 = nullptr;
    Shape* shape0 = nullptr;
    Shape* shape1 = nullptr;
    // kPairNotifyTouchFound, kPairNotifyTouchPersists or kPairNotifyTouchLost.
    uint32_t events = 0;
    const ContactPoint* points = nullptr;
    uint32_t pointCount = 0;
    bool hasImpulses = false;
};

// What the kit reports from a step, on the thread that fetches its results. The receiver
// records what it is told; it adds, removes and releases no actor or shape meanwhile.
class SimulationEventCallback
{
public:
    virtual ~SimulationEventCallback() = default;
    // A trigger shape began (entered) or stopped (left) touching another shape.
    virtual void onTrigger(Shape& trigger, Shape& other, bool entered) = 0;
    // A pair of solid shapes found, kept or lost touch; see ContactPairReport.
    virtual void onContact(const ContactPairReport& report) { (void)report; }
};

// A grid of heights: rows × columns 32-bit samples, each the 16-bit signed height in
// bits 0-15 and flags in bits 16-23, row after row. Rows run along X, columns along Z.
struct HeightFieldDesc
{
    uint32_t rows = 0;
    uint32_t columns = 0;
    uint32_t sampleStride = 4;
    const uint32_t* samples = nullptr;
    // At least 2 × 2 samples and a stride that holds one.
    bool isValid() const;
};

// What every object a Physics object makes shares: it is given back with release().
class Base
{
public:
    virtual void release() = 0;

protected:
    virtual ~Base() = default;
};

// Height samples shared by the shapes made from them; the samples live until release and
// the last shape that uses them are both gone.
class HeightField : public Base
{
public:
    virtual void release() = 0;
    virtual uint32_t getNbRows() const = 0;
    virtual uint32_t getNbColumns() const = 0;
    virtual int16_t getHeight(uint32_t row, uint32_t column) const = 0;

protected:
    virtual ~HeightField() = default;
};

// Cooked meshes. Both are shared by the shapes made from them and live until release and
// the last such shape are both gone. A convex mesh is a hull of at most 255 vertices and
// 256 polygons; a triangle mesh keeps its vertices and triangles as cooked.
class ConvexMesh : public Base
{
public:
    virtual void release() = 0;
    virtual uint32_t getNbVertices() const = 0;
    virtual const Vec3* getVertices() const = 0;
    virtual uint32_t getNbPolygons() const = 0;

protected:
    virtual ~ConvexMesh() = default;
};

class TriangleMesh : public Base
{
public:
    virtual void release() = 0;
    virtual uint32_t getNbVertices() const = 0;
    virtual const Vec3* getVertices() const = 0;
    virtual uint32_t getNbTriangles() const = 0;
    // Three vertex indices per triangle.
    virtual const uint32_t* getTriangles() const = 0;

protected:
    virtual ~TriangleMesh() = default;
};

// Geometry of a shape, in the shape's own frame; capsules lie along X. A height field's
// first sample sits at the shape's origin, row r and column c at (r × rowScale, height ×
// heightScale, c × columnScale). Mesh geometry scales its mesh's vertices per axis.
struct Geometry
{
    enum Kind : int32_t
    {
        kInvalid = -1,
        kSphere = 0,
        kCapsule = 2,
        kBox = 3,
        kConvexMesh = 4,
        kTriangleMesh = 5,
        kHeightField = 6,
    };
    Kind kind = kInvalid;
    Vec3 halfExtents;
    float radius = 0.0f;
    float halfHeight = 0.0f;
    HeightField* heightField = nullptr;
    float heightScale = 1.0f;
    float rowScale = 1.0f;
    float columnScale = 1.0f;
    ConvexMesh* convexMesh = nullptr;
    TriangleMesh* triangleMesh = nullptr;
    Vec3 meshScale{1.0f, 1.0f, 1.0f};

    static Geometry Sphere(float radius);
    static Geometry Capsule(float radius, float halfHeight);
    static Geometry Box(const Vec3& halfExtents);
    static Geometry HeightFieldOf(HeightField& heightField, float heightScale, float rowScale, float columnScale);
    static Geometry ConvexMeshOf(ConvexMesh& mesh, const Vec3& scale);
    static Geometry TriangleMeshOf(TriangleMesh& mesh, const Vec3& scale);
    // Sizes finite and above zero (a capsule's half height may be zero); a convex mesh's
    // scale above zero, a triangle mesh's not zero (a negative axis mirrors it).
    bool isValid() const;
};

class Material : public Base
{
public:
    virtual void release() = 0;
    virtual void setDynamicFriction(float value) = 0;
    virtual void setStaticFriction(float value) = 0;
    virtual void setRestitution(float value) = 0;
    virtual void setFrictionCombineMode(CombineMode mode) = 0;
    virtual void setRestitutionCombineMode(CombineMode mode) = 0;
    virtual float getDynamicFriction() const = 0;
    virtual float getStaticFriction() const = 0;
    virtual float getRestitution() const = 0;
    virtual CombineMode getFrictionCombineMode() const = 0;
    virtual CombineMode getRestitutionCombineMode() const = 0;

    void* userData = nullptr;

protected:
    virtual ~Material() = default;
};

class Shape : public Base
{
public:
    // A shape made exclusive goes with its actor and is released with it.
    virtual void release() = 0;
    virtual Actor* getActor() const = 0;
    virtual const Geometry& getGeometry() const = 0;
    // False (and an error report) for geometry that is not valid.
    virtual bool setGeometry(const Geometry& geometry) = 0;
    virtual Pose getLocalPose() const = 0;
    virtual void setLocalPose(const Pose& pose) = 0;
    virtual uint32_t getFlags() const = 0;
    virtual void setFlags(uint32_t flags) = 0;
    virtual FilterData getSimulationFilterData() const = 0;
    // Writing, even the same words, makes the kit filter the shape's pairs again.
    virtual void setSimulationFilterData(const FilterData& data) = 0;
    virtual FilterData getQueryFilterData() const = 0;
    virtual void setQueryFilterData(const FilterData& data) = 0;
    virtual void setMaterials(Material* const* materials, uint32_t count) = 0;
    virtual uint32_t getMaterials(Material** buffer, uint32_t capacity) const = 0;
    virtual float getContactOffset() const = 0;
    // False when the offset is not above the rest offset.
    virtual bool setContactOffset(float offset) = 0;
    virtual float getRestOffset() const = 0;
    virtual void setRestOffset(float offset) = 0;

    void* userData = nullptr;

protected:
    virtual ~Shape() = default;
};

class Scene;

class Actor : public Base
{
public:
    virtual void release() = 0;
    virtual bool isDynamic() const = 0;
    virtual Scene* getScene() const = 0;
    virtual Pose getGlobalPose() const = 0;
    virtual void setGlobalPose(const Pose& pose, bool autowake = true) = 0;
    // Attaches a shape made exclusive for this actor; false for one of another actor.
    virtual bool attachShape(Shape& shape) = 0;
    virtual void detachShape(Shape& shape) = 0;
    virtual uint32_t getNbShapes() const = 0;
    virtual uint32_t getShapes(Shape** buffer, uint32_t capacity, uint32_t start = 0) const = 0;

    void* userData = nullptr;

protected:
    virtual ~Actor() = default;
};

class RigidStatic : public Actor
{
protected:
    ~RigidStatic() override = default;
};

class RigidDynamic : public Actor
{
public:
    // The global pose, the same bits getGlobalPose gives. The actor keeps the last one this
    // call worked out and gives it back while its body has not moved since, so that a pose
    // read several times between two steps is worked out once. It writes what it keeps:
    // never called for one actor from two threads at once.
    virtual Pose getGlobalPoseKept() = 0;
    virtual Vec3 getLinearVelocity() const = 0;
    virtual void setLinearVelocity(const Vec3& velocity, bool autowake = true) = 0;
    virtual Vec3 getAngularVelocity() const = 0;
    virtual void setAngularVelocity(const Vec3& velocity, bool autowake = true) = 0;
    virtual float getLinearDamping() const = 0;
    virtual void setLinearDamping(float damping) = 0;
    virtual float getAngularDamping() const = 0;
    virtual void setAngularDamping(float damping) = 0;
    virtual float getMass() const = 0;
    virtual void setMass(float mass) = 0;
    virtual Vec3 getMassSpaceInertiaTensor() const = 0;
    virtual void setMassSpaceInertiaTensor(const Vec3& tensor) = 0;
    virtual Pose getCMassLocalPose() const = 0;
    virtual void setCMassLocalPose(const Pose& pose) = 0;
    virtual uint32_t getRigidBodyFlags() const = 0;
    virtual void setRigidBodyFlag(RigidBodyFlag flag, bool value) = 0;
    virtual bool getDisableGravity() const = 0;
    virtual void setDisableGravity(bool disable) = 0;
    virtual void getSolverIterationCounts(uint32_t& position, uint32_t& velocity) const = 0;
    virtual void setSolverIterationCounts(uint32_t position, uint32_t velocity) = 0;
    virtual float getSleepThreshold() const = 0;
    virtual void setSleepThreshold(float threshold) = 0;
    virtual float getMaxAngularVelocity() const = 0;
    virtual void setMaxAngularVelocity(float velocity) = 0;
    virtual float getMaxDepenetrationVelocity() const = 0;
    virtual void setMaxDepenetrationVelocity(float velocity) = 0;
    virtual bool isSleeping() const = 0;
    virtual void wakeUp() = 0;
    virtual void putToSleep() = 0;
    // Only for a kinematic body in a scene: the pose it moves to over the next step.
    virtual void setKinematicTarget(const Pose& target) = 0;
    virtual bool getKinematicTarget(Pose& target) const = 0;
    // Forces and torques in world space, applied over the next step.
    virtual void addForce(const Vec3& force, ForceMode mode = kForce, bool autowake = true) = 0;
    virtual void addTorque(const Vec3& torque, ForceMode mode = kForce, bool autowake = true) = 0;
    // The last force and torque added since the last step, for whoever checks them.
    virtual Vec3 getAccumulatedForce() const = 0;
    virtual Vec3 getAccumulatedTorque() const = 0;

protected:
    ~RigidDynamic() override = default;
};

// Mass properties from the actor's simulation shapes at unit density scaled to `mass`;
// the centre of mass is kept at `massLocalPose` when given. False when no shape counts.
bool SetMassAndUpdateInertia(RigidDynamic& body, float mass, const Vec3* massLocalPose = nullptr);
// A force at a world (or body-space) position, with the torque about the centre of mass.
void AddForceAtPosition(RigidDynamic& body, const Vec3& force, const Vec3& position, ForceMode mode = kForce, bool autowake = true);
void AddLocalForceAtLocalPosition(RigidDynamic& body, const Vec3& force, const Vec3& position, ForceMode mode = kForce, bool autowake = true);

struct TolerancesScale
{
    float length = 1.0f;
    float mass = 1000.0f;
    float speed = 10.0f;
};

// A broad-phase region: a world box that the broad phase treats as one area.
struct BroadPhaseRegion
{
    Vec3 minimum;
    Vec3 maximum;
};

struct SceneDesc
{
    explicit SceneDesc(const TolerancesScale& scale) : tolerances(scale) {}
    TolerancesScale tolerances;
    Vec3 gravity;
    CpuDispatcher* cpuDispatcher = nullptr;
    FilterShader filterShader = nullptr;
    void* filterShaderData = nullptr;
    uint32_t flags = 0;
    BroadPhase broadPhase = kBroadPhaseSweepAndPrune;
    int32_t frictionType = 0;
    float bounceThresholdVelocity = 2.0f;
    // A dispatcher, and finite gravity and bounce threshold.
    bool isValid() const;
};

class Scene : public Base
{
public:
    virtual void release() = 0;
    virtual bool addActor(Actor& actor) = 0;
    virtual void removeActor(Actor& actor, bool wakeOnLostTouch = true) = 0;
    virtual uint32_t getNbActors(uint32_t typeFlags) const = 0;
    virtual uint32_t getActors(uint32_t typeFlags, Actor** buffer, uint32_t capacity, uint32_t start = 0) const = 0;
    virtual SimulationStatistics getSimulationStatistics() const = 0;
    virtual Vec3 getGravity() const = 0;
    virtual void setGravity(const Vec3& gravity) = 0;
    virtual float getBounceThresholdVelocity() const = 0;
    virtual void setBounceThresholdVelocity(float velocity) = 0;
    virtual uint32_t getFlags() const = 0;
    virtual BroadPhase getBroadPhaseType() const = 0;
    virtual int32_t getFrictionType() const = 0;
    virtual void setFrictionType(int32_t type) = 0;
    virtual void setSimulationEventCallback(SimulationEventCallback* callback) = 0;
    virtual SimulationEventCallback* getSimulationEventCallback() const = 0;
    virtual TaskManager* getTaskManager() = 0;
    // Adds a region; returns its handle, or 0xFFFFFFFF for a region that is not valid or
    // past kMaxBroadPhaseRegions.
    virtual uint32_t addBroadPhaseRegion(const BroadPhaseRegion& region, bool populate = false) = 0;
    virtual bool removeBroadPhaseRegion(uint32_t handle) = 0;
    virtual uint32_t getNbBroadPhaseRegions() const = 0;
    // Starts a step of `elapsed` seconds as a task on the dispatcher; the completion task
    // (holding one reference of the kit's) is released after the step's last task. False
    // when a step is running or the time is not above zero.
    virtual bool simulate(float elapsed, LightCpuTask* completion = nullptr) = 0;
    // Waits for the running step (when blocking), then reports its events on this thread.
    // False when no step was running, or one still runs and the call does not block.
    virtual bool fetchResults(bool block) = 0;
    // Times the filter shader ran; for tests of the front end's filtering.
    virtual uint64_t getFilterShaderCallCount() const = 0;

    void* userData = nullptr;

protected:
    virtual ~Scene() = default;
};

struct RaycastHit
{
    Vec3 position;
    Vec3 normal;
    float distance = 0.0f;
};

// Casts a ray from `origin` along the unit `direction` against the one shape, placed at the
// world pose given; false when the ray misses it within `maxDistance` (any length, infinite
// too) or starts inside it.
bool RaycastShape(const Shape& shape, const Pose& pose, const Vec3& origin, const Vec3& direction, float maxDistance, RaycastHit& hit);

// Scene queries. The broad phase finds the actors near the query; each of their shapes
// that takes part (solid shapes with the scene-query flag, and trigger shapes) is offered to
// the host's filter, and the shapes it accepts are tested exactly at their world poses.
// Queries of unlimited reach are cut at the far side of the scene's bounds.
using QueryShapeFilter = bool (*)(const Shape& shape, void* data);

struct SceneQueryHit
{
    Shape* shape = nullptr;
    Vec3 position;
    Vec3 normal;
    float distance = 0.0f;
    // The mesh's own triangle for a triangle mesh, the grid triangle for a height field,
    // -1 for the other shapes.
    int32_t faceIndex = -1;
    // Where a ray hits a mesh triangle (a, b, c): position = (1 - u - v) a + u b + v c;
    // zero for other shapes and for sweeps.
    float u = 0.0f;
    float v = 0.0f;
};

// Every shape the ray from `origin` along the unit `direction` meets within `maxDistance`,
// once each at its nearest hit, in no particular order. A shape the ray starts inside, or
// touches at distance 0, is not hit.
// Triangle-mesh triangles are hit from their back too unless `hitBackfaces` is false.
void RaycastScene(Scene& scene, const Vec3& origin, const Vec3& direction, float maxDistance, QueryShapeFilter filter, void* filterData,
                  std::vector<SceneQueryHit>& hits, bool hitBackfaces = true);
// Every shape a sphere of `radius` swept from `origin` along the unit `direction` meets
// within `maxDistance`. A shape the sphere overlaps where it starts is hit at distance 0,
// with the position (0, 0, 0) and the normal against the direction.
void SweepSphereScene(Scene& scene, const Vec3& origin, float radius, const Vec3& direction, float maxDistance, QueryShapeFilter filter,
                      void* filterData, std::vector<SceneQueryHit>& hits);
// A sphere of `radius` swept from `origin` along the unit `direction` against the one shape
// placed at the world pose given, within `maxDistance`. When the sphere overlaps a convex
// shape where it starts, the hit carries the minimum translation out of it: a negative
// distance (the depth), the normal to move the sphere along and the deepest point; a
// touching start, or one overlapping a mesh or height field, hits at distance 0 with the
// normal against the direction.
bool SweepSphereShape(const Shape& shape, const Pose& pose, const Vec3& origin, float radius, const Vec3& direction, float maxDistance,
                      SceneQueryHit& hit);
// The same for a convex geometry (sphere, capsule, box, convex mesh) swept from the pose
// along the unit `direction` without turning; other geometry finds nothing.
void SweepScene(Scene& scene, const Geometry& geometry, const Pose& pose, const Vec3& direction, float maxDistance, QueryShapeFilter filter,
                void* filterData, std::vector<SceneQueryHit>& hits);
// Every shape the geometry placed at the pose overlaps (touching at distance 0 counts).
void OverlapScene(Scene& scene, const Geometry& geometry, const Pose& pose, QueryShapeFilter filter, void* filterData, std::vector<Shape*>& shapes);

// The world box around the geometry placed at the pose: its own bounds, turned and moved,
// with no margin. False (the box left alone) for geometry that is not valid.
bool ComputeWorldBounds(const Geometry& geometry, const Pose& pose, Vec3& minimum, Vec3& maximum);

// Cuts a world box into n × n regions across the two axes other than the up axis
// (0 x, 1 y, 2 z); returns the count written (at most capacity).
uint32_t CreateRegionsFromWorldBounds(BroadPhaseRegion* regions, uint32_t capacity, const Vec3& minimum, const Vec3& maximum, uint32_t subdivisions,
                                      uint32_t upAxis);

// Cooked bytes go to an output stream and come back from input data, which knows how
// many bytes it holds. Both answer the count of bytes they moved.
class OutputStream
{
public:
    virtual ~OutputStream() = default;
    virtual uint32_t write(const void* source, uint32_t count) = 0;
};

class InputData
{
public:
    virtual ~InputData() = default;
    virtual uint32_t read(void* destination, uint32_t count) = 0;
    // All the bytes the data holds, read or not.
    virtual uint32_t getLength() const = 0;
};

// `count` records of `stride` bytes at `data`.
struct BoundedData
{
    uint32_t count = 0;
    uint32_t stride = 0;
    const void* data = nullptr;
};

enum ConvexFlag : uint32_t
{
    // The hull is computed from the points (the only way this kit cooks convex meshes).
    kConvexComputeConvex = 0x2,
};

// Points (three floats each) whose hull is cooked, with at most vertexLimit (≤ 255) vertices.
struct ConvexMeshDesc
{
    BoundedData points;
    uint32_t flags = 0;
    uint16_t vertexLimit = 255;
    uint16_t quantizedCount = 255;
};

enum TriangleMeshFlag : uint32_t
{
    // Each triangle's winding is turned around (for meshes under a mirroring scale).
    kMeshFlipNormals = 0x2,
};

// Points (three floats each) and triangles (three 32-bit indices each).
struct TriangleMeshDesc
{
    BoundedData points;
    BoundedData triangles;
    uint32_t flags = 0;
};

enum ConvexCookingResult : int32_t
{
    kConvexCookingSuccess = 0,
    // Every four points lie in one plane.
    kConvexCookingZeroAreaTestFailed = 1,
    // No hull within the vertex limit has 256 polygons or fewer.
    kConvexCookingPolygonsLimitReached = 2,
    kConvexCookingFailure = 3,
};

enum MeshPreprocessingFlag : uint32_t
{
    kMeshWeldVertices = 0x1,
    // Triangles are kept as given: no degenerate triangle is dropped.
    kMeshDisableCleaning = 0x2,
};

enum MeshCookingHint : int32_t
{
    kMeshCookingHintSimulationPerformance = 0,
    kMeshCookingHintCookingPerformance = 1,
};

enum ConvexCookingType : int32_t
{
    kConvexCookingInflation = 0,
    kConvexCookingQuickHull = 1,
};

// The cooking parameters in the order the host keeps them. Only the preprocessing flags
// change what is cooked; the other values are kept as given (see README.md).
struct CookingParams
{
    explicit CookingParams(const TolerancesScale& tolerances) : scale(tolerances) {}
    uint32_t targetWord = 1;
    float skinWidth = 0.025f;
    float areaTestEpsilon = 0.06f;
    float planeTolerance = 0.0007f;
    ConvexCookingType convexMeshCookingType = kConvexCookingQuickHull;
    bool suppressTriangleMeshRemapTable = false;
    bool buildTriangleAdjacencies = false;
    bool buildGPUData = false;
    TolerancesScale scale;
    uint32_t meshPreprocessParams = 0;
    MeshCookingHint meshCookingHint = kMeshCookingHintCookingPerformance;
    float meshSizePerformanceTradeOff = 0.55f;
    float meshWeldTolerance = 0.0f;
    uint32_t midphaseWord = 2;
    uint32_t gaussMapLimit = 32;
};

class Physics;

// Turns points into convex meshes and triangles into triangle meshes, either straight into
// meshes of a physics object or into bytes that the physics object reads back later.
// Descriptions that are not valid (no data, short strides, indices outside the points,
// points not finite) are refused with a report.
class Cooking
{
public:
    virtual void release() = 0;
    virtual const CookingParams& getParams() const = 0;
    virtual void setParams(const CookingParams& params) = 0;
    virtual bool cookConvexMesh(const ConvexMeshDesc& desc, OutputStream& stream, ConvexCookingResult* result = nullptr) const = 0;
    virtual ConvexMesh* createConvexMesh(const ConvexMeshDesc& desc, Physics& physics, ConvexCookingResult* result = nullptr) const = 0;
    virtual bool cookTriangleMesh(const TriangleMeshDesc& desc, OutputStream& stream) const = 0;
    virtual TriangleMesh* createTriangleMesh(const TriangleMeshDesc& desc, Physics& physics) const = 0;

protected:
    virtual ~Cooking() = default;
};

class Physics
{
public:
    virtual void release() = 0;
    virtual const TolerancesScale& getTolerancesScale() const = 0;
    // Null when the kit holds kMaxMaterials materials already.
    virtual Material* createMaterial(float staticFriction, float dynamicFriction, float restitution) = 0;
    virtual uint32_t getNbMaterials() const = 0;
    // Materials in creation order (the first one made is the scene default).
    virtual uint32_t getMaterials(Material** buffer, uint32_t capacity, uint32_t start = 0) const = 0;
    virtual RigidDynamic* createRigidDynamic(const Pose& pose) = 0;
    virtual RigidStatic* createRigidStatic(const Pose& pose) = 0;
    // Null (and an error report) for geometry that is not valid or without a material.
    virtual Shape* createShape(const Geometry& geometry, Material* const* materials, uint32_t materialCount, bool exclusive, uint32_t flags) = 0;
    virtual Scene* createScene(const SceneDesc& desc) = 0;
    // Copies the samples; null (and an error report) for a description that is not valid.
    virtual HeightField* createHeightField(const HeightFieldDesc& desc) = 0;
    // Meshes from cooked bytes, which are checked before use: null (and an error report)
    // for bytes that are short, of another kind or format, or not self-consistent.
    virtual ConvexMesh* createConvexMesh(InputData& stream) = 0;
    virtual TriangleMesh* createTriangleMesh(InputData& stream) = 0;
    // Meshes alive, released or not, while a shape still uses them.
    virtual uint32_t getNbConvexMeshes() const = 0;
    virtual uint32_t getNbTriangleMeshes() const = 0;

protected:
    virtual ~Physics() = default;
};

class Foundation
{
public:
    virtual void release() = 0;
    // Codes outside the mask are not reported.
    virtual void setErrorLevel(int32_t mask) = 0;
    virtual int32_t getErrorLevel() const = 0;
    virtual ErrorCallback& getErrorCallback() const = 0;
    virtual AllocatorCallback& getAllocatorCallback() const = 0;

protected:
    virtual ~Foundation() = default;
};

// One foundation per process; null for a version this kit is not, or while one exists.
Foundation* CreateFoundation(uint32_t version, AllocatorCallback& allocator, ErrorCallback& errors);
// Null for another version or without a foundation.
Physics* CreatePhysics(uint32_t version, Foundation& foundation, const TolerancesScale& scale);
// Null for another version or without a foundation.
Cooking* CreateCooking(uint32_t version, Foundation& foundation, const CookingParams& params);
bool InitExtensions(Physics& physics);
void CloseExtensions();

// Test hooks: the next creations of the kinds given fail as the kit's own would (null, a
// report where the kit makes one). Cleared by ClearCreationFailures.
enum CreationKind : uint32_t
{
    kCreateFoundation = 0x1,
    kCreatePhysics = 0x2,
    kCreateExtensions = 0x4,
    kCreateMaterial = 0x8,
    kCreateActor = 0x10,
    kCreateShape = 0x20,
    kCreateScene = 0x40,
    kCreateHeightField = 0x80,
};
void FailCreations(uint32_t kinds);
void ClearCreationFailures();

// Reports an error through the foundation's callback when its code is in the error level.
void ReportError(int32_t code, const char* message, const char* file, int line);
} // namespace PhysicsKit
