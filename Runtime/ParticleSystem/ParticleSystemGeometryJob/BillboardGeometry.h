#pragma once
// Particle quads: four vertices per particle, in draw order, drawn with the shared quad
// index list (quad q: triangles 4q + (0, 1, 2) and 4q + (0, 2, 3)). With right axis X,
// up axis Y and half extents hx, hy the corners are
//   0: centre - hx X + hy Y, UV (0, 1)    1: centre + hx X + hy Y, UV (1, 1)
//   2: centre + hx X - hy Y, UV (1, 0)    3: centre - hx X - hy Y, UV (0, 0)
// The built-in layout is 36 bytes a vertex: position, normal (3 floats each), the colour
// (4 bytes), UV (2 floats). With custom streams a vertex is position, then normal, tangent
// and colour when listed, then the particle's custom record.
//
// Particles go in blocks of four; every block writes 16 vertices, so a system writes
// 4 x (count rounded up to four) vertices. One writer is chosen per system (render mode,
// rotation kind, alignment, corner form), so the loops test none of them per particle.

#include <cstddef>
#include <cstdint>

class ParticleSystemParticles;
struct Quaternionf;
struct Vector3f;
struct ParticleGeometryParameters;
struct ParticleGeometryScratch;
struct ParticleRendererSettings;
struct ParticleSystemModuleSet;

enum ParticleBillboardKind : int
{
    kBillboardBasisRoll = 0,
    kBillboardFacingRoll,
    kBillboardVelocityRoll,
    kBillboardBasis3D,
    kBillboardFacing3D,
    kBillboardVelocity3D,
    kBillboardStretched,
    kBillboardHorizontal,
    kBillboardVertical,
    kBillboardKindCount,
    kBillboardNone = -1,
};

// Which writer a system takes: -1 for render modes that are not quads.
ParticleBillboardKind SelectBillboardKind(const ParticleRendererSettings& settings, const ParticleGeometryParameters& parameters,
                                          const ParticleSystemParticles& particles);
// The general corner form (pivot offsets, per-axis sizes) is needed when the pivot is
// not negligible or the particles have 3D sizes.
bool BillboardNeedsGeneralForm(const ParticleRendererSettings& settings, const ParticleSystemParticles& particles);

// Writes the quads and returns the bytes written (4 x rounded count x stride).
size_t GenerateBillboardGeometry(ParticleBillboardKind kind, bool general, uint8_t* vertices, const ParticleGeometryParameters& parameters,
                                 const ParticleRendererSettings& settings, const ParticleSystemModuleSet* modules,
                                 const ParticleSystemParticles& particles, const ParticleGeometryScratch& scratch);

// The engine's sine and cosine of an angle in radians by one polynomial in turns.
void ParticleSinCos(float radians, float& sine, float& cosine);
// The roll that keeps quads upright against the world up for a camera of rotation q
// looking along `forward`; 0 when it looks straight along the world up.
float ComputeCameraRollAngle(const Quaternionf& q, const Vector3f& forward);
// The seeded flip draws of a particle, in [0, 1).
void ParticleFlipRandoms(uint32_t seed, float& rx, float& ry);
