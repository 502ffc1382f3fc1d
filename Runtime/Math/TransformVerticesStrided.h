#pragma once
// Copies vertices into a tightly packed destination while baking a matrix into them, and
// adds the constant channels a shader needs that the source lacks. Per destination
// vertex, in order: position (12 bytes), normal (12), tangent (16), colour (4), copied
// words, a zero texture coordinate (8), each only when the flags ask for it.
//
// Flags: 0x001 the source has a normal at byte 12; 0x002 the source has a tangent (at
// byte 24 with a normal or 0x004, else at byte 12); 0x008 write a constant normal; 0x010
// write the colour; 0x020 write a zero texture coordinate; 0x040 write a constant
// tangent; 0x080 normals through the inverse transpose; 0x100 the constant normal and
// tangent w are negative; 0x200 / 0x400 mirror x / y of the positions.
//
// Normals and tangents are not renormalised. Reentrant; writes only the destination of
// `count` vertices.

#include <cstdint>

class Matrix4x4f;

enum TransformVertexFlags : uint32_t
{
    kTransformSourceNormal = 0x001,
    kTransformSourceTangent = 0x002,
    kTransformTangentAfterNormal = 0x004,
    kTransformConstantNormal = 0x008,
    kTransformColor = 0x010,
    kTransformZeroTexCoord = 0x020,
    kTransformConstantTangent = 0x040,
    kTransformInverseTransposeNormals = 0x080,
    kTransformNegativeConstants = 0x100,
    kTransformMirrorX = 0x200,
    kTransformMirrorY = 0x400,
};

// `copySource` points at the first copied word of the first vertex (null for none) and
// advances by `copyStride`; copyBytes / 4 words are copied per vertex.
void TransformVerticesStrided(void* destination, const Matrix4x4f& matrix, uint32_t count, const void* source, uint32_t stride, const void* copySource,
                              uint32_t copyStride, uint32_t copyBytes, uint32_t flags, uint32_t color);
