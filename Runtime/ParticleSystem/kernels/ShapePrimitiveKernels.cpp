// The primitive shapes, four new particles per block: each kernel computes its placement
// value (by the radius's or the arc's mode), then its own draws in a fixed order, a
// shape-space point and direction, and hands them to the finishing stage.

#include <algorithm>
#include <cmath>

#include "Runtime/Math/Random.h"
#include "Runtime/ParticleSystem/OrbitalVelocity.h"
#include "Runtime/ParticleSystem/ParticleSystemParticles.h"
#include "Runtime/ParticleSystem/ShapeModule.h"
#include "Runtime/ParticleSystem/kernels/ShapeKernels.h"
#include "Runtime/ParticleSystem/kernels/ShapeTexture.h"

namespace shape_emission
{
using four::Lane;
using four::Load;
using four::Max;
using four::Min;
using four::ReciprocalRefined4;
using four::Select;
using four::Set;
using four::Splat;
using four::Store;
using four::Zero;
using four::float4;

namespace
{
// Places particles on the built-in shapes in blocks of four. EmitPrimitiveShape picks a function
// by shape type; those functions precompute their constants and pass a kernel to ForEachBlock,
// which supplies the timing, runs the kernel, then the finishing stage and finally the texture
// tint. The kernels, PlacementValue and the finishing stage share the module's random generator,
// so the order and number of draws are part of the result. Mesh sources are handed on to
// EmitFromMesh.
constexpr float kDegreesToRadians = 0.017453292f;
constexpr float kShapePi = 3.14159274f;
constexpr float kFullTurn = 6.2831855f;
// Lower limit of the inner share for the cone and donut, reached at full thickness, and the inner
// share of the disc from which a cone draws its random directions.
constexpr float kMinConeRadiusShare = 0.001f;

// What a kernel returns for four particles. Position and direction have no initial value here, so
// a kernel must write all three axes of both; u and v may be left at zero.
struct BlockOutput
{
    float4 position[3];
    float4 direction[3];
    // Where the texture is sampled for the block's particles.
    float4 u = Zero();
    float4 v = Zero();
};

// Runs kernel(timing, out) for every block from the batch's first particle while below
// the count, then the finishing stage.
template<typename Kernel>
void ForEachBlock(ShapeModule& module, const Matrix4x4f& shape, ParticleSystemParticles& p, const EmitBatch& batch,
                  float randomDirectionAmount, Kernel&& kernel)
{
    // Takes the direction amount from the parameter and not from the module, which lets the cone
    // pass 0 after applying the amount itself.
    const FinishSettings settings{randomDirectionAmount, module.sphericalDirectionAmount, module.randomPositionAmount,
                                  module.alignToDirection, batch.deriveAxis};
    const size_t count = p.GetCount();
    const ShapeTextureSampler sampler = InitShapeTextureSampler(module);
    for (size_t i = batch.first; i < count; i += 4)
    {
        const float k = static_cast<float>(i - batch.first);
        PlacementTiming timing;
        // Indices count from the start of the batch, not of the particle array: the second block
        // gets 4, 5, 6, 7.
        timing.index = Splat(k) + Set(0.0f, 1.0f, 2.0f, 3.0f);
        // Limited to 0..1 because the last block can have lanes beyond the final particle, whose
        // timing would run on past the batch.
        timing.fraction = Min(Max(Splat(batch.timingStep) * (Splat(batch.timingOffset) + timing.index), Zero()), Splat(1.0f));
        timing.emittedCount = batch.emittedCount;
        BlockOutput out;
        // The kernel runs before the finishing stage, so its draws come first in the generator's
        // sequence.
        kernel(timing, out);
        FinishShapeEmission(*batch.emitter, shape, p, i, out.position, out.direction, module.m_Random, settings);
        // Tinting follows the finishing stage. The count goes along because the last block may
        // reach past it.
        if (sampler.IsActive())
        {
            float u[4], v[4];
            Store(u, out.u);
            Store(v, out.v);
            TintParticlesFromTexture(sampler, p, i, count, u, v);
        }
    }
}

// The arc's placement in radians; spheres measure their extent from a full turn of pi.
float4 ArcPlacement(ShapeModule& module, bool sphere, const PlacementTiming& timing)
{
    // Called first in the kernels that use an arc, so any draw PlacementValue makes precedes their
    // own.
    const MultiModeParameter& arc = module.arc;
    // Both forms give radians: an arc of 180 is (180 / 360 * 2) * pi = pi for a sphere, and 180 *
    // 0.017453292, again about pi, for the other shapes.
    const float extent = sphere ? ((arc.value / 360.0f) * 2.0f) * kShapePi : arc.value * kDegreesToRadians;
    const float toRadians = kShapePi * 2.0f;
    // The spread is a share of the extent, while the phases are counted in turns and so are scaled
    // by a full turn whatever the arc. The comparison is exact: 359.9 does not count as a full
    // circle.
    return PlacementValue(arc, extent, extent * arc.spread, module.m_ArcPhase * toRadians, module.m_ArcPhasePrevious * toRadians, timing,
                          arc.value == 360.0f, module.m_Random);
}

void EmitSphereLike(ShapeModule& module, const Matrix4x4f& shape, ParticleSystemParticles& p, const EmitBatch& batch, bool hemisphere)
{
    const float radius = module.radius.value;
    // The cube of the inner radius share, computed through logarithms: thickness 0.5 gives 0.125.
    // Thickness 1 takes the log of 0, and exp2 of minus infinity returns 0, a full ball; thickness
    // 0 gives 1, the bare surface. The thickness must not exceed 1, or the logarithm has no value.
    const float e = std::exp2(3.0f * std::log2(1.0f - module.radiusThickness));
    ForEachBlock(module, shape, p, batch, module.randomDirectionAmount, [&](const PlacementTiming& timing, BlockOutput& out) {
        const float4 phi = ArcPlacement(module, true, timing);
        // Height is drawn before radius for both forms; the hemisphere remaps its draw instead of
        // drawing again, so both use the same number of draws.
        float4 rz = Draw(module.m_Random);
        const float4 rRadius = Draw(module.m_Random);
        if (hemisphere)
            rz = Splat(0.5f) * rz + Splat(0.5f);
        // An evenly distributed height gives an even spread over a sphere's surface. For the
        // hemisphere rz lies in 0.5..1, so z covers 0..1.
        const float4 z = Splat(2.0f) * rz - Splat(1.0f);
        const float4 s = Sqrt4(Splat(1.0f) - z * z);
        float4 sine, cosine;
        SinCos4(phi, sine, cosine);
        out.direction[0] = s * cosine;
        out.direction[1] = s * sine;
        out.direction[2] = z;
        // The cube root spreads points evenly through the shell's volume. With e = 0.125, a draw
        // of 0 lands on the full radius and a draw of 1 on the cube root of 0.125, half the
        // radius.
        const float4 distance = Splat(radius) * CubeRoot4(Splat(e) * rRadius + (Splat(1.0f) - rRadius));
        for (int axis = 0; axis < 3; ++axis)
            out.position[axis] = out.direction[axis] * distance;
        // Scales the angle so that a full turn of 6.2831855 becomes 1. v is the remapped rz, so a
        // hemisphere samples v from 0.5 upwards.
        out.u = phi * Splat(0.15915494f);
        out.v = rz;
    });
}

void EmitConeLike(ShapeModule& module, const Matrix4x4f& shape, ParticleSystemParticles& p, const EmitBatch& batch, bool volume)
{
    const float radius = module.radius.value;
    const float angle = module.angle * kDegreesToRadians;
    float4 sineA, cosineA;
    // The angle is the same for all particles, so one lane of the four-wide result is enough.
    SinCos4(Splat(angle), sineA, cosineA);
    const float sinA = Lane(sineA, 0), cosA = Lane(cosineA, 0);
    // The floor keeps the inner share above zero at full thickness. It bounds the squared radius:
    // thickness 0.25 lets w run from 1 down to 0.75 and rho from 1 down to about 0.866.
    const float t0 = std::max(1.0f - module.radiusThickness, kMinConeRadiusShare);
    const float randomAmount = module.randomDirectionAmount;
    // The cone turns its own directions at random; the cone volume leaves it to the
    // finishing stage.
    ForEachBlock(module, shape, p, batch, volume ? randomAmount : 0.0f, [&](const PlacementTiming& timing, BlockOutput& out) {
        const float4 phi = ArcPlacement(module, false, timing);
        const float4 rRadius = Draw(module.m_Random);
        const float4 w = Splat(t0) * rRadius + (Splat(1.0f) - rRadius);
        // The square root turns an even spread of w into an even spread over the base's area.
        const float4 rho = Sqrt4(w);
        float4 sine, cosine;
        SinCos4(phi, sine, cosine);
        const float4 baseX = Splat(radius) * rho * cosine, baseY = Splat(radius) * rho * sine;
        // The tilt grows with the distance from the axis: a particle at the centre heads straight
        // along z, one on the rim leans by the full cone angle.
        float4 dx = rho * cosine, dy = rho * sine;
        // These two draws happen only for the plain cone with a nonzero amount, so switching the
        // amount on shifts the generator's later results.
        if (!volume && randomAmount > 0.0f)
        {
            const float4 rTheta = Draw(module.m_Random);
            const float4 rQ = Draw(module.m_Random);
            float4 sineTheta, cosineTheta;
            SinCos4(rTheta * Splat(kFullTurn), sineTheta, cosineTheta);
            // A random point in the unit disc, spread evenly by the square root. The tilt then
            // moves towards it by the amount: at 1 the point replaces the tilt, at 0.5 it lands
            // halfway.
            const float4 q = Sqrt4(Splat(kMinConeRadiusShare) * rQ + (Splat(1.0f) - rQ));
            const float4 a = Splat(randomAmount);
            dx = dx + a * (q * cosineTheta - dx);
            dy = dy + a * (q * sineTheta - dy);
        }
        out.direction[0] = Splat(sinA) * dx;
        out.direction[1] = Splat(sinA) * dy;
        out.direction[2] = Splat(cosA);
        out.position[0] = baseX;
        out.position[1] = baseY;
        out.position[2] = Zero();
        out.u = w * cosine * Splat(0.5f) + Splat(0.5f);
        out.v = w * sine * Splat(0.5f) + Splat(0.5f);
        if (volume)
        {
            const float4 rLength = Draw(module.m_Random);
            // The direction is shorter than 1 inside the rim, so it is normalised to make the
            // distance independent of rho. With a direction of length 0.5, a cone length of 4 and
            // a draw of 0.5, along is 2 * 2 = 4 and the particle moves 4 * 0.5 = 2 units.
            const float4 squared = out.direction[0] * out.direction[0] + out.direction[1] * out.direction[1] + out.direction[2] * out.direction[2];
            // Near a cone angle of 90 degrees the centre's direction almost vanishes; such a lane
            // stays on the base instead of being multiplied by a huge reciprocal.
            const float4 usable = Greater(squared, Splat(1e-30f));
            const float4 along = Select(usable, InvSqrtRefined4(squared), Zero()) * (Splat(module.length) * rLength);
            for (int axis = 0; axis < 3; ++axis)
                out.position[axis] = out.position[axis] + out.direction[axis] * along;
        }
    });
}

void EmitCircle(ShapeModule& module, const Matrix4x4f& shape, ParticleSystemParticles& p, const EmitBatch& batch)
{
    const float radius = module.radius.value;
    // The squared inner radius share, matching the square root below: thickness 0.5 gives 0.25, so
    // rho runs from 0.5 at a draw of 0 to 1 at a draw of 1, evenly over the ring's area.
    const float e = (1.0f - module.radiusThickness) * (1.0f - module.radiusThickness);
    ForEachBlock(module, shape, p, batch, module.randomDirectionAmount, [&](const PlacementTiming& timing, BlockOutput& out) {
        const float4 phi = ArcPlacement(module, false, timing);
        const float4 rRadius = Draw(module.m_Random);
        const float4 rho = Sqrt4(Splat(e) + Splat(1.0f - e) * rRadius);
        float4 sine, cosine;
        SinCos4(phi, sine, cosine);
        out.position[0] = Splat(radius) * rho * cosine;
        out.position[1] = Splat(radius) * rho * sine;
        out.position[2] = Zero();
        // Points outward with unit length wherever the particle sits in the disc, unlike the cone,
        // where rho scales the sideways part.
        out.direction[0] = cosine;
        out.direction[1] = sine;
        out.direction[2] = Zero();
        out.u = rho * cosine * Splat(0.5f) + Splat(0.5f);
        out.v = rho * sine * Splat(0.5f) + Splat(0.5f);
    });
}

void EmitSingleSidedEdge(ShapeModule& module, const Matrix4x4f& shape, ParticleSystemParticles& p, const EmitBatch& batch)
{
    const MultiModeParameter& radius = module.radius;
    const float r = radius.value;
    ForEachBlock(module, shape, p, batch, module.randomDirectionAmount, [&](const PlacementTiming& timing, BlockOutput& out) {
        // The radius parameter's own mode places the particles here, and its spread is scaled to
        // the edge's length unit. The closed-circle flag that a full arc sets is false for an
        // edge.
        const float4 o = PlacementValue(radius, r, r * radius.spread, module.m_RadiusPhase, module.m_RadiusPhasePrevious, timing, false,
                                        module.m_Random);
        // Maps 0..r onto -r..r: with r = 2, a placement of 0.5 lands at -1.
        out.position[0] = Splat(2.0f) * o - Splat(r);
        // A zero-length edge samples its first column.
        out.u = r != 0.0f ? o * ReciprocalRefined4(Splat(r)) : Zero();
        out.position[1] = Zero();
        out.position[2] = Zero();
        out.direction[0] = Zero();
        out.direction[1] = Splat(1.0f);
        out.direction[2] = Zero();
    });
}

void EmitDonut(ShapeModule& module, const Matrix4x4f& shape, ParticleSystemParticles& p, const EmitBatch& batch)
{
    const float radius = module.radius.value;
    const float t0 = std::max(1.0f - module.radiusThickness, kMinConeRadiusShare);
    ForEachBlock(module, shape, p, batch, module.randomDirectionAmount, [&](const PlacementTiming& timing, BlockOutput& out) {
        const float4 phi = ArcPlacement(module, false, timing);
        const float4 rTheta = Draw(module.m_Random);
        const float4 rHeight = Draw(module.m_Random);
        float4 sinePhi, cosinePhi, sineTheta, cosineTheta;
        SinCos4(phi, sinePhi, cosinePhi);
        SinCos4(rTheta * Splat(kFullTurn), sineTheta, cosineTheta);
        // The share of the tube's radius, linear in the draw and without a square root, so
        // particles gather towards the tube's centre line. Thickness 0 gives 1, the tube's
        // surface.
        const float4 h = Splat(t0) + Splat(1.0f - t0) * rHeight;
        const float4 tube = h * Splat(module.donutRadius);
        // Distance from the donut's axis. With radius 3 and a tube of 1, theta 0 gives 4, the
        // outer rim, while a quarter turn gives 3 with z at 1.
        const float4 ring = Splat(radius) + tube * cosineTheta;
        out.position[0] = cosinePhi * ring;
        out.position[1] = sinePhi * ring;
        out.position[2] = tube * sineTheta;
        // The unit vector from the tube's centre line out through the particle, combining both
        // angles.
        out.direction[0] = cosinePhi * cosineTheta;
        out.direction[1] = sinePhi * cosineTheta;
        out.direction[2] = sineTheta;
        // The texture covers the tube's cross-section; phi plays no part, so the image repeats all
        // around the ring.
        out.u = h * cosineTheta * Splat(0.5f) + Splat(0.5f);
        out.v = h * sineTheta * Splat(0.5f) + Splat(0.5f);
    });
}

void EmitFlat(ShapeModule& module, const Matrix4x4f& shape, ParticleSystemParticles& p, const EmitBatch& batch, bool box)
{
    // Neither arc nor timing is used: every coordinate is a plain draw, giving a unit shape
    // centred on the origin.
    ForEachBlock(module, shape, p, batch, module.randomDirectionAmount, [&](const PlacementTiming&, BlockOutput& out) {
        const float4 rx = Draw(module.m_Random);
        const float4 ry = Draw(module.m_Random);
        out.position[0] = rx - Splat(0.5f);
        out.position[1] = ry - Splat(0.5f);
        // The third draw is made for the box alone, so a rectangle takes two generator steps per
        // block and a box three.
        out.position[2] = box ? Draw(module.m_Random) - Splat(0.5f) : Zero();
        out.u = rx;
        out.v = ry;
        out.direction[0] = Zero();
        out.direction[1] = Zero();
        out.direction[2] = Splat(1.0f);
    });
}

// Points on the box's faces (edges false) or edges: the face axis is picked by a raw draw
// mod 3; the shell thickness pulls the coordinates inwards.
void EmitBoxShell(ShapeModule& module, const Matrix4x4f& shape, ParticleSystemParticles& p, const EmitBatch& batch, bool edges)
{
    const Vector3f thickness = module.boxThickness;
    ForEachBlock(module, shape, p, batch, module.randomDirectionAmount, [&](const PlacementTiming&, BlockOutput& out) {
        // Braced initialisers are evaluated left to right, which fixes the draws to x, y, z. The
        // raw words for the face choice come next, then the three thickness draws; all are made
        // whether or not a lane needs them.
        float4 c[3] = {Draw(module.m_Random), Draw(module.m_Random), Draw(module.m_Random)};
        uint32_t words[4];
        module.m_Random.Get(words);
        const float4 t[3] = {Draw(module.m_Random), Draw(module.m_Random), Draw(module.m_Random)};
        float faces[4];
        for (int lane = 0; lane < 4; ++lane)
            faces[lane] = static_cast<float>(words[lane] % 3u);
        const float4 face = Load(faces);
        for (int axis = 0; axis < 3; ++axis)
        {
            const float4 onAxis = Equal(face, Splat(static_cast<float>(axis)));
            // The comparison yields a bit mask, and masking 1.0 with it gives exactly 1 or 0: 0.7
            // snaps to 1 and 0.3 to 0.
            const float4 snapped = And(GreaterEqual(c[axis], Splat(0.5f)), Splat(1.0f));
            // Faces snap the face axis; edges snap the other two.
            c[axis] = edges ? Select(onAxis, c[axis], snapped) : Select(onAxis, snapped, c[axis]);
            // At thickness 0 the factor is 1 for any draw, so snapped coordinates stay on the
            // box's faces or edges.
            c[axis] = c[axis] * (Splat(1.0f - thickness[axis]) * t[axis] + (Splat(1.0f) - t[axis]));
            out.position[axis] = c[axis] - Splat(0.5f);
        }
        out.u = c[0];
        out.v = c[1];
        out.direction[0] = Zero();
        out.direction[1] = Zero();
        out.direction[2] = Splat(1.0f);
    });
}
} // namespace

// Entry point for a batch. The shape type alone selects the function, and an unhandled type leaves
// the particles as they are.
void EmitPrimitiveShape(ShapeModule& module, const Matrix4x4f& shape, ParticleSystemParticles& p, const EmitBatch& batch)
{
    switch (module.type)
    {
        case kShapeSphere:
            EmitSphereLike(module, shape, p, batch, false);
            break;
        case kShapeHemisphere:
            EmitSphereLike(module, shape, p, batch, true);
            break;
        case kShapeCone:
            EmitConeLike(module, shape, p, batch, false);
            break;
        case kShapeConeVolume:
            EmitConeLike(module, shape, p, batch, true);
            break;
        case kShapeBox:
            EmitFlat(module, shape, p, batch, true);
            break;
        case kShapeRectangle:
            EmitFlat(module, shape, p, batch, false);
            break;
        case kShapeCircle:
            EmitCircle(module, shape, p, batch);
            break;
        case kShapeSingleSidedEdge:
            EmitSingleSidedEdge(module, shape, p, batch);
            break;
        case kShapeDonut:
            EmitDonut(module, shape, p, batch);
            break;
        case kShapeBoxSurface:
            EmitBoxShell(module, shape, p, batch, false);
            break;
        case kShapeBoxEdge:
            EmitBoxShell(module, shape, p, batch, true);
            break;
        case kShapeMesh:
            EmitFromMesh(module, shape, p, batch);
            // Advanced after the emission, because EmitFromMesh adds its own index within the
            // batch to the old total. The other shapes leave this counter alone.
            module.m_EmittedCount += batch.emittedCount;
            break;
        default:
            // Renderer and sprite sources (not resolved yet), obsolete and unknown types:
            // nothing.
            break;
    }
}
} // namespace shape_emission
