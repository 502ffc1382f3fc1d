#pragma once
// One force field applied to a range of particles, four at a time: inside the field's
// shape and range a directional force, gravity towards or away from a focus shell, a
// swirl about the field's axis, a pull towards a 3D vector field and drag change each
// particle's velocity, in that order. Every term's strength is a curve over the
// particle's normalized distance between the start and end range.

#include <cstddef>
#include <cstdint>

class Matrix4x4f;
class ParticleSystemForceFieldParameters;
class ParticleSystemParticles;

enum ForceFieldShape : int32_t
{
    kForceFieldSphere = 0,
    kForceFieldHemisphere = 1,
    kForceFieldCylinder = 2,
    kForceFieldBox = 3,
};

// Random streams of the field's per-particle values.
enum ForceFieldStream : uint32_t
{
    kForceFieldTiltXStream = 0xEEF627ABu,
    kForceFieldTiltZStream = 0x89375938u,
    kForceFieldDirectionStream = 0x49CA3FC1u,
    kForceFieldGravityStream = 0xF04DBBABu,
    kForceFieldRotationSpeedStream = 0xBFB09356u,
    kForceFieldRotationAttractionStream = 0xA12A3ABAu,
    kForceFieldVectorSpeedStream = 0x06539BFFu,
    kForceFieldVectorAttractionStream = 0x011BBAF4u,
    kForceFieldDragStream = 0x653AECF2u,
};

// toField takes simulation-space positions into the field's local space; the upper 3x3
// of toSimulation takes field-local directions back. The shape is the parameters' own;
// an unknown shape, an end range of 0 or a multiplier of 0 do nothing.
void ApplyForceField(const ParticleSystemForceFieldParameters& field, const Matrix4x4f& toField, const Matrix4x4f& toSimulation,
                     ParticleSystemParticles& particles, size_t first, size_t end, float timeStep, float multiplier);
