#pragma once
// The compressed form of a mesh's geometry: every vertex attribute quantised into a
// packed bit vector, and the index buffer packed as integers.
//
//   m_Vertices      floats  x, y, z per vertex (3V items)
//   m_UV            floats  the present texture-coordinate sets, set after set, V x dimension each
//   m_Normals       floats  x, y per vertex (2V); m_NormalSigns ints: z > 0 per vertex (V)
//   m_Tangents      floats  x, y per vertex (2V); m_TangentSigns ints: z > 0, w > 0 (2V)
//   m_FloatColors   floats  r, g, b, a per vertex (4V)
//   m_Weights       ints    bone weights in 31ths, up to three per vertex; the last implied
//   m_BoneIndices   ints    one bone index per stored (or implied) weight
//   m_Triangles     ints    the index buffer, one item per index
//   m_UVInfo        per texture-coordinate set k, bits 4k..4k+3: bit 2 = present,
//                   bits 0-1 = dimension - 1
//
// The record is read from files: decompressing checks every count against the vertex
// count and the packed bytes before it touches the mesh.

#include <cstdint>

#include "Runtime/Math/PackedBitVector.h"

class Mesh;

struct CompressedMesh
{
    PackedFloatVector m_Vertices;
    PackedFloatVector m_UV;
    PackedFloatVector m_Normals;
    PackedFloatVector m_Tangents;
    PackedIntVector m_Weights;
    PackedIntVector m_NormalSigns;
    PackedIntVector m_TangentSigns;
    PackedFloatVector m_FloatColors;
    PackedIntVector m_BoneIndices;
    PackedIntVector m_Triangles;
    uint32_t m_UVInfo = 0;
};

// Bits per component for positions, normals and tangents, texture coordinates and colours.
struct MeshCompressionBits
{
    int positions = 0;
    int normals = 0;
    int textureCoordinates = 0;
    int colors = 0;
};

// The bits of a compression level (1 to 3; levels above 3 pack as 3). Level 0 does not
// compress and has no bits.
MeshCompressionBits GetMeshCompressionBits(int level);

// Fills the record from the mesh's channels (read as floats whatever their stored format),
// its indices and its bone weights.
void CompressMesh(CompressedMesh& compressed, Mesh& mesh, const MeshCompressionBits& bits);
// Rebuilds the mesh's vertices, indices and bone weights from the record. A record whose
// counts do not fit each other or its bytes logs "Corrupt compressed mesh", answers false
// and leaves the mesh as it was.
bool DecompressMesh(const CompressedMesh& compressed, Mesh& mesh);

// Lets decompression take its sixteen-lane form on processors that have it (the default),
// or keeps it to the eight-lane one; for tests that compare the two.
void AllowMeshDecompressionSixteenLanes(bool allowed);
