#pragma once
// The mesh a sliced or tiled sprite renderer draws instead of its sprite's own: the 3 x 3
// grid of the sprite's border for the renderer's size, corners at their natural size,
// edges and centre stretched (sliced) or repeated (tiled, continuous or adaptive). The
// mesh is sized on the main thread and filled by a job; geometry beyond 16-bit indices
// falls back to one stretched quad.

#include <cstdint>

#include "Runtime/2D/SpriteRendering.h"
#include "Runtime/Math/Vector2.h"
#include "Runtime/Math/Vector4.h"

struct SharedMeshData;

inline constexpr int kSpriteTilingDrawModeSliced = 1;
inline constexpr int kSpriteTilingDrawModeTiled = 2;
inline constexpr uint32_t kSpriteTilingMaxVertices = 65534;
inline constexpr uint32_t kSpriteTilingMaxIndices = 196604;

// One of up to nine sections: index = row * 3 + column, row 0 at the bottom.
struct SpriteTilingSection
{
    int32_t index = 0;
    Vector2f naturalOffset{0, 0}; // inside the sprite's natural rectangle
    Vector2f naturalSize{0, 0};
    Vector2f position{0, 0};      // lower-left corner in the drawn mesh
    Vector2f drawnSize{0, 0};
};

// What the fill job needs; the job owns it and its mesh reference.
struct SpriteTilingRecord
{
    SharedMeshData* mesh = nullptr;
    SpriteTilingSection sections[9];
    Vector4f uvRect{0, 0, 1, 1}; // umin, vmin, umax, vmax
    Vector2f naturalFullSize{0, 0};
    float stretch = 0;
    int32_t drawMode = kSpriteTilingDrawModeSliced;
    int32_t sectionCount = 0;
    bool adaptive = false;
};

// Border (left, bottom, right, top) in world units; returns the number of sections.
int ComputeSpriteTilingSections(const Vector4f& border, const Vector2f& origin, const Vector2f& drawSize, const Vector2f& naturalSize,
                                SpriteTilingSection sections[9]);
// Tiles per axis of one tiled section.
Vector2f SpriteTileCounts(const SpriteTilingSection& section, float stretch, bool adaptive, bool forFill);
void CountSpriteTiledGeometry(float stretch, int drawMode, bool adaptive, const SpriteTilingSection* sections, int count, uint32_t& indexCount,
                              uint32_t& vertexCount);
// Sizes `mesh` for the sprite at `size` and prepares `job`; true when the fill job must
// still run, false when the fallback quad was written.
bool PrepareSpriteTiledMesh(SharedMeshData& mesh, const Vector2f& size, int drawMode, bool adaptive, RenderableSprite& sprite, SpriteTilingJobData& job,
                            float stretch);
// Fills the mesh of a record (the job's body without the release).
void GenerateSpriteTiledGeometry(const SpriteTilingRecord& record);
void ScheduleSpriteTilingJob(SpriteTilingJobData& job, JobFence& fence);
// Lets go of a prepared job that will never run.
void DiscardSpriteTilingJob(SpriteTilingJobData& job);

void InstallSpriteTilingGeometry();
