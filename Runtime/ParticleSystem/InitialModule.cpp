#include "Runtime/ParticleSystem/InitialModule.h"

InitialModule::InitialModule(MemLabelId label)
    : ParticleSystemModule(true), startLifetime(label), startSpeed(label), startColor(label), startSize(label),
      startSizeY(label), startSizeZ(label), startRotationX(label), startRotationY(label), startRotation(label),
      gravityModifier(label)
{
    Reset();
}

void InitialModule::Reset()
{
    enabled = true;
    startLifetime.Reset(kMMCScalar, 5.0f);
    startSpeed.Reset(kMMCScalar, 5.0f);
    startColor.Reset(kMMGColor);
    startSize.Reset(kMMCScalar, 1.0f);
    startSizeY.Reset(kMMCScalar, 1.0f);
    startSizeZ.Reset(kMMCScalar, 1.0f);
    startRotationX.Reset(kMMCScalar, 0.0f);
    startRotationY.Reset(kMMCScalar, 0.0f);
    startRotation.Reset(kMMCScalar, 0.0f);
    gravityModifier.Reset(kMMCScalar, 0.0f);
    randomizeRotationDirection = 0.0f;
    maxNumParticles = 1000;
    size3D = false;
    rotation3D = false;
    legacyInheritVelocity = 0.0f;
}
