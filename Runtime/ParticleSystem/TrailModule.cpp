/*
 * Records particle positions as time-stamped points in per-particle rings and drops points that
 * have outlived the trail. TransferFields runs one field list for both reading and writing, clamps
 * the values and raises needsClear when the mode or the space has changed. RecordPoints acts on
 * that flag first, then advances the shared trailClock, expires old points with the span from
 * EvaluateTrailLifetime and appends new ones. The random draws start from each particle's own
 * seed, so a particle gets the same draw at every step.
 */
#include "Runtime/ParticleSystem/TrailModule.h"

#include <algorithm>

#include "Runtime/Math/Random.h"
#include "Runtime/ParticleSystem/ParticleModuleTransferHelpers.h"
#include "Runtime/ParticleSystem/ParticleSystemParticles.h"
#include "Runtime/ParticleSystem/ParticleSystemReadOnlyState.h"
#include "Runtime/ParticleSystem/ParticleSystemState.h"
#include "Runtime/Serialization/FieldTransfer.h"

using particle_transfer::ClampCurveUnit;
using particle_transfer::ClampInt;
using particle_transfer::TransferCurveNonNegative;
using particle_transfer::TransferEnabled;
using particle_transfer::TransferMinMaxValue;
using particle_transfer::TransferNonNegativeFloat;
using particle_transfer::TransferPositiveInt;
using particle_transfer::TransferUnitFloat;

TrailModule::TrailModule(MemLabelId label)
    : ParticleSystemModule(false), lifetime(label), colorOverLifetime(label), widthOverTrail(label), colorOverTrail(label)
{
    Reset();
}

void TrailModule::Reset()
{
    enabled = false;
    mode = kModePerParticle;
    ratio = 1.0f;
    lifetime.Reset(kMMCScalar, 1.0f);
    minVertexDistance = 0.2f;
    textureMode = 0;
    ribbonCount = 1;
    shadowBias = 0.5f;
    worldSpace = false;
    dieWithParticles = true;
    sizeAffectsWidth = true;
    sizeAffectsLifetime = false;
    inheritParticleColor = true;
    generateLightingData = false;
    splitSubEmitterRibbons = false;
    attachRibbonsToTransform = false;
    colorOverLifetime.Reset(kMMGColor);
    widthOverTrail.Reset(kMMCScalar, 1.0f);
    colorOverTrail.Reset(kMMGColor);
    needsClear = false;
    trailClock = 0.0f;
}

template<typename Fields>
void TrailModule::TransferFields(Fields& fields)
{
    TransferEnabled(fields, *this);
    // Kept for the comparison at the end, which uses the clamped value: a stored 5 becomes 1, a
    // change for a reader that held 0 but not for one that held 1.
    const int32_t modeBefore = mode;
    fields.Basic("mode", mode);
    mode = ClampInt(mode, kModePerParticle, kModeRibbon);
    TransferUnitFloat(fields, "ratio", ratio);
    TransferMinMaxValue(fields, "lifetime", lifetime);
    // The curve is a share of the start lifetime, so a stored constant of 3 reads as 1.
    ClampCurveUnit(lifetime);
    TransferNonNegativeFloat(fields, "minVertexDistance", minVertexDistance);
    fields.Basic("textureMode", textureMode);
    textureMode = ClampInt(textureMode, 0, 3);
    TransferPositiveInt(fields, "ribbonCount", ribbonCount);
    TransferNonNegativeFloat(fields, "shadowBias", shadowBias);
    const bool worldSpaceBefore = worldSpace;
    fields.Basic("worldSpace", worldSpace);
    fields.Basic("dieWithParticles", dieWithParticles);
    fields.Basic("sizeAffectsWidth", sizeAffectsWidth);
    fields.Basic("sizeAffectsLifetime", sizeAffectsLifetime);
    fields.Basic("inheritParticleColor", inheritParticleColor);
    fields.Basic("generateLightingData", generateLightingData);
    fields.Basic("splitSubEmitterRibbons", splitSubEmitterRibbons);
    fields.Basic("attachRibbonsToTransform", attachRibbonsToTransform);
    // Closes the run of bools. Moving a field across this point changes the layout of the stored
    // record.
    fields.Align();
    TransferMinMaxValue(fields, "colorOverLifetime", colorOverLifetime);
    TransferCurveNonNegative(fields, "widthOverTrail", widthOverTrail);
    TransferMinMaxValue(fields, "colorOverTrail", colorOverTrail);
    // Points recorded in the old mode or space are never joined to new ones.
    if (mode != modeBefore || worldSpace != worldSpaceBefore)
        needsClear = true;
}

NUVRO_INSTANTIATE_MODULE_TRANSFERS(TrailModule)

float TrailModule::EvaluateTrailLifetime(const ParticleSystemParticles& particles, size_t i, const ParticleFloatArray* size) const
{
    const float t = particles.lifetimePercentage[i] * 0.01f;
    // Seeding anew on each call repeats the same value for a particle; a running generator would
    // make its trail length jump from step to step.
    RandomGenerator stream(particles.randomSeed[i] + kLifetimeRandomOffset);
    float life = lifetime.Evaluate(t, stream.GetFloat());
    if (sizeAffectsLifetime)
        life *= particles.Uses3DSize() ? std::max({size[0][i], size[1][i], size[2][i]}) : size[0][i];
    // Dividing by the inverse multiplies by the start lifetime: a share of 0.5 and an inverse of
    // 0.25 give 2 seconds.
    return life / particles.inverseStartLifetime[i];
}

// The clock belongs to the module, so each call adds dt once, whatever the range. Splitting one
// step into several calls with the full dt would age the trails too fast.
void TrailModule::RecordPoints(const ParticleStepContext& context, size_t first, size_t end, float dt)
{
    ParticleSystemParticles& p = context.particles;
    if (!p.Has(ParticleSystemParticles::kTrailHistory))
        return;
    if (needsClear)
    {
        // Covers all particles, not just the range, because the flag is dropped right after and
        // the others would keep their old points.
        p.ClearTrail(0, p.GetCount());
        needsClear = false;
    }
    trailClock += dt;
    // Time stamps lose their fraction of a second as the clock grows: past the limit the
    // clock and every stored point move back by the same amount, keeping all their spans.
    if (trailClock >= kTrailClockRebaseLimit)
    {
        // At a clock of 4096.25 a point stamped 4095.5 becomes -0.75 and is still 0.75 s old.
        // Negative stamps are therefore normal.
        const float base = trailClock;
        const uint32_t ring = p.GetTrailRingCapacity();
        for (size_t i = 0; i < p.GetCount(); ++i)
            for (uint32_t k = 0; k < p.trailCount[i]; ++k)
                p.GetTrailPoints(i)[(p.trailStart[i] + k) % ring].w -= base;
        trailClock = 0.0f;
    }
    const float minDistanceSquared = minVertexDistance * minVertexDistance;
    const ParticleFloatArray* size = p.Has(ParticleSystemParticles::kCurrentSize) ? p.size : p.startSize;
    // Particles simulated in world space already hold world positions; a second transform would
    // displace them.
    const bool toWorld = worldSpace && context.header.moveWithTransform != kSimulationSpaceWorld;
    const Matrix4x4f& localToWorld = context.state.transform.localToWorld;
    for (size_t i = first; i < end; ++i)
    {
        if (p.trailCount[i] > 0)
        {
            const float life = EvaluateTrailLifetime(p, i, size);
            // The oldest point stays until the one after it has expired too, so the trail
            // keeps reaching back to where its visible part starts.
            while (p.trailCount[i] > 0)
            {
                const uint32_t ring = p.GetTrailRingCapacity();
                const uint32_t look = p.trailCount[i] >= 2 ? (p.trailStart[i] + 1) % ring : p.trailStart[i];
                // Strict, so a point exactly as old as the lifetime stays. The lifetime is taken
                // at the particle's present age and size, so it can change while points are
                // stored.
                if (!(trailClock > p.GetTrailPoints(i)[look].w + life))
                    break;
                p.trailStart[i] = (p.trailStart[i] + 1) % ring;
                --p.trailCount[i];
            }
        }
        // Expiry above also serves particles that no longer record, so their trails still fade
        // out.
        if (ratio == 0.0f || !(p.lifetimePercentage[i] < 100.0f))
            continue;
        RandomGenerator stream(p.randomSeed[i] + kRatioRandomOffset);
        if (!(stream.GetFloat() <= ratio))
            continue;
        Vector3f position(p.position[0][i], p.position[1][i], p.position[2][i]);
        if (toWorld)
            position = localToWorld.MultiplyPoint3(position);
        if (p.trailCount[i] > 0)
        {
            const ParticleTrailPoint& head = p.GetTrailPoints(i)[p.trailHead[i]];
            const float dx = position.x - head.x, dy = position.y - head.y, dz = position.z - head.z;
            // Strict as well: with a minimum distance of 0, a particle at rest adds nothing. The
            // first point of an empty trail skips this test.
            if (!(dx * dx + dy * dy + dz * dz > minDistanceSquared))
                continue;
        }
        // A full ring doubles every particle's ring, unwrapped to start at slot 0, while
        // the storage stays within its bounds; past them the oldest point makes room.
        if (p.trailCount[i] == p.GetTrailRingCapacity() && p.CanGrowTrailRings())
            p.AddTrailHistory(2u * p.GetTrailRingCapacity());
        p.AppendTrailPoint(i, ParticleTrailPoint{position.x, position.y, position.z, trailClock});
    }
}
