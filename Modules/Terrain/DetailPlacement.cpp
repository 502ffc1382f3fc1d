/*
 * Decides how many detail objects each cell of a terrain patch gets, and supplies repeatable
 * random numbers for a cell. PlanDetailLayer scales the stored counts by density, rounds them with
 * an 8×8 ordered dither and stops at the patch's vertex limit. The caller passes in the vertices
 * that earlier layers used, so the layers of a patch are planned one after another. DetailCellSeed
 * turns a cell's position into the seed for DetailPlacementRandom.
 */
#include "Modules/Terrain/Public/DetailPlacement.h"

#include <algorithm>
#include <cmath>

#include "Runtime/Logging/LogAssert.h"

int DetailDitherValue(int column, int row)
{
    // D2n = [[4·Dn, 4·Dn + 2], [4·Dn + 3, 4·Dn + 1]]: the quadrant of the coarsest split is
    // the lowest base-4 digit, so the finest bit of (row, column) is the most significant one.
    static const int kQuadrant[2][2] = {{0, 2}, {3, 1}};
    int value = 0;
    for (int bit = 0; bit < 3; ++bit)
        value += kQuadrant[(row >> bit) & 1][(column >> bit) & 1] << (2 * (2 - bit));
    return value;
}

float DetailDitherOffset(int column, int row)
{
    // The half centres each of the 64 levels, giving 0.5/64 to 63.5/64; staying below 1 means
    // density 0 never rounds up to an object.
    return (float(DetailDitherValue(column & 7, row & 7)) + 0.5f) / 64.0f;
}

void DetailPlacementRandom::Seed(uint32_t seed)
{
    x = seed;
    // Each word comes from the one before, modulo 2^32. Seed 0 gives y = 1, so the state is never
    // all zero, where Next would return 0 for ever.
    y = 1812433253u * x + 1u;
    z = 1812433253u * y + 1u;
    w = 1812433253u * z + 1u;
}

uint32_t DetailPlacementRandom::Next()
{
    uint32_t t = x ^ (x << 11);
    t ^= t >> 8;
    const uint32_t result = t ^ w ^ (w >> 19);
    x = y;
    y = z;
    z = w;
    w = result;
    return result;
}

float DetailPlacementRandom::NextFloat()
{
    // 23 bits fit a float exactly, so the largest result is 8388607/8388608 and 1 is never
    // returned.
    return float(Next() & 0x7FFFFFu) * (1.0f / 8388608.0f);
}

uint32_t DetailCellSeed(int patchColumn, int patchRow, int patchCount, int samples, int layer, int column, int row)
{
    const uint32_t patch = uint32_t(patchRow) + uint32_t(patchCount) * uint32_t(patchColumn);
    const uint32_t cell = uint32_t(layer) * uint32_t(samples) * uint32_t(samples) + uint32_t(row) * uint32_t(samples) + uint32_t(column);
    return patch * 1013u + cell;
}

void PlanDetailLayer(const uint8_t* counts, int samples, float density, uint32_t vertexCount, uint32_t verticesBefore,
                     DetailLayerPlan& plan, int32_t instanceID)
{
    const int cells = std::max(samples, 0) * std::max(samples, 0);
    plan.objectsPerCell.resize_initialized(size_t(cells), 0);
    plan.objects = 0;
    plan.wanted = 0;
    plan.cut = false;
    if (vertexCount == 0 || cells == 0)
        return;
    // A density outside 0..1 (or NaN) is clamped, so the per-cell count stays within 0..255.
    const float clamped = density >= 0.0f ? std::min(density, 1.0f) : 0.0f;
    const uint32_t room = verticesBefore < kDetailPatchVertexLimit ? (kDetailPatchVertexLimit - verticesBefore) / vertexCount : 0;
    for (int row = 0; row < samples; ++row)
    {
        for (int column = 0; column < samples; ++column)
        {
            const int index = row * samples + column;
            const uint8_t count = counts[index];
            if (count == 0)
                continue;
            const uint32_t objects = uint32_t(std::trunc(float(count) * clamped + DetailDitherOffset(column, row)));
            plan.wanted += objects;
            // plan.objects never exceeds room, so the subtraction cannot wrap. The cell at the
            // limit may be filled in part, and wanted goes on counting after it.
            const uint32_t placed = std::min(objects, room - plan.objects);
            plan.objectsPerCell[index] = uint16_t(placed);
            plan.objects += placed;
        }
    }
    if (plan.wanted > plan.objects)
    {
        plan.cut = true;
        WarningStringObject("The combined number of detail object vertices in one single patch is exceeding the limit (65536). Try "
                            "decreasing detail density or detail resolution per patch.",
                            instanceID);
    }
}
