/*
 * Writes transformed vertices by one of three routes, chosen once per call from the flags, strides
 * and copy size. A 20-byte sprite layout goes to dedicated kernels, bare positions with up to five
 * copied words go to a kernel table, and all else runs through a general loop that appends
 * channels one by one. Mirroring is folded into the matrix beforehand; the sprite kernels get only
 * that mirrored matrix, while the general loop takes normals and tangents from the unmirrored one.
 */
#include "Runtime/Math/TransformVerticesStrided.h"

#include <cstring>

#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/VertexTransformKernels.h"

namespace
{
// Three packed floats, so 12 bytes can be copied straight to and from vertex data.
struct Float3
{
    float x, y, z;
};

Float3 LoadFloat3(const uint8_t* bytes)
{
    Float3 value;
    // memcpy because a vertex stream need not be aligned for float access.
    std::memcpy(&value, bytes, sizeof(value));
    return value;
}

// A column-major 3x3 (the upper-left part of a 4x4) applied to a direction.
Float3 Rotate(const float* m3, const Float3& v)
{
    // No translation is added: directions turn and scale but do not move.
    return Float3{m3[0] * v.x + m3[3] * v.y + m3[6] * v.z, m3[1] * v.x + m3[4] * v.y + m3[7] * v.z, m3[2] * v.x + m3[5] * v.y + m3[8] * v.z};
}

void UpperLeft(const Matrix4x4f& m, float out[9])
{
    for (int column = 0; column < 3; ++column)
        for (int row = 0; row < 3; ++row)
            out[column * 3 + row] = m.Get(row, column);
}

// The inverse transpose of a 3x3 by its cofactors; all zeros when it is singular.
void InverseTranspose(const float m[9], float out[9])
{
    const auto at = [&](int row, int column) { return m[column * 3 + row]; };
    float cofactor[3][3];
    for (int row = 0; row < 3; ++row)
        for (int column = 0; column < 3; ++column)
        {
            // Taking the indices cyclically builds the alternating sign into the cofactor: for row
            // 0, column 1 it yields m12 * m20 - m10 * m22, already negated.
            const int r0 = (row + 1) % 3, r1 = (row + 2) % 3, c0 = (column + 1) % 3, c1 = (column + 2) % 3;
            cofactor[row][column] = at(r0, c0) * at(r1, c1) - at(r0, c1) * at(r1, c0);
        }
    const float determinant = at(0, 0) * cofactor[0][0] + at(0, 1) * cofactor[0][1] + at(0, 2) * cofactor[0][2];
    // For scales 2, 3, 4 the diagonal cofactors are 12, 8, 6 and the determinant is 24, giving
    // 1/2, 1/3, 1/4. Only an exact zero counts as singular.
    const float scale = determinant != 0.0f ? 1.0f / determinant : 0.0f;
    // (M^-1)^T = cofactor matrix / det.
    for (int row = 0; row < 3; ++row)
        for (int column = 0; column < 3; ++column)
            out[column * 3 + row] = cofactor[row][column] * scale;
}

// Negating a column equals negating that source coordinate before the transform, so the
// translation is untouched: with scale 2 and offset 10, x = 1 goes to 8 instead of 12.
Matrix4x4f Mirrored(const Matrix4x4f& matrix, uint32_t flags)
{
    Matrix4x4f result = matrix;
    for (int row = 0; row < 4; ++row)
    {
        if ((flags & kTransformMirrorX) != 0)
            result.Get(row, 0) = -result.Get(row, 0);
        if ((flags & kTransformMirrorY) != 0)
            result.Get(row, 1) = -result.Get(row, 1);
    }
    return result;
}

// Returns the position after the written bytes; chaining the calls is what packs the channels
// without gaps.
uint8_t* Store(uint8_t* out, const void* value, size_t size)
{
    std::memcpy(out, value, size);
    return out + size;
}
} // namespace

void TransformVerticesStrided(void* destination, const Matrix4x4f& matrix, uint32_t count, const void* source, uint32_t stride, const void* copySource,
                              uint32_t copyStride, uint32_t copyBytes, uint32_t flags, uint32_t color)
{
    if (count == 0)
        return;
    const uint8_t* in = static_cast<const uint8_t*>(source);
    // The kernels step through the source with a single stride, so copied words must advance at
    // that same stride. Without a copy source its stride does not matter.
    const bool copyAlongSource = copySource == nullptr || copyStride == stride;
    // 20-byte sprite vertices: position and texture coordinate, with the constant normal,
    // tangent and colour the sprite shaders read.
    const bool spriteLayout = (flags & kTransformNegativeConstants) != 0 && (flags & (kTransformSourceNormal | kTransformSourceTangent)) == 0 &&
                              stride == 20 && copyBytes >= 8 && copyBytes <= 11 && (flags & kTransformColor) != 0 &&
                              !((flags & kTransformConstantTangent) != 0 && (flags & kTransformConstantNormal) == 0) && copyAlongSource;
    // A copy size of 8 to 11 bytes means two whole words, the texture coordinate. A constant
    // tangent without a constant normal has no kernel here and falls to the general loop.
    if (spriteLayout)
    {
        const Matrix4x4f mirrored = Mirrored(matrix, flags);
        // Widened before multiplying, so a large count does not wrap in 32 bits.
        const void* end = in + size_t(20) * count;
        if ((flags & kTransformConstantNormal) != 0 && (flags & kTransformConstantTangent) != 0)
            s_TransformSpriteVertices_XYZNT_NEON(in, end, &mirrored, destination, color);
        else if ((flags & kTransformConstantNormal) != 0)
            s_TransformSpriteVertices_XYZN_NEON(in, end, &mirrored, destination, color);
        else
            s_TransformSpriteVertices_XYZ_NEON(in, end, &mirrored, destination, color);
        return;
    }
    if (flags == 0 && copyBytes <= 23 && copyAlongSource)
    {
        // Without a copy source nothing is copied, whatever the byte count says.
        const uint32_t words = copySource != nullptr ? copyBytes / 4 : 0;
        // The second index is the number of copied words; the limit of 23 bytes keeps it at 5 or
        // less.
        s_TransformVerticesStrided[0][words](in, in + size_t(stride) * count, copySource, &matrix, destination, int(stride));
        return;
    }

    // Mirroring affects positions alone on this route; the directions below use the matrix as
    // given.
    const Matrix4x4f positions = Mirrored(matrix, flags);
    float rotation[9];
    UpperLeft(matrix, rotation);
    float normals[9];
    // Under non-uniform scale the plain matrix would tilt normals off their surface; the inverse
    // transpose keeps them perpendicular.
    if ((flags & kTransformInverseTransposeNormals) != 0)
        InverseTranspose(rotation, normals);
    else
        std::memcpy(normals, rotation, sizeof(normals));
    const float sign = (flags & kTransformNegativeConstants) != 0 ? -1.0f : 1.0f;
    // The third column is the image of (0, 0, 1), so a z scale of 4 gives length 4, or 1/4 through
    // the inverse transpose.
    const Float3 constantNormal{sign * normals[6], sign * normals[7], sign * normals[8]};
    const float constantTangent[4] = {rotation[0], rotation[1], rotation[2], sign};
    // Depends on the source layout, not on what is written: a constant normal in the output does
    // not shift where the tangent is read.
    const uint32_t tangentOffset = (flags & (kTransformSourceNormal | kTransformTangentAfterNormal)) != 0 ? 24 : 12;
    // Rounds down, so trailing bytes that do not fill a word are dropped.
    const uint32_t copyWords = copySource != nullptr ? copyBytes / 4 : 0;
    const uint8_t* copy = static_cast<const uint8_t*>(copySource);
    const float zero[2] = {0.0f, 0.0f};
    uint8_t* out = static_cast<uint8_t*>(destination);
    // The order of the stores below is the destination layout; moving one shifts every channel
    // after it.
    for (uint32_t i = 0; i < count; ++i, in += stride)
    {
        const Float3 p = LoadFloat3(in);
        // Affine only: the bottom matrix row is not read and there is no divide by w.
        const Float3 position{positions[0] * p.x + positions[4] * p.y + positions[8] * p.z + positions[12],
                              positions[1] * p.x + positions[5] * p.y + positions[9] * p.z + positions[13],
                              positions[2] * p.x + positions[6] * p.y + positions[10] * p.z + positions[14]};
        out = Store(out, &position, 12);
        // A source normal takes precedence over a constant one; tangents follow the same rule.
        if ((flags & kTransformSourceNormal) != 0)
        {
            const Float3 normal = Rotate(normals, LoadFloat3(in + 12));
            out = Store(out, &normal, 12);
        }
        else if ((flags & kTransformConstantNormal) != 0)
            out = Store(out, &constantNormal, 12);
        if ((flags & kTransformSourceTangent) != 0)
        {
            // Tangents lie along the surface, so they take the plain matrix even when normals use
            // the inverse transpose.
            const Float3 tangent = Rotate(rotation, LoadFloat3(in + tangentOffset));
            float w;
            // w is carried over unchanged, whatever the matrix does.
            std::memcpy(&w, in + tangentOffset + 12, 4);
            out = Store(out, &tangent, 12);
            out = Store(out, &w, 4);
        }
        else if ((flags & kTransformConstantTangent) != 0)
            out = Store(out, constantTangent, 16);
        if ((flags & kTransformColor) != 0)
            out = Store(out, &color, 4);
        if (copyWords != 0)
        {
            out = Store(out, copy, size_t(copyWords) * 4);
            // Advances separately from the source, so copied words may come from another stream
            // with its own stride.
            copy += copyStride;
        }
        if ((flags & kTransformZeroTexCoord) != 0)
            out = Store(out, zero, 8);
    }
}
