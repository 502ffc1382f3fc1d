// Character controllers over the kit's own scene queries: a kinematic actor with one
// upright capsule, moved by sweeps of the capsule (collide and slide).

#include "Platform/PhysicsKit/PhysicsKitController.h"

#include "Platform/PhysicsKit/PhysicsKitBullet.h"

#include <algorithm>
#include <cmath>
#include <new>
#include <utility>
#include <vector>

namespace PhysicsKit
{
namespace
{
// Controllers and managers come from the host's allocator, as every kit object does.
template<typename T, typename... Args>
T* MakeKitObject(Args&&... args)
{
    // A failed allocation gives null instead of an exception, so callers must test the result.
    // What is made here has to go through FreeKitObjectOf, never through delete.
    void* block = KitInternal::AllocateKitObject(sizeof(T));
    return block != nullptr ? new (block) T(std::forward<Args>(args)...) : nullptr;
}

template<typename T>
void FreeKitObjectOf(T* object)
{
    // The object may be the caller's own `this`, so nothing may touch its members after this call.
    object->~T();
    KitInternal::FreeKitObject(object);
}

// Side passes that slide along what they meet before the rest of the move is given up.
constexpr int kMaxSlideIterations = 4;
// Kit capsules lie along X; the controller's stands along Y.
const Quat kUpright{0.0f, 0.0f, 0.70710678f, 0.70710678f};

float Dot(const Vec3& a, const Vec3& b)
{
    return a.x * b.x + a.y * b.y + a.z * b.z;
}
Vec3 Add(const Vec3& a, const Vec3& b)
{
    return Vec3{a.x + b.x, a.y + b.y, a.z + b.z};
}
Vec3 Scale(const Vec3& a, float s)
{
    return Vec3{a.x * s, a.y * s, a.z * s};
}
float Length(const Vec3& a)
{
    return std::sqrt(Dot(a, a));
}

class ControllerManagerImpl;

// Holds the controller's position itself and writes it to the kinematic actor; the actor's pose is
// never read back. Sweeps use the sizes in m_Desc, while other queries meet the actor's shape, so
// a size change has to reach both.
class CapsuleControllerImpl final : public Controller
{
public:
    CapsuleControllerImpl(ControllerManagerImpl& manager, const CapsuleControllerDesc& desc, RigidDynamic& actor, Shape& shape)
        : m_Manager(manager), m_Desc(desc), m_Actor(actor), m_Shape(shape), m_Position(desc.position)
    {
        userData = desc.userData;
    }

    void release() override;
    uint32_t move(const Vec3& displacement, float minDistance, float elapsedTime, const ControllerFilters& filters) override;
    ExtendedVec3 getPosition() const override { return m_Position; }
    bool setPosition(const ExtendedVec3& position) override
    {
        // The check comes before the store, so a refused position changes nothing. An accepted one
        // is a jump: no sweep is made and no hit is reported.
        if (!std::isfinite(position.x) || !std::isfinite(position.y) || !std::isfinite(position.z))
            return false;
        m_Position = position;
        PlaceActor();
        return true;
    }
    RigidDynamic* getActor() const override { return &m_Actor; }
    float getRadius() const override { return m_Desc.radius; }
    bool setRadius(float radius) override
    {
        // Written as a negated comparison so that NaN, which fails every comparison, is refused
        // too.
        if (!(radius > 0.0f) || !std::isfinite(radius))
            return false;
        m_Desc.radius = radius;
        return m_Shape.setGeometry(Geometry::Capsule(radius, m_Desc.height * 0.5f));
    }
    float getHeight() const override { return m_Desc.height; }
    bool setHeight(float height) override
    {
        if (!(height > 0.0f) || !std::isfinite(height))
            return false;
        // Height is the straight part between the two round caps, hence the half height given to
        // the geometry. With height 1.2 and radius 0.4 the capsule stands 2.0 tall. The position
        // is not adjusted to keep the feet in place.
        m_Desc.height = height;
        return m_Shape.setGeometry(Geometry::Capsule(m_Desc.radius, height * 0.5f));
    }
    float getContactOffset() const override { return m_Desc.contactOffset; }
    float getStepOffset() const override { return m_Desc.stepOffset; }
    float getSlopeLimit() const override { return m_Desc.slopeLimit; }
    void invalidateCache() override {}
    float getLastElapsedTime() const override { return m_LastElapsed; }

    Shape& GetShape() const { return m_Shape; }
    void Destroy();

private:
    struct SweepHit
    {
        bool hit = false;
        float distance = 0.0f;
        SceneQueryHit query;
    };
    // Carries the controller and its filters through the void pointer of the static AcceptShape.
    // It lives on Sweep's stack and is valid only during that call.
    struct SweepContext
    {
        const CapsuleControllerImpl* self;
        const ControllerFilters* filters;
    };
    static bool AcceptShape(const Shape& shape, void* data);
    // The nearest blocking shape a sweep of the capsule from the current position meets.
    SweepHit Sweep(const Vec3& direction, float length, const ControllerFilters& filters) const;
    // Moves along the unit direction by up to `length`, stopping the contact offset short of
    // what blocks; reports the blocking shape. Answers the hit, if any.
    SweepHit Advance(const Vec3& direction, float length, float minDistance, const ControllerFilters& filters);
    // Hits are kept until the move is settled (a step taken back drops its hits), then reported.
    void Report(const SweepHit& hit, const Vec3& direction, float length);
    void DeliverHits();
    // The up, along and down passes of a move; tells whether it ended on ground too steep.
    uint32_t RunPasses(Vec3 side, float vertical, float stepUp, float minDistance, const ControllerFilters& filters, bool& steepGround);
    // The position is narrowed to float only for the actor; m_Position keeps the finer value, so
    // small moves do not gather this rounding.
    void PlaceActor() { m_Actor.setGlobalPose(Pose{kUpright, Vec3{float(m_Position.x), float(m_Position.y), float(m_Position.z)}}); }

    ControllerManagerImpl& m_Manager;
    CapsuleControllerDesc m_Desc;
    RigidDynamic& m_Actor;
    Shape& m_Shape;
    ExtendedVec3 m_Position;
    float m_LastElapsed = 0.0f;
    // Direction and length are what the pass asked for, not the distance it managed to travel.
    struct PendingHit
    {
        SceneQueryHit query;
        Vec3 direction;
        float length;
    };
    std::vector<PendingHit> m_PendingHits;
};

class ControllerManagerImpl final : public ControllerManager
{
public:
    ControllerManagerImpl(Physics& physics, Scene& scene) : m_Physics(physics), m_Scene(scene) {}
    void release() override
    {
        // Walks a copy, because each release calls Forget, which erases from m_Controllers and
        // would invalidate the loop's iterators.
        for (CapsuleControllerImpl* controller : std::vector<CapsuleControllerImpl*>(m_Controllers))
            controller->release();
        FreeKitObjectOf(this);
    }
    Controller* createController(const CapsuleControllerDesc& desc) override;
    uint32_t getNbControllers() const override { return uint32_t(m_Controllers.size()); }
    Controller* getController(uint32_t index) const override { return index < m_Controllers.size() ? m_Controllers[index] : nullptr; }

    // A linear search by actor. A null actor matches nothing, since a controller's actor is held
    // by reference.
    CapsuleControllerImpl* ControllerOf(const Actor* actor) const
    {
        for (CapsuleControllerImpl* controller : m_Controllers)
            if (controller->getActor() == actor)
                return controller;
        return nullptr;
    }
    void Forget(CapsuleControllerImpl* controller) { std::erase(m_Controllers, controller); }
    Scene& GetScene() const { return m_Scene; }

    ~ControllerManagerImpl() override = default;

private:
    Physics& m_Physics;
    Scene& m_Scene;
    std::vector<CapsuleControllerImpl*> m_Controllers;
};

void CapsuleControllerImpl::release()
{
    // Leaves the manager's list first, so that ControllerOf can no longer find a controller whose
    // actor is going away.
    m_Manager.Forget(this);
    m_Actor.release();
    FreeKitObjectOf(this);
}

// Decides before the sweep which shapes can block. The capsule's own shape and triggers go first,
// then the static or dynamic flags, the controllers' filter and the caller's pre-filter are asked
// in turn. Without a controller filter, other controllers block like any other shape.
bool CapsuleControllerImpl::AcceptShape(const Shape& shape, void* data)
{
    const SweepContext& context = *static_cast<const SweepContext*>(data);
    const CapsuleControllerImpl& self = *context.self;
    if (&shape == &self.m_Shape || (shape.getFlags() & kShapeTrigger) != 0)
        return false;
    const Actor* actor = shape.getActor();
    const ControllerFilters& filters = *context.filters;
    // A shape without an actor counts as static. If the caller sets neither the static nor the
    // dynamic flag, nothing blocks the move.
    const bool dynamic = actor != nullptr && actor->isDynamic();
    if ((filters.filterFlags & (dynamic ? kQueryDynamic : kQueryStatic)) == 0)
        return false;
    // Another controller blocks only when the controllers' filter says so.
    if (CapsuleControllerImpl* other = self.m_Manager.ControllerOf(actor); other != nullptr && filters.controllerFilterCallback != nullptr &&
                                                                            !filters.controllerFilterCallback->filter(self, *other))
        return false;
    if ((filters.filterFlags & kQueryPrefilter) != 0 && filters.filterCallback != nullptr)
    {
        const FilterData none;
        if (filters.filterCallback->preFilter(filters.filterData != nullptr ? *filters.filterData : none, &shape, actor) != kQueryHitBlock)
            return false;
    }
    return true;
}

CapsuleControllerImpl::SweepHit CapsuleControllerImpl::Sweep(const Vec3& direction, float length, const ControllerFilters& filters) const
{
    SweepHit nearest;
    SweepContext context{this, &filters};
    std::vector<SceneQueryHit> hits;
    const Pose pose{kUpright, Vec3{float(m_Position.x), float(m_Position.y), float(m_Position.z)}};
    // Looks further than the move by the contact offset, so that an obstacle just past its end
    // still counts. With length 1 and offset 0.1, a wall at 1.05 is found and the capsule stops at
    // 0.95 instead of 0.05 from the wall.
    SweepScene(m_Manager.GetScene(), Geometry::Capsule(m_Desc.radius, m_Desc.height * 0.5f), pose, direction, length + m_Desc.contactOffset,
               &AcceptShape, &context, hits);
    for (const SceneQueryHit& hit : hits)
    {
        // A shape the capsule already overlaps does not hold it: the controller moves out.
        if (hit.distance <= 0.0f)
            continue;
        if (filters.filterCallback != nullptr && hit.shape != nullptr)
        {
            const FilterData none;
            // The callback may still drop a hit here, and the next nearest then takes its place;
            // this is why the loop goes through all the hits.
            if (filters.filterCallback->postFilter(filters.filterData != nullptr ? *filters.filterData : none, *hit.shape) != kQueryHitBlock)
                continue;
        }
        if (!nearest.hit || hit.distance < nearest.distance)
        {
            nearest.hit = true;
            nearest.distance = hit.distance;
            nearest.query = hit;
        }
    }
    return nearest;
}

CapsuleControllerImpl::SweepHit CapsuleControllerImpl::Advance(const Vec3& direction, float length, float minDistance,
                                                               const ControllerFilters& filters)
{
    SweepHit hit;
    // Also catches NaN. A move shorter than minDistance is dropped whole and looks to the caller
    // like one that met nothing; a move of exactly minDistance is made.
    if (!(length > 0.0f) || length < minDistance)
        return hit;
    hit = Sweep(direction, length, filters);
    // The lower bound keeps the capsule from being pushed backwards: a hit at 0.05 with an offset
    // of 0.1 gives -0.05, which becomes 0. The hit is still reported then.
    const float travel = hit.hit ? std::clamp(hit.distance - m_Desc.contactOffset, 0.0f, length) : length;
    m_Position.x += double(direction.x) * travel;
    m_Position.y += double(direction.y) * travel;
    m_Position.z += double(direction.z) * travel;
    if (hit.hit)
        Report(hit, direction, length);
    return hit;
}

void CapsuleControllerImpl::Report(const SweepHit& hit, const Vec3& direction, float length)
{
    // DeliverHits dereferences the shape without a test and relies on this one.
    if (hit.query.shape != nullptr)
        m_PendingHits.push_back(PendingHit{hit.query, direction, length});
}

void CapsuleControllerImpl::DeliverHits()
{
    ControllerHitReport* report = m_Desc.reportCallback;
    std::vector<PendingHit> hits;
    // Taking the list out first empties it even when there is no callback, and lets a callback
    // call move again without disturbing the loop below.
    hits.swap(m_PendingHits);
    if (report == nullptr)
        return;
    for (const PendingHit& hit : hits)
    {
        const ExtendedVec3 position{hit.query.position.x, hit.query.position.y, hit.query.position.z};
        if (CapsuleControllerImpl* other = m_Manager.ControllerOf(hit.query.shape->getActor()))
            report->onControllerHit(ControllersHit{this, other, position, hit.query.normal, hit.direction, hit.length});
        else
            report->onShapeHit(ControllerShapeHit{this, hit.query.shape, hit.query.shape->getActor(), position, hit.query.normal, hit.direction, hit.length});
    }
}

uint32_t CapsuleControllerImpl::move(const Vec3& displacement, float minDistance, float elapsedTime, const ControllerFilters& filters)
{
    // Only remembered for getLastElapsedTime; the displacement is already a distance and is not
    // scaled by it.
    m_LastElapsed = elapsedTime;
    const Vec3 up = m_Desc.upDirection;
    // Splits the displacement into a part along up and a level rest: (3, -2, 0) with up (0, 1, 0)
    // gives -2 and (3, 0, 0). The up direction must have unit length, or some of the vertical part
    // would stay in the side.
    const float vertical = Dot(displacement, up);
    const Vec3 side = Add(displacement, Scale(up, -vertical));
    const bool sideways = Length(side) > 0.0f;
    const ExtendedVec3 start = m_Position;
    bool steepGround = false;
    // The step is offered only to a move with a sideways part, so a controller that stands still
    // or just falls is not lifted first.
    uint32_t flags = RunPasses(side, vertical, sideways ? m_Desc.stepOffset : 0.0f, minDistance, filters, steepGround);
    // A step that ends on ground too steep to walk is not taken: the move is made again
    // without it, so the controller does not climb such slopes.
    if (steepGround && m_Desc.nonWalkableMode == 0 && sideways && m_Desc.stepOffset > 0.0f && m_Position.y > start.y + 1e-4)
    {
        // Position, pending hits and flags are all replaced, so nothing of the abandoned attempt
        // reaches the caller or the callback. The second result stands whatever ground it ends on.
        m_Position = start;
        m_PendingHits.clear();
        flags = RunPasses(side, vertical, 0.0f, minDistance, filters, steepGround);
    }
    // The actor is placed once, at the final position, and before the callbacks run, so they see
    // it where the move ended.
    PlaceActor();
    DeliverHits();
    return flags;
}

uint32_t CapsuleControllerImpl::RunPasses(Vec3 side, float vertical, float stepUp, float minDistance, const ControllerFilters& filters,
                                           bool& steepGround)
{
    const Vec3 up = m_Desc.upDirection;
    uint32_t flags = 0;
    // Up: the move's own rise and the step.
    const float rise = std::max(vertical, 0.0f) + stepUp;
    const double startHeight = m_Position.y;
    // The minimum distance and the up flag belong to the move's own rise. A small step is
    // therefore not dropped for being short, and a ceiling met only by the step does not set the
    // flag, though its hit is still kept for the report.
    if (Advance(up, rise, vertical > 0.0f ? minDistance : 0.0f, filters).hit && vertical > 0.0f)
        flags |= kControllerCollisionUp;
    const float raised = float(m_Position.y - startHeight);

    // Along: slide along what blocks; a slope too steep to walk counts as an upright wall.
    for (int i = 0; i < kMaxSlideIterations && Length(side) > 0.0f; ++i)
    {
        // The loop condition has already ruled out zero, so the division below is sound.
        const float length = Length(side);
        const Vec3 direction = Scale(side, 1.0f / length);
        const ExtendedVec3 before = m_Position;
        const SweepHit hit = Advance(direction, length, minDistance, filters);
        // Either the whole length was travelled or it was below minDistance; both end the sliding.
        if (!hit.hit)
            break;
        Vec3 normal = hit.query.normal;
        // The limit is compared with the cosine of the slope's angle: ground tilted by 30 degrees
        // gives about 0.87 and passes a limit of 0.71, while a wall gives 0.
        if (Dot(normal, up) < m_Desc.slopeLimit)
        {
            flags |= kControllerCollisionSides;
            normal = Add(normal, Scale(up, -Dot(normal, up)));
            const float normalLength = Length(normal);
            // A surface facing straight down, such as a flat ceiling, has no level part left to
            // slide along, and normalising it would divide by almost nothing.
            if (!(normalLength > 1e-6f))
                break;
            normal = Scale(normal, 1.0f / normalLength);
        }
        const Vec3 moved{float(m_Position.x - before.x), float(m_Position.y - before.y), float(m_Position.z - before.z)};
        // What is left of the length, without the part that runs into the surface. If 0.4 of a
        // length of 1 along (0.8, 0, 0.6) was made, (0.48, 0, 0.36) remains, and a wall with
        // normal (-1, 0, 0) leaves (0, 0, 0.36).
        Vec3 rest = Scale(direction, std::max(length - Length(moved), 0.0f));
        rest = Add(rest, Scale(normal, -Dot(rest, normal)));
        // Sliding on a walkable slope can tilt the rest upwards; this levels it again, so the next
        // pass stays sideways.
        side = Add(rest, Scale(up, -Dot(rest, up)));
    }

    // Down: back by what the step raised, and the move's own fall.
    const float fall = raised + std::max(-vertical, 0.0f);
    const SweepHit ground = Advance(Scale(up, -1.0f), fall, vertical < 0.0f ? minDistance : 0.0f, filters);
    // Meeting no ground at all is not steep, so a move that ends in the air keeps its step.
    steepGround = ground.hit && Dot(ground.query.normal, up) < m_Desc.slopeLimit;
    if (ground.hit && Dot(ground.query.normal, up) > 0.0f)
        flags |= kControllerCollisionDown;
    return flags;
}

Controller* ControllerManagerImpl::createController(const CapsuleControllerDesc& desc)
{
    if (!desc.isValid())
        return nullptr;
    const Pose pose{kUpright, Vec3{float(desc.position.x), float(desc.position.y), float(desc.position.z)}};
    RigidDynamic* actor = m_Physics.createRigidDynamic(pose);
    if (actor == nullptr)
        return nullptr;
    // A local copy of the pointer, because createShape takes the address of a list of materials,
    // here with one entry.
    Material* material = desc.material;
    Shape* shape = m_Physics.createShape(Geometry::Capsule(desc.radius, desc.height * 0.5f), &material, 1, true,
                                         kShapeSimulation | kShapeSceneQuery);
    if (shape == nullptr)
    {
        actor->release();
        return nullptr;
    }
    actor->attachShape(*shape);
    // Set before the actor enters the scene, so the simulation never has it as a body that gravity
    // could pull.
    actor->setRigidBodyFlag(kBodyKinematic, true);
    if (!m_Scene.addActor(*actor))
    {
        actor->release();
        return nullptr;
    }
    CapsuleControllerImpl* controller = MakeKitObject<CapsuleControllerImpl>(*this, desc, *actor, *shape);
    if (controller == nullptr)
    {
        // Without a controller nobody would own the actor, which is already in the scene at this
        // point.
        actor->release();
        return nullptr;
    }
    // Listed last, so the manager never holds a controller that is only partly set up.
    m_Controllers.push_back(controller);
    return controller;
}
} // namespace

bool CapsuleControllerDesc::isValid() const
{
    // NaN in a compared number fails its test and is refused. The step may not exceed the
    // capsule's full height, caps included: with height 1.2 and radius 0.4 the most is 2.0. The
    // position is not looked at here.
    return shapeType <= 1 && scaleCoeff >= 0.0f && volumeGrowth >= 1.0f && density >= 0.0f && slopeLimit >= 0.0f && stepOffset >= 0.0f &&
           contactOffset > 0.0f && material != nullptr && radius > 0.0f && height > 0.0f && stepOffset <= height + 2.0f * radius;
}

ControllerManager* CreateControllerManager(Physics& physics, Scene& scene)
{
    // Null when the allocation fails. The manager keeps references to both arguments, so they must
    // outlive it.
    return MakeKitObject<ControllerManagerImpl>(physics, scene);
}
} // namespace PhysicsKit
