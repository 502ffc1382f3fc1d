/*
 * Pushes particles along a curl noise field. RunNoiseJobs cuts the range with PlanNoiseJobs, picks
 * a NoiseKernel instantiation for the module's settings and runs it inline or as jobs. For each
 * group of four particles the kernel samples three potentials through the lattice functions,
 * combines their derivatives into a curl, and then applies remap, strength and damping. The result
 * is added to the animated velocity and, where enabled, to the rotation and the noise arrays. Jobs
 * share the module and particle arrays but write separate groups of four, so they need no locking,
 * only the final wait.
 */
#include "Runtime/ParticleSystem/kernels/NoiseKernels.h"

#include <algorithm>

#include "Runtime/Concurrency/JobSystem.h"
#include "Runtime/Math/Random.h"
#include "Runtime/ParticleSystem/CurveForms.h"
#include "Runtime/ParticleSystem/NoiseModule.h"
#include "Runtime/ParticleSystem/ParticleSystemParticles.h"
#include "Runtime/ParticleSystem/kernels/CachedCurveForm.h"
#include "Runtime/Utilities/dynamic_array.h"

using four::Load;
using four::LoadInt;
using four::Splat;
using four::SplatInt;
using four::Store;
using four::StoreInt;
using four::Zero;
using four::float4;
using four::int4;

const int32_t kNoisePermutation[512] = {
#define NUVRO_NOISE_PERMUTATION                                                                                                     \
    151, 160, 137, 91, 90, 15, 131, 13, 201, 95, 96, 53, 194, 233, 7, 225, 140, 36, 103, 30, 69, 142, 8, 99, 37, 240, 21, 10, 23,   \
        190, 6, 148, 247, 120, 234, 75, 0, 26, 197, 62, 94, 252, 219, 203, 117, 35, 11, 32, 57, 177, 33, 88, 237, 149, 56, 87, 174, \
        20, 125, 136, 171, 168, 68, 175, 74, 165, 71, 134, 139, 48, 27, 166, 77, 146, 158, 231, 83, 111, 229, 122, 60, 211, 133,    \
        230, 220, 105, 92, 41, 55, 46, 245, 40, 244, 102, 143, 54, 65, 25, 63, 161, 1, 216, 80, 73, 209, 76, 132, 187, 208, 89, 18, \
        169, 200, 196, 135, 130, 116, 188, 159, 86, 164, 100, 109, 198, 173, 186, 3, 64, 52, 217, 226, 250, 124, 123, 5, 202, 38,   \
        147, 118, 126, 255, 82, 85, 212, 207, 206, 59, 227, 47, 16, 58, 17, 182, 189, 28, 42, 223, 183, 170, 213, 119, 248, 152, 2, \
        44, 154, 163, 70, 221, 153, 101, 155, 167, 43, 172, 9, 129, 22, 39, 253, 19, 98, 108, 110, 79, 113, 224, 232, 178, 185,     \
        112, 104, 218, 246, 97, 228, 251, 34, 242, 193, 238, 210, 144, 12, 191, 179, 162, 241, 81, 51, 145, 235, 249, 14, 239, 107, \
        49, 192, 214, 31, 181, 199, 106, 157, 184, 84, 204, 176, 115, 121, 50, 45, 127, 4, 150, 254, 138, 236, 205, 93, 222, 114,   \
        67, 29, 24, 72, 243, 141, 128, 195, 78, 66, 215, 61, 156, 180
    NUVRO_NOISE_PERMUTATION, NUVRO_NOISE_PERMUTATION
#undef NUVRO_NOISE_PERMUTATION
};

namespace
{
// Gives the diagonal 2D gradients the same unit length as the axis-aligned ones.
constexpr float kSqrtHalf = 0.70710677f;  // bits 0x3F3504F3
constexpr float kSqrtTwo = 1.41421354f;   // bits 0x3FB504F3
// Lower bound on the frequency, which the kernel also divides by.
constexpr float kMinimumFrequency = 1e-6f; // bits 0x358637BD
constexpr float kRotationPerStep = 0.008726646f; // pi / 360, bits 0x3C0EFA35

const float kGradients1D[2] = {1.0f, -1.0f};
const float kGradients2D[8][2] = {{1, 0}, {-1, 0}, {0, 1}, {0, -1}, {kSqrtHalf, kSqrtHalf}, {-kSqrtHalf, kSqrtHalf}, {kSqrtHalf, -kSqrtHalf}, {-kSqrtHalf, -kSqrtHalf}};
// Twelve distinct directions, four of them repeated to fill sixteen entries, so that a hash can be
// reduced with & 15 instead of a modulo by 12.
const float kGradients3D[16][3] = {{1, 1, 0}, {-1, 1, 0}, {1, -1, 0}, {-1, -1, 0}, {1, 0, 1}, {-1, 0, 1}, {1, 0, -1}, {-1, 0, -1},
                                   {0, 1, 1}, {0, -1, 1}, {0, 1, -1}, {0, -1, -1}, {1, 1, 0}, {-1, 1, 0}, {0, -1, 1}, {0, -1, -1}};

// The lattice cell of one coordinate: the masked index per lane and the fraction in [0, 1).
struct Lattice
{
    uint32_t index[4];
    float4 t;
};

Lattice LatticeOf(float4 coordinate, float4 frequency)
{
    const float4 s = coordinate * frequency;
    const float4 truncated = ConvertToFloat(TruncateToInt(s));
    const float4 cell = truncated - And(Greater(truncated, s), Splat(1.0f));
    Lattice lattice;
    lattice.t = s - cell;
    // The mask also wraps negative cells correctly in two's complement, and makes the lattice
    // repeat every 256 cells.
    StoreInt(lattice.index, TruncateToInt(cell) & SplatInt(255u));
    return lattice;
}

float4 Fade(float4 t)
{
    // The quintic 6t^5 - 15t^4 + 10t^3 runs from 0 to 1 with 0.5 in the middle. Its first and
    // second derivatives vanish at both ends, so the derivatives computed below join smoothly
    // between cells.
    return t * t * t * (t * (t * Splat(6.0f) - Splat(15.0f)) + Splat(10.0f));
}

float4 FadeDerivative(float4 t)
{
    // This is 30 t^2 (1 - t)^2, and must be kept in step with Fade: it is the chain rule factor in
    // all three noise functions.
    return Splat(30.0f) * t * t * (t * t - Splat(2.0f) * t + Splat(1.0f));
}

float4 Lerp(float4 a, float4 b, float4 t)
{
    return a + t * (b - a);
}
} // namespace

NoiseDerivatives NoiseDerivatives1D(const NoisePoint& point, float4 frequency)
{
    // The noise value would be the blend of two ramps, G0 * t and G1 * (t - 1), weighted by
    // Fade(t). Only its derivative is worked out, by the product rule.
    const Lattice a = LatticeOf(point.c[0], frequency);
    float g0[4], g1[4];
    for (int lane = 0; lane < 4; ++lane)
    {
        g0[lane] = kGradients1D[kNoisePermutation[a.index[lane]] & 1];
        // The index can be 255, so this lookup may read entry 256, the start of the table's second
        // copy.
        g1[lane] = kGradients1D[kNoisePermutation[a.index[lane] + 1] & 1];
    }
    const float4 t = a.t;
    const float4 G0 = Load(g0), G1 = Load(g1);
    const float4 difference = G1 * (t - Splat(1.0f)) - G0 * t;
    // At t = 0 both fade terms vanish and the result is 2 * frequency * G0. The frequency factor
    // comes from differentiating by the unscaled coordinate.
    const float4 d1 = Splat(2.0f) * frequency * (G0 + FadeDerivative(t) * difference + Fade(t) * (G1 - G0));
    // The value does not depend on a second coordinate, so that derivative is exactly zero.
    return {d1, Zero()};
}

NoiseDerivatives NoiseDerivatives2D(const NoisePoint& point, float4 frequency)
{
    const Lattice la = LatticeOf(point.c[0], frequency);
    const Lattice lb = LatticeOf(point.c[1], frequency);
    // Corner gradients: 00, 10, 01, 11 as (x, y).
    float ga[4][4], gb[4][4];
    for (int lane = 0; lane < 4; ++lane)
    {
        // Hashes are chained, x first and then y. Table entries are at most 255, so A + ib + 1 is
        // at most 511 and stays inside the doubled table.
        const int32_t A = kNoisePermutation[la.index[lane]];
        const int32_t B = kNoisePermutation[la.index[lane] + 1];
        const uint32_t ib = lb.index[lane];
        const int32_t corners[4] = {kNoisePermutation[A + ib] & 7, kNoisePermutation[B + ib] & 7, kNoisePermutation[A + ib + 1] & 7,
                                    kNoisePermutation[B + ib + 1] & 7};
        for (int k = 0; k < 4; ++k)
        {
            ga[k][lane] = kGradients2D[corners[k]][0];
            gb[k][lane] = kGradients2D[corners[k]][1];
        }
    }
    const float4 ta = la.t, tb = lb.t;
    const float4 one = Splat(1.0f);
    const float4 a00 = Load(ga[0]), a10 = Load(ga[1]), a01 = Load(ga[2]), a11 = Load(ga[3]);
    const float4 b00 = Load(gb[0]), b10 = Load(gb[1]), b01 = Load(gb[2]), b11 = Load(gb[3]);
    // Each corner contributes its gradient dotted with the offset from that corner, hence tb - 1
    // or ta - 1 for the corners on the far side.
    const float4 c00 = a00 * ta + b00 * tb;
    const float4 c10 = a10 * (ta - one) + b10 * tb;
    const float4 c01 = a01 * ta + b01 * (tb - one);
    const float4 c11 = a11 * (ta - one) + b11 * (tb - one);
    const float4 u = Fade(ta), v = Fade(tb);
    // The blended value is c00 + u(c10 - c00) + v(c01 - c00) + uvK, so K is the part that depends
    // on both weights and appears in both derivatives.
    const float4 K = c00 - c10 - c01 + c11;
    // The slope from the corner ramps themselves is the corner gradients blended with the same
    // weights as the values.
    const float4 Ga = a00 + u * (a10 - a00) + v * (a01 - a00) + u * v * (a00 - a10 - a01 + a11);
    const float4 Gb = b00 + u * (b10 - b00) + v * (b01 - b00) + u * v * (b00 - b10 - b01 + b11);
    const float4 scale = Splat(kSqrtTwo) * frequency;
    // To the blended gradient is added the change of the weight u with x; d2 does the same for v
    // with y.
    const float4 d1 = (Ga + FadeDerivative(ta) * ((c10 - c00) + v * K)) * scale;
    const float4 d2 = (Gb + FadeDerivative(tb) * ((c01 - c00) + u * K)) * scale;
    return {d1, d2};
}

NoiseDerivatives NoiseDerivatives3D(const NoisePoint& point, float4 frequency)
{
    const Lattice la = LatticeOf(point.c[0], frequency);
    const Lattice lb = LatticeOf(point.c[1], frequency);
    const Lattice lc = LatticeOf(point.c[2], frequency);
    // Corner k = x + 2y + 4z.
    float g[8][3][4];
    for (int lane = 0; lane < 4; ++lane)
    {
        const int32_t A = kNoisePermutation[la.index[lane]];
        const int32_t B = kNoisePermutation[la.index[lane] + 1];
        const uint32_t ib = lb.index[lane];
        const int32_t H[4] = {kNoisePermutation[A + ib], kNoisePermutation[B + ib], kNoisePermutation[A + ib + 1], kNoisePermutation[B + ib + 1]};
        for (int k = 0; k < 8; ++k)
        {
            // The low two bits of k choose the x and y corner, the third the z layer. For k = 5
            // that is H[1] plus the z index plus 1, the corner (1, 0, 1). The sum is again at most
            // 511.
            const int32_t hash = kNoisePermutation[H[k & 3] + lc.index[lane] + (k >> 2)] & 15;
            for (int component = 0; component < 3; ++component)
                g[k][component][lane] = kGradients3D[hash][component];
        }
    }
    const float4 one = Splat(1.0f);
    const float4 t[3] = {la.t, lb.t, lc.t};
    float4 value[8], ga[8], gb[8];
    for (int k = 0; k < 8; ++k)
    {
        // A set bit means the corner lies one cell further along that axis, so the offset from it
        // is one less.
        const float4 x = (k & 1) != 0 ? t[0] - one : t[0];
        const float4 y = (k & 2) != 0 ? t[1] - one : t[1];
        const float4 z = (k & 4) != 0 ? t[2] - one : t[2];
        ga[k] = Load(g[k][0]);
        gb[k] = Load(g[k][1]);
        value[k] = ga[k] * x + gb[k] * y + Load(g[k][2]) * z;
    }
    const float4 u = Fade(t[0]), v = Fade(t[1]), w = Fade(t[2]);
    // Blends eight corner quantities along x, then y, then z; the order of c must match the corner
    // numbering.
    auto trilinear = [&](const float4 (&c)[8]) {
        const float4 y0 = Lerp(Lerp(c[0], c[1], u), Lerp(c[2], c[3], u), v);
        const float4 y1 = Lerp(Lerp(c[4], c[5], u), Lerp(c[6], c[7], u), v);
        return Lerp(y0, y1, w);
    };
    // Derivatives of the interpolation of the corner values with respect to u and v.
    const float4 du = Lerp(Lerp(value[1] - value[0], value[3] - value[2], v), Lerp(value[5] - value[4], value[7] - value[6], v), w);
    const float4 dv = Lerp(Lerp(value[2], value[3], u) - Lerp(value[0], value[1], u), Lerp(value[6], value[7], u) - Lerp(value[4], value[5], u), w);
    // As in two dimensions, this is the blended corner gradient plus the change of the fade
    // weight. No derivative along z is formed, since the curl reads just the first two.
    const float4 d1 = (trilinear(ga) + FadeDerivative(t[0]) * du) * frequency;
    const float4 d2 = (trilinear(gb) + FadeDerivative(t[1]) * dv) * frequency;
    return {d1, d2};
}

namespace
{
template<int Dimension>
NoiseDerivatives SingleOctave(const NoisePoint& point, float4 frequency)
{
    if constexpr (Dimension == 1)
        return NoiseDerivatives1D(point, frequency);
    else if constexpr (Dimension == 2)
        return NoiseDerivatives2D(point, frequency);
    else
        return NoiseDerivatives3D(point, frequency);
}

template<int Dimension>
NoiseDerivatives Fractal(const NoisePoint& point, float4 baseFrequency, int octaves, float4 octaveScale, float4 octaveMultiplier)
{
    // The base octave has amplitude 1, so an octave count of 1 or less returns it unchanged.
    NoiseDerivatives sum = SingleOctave<Dimension>(point, baseFrequency);
    float4 amplitude = Splat(1.0f);
    float4 total = Splat(1.0f);
    float4 frequency = baseFrequency;
    for (int octave = 1; octave < octaves; ++octave)
    {
        frequency = frequency * octaveScale;
        amplitude = amplitude * octaveMultiplier;
        total = total + amplitude;
        const NoiseDerivatives layer = SingleOctave<Dimension>(point, frequency);
        // Each layer's derivatives already contain that layer's own frequency, so a higher octave
        // weighs more here than its amplitude alone suggests.
        sum.d1 = sum.d1 + amplitude * layer.d1;
        sum.d2 = sum.d2 + amplitude * layer.d2;
    }
    // With a multiplier of 0.5 and three octaves the amplitudes 1, 0.5 and 0.25 sum to 1.75, the
    // divisor here.
    return {sum.d1 / total, sum.d2 / total};
}
} // namespace

NoiseDerivatives FractalNoiseDerivatives(int dimension, const NoisePoint& point, float4 baseFrequency, int octaves, float4 octaveScale,
                                         float4 octaveMultiplier)
{
    if (dimension == 1)
        return Fractal<1>(point, baseFrequency, octaves, octaveScale, octaveMultiplier);
    if (dimension == 2)
        return Fractal<2>(point, baseFrequency, octaves, octaveScale, octaveMultiplier);
    // Any dimension other than 1 or 2 is treated as 3.
    return Fractal<3>(point, baseFrequency, octaves, octaveScale, octaveMultiplier);
}

NoiseJobPlan PlanNoiseJobs(size_t first, size_t end)
{
    // An empty or reversed range counts as 0 particles; without the test the unsigned subtraction
    // would wrap to a huge number.
    const size_t n = end > first ? end - first : 0;
    const size_t count = (n + kNoiseParticlesPerJob - 1) / kNoiseParticlesPerJob;
    if (count == 0)
        return {0, 0};
    // Spreads the particles evenly instead of filling jobs to 500. For 1001 particles, count is 3,
    // perJob is 334 and the stride rounds up to 336, giving jobs of 336, 336 and 329. As 500 is
    // itself a multiple of four, the stride cannot exceed it, and the last job is not empty.
    const size_t perJob = (n + count - 1) / count;
    return {count, (perJob + 3) / 4 * 4};
}

void NoiseSamplingOffsets(uint32_t systemSeed, float offsets[3])
{
    // The same seed gives the same offsets, so a system samples the same part of the field on each
    // call. The low 23 bits of a draw are scaled to a float.
    RandomGenerator generator(systemSeed);
    for (int k = 0; k < 3; ++k)
        offsets[k] = static_cast<float>(generator.Get() & 0x7FFFFFu) * RandomFactorScale();
}

namespace
{
// The argument block of one kernel run. It points to the module and particles without owning them,
// so both must outlive the job. The time step is stored four times so that it loads as one
// register; the fourth offset is filler.
struct alignas(16) NoiseJob
{
    const NoiseModule* module;
    ParticleSystemParticles* particles;
    uint64_t first;
    uint64_t end;
    float offsets[4];
    float timeStep[4];
};

// Handles one job's range. The template parameters turn the dimension, octave and axis choices
// into compile-time branches, which keeps them out of the loop. The void pointer must be a
// NoiseJob, as the signature has to match the job entries.
template<int Dimension, bool Fractal, bool SeparateAxes>
void NoiseKernel(void* userData)
{
    const NoiseJob& job = *static_cast<const NoiseJob*>(userData);
    const NoiseModule& module = *job.module;
    ParticleSystemParticles& p = *job.particles;

    const float4 F = Splat(std::max(module.frequency, kMinimumFrequency));
    const float4 inverseF = ReciprocalRefined4(F);
    // The derivatives grow in proportion to the frequency. Damping multiplies by 1 / F to cancel
    // that, so at F = 4 the velocity is scaled by 0.25.
    const float4 damping = module.damping ? inverseF : Splat(1.0f);
    const float4 timeStep = Load(job.timeStep);
    const float4 rotationFactor = timeStep * Splat(kRotationPerStep);
    // Spreads the offsets over a wide stretch of the field: an offset of 0.37 moves the sampling
    // point by 37 units.
    const float4 offset[3] = {Splat(job.offsets[0] * 100.0f), Splat(job.offsets[1] * 100.0f), Splat(job.offsets[2] * 100.0f)};
    const float4 scroll = Splat(module.scrollOffset);
    const float4 octaveScale = Splat(module.octaveScale);
    const float4 octaveMultiplier = Splat(module.octaveMultiplier);
    const int octaves = module.octaves;
    const bool remapEnabled = module.remapEnabled;
    const bool rotate = module.rotationAmount.scalar != 0.0f;
    const bool rotation3D = p.Uses3DRotation();
    const bool noiseOffset = p.Has(ParticleSystemParticles::kNoise0);
    const bool noiseValue = p.Has(ParticleSystemParticles::kNoise1);

    // Built once per job, ahead of the loop, and local to it, so no curve cache is shared between
    // threads.
    CachedCurveForm strength[3] = {CachedCurveForm(module.StrengthOfAxis(0)), CachedCurveForm(module.StrengthOfAxis(1)), CachedCurveForm(module.StrengthOfAxis(2))};
    CachedCurveForm remap[3] = {CachedCurveForm(module.RemapOfAxis(0)), CachedCurveForm(module.RemapOfAxis(1)), CachedCurveForm(module.RemapOfAxis(2))};
    CachedCurveForm positionAmount(module.positionAmount);
    CachedCurveForm rotationAmount(module.rotationAmount);

    auto potential = [&](const NoisePoint& point) {
        // The template parameter Fractal hides the function of that name, so the call has to be
        // qualified with ::.
        if constexpr (Fractal)
            return ::Fractal<Dimension>(point, F, octaves, octaveScale, octaveMultiplier);
        else
            return SingleOctave<Dimension>(point, F);
    };

    for (size_t i = job.first; i < job.end; i += 4)
    {
        const float4 age = CurveTime4(Load(&p.lifetimePercentage[i]));
        const int4 seeds = LoadInt(&p.randomSeed[i]);
        float4 s[3];
        if constexpr (SeparateAxes)
        {
            float4 r[3];
            DrawRandomFactors<3>(seeds, NoiseModule::kStrengthStream, r);
            for (int axis = 0; axis < 3; ++axis)
                s[axis] = strength[axis].At(age, r[axis]);
        }
        else
        {
            float4 r[1];
            DrawRandomFactors<1>(seeds, NoiseModule::kStrengthStream, r);
            // One draw and one curve serve all axes here, so the strength scales the vector
            // without turning it.
            s[0] = s[1] = s[2] = strength[0].At(age, r[0]);
        }

        const float4 X = Load(&p.position[0][i]) + offset[0];
        const float4 Y = Load(&p.position[1][i]) + offset[1];
        const float4 Z = Load(&p.position[2][i]) + offset[2];
        // The extra shift of 100 and the reordered coordinates make the three potentials sample
        // different places of the one lattice. The order inside each point matters, because it
        // decides what d1 and d2 mean in the curl below.
        const float4 X2 = X + Splat(100.0f);
        NoisePoint points[3] = {{{Z, Y, X}}, {{X2, Z, Y}}, {{Y, X2, Z}}};
        // Scroll goes on the last coordinate the dimension reads; on a later one it would have no
        // effect.
        for (NoisePoint& point : points)
            point.c[Dimension - 1] = point.c[Dimension - 1] + scroll;
        const NoiseDerivatives N1 = potential(points[0]);
        const NoiseDerivatives N2 = potential(points[1]);
        const NoiseDerivatives N3 = potential(points[2]);
        // The curl of the potentials (P1, P2, P3). For x it is dP3/dy - dP2/dz, since the third
        // point starts with Y and the second has Z in second place; y and z follow the same
        // pattern. A curl has no divergence, so before remapping and per-axis strengths the field
        // does not gather particles at points.
        float4 n[3] = {N3.d1 - N2.d2, N1.d1 - N3.d2, N2.d1 - N1.d2};

        if (remapEnabled)
        {
            // Maps -2F..2F to curve time 0..1 and clamps the rest. With F = 2, n = 0 reads the
            // curve at 0.5 and n = 4 at 1; a curve output of 0.5 then becomes 0.5 * 4 = 2.
            const float4 toUnit = Splat(0.5f) * inverseF;
            const float4 back = Splat(2.0f) * F;
            for (int axis = 0; axis < 3; ++axis)
            {
                const float4 u = Min(Max(n[axis] * toUnit * Splat(0.5f) + Splat(0.5f), Zero()), Splat(1.0f));
                CachedCurveForm& curve = SeparateAxes ? remap[axis] : remap[0];
                // The random factor is a constant 1, so remapping does not vary with the
                // particle's seed.
                n[axis] = curve.At(u, Splat(1.0f)) * back;
            }
        }

        float4 v[3];
        for (int axis = 0; axis < 3; ++axis)
            v[axis] = damping * s[axis] * n[axis];

        float4 r[1];
        DrawRandomFactors<1>(seeds, NoiseModule::kPositionAmountStream, r);
        const float4 amount = positionAmount.At(age, r[0]);
        // Adds to what the animated velocity already holds. The position amount scales this output
        // only; rotation and the noise arrays use v without it.
        for (int axis = 0; axis < 3; ++axis)
            Store(&p.animatedVelocity[axis][i], Load(&p.animatedVelocity[axis][i]) + amount * v[axis]);

        if (rotate)
        {
            DrawRandomFactors<1>(seeds, NoiseModule::kRotationAmountStream, r);
            const float4 turn = rotationAmount.At(age, r[0]) * rotationFactor;
            // Without 3D rotation only the z angle is turned. The factor already contains the time
            // step, so this is an angle and not a speed.
            for (int axis = rotation3D ? 0 : 2; axis < 3; ++axis)
                Store(&p.rotation[axis][i], Load(&p.rotation[axis][i]) + turn * v[axis]);
        }
        for (int axis = 0; axis < 3; ++axis)
        {
            // The first noise array accumulates displacement over the steps, while the second is
            // overwritten with the present velocity.
            if (noiseOffset)
                Store(&p.noise[0][axis][i], Load(&p.noise[0][axis][i]) + v[axis] * timeStep);
            if (noiseValue)
                Store(&p.noise[1][axis][i], v[axis]);
        }
    }
}

typedef void (*NoiseKernelFunction)(void*);

template<int Dimension, bool Fractal>
NoiseKernelFunction SelectNoiseAxesVariant(const NoiseModule& module)
{
    return module.separateAxes ? &NoiseKernel<Dimension, Fractal, true> : &NoiseKernel<Dimension, Fractal, false>;
}

template<int Dimension>
NoiseKernelFunction SelectNoiseOctaveVariant(const NoiseModule& module)
{
    // Fewer than two octaves takes the single-octave kernel, which skips the summing and the
    // division by the total.
    return module.octaves < 2 ? SelectNoiseAxesVariant<Dimension, false>(module) : SelectNoiseAxesVariant<Dimension, true>(module);
}

// Up to 31 jobs, that is 15500 particles, are recorded on the stack without a temporary
// allocation.
constexpr size_t kStackJobRecords = 31;
} // namespace

void RunNoiseJobs(const NoiseModule& module, ParticleSystemParticles& particles, uint32_t systemSeed, size_t first, size_t end, float timeStep)
{
    const NoiseJobPlan plan = PlanNoiseJobs(first, end);
    if (plan.count == 0)
        return;
    const NoiseKernelFunction kernel = module.quality == 0   ? SelectNoiseOctaveVariant<1>(module)
                                       : module.quality == 1 ? SelectNoiseOctaveVariant<2>(module)
                                                             : SelectNoiseOctaveVariant<3>(module);
    float offsets[3];
    // Drawn once and copied to each job, so the field is continuous across job borders.
    NoiseSamplingOffsets(systemSeed, offsets);

    NoiseJob stackJobs[kStackJobRecords];
    JobArrayEntry stackEntries[kStackJobRecords];
    dynamic_array<NoiseJob> heapJobs(kMemTempJobAlloc);
    dynamic_array<JobArrayEntry> heapEntries(kMemTempJobAlloc);
    NoiseJob* jobs = stackJobs;
    JobArrayEntry* entries = stackEntries;
    if (plan.count > kStackJobRecords)
    {
        // The memory starts uninitialised, so the loop below has to set each field of every
        // record. Entries keep pointers into jobs, so the array must not be resized after this.
        heapJobs.resize_uninitialized(plan.count);
        heapEntries.resize_uninitialized(plan.count);
        jobs = heapJobs.data();
        entries = heapEntries.data();
    }
    for (size_t k = 0; k < plan.count; ++k)
    {
        NoiseJob& job = jobs[k];
        job.module = &module;
        job.particles = &particles;
        job.first = first + k * plan.stride;
        // The stride is rounded up, so the last job has to be cut back to end.
        job.end = std::min(first + (k + 1) * plan.stride, end);
        job.offsets[0] = offsets[0];
        job.offsets[1] = offsets[1];
        job.offsets[2] = offsets[2];
        job.offsets[3] = 0.0f;
        std::fill(job.timeStep, job.timeStep + 4, timeStep);
        entries[k] = {kernel, &job};
    }
    // One job, or no workers to hand the group to: the kernels run on this thread.
    if (plan.count == 1 || !JobSystemExists())
    {
        for (size_t k = 0; k < plan.count; ++k)
            kernel(&jobs[k]);
        return;
    }
    JobFence fence;
    ScheduleJobArray(fence, entries, static_cast<uint32_t>(plan.count));
    // The wait must come before returning: the running kernels read job records that live in this
    // frame or in its temporary arrays.
    fence.Sync();
}
