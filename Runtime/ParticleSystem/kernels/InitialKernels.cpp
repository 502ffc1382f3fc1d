/*
 * Gives newly emitted particles their start values, four lanes at a time. Both entry points decide
 * the curve forms and storage layout once in a StartSetup, then for each group draw lifetimes,
 * sizes, rotations and colour from the module and pass them to WriteGroup. The module's generator
 * is shared state that advances with each draw, so the order and number of draws determine the
 * values of later particles. The batch path applies the module's overrides and starts at age zero;
 * the event path ignores them, computes the age already reached and may skip whole groups.
 */
#include "Runtime/ParticleSystem/kernels/InitialKernels.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>

#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Math/Random.h"
#include "Runtime/ParticleSystem/CurveForms.h"
#include "Runtime/ParticleSystem/FourLane.h"
#include "Runtime/ParticleSystem/InitialModule.h"
#include "Runtime/ParticleSystem/ParticleSystemParticles.h"

namespace
{
using four::AnyLane;
using four::Greater;
using four::Load;
using four::LoadInt;
using four::Max;
using four::Splat;
using four::Store;
using four::Zero;
using four::float4;

// Selects the random stream for the rotation sign, which is derived from the particle's seed and
// so takes no step of the module's generator.
constexpr uint32_t kKernelRotationDirectionOffset = 0xFF2BB1A4u;

// Each call advances the module's generator, so calls must not be reordered, merged or dropped.
// Callers keep to one call per statement, because C++ does not fix the order in which function
// arguments are evaluated.
float4 NextFactors(InitialModule& module)
{
    float factors[4];
    module.NextRandomFactors(factors);
    return Load(factors);
}

// How a start curve is evaluated four particles at a time; the forms whose four-lane
// evaluation is not the curve's own per-particle one take it lane by lane.
enum StartCurveForm
{
    kStartScalar,
    kStartRandomScalar,
    kStartPolynomial,
    kStartRandomPolynomial,
    kStartPerLane,
};

// Curves qualify for the polynomial forms only when IsOptimized holds; other curves, and states
// not listed here, fall back to the per-lane form.
StartCurveForm StartFormOf(const MinMaxCurve& curve)
{
    switch (curve.minMaxState)
    {
        case kMMCScalar:
            return kStartScalar;
        case kMMCTwoConstants:
            return kStartRandomScalar;
        case kMMCCurve:
            return curve.IsOptimized() ? kStartPolynomial : kStartPerLane;
        case kMMCTwoCurves:
            return curve.IsOptimized() ? kStartRandomPolynomial : kStartPerLane;
        default:
            return kStartPerLane;
    }
}

// The factors r are drawn by the caller before the form is looked at, so a constant curve costs
// the same generator step as a random one and changing a curve's form does not shift later draws.
float4 EvaluateStart(const MinMaxCurve& curve, StartCurveForm form, float4 t, float4 r)
{
    switch (form)
    {
        case kStartScalar:
            return EvaluateCurveForm<kCurveFormScalar>(curve, t, r);
        case kStartRandomScalar:
            return EvaluateCurveForm<kCurveFormRandomScalar>(curve, t, r);
        case kStartPolynomial:
            return EvaluateCurveForm<kCurveFormPolynomial>(curve, t, r);
        case kStartRandomPolynomial:
            return EvaluateCurveForm<kCurveFormRandomPolynomial>(curve, t, r);
        default:
        {
            // Unpacks the lanes, calls the curve's own Evaluate on each and packs the results
            // again.
            float times[4], factors[4], out[4];
            Store(times, t);
            Store(factors, r);
            for (int lane = 0; lane < 4; ++lane)
                out[lane] = curve.Evaluate(times[lane], factors[lane]);
            return Load(out);
        }
    }
}

void StoreSplat(float* out, float value)
{
    Store(out, Splat(value));
}

// What a run of new particles reads of the module and the storage, decided once.
struct StartSetup
{
    StartCurveForm lifetime, size, sizeY, sizeZ, rotation, rotationX, rotationY;
    MinMaxGradient::EvaluateColor32x4Function evaluateColor;
    // The two draws flags read sizes3D and rotations3D, and members are initialized in declaration
    // order, so those two must stay declared first. A draws flag needs both storage for the extra
    // axes and the module's per-axis setting.
    bool sizes3D, rotations3D, drawsSizeYZ, drawsRotationXY;
    float4 share;

    StartSetup(const InitialModule& module, const ParticleSystemParticles& particles)
        : lifetime(StartFormOf(module.startLifetime)), size(StartFormOf(module.startSize)), sizeY(StartFormOf(module.startSizeY)),
          sizeZ(StartFormOf(module.startSizeZ)), rotation(StartFormOf(module.startRotation)),
          rotationX(StartFormOf(module.startRotationX)), rotationY(StartFormOf(module.startRotationY)),
          evaluateColor(MinMaxGradient::SelectEvaluateColor32x4(module.startColor)), sizes3D(particles.Uses3DSize()),
          rotations3D(particles.Uses3DRotation()), drawsSizeYZ(sizes3D && module.size3D), drawsRotationXY(rotations3D && module.rotation3D),
          share(Splat(module.randomizeRotationDirection))
    {
    }
};

// The values of one group after its lifetime: sizes, rotations and colour.
struct StartGroup
{
    float4 sizeX, sizeY, sizeZ;
    float4 rotationX, rotationY, rotationZ;
    uint32_t colors[4];
};

// One step of the generator each for the sizes, the rotations and the colour; with
// Overrides the block's multipliers, offsets and colour multiplier apply.
// Max(a, b) keeps b on ties and NaN, as std::max(b, a) does.
template<bool Overrides>
void DrawSizesRotationsAndColor(InitialModule& module, const StartSetup& setup, const EmitOverrides& o, float4 t, const float* laneTimes,
                                const uint32_t* seeds, StartGroup& out)
{
    // Negative or NaN curve results become 0 before the override multiplier is applied: a curve
    // value of -0.5 with multiplier 2 gives 0.
    const float4 s = Max(EvaluateStart(module.startSize, setup.size, t, NextFactors(module)), Zero());
    const float4 mx = Splat(o.size.x), my = Splat(o.size.y), mz = Splat(o.size.z);
    out.sizeX = Overrides ? mx * s : s;
    out.sizeY = Overrides ? my * s : s;
    out.sizeZ = Overrides ? mz * s : s;
    // Without separate axes the single draw s serves all three, so proportions depend on the
    // multipliers alone. With them, Y and Z each take a further step and replace the values set
    // above.
    if (setup.drawsSizeYZ)
    {
        const float4 y = Max(EvaluateStart(module.startSizeY, setup.sizeY, t, NextFactors(module)), Zero());
        const float4 z = Max(EvaluateStart(module.startSizeZ, setup.sizeZ, t, NextFactors(module)), Zero());
        out.sizeY = Overrides ? my * y : y;
        out.sizeZ = Overrides ? mz * z : z;
    }
    float4 direction[1];
    DrawRandomFactors<1>(LoadInt(seeds), kKernelRotationDirectionOffset, direction);
    // A factor above the share gives +1, otherwise -1: with a share of 0.25, a factor of 0.6 keeps
    // the direction and 0.1 reverses it. The one sign is used for all axes of a particle.
    const float4 sign = Select(Greater(direction[0], setup.share), Splat(1.0f), Splat(-1.0f));
    auto rotated = [&](const MinMaxCurve& curve, StartCurveForm form, float offset) {
        const float4 value = EvaluateStart(curve, form, t, NextFactors(module));
        // The offset is added before the sign, so it is mirrored too: offset 10, value 20 and sign
        // -1 give -30.
        return sign * (Overrides ? Splat(offset) + value : value);
    };
    // Z is drawn before X and Y, so a system rotating about one axis uses the same first step as
    // one rotating about three.
    out.rotationZ = rotated(module.startRotation, setup.rotation, o.rotation.z);
    out.rotationX = out.rotationY = Zero();
    if (setup.drawsRotationXY)
    {
        out.rotationX = rotated(module.startRotationX, setup.rotationX, o.rotation.x);
        out.rotationY = rotated(module.startRotationY, setup.rotationY, o.rotation.y);
    }
    // Colour is drawn last and takes its factors as a plain array, which is the form evaluateColor
    // accepts.
    float colorFactors[4];
    module.NextRandomFactors(colorFactors);
    setup.evaluateColor(module.startColor, laneTimes, colorFactors, out.colors);
    if (Overrides)
        for (uint32_t& color : out.colors)
            color = MultiplyPackedColors(color, o.color);
}

// Writes a group at particle i (four lanes; the caller's count keeps lanes of them).
void WriteGroup(ParticleSystemParticles& particles, const StartSetup& setup, size_t i, size_t lanes, const Vector3f& position,
                const Vector3f& velocity, const Vector3f& axisOfRotation, const Vector3f& inheritedVelocity, uint32_t parentTag,
                const StartGroup& values, const uint32_t* seeds, float4 agePercent, float4 inverseLifetime, float& largestSize)
{
    // Optional arrays are written only when the storage carries them; these flags are read once
    // for use in the loops below.
    const bool axes = particles.Has(ParticleSystemParticles::kAxisOfRotation);
    const bool inherited = particles.Has(ParticleSystemParticles::kInheritedVelocity);
    const bool angular = particles.Has(ParticleSystemParticles::kAngularVelocity);
    const bool currentSizes = particles.Has(ParticleSystemParticles::kCurrentSize);
    for (int axis = 0; axis < 3; ++axis)
    {
        // Vector stores fill four lanes even in a short group, so the storage must have room up to
        // i + 4. Lanes beyond the count hold filler.
        StoreSplat(&particles.position[axis][i], position[axis]);
        StoreSplat(&particles.velocity[axis][i], velocity[axis]);
        StoreSplat(&particles.animatedVelocity[axis][i], 0.0f);
        if (axes)
            StoreSplat(&particles.axisOfRotation[axis][i], axisOfRotation[axis]);
        if (inherited)
            StoreSplat(&particles.inheritedVelocity[axis][i], inheritedVelocity[axis]);
        // Angular velocity about Z is reset whenever the array exists, X and Y only with 3D
        // rotation.
        if ((axis == 2 || setup.rotations3D) && angular)
            StoreSplat(&particles.angularVelocity[axis][i], 0.0f);
        for (int set = 0; set < 2; ++set)
            if (particles.Has(set == 0 ? ParticleSystemParticles::kNoise0 : ParticleSystemParticles::kNoise1))
                StoreSplat(&particles.noise[set][axis][i], 0.0f);
    }
    // Index 2 holds the rotation and index 0 the size when the storage keeps a single axis of
    // each.
    Store(&particles.rotation[2][i], values.rotationZ);
    Store(&particles.startSize[0][i], values.sizeX);
    if (currentSizes)
        Store(&particles.size[0][i], values.sizeX);
    if (setup.rotations3D)
    {
        Store(&particles.rotation[0][i], values.rotationX);
        Store(&particles.rotation[1][i], values.rotationY);
    }
    if (setup.sizes3D)
    {
        Store(&particles.startSize[1][i], values.sizeY);
        Store(&particles.startSize[2][i], values.sizeZ);
        if (currentSizes)
        {
            Store(&particles.size[1][i], values.sizeY);
            Store(&particles.size[2][i], values.sizeZ);
        }
    }
    if (particles.Has(ParticleSystemParticles::kSpeedMultiplier))
        StoreSplat(&particles.speedMultiplier[i], 1.0f);
    Store(&particles.lifetimePercentage[i], agePercent);
    Store(&particles.inverseStartLifetime[i], inverseLifetime);

    float largest[4];
    Store(largest, Max(Max(values.sizeZ, values.sizeY), values.sizeX));
    const int integerArrays = particles.GetIntegerArrayCount();
    // This part runs over the real lanes only, so filler lanes neither change bits of neighbouring
    // particles nor raise largestSize.
    for (size_t lane = 0; lane < lanes; ++lane)
    {
        const size_t index = i + lane;
        particles.color[index] = values.colors[lane];
        particles.randomSeed[index] = seeds[lane];
        for (int k = 0; k < integerArrays; ++k)
            particles.integers[k][index] = 0;
        if (particles.Has(ParticleSystemParticles::kRibbonParents))
            particles.ribbonParents[index] = parentTag;
        if (particles.Has(ParticleSystemParticles::kScriptMarkedBits))
            particles.SetBit(particles.scriptMarkedBits, index, false);
        if (particles.Has(ParticleSystemParticles::kLightsBits))
            particles.SetBit(particles.lightsBits, index, false);
        largestSize = std::max(largestSize, largest[lane]);
    }
}
} // namespace

void StartMainModuleParticles(InitialModule& module, const InitialStartBatch& batch, ParticleSystemParticles& particles, size_t first,
                              size_t n, float& largestSize)
{
    Assert(first % 4 == 0);
    const StartSetup setup(module, particles);
    const EmitOverrides& o = module.GetEmitOverrides();
    // Infinity marks an emit time that was not set; any other value replaces the curve time of
    // every particle in the batch.
    const bool emitTimeSet = o.emitTime != std::numeric_limits<float>::infinity();
    const Vector3f position = batch.frame.GetPosition();
    const Vector3f velocity = InitialModule::EmissionDirection(batch.frame);
    for (size_t group = 0; group < n; group += 4)
    {
        const size_t lanes = std::min<size_t>(4, n - group);
        // Lanes past n keep time 0, since CurveTime is asked only for particles in the batch. They
        // still use up random values: 6 particles advance the generator as far as 8 do.
        float laneTimes[4] = {0.0f, 0.0f, 0.0f, 0.0f};
        for (size_t lane = 0; lane < lanes; ++lane)
            laneTimes[lane] = emitTimeSet ? o.emitTime : batch.CurveTime(group + lane);
        const float4 t = Load(laneTimes);
        uint32_t seeds[4];
        // Seeds are taken before the lifetime here, but after it in the event path. The lifetime's
        // floor is applied after the multiplier, so a multiplier of 0 yields kShortestLifetime,
        // and that is what divides 1 below.
        module.random.Get(seeds);
        // One step of the generator per attribute, in the record form's order.
        const float4 lifetime = Max(Splat(o.lifetimeMultiplier) * EvaluateStart(module.startLifetime, setup.lifetime, t, NextFactors(module)),
                                    Splat(InitialModule::kShortestLifetime));
        StartGroup values;
        DrawSizesRotationsAndColor<true>(module, setup, o, t, laneTimes, seeds, values);
        WriteGroup(particles, setup, first + group, lanes, position, velocity, o.axisOfRotation, batch.inheritedVelocity, o.parentTag, values,
                   seeds, Zero(), Splat(1.0f) / lifetime, largestSize);
    }
}

size_t StartEmissionEventParticles(InitialModule& module, const InitialEmissionEvent& event, const Matrix4x4f& frame,
                                   ParticleSystemParticles& particles, size_t next, float* ages, float& largestSize)
{
    const StartSetup setup(module, particles);
    // Default overrides, from which only the axis of rotation is read, because the draw below is
    // instantiated without overrides.
    const EmitOverrides none;
    const Vector3f position = frame.GetPosition();
    const Vector3f velocity = InitialModule::EmissionDirection(frame);
    // All particles of an event share one curve time; they differ by their random factors and
    // elapsed times.
    const float laneTimes[4] = {event.curveTime, event.curveTime, event.curveTime, event.curveTime};
    const float4 t = Load(laneTimes);
    const size_t start = next;
    for (size_t group = 0; group < event.count; group += 4)
    {
        const size_t lanes = std::min<size_t>(4, event.count - group);
        const float4 lifetime =
            Max(EvaluateStart(module.startLifetime, setup.lifetime, t, NextFactors(module)), Splat(InitialModule::kShortestEventLifetime));
        float elapsed[4];
        // Elapsed time grows with the particle's index in the event: firstElapsed 0.01, spacing
        // 0.02, firstIndex 3, group 4 and lane 1 give 0.01 + 0.02 * 8 = 0.17.
        for (int lane = 0; lane < 4; ++lane)
            elapsed[lane] = event.firstElapsed + event.spacing * float(event.firstIndex + group + size_t(lane));
        const float4 left = lifetime - Load(elapsed);
        // A group none of whose particles outlives the frame takes no further step.
        if (!AnyLane(Greater(left, Zero())))
            continue;
        uint32_t seeds[4];
        module.random.Get(seeds);
        StartGroup values;
        DrawSizesRotationsAndColor<false>(module, setup, none, t, laneTimes, seeds, values);
        // Age is a percentage: lifetime 2 with 0.5 elapsed leaves 1.5, giving 25. A particle that
        // expired beside a survivor gets 100 or more, for example 150 at 3 elapsed.
        const float4 age = Max(Splat(1.0f) - left / lifetime, Zero()) * Splat(100.0f);
        WriteGroup(particles, setup, next, lanes, position, velocity, none.axisOfRotation, Vector3f(0.0f, 0.0f, 0.0f), 0u, values, seeds, age,
                   Splat(1.0f) / lifetime, largestSize);
        // ages is indexed from this call's first written particle, not from the start of the
        // storage.
        for (size_t lane = 0; lane < lanes; ++lane)
            ages[next - start + lane] = elapsed[lane];
        // next moves only for written groups, so skipped ones leave no gap: with 6 particles and
        // the first group skipped, the result is start + 2. Only the last group can be short, so
        // earlier groups advance by four.
        next += lanes;
    }
    return next;
}
