#pragma once
// What line and trail renderers share on the way from points to a drawable strip: the
// positions record that geometry jobs read while the renderer may already hold a newer
// one, the settings check, the vertex-count rule, the byte layout of all strips of one
// prepare call in a single vertex buffer, the view matrices handed to the strip builder,
// the bounds of a line and the job that writes a line's strip.

#include <atomic>
#include <cstdint>

#include "Runtime/Graphics/SharedLineParameters.h"
#include "Runtime/Math/AABB.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Memory/MemoryLabels.h"
#include "Runtime/Utilities/dynamic_array.h"

// The positions of a line, reference counted like the line record: the renderer holds
// one reference and each pending geometry job another; a writer copies first.
struct SharedLinePositions
{
    MemLabelId label;
    std::atomic<int32_t> refCount;
    dynamic_array<Vector3f> positions;

    explicit SharedLinePositions(MemLabelId owner) : label(owner), refCount(1), positions(owner) {}
    static SharedLinePositions* Create(MemLabelId label);
    void Retain() { refCount.fetch_add(1, std::memory_order_relaxed); }
    // Frees the record with its last reference.
    static void Release(SharedLinePositions* record);
};

// The record itself when held once; otherwise a copy held once, the caller's reference
// to the shared one dropped.
SharedLinePositions* UnshareLinePositions(SharedLinePositions* positions);

// Keeps the settings drawable: a width multiplier or shadow bias that is not above 0
// (NaN included) becomes 0; corner and cap vertex counts are held to 0..90.
void CheckLineParametersConsistency(LineParameters& parameters);

inline constexpr int32_t kLineMaxRoundingVertices = 90;
// The most bytes the strip of one line may take in the frame's vertex buffer.
inline constexpr uint64_t kLineMaxStripBytes = 104857600;

struct LineVertexCount
{
    int32_t points = 0;    // points handed to the strip builder (a loop repeats the first)
    uint64_t vertices = 0; // 0: nothing to draw
};

// For a line of `positionCount` stored positions. Counted in 64 bits so that a count
// set from script cannot wrap before the byte limit is checked.
LineVertexCount CalculateLineVertexCount(uint64_t positionCount, bool loop, const LineParameters& parameters);
// For a trail of `storedPoints` recorded points plus its head.
LineVertexCount CalculateTrailVertexCount(uint64_t storedPoints, const LineParameters& parameters);

// 24 bytes per vertex, 52 with normals and tangents.
uint32_t GetLineVertexStride(const LineParameters& parameters);

// Places the strips of one prepare call one after another in one vertex buffer, each at
// an offset that is a multiple of its own stride.
class LineStripLayout
{
public:
    // The byte offset of the strip, or false (nothing placed) when the strip alone would
    // pass kLineMaxStripBytes.
    bool Place(uint64_t vertexCount, uint32_t stride, uint64_t& offset);
    uint64_t GetTotalBytes() const { return m_Total; }

private:
    uint64_t m_Total = 0;
};

// The error a line renderer logs, under its instance id, when its strip is too large.
extern const char* const kLineTooManyVerticesMessage;

struct LineViewMatrices
{
    Matrix4x4f view;
    Matrix4x4f inverseView;
};

// From the camera's world-to-camera matrix; an orthographic camera's view is moved by
// its near clip distance along z so that the strip lies in front of the near plane.
LineViewMatrices ComputeLineViewMatrices(const Matrix4x4f& worldToCamera, bool orthographic, float nearClip);

// The inverse of a transform-like matrix: its axes are divided by their root-mean-square
// length before the 3x3 part is inverted (all zeros when the axes are degenerate, the
// general inverse when the normalised part is near singular), then scaled back.
Matrix4x4f InvertLineMatrix(const Matrix4x4f& matrix);

// The view of a line that lies in its transform's x-y plane: a virtual camera behind the
// transform, looking along its z axis from beyond the line's largest extent.
LineViewMatrices ComputeTransformAlignedLineView(const Matrix4x4f& worldMatrix, const AABB& worldBounds);

struct LineBounds
{
    AABB world;
    AABB local;
};

// The box of the points widened by half the width multiplier on every axis, in the
// points' space; mapped through the world matrix (local points) or its inverse (world
// points) for the other space. Without points the box is empty at the transform's
// position.
LineBounds ComputeLineBounds(const Vector3f* positions, size_t count, float widthMultiplier, bool worldSpace, const Matrix4x4f& worldMatrix);

// One line's strip job: it holds a reference on the parameters and on the positions
// from the prepare call until it has run.
struct LineGeometryJobData
{
    SharedLineParameters* parameters = nullptr;
    SharedLinePositions* positions = nullptr;
    Matrix4x4f view;
    Matrix4x4f inverseView;
    int32_t pointCount = 0;
    float shadowOffset = 0.0f;
    bool loop = false;
};

// Fills the job and takes its references. A local-space line is handed over in object
// space (the view carries the world matrix); the shadow bias counts in shadow passes only.
void FillLineGeometryJob(LineGeometryJobData& job, SharedLineParameters* parameters, SharedLinePositions* positions, const LineViewMatrices& view,
                         const Matrix4x4f& worldMatrix, bool worldSpace, bool loop, int32_t pointCount, bool shadowPass);

// Writes the strip at `vertices` (nothing when null) and releases the job's references.
void RunLineGeometryJob(LineGeometryJobData& job, uint8_t* vertices);
