// The particle system's 2D queries: where moving particles (circles swept over one step)
// hit the scene's colliders, with the forces they give dynamic bodies, and which particle
// segments touch a list of colliders.

#include <algorithm>
#include <cfloat>
#include <cmath>

#include <box2d/b2_chain_shape.h>
#include <box2d/b2_circle_shape.h>
#include <box2d/b2_collision.h>
#include <box2d/b2_edge_shape.h>
#include <box2d/b2_fixture.h>
#include <box2d/b2_polygon_shape.h>
#include <box2d/b2_time_of_impact.h>
#include <box2d/b2_world.h>

#include "Modules/Physics2D/Public/Collider2D.h"
#include "Modules/Physics2D/Public/Physics2DSettings.h"
#include "Modules/Physics2D/Public/PhysicsManager2D.h"
#include "Modules/Physics2D/Public/Rigidbody2D.h"
#include "Runtime/BaseClasses/GameObject.h"

namespace
{
// Added to the largest radius when the box of all motion is built, so that even motionless
// particles of radius 0 query with a box that has some area.
constexpr float kParticleBoxMargin = 0.00001f;
// The comparison is strict: a particle of exactly this radius is not swept. Its radius and
// position still count towards the query box.
constexpr float kSmallestParticleRadius = 0.0001f;
// For motions up to this length the reported direction is the zero vector, which avoids dividing
// by a length near 0.
constexpr float kShortestParticleMotion = 0.00001f;
constexpr float kParticlePi = 3.14159265f;

// A broad-phase proxy that may stop particles, with the slots of the current batch whose
// boxes overlap its box.
struct ParticleCandidate2D
{
    // This is the broad phase's enlarged box, not the tight bounds of the shape, so an overlap
    // only means that the exact sweep is worth running.
    b2AABB box;
    b2Fixture* fixture;
    // A chain shape has one proxy per edge, so the same fixture can be in the list several times
    // with different child indices.
    int32 childIndex;
    // Rewritten for each batch before the sweeps read it, so the values hold for one batch only.
    bool slots[4];
};

// Visitor for the broad phase's Query: it turns each accepted proxy into a candidate. It holds
// references only, so the broad phase, settings and list must outlive it.
class ParticleCandidateQuery2D
{
public:
    ParticleCandidateQuery2D(const b2BroadPhase& broadPhase, const ParticleCollisionSettings2D& settings, dynamic_array<ParticleCandidate2D>& candidates)
        : m_BroadPhase(broadPhase), m_Settings(settings), m_Candidates(candidates)
    {
    }
    // Called by the broad phase for every proxy whose box overlaps the query box.
    bool QueryCallback(int32 proxyId)
    {
        const b2FixtureProxy* proxy = static_cast<const b2FixtureProxy*>(m_BroadPhase.GetUserData(proxyId));
        b2Fixture* fixture = proxy->fixture;
        const Collider2D* collider = reinterpret_cast<const Collider2D*>(FixtureUserPointer(*fixture));
        if (fixture->IsSensor() || collider == nullptr)
            return true;
        // Only dynamic bodies can be switched off here; fixtures of static and kinematic bodies go
        // on to the layer test.
        if (fixture->GetBody()->GetType() == b2_dynamicBody && !m_Settings.collidesWithDynamic)
            return true;
        // The range test comes first because shifting a 32-bit value by 32 or more is undefined.
        // Layer 5, for example, is kept when the mask has bit 0x20.
        const uint32_t layer = collider->GetGameObject()->GetLayer();
        if (layer >= 32 || (uint32_t(m_Settings.layerMask) & (1u << layer)) == 0)
            return true;
        m_Candidates.push_back({m_BroadPhase.GetFatAABB(proxyId), fixture, proxy->childIndex, {false, false, false, false}});
        // Returning false ends the query. As the candidate is added before the comparison, a limit
        // of 16 stops right after the 16th, and a limit of 0 would still let one in, so the caller
        // must refuse it. Which candidates make the list depends on the order of visits, not on
        // distance.
        return int32_t(m_Candidates.size()) < m_Settings.maxCandidateShapes;
    }

private:
    const b2BroadPhase& m_BroadPhase;
    const ParticleCollisionSettings2D& m_Settings;
    dynamic_array<ParticleCandidate2D>& m_Candidates;
};

// The manifold of a circle of the radius at the position against one child of a shape
// held at its body's transform, the shape first: the normal points from it to the circle.
bool EvaluateParticleManifold(const b2Fixture& fixture, int32 childIndex, const b2Vec2& position, float radius, b2WorldManifold& world)
{
    b2CircleShape circle;
    circle.m_radius = radius;
    // The circle shape's own centre stays at its default of (0, 0), so the transform's position
    // alone places it.
    b2Transform circleTransform(position, b2Rot(0));
    const b2Transform& shapeTransform = fixture.GetBody()->GetTransform();
    const b2Shape* shape = fixture.GetShape();
    b2Manifold manifold;
    // Shape types without a case below leave the manifold untouched, and this 0 is what turns them
    // into "no contact".
    manifold.pointCount = 0;
    switch (shape->GetType())
    {
        case b2Shape::e_circle:
            b2CollideCircles(&manifold, static_cast<const b2CircleShape*>(shape), shapeTransform, &circle, circleTransform);
            break;
        case b2Shape::e_polygon:
            b2CollidePolygonAndCircle(&manifold, static_cast<const b2PolygonShape*>(shape), shapeTransform, &circle, circleTransform);
            break;
        case b2Shape::e_edge:
            b2CollideEdgeAndCircle(&manifold, static_cast<const b2EdgeShape*>(shape), shapeTransform, &circle, circleTransform);
            break;
        case b2Shape::e_chain:
        {
            // The collide function takes a single edge, so the chain's child is unpacked into a
            // local edge that lives just long enough for the call.
            b2EdgeShape edge;
            static_cast<const b2ChainShape*>(shape)->GetChildEdge(&edge, childIndex);
            b2CollideEdgeAndCircle(&manifold, &edge, shapeTransform, &circle, circleTransform);
            break;
        }
        default:
            break;
    }
    // On false the world manifold has not been written, so callers may read it only after true.
    if (manifold.pointCount == 0)
        return false;
    // Both radii enter the result, so separations are measured between the rounded surfaces and
    // are negative when these overlap.
    world.Initialize(&manifold, shapeTransform, shape->m_radius, circleTransform, radius);
    return true;
}

// Sweeps one particle along its step against the candidates flagged for its slot and keeps the
// earliest contact. It appends at most one collision and one force record, so the slot flags must
// already have been set for this very batch.
void CollideParticleSlot(const ParticleSweepBatch2D& batch, int slot, const dynamic_array<ParticleCandidate2D>& candidates, float stepLength,
                         const ParticleCollisionSettings2D& settings, dynamic_array<ParticleCollision2D>& collisions,
                         dynamic_array<ParticleForceRecord2D>& forces)
{
    const float radius = batch.radius[slot];
    const b2Vec2 start(batch.startX[slot], batch.startY[slot]);
    const b2Vec2 end(batch.endX[slot], batch.endY[slot]);
    b2CircleShape circle;
    circle.m_radius = radius;
    b2TOIInput input;
    input.proxyA.Set(&circle, 0);
    input.sweepA.localCenter.SetZero();
    // The sweep runs from start at time 0 to end at time 1, with the angle fixed since turning a
    // circle changes nothing. Times are therefore fractions of the motion: 0.4 on the way from x =
    // 0 to 10 is x = 4.
    input.sweepA.c0 = start;
    input.sweepA.c = end;
    input.sweepA.a0 = input.sweepA.a = 0;
    input.sweepA.alpha0 = 0;
    input.tMax = 1.0f;

    const ParticleCandidate2D* best = nullptr;
    // Starting at 1 and comparing with <= lets a contact at the very end of the motion count.
    float bestTime = 1.0f;
    for (const ParticleCandidate2D& candidate : candidates)
    {
        if (!candidate.slots[slot])
            continue;
        input.proxyB.Set(candidate.fixture->GetShape(), candidate.childIndex);
        const b2Transform& still = candidate.fixture->GetBody()->GetTransform();
        // A sweep moves a body's centre of mass. With the local centre at 0 and both ends at the
        // body's origin, it reproduces the body's transform exactly and keeps the shape still, so
        // the body's own velocity plays no part.
        input.sweepB.localCenter.SetZero();
        input.sweepB.c0 = input.sweepB.c = still.p;
        input.sweepB.a0 = input.sweepB.a = still.q.GetAngle();
        input.sweepB.alpha0 = 0;
        b2TOIOutput output;
        b2TimeOfImpact(&output, &input);
        // On equal times the later candidate wins.
        if ((output.state == b2TOIOutput::e_overlapped || output.state == b2TOIOutput::e_touching) && output.t <= bestTime)
        {
            best = &candidate;
            bestTime = output.t;
        }
    }
    if (best == nullptr)
        return;

    const b2Vec2 motion = end - start;
    // A particle that already overlaps a shape at its start gets time 0, so its impact is the
    // start position.
    const b2Vec2 impact = start + bestTime * motion;
    b2Vec2 pushed = impact;
    b2Vec2 normal(0, 0);
    b2WorldManifold manifold;
    // The time of impact is found with the shapes slightly overlapping, so there is normally a
    // contact point here. If there is none, the hit is still recorded, with a zero normal and the
    // impact left as it was.
    if (EvaluateParticleManifold(*best->fixture, best->childIndex, impact, radius, manifold))
    {
        normal = manifold.normal;
        const float separation = manifold.separations[0];
        if (separation < 1.1920929e-6f)
        {
            const Physics2DSolverTuning& tuning = GetPhysics2DSolverTuning();
            // The first 0.005 of overlap is tolerated, as in the solver's position correction.
            // With a positive scale, a separation of -0.015 leaves -0.01 to be scaled, while
            // -0.004 would give a positive value and is clamped to no correction.
            const float correction = std::clamp((separation + 0.005f) * tuning.baumgarteScale, -tuning.maxLinearCorrection, 0.0f);
            // The correction is never positive and the normal points from the shape to the circle,
            // so the subtraction moves the circle out of the shape.
            pushed = impact - correction * normal;
        }
    }
    const Collider2D* collider = reinterpret_cast<const Collider2D*>(FixtureUserPointer(*best->fixture));
    Rigidbody2D* rigidbody = collider->GetAttachedRigidbody(false);
    ParticleCollision2D& record = collisions.emplace_back();
    record.particleIndex = batch.index[slot];
    // The queries ignore depth: the start's z is passed through to both the start and the impact.
    record.start = Vector3f(start.x, start.y, batch.startZ[slot]);
    const float length = motion.Length();
    record.direction = length > kShortestParticleMotion ? Vector3f(motion.x / length, motion.y / length, 0) : Vector3f(0, 0, 0);
    record.normal = Vector3f(normal.x, normal.y, 0);
    record.impact = Vector3f(pushed.x, pushed.y, batch.startZ[slot]);
    record.colliderID = collider->GetInstanceID();
    // Without a rigidbody both IDs are the collider's, so equal IDs tell a reader that no body was
    // attached.
    record.rigidbodyID = rigidbody != nullptr ? rigidbody->GetInstanceID() : collider->GetInstanceID();

    // The collision is already recorded at this point; only the force is skipped. The negated
    // comparison also turns away a NaN force.
    if (rigidbody == nullptr || rigidbody->m_BodyType != kRigidbodyDynamic || !(settings.colliderForce > 0))
        return;
    // A step length of 0 gives no velocity and so no direction; a force record is then still
    // added, but its force is zero.
    const b2Vec2 velocity = stepLength > 0 ? (1.0f / stepLength) * motion : b2Vec2(0, 0);
    const float speed = velocity.Length();
    const b2Vec2 unit = speed > 0 ? (1.0f / speed) * velocity : b2Vec2(0, 0);
    float force = settings.colliderForce;
    // The factor is 1 head on, 0.5 at 60 degrees from the normal, and 0 when the particle grazes
    // or leaves the surface. A zero normal also gives 0.
    if (settings.multiplyForceByAngle)
        force *= std::max(-b2Dot(unit, normal), 0.0f);
    if (settings.multiplyForceBySpeed)
        force *= speed;
    // Scales by the circle's area: a radius of 0.5 gives about 0.785.
    if (settings.multiplyForceBySize)
        force *= kParticlePi * radius * radius;
    ParticleForceRecord2D& pushRecord = forces.emplace_back();
    pushRecord.force = Vector3f(unit.x * force, unit.y * force, 0);
    // Starts from the uncorrected impact and goes one radius against the normal, which lands on
    // the touched surface: (4, 0) with normal (-1, 0) and radius 0.5 gives (4.5, 0).
    pushRecord.point = Vector3f(impact.x - radius * normal.x, impact.y - radius * normal.y, 0);
    // Nothing is applied to the body here. The record holds a plain pointer, so it must be used
    // while the rigidbody exists.
    pushRecord.body = rigidbody;
}

// Bounds of one slot's motion. Taking the minimum and maximum per axis makes it right for motion
// in either direction.
b2AABB SlotBox(const ParticleSweepBatch2D& batch, int slot, float widen)
{
    b2AABB box;
    box.lowerBound = b2Vec2(std::min(batch.startX[slot], batch.endX[slot]) - widen, std::min(batch.startY[slot], batch.endY[slot]) - widen);
    box.upperBound = b2Vec2(std::max(batch.startX[slot], batch.endX[slot]) + widen, std::max(batch.startY[slot], batch.endY[slot]) + widen);
    return box;
}
} // namespace

// Works from coarse to fine: one broad-phase query for all batches, then a box test per slot and
// candidate, then the exact sweep. Results are appended, and the output arrays are not cleared
// first.
void PhysicsManager2D::FindParticleCollisions(int32_t sceneHandle, const float* stepData, const ParticleSweepBatch2D* batches, size_t batchCount,
                                              int32_t particleCount, const ParticleCollisionSettings2D& settings,
                                              dynamic_array<ParticleCollision2D>& collisions, dynamic_array<ParticleForceRecord2D>& forces)
{
    PhysicsScene2DData* scene = GetPhysicsScene(sceneHandle);
    if (scene == nullptr || scene->IsWorldEmpty() || settings.maxCandidateShapes <= 0 || batches == nullptr || batchCount == 0)
        return;
    const float stepLength = stepData != nullptr ? stepData[0] : 0.0f;

    // The box of all motion, widened by the largest radius.
    float largest = 0;
    b2AABB motion;
    // The box starts inside out, so the first slot combined into it replaces both bounds.
    motion.lowerBound = b2Vec2(FLT_MAX, FLT_MAX);
    motion.upperBound = b2Vec2(-FLT_MAX, -FLT_MAX);
    for (size_t b = 0; b < batchCount; ++b)
        for (int slot = 0; slot < 4; ++slot)
        {
            // Padding slots are included as well, so their positions widen the query like those of
            // real particles.
            const b2AABB box = SlotBox(batches[b], slot, 0);
            motion.Combine(box);
            largest = std::max(largest, batches[b].radius[slot]);
        }
    const b2Vec2 widen(largest + kParticleBoxMargin, largest + kParticleBoxMargin);
    motion.lowerBound -= widen;
    motion.upperBound += widen;
    // A single infinite coordinate in any slot makes the box invalid and ends the query for all
    // batches.
    if (!motion.IsValid())
        return;

    dynamic_array<ParticleCandidate2D> candidates(kMemTempAlloc);
    const b2BroadPhase& broadPhase = scene->GetWorld()->GetContactManager().m_broadPhase;
    ParticleCandidateQuery2D query(broadPhase, settings, candidates);
    broadPhase.Query(&query, motion);
    if (candidates.empty())
        return;

    for (size_t b = 0; b < batchCount; ++b)
    {
        const ParticleSweepBatch2D& batch = batches[b];
        float batchLargest = 0;
        // All four slots are widened by the batch's largest radius. For the smaller ones this can
        // only let extra candidates through, which the sweep then rejects.
        for (int slot = 0; slot < 4; ++slot)
            batchLargest = std::max(batchLargest, batch.radius[slot]);
        bool anyOverlap[4] = {false, false, false, false};
        bool batchOverlaps = false;
        for (int slot = 0; slot < 4; ++slot)
        {
            const b2AABB box = SlotBox(batch, slot, batchLargest);
            for (ParticleCandidate2D& candidate : candidates)
            {
                // Written for false as well as true, because the candidates still carry the flags
                // of the previous batch.
                candidate.slots[slot] = b2TestOverlap(box, candidate.box);
                anyOverlap[slot] = anyOverlap[slot] || candidate.slots[slot];
            }
            batchOverlaps = batchOverlaps || anyOverlap[slot];
        }
        if (!batchOverlaps)
            continue;
        // Slots whose index is not below the particle count are padding and must not produce
        // records.
        for (int slot = 0; slot < 4; ++slot)
            if (batch.index[slot] < particleCount && anyOverlap[slot] && batch.radius[slot] > kSmallestParticleRadius)
                CollideParticleSlot(batch, slot, candidates, stepLength, settings, collisions, forces);
    }
}

// Tests each particle's centre line; radii are not considered. Slots are only ever set to 1, never
// reset, so the caller clears them beforehand, and marks add up over several calls.
void PhysicsManager2D::TestParticleTriggers(ParticleTriggerBatch2D* batches, size_t batchCount, Collider2D* const* colliders, size_t colliderCount)
{
    if (batches == nullptr || colliders == nullptr)
        return;
    for (size_t b = 0; b < batchCount; ++b)
    {
        ParticleTriggerBatch2D& batch = batches[b];
        for (int slot = 0; slot < 4; ++slot)
        {
            const b2Vec2 start(batch.startX[slot], batch.startY[slot]);
            b2RayCastInput ray;
            ray.p1 = start;
            ray.p2 = b2Vec2(batch.endX[slot], batch.endY[slot]);
            ray.maxFraction = 1.0f;
            // A particle that did not move has no ray to cast and is judged by the point test
            // alone.
            const bool hasLength = (ray.p2 - ray.p1).LengthSquared() > 0;
            for (size_t c = 0; c < colliderCount; ++c)
            {
                const Collider2D* collider = colliders[c];
                if (collider == nullptr || collider->m_IsTrigger)
                    continue;
                bool touches = false;
                for (b2Fixture* fixture : collider->GetFixtures())
                {
                    b2RayCastOutput output;
                    // The point test is needed beside the ray because Box2D's ray casts do not
                    // report a solid shape that contains the ray's start.
                    touches = fixture->TestPoint(start) ||
                              (hasLength && fixture->GetShape()->RayCast(&output, ray, fixture->GetBody()->GetTransform(), 0));
                    if (touches)
                        break;
                }
                if (touches)
                {
                    batch.touches[slot] = 1;
                    // One touching collider settles the slot, so the remaining ones are not
                    // tested.
                    break;
                }
            }
        }
    }
}
