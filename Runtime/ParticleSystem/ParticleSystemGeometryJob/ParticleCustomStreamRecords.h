#pragma once
// The per-particle custom records behind every vertex of a renderer with custom vertex
// streams. A record is the concatenation of the listed custom streams' values in list
// order; the record of particle i starts S x i bytes into the buffer. Values that depend
// only on the particle are filled here once per particle; the geometry writers store
// the per-vertex ones (UV, UV2, VertexID) and the ones they compute anyway (Center,
// Velocity, Speed) right before they copy the record behind a vertex.

#include <cstddef>
#include <cstdint>

#include "Runtime/ParticleSystem/ParticleVertexStreams.h"

class ParticleSystemParticles;
struct ParticleGeometryParameters;
struct ParticleGeometryScratch;

// One slot address per stream id; null for streams not listed. Position, normal, tangent
// and colour hold the buffer base and take no room; with `instanced` so do the UV slots.
struct ParticleStreamTable
{
    uint8_t* slots[kParticleStreamCount] = {};
    uint8_t* records = nullptr; // the record of particle 0
};

// The random factor of component k of a seed, in [0, 1).
float ParticleStreamRandom(uint32_t seed, uint32_t k);

// Lays out the record and fills the particle-only values of the first particle count
// records.
void BuildCustomStreamRecords(const uint8_t* streams, uint8_t* records, uint32_t stride, bool rotation3D, const ParticleGeometryParameters& parameters,
                              const ParticleSystemParticles& particles, const ParticleGeometryScratch& scratch, ParticleStreamTable& table,
                              bool instanced);
