#pragma once
// The shape module's emission: the shape matrix, one kernel per primitive shape and
// placement mode, and the finishing stage that turns a block of four shape-space points
// and directions into start positions, velocities, rotations and axes. The lane
// approximations (turn-based sine and cosine, refined reciprocal and inverse square
// root, cube root, arc tangent) are the defined portable forms, so that every machine
// gives the same bits.

#include <cstddef>
#include <cstdint>

#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/ParticleSystem/FourLane.h"

class ParticleSystemParticles;
class RandomGenerator4;
class ShapeModule;
class MultiModeParameter;

namespace shape_emission
{
// One uniform draw per lane: (w & 0x7FFFFF) times the float with bits 0x34000001.
four::float4 Draw(RandomGenerator4& random);
// The lane forms the kernels share.
four::float4 Floor4(four::float4 x);
four::float4 Ceil4(four::float4 x);
four::float4 Trunc4(four::float4 x);
four::float4 Sqrt4(four::float4 x);
four::float4 CubeRoot4(four::float4 x);
four::float4 Atan2_4(four::float4 n, four::float4 m);

// The placement inputs of one block: each lane's emission fraction of the frame (0 at
// its end) and its index within the batch.
struct PlacementTiming
{
    four::float4 fraction;
    four::float4 index;
    uint32_t emittedCount;
};
// The placement value along an extent by the parameter's mode (Random draws once; Loop
// and PingPong interpolate the phases; BatchSpread spaces the batch evenly). A zero
// extent places at 0.
four::float4 PlacementValue(const MultiModeParameter& parameter, float extent, float step, float phase, float previousPhase,
                            const PlacementTiming& timing, bool fullCircle, RandomGenerator4& random);

// The shape rotation as a unit quaternion (x, y, z, w), from half angles in turns through
// the lane sine and cosine: about z first, then x, then y.
four::float4 ComputeShapeRotation(const ShapeModule& module);

// The shape matrix D T R S: the shape rotation from half angles in turns, the module's
// offset and scale, then the system's shape scale.
Matrix4x4f ComputeShapeMatrix(const ShapeModule& module, const four::float4& systemShapeScale);

struct FinishSettings
{
    float randomDirectionAmount;
    float sphericalDirectionAmount;
    float randomPositionAmount;
    bool alignToDirection;
    bool deriveAxis;
};
// Block i: P and d in shape space in, P the simulation-space offset and d the final
// shape-space direction out; position += offset, velocity = emitter * M d (normalised).
void FinishShapeEmission(const Matrix4x4f& emitter, const Matrix4x4f& shape, ParticleSystemParticles& particles, size_t i,
                         four::float4 (&position)[3], four::float4 (&direction)[3], RandomGenerator4& random, const FinishSettings& settings);

// The primitive shapes' kernels over the new particles [first, count): the placement,
// the shape's own draws, then the finishing stage, block by block. Mesh and sprite
// sources and the obsolete types leave the particles as they are.
struct EmitBatch
{
    const Matrix4x4f* emitter;
    size_t first;
    float timingStep;
    float timingOffset;
    uint32_t emittedCount;
    bool deriveAxis;
};
void EmitPrimitiveShape(ShapeModule& module, const Matrix4x4f& shapeMatrix, ParticleSystemParticles& particles, const EmitBatch& batch);
// The mesh source's kernels over the same range: vertices (at random or in sequence),
// points along primitive edges or inside primitives, from the module's emission cache
// and the mesh data it holds for the update; the start colours are multiplied by the
// vertex or sub-mesh colours and a particle left with alpha 0 dies at once.
void EmitFromMesh(ShapeModule& module, const Matrix4x4f& shapeMatrix, ParticleSystemParticles& particles, const EmitBatch& batch);
// The walk parameter of the edge placement in [0, 1) by the mesh spawn's mode.
float MeshSpawnFraction(const MultiModeParameter& spawn, float phase, float previousPhase, float fraction, float draw);
// The vertex of sequence number n on a mesh of vertexCount vertices: Loop runs round,
// PingPong and BatchSpread run there and back.
uint32_t SequentialVertex(int32_t mode, uint32_t n, uint32_t vertexCount);
} // namespace shape_emission
