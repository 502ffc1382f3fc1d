/*
 * Moves orbiting particles four at a time by adding to their animated velocity, leaving positions
 * for integration to change. UpdateOrbitalVelocity turns the run-time form of the three rate
 * curves into a template argument and passes everything on to that family of instances. Their
 * kernel calls InverseTimeStep4 once per range and ApplyOrbitalVelocity once per block, which gets
 * its sines and cosines from SinCos4. The polynomial constants are the one piece of state shared
 * between calls.
 */
#include "Runtime/ParticleSystem/OrbitalVelocity.h"

#include <cstring>

#include "Runtime/ParticleSystem/ParticleSystemParticles.h"

namespace
{
float FloatFromBits(uint32_t bits)
{
    float f;
    std::memcpy(&f, &bits, 4);
    return f;
}

struct SinCosConstants
{
    float turnsPerRadian = FloatFromBits(0x3E22F983u); // 0.15915494
    float q1 = FloatFromBits(0x40C90FDAu);             // 6.283185
    float q3 = FloatFromBits(0xC2255DDCu);             // -41.34166
    float q5 = FloatFromBits(0x42A33422u);             // 81.60182
    float q7 = FloatFromBits(0xC2992322u);             // -76.56862
    float q9 = FloatFromBits(0x421EA0CDu);             // 39.657032
};

const SinCosConstants& Constants()
{
    // Built on first use and read-only afterwards; C++ makes this initialisation thread-safe.
    static const SinCosConstants constants;
    return constants;
}

// sin(2 pi v) through the quarter turn around the nearest zero of the cosine.
four::float4 QuarterTurnSine(four::float4 v)
{
    using namespace four;
    const SinCosConstants& k = Constants();
    const float4 signMask = AsFloat(SplatInt(0x80000000u));
    // Adding 2^23 with the sign of v pushes the fraction out of the mantissa, so n is v rounded to
    // an integer. Simplifying the sum and difference algebraically would lose the rounding.
    const float4 magic = Or(Splat(8388608.0f), And(signMask, v));
    const float4 n = (v + magic) - magic;
    // |v - n| is at most 0.5, so q stays within -0.25 to 0.25, and sin(2 pi q) equals cos(2 pi v).
    // For v = 0.5, n is 0 and q is -0.25, which gives -1.
    const float4 q = Splat(0.25f) - Abs(v - n);
    const float4 s = q * q;
    const float4 a = s * Splat(k.q7) + Splat(k.q5);
    const float4 b = s * Splat(k.q3) + Splat(k.q1);
    const float4 s2 = s * s;
    const float4 t = (s2 * s2) * Splat(k.q9) + (b + s2 * a);
    return q * t;
}

// Bits 0x0DA24260, 0x3089705F and 0x358637BD.
constexpr float kMinSquaredLength = 1e-30f;
constexpr float kMinSpeedModifier = 9.9999997e-10f;
constexpr float kMinTimeStep = 9.9999997e-07f;
}

void SinCos4(four::float4 angle, four::float4& sine, four::float4& cosine)
{
    using namespace four;
    const float4 u = angle * Splat(Constants().turnsPerRadian);
    cosine = QuarterTurnSine(u);
    // Sine is cosine a quarter turn earlier. At angle 0 the fold gives q = 0.25 - 0.25, hence
    // exactly 0.
    sine = QuarterTurnSine(u + Splat(-0.25f));
}

four::float4 InverseTimeStep4(const four::float4& timeStep)
{
    using namespace four;
    // The reciprocal is computed for a zero step too, but the mask clears that lane. The
    // comparison is strict, and negative steps also give 0.
    return And(Greater(timeStep, Splat(kMinTimeStep)), ReciprocalRefined4(timeStep));
}

void ApplyOrbitalVelocity(ParticleSystemParticles& particles, uint64_t i, const Matrix4x4f& displacement, const Matrix4x4f& toLocal,
                          const four::float4& timeStep, const four::float4& inverseTimeStep, const four::float4 rates[3],
                          const four::float4 offset[3], const four::float4& radialSpeed)
{
    using namespace four;
    const bool speedModified = particles.Has(ParticleSystemParticles::kSpeedMultiplier);
    float4 modifier = Splat(1.0f);
    float4 e = timeStep;
    if (speedModified)
    {
        modifier = Load(&particles.speedMultiplier[i]);
        // The modifier stretches time for both the turn and the push, while inverseTimeStep still
        // belongs to the unscaled step.
        e = timeStep * modifier;
    }

    float4 sx, cx, sy, cy, sz, cz;
    SinCos4(e * rates[0], sx, cx);
    SinCos4(e * rates[1], sy, cy);
    SinCos4(e * rates[2], sz, cz);

    const float4 px = Load(&particles.position[0][i]);
    const float4 py = Load(&particles.position[1][i]);
    const float4 pz = Load(&particles.position[2][i]);
    const float* m = toLocal.m_Data;
    const float4 lx = Splat(m[0]) * px + Splat(m[4]) * py + Splat(m[8]) * pz + Splat(m[12]);
    const float4 ly = Splat(m[1]) * px + Splat(m[5]) * py + Splat(m[9]) * pz + Splat(m[13]);
    const float4 lz = Splat(m[2]) * px + Splat(m[6]) * py + Splat(m[10]) * pz + Splat(m[14]);

    const float4 dx = lx - offset[0];
    const float4 dy = ly - offset[1];
    const float4 dz = lz - offset[2];

    // R = Ry Rx Rz: turned about z first, then x, then y.
    const float4 sxsy = sx * sy;
    const float4 sxcy = sx * cy;
    float4 rx = (cy * cz + sxsy * sz) * dx + (sxsy * cz - cy * sz) * dy + (cx * sy) * dz;
    float4 ry = (cx * sz) * dx + (cx * cz) * dy - sx * dz;
    float4 rz = (sxcy * sz - sy * cz) * dx + (sxcy * cz + sy * sz) * dy + (cx * cy) * dz;

    const float4 lengthSquared = rx * rx + ry * ry + rz * rz;
    const float4 pushable = Greater(lengthSquared, Splat(kMinSquaredLength));
    // Dividing by the length here lets push * r move the point by e * radialSpeed along its turned
    // direction. A negative push longer than the radius carries it through the centre. At the
    // centre there is no direction, so the mask drops the push.
    const float4 push = (e * radialSpeed) * InvSqrtRefined4(lengthSquared);
    rx = rx + And(pushable, push * rx);
    ry = ry + And(pushable, push * ry);
    rz = rz + And(pushable, push * rz);

    // Both vectors are relative to the centre, so the offset cancels and need not be added back.
    const float4 deltaX = rx - dx;
    const float4 deltaY = ry - dy;
    const float4 deltaZ = rz - dz;
    const float* d = displacement.m_Data;
    // A difference of points takes no translation, so elements 12 to 14 of the matrix stay out.
    float4 wx = Splat(d[0]) * deltaX + Splat(d[4]) * deltaY + Splat(d[8]) * deltaZ;
    float4 wy = Splat(d[1]) * deltaX + Splat(d[5]) * deltaY + Splat(d[9]) * deltaZ;
    float4 wz = Splat(d[2]) * deltaX + Splat(d[6]) * deltaY + Splat(d[10]) * deltaZ;

    if (speedModified)
    {
        // Integration multiplies by the modifier again; a modifier near 0 moves nothing.
        const float4 divisible = Greater(Abs(modifier), Splat(kMinSpeedModifier));
        wx = And(divisible, wx / modifier);
        wy = And(divisible, wy / modifier);
        wz = And(divisible, wz / modifier);
    }

    float* avx = &particles.animatedVelocity[0][i];
    float* avy = &particles.animatedVelocity[1][i];
    float* avz = &particles.animatedVelocity[2][i];
    // Adds to what is already there, in all four lanes, including any past the end of the range.
    Store(avx, Load(avx) + wx * inverseTimeStep);
    Store(avy, Load(avy) + wy * inverseTimeStep);
    Store(avz, Load(avz) + wz * inverseTimeStep);
}

void UpdateOrbitalVelocity(NUVRO_ORBITAL_KERNEL_PARAMETERS)
{
    const MinMaxCurve* group[3] = {&orbitalX, &orbitalY, &orbitalZ};
    // The templates are only declared here, so each case links against an explicit instantiation
    // for its form.
    switch (GetCurveGroupForm(group, 3))
    {
        case kCurveFormScalar:
            SelectOrbitalOffsetForm<kCurveFormScalar>(NUVRO_ORBITAL_KERNEL_ARGUMENTS);
            break;
        case kCurveFormRandomScalar:
            SelectOrbitalOffsetForm<kCurveFormRandomScalar>(NUVRO_ORBITAL_KERNEL_ARGUMENTS);
            break;
        case kCurveFormPolynomial:
            SelectOrbitalOffsetForm<kCurveFormPolynomial>(NUVRO_ORBITAL_KERNEL_ARGUMENTS);
            break;
        case kCurveFormRandomPolynomial:
            SelectOrbitalOffsetForm<kCurveFormRandomPolynomial>(NUVRO_ORBITAL_KERNEL_ARGUMENTS);
            break;
        default:
            SelectOrbitalOffsetForm<kCurveFormGeneral>(NUVRO_ORBITAL_KERNEL_ARGUMENTS);
            break;
    }
}
