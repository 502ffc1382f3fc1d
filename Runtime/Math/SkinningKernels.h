#pragma once
// CPU skinning of one packed vertex array by a palette of skin matrices (64 bytes each,
// column-major, bone i at palette + 16 * i floats).
//
// Influence records, one per vertex: 1 bone = an int32 index (weight 1); 2 bones =
// weight[2] (float) then boneIndex[2] (int32), 16 bytes; 4 bones = weight[4] then
// boneIndex[4], 32 bytes. Indices must be below the palette's size (the caller checks).
//
// Vertex formats, the same for source and destination: NoNormals = position (12 bytes);
// plain = position, normal (24 bytes); Tangents = position, normal, tangent with w (40
// bytes). Per vertex the blended matrix is w0 * M[i0] then + wk * M[ik] by fused
// multiply-add in index order (one bone: M[i0] itself); the position is column 0 * x,
// then columns 1 and 2 by multiply-add, then + column 3; normals and tangents skip
// column 3, are not renormalised, and the tangent's w is copied. Weights are used as
// stored. An empty range writes nothing; exactly count * size bytes are written.

extern "C"
{
using SkinVerticesFunction = void (*)(const float* palette, const void* source, const void* sourceEnd,
                                      const void* influences, void* destination);

#define NUVRO_DECLARE_SKIN_KERNEL(name)                                                                                \
    void name(const float* palette, const void* source, const void* sourceEnd, const void* influences, void* destination);
NUVRO_DECLARE_SKIN_KERNEL(s_SkinVertices_NEON)
NUVRO_DECLARE_SKIN_KERNEL(s_SkinVertices_NoNormals_NEON)
NUVRO_DECLARE_SKIN_KERNEL(s_SkinVertices_Tangents_NEON)
NUVRO_DECLARE_SKIN_KERNEL(s_SkinVertices2Bones_NEON)
NUVRO_DECLARE_SKIN_KERNEL(s_SkinVertices2Bones_NoNormals_NEON)
NUVRO_DECLARE_SKIN_KERNEL(s_SkinVertices2Bones_Tangents_NEON)
NUVRO_DECLARE_SKIN_KERNEL(s_SkinVertices4Bones_NEON)
NUVRO_DECLARE_SKIN_KERNEL(s_SkinVertices4Bones_NoNormals_NEON)
NUVRO_DECLARE_SKIN_KERNEL(s_SkinVertices4Bones_Tangents_NEON)
#undef NUVRO_DECLARE_SKIN_KERNEL
}

// A stream of position and tangent without a normal (28 bytes per vertex): the position
// and the tangent's x, y, z by the same arithmetic, the tangent's w copied. Bones per
// vertex 1, 2 or 4; any other count writes nothing.
void SkinVerticesTangentsNoNormals(const float* palette, const void* source, const void* sourceEnd,
                                   const void* influences, void* destination, int bonesPerVertex);
