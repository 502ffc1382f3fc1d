#pragma once
// Placement of detail objects in one patch mesh: the 8 × 8 ordered dither that turns a
// fractional object count into whole objects per cell, the per-cell seeded generator that
// places them, and the per-cell object counts of one layer under the 65536-vertex limit of
// a 16-bit-index patch mesh. Counting a patch's vertices and filling its mesh both take their
// cell counts from DetailLayerPlan, so the fill never writes past what the count reserved.

#include <cstdint>

#include "Runtime/Utilities/dynamic_array.h"

// The largest number of vertices one patch mesh may hold.
const uint32_t kDetailPatchVertexLimit = 65536;

// D[r][c] of the ordered dither matrix (D2n = [[4·Dn, 4·Dn + 2], [4·Dn + 3, 4·Dn + 1]]).
int DetailDitherValue(int column, int row);
// The dither offset of cell (column, row): (D + 0.5) ÷ 64, always in (0, 1).
float DetailDitherOffset(int column, int row);

// Xorshift-128 generator; every cell re-seeds it so a patch always comes out the same.
struct DetailPlacementRandom
{
    uint32_t x = 0, y = 0, z = 0, w = 0;

    void Seed(uint32_t seed);
    uint32_t Next();
    // A float in [0, 1) from the low 23 bits of a step.
    float NextFloat();
};

// The seed of cell (column, row) of layer entry layer in patch (patchColumn, patchRow), with
// patchCount patches and samples cells a side.
uint32_t DetailCellSeed(int patchColumn, int patchRow, int patchCount, int samples, int layer, int column, int row);

// Objects of one layer, cell by cell in fill order (rows, then columns inside a row).
struct DetailLayerPlan
{
    dynamic_array<uint16_t> objectsPerCell; // samples × samples, row-major
    uint32_t objects = 0;                   // sum of objectsPerCell
    uint32_t wanted = 0;                    // objects before the vertex limit was applied
    bool cut = false;                       // the limit removed objects
};

// Plans the objects of one layer whose prototype has vertexCount vertices, with
// verticesBefore vertices already taken by earlier layers of the patch. counts holds the
// layer's "numberOfObjects" (samples × samples, row-major). A cell gets
// trunc(count·density + dither) objects; once the room left is used up, later cells get
// fewer or none, so the layer is cut to the objects that fit. When the layer is cut the
// vertex-limit warning is logged once, with the given instance ID.
void PlanDetailLayer(const uint8_t* counts, int samples, float density, uint32_t vertexCount, uint32_t verticesBefore,
                     DetailLayerPlan& plan, int32_t instanceID = 0);
