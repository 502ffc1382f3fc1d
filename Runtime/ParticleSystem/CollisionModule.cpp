/*
 * Bounces particles off planes in two passes, one that finds contacts and one that changes the
 * particles. PreparePlanes turns the referenced transforms into planes in simulation space;
 * UpdatePlanes then runs FindPlaneHits over a particle range and hands the list of hits to
 * ApplyHits, which rewrites position, velocity and age and reports to the sub-emitters and the
 * event list. Since the search only reads the particles, contacts are all found before the first
 * one moves. ApplyHits also accepts cached hits, whose contact point it works out again.
 * TransferFields moves the settings to and from a record and converts older ones.
 */
#include "Runtime/ParticleSystem/CollisionModule.h"

#include <algorithm>
#include <cmath>

#include "Runtime/Math/Quaternion.h"
#include "Runtime/ParticleSystem/CollisionVoxelCache.h"
#include "Runtime/ParticleSystem/CurveForms.h"
#include "Runtime/ParticleSystem/ParticleModuleTransferHelpers.h"
#include "Runtime/ParticleSystem/ParticleSystemParticles.h"
#include "Runtime/Serialization/FieldTransfer.h"
#include "Runtime/Transform/Transform.h"

namespace
{
constexpr float kPlaneEpsilon = 0.00001f;

// The plane's normal made unit length with its distance scaled alike; a null normal
// gives the plane y = 0.
void NormalizePlane(Vector3f& normal, float& distance)
{
    float inverseLength = 0.0f;
    const Vector3f unit = NormalizeRobust(normal, inverseLength, kPlaneEpsilon);
    if (unit.x == 0.0f && unit.y == 0.0f && unit.z == 0.0f)
    {
        normal = Vector3f(0.0f, 1.0f, 0.0f);
        distance = 0.0f;
        return;
    }
    normal = unit;
    // Scaling both parts keeps the same set of points: normal (0, 2, 0) with distance -4 becomes
    // (0, 1, 0) with -2, and both mean y = 2.
    distance *= inverseLength;
}

Vector3f ArrayVector(const ParticleFloatArray (&arrays)[3], size_t i)
{
    return Vector3f(arrays[0][i], arrays[1][i], arrays[2][i]);
}

void SetArrayVector(ParticleFloatArray (&arrays)[3], size_t i, const Vector3f& v)
{
    for (int axis = 0; axis < 3; ++axis)
        arrays[axis][i] = v[axis];
}

// The particle's size for its collision radius: the current size when kept, the largest
// of three with 3D sizes.
float CollisionSizeOf(const ParticleSystemParticles& particles, size_t i)
{
    const ParticleFloatArray (&sizes)[3] = particles.Has(ParticleSystemParticles::kCurrentSize) ? particles.size : particles.startSize;
    float size = sizes[0][i];
    if (particles.Uses3DSize())
        size = std::max(size, std::max(sizes[1][i], sizes[2][i]));
    return size;
}

// ApplyHits inverts this formula when it stores a velocity, so the two must change together.
Vector3f TotalVelocity(const ParticleSystemParticles& particles, size_t i)
{
    Vector3f v = ArrayVector(particles.velocity, i) + ArrayVector(particles.animatedVelocity, i);
    if (particles.Has(ParticleSystemParticles::kSpeedMultiplier))
        v = v * particles.speedMultiplier[i];
    return v;
}

// The curve at normalized time 0 with the lane's random factor.
float ValueAtStart(const MinMaxCurve& curve, float r)
{
    return curve.Evaluate(0.0f, r);
}
} // namespace

CollisionModule::CollisionModule(MemLabelId label)
    : ParticleSystemModule(false), m_Dampen(label), m_Bounce(label), m_EnergyLossOnCollision(label)
{
    // Every lane starts at the seed-0 state.
    random.SetSameSeed(0);
    Reset();
}

// Defined here because the header only forward declares CollisionVoxelCache, and destroying the
// unique_ptr needs the complete type.
CollisionModule::~CollisionModule() = default;

// Restores the settings to the values the header's initializers give. The plane references, the
// random state and the voxel cache are left as they are.
void CollisionModule::Reset()
{
    enabled = false;
    type = kTypePlanes;
    collisionMode = kMode3D;
    colliderForce = 0.0f;
    multiplyColliderForceByCollisionAngle = true;
    multiplyColliderForceByParticleSpeed = false;
    multiplyColliderForceByParticleSize = false;
    m_Dampen.Reset(kMMCScalar, 0.0f);
    m_Bounce.Reset(kMMCScalar, 1.0f);
    m_EnergyLossOnCollision.Reset(kMMCScalar, 0.0f);
    minKillSpeed = 0.0f;
    maxKillSpeed = 10000.0f;
    radiusScale = 1.0f;
    collidesWithDynamic = true;
    maxCollisionShapes = 256;
    interiorCollisions = false;
    collidesWith = 0xFFFFFFFFu;
    quality = kQualityHigh;
    voxelSize = 0.5f;
    collisionMessages = false;
}

// The order of the calls is the order of the fields in the record. The type and mode are clamped
// as soon as they arrive, because the conversion at the end tests them: a stored type of 5 counts
// there as kTypeWorld.
template<typename Fields>
void CollisionModule::TransferFields(Fields& fields)
{
    using namespace particle_transfer;
    fields.Version(3);
    TransferEnabled(fields, *this);
    fields.Basic("type", type);
    type = ClampInt(type, 0, 1);
    fields.Basic("collisionMode", collisionMode);
    collisionMode = ClampInt(collisionMode, 0, 1);
    TransferNonNegativeFloat(fields, "colliderForce", colliderForce);
    fields.Basic("multiplyColliderForceByParticleSize", multiplyColliderForceByParticleSize);
    fields.Basic("multiplyColliderForceByParticleSpeed", multiplyColliderForceByParticleSpeed);
    fields.Basic("multiplyColliderForceByCollisionAngle", multiplyColliderForceByCollisionAngle);
    fields.Align();
    // One name per slot. Raising kMaxPlanes without adding names would leave null pointers at the
    // end of this array.
    static const char* const kPlaneNames[kMaxPlanes] = {"plane0", "plane1", "plane2", "plane3", "plane4", "plane5"};
    for (int k = 0; k < kMaxPlanes; ++k)
        fields.Reference(kPlaneNames[k], planes[k], "Transform");
    TransferMinMaxValue(fields, "m_Dampen", m_Dampen);
    ClampCurveUnit(m_Dampen);
    TransferMinMaxValue(fields, "m_Bounce", m_Bounce);
    ClampCurveDouble(m_Bounce);
    TransferMinMaxValue(fields, "m_EnergyLossOnCollision", m_EnergyLossOnCollision);
    ClampCurveUnit(m_EnergyLossOnCollision);
    TransferNonNegativeFloat(fields, "minKillSpeed", minKillSpeed);
    TransferNonNegativeFloat(fields, "maxKillSpeed", maxKillSpeed);
    TransferMinimumFloat(fields, "radiusScale", radiusScale);
    TransferLayerMask(fields, "collidesWith", collidesWith);
    TransferNonNegativeInt(fields, "maxCollisionShapes", maxCollisionShapes);
    TransferIntZeroToTwo(fields, "quality", quality);
    TransferMinimumFloat(fields, "voxelSize", voxelSize);
    fields.Basic("collisionMessages", collisionMessages);
    fields.Basic("collidesWithDynamic", collidesWithDynamic);
    fields.Basic("interiorCollisions", interiorCollisions);
    fields.Align();

    // Conversion exists only for the transfer that knows the stored version, and it comes after
    // the regular fields so that its values win. The checks are cumulative: a version 1 record
    // passes both.
    if constexpr (Fields::kChecked)
    {
        CheckedReadTransfer& transfer = fields.GetTransfer();
        if (transfer.IsStoredVersionAtMost(1))
        {
            // The old constants become the curves' scalars, unclamped.
            MinMaxCurve* curves[3] = {&m_Dampen, &m_Bounce, &m_EnergyLossOnCollision};
            const char* names[3] = {"dampen", "bounce", "energyLossOnCollision"};
            for (int k = 0; k < 3; ++k)
            {
                float value = curves[k]->scalar;
                transfer.TransferBasic(value, names[k], "float");
                curves[k]->scalar = value;
                // The scalar was written directly, past Reset, so the curve's optimized form has
                // to be rebuilt from it.
                curves[k]->BuildOptimizedCurves();
            }
        }
        if (transfer.IsStoredVersionAtMost(2) && type == kTypeWorld && collisionMode == kMode3D)
            radiusScale = 0.01f;
    }
}

void CollisionModule::PreparePlanes(dynamic_array<CollisionPlane>& out, bool worldSpace, const Matrix4x4f& worldToLocal) const
{
    out.clear();
    if (type != kTypePlanes)
        return;
    // Slots without a live transform are skipped, so the output is packed but keeps slot order,
    // which decides the plane that wins in FindPlaneHits.
    for (const PPtr<Transform>& reference : planes)
    {
        Transform* transform = reference.Get();
        if (transform == nullptr)
            continue;
        CollisionPlane plane;
        plane.normal = RotateVectorByQuat(transform->GetRotation(), Vector3f(0.0f, 1.0f, 0.0f));
        plane.distance = -Dot(plane.normal, transform->GetPosition());
        NormalizePlane(plane.normal, plane.distance);
        plane.instanceID = transform->GetInstanceID();
        if (!worldSpace)
        {
            // normal * -distance is the plane's point nearest the origin. The point and the normal
            // are transformed separately and the distance is derived again from both: y = 2 under
            // a matrix that moves down by 1 gives the point (0, 1, 0) and distance -1.
            const Vector3f point = worldToLocal.MultiplyPoint3(plane.normal * -plane.distance);
            Vector3f normal = worldToLocal.MultiplyVector3(plane.normal);
            const float length = std::sqrt(Dot(normal, normal));
            normal = length > kPlaneEpsilon ? normal / length : Vector3f(0.0f, 0.0f, 1.0f);
            plane.normal = normal;
            plane.distance = -Dot(normal, point);
            NormalizePlane(plane.normal, plane.distance);
        }
        out.push_back(plane);
    }
}

void CollisionModule::FindPlaneHits(const CollisionPlane* planeList, size_t planeCount, const ParticleSystemParticles& particles,
                                    size_t first, size_t end, dynamic_array<CollisionHit>& hits) const
{
    // Half, because the size is a diameter and the test below needs a radius.
    const float radiusFactor = radiusScale * 0.5f;
    for (size_t i = first; i < end; ++i)
    {
        const Vector3f p = ArrayVector(particles.position, i);
        const Vector3f v = TotalVelocity(particles, i);
        const float r = CollisionSizeOf(particles, i) * radiusFactor;
        for (size_t k = 0; k < planeCount; ++k)
        {
            const CollisionPlane& plane = planeList[k];
            const float distance = Dot(p, plane.normal) + plane.distance;
            // Only the upper side is bounded, so a particle any distance behind the plane still
            // counts as touching it.
            if (distance > r)
                continue;
            const float vn = Dot(v, plane.normal);
            // Without motion along the normal the division below has no result. The search goes on
            // to the next plane, which may still take the particle.
            if (vn == 0.0f)
                continue;
            // Time along the velocity at which the centre is exactly r from the plane, negative
            // when that moment has passed. With distance -0.1, r 0.5 and vn -1, t is -0.6 and the
            // point lies 0.6 back along the motion. The point is thus a position of the centre,
            // not a spot on the plane.
            const float t = -(distance - r) / vn;
            hits.push_back({static_cast<uint32_t>(i), p, v, plane.normal, p + v * t, plane.instanceID, plane.instanceID});
            break;
        }
    }
}

void CollisionModule::ApplyHits(const CollisionHit* hits, size_t count, bool cachedHits, ParticleSystemParticles& particles,
                                const HitContext& context)
{
    // Curve values for every hit, four hits per step of the four generators, in the
    // order bounce, lifetime loss, dampen.
    const size_t rounded = (count + 3) & ~size_t(3);
    // Sized to a multiple of four because the loop below writes four lanes per step even when
    // fewer hits remain: 5 hits take 8 entries and two steps.
    dynamic_array<float> keepNormal(rounded, kMemTempAlloc), lifetimeLoss(rounded, kMemTempAlloc), keepSpeed(rounded, kMemTempAlloc);
    const float scale = RandomFactorScale();
    for (size_t j = 0; j < count; j += 4)
    {
        const MinMaxCurve* curves[3] = {&m_Bounce, &m_EnergyLossOnCollision, &m_Dampen};
        float* targets[3] = {keepNormal.data(), lifetimeLoss.data(), keepSpeed.data()};
        for (int c = 0; c < 3; ++c)
        {
            uint32_t words[4];
            random.Get(words);
            for (int k = 0; k < 4; ++k)
            {
                const float value = ValueAtStart(*curves[c], static_cast<float>(words[k] & 0x7FFFFFu) * scale);
                // The loss is used as it is; bounce and dampen are stored as one minus the value.
                // keepNormal is therefore the share of the normal part that gets removed, 0 at a
                // bounce of 1.
                targets[c][j + k] = c == 1 ? value : 1.0f - value;
            }
        }
    }

    const float minimumSquared = minKillSpeed * minKillSpeed;
    const float maximumSquared = maxKillSpeed * maxKillSpeed;
    const bool multiplier = particles.Has(ParticleSystemParticles::kSpeedMultiplier);
    const size_t particleCount = particles.GetCount();
    // Runs from the last hit to the first, so callbacks fire and events are appended in reverse
    // hit order.
    for (size_t n = count; n-- > 0;)
    {
        const CollisionHit& hit = hits[n];
        const size_t u = hit.particleIndex;
        const Vector3f p = ArrayVector(particles.position, u);
        const Vector3f V = TotalVelocity(particles, u);
        const Vector3f normal = hit.normal;
        Vector3f h = hit.point;
        if (cachedHits)
        {
            // A cached surface is hit only where this step's travel crosses it.
            const Vector3f d = V * context.timeStep;
            const float vn = Dot(normal, d);
            // Only travel against the normal can hit. A skipped hit changes neither motion nor
            // age.
            if (vn >= 0.0f || std::fabs(vn) < 1.1920929e-7f)
                continue;
            const Vector3f p0 = p - d;
            // Fraction of the step at which the travel meets the surface. From y 0.6 to 0.1 with
            // the surface at 0.5, t = (0.5 - 0.6) / -0.5 = 0.2. Only the cached point's height
            // along the normal matters.
            const float t = (Dot(normal, h) - Dot(normal, p0)) / vn;
            if (t < 0.0f || t > 1.0f)
                continue;
            h = p0 + d * t;
        }
        const float old = particles.lifetimePercentage[u];
        // Ages are percentages and the loss is a fraction of the full lifetime: age 50 with loss
        // 0.5 gives exactly 100, which still lives, since the test below is strict.
        float age = old + lifetimeLoss[n] * 100.0f;
        const float speedSquared = Dot(V, V);
        if (age > 100.0f || speedSquared < minimumSquared || speedSquared > maximumSquared)
            age = kParticleDeadPercentage;
        particles.lifetimePercentage[u] = age;
        const float normalizedAge = std::clamp(age * 0.01f, 0.0f, 1.0f);

        Vector3f D = p - h;
        // Mirrors the offset from the contact, scales it, then removes part of its normal
        // component. With bounce and dampen 0.5, offset (1.2, -0.6, 0) becomes (0.6, 0.3, 0) and
        // then (0.6, 0.15, 0).
        D = (D - normal * (2.0f * Dot(D, normal))) * keepSpeed[n];
        D = D - normal * (keepNormal[n] * Dot(normal, D));
        SetArrayVector(particles.position, u, h + D);

        Vector3f W = (V - normal * (2.0f * Dot(V, normal))) * keepSpeed[n];
        W = W - normal * (keepNormal[n] * Dot(normal, W));
        // A speed multiplier of 0 leaves the mirrored velocity as it is instead of dividing by it.
        if (multiplier && std::fabs(particles.speedMultiplier[u]) > 1e-9f)
            W = W / particles.speedMultiplier[u];
        // W is a total velocity, so the animated part comes off before storing. For a total of 3
        // with multiplier 2 and animated 0.5, 1.0 is stored, and (1.0 + 0.5) * 2 gives 3 again.
        SetArrayVector(particles.velocity, u, W - ArrayVector(particles.animatedVelocity, u));

        // Tests the age before this hit: a particle killed by the hit still reports it, one that
        // was dead already is only moved.
        if (old > 100.0f)
            continue;
        if (context.fireSubEmitters != nullptr)
            context.fireSubEmitters(context.context, u, normalizedAge);
        if (collisionMessages && hit.colliderInstanceID != 0)
        {
            ParticleCollisionEvent event{};
            event.intersection = h;
            event.normal = normal;
            event.velocity = V;
            if (!context.worldSpace)
            {
                event.intersection = context.localToWorld.MultiplyPoint3(h);
                event.normal = context.localToWorld.MultiplyVector3(normal);
                event.velocity = context.localToWorld.MultiplyVector3(V);
            }
            event.particleIndex = static_cast<int32_t>(u);
            event.colliderInstanceID = hit.colliderInstanceID;
            event.bodyInstanceID = hit.bodyInstanceID;
            particles.collisionEvents.push_back(event);
        }
    }
    // Puts back the count taken before the loop, whatever the sub-emitter callbacks did to it.
    particles.Resize(particleCount);
}

void CollisionModule::UpdatePlanes(const CollisionPlane* planeList, size_t planeCount, ParticleSystemParticles& particles, size_t first,
                                   size_t end, const HitContext& context)
{
    if (first >= end)
        return;
    // Happens before the search, so old events go even when nothing is hit. With messages on they
    // are kept, and events of successive ranges add up.
    if (!collisionMessages)
        particles.collisionEvents.clear();
    dynamic_array<CollisionHit> hits(kMemTempAlloc);
    hits.reserve(std::min<size_t>(end - first, 32));
    FindPlaneHits(planeList, planeCount, particles, first, end, hits);
    if (hits.empty())
        return;
    ApplyHits(hits.data(), hits.size(), false, particles, context);
    // Groups the whole list by body, earlier ranges included; the stable sort keeps the order of
    // events within a body.
    if (collisionMessages)
        std::stable_sort(particles.collisionEvents.begin(), particles.collisionEvents.end(),
                         [](const ParticleCollisionEvent& a, const ParticleCollisionEvent& b) { return a.bodyInstanceID < b.bodyInstanceID; });
}

// The body of TransferFields is visible only in this source file, so its instantiations have to be
// made here.
NUVRO_INSTANTIATE_MODULE_TRANSFERS(CollisionModule)
