// Construction and defaults of the modules whose behaviour lives elsewhere, and of the
// module set that holds all 22 modules.

#include "Runtime/ParticleSystem/ParticleSystemModuleSet.h"
#include "Runtime/ParticleSystem/ParticleSystemParticles.h"

// The base class gets `false` and Reset then sets the same disabled state, so a new module and a
// reset one start alike; the label goes on to the gradient.
ColorBySpeedModule::ColorBySpeedModule(MemLabelId label) : ParticleSystemModule(false), gradient(label)
{
    Reset();
}
void ColorBySpeedModule::Reset()
{
    enabled = false;
    gradient.Reset(kMMGGradient);
    range = Vector2f(0.0f, 1.0f);
}


ParticleSystemModuleSet::ParticleSystemModuleSet(MemLabelId label)
    : initial(label), shape(label), emission(label), size(label), rotation(label), color(label), uv(label), velocity(label),
      inheritVelocity(label), force(label), externalForces(label), clampVelocity(label), noise(label), sizeBySpeed(label),
      rotationBySpeed(label), colorBySpeed(label), collision(label), trail(label), trigger(label), sub(label), lights(label),
      customData(label)
{
}

void ParticleSystemModuleSet::Reset()
{
    ForEachModuleInRecordOrder([](const char*, ParticleSystemModule& module) { module.Reset(); });
}

// Works out from the current settings which optional particle arrays are needed. It writes only to
// `r`; whether a noise set counts is decided by the caller's `noiseSets` together with the
// module's own switch.
void ParticleSystemModuleSet::GatherArrayRequests(ParticleArrayRequests& r, bool renderMesh, const bool noiseSets[2]) const
{
    r.axisOfRotation = renderMesh;
    r.mainRotation3D = initial.rotation3D;
    r.mainSize3D = initial.size3D;
    r.shapeOrientation = shape.enabled && shape.alignToDirection;
    r.rotationModule = rotation.enabled;
    // The separate-axes flags are copied even while their module is off, so they mean something
    // only together with the matching module flag.
    r.rotationSeparateAxes = rotation.separateAxes;
    r.rotationBySpeedModule = rotationBySpeed.enabled;
    r.rotationBySpeedSeparateAxes = rotationBySpeed.separateAxes;
    r.sizeModule = size.enabled;
    r.sizeSeparateAxes = size.separateAxes;
    r.sizeBySpeedModule = sizeBySpeed.enabled;
    r.sizeBySpeedSeparateAxes = sizeBySpeed.separateAxes;
    // Only a curve has to scale the stored birth velocity again as the particle ages. A constant
    // goes into the velocity once at birth and needs no array.
    const MinMaxCurveState inheritState = inheritVelocity.curve.GetState();
    r.inheritVelocity = inheritVelocity.enabled && inheritVelocity.mode == 0 &&
                        (inheritState == kMMCCurve || inheritState == kMMCTwoCurves);
    r.noiseSet0 = noise.enabled && noiseSets[0];
    r.noiseSet1 = noise.enabled && noiseSets[1];
    r.noiseSizeAmount = noise.enabled && noise.sizeAmount.GetScalar() > 0.0f;
    // Only the constant 1 counts as neutral. Two constants that are both 1 still request the
    // array, because the state is tested before the value.
    r.speedMultiplier = velocity.enabled &&
                        !(velocity.speedModifier.GetState() == kMMCScalar && velocity.speedModifier.GetScalar() == 1.0f);
    r.trailParticleMode = trail.enabled && trail.mode == TrailModule::kModePerParticle;
    r.lightsModule = lights.enabled;
    for (int stream = 0; stream < 2; ++stream)
        r.customData[stream] = customData.enabled && customData.mode[stream] != CustomDataModule::kModeDisabled;
    r.splitSubEmitterRibbons = trail.enabled && trail.splitSubEmitterRibbons;
}
