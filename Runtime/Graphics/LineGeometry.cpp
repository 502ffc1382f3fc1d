/*
 * Turns a list of points and its settings into strip vertices, in steps that share their results:
 * the count functions size the strip, LineStripLayout::Place gives it a byte range, the view
 * functions supply matrices, and a job carries the inputs to LineBuilder. FillLineGeometryJob must
 * come before RunLineGeometryJob, because it takes the references that the run drops. In between,
 * the job's positions stay unchanged as long as writers go through UnshareLinePositions and edit
 * only the record it returns. InvertLineMatrix serves both the bounds and the transform-aligned
 * view.
 */
#include "Runtime/Graphics/LineGeometry.h"

#include <algorithm>
#include <cmath>
#include <new>

#include "Runtime/Graphics/LineBuilder.h"
#include "Runtime/Math/Matrix3x3.h"
#include "Runtime/Memory/MemoryManager.h"

const char* const kLineTooManyVerticesMessage = "Attempting to render too many vertices in a LineRenderer. Reduce position count, or corner vertex count.";

// The new record starts with a count of 1, which belongs to the caller and must be given back
// through Release. Since the memory comes from AllocateLabeled, plain delete must not be used on
// it.
SharedLinePositions* SharedLinePositions::Create(MemLabelId label)
{
    void* memory = AllocateLabeled(sizeof(SharedLinePositions), label, alignof(SharedLinePositions), __FILE__, __LINE__);
    return new (memory) SharedLinePositions(label);
}

void SharedLinePositions::Release(SharedLinePositions* record)
{
    // fetch_sub returns the count before the subtraction, so 1 means this call dropped the last
    // reference. The release order publishes this holder's accesses to whichever thread ends up
    // freeing the record.
    if (record == nullptr || record->refCount.fetch_sub(1, std::memory_order_release) != 1)
        return;
    // Every other holder's reads happen before the record is freed.
    std::atomic_thread_fence(std::memory_order_acquire);
    // The label lives inside the record, so it is copied out before the destructor ends the
    // record's lifetime.
    const MemLabelId label = record->label;
    record->~SharedLinePositions();
    FreeLabeled(record, label);
}

SharedLinePositions* UnshareLinePositions(SharedLinePositions* positions)
{
    // A count of 1 means the caller is the only holder and may write in place. The acquire load
    // pairs with the release decrement in Release, so a finished job's reads come before the
    // caller's writes.
    if (positions->refCount.load(std::memory_order_acquire) == 1)
        return positions;
    SharedLinePositions* copy = SharedLinePositions::Create(positions->label);
    copy->positions.assign(positions->positions.begin(), positions->positions.end());
    // Dropped only after the copy is complete: if the other holders have let go in the meantime,
    // this call frees the source. The caller must replace its old pointer with the returned one.
    SharedLinePositions::Release(positions);
    return copy;
}

void CheckLineParametersConsistency(LineParameters& parameters)
{
    // Written as "not above 0" so that NaN is caught too.
    if (!(parameters.widthMultiplier > 0.0f))
        parameters.widthMultiplier = 0.0f;
    if (!(parameters.shadowBias > 0.0f))
        parameters.shadowBias = 0.0f;
    parameters.numCornerVertices = std::clamp(parameters.numCornerVertices, 0, kLineMaxRoundingVertices);
    parameters.numCapVertices = std::clamp(parameters.numCapVertices, 0, kLineMaxRoundingVertices);
}

LineVertexCount CalculateLineVertexCount(uint64_t positionCount, bool loop, const LineParameters& parameters)
{
    LineVertexCount count;
    if (positionCount <= 1)
        return count;
    const uint64_t loopExtra = loop ? 1 : 0;
    const uint64_t points = positionCount + loopExtra;
    // A negative count would become a huge number when converted to unsigned, so it is raised to 0
    // first.
    const uint64_t corners = uint64_t(std::max(parameters.numCornerVertices, 0));
    // Two vertices per point, plus two per corner vertex at each interior point; a loop also
    // counts its joint as a corner. Four positions with 3 corner vertices give 8 + 6 * 2 = 20 when
    // open and 10 + 6 * 4 = 34 when looped. At least two positions are present here, so the
    // subtraction cannot go below zero.
    uint64_t vertices = 2 * points + 2 * corners * (points + loopExtra - 2);
    // A loop has no open ends and gets no caps. With 2 cap vertices an open line gains 4 * 2 + 8 =
    // 16; with 0 the fixed 8 is left out too.
    if (parameters.numCapVertices > 0 && !loop)
        vertices += 4 * uint64_t(parameters.numCapVertices) + 8;
    // Only the point count is narrowed to 32 bits; the vertex count keeps its full width for the
    // size check in Place.
    count.points = int32_t(std::min<uint64_t>(points, INT32_MAX));
    count.vertices = vertices;
    return count;
}

LineVertexCount CalculateTrailVertexCount(uint64_t storedPoints, const LineParameters& parameters)
{
    LineVertexCount count;
    if (storedPoints == 0)
        return count;
    // The head adds one point, so a single stored point already makes a drawable segment of 4
    // vertices, and points - 2 is never negative.
    const uint64_t points = storedPoints + 1;
    const uint64_t corners = uint64_t(std::max(parameters.numCornerVertices, 0));
    uint64_t vertices = 2 * points + 2 * corners * (points - 2);
    if (parameters.numCapVertices > 0)
        vertices += 4 * uint64_t(parameters.numCapVertices) + 8;
    count.points = int32_t(std::min<uint64_t>(points, INT32_MAX));
    count.vertices = vertices;
    return count;
}

uint32_t GetLineVertexStride(const LineParameters& parameters)
{
    return parameters.generateLightingData ? kLineVertexLitSize : kLineVertexSize;
}

bool LineStripLayout::Place(uint64_t vertexCount, uint32_t stride, uint64_t& offset)
{
    // A vertex count near 2^64 must not wrap below the limit: compare by division.
    if (stride == 0 || vertexCount > kLineMaxStripBytes / stride)
        return false;
    // Rounds up to a multiple of the stride, which makes the offset a whole number of vertices.
    // After a strip of 96 bytes, one with stride 52 starts at (96 + 51) / 52 * 52 = 104, leaving 8
    // bytes unused.
    offset = (m_Total + stride - 1) / stride * stride;
    m_Total = offset + vertexCount * stride;
    return true;
}

LineViewMatrices ComputeLineViewMatrices(const Matrix4x4f& worldToCamera, bool orthographic, float nearClip)
{
    LineViewMatrices result;
    result.view = worldToCamera;
    if (orthographic)
    {
        Matrix4x4f nearShift;
        nearShift.SetTranslate(Vector3f(0.0f, 0.0f, nearClip));
        // The shift is applied after the world-to-camera transform, so it acts along the camera's
        // z axis. The inverse is taken afterwards so that it includes the shift.
        MultiplyMatrices4x4(nearShift, worldToCamera, result.view);
    }
    Matrix4x4f::InvertAffine(result.view, result.inverseView);
    return result;
}

// Treats the input as affine: its bottom row is ignored and the result's stays 0, 0, 0, 1 from the
// identity.
Matrix4x4f InvertLineMatrix(const Matrix4x4f& matrix)
{
    Matrix4x4f result = Matrix4x4f::identity;
    const Vector3f axes[3] = {Vector3f(matrix.Get(0, 0), matrix.Get(1, 0), matrix.Get(2, 0)), Vector3f(matrix.Get(0, 1), matrix.Get(1, 1), matrix.Get(2, 1)),
                              Vector3f(matrix.Get(0, 2), matrix.Get(1, 2), matrix.Get(2, 2))};
    // One common scale is used for all axes, so their proportions survive. It brings the
    // determinant to a comparable size, letting the fixed threshold below work for tiny and huge
    // transforms alike.
    const float meanSquare = (Dot(axes[0], axes[0]) + Dot(axes[1], axes[1]) + Dot(axes[2], axes[2])) / 3.0f;
    Matrix3x3f inverse3;
    if (meanSquare < 1e-30f)
    {
        for (int row = 0; row < 3; ++row)
            for (int column = 0; column < 3; ++column)
                inverse3.Get(row, column) = 0.0f;
    }
    else
    {
        // The estimate of the reciprocal square root carries a small correction factor.
        const float inverseLength = 1.0019569f / std::sqrt(meanSquare);
        Matrix3x3f normalised;
        for (int column = 0; column < 3; ++column)
            for (int row = 0; row < 3; ++row)
                normalised.Get(row, column) = matrix.Get(row, column) * inverseLength;
        const float determinant = normalised.GetDeterminant();
        if (std::fabs(determinant) > 1e-6f)
        {
            const auto& m = normalised;
            const float d = 1.0f / determinant;
            // Cofactors divided by the determinant. For a uniform scale of 2, the normalised
            // diagonal is about 1.002, its inverse about 0.998, and multiplying by inverseLength
            // (about 0.501) gives 0.5; the correction factor cancels out.
            inverse3.Get(0, 0) = (m.Get(1, 1) * m.Get(2, 2) - m.Get(1, 2) * m.Get(2, 1)) * d;
            inverse3.Get(0, 1) = (m.Get(0, 2) * m.Get(2, 1) - m.Get(0, 1) * m.Get(2, 2)) * d;
            inverse3.Get(0, 2) = (m.Get(0, 1) * m.Get(1, 2) - m.Get(0, 2) * m.Get(1, 1)) * d;
            inverse3.Get(1, 0) = (m.Get(1, 2) * m.Get(2, 0) - m.Get(1, 0) * m.Get(2, 2)) * d;
            inverse3.Get(1, 1) = (m.Get(0, 0) * m.Get(2, 2) - m.Get(0, 2) * m.Get(2, 0)) * d;
            inverse3.Get(1, 2) = (m.Get(0, 2) * m.Get(1, 0) - m.Get(0, 0) * m.Get(1, 2)) * d;
            inverse3.Get(2, 0) = (m.Get(1, 0) * m.Get(2, 1) - m.Get(1, 1) * m.Get(2, 0)) * d;
            inverse3.Get(2, 1) = (m.Get(0, 1) * m.Get(2, 0) - m.Get(0, 0) * m.Get(2, 1)) * d;
            inverse3.Get(2, 2) = (m.Get(0, 0) * m.Get(1, 1) - m.Get(0, 1) * m.Get(1, 0)) * d;
        }
        else
        {
            Matrix4x4f padded = Matrix4x4f::identity;
            for (int column = 0; column < 3; ++column)
                for (int row = 0; row < 3; ++row)
                    padded.Get(row, column) = normalised.Get(row, column);
            Matrix4x4f paddedInverse;
            Matrix4x4f::InvertGeneral(padded, paddedInverse);
            for (int column = 0; column < 3; ++column)
                for (int row = 0; row < 3; ++row)
                    inverse3.Get(row, column) = paddedInverse.Get(row, column);
        }
        // Undo the normalisation: the inverse of (M / r) is r times the inverse of M.
        for (int column = 0; column < 3; ++column)
            for (int row = 0; row < 3; ++row)
                inverse3.Get(row, column) *= inverseLength;
    }
    for (int column = 0; column < 3; ++column)
        for (int row = 0; row < 3; ++row)
            result.Get(row, column) = inverse3.Get(row, column);
    const Vector3f position = matrix.GetPosition();
    // The inverse translation is the negated position passed through the inverted 3x3 part, so the
    // matrix's own position maps to the origin. With degenerate axes it comes out as zero.
    for (int row = 0; row < 3; ++row)
        result.Get(row, 3) = -(inverse3.Get(row, 0) * position.x + inverse3.Get(row, 1) * position.y + inverse3.Get(row, 2) * position.z);
    return result;
}

LineViewMatrices ComputeTransformAlignedLineView(const Matrix4x4f& worldMatrix, const AABB& worldBounds)
{
    const Vector3f extent = worldBounds.m_Extent;
    const float largest = std::max(extent.x, std::max(extent.y, extent.z));
    const Vector3f zAxis(worldMatrix.Get(0, 2), worldMatrix.Get(1, 2), worldMatrix.Get(2, 2));
    LineViewMatrices result;
    result.inverseView = worldMatrix;
    // The view looks down its negative z axis, so negating this column makes it face along the
    // transform's positive z.
    for (int row = 0; row < 3; ++row)
        result.inverseView.Get(row, 2) = -worldMatrix.Get(row, 2);
    // The z axis keeps its scale, so the distance grows with it. With a unit axis, a position at
    // the origin and a largest extent of 5, the eye sits at z = -6 and the origin lands at view z
    // = -6.
    const Vector3f eye = worldMatrix.GetPosition() - zAxis * (1.0f + largest);
    result.inverseView.Get(0, 3) = eye.x;
    result.inverseView.Get(1, 3) = eye.y;
    result.inverseView.Get(2, 3) = eye.z;
    result.view = InvertLineMatrix(result.inverseView);
    return result;
}

LineBounds ComputeLineBounds(const Vector3f* positions, size_t count, float widthMultiplier, bool worldSpace, const Matrix4x4f& worldMatrix)
{
    AABB box;
    if (count == 0)
    {
        // Empty at the transform's position, in whichever space the points are.
        box.m_Center = worldSpace ? worldMatrix.GetPosition() : Vector3f(0.0f, 0.0f, 0.0f);
        box.m_Extent = Vector3f(0.0f, 0.0f, 0.0f);
    }
    else
    {
        Vector3f minimum = positions[0];
        Vector3f maximum = positions[0];
        // Both corners are seeded from the first point, so the scan starts at the second. Points
        // (0, 0, 0) and (4, 2, 0) with width 1 give centre (2, 1, 0) and extent (2.5, 1.5, 0.5).
        for (size_t i = 1; i < count; ++i)
        {
            minimum = Vector3f(std::min(minimum.x, positions[i].x), std::min(minimum.y, positions[i].y), std::min(minimum.z, positions[i].z));
            maximum = Vector3f(std::max(maximum.x, positions[i].x), std::max(maximum.y, positions[i].y), std::max(maximum.z, positions[i].z));
        }
        const float halfWidth = widthMultiplier * 0.5f;
        box.m_Center = (minimum + maximum) * 0.5f;
        box.m_Extent = (maximum - minimum) * 0.5f + Vector3f(halfWidth, halfWidth, halfWidth);
    }
    LineBounds bounds;
    if (worldSpace)
    {
        bounds.world = box;
        TransformAABB(box, InvertLineMatrix(worldMatrix), bounds.local);
    }
    else
    {
        bounds.local = box;
        TransformAABB(box, worldMatrix, bounds.world);
    }
    return bounds;
}

void FillLineGeometryJob(LineGeometryJobData& job, SharedLineParameters* parameters, SharedLinePositions* positions, const LineViewMatrices& view,
                         const Matrix4x4f& worldMatrix, bool worldSpace, bool loop, int32_t pointCount, bool shadowPass)
{
    // References are taken before the pointers are stored, which makes a later
    // UnshareLinePositions copy instead of writing under the job. The job's old pointers are
    // overwritten without a release, so it must not still hold references.
    parameters->Retain();
    positions->Retain();
    job.parameters = parameters;
    job.positions = positions;
    // Stays the inverse of the view alone, even for a local-space line whose job.view also
    // contains the world matrix.
    job.inverseView = view.inverseView;
    if (worldSpace)
        job.view = view.view;
    else
        MultiplyMatrices4x4(view.view, worldMatrix, job.view);
    job.pointCount = pointCount;
    job.shadowOffset = shadowPass ? parameters->parameters.shadowBias : 0.0f;
    job.loop = loop;
}

void RunLineGeometryJob(LineGeometryJobData& job, uint8_t* vertices)
{
    if (vertices != nullptr)
    {
        uint8_t* cursor = vertices;
        LineBuilder::Build(cursor, job.parameters->parameters, job.view, job.inverseView, job.positions->positions.data(), nullptr, job.pointCount,
                           job.loop, job.shadowOffset);
    }
    // Runs even when there was no vertex memory, so each filled job must be run to give its
    // references back. It has to follow Build, which reads both records.
    SharedLinePositions::Release(job.positions);
    SharedLineParameters::Release(job.parameters);
    job.positions = nullptr;
    job.parameters = nullptr;
}
