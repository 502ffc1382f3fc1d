/*
 * Works on four particles at once, one per lane, and supplies the steps that shape kernels share:
 * uniform draws, rounding and root approximations, the placement along an extent, the shape matrix
 * and the finishing stage. A kernel turns placement values and draws into shape-space positions
 * and directions, and FinishShapeEmission carries these through the shape matrix and the emitter
 * matrix into the particle arrays. Random numbers come from the generator passed along, so adding,
 * dropping or reordering a draw changes the values that later steps receive.
 */
#include "Runtime/ParticleSystem/kernels/ShapeKernels.h"

#include <algorithm>
#include <cmath>

#include "Runtime/Math/Random.h"
#include "Runtime/ParticleSystem/CurveForms.h"
#include "Runtime/ParticleSystem/MultiModeParameter.h"
#include "Runtime/ParticleSystem/OrbitalVelocity.h"
#include "Runtime/ParticleSystem/ParticleSystemParticles.h"
#include "Runtime/ParticleSystem/ShapeModule.h"

namespace shape_emission
{
using four::AsFloat;
using four::ConvertToFloat;
using four::Lane;
using four::Load;
using four::LoadInt;
using four::Select;
using four::Set;
using four::ShiftLeft;
using four::ShiftRight;
using four::Splat;
using four::SplatInt;
using four::Store;
using four::Zero;
using four::float4;
using four::int4;

namespace
{
// Squared, so vectors shorter than about 1e-15 count as having no direction.
constexpr float kMinShapeSquaredLength = 1e-30f;
// Also squared: an axis must be longer than about 0.1 in the xy plane to be used.
constexpr float kMinAxisSquaredLength = 0.0099999998f;
constexpr float kTwoPi = 6.2831855f;
constexpr float kPi = 3.14159274f;
constexpr float kHalfPi = 1.57079637f;
// Holds the returning half of PingPong just under 1, which would otherwise wrap to 0 at the
// turning point.
constexpr float kPingPongBelowEnd = 0.000001f;

// v / |v| where |v|^2 > 1e-30, else (0, 0, 1).
void NormalizeOrForward(float4 (&v)[3])
{
    // The scale is worked out for all four lanes, and the lanes with no usable length drop it in
    // the Select.
    const float4 squared = v[0] * v[0] + v[1] * v[1] + v[2] * v[2];
    const float4 usable = Greater(squared, Splat(kMinShapeSquaredLength));
    const float4 scale = InvSqrtRefined4(squared);
    for (int axis = 0; axis < 3; ++axis)
        v[axis] = Select(usable, v[axis] * scale, Splat(axis == 2 ? 1.0f : 0.0f));
}

// A direction uniform on the sphere from two draws: angle, then height.
void RandomUnitVector(RandomGenerator4& random, float4 (&v)[3])
{
    const float4 r1 = Draw(random);
    const float4 r2 = Draw(random);
    float4 sine, cosine;
    SinCos4(r1 * Splat(kTwoPi), sine, cosine);
    // Equal steps in height cut equal areas from a sphere, so a uniform z gives uniform
    // directions. A draw of 0.75 gives z = 0.5 and a ring of radius 0.866.
    const float4 z = Splat(2.0f) * r2 - Splat(1.0f);
    const float4 s = Sqrt4(Splat(1.0f) - z * z);
    v[0] = s * cosine;
    v[1] = s * sine;
    v[2] = z;
}

// The input and output must be different arrays, since a row is written before the next row reads
// the input. Pass translate = false for directions and offsets.
void Transform3(const Matrix4x4f& m, const float4 (&in)[3], float4 (&out)[3], bool translate)
{
    for (int row = 0; row < 3; ++row)
    {
        out[row] = Splat(m.Get(row, 0)) * in[0] + Splat(m.Get(row, 1)) * in[1] + Splat(m.Get(row, 2)) * in[2];
        if (translate)
            out[row] = out[row] + Splat(m.Get(row, 3));
    }
}
} // namespace

float4 Draw(RandomGenerator4& random)
{
    // One call fills the four lanes, so a block takes a whole step of the generator however many
    // of its particles are in use.
    uint32_t words[4];
    random.Get(words);
    // Keeps the low 23 bits, which a float holds exactly. With the factor named in the header, the
    // largest value rounds to 1, so both 0 and 1 can come out.
    return ConvertToFloat(LoadInt(words) & SplatInt(0x7FFFFFu)) * Splat(RandomFactorScale());
}

float4 Trunc4(float4 x)
{
    // Goes through 32-bit integers, so x must lie within their range; Floor4 and Ceil4 inherit
    // this limit.
    return ConvertToFloat(TruncateToInt(x));
}

float4 Floor4(float4 x)
{
    const float4 t = Trunc4(x);
    // Truncation goes towards zero and is too high for negative fractions: -1.5 truncates to -1,
    // which is above x, so 1 comes off to give -2.
    return t - And(Greater(t, x), Splat(1.0f));
}

float4 Ceil4(float4 x)
{
    const float4 t = Trunc4(x);
    // The mirror case: 1.5 truncates to 1 and gains 1, while -1.5 is already right at -1.
    return t + And(Greater(x, t), Splat(1.0f));
}

float4 Sqrt4(float4 x)
{
    // Zero is picked out because its inverse square root is not finite and the product would be of
    // no use.
    return Select(Equal(x, Zero()), Zero(), x * InvSqrtRefined4(x));
}

float4 CubeRoot4(float4 x)
{
    // Takes a base 2 logarithm from the float's bits, divides it by 3 and raises 2 to the result.
    // For 8 the logarithm is 3, a third of it is 1, and the answer is 2. The sign bit is masked
    // off, and zero gives a tiny positive number, near 2^-42, instead of 0.
    const int4 bits = AsInt(x);
    const float4 exponent = ConvertToFloat(ShiftRight<23>(bits) & SplatInt(0xFFu)) - Splat(127.0f);
    const float4 m = AsFloat((bits & SplatInt(0x7FFFFFu)) | SplatInt(0x3F800000u)) - Splat(1.0f);
    // The polynomial is 0 at m = 0 and 1 at m = 1, so the logarithm runs on without a jump from
    // one exponent to the next.
    const float4 l = (exponent + Splat(1.4379071f) * m) + (m * m) * (Splat(0.19438113f) * m - Splat(0.6322882f));
    const float4 g = Max(l * Splat(0.33333334f), Splat(-127.0f));
    const float4 whole = Floor4(g);
    const float4 f = g - whole;
    // Writes the whole part straight into the exponent bits; the fraction f in [0, 1) is left to
    // the polynomial, which goes from 1 to 2.
    const float4 power = AsFloat(ShiftLeft<23>(TruncateToInt(whole) + SplatInt(127u)));
    return (Splat(0.31772992f) * (f * f) + (Splat(0.6822701f) * f + Splat(1.0f))) * power;
}

float4 Atan2_4(float4 n, float4 m)
{
    // The polynomial holds for ratios up to 1, so steeper ones use the inverse ratio and subtract
    // from a right angle. For n = 1, m = -1 the ratio's size is 1, giving 0.785; the negative m
    // turns that into pi - 0.785 = 2.356.
    const float4 r = n / m;
    const float4 u = Abs(r);
    const float4 above = Greater(u, Splat(1.0f));
    // An infinite ratio (a zero denominator) takes 1/u = 0, so the angle is a right angle.
    const float4 inverse = Select(Equal(u, Splat(INFINITY)), Zero(), ReciprocalRefined4(u));
    const float4 a = Select(above, inverse, u);
    const float4 a2 = a * a;
    float4 poly = Splat(0.0078625083f);
    poly = poly * a2 + Splat(-0.037013143f);
    poly = poly * a2 + Splat(0.083871357f);
    poly = poly * a2 + Splat(-0.13487266f);
    poly = poly * a2 + Splat(0.19881524f);
    poly = poly * a2 + Splat(-0.33326459f);
    poly = poly * a2 + Splat(0.99999946f);
    poly = poly * a;
    float4 t = Select(above, Splat(kHalfPi) - poly, poly);
    const float4 signMask = AsFloat(SplatInt(0x80000000u));
    // The sign bit less one is a full mask for positive m and zero for negative m, so no
    // comparison is needed and -0 counts as negative.
    t = Select(AsFloat(ShiftRight<31>(AsInt(m)) - SplatInt(1u)), t, Splat(kPi) - t);
    return Xor(t, And(n, signMask));
}

float4 PlacementValue(const MultiModeParameter& parameter, float extent, float step, float phase, float previousPhase,
                      const PlacementTiming& timing, bool fullCircle, RandomGenerator4& random)
{
    const float4 e = Splat(extent);
    const float4 s = Splat(step);
    switch (parameter.mode)
    {
        case kMultiModeRandom:
        {
            // Random is the one mode that draws; the others leave the generator where it was.
            const float4 r = Draw(random);
            if (step > 0.0f)
            {
                // Chooses among the multiples of step below the extent. Extent 1 and step 0.3 give
                // n = 4, and a draw of 0.6 gives 1.2 * 0.6 / 0.3 = 2.4, floored to 2, so the place
                // is 0.6.
                const float n = std::ceil(extent / step);
                return s * Floor4(((s * Splat(n)) * r) / s);
            }
            return e * r;
        }
        case kMultiModeLoop:
        case kMultiModePingPong:
        {
            // A zero extent has nowhere to move: the start of the range.
            if (!(extent != 0.0f))
                return Zero();
            // Fraction 0 gives the phase at the end of the frame and fraction 1 the one at its
            // start, which spreads a frame's particles along the path covered. Snapping to the
            // step comes before the wrap below.
            float4 v = Splat(phase) + Splat(previousPhase - phase) * timing.fraction;
            if (step > 0.0f)
                v = s * Floor4(v / s);
            if (parameter.mode == kMultiModeLoop)
            {
                // Truncation leaves negative phases negative, hence the extra extent: with e = 2,
                // -0.5 becomes 1.5.
                v = v - e * Trunc4(v / e);
                return Select(Less(v, Zero()), v + e, v);
            }
            // Measures in extents and folds with a period of two. With e = 2 and v = 3, u is 1.5,
            // which folds back to just under 0.5 and places at about 1.
            const float4 u = v * ReciprocalRefined4(e);
            const float4 k2 = Trunc4(u / Splat(2.0f));
            float4 p = Abs(u - Splat(2.0f) * k2);
            p = Select(GreaterEqual(p, Splat(1.0f)), (Splat(2.0f) - p) - Splat(kPingPongBelowEnd), p);
            return e * (p - Floor4(p));
        }
        default:
        {
            const uint32_t n = timing.emittedCount;
            // On a full circle the end is the start again, so the divisor is n; an open extent
            // uses n - 1 to reach its end. Five particles over 360 land 72 apart on the circle and
            // 90 apart on the open arc. The divisor is never 0.
            const uint32_t divisor = fullCircle ? std::max(n, 1u) : (n <= 1 ? 1u : n - 1);
            float4 value = e * (ReciprocalRefined4(Splat(static_cast<float>(divisor))) * timing.index);
            if (step > 0.0f)
                value = s * Floor4(value / s);
            return value;
        }
    }
}

float4 ComputeShapeRotation(const ShapeModule& module)
{
    // Degrees to half angles in radians, with the unused fourth lane at 0. A turn of 90 about y
    // alone ends as (0, 0.707, 0, 0.707).
    const float4 halfAngles = Set(module.m_Rotation.x, module.m_Rotation.y, module.m_Rotation.z, 0.0f) * Splat(0.017453292f) * Splat(0.5f);
    float4 sine, cosine;
    SinCos4(halfAngles, sine, cosine);
    const float sx = Lane(sine, 0), sy = Lane(sine, 1), sz = Lane(sine, 2);
    const float cx = Lane(cosine, 0), cy = Lane(cosine, 1), cz = Lane(cosine, 2);
    return Set(sx * cy * cz + cx * sy * sz, cx * sy * cz - sx * cy * sz, cx * cy * sz - sx * sy * cz, cx * cy * cz + sx * sy * sz);
}

Matrix4x4f ComputeShapeMatrix(const ShapeModule& module, const float4& systemShapeScale)
{
    const float4 q = ComputeShapeRotation(module);
    const float x = Lane(q, 0), y = Lane(q, 1), z = Lane(q, 2), w = Lane(q, 3);
    const float r[3][3] = {
        {1.0f - 2.0f * (y * y + z * z), 2.0f * (x * y - w * z), 2.0f * (x * z + w * y)},
        {2.0f * (x * y + w * z), 1.0f - 2.0f * (x * x + z * z), 2.0f * (y * z - w * x)},
        {2.0f * (x * z - w * y), 2.0f * (y * z + w * x), 1.0f - 2.0f * (x * x + y * y)},
    };
    const float d[3] = {Lane(systemShapeScale, 0), Lane(systemShapeScale, 1), Lane(systemShapeScale, 2)};
    Matrix4x4f m(Matrix4x4f::IdentityTag{});
    for (int row = 0; row < 3; ++row)
    {
        // The module's scale multiplies columns and so acts before the rotation; the system's
        // scale multiplies rows and acts after it. Swapping them would skew a rotated shape
        // differently.
        for (int column = 0; column < 3; ++column)
            m.Get(row, column) = d[row] * (r[row][column] * module.m_Scale[column]);
        m.Get(row, 3) = d[row] * module.m_Position[row];
    }
    return m;
}

void FinishShapeEmission(const Matrix4x4f& emitter, const Matrix4x4f& shape, ParticleSystemParticles& p, size_t i, float4 (&position)[3],
                         float4 (&direction)[3], RandomGenerator4& random, const FinishSettings& settings)
{
    // Both blends below expect a unit direction to start from. They are not normalised afterwards,
    // so the final direction can be shorter than 1.
    NormalizeOrForward(direction);
    if (settings.randomDirectionAmount > 0.0f)
    {
        float4 v[3];
        RandomUnitVector(random, v);
        const float4 a = Splat(settings.randomDirectionAmount);
        for (int axis = 0; axis < 3; ++axis)
            direction[axis] = direction[axis] + (v[axis] - direction[axis]) * a;
    }
    if (settings.sphericalDirectionAmount > 0.0f)
    {
        // Uses the position before the random shift below, so the outward direction belongs to the
        // shape's own point. An amount of 1 replaces the direction with it.
        float4 n[3] = {position[0], position[1], position[2]};
        NormalizeOrForward(n);
        const float4 b = Splat(settings.sphericalDirectionAmount);
        for (int axis = 0; axis < 3; ++axis)
            direction[axis] = direction[axis] + (n[axis] - direction[axis]) * b;
    }
    if (settings.randomPositionAmount > 0.0f)
    {
        // Moves by a fixed distance in a random direction. This happens in shape space, so the
        // shape matrix scales the shift too.
        float4 v[3];
        RandomUnitVector(random, v);
        for (int axis = 0; axis < 3; ++axis)
            position[axis] = position[axis] + v[axis] * Splat(settings.randomPositionAmount);
    }

    float4 shaped[3], placed[3];
    // The emitter's translation is left out: the result is an offset added to the position already
    // stored, which must be set before this call. Load and Store move four floats, so the arrays
    // need room up to i + 3.
    Transform3(shape, position, shaped, true);
    Transform3(emitter, shaped, placed, false);
    for (int axis = 0; axis < 3; ++axis)
    {
        position[axis] = placed[axis];
        float* out = &p.position[axis][i];
        Store(out, Load(out) + placed[axis]);
    }

    float4 turned[3], heading[3];
    Transform3(shape, direction, turned, false);
    // The shape matrix's scales change the length and are taken out here; the emitter's scale
    // comes after and stays in the velocity, which overwrites the old value.
    NormalizeOrForward(turned);
    Transform3(emitter, turned, heading, false);
    for (int axis = 0; axis < 3; ++axis)
        Store(&p.velocity[axis][i], heading[axis]);

    const float4 x = direction[0], y = direction[1], z = direction[2];
    if (settings.alignToDirection && p.Uses3DRotation())
    {
        // Pitch comes from y against the length in the xz plane, and yaw from x against -z: (1, 0,
        // 0) gives pitch 0 and yaw pi / 2. A vertical direction has no xz length and takes the
        // fixed values below instead of a division by zero.
        const float4 q = x * x + z * z;
        const float4 g = InvSqrtRefined4(q);
        const float4 usable = Greater(q, Splat(kMinShapeSquaredLength));
        const float4 a = Select(usable, z * g, Zero());
        const float4 b = Select(usable, Zero() - x * g, y);
        const float4 pitch = Atan2_4(Zero() - y, z * a - x * b);
        const float4 yaw = Atan2_4(Zero() - b, Zero() - a);
        Store(&p.rotation[0][i], Load(&p.rotation[0][i]) + pitch);
        Store(&p.rotation[1][i], Load(&p.rotation[1][i]) + yaw);
    }
    if (settings.deriveAxis && p.Has(ParticleSystemParticles::kAxisOfRotation))
    {
        // The direction turned by a right angle in the xy plane. If that is too short, the placed
        // offset is turned the same way, and if that fails as well the axis is (0, 1, 0).
        float4 cx = Zero() - y, cy = x;
        const float4 fromDirection = Greater(cx * cx + cy * cy, Splat(kMinAxisSquaredLength));
        cx = Select(fromDirection, cx, Zero() - placed[1]);
        cy = Select(fromDirection, cy, placed[0]);
        const float4 squared = cx * cx + cy * cy;
        const float4 usable = Greater(squared, Splat(kMinAxisSquaredLength));
        const float4 scale = InvSqrtRefined4(squared);
        Store(&p.axisOfRotation[0][i], Select(usable, cx * scale, Zero()));
        Store(&p.axisOfRotation[1][i], Select(usable, cy * scale, Splat(1.0f)));
        Store(&p.axisOfRotation[2][i], Zero());
    }
}
} // namespace shape_emission
