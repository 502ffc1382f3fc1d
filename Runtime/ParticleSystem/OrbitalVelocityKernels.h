/*
 * Evaluates the seven curves for a block of four particles and hands the values to
 * ApplyOrbitalVelocity. Control comes in through SelectOrbitalOffsetForm with the orbital form
 * already fixed, goes on to SelectRadialForm, and ends in an OrbitalVelocityKernel whose three
 * forms are all compile-time constants. The form tests therefore run once per call and not once
 * per block. The curves are passed along unchanged at every level, since the kernel still needs
 * their data.
 */
#pragma once
// The bodies of the orbital velocity instances. Included by one translation unit per
// orbital form, each of which instantiates its 25 instances.

#include "Runtime/ParticleSystem/OrbitalVelocity.h"
#include "Runtime/ParticleSystem/ParticleSystemParticles.h"

template<ParticleCurveForm Orbital, ParticleCurveForm Offset, ParticleCurveForm Radial>
void OrbitalVelocityKernel(NUVRO_ORBITAL_KERNEL_PARAMETERS)
{
    using namespace four;
    const float4 inverseTimeStep = InverseTimeStep4(timeStep);
    // An empty or reversed range, such as 4 to 3, touches no particle.
    if (!(first < end))
        return;
    // Inputs that none of the three forms needs are never loaded; an all-scalar instance reads
    // neither lifetimes nor seeds.
    constexpr bool kNeedsTime = FormNeedsTime(Orbital) || FormNeedsTime(Offset) || FormNeedsTime(Radial);
    constexpr bool kNeedsSeeds = FormNeedsRandom(Orbital) || FormNeedsRandom(Offset) || FormNeedsRandom(Radial);
    // Blocks start at first, not at a multiple of 4. A range from 1 to 11 gives blocks at 1, 5 and
    // 9, and the last one also writes lanes 11 and 12, so the arrays must reach that far.
    for (uint64_t block = first; block < end; block += 4)
    {
        float4 t = Zero();
        if constexpr (kNeedsTime)
            t = CurveTime4(Load(&particles.lifetimePercentage[block]));
        int4 seeds = SplatInt(0);
        if constexpr (kNeedsSeeds)
            seeds = LoadInt(&particles.randomSeed[block]);

        // Forms without randomness keep these zeros as their factor argument. The others draw one
        // factor per curve from the group's own stream, and the stored seeds are not written back,
        // so a particle gets the same factors on every update.
        float4 orbitalFactors[3] = {Zero(), Zero(), Zero()};
        float4 offsetFactors[3] = {Zero(), Zero(), Zero()};
        float4 radialFactor[1] = {Zero()};
        if constexpr (FormNeedsRandom(Orbital))
            DrawRandomFactors<3>(seeds, kStreamOrbital, orbitalFactors);
        if constexpr (FormNeedsRandom(Offset))
            DrawRandomFactors<3>(seeds, kStreamOrbitalOffset, offsetFactors);
        if constexpr (FormNeedsRandom(Radial))
            DrawRandomFactors<1>(seeds, kStreamRadial, radialFactor);

        const float4 rates[3] = {EvaluateCurveForm<Orbital>(orbitalX, t, orbitalFactors[0]),
                                 EvaluateCurveForm<Orbital>(orbitalY, t, orbitalFactors[1]),
                                 EvaluateCurveForm<Orbital>(orbitalZ, t, orbitalFactors[2])};
        const float4 offset[3] = {EvaluateCurveForm<Offset>(orbitalOffsetX, t, offsetFactors[0]),
                                  EvaluateCurveForm<Offset>(orbitalOffsetY, t, offsetFactors[1]),
                                  EvaluateCurveForm<Offset>(orbitalOffsetZ, t, offsetFactors[2])};
        const float4 radialSpeed = EvaluateCurveForm<Radial>(radial, t, radialFactor[0]);
        ApplyOrbitalVelocity(particles, block, displacementTransform, positionTransform, timeStep, inverseTimeStep, rates, offset,
                             radialSpeed);
    }
}

// Second selection. The radial group is a single curve, so its own form decides.
template<ParticleCurveForm Orbital, ParticleCurveForm Offset>
void SelectRadialForm(NUVRO_ORBITAL_KERNEL_PARAMETERS)
{
    switch (GetCurveForm(radial))
    {
        case kCurveFormScalar:
            OrbitalVelocityKernel<Orbital, Offset, kCurveFormScalar>(NUVRO_ORBITAL_KERNEL_ARGUMENTS);
            break;
        case kCurveFormRandomScalar:
            OrbitalVelocityKernel<Orbital, Offset, kCurveFormRandomScalar>(NUVRO_ORBITAL_KERNEL_ARGUMENTS);
            break;
        case kCurveFormPolynomial:
            OrbitalVelocityKernel<Orbital, Offset, kCurveFormPolynomial>(NUVRO_ORBITAL_KERNEL_ARGUMENTS);
            break;
        case kCurveFormRandomPolynomial:
            OrbitalVelocityKernel<Orbital, Offset, kCurveFormRandomPolynomial>(NUVRO_ORBITAL_KERNEL_ARGUMENTS);
            break;
        default:
            OrbitalVelocityKernel<Orbital, Offset, kCurveFormGeneral>(NUVRO_ORBITAL_KERNEL_ARGUMENTS);
            break;
    }
}

// First selection inside a family. The three offset curves share one form, and the default case
// sends whatever has no case of its own to the general evaluation.
template<ParticleCurveForm Orbital>
void SelectOrbitalOffsetForm(NUVRO_ORBITAL_KERNEL_PARAMETERS)
{
    const MinMaxCurve* group[3] = {&orbitalOffsetX, &orbitalOffsetY, &orbitalOffsetZ};
    switch (GetCurveGroupForm(group, 3))
    {
        case kCurveFormScalar:
            SelectRadialForm<Orbital, kCurveFormScalar>(NUVRO_ORBITAL_KERNEL_ARGUMENTS);
            break;
        case kCurveFormRandomScalar:
            SelectRadialForm<Orbital, kCurveFormRandomScalar>(NUVRO_ORBITAL_KERNEL_ARGUMENTS);
            break;
        case kCurveFormPolynomial:
            SelectRadialForm<Orbital, kCurveFormPolynomial>(NUVRO_ORBITAL_KERNEL_ARGUMENTS);
            break;
        case kCurveFormRandomPolynomial:
            SelectRadialForm<Orbital, kCurveFormRandomPolynomial>(NUVRO_ORBITAL_KERNEL_ARGUMENTS);
            break;
        default:
            SelectRadialForm<Orbital, kCurveFormGeneral>(NUVRO_ORBITAL_KERNEL_ARGUMENTS);
            break;
    }
}

// Instantiating this one function pulls in the five SelectRadialForm versions it calls and,
// through them, 25 kernels. The semicolon is left to the place of use.
#define NUVRO_INSTANTIATE_ORBITAL_FORM(form) template void SelectOrbitalOffsetForm<form>(NUVRO_ORBITAL_KERNEL_PARAMETERS)
