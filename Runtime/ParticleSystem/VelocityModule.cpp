/*
 * Applies velocity curves to a range of particles. UpdateParticles checks the curve modes, then
 * writes the speed multipliers, adds the linear velocity and lastly the orbital and radial part,
 * skipping the parts whose curves are known to be zero. IntegrateFromBirth covers the linear
 * curves for particles brought to their age in one go, and CalculateProceduralBounds gives the box
 * of that same linear motion. The linear steps share GetModuleToSimulationMatrix, so both turn the
 * curves into simulation space in the same way.
 */
#include "Runtime/ParticleSystem/VelocityModule.h"

#include <algorithm>

#include "Runtime/Logging/LogAssert.h"
#include "Runtime/ParticleSystem/ForceModule.h"
#include "Runtime/ParticleSystem/OrbitalVelocity.h"
#include "Runtime/ParticleSystem/ParticleModuleTransferHelpers.h"
#include "Runtime/ParticleSystem/ParticleSystemParticles.h"
#include "Runtime/ParticleSystem/PolynomialCurve.h"
#include "Runtime/ParticleSystem/kernels/VelocityKernels.h"

// The orbital and offset curves live under the particle label whatever the system's.
VelocityModule::VelocityModule(MemLabelId label)
    : ParticleSystemModule(false), x(label), y(label), z(label), orbitalX(kMemParticles), orbitalY(kMemParticles),
      orbitalZ(kMemParticles), orbitalOffsetX(kMemParticles), orbitalOffsetY(kMemParticles), orbitalOffsetZ(kMemParticles),
      radial(kMemParticles), speedModifier(label)
{
    Reset();
}

void VelocityModule::Reset()
{
    enabled = false;
    inWorldSpace = false;
    for (MinMaxCurve* curve : {&x, &y, &z, &orbitalX, &orbitalY, &orbitalZ, &orbitalOffsetX, &orbitalOffsetY, &orbitalOffsetZ, &radial})
        curve->Reset(kMMCScalar, 0.0f);
    // The modifier is a factor, so its neutral value is 1 where the velocities use 0.
    speedModifier.Reset(kMMCScalar, 1.0f);
}

// The order of these calls is the order of the fields in a binary record, so moving one changes
// the layout for writer and reader alike.
template<typename Fields>
void VelocityModule::TransferFields(Fields& fields)
{
    using namespace particle_transfer;
    TransferEnabled(fields, *this);
    TransferCurve(fields, "x", x);
    TransferCurve(fields, "y", y);
    TransferCurve(fields, "z", z);
    TransferCurve(fields, "orbitalX", orbitalX);
    TransferCurve(fields, "orbitalY", orbitalY);
    TransferCurve(fields, "orbitalZ", orbitalZ);
    TransferCurve(fields, "orbitalOffsetX", orbitalOffsetX);
    TransferCurve(fields, "orbitalOffsetY", orbitalOffsetY);
    TransferCurve(fields, "orbitalOffsetZ", orbitalOffsetZ);
    TransferCurve(fields, "radial", radial);
    TransferCurve(fields, "speedModifier", speedModifier);
    fields.Basic("inWorldSpace", inWorldSpace);
    fields.Align();
}

Matrix3x3f VelocityModule::GetModuleToSimulationMatrix(const Space& space) const
{
    return ForceModule::ComputeSpaceMatrix(space.worldSimulation, inWorldSpace, space.localToWorld, space.worldToLocal, space.emitterScale);
}

void VelocityModule::UpdateParticles(const Space& space, ParticleSystemParticles& particles, size_t first, size_t end, float dt) const
{
    // Tested before anything is applied, so a mismatch leaves the speed multipliers untouched too.
    // The zero test further down also relies on it when it looks at the mode of x alone.
    if (y.GetState() != x.GetState() || z.GetState() != x.GetState())
    {
        LogRecord record;
        record.message = "Particle Velocity curves must all be in the same mode";
        record.line = kMixedModesLine;
        record.mode = kLogModeError;
        LogMessage(record);
        return;
    }
    if (particles.Has(ParticleSystemParticles::kSpeedMultiplier))
        UpdateSpeedModifier(speedModifier, particles, first, end);

    // A zero scalar proves a zero velocity only for a constant or a single curve, which it
    // multiplies. With two constants it is just one end: -1 to 0 still moves particles.
    const bool modeStartsAtZero = x.GetState() == kMMCScalar || x.GetState() == kMMCCurve;
    if (!(modeStartsAtZero && x.GetScalar() == 0.0f && y.GetScalar() == 0.0f && z.GetScalar() == 0.0f))
        AddLinearVelocity(x, y, z, GetModuleToSimulationMatrix(space), particles, first, end);

    const bool orbitStartsAtZero = orbitalX.GetState() == kMMCScalar || orbitalX.GetState() == kMMCCurve;
    if (orbitStartsAtZero && orbitalX.GetScalar() == 0.0f && orbitalY.GetScalar() == 0.0f && orbitalZ.GetScalar() == 0.0f &&
        radial.GetScalar() == 0.0f)
        return;
    // The orbit turns in local space whatever the linear part's space.
    const Matrix4x4f identity(Matrix4x4f::IdentityTag{});
    // Outside world simulation the particles are already in local space, so both matrices are the
    // identity.
    const Matrix4x4f& toSimulation = space.worldSimulation ? space.localToWorld : identity;
    const Matrix4x4f& toLocal = space.worldSimulation ? space.worldToLocal : identity;
    UpdateOrbitalVelocity(orbitalX, orbitalY, orbitalZ, orbitalOffsetX, orbitalOffsetY, orbitalOffsetZ, radial, particles, first, end,
                          toSimulation, toLocal, four::Splat(dt));
}

void VelocityModule::IntegrateFromBirth(const Space& space, ParticleSystemParticles& particles) const
{
    AddLinearVelocityFromBirth(x, y, z, GetModuleToSimulationMatrix(space), particles);
}

void VelocityModule::CalculateProceduralBounds(Vector3f& boxMin, Vector3f& boxMax, const Matrix4x4f& matrix, float longestLifetime) const
{
    const MinMaxCurve* curves[3] = {&x, &y, &z};
    for (int axis = 0; axis < 3; ++axis)
    {
        // The range covers the integral over normalised age, so it still needs the lifetime in
        // seconds: -1 to 2 over 3 s gives -3 to 6.
        const CurveRange range = GetIntegralRange(*curves[axis]);
        boxMin[axis] = longestLifetime * range.min;
        boxMax[axis] = longestLifetime * range.max;
    }
    if (!inWorldSpace)
        return;
    // The box of the eight corners turned by the matrix.
    Vector3f low(INFINITY, INFINITY, INFINITY), high(-INFINITY, -INFINITY, -INFINITY);
    // Bits 0, 1 and 2 of the corner number choose the maximum on x, y and z; corner 5 is (max,
    // min, max).
    for (int corner = 0; corner < 8; ++corner)
    {
        const Vector3f p((corner & 1) ? boxMax.x : boxMin.x, (corner & 2) ? boxMax.y : boxMin.y, (corner & 4) ? boxMax.z : boxMin.z);
        const Vector3f q = matrix.MultiplyVector3(p);
        for (int axis = 0; axis < 3; ++axis)
        {
            low[axis] = std::min(low[axis], q[axis]);
            high[axis] = std::max(high[axis], q[axis]);
        }
    }
    // Stored only after the loop, because all eight corners are built from the unturned box.
    boxMin = low;
    boxMax = high;
}

NUVRO_INSTANTIATE_MODULE_TRANSFERS(VelocityModule)
