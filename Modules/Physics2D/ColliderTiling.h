#pragma once
// Box and polygon collider shapes that follow a sliced or tiled sprite. The shape made for
// the sprite's natural size is cut along the sprite's 3 x 3 border grid into nine regions
// (bottom-left first, row * 3 + column), and each region's pieces are placed again into
// every tile of the matching drawn section. Regions on the rim reach out to infinity on
// their outward sides, so geometry outside the sprite keeps its distance from the edge.

#include <cstdint>

#include "Runtime/2D/Sprite/SpriteTilingGeometry.h"
#include "Runtime/2D/SpriteTiling.h"
#include "Runtime/Concurrency/JobQueue.h"

// One request: clipped on the caller's thread, tiled section by section in jobs.
struct ColliderTilingJobData
{
    SpriteTilingSection sections[9];
    int32_t sectionCount = 0;
    SpriteTilingPaths regionInputs[9];   // per region one point list per input path, region-local
    SpriteTilingPaths sectionOutputs[9]; // per section (not region) the tiled paths
    SpriteTilingProperty property;
    float mergeDistance = 0;
    int32_t minPoints = 0;
    SpriteTilingPaths* output = nullptr;
    bool box = false;
};

namespace ColliderTiling
{
// The border grid of the natural sprite, origin at the pivot.
struct Grid
{
    float left = 0, right = 0, bottom = 0, top = 0;
    Vector2f low{0, 0}; // the sprite's lower-left corner
};

Grid MakeGrid(const SpriteTilingProperty& property);
// 0..8; `tolerance` moves the grid lines by that much before the test.
int RegionOf(const Grid& grid, const Vector2f& point, float tolerance = 0);
// The lower-left reference corner of a region.
Vector2f RegionOrigin(const Grid& grid, int region);

void ClipPathsToSections(const Grid& grid, const SpriteTilingPaths& paths, SpriteTilingPaths regions[9]);
// One job iteration: the pieces of the section's region placed into all its tiles.
void TileSectionPaths(void* jobData, uint32_t sectionIndex);
// Completion: every section's paths, in section order, to the output; frees the data.
void GatherTiledPaths(void* jobData);
// The job of a box request (corners in region input 0); frees the data.
void TileBox(void* jobData);

// The caller syncs `fence` before reading `output`.
void ScheduleTilePaths(JobFence& fence, const SpriteTilingProperty& property, int32_t minPoints, const SpriteTilingPaths& paths,
                       SpriteTilingPaths& output, float mergeDistance);
void ScheduleTileBox(JobFence& fence, const SpriteTilingProperty& property, const Vector2f corners[2], SpriteTilingPaths& output,
                     float mergeDistance);

// The collider services of SpriteTiling.h, each waiting for its own jobs.
void InstallTileServices();
void RemoveTileServices();
} // namespace ColliderTiling
