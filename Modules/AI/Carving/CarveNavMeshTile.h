#pragma once
// Carves the obstacles over one navigation mesh tile out of its polygons and its detail
// surface: from the uncarved tile block and the obstacles' carve shapes to a new block in
// the same format, without tree nodes. Runs on a worker thread and touches nothing but its
// inputs, its temporary memory and its output.

#include <cstddef>
#include <cstdint>

#include "Modules/AI/Obstacles/ObstacleShapeGeometry.h"
#include "Runtime/Math/Quaternion.h"

enum CarveTileStatus : int32_t
{
    // The tile was carved; the output is null when every polygon was cut away.
    kCarveTileCarved = 0,
    // Nothing was cut: no output, the uncarved tile stays.
    kCarveTileUnchanged = 1,
    // The source is not a sound tile block of this version: no output.
    kCarveTileBadSource = 2,
    // The carved tile could not be written (out of memory, or beyond the block's 16-bit
    // indices): no output, logged; the uncarved tile stays.
    kCarveTileFailed = 3,
};

// data and size receive the new block (16-byte aligned, memory label "AI", for the tile
// store to own) when the status is kCarveTileCarved and something is left; otherwise null
// and 0. shapes are in world space, sorted; the source block is in the space of the surface
// at (surfacePosition, surfaceRotation). q (the cell size / 64) is the weld distance, the
// clipping tolerance and the growth margin.
int32_t CarveNavMeshTile(unsigned char** data, int32_t* size, const unsigned char* source, size_t sourceSize, const CarveShape* shapes,
                         int shapeCount, const Vector3f& surfacePosition, const Quaternionf& surfaceRotation, float agentHeight,
                         float agentRadius, float q);

// Tests replace the allocation of the output block to make it fail; null restores the
// memory manager's.
typedef void* (*CarveTileAllocator)(size_t size);
void SetCarveTileAllocator(CarveTileAllocator allocator);
