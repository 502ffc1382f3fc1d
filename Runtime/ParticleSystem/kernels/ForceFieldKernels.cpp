/*
 * Changes the velocities of particles inside a force field, four at a time. ApplyForceField picks
 * the kernel built for the field's shape; the kernel moves positions into field space, measures a
 * distance and turns it into a curve time from 0 at the start range to 1 at the end range.
 * Direction, gravity, swirl, vector field and drag then follow in that order, each working on the
 * velocity the one before left. Direction and drag scale with the time step, the others with the
 * multiplier alone, so splitting a step in two changes their effect.
 */
#include "Runtime/ParticleSystem/kernels/ForceFieldKernels.h"

#include <cmath>

#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/ParticleSystem/ParticleSystemForceField.h"
#include "Runtime/ParticleSystem/ParticleSystemParticles.h"
#include "Runtime/ParticleSystem/kernels/CachedCurveForm.h"

using four::Abs;
using four::And;
using four::AnyLane;
using four::GreaterEqual;
using four::Less;
using four::Load;
using four::LoadInt;
using four::Max;
using four::Splat;
using four::SplatInt;
using four::Store;
using four::Zero;
using four::float4;
using four::int4;

namespace
{
constexpr float kTwoPi = 6.2831855f;
constexpr float kPi = 3.1415927f;

// Four vectors held by component: lane n of x, y and z together is the vector of particle n.
struct Vec4x3
{
    float4 x, y, z;
};

Vec4x3 operator+(const Vec4x3& a, const Vec4x3& b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
Vec4x3 operator-(const Vec4x3& a, const Vec4x3& b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
Vec4x3 operator*(const Vec4x3& a, float4 s) { return {a.x * s, a.y * s, a.z * s}; }
float4 Dot(const Vec4x3& a, const Vec4x3& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
// Takes a in lanes where the mask is set and b in the others.
Vec4x3 SelectVec(float4 mask, const Vec4x3& a, const Vec4x3& b) { return {Select(mask, a.x, b.x), Select(mask, a.y, b.y), Select(mask, a.z, b.z)}; }

// Reads the four particles from i on, so the arrays need room for whole groups: a range of 0 to 5
// touches entries 0 to 7.
Vec4x3 LoadVec(const ParticleFloatArray (&arrays)[3], size_t i)
{
    return {Load(&arrays[0][i]), Load(&arrays[1][i]), Load(&arrays[2][i])};
}

void StoreVec(ParticleFloatArray (&arrays)[3], size_t i, const Vec4x3& v)
{
    Store(&arrays[0][i], v.x);
    Store(&arrays[1][i], v.y);
    Store(&arrays[2][i], v.z);
}

// The matrix is stored by columns, with the translation in elements 12 to 14. The bottom row is
// ignored, so only affine matrices come out right.
Vec4x3 TransformPoint(const Matrix4x4f& m, const Vec4x3& p)
{
    const float* d = m.m_Data;
    return {Splat(d[0]) * p.x + Splat(d[4]) * p.y + Splat(d[8]) * p.z + Splat(d[12]),
            Splat(d[1]) * p.x + Splat(d[5]) * p.y + Splat(d[9]) * p.z + Splat(d[13]),
            Splat(d[2]) * p.x + Splat(d[6]) * p.y + Splat(d[10]) * p.z + Splat(d[14])};
}

// Leaves out the translation, as velocities and axes have no position, but keeps any scale in the
// matrix.
Vec4x3 TransformDirection(const Matrix4x4f& m, const Vec4x3& v)
{
    const float* d = m.m_Data;
    return {Splat(d[0]) * v.x + Splat(d[4]) * v.y + Splat(d[8]) * v.z, Splat(d[1]) * v.x + Splat(d[5]) * v.y + Splat(d[9]) * v.z,
            Splat(d[2]) * v.x + Splat(d[6]) * v.y + Splat(d[10]) * v.z};
}

// The correctly rounded square root per lane, so that a particle exactly on the start or
// end range measures exactly that distance.
float4 Length(float4 q)
{
    float lanes[4];
    Store(lanes, q);
    for (float& lane : lanes)
        lane = std::sqrt(lane);
    return Load(lanes);
}

// The vector normalized; the zero vector when its squared length is not above 1e-30.
Vec4x3 Normalized(const Vec4x3& v)
{
    const float4 q = Dot(v, v);
    const float4 big = Greater(q, Splat(1e-30f));
    // Lanes too short to normalize take the root of 1 instead, which keeps a division by zero out
    // of the estimate; the select below then makes them zero.
    const float4 inverse = InvSqrtRefined4(Select(big, q, Splat(1.0f)));
    return SelectVec(big, v * inverse, {Zero(), Zero(), Zero()});
}

// The per-particle tilt Rx(ax) * Rz(az) as rows.
struct Tilt
{
    Vec4x3 rows[3];
    Vec4x3 Apply(const Vec4x3& p) const { return {Dot(rows[0], p), Dot(rows[1], p), Dot(rows[2], p)}; }
    // The transpose of a rotation is its inverse, so this takes a vector from the tilted frame
    // back to field space.
    Vec4x3 ApplyTransposed(const Vec4x3& p) const { return rows[0] * p.x + rows[1] * p.y + rows[2] * p.z; }
};

Tilt MakeTilt(float4 ax, float4 az)
{
    float a[4], b[4], sx[4], cx[4], sz[4], cz[4];
    Store(a, ax);
    Store(b, az);
    for (int lane = 0; lane < 4; ++lane)
    {
        sx[lane] = std::sin(a[lane]);
        cx[lane] = std::cos(a[lane]);
        sz[lane] = std::sin(b[lane]);
        cz[lane] = std::cos(b[lane]);
    }
    const float4 sinX = Load(sx), cosX = Load(cx), sinZ = Load(sz), cosZ = Load(cz);
    // Row by row the product of the x rotation and the z rotation, so a point is turned about z
    // first. With ax = 0 only the turn about z remains.
    return {{{cosZ, Zero() - sinZ, Zero()}, {cosX * sinZ, cosX * cosZ, Zero() - sinX}, {sinX * sinZ, sinX * cosZ, cosX}}};
}

float4 RandomFactor(int4 seeds, uint32_t stream)
{
    float4 r[1];
    DrawRandomFactors<1>(seeds, stream, r);
    return r[0];
}

// The distance is compared with the start and end range; extraInside is a lane mask for limits
// that a distance can't express.
struct ShapeTest
{
    float4 distance;
    float4 extraInside;
};

// Sphere and hemisphere measure from the centre, the cylinder from its y axis, and the box by the
// largest coordinate, so (3, -5, 2) lies at distance 5. The hemisphere also needs y of at least 0,
// and the cylinder needs y strictly within half its length.
template<int Shape>
ShapeTest MeasureShape(const Vec4x3& p, float halfLength)
{
    // All bits set is a true mask in each lane, for shapes with no further limit.
    const float4 all = AsFloat(SplatInt(0xFFFFFFFFu));
    if constexpr (Shape == kForceFieldSphere)
        return {Length(Dot(p, p)), all};
    else if constexpr (Shape == kForceFieldHemisphere)
        return {Length(Dot(p, p)), GreaterEqual(p.y, Zero())};
    else if constexpr (Shape == kForceFieldCylinder)
        return {Length(p.x * p.x + p.z * p.z), Less(Abs(p.y), Splat(halfLength))};
    else
        return {Max(Abs(p.x), Max(Abs(p.y), Abs(p.z))), all};
}

// Expects a nonzero end range and a nonempty range of particles, both checked by ApplyForceField.
// toField takes simulation positions to field space, and toSimulation brings the resulting
// directions back. The shape is a template argument, so the shape tests cost nothing per group.
template<int Shape>
void ForceFieldKernel(const ParticleSystemForceFieldParameters& field, const Matrix4x4f& toField, const Matrix4x4f& toSimulation,
                      ParticleSystemParticles& particles, size_t first, size_t end, float timeStep, float multiplier)
{
    const float E = field.m_EndRange;
    const float S = field.m_StartRange;
    const float inverseE = 1.0f / E;
    const float startOverE = S * inverseE;
    // A start range equal to the end range leaves only the end shell inside, at time 0.
    const float spanFactor = E - S > 0.0f ? E / (E - S) : 0.0f;
    // The focus is a distance between the two ranges: 0 is the start range and 1 the end range.
    // With a start of 2, an end of 10 and a focus of 0.25 it lies at 4.
    const float focus = S + field.m_GravityFocus * (E - S);
    // A randomness of 1 spans a full turn, which the centred random factor below spreads to half a
    // turn either way.
    const float tiltX = field.m_RotationRandomness.x * kTwoPi;
    const float tiltZ = field.m_RotationRandomness.y * kTwoPi;
    const bool tilting = tiltX > 1e-6f || tiltZ > 1e-6f;
    const float halfLength = field.m_Length * 0.5f;

    const bool direction = !(field.m_DirectionCurveX.scalar == 0.0f && field.m_DirectionCurveY.scalar == 0.0f && field.m_DirectionCurveZ.scalar == 0.0f);
    const bool gravity = field.m_GravityCurve.scalar != 0.0f;
    const bool swirl = field.m_RotationSpeedCurve.scalar != 0.0f && field.m_RotationAttractionCurve.scalar != 0.0f;
    const int32_t width = field.vectorFieldWidth, height = field.vectorFieldHeight, depth = field.vectorFieldDepth;
    // The texel count is checked here because the lookup in the loop has no check of its own. The
    // product is taken in 64 bits: 2048 cells on each side are over 8 billion, far beyond a 32-bit
    // integer.
    const bool vectorField = !field.vectorFieldTexels.empty() && width > 0 && height > 0 && depth > 0 &&
                             static_cast<int64_t>(width) * height * depth <= static_cast<int64_t>(field.vectorFieldTexels.size()) &&
                             field.m_VectorFieldAttractionCurve.scalar > 0.0f;
    const bool drag = field.m_DragCurve.scalar != 0.0f;

    CachedCurveForm directionCurves[3] = {CachedCurveForm(field.m_DirectionCurveX), CachedCurveForm(field.m_DirectionCurveY),
                                          CachedCurveForm(field.m_DirectionCurveZ)};
    CachedCurveForm gravityCurve(field.m_GravityCurve);
    CachedCurveForm rotationSpeed(field.m_RotationSpeedCurve);
    CachedCurveForm rotationAttraction(field.m_RotationAttractionCurve);
    CachedCurveForm vectorSpeed(field.m_VectorFieldSpeedCurve);
    CachedCurveForm vectorAttraction(field.m_VectorFieldAttractionCurve);
    CachedCurveForm dragCurve(field.m_DragCurve);

    const float4 dt = Splat(timeStep);
    const float4 mult = Splat(multiplier);
    const bool currentSize = particles.Has(ParticleSystemParticles::kCurrentSize);
    const bool threeSizes = particles.Uses3DSize();
    // Without the current-size array the start sizes stand in, so the drag always has a size to
    // read.
    const ParticleFloatArray (&sizes)[3] = currentSize ? particles.size : particles.startSize;

    for (size_t i = first; i < end; i += 4)
    {
        const int4 seeds = LoadInt(&particles.randomSeed[i]);
        const Vec4x3 p = TransformPoint(toField, LoadVec(particles.position, i));
        // Stays filled with zeros when there is no tilt. The back rotations below therefore test
        // the same flag; without that test they would turn each vector into zero.
        Tilt tilt{};
        Vec4x3 tilted = p;
        if (tilting)
        {
            // Subtracting 0.5 centres the factor, so the tilt goes equally far to both sides.
            const float4 ax = Splat(tiltX) * (RandomFactor(seeds, kForceFieldTiltXStream) - Splat(0.5f));
            const float4 az = Splat(tiltZ) * (RandomFactor(seeds, kForceFieldTiltZStream) - Splat(0.5f));
            tilt = MakeTilt(ax, az);
            tilted = tilt.Apply(p);
        }
        const ShapeTest shape = MeasureShape<Shape>(tilted, halfLength);
        const float4 d = shape.distance;
        // Rescales the distance to curve time. With a start of 2, an end of 10 and a distance of 6
        // this is (0.6 - 0.2) * 1.25 = 0.5. Lanes outside are clamped too, so the curves are not
        // asked for times below 0 or well past 1.
        const float4 t = Max(Zero(), (Min(d, Splat(E)) * Splat(inverseE) - Splat(startOverE)) * Splat(spanFactor));
        // Both ranges are inclusive. A NaN distance fails both comparisons, which leaves that
        // particle outside.
        const float4 inside = And(And(GreaterEqual(d, Splat(S)), LessEqual(d, Splat(E))), shape.extraInside);
        if (!AnyLane(inside))
            continue;

        Vec4x3 velocity = LoadVec(particles.velocity, i);
        // Kept so that the lanes outside the field get their exact old velocity back at the end,
        // whatever the steps between computed for them.
        const Vec4x3 original = velocity;
        if (direction)
        {
            float4 r[3];
            DrawRandomFactors<3>(seeds, kForceFieldDirectionStream, r);
            const Vec4x3 local = {directionCurves[0].At(t, r[0]), directionCurves[1].At(t, r[1]), directionCurves[2].At(t, r[2])};
            // Masking a float with the inside lanes gives 0 for the others, so they gain nothing.
            // The curves act as an acceleration here, multiplied by the time step.
            velocity = velocity + TransformDirection(toSimulation, local) * And(inside, dt * mult);
        }
        if (gravity)
        {
            // Starts as the vector from the centre to the particle. For a cylinder y is dropped so
            // the pull is toward the axis, and that has to happen in the tilted frame, before the
            // vector is turned back.
            Vec4x3 g = tilted;
            if constexpr (Shape == kForceFieldCylinder)
                g.y = Zero();
            if (tilting)
                g = tilt.ApplyTransposed(g);
            // Normalized after the transform, so a scale in the matrix doesn't change the
            // strength. A particle exactly at the centre gets a zero vector and no pull.
            const Vec4x3 n = Normalized(TransformDirection(toSimulation, g));
            const float4 G = gravityCurve.At(t, RandomFactor(seeds, kForceFieldGravityStream)) * mult;
            // Inside the focus shell the particles are pushed out to it, beyond it pulled in.
            const float4 sign = Select(Less(d, Splat(focus)), Splat(1.0f), Splat(-1.0f));
            velocity = velocity + n * And(inside, G * sign);
        }
        if (swirl)
        {
            // Perpendicular to the particle's offset from the y axis, since x * z - z * x = 0, so
            // the particles circle that axis.
            Vec4x3 tangent = {tilted.z, Zero(), Zero() - tilted.x};
            if (tilting)
                tangent = tilt.ApplyTransposed(tangent);
            const Vec4x3 n = Normalized(TransformDirection(toSimulation, tangent));
            const float4 s = rotationSpeed.At(t, RandomFactor(seeds, kForceFieldRotationSpeedStream));
            const float4 a = And(inside, rotationAttraction.At(t, RandomFactor(seeds, kForceFieldRotationAttractionStream)) * mult);
            // A blend toward the swirl velocity: with a = 0.25, a velocity of 4 and a target of 8
            // give 5. With a = 1 the target replaces the velocity.
            velocity = velocity + (n * (s * mult) - velocity) * a;
        }
        if (vectorField)
        {
            // Maps -E to E onto 0 to 1 and then onto the cells. With E = 10 and a width of 4, x =
            // 5 gives (0.25 + 0.5) * 4 = 3. At x = 10 the result is 4, one past the last cell,
            // which the clamp brings back to 3.
            const float4 toCell = Splat(0.5f * inverseE);
            float cx[4], cy[4], cz[4];
            Store(cx, (tilted.x * toCell + Splat(0.5f)) * Splat(static_cast<float>(width)));
            Store(cy, (tilted.y * toCell + Splat(0.5f)) * Splat(static_cast<float>(height)));
            Store(cz, (tilted.z * toCell + Splat(0.5f)) * Splat(static_cast<float>(depth)));
            // Clamped before truncation, so NaN and far points land on the first or last cell.
            auto cell = [](float c, int32_t n) {
                const float top = static_cast<float>(n - 1);
                return static_cast<int64_t>(c >= 0.0f ? (c < top ? c : top) : 0.0f);
            };
            float sx[4], sy[4], sz[4];
            // All four lanes are looked up, those outside the field included, so the clamp has to
            // give a valid cell for any position.
            for (int lane = 0; lane < 4; ++lane)
            {
                // x runs fastest, then y, then z: cell (1, 2, 1) of a field 4 wide and 3 high is 1
                // + 4 * (2 + 3 * 1) = 21.
                const int64_t index = cell(cx[lane], width) + int64_t(width) * (cell(cy[lane], height) + int64_t(height) * cell(cz[lane], depth));
                const Vector4f& sample = field.vectorFieldTexels[static_cast<size_t>(index)];
                sx[lane] = sample.x;
                sy[lane] = sample.y;
                sz[lane] = sample.z;
            }
            const Vec4x3 target = TransformDirection(toSimulation, {Load(sx), Load(sy), Load(sz)});
            const float4 s = vectorSpeed.At(t, RandomFactor(seeds, kForceFieldVectorSpeedStream));
            const float4 a = And(inside, vectorAttraction.At(t, RandomFactor(seeds, kForceFieldVectorAttractionStream)) * mult);
            velocity = velocity + (target * s - velocity) * a;
        }
        if (drag)
        {
            const Vec4x3 animated = LoadVec(particles.animatedVelocity, i);
            // Drag brakes the motion the particle really makes, so the animated velocity counts as
            // well.
            const Vec4x3 total = velocity + animated;
            const float4 q = Dot(total, total);
            const float4 speed = Length(q);
            float4 k = dragCurve.At(t, RandomFactor(seeds, kForceFieldDragStream));
            if (field.m_MultiplyDragByParticleSize)
            {
                float4 size = Load(&sizes[0][i]);
                // With separate sizes per axis the largest one sets the radius.
                if (threeSizes)
                    size = Max(size, Max(Load(&sizes[1][i]), Load(&sizes[2][i])));
                const float4 radius = size * Splat(0.5f);
                // Multiplies by the area of a disc of that radius: a size of 2 has radius 1 and
                // scales the drag by pi.
                k = k * Splat(kPi) * radius * radius;
            }
            // The factor is the squared speed, taken from the total before any braking.
            if (field.m_MultiplyDragByParticleVelocity)
                k = k * q;
            // Limited to 0, so strong drag stops a particle and never turns it back.
            const float4 newSpeed = Max(Zero(), speed - dt * mult * k);
            const float4 moving = Greater(speed, Splat(1e-15f));
            // Lanes with almost no speed divide by 1 and are then masked to 0, which avoids 0 / 0.
            const float4 scale = And(moving, newSpeed / Select(moving, speed, Splat(1.0f)));
            // Only the particle's own velocity is stored, so the animated part is taken out again.
            // With velocity 3, animated 1 and a scale of 0.5 the stored value is 4 * 0.5 - 1 = 1,
            // and the two add up to the braked 2.
            velocity = SelectVec(inside, total * scale - animated, velocity);
        }
        StoreVec(particles.velocity, i, SelectVec(inside, velocity, original));
    }
}
} // namespace

void ApplyForceField(const ParticleSystemForceFieldParameters& field, const Matrix4x4f& toField, const Matrix4x4f& toSimulation,
                     ParticleSystemParticles& particles, size_t first, size_t end, float timeStep, float multiplier)
{
    // The kernel divides by the end range, so 0 must not get past this line. A multiplier of 0
    // leaves the velocities as they are.
    if (field.m_EndRange == 0.0f || multiplier == 0.0f || end <= first)
        return;
    switch (field.m_Shape)
    {
        case kForceFieldSphere:
            ForceFieldKernel<kForceFieldSphere>(field, toField, toSimulation, particles, first, end, timeStep, multiplier);
            break;
        case kForceFieldHemisphere:
            ForceFieldKernel<kForceFieldHemisphere>(field, toField, toSimulation, particles, first, end, timeStep, multiplier);
            break;
        case kForceFieldCylinder:
            ForceFieldKernel<kForceFieldCylinder>(field, toField, toSimulation, particles, first, end, timeStep, multiplier);
            break;
        case kForceFieldBox:
            ForceFieldKernel<kForceFieldBox>(field, toField, toSimulation, particles, first, end, timeStep, multiplier);
            break;
        // An unknown shape value leaves the particles unchanged.
        default:
            break;
    }
}
