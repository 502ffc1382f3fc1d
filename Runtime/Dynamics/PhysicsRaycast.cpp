/*
 * Answers world queries against the kit's scenes: the closest collider's game object along a ray,
 * and batches of particles that travel as spheres, packed four lanes to a group. Both batch calls
 * narrow in steps: one box around the whole batch limits the colliders, each survivor's pose and
 * bounds are worked out once, and then each lane runs a cheap box test before an exact sphere
 * sweep. The collision batch only records collisions and forces; bodies are pushed when the caller
 * hands those force records to ApplyCollisionForces. The query object keeps no state between
 * calls.
 */
#include "Runtime/Dynamics/PhysicsRaycast.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Dynamics/Collider.h"
#include "Runtime/Dynamics/PhysicsKitConversions.h"
#include "Runtime/Dynamics/PhysicsManager.h"
#include "Runtime/Dynamics/PhysicsQuery.h"
#include "Runtime/Dynamics/PhysicsScene.h"
#include "Runtime/Dynamics/Rigidbody.h"
#include "Runtime/Geometry/Ray.h"
#include "Runtime/Interfaces/ModuleInterfaces.h"
#include "Runtime/Misc/PlayerLoop.h"

namespace
{
// One collider shape a batch may hit, with its world pose and bounds worked out once so that every
// lane can reuse them. The pointers are borrowed and only need to live as long as the batch call.
struct ParticleCandidate
{
    PhysicsKit::Shape* shape = nullptr;
    Collider* collider = nullptr;
    PhysicsKit::Pose pose;
    Vector3f minimum{0, 0, 0};
    Vector3f maximum{0, 0, 0};
};

struct LaneBox
{
    Vector3f minimum;
    Vector3f maximum;
};

// The comparisons are inclusive, so boxes that share just a face count as touching, and a NaN
// coordinate makes the answer false.
bool BoxesTouch(const Vector3f& minA, const Vector3f& maxA, const Vector3f& minB, const Vector3f& maxB)
{
    return minA.x <= maxB.x && maxA.x >= minB.x && minA.y <= maxB.y && maxA.y >= minB.y && minA.z <= maxB.z && maxA.z >= minB.z;
}

Vector3f LaneStart(const ParticleCollisionGroup& group, int lane)
{
    return Vector3f(group.startX[lane], group.startY[lane], group.startZ[lane]);
}
Vector3f LaneEnd(const ParticleCollisionGroup& group, int lane)
{
    return Vector3f(group.endX[lane], group.endY[lane], group.endZ[lane]);
}

// Bounds of the sphere over its whole path, with a hair of slack against rounding. A lane from y =
// 1 to y = -1 with radius 0.1 spans about -1.1 to 1.1; a particle at rest gets the box of its
// sphere.
LaneBox SweptBox(const ParticleCollisionGroup& group, int lane)
{
    const Vector3f start = LaneStart(group, lane), end = LaneEnd(group, lane);
    const float grow = group.radius[lane] + 1e-5f;
    return LaneBox{Vector3f(std::min(start.x, end.x) - grow, std::min(start.y, end.y) - grow, std::min(start.z, end.z) - grow),
                   Vector3f(std::max(start.x, end.x) + grow, std::max(start.y, end.y) + grow, std::max(start.z, end.z) + grow)};
}

// The box around every lane of the groups (all four lanes, or those below the count).
LaneBox BatchBox(const ParticleCollisionGroup* groups, size_t groupCount, int32_t particleCount, bool allLanes)
{
    // Starts inside out, so the first lane taken replaces both corners. If no lane is taken the
    // minimum stays above the maximum, which CollideParticleBatch uses to detect an empty batch.
    LaneBox box{Vector3f(INFINITY, INFINITY, INFINITY), Vector3f(-INFINITY, -INFINITY, -INFINITY)};
    for (size_t g = 0; g < groupCount; ++g)
        for (int lane = 0; lane < 4; ++lane)
        {
            // Lanes that pad out the last group carry an index at or past the count. They must not
            // widen the box, as their positions mean nothing.
            if (!allLanes && groups[g].index[lane] >= particleCount)
                continue;
            const LaneBox laneBox = SweptBox(groups[g], lane);
            box.minimum = Vector3f(std::min(box.minimum.x, laneBox.minimum.x), std::min(box.minimum.y, laneBox.minimum.y), std::min(box.minimum.z, laneBox.minimum.z));
            box.maximum = Vector3f(std::max(box.maximum.x, laneBox.maximum.x), std::max(box.maximum.y, laneBox.maximum.y), std::max(box.maximum.z, laneBox.maximum.z));
        }
    return box;
}

// Chains the shape's local pose onto its actor's: the local offset is turned by the actor's
// rotation before the actor's position is added. With the actor at (5, 0, 0) turned half a circle
// about y, a local offset of (1, 0, 0) lands at (4, 0, 0). The shape must be attached, since its
// actor is dereferenced.
PhysicsKit::Pose ShapeWorldPose(const PhysicsKit::Shape& shape)
{
    const PhysicsKit::Pose actor = shape.getActor()->getGlobalPose();
    const PhysicsKit::Pose local = shape.getLocalPose();
    const Quaternionf rotation = FromKit(actor.q);
    return PhysicsKit::Pose{ToKit(rotation * FromKit(local.q)), ToKit(FromKit(actor.p) + RotateVectorByQuat(rotation, FromKit(local.p)))};
}

// Returns false when the kit gives no bounds for the geometry. The candidate is then only partly
// filled and must be dropped, as both callers do.
bool FillCandidate(PhysicsKit::Shape& shape, ParticleCandidate& candidate)
{
    candidate.shape = &shape;
    candidate.collider = static_cast<Collider*>(shape.userData);
    candidate.pose = ShapeWorldPose(shape);
    PhysicsKit::Vec3 minimum, maximum;
    if (!PhysicsKit::ComputeWorldBounds(shape.getGeometry(), candidate.pose, minimum, maximum))
        return false;
    candidate.minimum = FromKit(minimum) - Vector3f(1e-5f, 1e-5f, 1e-5f);
    candidate.maximum = FromKit(maximum) + Vector3f(1e-5f, 1e-5f, 1e-5f);
    return true;
}

// Handed to the overlap as an untyped pointer and read back in AcceptParticleCandidate, so it has
// to outlive that call.
struct CandidateFilter
{
    int32_t layerMask;
    bool hitTriggers;
    bool includeDynamic;
};

bool AcceptParticleCandidate(const PhysicsKit::Shape& shape, void* data)
{
    const CandidateFilter& filter = *static_cast<const CandidateFilter*>(data);
    const Collider* collider = static_cast<const Collider*>(shape.userData);
    if (collider == nullptr)
        return false;
    // The low five bits of word0 hold the layer, which keeps the shift within 0 to 31. Layer 8,
    // for example, tests bit 0x100 of the mask.
    const uint32_t layer = shape.getQueryFilterData().word0 & 0x1F;
    if ((uint32_t(filter.layerMask) & (1u << layer)) == 0)
        return false;
    if ((shape.getFlags() & PhysicsKit::kShapeTrigger) != 0 && !filter.hitTriggers)
        return false;
    const PhysicsKit::Actor* actor = shape.getActor();
    // Shapes on static actors pass whatever the flag says; those on dynamic ones need
    // includeDynamic.
    return filter.includeDynamic || actor == nullptr || !actor->isDynamic();
}

class PhysicsRaycast final : public IRaycast
{
public:
    GameObject* RaycastClosest(const GameObject& sceneOf, const Ray& ray, float distance, uint32_t layerMask) override
    {
        PhysicsManager* manager = GetPhysicsManagerPtr();
        PhysicsScene* scene = GetPhysicsSceneOf(sceneOf);
        PhysicsQueryHit hit;
        if (manager == nullptr || scene == nullptr ||
            !manager->GetPhysicsQuery().Raycast(scene->handle, ray, distance, hit, int32_t(layerMask), kQueryTriggerUseGlobal))
            return nullptr;
        // The hit names its collider by instance ID, so the object is looked up and its type
        // checked before the cast.
        Object* collider = Object::IDToPointer(hit.colliderInstanceID);
        if (collider == nullptr || !collider->Is<Collider>())
            return nullptr;
        // A collider of a body answers for the body's game object.
        Rigidbody* body = static_cast<Collider*>(collider)->GetAttachedRigidbody();
        return body != nullptr ? body->GetGameObject() : static_cast<Collider*>(collider)->GetGameObject();
    }

    // Appends to collisions and forces without clearing them, so a caller that reuses the arrays
    // must empty them first. The groups array must hold the particle count divided by four,
    // rounded up.
    void CollideParticleBatch(int32_t sceneHandle, const float* stepRecord, const ParticleCollisionGroup* groups, int32_t particleCount,
                              const ParticleCollisionParameters& parameters, dynamic_array<ParticleCollisionRecord>& collisions,
                              dynamic_array<ParticleForceRecord3D>& forces) override
    {
        PhysicsScene* scene = GetPhysicsScene(sceneHandle);
        const PhysicsManager* manager = GetPhysicsManagerPtr();
        if (scene == nullptr || scene->kitScene == nullptr || groups == nullptr || particleCount <= 0)
            return;
        // Rounds up to whole groups: 4 particles need one group, 5 need two.
        const size_t groupCount = (size_t(particleCount) + 3) / 4;
        const LaneBox batch = BatchBox(groups, groupCount, particleCount, false);
        if (!(batch.minimum.x <= batch.maximum.x))
            return;
        // Candidates: one box overlap for the whole batch; height fields go last.
        CandidateFilter filter{parameters.layerMask, manager != nullptr && manager->m_QueriesHitTriggers, parameters.includeDynamic};
        // The overlap wants a centre and half extents rather than corners: y from -1.1 to 1.1
        // becomes centre 0 and half extent 1.1.
        const Vector3f centre = (batch.minimum + batch.maximum) * 0.5f;
        const Vector3f half = (batch.maximum - batch.minimum) * 0.5f;
        std::vector<PhysicsKit::Shape*> shapes;
        PhysicsKit::OverlapScene(*scene->kitScene, PhysicsKit::Geometry::Box(ToKit(half)), PhysicsKit::Pose{PhysicsKit::Quat{}, ToKit(centre)},
                                 &AcceptParticleCandidate, &filter, shapes);
        // With height fields at the back, the cut below drops them first. The partition is stable,
        // so the other shapes keep the overlap's order, and that order decides ties between
        // equally near hits in CollideLane.
        std::stable_partition(shapes.begin(), shapes.end(),
                              [](const PhysicsKit::Shape* shape) { return shape->getGeometry().kind != PhysicsKit::Geometry::kHeightField; });
        // A negative limit means no limit, while zero leaves no candidates at all.
        if (parameters.maxCandidates >= 0 && shapes.size() > size_t(parameters.maxCandidates))
            shapes.resize(size_t(parameters.maxCandidates));
        std::vector<ParticleCandidate> candidates;
        for (PhysicsKit::Shape* shape : shapes)
            if (ParticleCandidate candidate; FillCandidate(*shape, candidate))
                candidates.push_back(candidate);
        // Only the first float of the record is used, as the time step. Without a record the step
        // is zero, and CollideLane then works out a zero velocity.
        const float step = stepRecord != nullptr ? stepRecord[0] : 0.0f;
        for (size_t g = 0; g < groupCount; ++g)
            for (int lane = 0; lane < 4; ++lane)
            {
                const ParticleCollisionGroup& group = groups[g];
                if (group.index[lane] >= particleCount)
                    continue;
                CollideLane(group, lane, candidates, step, parameters, collisions, forces);
            }
    }

    // The records hold plain body pointers, so the bodies must stay alive between the batch and
    // this call. A body without an actor is passed over.
    void ApplyCollisionForces(const dynamic_array<ParticleForceRecord3D>& forces) override
    {
        for (const ParticleForceRecord3D& record : forces)
            if (record.body != nullptr && record.body->GetActor() != nullptr)
                PhysicsKit::AddForceAtPosition(*record.body->GetActor(), ToKit(record.force), ToKit(record.point), PhysicsKit::kForce);
    }

    // Sets each lane's result to 1 if its sphere touches any of the given colliders along its
    // path, else 0. No layer or trigger filter applies, because the caller has chosen the
    // colliders. Results are written only for groups whose box meets a candidate; after an early
    // return, or for a skipped group, they keep the values the caller put there.
    void OverlapParticleBatch(ParticleTriggerGroup* groups, int32_t groupCount, Collider* const* colliders, int32_t colliderCount) override
    {
        if (groups == nullptr || groupCount <= 0 || colliders == nullptr || colliderCount <= 0)
            return;
        // BatchBox walks a plain array of lane groups, while here each group sits beside its
        // results, so the lanes are copied out first.
        std::vector<ParticleCollisionGroup> lanes(static_cast<size_t>(groupCount));
        for (int32_t g = 0; g < groupCount; ++g)
            lanes[size_t(g)] = groups[g].lanes;
        // With allLanes set the particle count is ignored: all four lanes of every group count,
        // whatever their index.
        const LaneBox batch = BatchBox(lanes.data(), lanes.size(), 0, true);
        std::vector<ParticleCandidate> candidates;
        for (int32_t i = 0; i < colliderCount; ++i)
        {
            Collider* collider = colliders[i];
            GameObject* gameObject = collider != nullptr ? collider->GetGameObject() : nullptr;
            // The actor is checked because ShapeWorldPose dereferences it.
            if (gameObject == nullptr || !gameObject->IsActiveInHierarchy() || collider->GetShape() == nullptr || collider->GetShape()->getActor() == nullptr)
                continue;
            ParticleCandidate candidate;
            if (FillCandidate(*collider->GetShape(), candidate) && BoxesTouch(candidate.minimum, candidate.maximum, batch.minimum, batch.maximum))
                candidates.push_back(candidate);
        }
        for (int32_t g = 0; g < groupCount; ++g)
        {
            ParticleTriggerGroup& group = groups[g];
            LaneBox groupBox = SweptBox(group.lanes, 0);
            for (int lane = 1; lane < 4; ++lane)
            {
                const LaneBox box = SweptBox(group.lanes, lane);
                groupBox.minimum = Vector3f(std::min(groupBox.minimum.x, box.minimum.x), std::min(groupBox.minimum.y, box.minimum.y), std::min(groupBox.minimum.z, box.minimum.z));
                groupBox.maximum = Vector3f(std::max(groupBox.maximum.x, box.maximum.x), std::max(groupBox.maximum.y, box.maximum.y), std::max(groupBox.maximum.z, box.maximum.z));
            }
            if (std::none_of(candidates.begin(), candidates.end(),
                             [&](const ParticleCandidate& c) { return BoxesTouch(c.minimum, c.maximum, groupBox.minimum, groupBox.maximum); }))
                continue;
            for (int lane = 0; lane < 4; ++lane)
            {
                const Vector3f start = LaneStart(group.lanes, lane);
                const Vector3f delta = LaneEnd(group.lanes, lane) - start;
                const float length = Magnitude(delta);
                // A particle at rest has no direction, so any unit vector will do: with a length
                // of zero the sweep only tests the sphere where it stands.
                const Vector3f unit = length > 1e-6f ? delta / length : Vector3f(0, 1, 0);
                const LaneBox box = SweptBox(group.lanes, lane);
                group.result[lane] = 0;
                for (const ParticleCandidate& candidate : candidates)
                {
                    PhysicsKit::SceneQueryHit hit;
                    if (BoxesTouch(candidate.minimum, candidate.maximum, box.minimum, box.maximum) &&
                        PhysicsKit::SweepSphereShape(*candidate.shape, candidate.pose, ToKit(start), group.lanes.radius[lane], ToKit(unit), length, hit))
                    {
                        group.result[lane] = 1;
                        // One touch settles the lane, so neither the order of the colliders nor
                        // the distance matters.
                        break;
                    }
                }
            }
        }
    }

private:
    // Finds the nearest hit of one lane, appends at most one collision record for it, and adds a
    // force record if the collider belongs to a body that can be pushed.
    static void CollideLane(const ParticleCollisionGroup& group, int lane, const std::vector<ParticleCandidate>& candidates, float step,
                            const ParticleCollisionParameters& parameters, dynamic_array<ParticleCollisionRecord>& collisions,
                            dynamic_array<ParticleForceRecord3D>& forces)
    {
        const Vector3f start = LaneStart(group, lane);
        const Vector3f delta = LaneEnd(group, lane) - start;
        const float length = Magnitude(delta);
        const Vector3f unit = length > 1e-6f ? delta / length : Vector3f(0, 0, 0);
        const LaneBox box = SweptBox(group, lane);
        const float r = group.radius[lane];
        // The sphere is swept a little smaller and that much further, and the margin is taken off
        // the hit distance again. With radius 0.1 the margin is 0.0151: falling from y = 1 onto a
        // floor at 0, the 0.0849 sphere hits after 0.9151, so d is 0.9 and the centre stops at y =
        // 0.1, one full radius above the floor.
        const float margin = 0.151f * r;
        bool found = false;
        float best = INFINITY;
        ParticleCollisionRecord record;
        const Collider* bestCollider = nullptr;
        for (const ParticleCandidate& candidate : candidates)
        {
            if (!BoxesTouch(candidate.minimum, candidate.maximum, box.minimum, box.maximum))
                continue;
            PhysicsKit::SceneQueryHit hit;
            if (!PhysicsKit::SweepSphereShape(*candidate.shape, candidate.pose, ToKit(start), std::max(r - margin, 1e-6f), ToKit(unit), length + margin, hit))
                continue;
            Vector3f normal = FromKit(hit.normal);
            // Without a usable normal from the kit, the direction from the start to the hit
            // position stands in, or +z when the two nearly coincide.
            if (!std::isfinite(normal.x) || !std::isfinite(normal.y) || !std::isfinite(normal.z))
            {
                const Vector3f towards = FromKit(hit.position) - start;
                const float towardsLength = Magnitude(towards);
                normal = towardsLength > 1e-5f ? towards / towardsLength : Vector3f(0, 0, 1);
            }
            const float d = hit.distance - margin;
            const Collider* collider = candidate.collider;
            // The strict comparison keeps the earlier of two equal hits and also rejects a NaN
            // distance. Trigger colliders are skipped here even when the overlap let them through.
            if (!(d < best) || collider == nullptr || (collider->SupportsTrigger() && collider->GetIsTrigger()))
                continue;
            // A sphere that starts just touching gives no collision at all.
            if (hit.distance == 0.0f)
                return;
            const Rigidbody* body = collider->GetAttachedRigidbody();
            record.particleIndex = group.index[lane];
            record.origin = start;
            record.direction = unit;
            record.colliderInstanceID = collider->GetInstanceID();
            // A collider without a body reports its own ID in both fields.
            record.bodyInstanceID = body != nullptr ? body->GetInstanceID() : collider->GetInstanceID();
            found = true;
            best = d;
            bestCollider = collider;
            if (hit.distance > 0.0f)
            {
                record.normal = normal;
                record.point = start + unit * d;
                // A later candidate may still be nearer, so the search goes on.
                continue;
            }
            // Starting inside: the way out gives the point, and the normal faces the particle.
            record.point = start - normal * d;
            // Here d is negative, so the point moves along the hit normal. If the sweep reports
            // -0.2849 for a 0.1 sphere 0.2 below a face, d is -0.3 and the centre ends 0.1 outside
            // it. The search stops at this candidate.
            record.normal = -normal;
            break;
        }
        if (!found)
            return;
        collisions.push_back(record);
        Rigidbody* body = bestCollider->GetAttachedRigidbody();
        // The collision is already recorded at this point; these conditions hold back only the
        // force.
        if (!IsPlayModeActiveThisFrame() || body == nullptr || body->GetIsKinematic() || !(parameters.colliderForce > 0.0f))
            return;
        const Vector3f velocity = step > 0.0f ? delta / step : Vector3f(0, 0, 0);
        const float speed = Magnitude(velocity);
        const Vector3f u = speed > 0.0f ? velocity / speed : Vector3f(0, 0, 0);
        float force = parameters.colliderForce;
        // Scales by the cosine between the path and the surface: 1 for a head-on hit, about 0.71
        // at 45 degrees, and 0 when the particle grazes or moves away.
        if (parameters.multiplyByAngle)
            force *= std::max(0.0f, -Dot(u, record.normal));
        if (parameters.multiplyBySpeed)
            force *= speed;
        // The factor is 4/3 pi, so the force grows with the sphere's volume; a radius of 0.5 gives
        // about 0.52.
        if (parameters.multiplyBySize)
            force *= 4.1887903f * r * r * r;
        // The push follows the particle's path, not the surface normal.
        forces.push_back(ParticleForceRecord3D{u * force, record.point, body});
    }
};

PhysicsRaycast s_PhysicsRaycast;
} // namespace

IRaycast& GetPhysicsRaycastObject()
{
    return s_PhysicsRaycast;
}
