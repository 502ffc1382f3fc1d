// The kit's small vehicle library (see PhysicsKitVehicle.h).

#include "Platform/PhysicsKit/PhysicsKitVehicle.h"

#include <algorithm>
#include <cmath>

namespace PhysicsKit
{
namespace
{
Vec3 VehicleAdd(const Vec3& a, const Vec3& b)
{
    return Vec3{a.x + b.x, a.y + b.y, a.z + b.z};
}
Vec3 VehicleSub(const Vec3& a, const Vec3& b)
{
    return Vec3{a.x - b.x, a.y - b.y, a.z - b.z};
}
Vec3 VehicleScale(const Vec3& a, float s)
{
    return Vec3{a.x * s, a.y * s, a.z * s};
}
float VehicleDot(const Vec3& a, const Vec3& b)
{
    return a.x * b.x + a.y * b.y + a.z * b.z;
}
Vec3 VehicleCross(const Vec3& a, const Vec3& b)
{
    return Vec3{a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
Vec3 VehicleNormalized(const Vec3& a)
{
    // Near-zero vectors give a default Vec3 instead of a division by almost nothing, so callers
    // need no check of their own.
    const float length = std::sqrt(VehicleDot(a, a));
    return length > 1e-9f ? VehicleScale(a, 1.0f / length) : Vec3{};
}
// Rotates v by q without building a matrix: t is twice u cross v, and the result is v + w t + u
// cross t. This holds only for a unit quaternion.
Vec3 VehicleRotate(const Quat& q, const Vec3& v)
{
    const Vec3 u{q.x, q.y, q.z};
    const Vec3 t = VehicleScale(VehicleCross(u, v), 2.0f);
    return VehicleAdd(VehicleAdd(v, VehicleScale(t, q.w)), VehicleCross(u, t));
}
// Hamilton product, so the rotation of b is applied first and that of a second. Swapping the
// arguments gives a different orientation.
Quat VehicleMultiply(const Quat& a, const Quat& b)
{
    return Quat{a.w * b.x + a.x * b.w + a.y * b.z - a.z * b.y, a.w * b.y - a.x * b.z + a.y * b.w + a.z * b.x,
                a.w * b.z + a.x * b.y - a.y * b.x + a.z * b.w, a.w * b.w - a.x * b.x - a.y * b.y - a.z * b.z};
}

// The centre-of-mass frame of the actor in the world.
Pose VehicleMassFrame(const RigidDynamic& actor)
{
    const Pose body = actor.getGlobalPose();
    const Pose mass = actor.getCMassLocalPose();
    // The mass pose is relative to the actor, so its offset has to be turned by the body's
    // rotation before it is added to the body's position.
    return Pose{VehicleMultiply(body.q, mass.q), VehicleAdd(body.p, VehicleRotate(body.q, mass.p))};
}

// Carries the caller's filter and one wheel's filter data through the untyped data pointer of the
// raycast. It only borrows ray, so the wheel must outlive the query.
struct VehicleRayFilterContext
{
    WheelRayPreFilter preFilter = nullptr;
    const FilterData* ray = nullptr;
};

// Shapes without the scene query flag are rejected before the caller's filter sees them. With a
// null preFilter the remaining shapes are accepted. The data pointer must be a
// VehicleRayFilterContext.
bool VehicleRayShapeFilter(const Shape& shape, void* data)
{
    const VehicleRayFilterContext& context = *static_cast<const VehicleRayFilterContext*>(data);
    if ((shape.getFlags() & kShapeSceneQuery) == 0)
        return false;
    return context.preFilter == nullptr || context.preFilter(*context.ray, shape.getQueryFilterData(), shape);
}

// The suspension ray of a wheel: from a radius above the wheel at full compression down
// through the full travel and a radius below it.
void VehicleSuspensionLine(const Pose& frame, const VehicleWheel& wheel, Vec3& start, Vec3& direction, float& length)
{
    const Vec3 up = VehicleScale(wheel.travelDirection, -1.0f);
    // With maxCompression 0.1, maxDroop 0.2 and radius 0.3, the ray starts 0.4 above centreOffset
    // and is 0.9 long, so it ends 0.5 below: the droop plus one radius. VehicleUpdateOne relies on
    // this layout when it turns a hit distance into travel, so the two must change together.
    const Vec3 local = VehicleAdd(wheel.centreOffset, VehicleScale(up, wheel.suspension.maxCompression + wheel.wheel.radius));
    start = VehicleAdd(frame.p, VehicleRotate(frame.q, local));
    direction = VehicleNormalized(VehicleRotate(frame.q, wheel.travelDirection));
    length = wheel.suspension.maxCompression + wheel.suspension.maxDroop + 2.0f * wheel.wheel.radius;
}
} // namespace

Vehicle::Vehicle(uint32_t wheelCount) : m_Wheels(std::min(wheelCount, kMaxVehicleWheels)) {}

// Copies the setup of a wheel, not its running state: spin, angle, previous jounce and the last
// ray hit stay as they are in the target, and so does tireShaderData. Neither index is checked, so
// both must be in range.
void Vehicle::copyWheelSimulationData(const Vehicle& from, uint32_t fromIndex, uint32_t toIndex)
{
    const VehicleWheel& source = from.m_Wheels[fromIndex];
    VehicleWheel& target = m_Wheels[toIndex];
    target.suspension = source.suspension;
    target.wheel = source.wheel;
    target.tire = source.tire;
    target.travelDirection = source.travelDirection;
    target.centreOffset = source.centreOffset;
    target.tireForcePoint = source.tireForcePoint;
    target.suspensionForcePoint = source.suspensionForcePoint;
    target.rayFilter = source.rayFilter;
    target.shapeMapping = source.shapeMapping;
    target.disabled = source.disabled;
}

void Vehicle::setSubStepCount(float thresholdSpeed, uint32_t below, uint32_t above)
{
    m_SubStepThreshold = thresholdSpeed;
    // At least one sub-step is kept because VehicleUpdateOne divides the time step by this count.
    m_SubStepsBelow = std::max(below, 1u);
    m_SubStepsAbove = std::max(above, 1u);
}

void Vehicle::setToRestState()
{
    for (VehicleWheel& wheel : m_Wheels)
    {
        wheel.rotationSpeed = 0.0f;
        wheel.rotationAngle = 0.0f;
        // Forgetting the last jounce makes the next contact start with zero suspension speed,
        // rather than a damper kick from a stale position. With rayHit cleared, the wheel counts
        // as airborne until the next raycast.
        wheel.hadJounce = false;
        wheel.rayHit = false;
    }
}

// Shares totalMass among the points so that their combined centre matches the given centre across
// gravity. For points at -1 and 3 on the first axis, centre 0 and mass 400, the result is 300 and
// 100. A centre outside the points can yield negative masses. The masses array needs room for
// count values.
void ComputeSprungMasses(uint32_t count, const Vec3* points, const Vec3& centre, float totalMass, uint32_t gravityAxis, float* masses)
{
    if (count == 0)
        return;
    // The two axes across gravity.
    const uint32_t a = gravityAxis == 0 ? 1u : 0u;
    // Gravity axis 0 gives the pair 1 and 2, axis 1 gives 0 and 2, and axis 2 gives 0 and 1.
    const uint32_t b = gravityAxis == 2 ? 1u : 2u;
    auto axis = [](const Vec3& v, uint32_t i) { return i == 0 ? v.x : (i == 1 ? v.y : v.z); };
    // Rows: sum m = M, sum m (p_a - c_a) = 0, sum m (p_b - c_b) = 0. Minimum-norm answer
    // m = Aᵀ (A Aᵀ)⁻¹ r, with rows dropped that the points cannot balance.
    std::vector<double> rows[3];
    for (int r = 0; r < 3; ++r)
        rows[r].resize(count);
    for (uint32_t i = 0; i < count; ++i)
    {
        rows[0][i] = 1.0;
        rows[1][i] = axis(points[i], a) - axis(centre, a);
        rows[2][i] = axis(points[i], b) - axis(centre, b);
    }
    const double rhs[3] = {totalMass, 0.0, 0.0};
    // Tries all three conditions first, then drops the balance along b, then the one along a. With
    // only the total left, g is just count and each point gets totalMass / count, which is also
    // how a single off-centre point receives the whole mass.
    for (int used = 3; used >= 1; --used)
    {
        double g[3][3] = {};
        for (int r = 0; r < used; ++r)
            for (int s = 0; s < used; ++s)
                for (uint32_t i = 0; i < count; ++i)
                    g[r][s] += rows[r][i] * rows[s][i];
        // Solve g y = rhs by Gauss elimination with pivoting.
        double m[3][4] = {};
        for (int r = 0; r < used; ++r)
        {
            for (int s = 0; s < used; ++s)
                m[r][s] = g[r][s];
            m[r][3] = rhs[r];
        }
        bool singular = false;
        for (int c = 0; c < used && !singular; ++c)
        {
            int pivot = c;
            for (int r = c + 1; r < used; ++r)
                if (std::fabs(m[r][c]) > std::fabs(m[pivot][c]))
                    pivot = r;
            // The limit scales with g[0][0], which equals count. A pivot this small means the
            // remaining conditions depend on each other, as when the points lie on one line, and
            // dividing by it would blow up the masses.
            if (std::fabs(m[pivot][c]) < 1e-9 * std::max(1.0, std::fabs(g[0][0])))
            {
                singular = true;
                break;
            }
            for (int s = 0; s < 4; ++s)
                std::swap(m[c][s], m[pivot][s]);
            // Clears the column above the pivot as well as below it, so no back substitution is
            // needed and each unknown is simply m[r][3] / m[r][r].
            for (int r = 0; r < used; ++r)
            {
                if (r == c)
                    continue;
                const double f = m[r][c] / m[c][c];
                for (int s = 0; s < 4; ++s)
                    m[r][s] -= f * m[c][s];
            }
        }
        if (singular)
            continue;
        // Maps the solved multipliers back through the transposed rows. In the two-point example
        // they are 250 and -50, giving 250 + 50 = 300 and 250 - 150 = 100.
        for (uint32_t i = 0; i < count; ++i)
        {
            double value = 0.0;
            for (int r = 0; r < used; ++r)
                value += rows[r][i] * (m[r][3] / m[r][r]);
            masses[i] = static_cast<float>(value);
        }
        return;
    }
    for (uint32_t i = 0; i < count; ++i)
        masses[i] = totalMass / static_cast<float>(count);
}

// Stores the nearest ground hit on each wheel for VehicleUpdates to read, so it should run first
// in a step. Returns the number of rays cast. The capacity is shared by all vehicles in array
// order.
uint32_t VehicleSuspensionRaycasts(Scene& scene, Vehicle* const* vehicles, uint32_t vehicleCount, WheelRayPreFilter preFilter, uint32_t rayCapacity)
{
    uint32_t cast = 0;
    std::vector<SceneQueryHit> hits;
    for (uint32_t v = 0; v < vehicleCount; ++v)
    {
        Vehicle& vehicle = *vehicles[v];
        RigidDynamic* actor = vehicle.getActor();
        for (uint32_t w = 0; w < vehicle.getNbWheels(); ++w)
        {
            VehicleWheel& wheel = vehicle.wheel(w);
            // Cleared before the skip below, so a wheel that gets no ray reads as airborne instead
            // of keeping an old hit.
            wheel.rayHit = false;
            wheel.rayHitShape = nullptr;
            // Disabled wheels and vehicles without an actor do not use up capacity.
            if (wheel.disabled || actor == nullptr || cast >= rayCapacity)
                continue;
            ++cast;
            Vec3 start;
            Vec3 direction;
            float length = 0.0f;
            VehicleSuspensionLine(VehicleMassFrame(*actor), wheel, start, direction, length);
            VehicleRayFilterContext context{preFilter, &wheel.rayFilter};
            hits.clear();
            RaycastScene(scene, start, direction, length, &VehicleRayShapeFilter, &context, hits);
            for (const SceneQueryHit& hit : hits)
            {
                // No order of the hits is assumed; the nearest wins and a tie keeps the earlier
                // one. The rayHit test must come first because rayHitDistance still holds the
                // previous query's value.
                if (!wheel.rayHit || hit.distance < wheel.rayHitDistance)
                {
                    wheel.rayHit = true;
                    wheel.rayHitDistance = hit.distance;
                    wheel.rayHitShape = hit.shape;
                    wheel.rayHitPoint = hit.position;
                    wheel.rayHitNormal = hit.normal;
                }
            }
        }
    }
    return cast;
}

namespace
{
// Turns the stored ray hits into suspension and tire forces, sums them over the wheels and applies
// them to the actor once. If results is given, it must hold one entry per wheel.
void VehicleUpdateOne(float timeStep, const Vec3& gravity, Vehicle& vehicle, WheelQueryResult* results)
{
    RigidDynamic* actor = vehicle.getActor();
    if (actor == nullptr)
        return;
    const Pose frame = VehicleMassFrame(*actor);
    const float g = std::sqrt(VehicleDot(gravity, gravity));
    const Vec3 forward = VehicleRotate(frame.q, Vec3{0.0f, 0.0f, 1.0f});
    // The absolute value makes reversing choose sub-steps just as driving forward does.
    const float speed = std::fabs(VehicleDot(actor->getLinearVelocity(), forward));
    const uint32_t subSteps = speed < vehicle.getSubStepThreshold() ? vehicle.getSubStepsBelow() : vehicle.getSubStepsAbove();
    const float dt = timeStep / static_cast<float>(subSteps);
    Vec3 totalForce;
    Vec3 totalTorque;
    for (uint32_t w = 0; w < vehicle.getNbWheels(); ++w)
    {
        VehicleWheel& wheel = vehicle.wheel(w);
        WheelQueryResult* result = results != nullptr ? &results[w] : nullptr;
        if (result != nullptr)
        {
            // Each wheel's result first gets airborne values, with the wheel hanging at full
            // droop. Disabled and airborne wheels leave the loop with these, and a wheel in
            // contact overwrites them at the end.
            VehicleSuspensionLine(frame, wheel, result->suspensionLineStart, result->suspensionLineDirection, result->suspensionLineLength);
            result->isInAir = true;
            result->tireContactActor = nullptr;
            result->tireContactShape = nullptr;
            result->suspensionJounce = 0.0f;
            result->suspensionSpringForce = 0.0f;
            result->localPose = Pose{Quat{}, VehicleAdd(wheel.centreOffset, VehicleScale(wheel.travelDirection, wheel.suspension.maxDroop))};
        }
        if (wheel.disabled)
            continue;
        const float radius = wheel.wheel.radius;
        // Travel below full compression where the ground meets the wheel.
        const float travel = wheel.rayHit ? wheel.rayHitDistance - 2.0f * radius : 0.0f;
        const float range = wheel.suspension.maxCompression + wheel.suspension.maxDroop;
        // The ray starts a radius above the fully compressed wheel, whose bottom is a radius below
        // its centre, hence the two radii taken off the hit distance. With the lengths 0.1, 0.2
        // and 0.3 from above, a hit at 0.65 means travel 0.05 out of a range of 0.3.
        if (!wheel.rayHit || travel > range)
        {
            wheel.hadJounce = false;
            // The floor at zero stops strong damping over a long step from reversing the spin.
            wheel.rotationSpeed *= std::max(0.0f, 1.0f - wheel.wheel.dampingRate * timeStep / std::max(wheel.wheel.moi, 1e-6f));
            wheel.rotationAngle += wheel.rotationSpeed * timeStep;
            continue;
        }
        // Zero is the rest position and positive is compressed: travel 0.05 with maxCompression
        // 0.1 gives jounce 0.05. A hit closer than two radii is held at maxCompression.
        const float jounce = std::clamp(wheel.suspension.maxCompression - travel, -wheel.suspension.maxDroop, wheel.suspension.maxCompression);
        // The first step of contact has no earlier jounce to compare with, so the damper adds
        // nothing then.
        const float jounceSpeed = wheel.hadJounce && timeStep > 0.0f ? (jounce - wheel.previousJounce) / timeStep : 0.0f;
        wheel.previousJounce = jounce;
        wheel.hadJounce = true;
        // The sprungMass term carries the static load at zero jounce. With mass 300, g 10,
        // strength 30000 and jounce 0.05 at rest, the force is 3000 + 1500 = 4500. The floor at
        // zero keeps a drooping spring from pulling the body down.
        const float springForce = std::max(
            0.0f, wheel.suspension.sprungMass * g + wheel.suspension.springStrength * jounce + wheel.suspension.springDamperRate * jounceSpeed);
        const Vec3 normal = VehicleNormalized(wheel.rayHitNormal);
        // Removes the part of forward along the normal, so tire forces lie in the contact plane on
        // slopes.
        Vec3 longitudinal = VehicleNormalized(VehicleSub(forward, VehicleScale(normal, VehicleDot(forward, normal))));
        const Vec3 lateral = VehicleNormalized(VehicleCross(normal, longitudinal));
        const Vec3 forcePoint = VehicleAdd(frame.p, VehicleRotate(frame.q, wheel.tireForcePoint));
        const Vec3 offset = VehicleSub(forcePoint, frame.p);
        // The velocity at the tire point includes the body's turning, so a yawing vehicle has
        // different slip at each wheel.
        const Vec3 pointVelocity = VehicleAdd(actor->getLinearVelocity(), VehicleCross(actor->getAngularVelocity(), offset));
        const float longitudinalSpeed = VehicleDot(pointVelocity, longitudinal);
        const float lateralSpeed = VehicleDot(pointVelocity, lateral);
        // Keeps slip finite near standstill. With a minimum of 4, a tread speed of 2.5 and a
        // ground speed of 0.5, the slip is 0.5 rather than 4.
        const float denominator = std::max(std::fabs(longitudinalSpeed), vehicle.minLongitudinalSlipDenominator);
        float longitudinalForce = 0.0f;
        float lateralForce = 0.0f;
        float longitudinalSlip = 0.0f;
        float lateralSlip = 0.0f;
        // Only the wheel's spin is advanced in sub-steps; body speeds and spring force stay fixed.
        // The body receives the tire forces of the last sub-step, not their sum or average.
        for (uint32_t s = 0; s < subSteps; ++s)
        {
            longitudinalSlip = (wheel.rotationSpeed * radius - longitudinalSpeed) / denominator;
            lateralSlip = std::atan2(lateralSpeed, denominator);
            TireForceOutput output;
            if (vehicle.tireForceFunction != nullptr)
                vehicle.tireForceFunction(TireForceInput{wheel.tireShaderData, 1.0f, longitudinalSlip, lateralSlip, radius, springForce}, output);
            longitudinalForce = output.longitudinalForce;
            lateralForce = output.lateralForce;
            const float moi = std::max(wheel.wheel.moi, 1e-6f);
            wheel.rotationSpeed += (output.wheelTorque - wheel.wheel.dampingRate * wheel.rotationSpeed) / moi * dt;
            wheel.rotationAngle += wheel.rotationSpeed * dt;
        }
        const Vec3 force = VehicleAdd(VehicleAdd(VehicleScale(normal, springForce), VehicleScale(longitudinal, longitudinalForce)),
                                      VehicleScale(lateral, lateralForce));
        totalForce = VehicleAdd(totalForce, force);
        // The offset runs from the centre of mass, so this torque pairs with a force applied at
        // that centre.
        totalTorque = VehicleAdd(totalTorque, VehicleCross(offset, force));
        if (result != nullptr)
        {
            result->isInAir = false;
            result->tireContactShape = wheel.rayHitShape;
            result->tireContactActor = wheel.rayHitShape != nullptr ? wheel.rayHitShape->getActor() : nullptr;
            result->tireSurfaceType = 0;
            result->tireContactPoint = wheel.rayHitPoint;
            result->tireContactNormal = normal;
            result->tireFriction = 1.0f;
            result->suspensionJounce = jounce;
            result->suspensionSpringForce = springForce;
            result->tireLongitudinalDirection = longitudinal;
            result->tireLateralDirection = lateral;
            result->longitudinalSlip = longitudinalSlip;
            result->lateralSlip = lateralSlip;
            // Positive jounce moves the wheel against travelDirection, up towards the body.
            result->localPose = Pose{Quat{}, VehicleAdd(wheel.centreOffset, VehicleScale(wheel.travelDirection, -jounce))};
        }
    }
    // Applied after the loop, so all wheels worked from the same body velocity. Nothing is applied
    // when both sums are zero, as when the whole vehicle is airborne.
    if (VehicleDot(totalForce, totalForce) > 0.0f || VehicleDot(totalTorque, totalTorque) > 0.0f)
    {
        actor->addForce(totalForce, kForce, true);
        actor->addTorque(totalTorque, kForce, true);
    }
}
} // namespace

// Both results and its single entries may be null, but the vehicle pointers may not. Call it once
// per time step, since suspension speed is the change in jounce since the previous call divided by
// timeStep.
void VehicleUpdates(float timeStep, const Vec3& gravity, Vehicle* const* vehicles, uint32_t vehicleCount, WheelQueryResult* const* results)
{
    for (uint32_t v = 0; v < vehicleCount; ++v)
        VehicleUpdateOne(timeStep, gravity, *vehicles[v], results != nullptr ? results[v] : nullptr);
}
} // namespace PhysicsKit
