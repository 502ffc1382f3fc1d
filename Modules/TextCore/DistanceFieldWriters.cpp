/*
 * Turns a glyph bitmap into signed distance values and stores them in the atlas, flipping rows
 * because bitmaps run top to bottom and the atlas upward. One writer searches a square of source
 * pixels around each output pixel. The other fills two grids, one for the coverage and one for its
 * inverse, each with a forward and then a backward sweep, and merges them pixel by pixel. Both put
 * the outline at 127.5 and send their results through the same bounds-checked store.
 */
#include "Modules/TextCore/DistanceFieldWriters.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "Runtime/Concurrency/JobSystem.h"

namespace TextCore
{
namespace
{
void WritePixel(AtlasImage& atlas, int64_t row, int64_t column, float value)
{
    if (row < 0 || column < 0 || row >= atlas.height || column >= atlas.width)
        return;
    // Adding 0.5 before truncating rounds to nearest: 76.5 becomes 77. The value must already lie
    // in 0 to 255, which the callers ensure by clamping; 255.5 still truncates to 255.
    atlas.pixels[row * atlas.width + column] = uint8_t(int32_t(value + 0.5f));
}

float Clamp(float value, float low, float high)
{
    return std::min(std::max(value, low), high);
}

// The distance from a cell's centre to the outline through an edge cell of coverage a
// with outline normal (gx, gy), in pixels.
float EdgeOffset(float gx, float gy, float a)
{
    // An axis-aligned outline moves linearly with coverage: a = 0.25 gives 0.25. The zero normal
    // also ends here, which keeps it from dividing by zero below.
    if (gx == 0.0f || gy == 0.0f)
        return 0.5f - a;
    const float length = std::sqrt(gx * gx + gy * gy);
    gx = std::fabs(gx / length);
    gy = std::fabs(gy / length);
    if (gx < gy)
        std::swap(gx, gy);
    // The normal (0.8, 0.6) gives a1 = 0.375. Below that coverage the covered part is a corner
    // triangle, from 0.625 up the uncovered part is one, and between them the offset is linear.
    // Coverage of one half gives 0, and more gives a negative offset.
    const float a1 = 0.5f * gy / gx;
    if (a < a1)
        return 0.5f * (gx + gy) - std::sqrt(2.0f * gx * gy * a);
    if (a < 1.0f - a1)
        return (0.5f - a) * gx;
    return -0.5f * (gx + gy) + std::sqrt(2.0f * gx * gy * (1.0f - a));
}

struct FieldCell
{
    float a;
    // What the sweeps minimise: squaredDistance + edge. It is negative in a partly covered cell
    // whose coverage is above one half.
    float score;
    float squaredDistance;
    float edge;
    float gx;
    float gy;
    // Column and row steps from this cell to its nearest edge cell found so far; both are 0 when
    // that is the cell itself or none was found.
    int32_t dx;
    int32_t dy;
};

struct FieldGrid
{
    const uint8_t* source;
    int32_t srcWidth, srcRows, padding;
    int32_t width, height;
    bool inverted;
    std::vector<FieldCell> cells;

    FieldCell& At(int32_t row, int32_t column) { return cells[size_t(row) * size_t(width) + size_t(column)]; }
    float SourceAt(int64_t index) const
    {
        const int64_t count = int64_t(srcWidth) * srcRows;
        return index >= 0 && index < count ? float(source[index]) / 255.0f : 0.0f;
    }
};

// Offers the neighbour's nearest edge, seen from the cell, as the cell's nearest edge.
bool Offer(FieldGrid& grid, FieldCell& cell, int32_t neighbourRow, int32_t neighbourColumn, int32_t stepX, int32_t stepY, bool takeEqual, float unreached)
{
    if (neighbourRow < 0 || neighbourColumn < 0 || neighbourRow >= grid.height || neighbourColumn >= grid.width)
        return false;
    const FieldCell& neighbour = grid.At(neighbourRow, neighbourColumn);
    // An unreached neighbour has no edge to pass on; its zero steps would make the neighbour
    // itself look like one.
    if (neighbour.score == unreached)
        return false;
    const int32_t dx = neighbour.dx + stepX, dy = neighbour.dy + stepY;
    // The neighbour's steps lead to its edge cell. That cell's coverage is read again because the
    // direction from here differs, so the sub-pixel offset cannot be copied from the neighbour.
    const int32_t edgeRow = neighbourRow + neighbour.dy, edgeColumn = neighbourColumn + neighbour.dx;
    const float edgeA = edgeRow >= 0 && edgeColumn >= 0 && edgeRow < grid.height && edgeColumn < grid.width ? grid.At(edgeRow, edgeColumn).a : 0.0f;
    const float edge = EdgeOffset(float(dx), float(dy), edgeA);
    const float score = edge + float(dx) * float(dx) + float(dy) * float(dy);
    if (score < cell.score || (takeEqual && score <= cell.score))
    {
        cell.score = score;
        cell.squaredDistance = float(dx) * float(dx) + float(dy) * float(dy);
        cell.edge = edge;
        cell.dx = dx;
        cell.dy = dy;
        return true;
    }
    return false;
}

void BuildFieldGrid(FieldGrid& grid)
{
    const int32_t w = grid.width, h = grid.height, p = grid.padding;
    // Exceeds the score of a reached cell, since the steps stay below w and h and the offset below
    // 1. With no coverage at all it remains in squaredDistance, and the merge then saturates.
    const float unreached = float(w) * float(w) + float(h) * float(h) + 1.0f;
    grid.cells.assign(size_t(w) * size_t(h), FieldCell{});
    for (int32_t r = 0; r < h; ++r)
        for (int32_t c = 0; c < w; ++c)
        {
            // The border is exactly 0, or exactly 1 when inverted, so partial coverage occurs only
            // within the bitmap and the source index computed from it below is valid.
            const bool inside = r >= p && r < p + grid.srcRows && c >= p && c < p + grid.srcWidth;
            float a = inside ? float(grid.source[size_t(r - p) * size_t(grid.srcWidth) + size_t(c - p)]) / 255.0f : 0.0f;
            if (grid.inverted)
                a = 1.0f - a;
            grid.At(r, c).a = a;
        }

    // Forward pass, top to bottom and left to right.
    constexpr float kRoot2 = 1.4142135f;
    // The four neighbours offered here come earlier in this order. A cell not yet visited still
    // has score 0 and would pass for a reached one, so loop direction and offsets must change
    // together.
    for (int32_t r = 0; r < h; ++r)
        for (int32_t c = 0; c < w; ++c)
        {
            FieldCell& cell = grid.At(r, c);
            if (cell.a >= 1.0f)
            {
                cell.score = cell.squaredDistance = cell.edge = 0.0f;
                cell.dx = cell.dy = 0;
                continue;
            }
            if (cell.a > 0.0f)
            {
                const int64_t index = int64_t(r - p) * grid.srcWidth + (c - p);
                const int64_t up = index - grid.srcWidth, down = index + grid.srcWidth;
                // Both grids use the gradient of the uninverted source: inverting would just
                // reverse it, and EdgeOffset ignores signs.
                float gx = -grid.SourceAt(up - 1) - kRoot2 * grid.SourceAt(index - 1) - grid.SourceAt(down - 1) + grid.SourceAt(up + 1) +
                           kRoot2 * grid.SourceAt(index + 1) + grid.SourceAt(down + 1);
                float gy = grid.SourceAt(down - 1) + kRoot2 * grid.SourceAt(down) + grid.SourceAt(down + 1) - grid.SourceAt(up - 1) -
                           kRoot2 * grid.SourceAt(up) - grid.SourceAt(up + 1);
                const float length = std::sqrt(gx * gx + gy * gy);
                if (length > 0.0f)
                {
                    gx /= length;
                    gy /= length;
                }
                cell.gx = gx;
                cell.gy = gy;
                cell.edge = EdgeOffset(gx, gy, cell.a);
                cell.score = cell.edge;
                cell.squaredDistance = 0.0f;
                cell.dx = cell.dy = 0;
                continue;
            }
            cell.score = cell.squaredDistance = unreached;
            cell.edge = 0.0f;
            cell.dx = cell.dy = 0;
            Offer(grid, cell, r - 1, c, 0, -1, false, unreached);
            Offer(grid, cell, r, c - 1, -1, 0, false, unreached);
            Offer(grid, cell, r - 1, c - 1, -1, -1, false, unreached);
            Offer(grid, cell, r - 1, c + 1, 1, -1, false, unreached);
        }

    // Backward pass, bottom to top and right to left, for cells away from the outline.
    for (int32_t r = h - 1; r >= 0; --r)
        for (int32_t c = w - 1; c >= 0; --c)
        {
            FieldCell& cell = grid.At(r, c);
            // Score 0 marks the fully covered cells: an uncovered one is at least a step from its
            // edge and scores above 0.
            if ((cell.a > 0.0f && cell.a < 1.0f) || cell.score == 0.0f)
                continue;
            Offer(grid, cell, r + 1, c, 0, 1, true, unreached);
            Offer(grid, cell, r, c + 1, 1, 0, false, unreached);
            Offer(grid, cell, r + 1, c + 1, 1, 1, false, unreached);
            Offer(grid, cell, r + 1, c - 1, -1, 1, false, unreached);
        }
}

void BuildFieldGridJob(void* userData, uint32_t index)
{
    BuildFieldGrid(static_cast<FieldGrid*>(userData)[index]);
}
} // namespace

void WriteUpsampledDistanceField(AtlasImage& atlas, const GlyphRect& rect, int32_t padding, const uint8_t* source, int32_t srcWidth, int32_t srcRows,
                                 int32_t sampling)
{
    if (atlas.pixels == nullptr || padding < 0 || sampling <= 0 || srcWidth < 0 || srcRows < 0)
        return;
    const int64_t s = sampling, p = padding;
    // Distances are in source pixels, so the range ends at (p + 1) * s of them. With p = 4 and s =
    // 1, g is 25.5, and a pixel two steps from the nearest on pixel gets 127.5 - 51 = 76.5.
    const float g = 255.0f / float((2 * p + 2) * s);
    for (int64_t i = -p; i < int64_t(rect.height) + p; ++i)
        for (int64_t j = -p; j < int64_t(rect.width) + p; ++j)
        {
            const float cy = float(s) * (float(i) + 0.5f), cx = float(s) * (float(j) + 0.5f);
            float nearestOn = 1e22f, nearestOff = 1e22f;
            for (int64_t k = s * (i - p - 1); k <= s * (i + p + 1); ++k)
                for (int64_t l = s * (j - p - 1); l <= s * (j + p + 1); ++l)
                {
                    const float ky = cy - (float(k) + 0.5f), lx = cx - (float(l) + 0.5f);
                    const float distance = ky * ky + lx * lx;
                    const bool on = k >= 0 && k < srcRows && l >= 0 && l < srcWidth && source[k * srcWidth + l] != 0;
                    float& nearest = on ? nearestOn : nearestOff;
                    nearest = std::min(nearest, distance);
                }
            float value;
            // The nearer kind decides the side, but the value measures the distance to the other
            // kind. A tie counts as inside.
            if (nearestOff < nearestOn)
                value = 127.5f - Clamp(g * std::sqrt(nearestOn), 0.0f, 127.5f);
            else
                value = 127.5f + Clamp(g * std::sqrt(nearestOff), 0.0f, 127.5f);
            WritePixel(atlas, int64_t(rect.y) + rect.height - 1 - i, int64_t(rect.x) + j, value);
        }
}

void WriteAntialiasedDistanceField(AtlasImage& atlas, const GlyphRect& rect, int32_t padding, const uint8_t* source, int32_t srcWidth, int32_t srcRows,
                                   bool buildInJobs)
{
    if (atlas.pixels == nullptr || padding < 0 || srcWidth < 0 || srcRows < 0)
        return;
    FieldGrid grids[2];
    for (int index = 0; index < 2; ++index)
    {
        FieldGrid& grid = grids[index];
        grid.source = source;
        grid.srcWidth = srcWidth;
        grid.srcRows = srcRows;
        grid.padding = padding;
        // The written block takes its size from the bitmap; the rectangle supplies its position.
        grid.width = srcWidth + 2 * padding;
        grid.height = srcRows + 2 * padding;
        grid.inverted = index == 1;
    }
    if (buildInJobs && JobSystemExists())
    {
        JobFence fence;
        ScheduleJobForEach(fence, &BuildFieldGridJob, grids, 2, nullptr);
        // The jobs write into local grids, so they must finish before the merge reads them and
        // before this function returns.
        SyncFences(&fence, 1);
    }
    else
    {
        BuildFieldGridJob(grids, 0);
        BuildFieldGridJob(grids, 1);
    }

    const FieldGrid& inside = grids[0];
    const FieldGrid& outside = grids[1];
    const float f = 255.0f / float(2 * padding + 2);
    for (int32_t r = 0; r < inside.height; ++r)
        for (int32_t c = 0; c < inside.width; ++c)
        {
            const FieldCell& a = inside.cells[size_t(r) * size_t(inside.width) + size_t(c)];
            const FieldCell& b = outside.cells[size_t(r) * size_t(outside.width) + size_t(c)];
            float value;
            // On the outline the two offsets are opposite: coverage 0.75 gives a.edge = -0.25 and
            // b.edge = 0.25, so the second branch runs and the value rises above 127.5.
            if (b.score < a.score)
                value = 127.5f - Clamp(f * (std::sqrt(a.squaredDistance) + a.edge), 0.0f, 127.5f);
            else
                value = 127.5f + Clamp(f * (std::sqrt(b.squaredDistance) + b.edge), 0.0f, 127.5f);
            WritePixel(atlas, int64_t(rect.y) + rect.height - 1 + padding - r, int64_t(rect.x) - padding + c, value);
        }
}
} // namespace TextCore
