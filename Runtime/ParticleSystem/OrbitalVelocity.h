#pragma once
// The orbital stage of the velocity module: each particle's local position is turned
// about its orbit centre by the angles its rates accumulate over the step, pushed along
// the line from the centre by its radial speed, and the difference is added to its
// animated velocity, so that integration moves it by exactly that displacement.
//
// The seven curves (orbital X, Y, Z; offset X, Y, Z; radial) form three groups, each in
// one of five evaluation forms; one kernel instance exists per combination (125), chosen
// by three levels of selection before the block loop.

#include <cstdint>

#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/ParticleSystem/CurveForms.h"

class ParticleSystemParticles;

// Turn-based sine and cosine: the angle in turns folded into a quarter turn, then one odd
// polynomial. cos 0 = 1 and sin 0 = 0 exactly.
void SinCos4(four::float4 angle, four::float4& sine, four::float4& cosine);

// One block of four particles from blockStart: adds the orbital displacement over the
// step times inverseTimeStep to the animated velocity.
void ApplyOrbitalVelocity(ParticleSystemParticles& particles, uint64_t blockStart, const Matrix4x4f& displacementTransform,
                          const Matrix4x4f& positionTransform, const four::float4& timeStep, const four::float4& inverseTimeStep,
                          const four::float4 orbitalRates[3], const four::float4 centreOffset[3], const four::float4& radialSpeed);

// The signature of every instance and of every level of selection.
#define NUVRO_ORBITAL_KERNEL_PARAMETERS                                                                                    \
    const MinMaxCurve &orbitalX, const MinMaxCurve &orbitalY, const MinMaxCurve &orbitalZ, const MinMaxCurve &orbitalOffsetX, \
        const MinMaxCurve &orbitalOffsetY, const MinMaxCurve &orbitalOffsetZ, const MinMaxCurve &radial,                     \
        ParticleSystemParticles &particles, uint64_t first, uint64_t end, const Matrix4x4f &displacementTransform,          \
        const Matrix4x4f &positionTransform, const four::float4 &timeStep
#define NUVRO_ORBITAL_KERNEL_ARGUMENTS                                                                                      \
    orbitalX, orbitalY, orbitalZ, orbitalOffsetX, orbitalOffsetY, orbitalOffsetZ, radial, particles, first, end,            \
        displacementTransform, positionTransform, timeStep

template<ParticleCurveForm Orbital, ParticleCurveForm Offset, ParticleCurveForm Radial>
void OrbitalVelocityKernel(NUVRO_ORBITAL_KERNEL_PARAMETERS);
template<ParticleCurveForm Orbital, ParticleCurveForm Offset>
void SelectRadialForm(NUVRO_ORBITAL_KERNEL_PARAMETERS);
template<ParticleCurveForm Orbital>
void SelectOrbitalOffsetForm(NUVRO_ORBITAL_KERNEL_PARAMETERS);

// The first level: the orbital group's form picks the instance family. Particles from
// first to end (the last block may reach three lanes past end).
void UpdateOrbitalVelocity(NUVRO_ORBITAL_KERNEL_PARAMETERS);

// 1 / time step where it is above 1e-6, else 0.
four::float4 InverseTimeStep4(const four::float4& timeStep);
