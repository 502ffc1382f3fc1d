#pragma once
// The kit's character controllers: upright capsules on kinematic actors that the host
// moves by displacement. A move is the kit's own collide-and-slide on capsule sweeps: up
// by the step offset, then along the ground (sliding along what it meets, walls taken as
// upright where a slope is too steep to climb), then down by the step offset and the move's
// own fall. Each blocking shape met is reported to the controller's hit report.

#include <cstdint>

#include "Platform/PhysicsKit/PhysicsKit.h"

namespace PhysicsKit
{
class Controller;

// A position in double precision, as controllers keep it.
struct ExtendedVec3
{
    double x = 0.0;
    double y = 0.0;
    double z = 0.0;
};

enum ControllerCollisionFlag : uint32_t
{
    kControllerCollisionSides = 0x1,
    kControllerCollisionUp = 0x2,
    kControllerCollisionDown = 0x4,
};

// What a query filter answers for a shape: not met, or blocking.
enum QueryHitType : uint32_t
{
    kQueryHitNone = 0,
    kQueryHitTouch = 1,
    kQueryHitBlock = 2,
};

enum QueryFilterFlag : uint32_t
{
    kQueryStatic = 0x1,
    kQueryDynamic = 0x2,
    kQueryPrefilter = 0x4,
};

// The host's filter of the shapes a move meets; the pre-filter runs when the filters ask
// for it, the post-filter on each hit.
class QueryFilterCallback
{
public:
    virtual ~QueryFilterCallback() = default;
    virtual QueryHitType preFilter(const FilterData& filterData, const Shape* shape, const Actor* actor) = 0;
    virtual QueryHitType postFilter(const FilterData& filterData, const Shape& shape) = 0;
};

// Whether two controllers block each other.
class ControllerFilterCallback
{
public:
    virtual ~ControllerFilterCallback() = default;
    virtual bool filter(const Controller& a, const Controller& b) = 0;
};

struct ControllerFilters
{
    const FilterData* filterData = nullptr;
    QueryFilterCallback* filterCallback = nullptr;
    uint32_t filterFlags = kQueryStatic | kQueryDynamic;
    ControllerFilterCallback* controllerFilterCallback = nullptr;
};

struct ControllerShapeHit
{
    Controller* controller = nullptr;
    Shape* shape = nullptr;
    Actor* actor = nullptr;
    ExtendedVec3 worldPos;
    Vec3 worldNormal;
    // The unit direction and the length of the part of the move that met the shape.
    Vec3 dir;
    float length = 0.0f;
};

struct ControllersHit
{
    Controller* controller = nullptr;
    Controller* other = nullptr;
    ExtendedVec3 worldPos;
    Vec3 worldNormal;
    Vec3 dir;
    float length = 0.0f;
};

class ControllerHitReport
{
public:
    virtual ~ControllerHitReport() = default;
    virtual void onShapeHit(const ControllerShapeHit& hit) = 0;
    virtual void onControllerHit(const ControllersHit& hit) = 0;
};

struct CapsuleControllerDesc
{
    // 0 box, 1 capsule; only capsules are built.
    int32_t shapeType = 1;
    ExtendedVec3 position;
    Vec3 upDirection{0.0f, 1.0f, 0.0f};
    // The cosine of the steepest walkable slope.
    float slopeLimit = 0.707f;
    float invisibleWallHeight = 0.0f;
    float maxJumpHeight = 0.0f;
    float contactOffset = 0.1f;
    float stepOffset = 0.5f;
    float density = 10.0f;
    float scaleCoeff = 0.8f;
    float volumeGrowth = 1.5f;
    ControllerHitReport* reportCallback = nullptr;
    void* behaviorCallback = nullptr;
    // 0 the controller does not climb slopes too steep; 1 it also slides down them.
    int32_t nonWalkableMode = 0;
    Material* material = nullptr;
    bool registerDeletionListener = true;
    void* userData = nullptr;
    float radius = 0.0f;
    // The cylinder between the two half spheres.
    float height = 0.0f;
    // 0 easy, 1 constrained.
    int32_t climbingMode = 1;

    void setToDefault() { *this = CapsuleControllerDesc(); }
    // Shape type at most 1, scale coefficient >= 0, volume growth >= 1, density >= 0,
    // slope limit >= 0, step offset >= 0, contact offset > 0, a material, radius > 0,
    // height > 0, step offset <= height + 2 radius.
    bool isValid() const;
};

class Controller
{
public:
    virtual void release() = 0;
    // Moves by the displacement; answers the ControllerCollisionFlag bits of what the move
    // met. A part of the move shorter than minDistance is not made.
    virtual uint32_t move(const Vec3& displacement, float minDistance, float elapsedTime, const ControllerFilters& filters) = 0;
    // The capsule's centre.
    virtual ExtendedVec3 getPosition() const = 0;
    // Teleports, meeting nothing.
    virtual bool setPosition(const ExtendedVec3& position) = 0;
    virtual RigidDynamic* getActor() const = 0;
    virtual float getRadius() const = 0;
    virtual bool setRadius(float radius) = 0;
    virtual float getHeight() const = 0;
    virtual bool setHeight(float height) = 0;
    virtual float getContactOffset() const = 0;
    virtual float getStepOffset() const = 0;
    virtual float getSlopeLimit() const = 0;
    virtual void invalidateCache() = 0;
    // The elapsed time the last move was given, for whoever checks the caller.
    virtual float getLastElapsedTime() const = 0;

    void* userData = nullptr;

protected:
    virtual ~Controller() = default;
};

// The controllers of one scene; released with release(), which releases its controllers.
class ControllerManager
{
public:
    virtual void release() = 0;
    // Null for a description that is not valid or when the kit cannot make the actor.
    virtual Controller* createController(const CapsuleControllerDesc& desc) = 0;
    virtual uint32_t getNbControllers() const = 0;
    // Null past the last one.
    virtual Controller* getController(uint32_t index) const = 0;

protected:
    virtual ~ControllerManager() = default;
};

ControllerManager* CreateControllerManager(Physics& physics, Scene& scene);
} // namespace PhysicsKit
