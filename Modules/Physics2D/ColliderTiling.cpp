/*
 * Turns a collider shape made for a sprite's natural size into one shape per drawn tile. Polygon
 * requests are clipped on the calling thread into nine region-local lists; job iterations then
 * place each section's pieces into its tiles, and a completion step moves the results to the
 * output. Box requests skip the clipping: one job maps the two corners through the same placement
 * and rebuilds rectangles from them. The request object is deleted by the last step, so nothing
 * may touch it afterwards, and the output must stay alive until the fence is synced.
 */
#include "Modules/Physics2D/ColliderTiling.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "Runtime/Concurrency/JobSystem.h"
#include "Runtime/Logging/DebugAssert.h"
#include "Runtime/Memory/MemoryManager.h"

namespace ColliderTiling
{
namespace
{
constexpr float kClipMergeDistance = 1e-5f;
constexpr float kCornerTolerance = 1e-6f;
// More tiles than this in one section come only from degenerate sizes; such a section
// yields nothing rather than an unbounded amount of geometry.
constexpr float kMaxTilesPerSection = 65536;

bool BoundedLowX(int region) { return region % 3 != 0; }
bool BoundedHighX(int region) { return region % 3 != 2; }
bool BoundedLowY(int region) { return region / 3 != 0; }
bool BoundedHighY(int region) { return region / 3 != 2; }

float DistanceSquared(const Vector2f& a, const Vector2f& b)
{
    const float dx = a.x - b.x, dy = a.y - b.y;
    return dx * dx + dy * dy;
}

// The clipping pass compares a new point with the list's last and first points only.
void AppendUnlessNearEnds(dynamic_array<Vector2f>& list, const Vector2f& point, float mergeDistance)
{
    // The front is checked as well as the back because the list is a closed path, whose last point
    // could otherwise repeat its first.
    const float limit = mergeDistance * mergeDistance;
    if (!list.empty() && (DistanceSquared(list.back(), point) <= limit || DistanceSquared(list.front(), point) <= limit))
        return;
    list.push_back(point);
}

// The tiling pass compares a new point with every point of the path being built.
void AppendUnlessNearAny(dynamic_array<Vector2f>& list, const Vector2f& point, float mergeDistance)
{
    // Checking every kept point means that path.size() counts distinct points when TilePieces
    // tests it against minPoints.
    const float limit = mergeDistance * mergeDistance;
    for (const Vector2f& kept : list)
        if (DistanceSquared(kept, point) <= limit)
            return;
    list.push_back(point);
}

// Rim columns and rows reach to infinity, so clamping leaves their outward coordinate alone. With
// right at 0.75, x = 1.3 stays 1.3 in column 2 but becomes 0.75 in column 1.
float ColumnLow(const Grid& grid, int column) { return column == 0 ? -INFINITY : column == 1 ? grid.left : grid.right; }
float ColumnHigh(const Grid& grid, int column) { return column == 0 ? grid.left : column == 1 ? grid.right : INFINITY; }
float RowLow(const Grid& grid, int row) { return row == 0 ? -INFINITY : row == 1 ? grid.bottom : grid.top; }
float RowHigh(const Grid& grid, int row) { return row == 0 ? grid.bottom : row == 1 ? grid.top : INFINITY; }

Vector2f ClampIntoRegion(const Grid& grid, int region, const Vector2f& point)
{
    const int column = region % 3, row = region / 3;
    return Vector2f(std::min(std::max(point.x, ColumnLow(grid, column)), ColumnHigh(grid, column)),
                    std::min(std::max(point.y, RowLow(grid, row)), RowHigh(grid, row)));
}

struct CrossingPoint
{
    float distance;
    Vector2f point;
};

// The edge's crossings of the grid lines between the regions of its ends, each clamped
// into the six regions beside the crossed line.
void CollectCrossings(const Grid& grid, const Vector2f& start, const Vector2f& end, int startRegion, int endRegion,
                      std::vector<CrossingPoint> crossings[9])
{
    const auto add = [&](const Vector2f& crossing, int region) {
        const Vector2f clamped = ClampIntoRegion(grid, region, crossing);
        crossings[region].push_back({DistanceSquared(clamped, start), clamped});
    };
    const int startRow = startRegion / 3, endRow = endRegion / 3;
    for (int line = std::min(startRow, endRow); line < std::max(startRow, endRow); ++line)
    {
        const float y = line == 0 ? grid.bottom : grid.top;
        const float t = (y - start.y) / (end.y - start.y);
        const Vector2f crossing(start.x + t * (end.x - start.x), y);
        // The three columns on both sides of the line get the crossing, clamped to their own
        // bounds. A path that encloses a region without having a point in it can still leave the
        // region's corners in its list this way.
        for (int row = line; row <= line + 1; ++row)
            for (int column = 0; column < 3; ++column)
                add(crossing, row * 3 + column);
    }
    const int startColumn = startRegion % 3, endColumn = endRegion % 3;
    for (int line = std::min(startColumn, endColumn); line < std::max(startColumn, endColumn); ++line)
    {
        const float x = line == 0 ? grid.left : grid.right;
        const float t = (x - start.x) / (end.x - start.x);
        const Vector2f crossing(x, start.y + t * (end.y - start.y));
        for (int row = 0; row < 3; ++row)
            for (int column = line; column <= line + 1; ++column)
                add(crossing, row * 3 + column);
    }
}

struct TileLayout
{
    Vector2f counts{1, 1}; // fractional for a continuous tiled section
    Vector2f tileSize{0, 0};
    Vector2f scale{1, 1};
    int columns = 0, rows = 0;
};

// Returns false when there is no usable layout, and the callers then produce nothing. A middle
// drawn 1.6 wide over a natural 0.5 with an adaptive count of 3 gets tiles of 0.5333 and a scale
// of 1.0667.
bool LayoutSection(const SpriteTilingSection& section, const SpriteTilingProperty& property, TileLayout& layout)
{
    if (property.drawMode == kSpriteTilingDrawModeTiled)
    {
        layout.counts = SpriteTileCounts(section, property.adaptiveTilingThreshold, property.adaptiveTiling, true);
        // Adaptive tiles share the drawn size evenly; continuous tiles keep the natural size, so
        // their scale is 1 and the last one may be cut.
        layout.tileSize = property.adaptiveTiling ? Vector2f(section.drawnSize.x / layout.counts.x, section.drawnSize.y / layout.counts.y)
                                                  : section.naturalSize;
    }
    else
    {
        layout.counts = Vector2f(1, 1);
        layout.tileSize = section.drawnSize;
    }
    // A fractional tile gets its own column: a count of 2.5 makes 3. The checks come before the
    // casts because casting NaN, infinity or a value beyond int range is undefined.
    const float columns = std::ceil(layout.counts.x), rows = std::ceil(layout.counts.y);
    if (!std::isfinite(columns) || !std::isfinite(rows) || columns < 1 || rows < 1 || columns * rows > kMaxTilesPerSection)
        return false;
    layout.columns = static_cast<int>(columns);
    layout.rows = static_cast<int>(rows);
    layout.scale = Vector2f(layout.tileSize.x / section.naturalSize.x, layout.tileSize.y / section.naturalSize.y);
    return true;
}

// One axis of a full tile, relative to the tile's origin.
float PlaceInFullTile(float p, float natural, float tile, float scale, bool boundedLow)
{
    // Inside the region the result equals scale * p, as tile = scale * natural: p = 0.15, natural
    // 0.5 and scale 1.0667 give 0.16.
    const float centred = p - natural * 0.5f;
    float offset;
    // Points past the region are shifted, not scaled, so they keep their distance from the edge:
    // natural 0.25, tile 0.125 and p = 0.55 give 0.125 + 0.3 = 0.425. A slightly negative p on a
    // bounded low side counts as inside.
    if (p <= natural && (p >= 0 || boundedLow))
        offset = scale * centred;
    else
        offset = (p < 0 ? -1.0f : 1.0f) * (tile * 0.5f + std::fabs(centred) - natural * 0.5f);
    return tile * 0.5f + offset;
}

// One axis of a partial tile of `extent`, after the cut at the extent.
float PlaceInPartialTile(float p, float natural, float drawn, float extent, bool boundedLow, bool boundedHigh, bool box)
{
    if (boundedLow && p < 0)
        p = 0;
    // Only the open high side is handled here, since TilePieces has already cut polygons at the
    // extent where that side is bounded.
    if (!boundedHigh)
        p = p > natural ? p + std::max(drawn - natural, 0.0f) : std::min(p, extent);
    // Box corners arrive as single points and skip CutAt, so this clamp confines them to the
    // partial tile.
    if (box)
        p = std::min(std::max(p, 0.0f), extent);
    return p;
}

// The part of a closed path on the low side of x = limit (axis 0) or y = limit (axis 1).
dynamic_array<Vector2f> CutAt(const dynamic_array<Vector2f>& path, int axis, float limit)
{
    // Walks the edges from the closing one onward and keeps points on or below the limit. A square
    // from 0 to 0.5 cut at 0.25 becomes a rectangle of four points from 0 to 0.25.
    dynamic_array<Vector2f> cut(kMemTempJobAlloc);
    const size_t count = path.size();
    for (size_t i = 0; i < count; ++i)
    {
        const Vector2f& previous = path[(i + count - 1) % count];
        const Vector2f& current = path[i];
        const float a = axis == 0 ? previous.x : previous.y;
        const float b = axis == 0 ? current.x : current.y;
        // Exactly one end is on the low side here, so a and b differ. The crossing goes in before
        // the current point to keep the path's order.
        if ((a <= limit) != (b <= limit))
        {
            const float t = (limit - a) / (b - a);
            // The cut coordinate is then overwritten with the limit itself, so rounding in t
            // cannot leave it off the line.
            Vector2f crossing(previous.x + t * (current.x - previous.x), previous.y + t * (current.y - previous.y));
            (axis == 0 ? crossing.x : crossing.y) = limit;
            cut.push_back(crossing);
        }
        if (b <= limit)
            cut.push_back(current);
    }
    return cut;
}

struct TileJob
{
    // Held by reference, so the section and property must outlive the TilePieces call this is
    // built for.
    const SpriteTilingSection& section;
    const SpriteTilingProperty& property;
    int32_t minPoints;
    float mergeDistance;
    bool box;
};

// Writes tiles row by row, then column by column; MapCorner relies on that order. Pieces come in
// region-local, and results are in the drawn sprite's space.
void TilePieces(const TileJob& job, const TileLayout& layout, const SpriteTilingPaths& pieces, SpriteTilingPaths& out)
{
    const SpriteTilingSection& section = job.section;
    const int region = section.index;
    // The drawn fraction of the last column: a count of 2.5 leaves 0.5, so with tiles of 0.5 the
    // third column has an extent of 0.25. A whole count leaves 0 and nothing is cut.
    const float partialX = layout.counts.x - std::floor(layout.counts.x);
    const float partialY = layout.counts.y - std::floor(layout.counts.y);
    for (int row = 0; row < layout.rows; ++row)
    {
        const bool cutY = row == layout.rows - 1 && partialY > 0;
        for (int column = 0; column < layout.columns; ++column)
        {
            const bool cutX = column == layout.columns - 1 && partialX > 0;
            const Vector2f origin(section.position.x + column * layout.tileSize.x, section.position.y + row * layout.tileSize.y);
            const float extentX = layout.tileSize.x * (cutX ? partialX : 1.0f);
            const float extentY = layout.tileSize.y * (cutY ? partialY : 1.0f);
            for (const dynamic_array<Vector2f>& piece : pieces)
            {
                if (piece.empty())
                    continue;
                // Paths start from the piece's last point.
                dynamic_array<Vector2f> source(kMemTempJobAlloc);
                source.reserve(piece.size());
                source.push_back(piece.back());
                source.insert(source.end(), piece.begin(), piece.end() - 1);
                if (!job.box)
                {
                    // Open high sides stay uncut so that geometry outside the sprite survives. The
                    // limit is compared with natural coordinates, which match the tile's own
                    // because continuous tiles are natural-sized.
                    if (cutX && BoundedHighX(region))
                        source = CutAt(source, 0, extentX);
                    if (cutY && BoundedHighY(region))
                        source = CutAt(source, 1, extentY);
                }
                dynamic_array<Vector2f> path(kMemTempJobAlloc);
                for (const Vector2f& p : source)
                {
                    const float x = cutX ? PlaceInPartialTile(p.x, section.naturalSize.x, section.drawnSize.x, extentX, BoundedLowX(region),
                                                              BoundedHighX(region), job.box)
                                         : PlaceInFullTile(p.x, section.naturalSize.x, layout.tileSize.x, layout.scale.x, BoundedLowX(region));
                    const float y = cutY ? PlaceInPartialTile(p.y, section.naturalSize.y, section.drawnSize.y, extentY, BoundedLowY(region),
                                                              BoundedHighY(region), job.box)
                                         : PlaceInFullTile(p.y, section.naturalSize.y, layout.tileSize.y, layout.scale.y, BoundedLowY(region));
                    AppendUnlessNearAny(path, Vector2f(origin.x + x, origin.y + y), job.mergeDistance);
                }
                // Checked after merging, so a piece that collapses is dropped for this tile.
                // Polygons from the service need 3 points; a box corner passes with 1.
                if (static_cast<int32_t>(path.size()) >= job.minPoints)
                    out.push_back(std::move(path));
            }
        }
    }
}

void TileSection(const ColliderTilingJobData& data, const SpriteTilingSection& section, const SpriteTilingPaths& pieces, SpriteTilingPaths& out)
{
    TileLayout layout;
    if (!LayoutSection(section, data.property, layout))
        return;
    TilePieces({section, data.property, data.minPoints, data.mergeDistance, data.box}, layout, pieces, out);
}

int SectionOfRegion(const ColliderTilingJobData& data, int region)
{
    for (int i = 0; i < data.sectionCount; ++i)
        if (data.sections[i].index == region)
            return i;
    return -1;
}

// A corner whose region has no section borrows one of a neighbouring region.
int NeighbourSection(const ColliderTilingJobData& data, int region)
{
    static const int kNone[] = {-1};
    static const int kBottom[] = {0, 2, -1};
    static const int kLeft[] = {0, 6, -1};
    static const int kCentre[] = {1, 3, 5, 7, -1};
    static const int kRight[] = {2, 8, -1};
    static const int kTop[] = {6, 8, -1};
    // An edge region tries the corners at its two ends, the centre tries the four edges, and a
    // corner region gets the empty list. Region 5 tries 2, then 8.
    const int* candidates = region == 1 ? kBottom : region == 3 ? kLeft : region == 4 ? kCentre : region == 5 ? kRight : region == 7 ? kTop : kNone;
    for (; *candidates >= 0; ++candidates)
    {
        const int section = SectionOfRegion(data, *candidates);
        if (section >= 0)
            return section;
    }
    return -1;
}

float Fraction(float value, float low, float high, bool fromLow)
{
    // Outside the span the answer is 0, as it is on the starting line, and TileBoxInto reads 0 as
    // a side not inside the middle. For 0.25 to 0.75, a value of 0.4 gives 0.3 from the low side
    // and 0.7 from the high side.
    if (value < low || value > high)
        return 0;
    return fromLow ? (value - low) / (high - low) : (high - value) / (high - low);
}

struct MappedCorner
{
    dynamic_array<Vector2f> points{kMemTempJobAlloc}; // row-major
    int columns = 1, rows = 1;
    Vector2f position{0, 0};
    Vector2f tileSize{0, 0};
};

// Maps a corner into every tile of a section; keeps all points, or only the first or last.
bool MapCorner(const ColliderTilingJobData& data, const Grid& grid, int section, const Vector2f& corner, bool keepAll, bool first,
               MappedCorner& mapped)
{
    const SpriteTilingSection& target = data.sections[section];
    TileLayout layout;
    if (!LayoutSection(target, data.property, layout))
        return false;
    SpriteTilingPaths pieces;
    dynamic_array<Vector2f> local(kMemTempJobAlloc);
    local.push_back(corner - RegionOrigin(grid, target.index));
    pieces.push_back(std::move(local));
    SpriteTilingPaths tiles;
    // The corner is a piece of one point, and the minimum is 1, so each tile returns a path
    // holding just that mapped point.
    TilePieces({target, data.property, 1, data.mergeDistance, true}, layout, pieces, tiles);
    if (tiles.empty())
        return false;
    mapped.position = target.position;
    mapped.tileSize = layout.tileSize;
    // TileBoxInto indexes the points row-major and needs one per tile. Otherwise a single point is
    // kept, from the first or the last tile, and the grid stays 1 x 1.
    if (keepAll && static_cast<int>(tiles.size()) == layout.columns * layout.rows)
    {
        mapped.columns = layout.columns;
        mapped.rows = layout.rows;
        for (const dynamic_array<Vector2f>& tile : tiles)
            mapped.points.push_back(tile.front());
    }
    else
        mapped.points.push_back(first ? tiles.front().front() : tiles.back().back());
    return true;
}

void AppendBox(SpriteTilingPaths& out, float x0, float y0, float x1, float y1)
{
    dynamic_array<Vector2f> box(kMemTempJobAlloc);
    box.push_back(Vector2f(x0, y0));
    box.push_back(Vector2f(x0, y1));
    box.push_back(Vector2f(x1, y1));
    box.push_back(Vector2f(x1, y0));
    out.push_back(std::move(box));
}

void TileBoxInto(ColliderTilingJobData& data, SpriteTilingPaths& out)
{
    const Grid grid = MakeGrid(data.property);
    if (data.regionInputs[0].empty() || data.regionInputs[0][0].size() < 2)
        return;
    // Copied out first, because the corners live in the list that is cleared next.
    Vector2f corner[2] = {data.regionInputs[0][0][0], data.regionInputs[0][0][1]};
    data.regionInputs[0].clear();

    float fx0 = 0, fx1 = 0, fy0 = 0, fy1 = 0;
    // A nonzero fraction means that side of the box lies within the middle span and so repeats in
    // the middle tiles. Spans within the tolerance leave the fractions at 0 and avoid dividing by
    // almost nothing.
    if (grid.right - grid.left > kCornerTolerance)
    {
        fx0 = Fraction(corner[0].x, grid.left, grid.right, true);
        fx1 = Fraction(corner[1].x, grid.left, grid.right, false);
    }
    if (grid.top - grid.bottom > kCornerTolerance)
    {
        fy0 = Fraction(corner[0].y, grid.bottom, grid.top, true);
        fy1 = Fraction(corner[1].y, grid.bottom, grid.top, false);
    }

    // Each corner belongs to the region its box reaches into.
    const int region[2] = {RegionOf(grid, corner[0], -kCornerTolerance), RegionOf(grid, corner[1], kCornerTolerance)};
    // The opposite tolerances matter on a grid line: with right at 0.75, a high corner at x = 0.75
    // stays in the middle column, while a low corner there goes to the right column.
    int section[2];
    for (int c = 0; c < 2; ++c)
    {
        section[c] = SectionOfRegion(data, region[c]);
        if (section[c] < 0)
            section[c] = NeighbourSection(data, region[c]);
    }
    if (section[0] < 0 && section[1] < 0)
        return;
    if (region[0] / 3 == 1 && region[1] / 3 == 1 && !(corner[0].y < grid.top && corner[1].y > grid.bottom))
        return;
    if (region[0] % 3 == 1 && region[1] % 3 == 1 && !(corner[0].x < grid.right && corner[1].x > grid.left))
        return;
    for (int c = 0; c < 2; ++c)
    {
        if (section[c] < 0)
            section[c] = section[1 - c];
        // The tolerance can count a corner just outside the middle as inside it; the clamp brings
        // it back onto the line.
        if (region[c] / 3 == 1)
            corner[c].y = std::min(std::max(corner[c].y, grid.bottom), grid.top);
        if (region[c] % 3 == 1)
            corner[c].x = std::min(std::max(corner[c].x, grid.left), grid.right);
    }

    const bool tiled = data.property.drawMode == kSpriteTilingDrawModeTiled;
    MappedCorner a, b;
    // A corner within the middle needs its position in every tile. Otherwise the box begins in the
    // first tile or ends in the last, and one point will do.
    if (!MapCorner(data, grid, section[0], corner[0], tiled && (fx0 > 0 || fy0 > 0), true, a) ||
        !MapCorner(data, grid, section[1], corner[1], tiled && (fx1 > 0 || fy1 > 0), false, b))
        return;

    // Sliced sprites, and tiled boxes with no side in the middle, give one box from corner to
    // corner.
    if (!tiled || (fx0 == 0 && fx1 == 0 && fy0 == 0 && fy1 == 0))
    {
        AppendBox(out, a.points[0].x, a.points[0].y, b.points[0].x, b.points[0].y);
        return;
    }
    // Example: a box from x = 0.5 to 0.9 whose middle of 0.5 is drawn 1.0 wide. The low corner
    // lands at 0.5 and 1.0, the high corner once at 1.4. The first box ends at its tile's edge,
    // 0.25 + 0.5 = 0.75, and the last runs from 1.0 to 1.4.
    const int rows = std::max(a.rows, b.rows), columns = std::max(a.columns, b.columns);
    for (int j = 0; j < rows; ++j)
    {
        for (int i = 0; i < columns; ++i)
        {
            const Vector2f& low = a.points[std::min(i, a.columns - 1) + std::min(j, a.rows - 1) * a.columns];
            // Past the low corner's own tiles, the box came in from an earlier region, so it
            // starts at the tile's low edge.
            const float x0 = i >= a.columns ? b.position.x + i * b.tileSize.x : low.x;
            const float y0 = j >= a.rows ? b.position.y + j * b.tileSize.y : low.y;
            const Vector2f& high = b.points[std::min(i, b.columns - 1) + std::min(j, b.rows - 1) * b.columns];
            float x1 = high.x, y1 = high.y;
            // The high corner is not inside the middle, so each tile but the last is filled up to
            // the next tile's start.
            if (fx1 == 0 && i < a.columns - 1)
                x1 = a.position.x + (i + 1) * a.tileSize.x;
            if (fy1 == 0 && j < a.rows - 1)
                y1 = a.position.y + (j + 1) * a.tileSize.y;
            AppendBox(out, x0, y0, x1, y1);
        }
    }
}

// The caller owns the result until it is handed to GatherTiledPaths or TileBox, which delete it;
// each request must end in exactly one of them.
ColliderTilingJobData* NewJobData(const SpriteTilingProperty& property, int32_t minPoints, SpriteTilingPaths& output, float mergeDistance, bool box)
{
    ColliderTilingJobData* data = NuvroNew<ColliderTilingJobData>(kMemTempJobAlloc);
    data->property = property;
    data->minPoints = minPoints;
    data->output = &output;
    data->mergeDistance = mergeDistance;
    data->box = box;
    const Vector2f origin(-property.newSize.x * property.pivot.x, -property.newSize.y * property.pivot.y);
    data->sectionCount = ComputeSpriteTilingSections(property.border, origin, property.newSize, property.oldSize, data->sections);
    return data;
}

void TileColliderPathsService(const SpriteTilingProperty& property, const SpriteTilingPaths& source, SpriteTilingPaths& out, float tolerance)
{
    // Fewer than 3 points enclose no area, hence the minimum passed here.
    JobFence fence;
    ScheduleTilePaths(fence, property, 3, source, out, tolerance);
    SyncFences(&fence, 1);
}

void TileBoxPathsService(const SpriteTilingProperty& property, const Vector2f& minimum, const Vector2f& maximum, SpriteTilingPaths& out,
                         float tolerance)
{
    const Vector2f corners[2] = {minimum, maximum};
    JobFence fence;
    ScheduleTileBox(fence, property, corners, out, tolerance);
    SyncFences(&fence, 1);
}
} // namespace

Grid MakeGrid(const SpriteTilingProperty& property)
{
    // The offset from the lower-left corner to the pivot. Borders are read as left, bottom, right,
    // top; width 1, pivot 0.5 and borders of 0.25 give lines at -0.25 and 0.25.
    const Vector2f e(property.pivot.x * property.oldSize.x, property.pivot.y * property.oldSize.y);
    Grid grid;
    grid.low = Vector2f(-e.x, -e.y);
    grid.left = property.border.x - e.x;
    grid.right = property.oldSize.x - property.border.z - e.x;
    grid.bottom = property.border.y - e.y;
    grid.top = property.oldSize.y - property.border.w - e.y;
    return grid;
}

int RegionOf(const Grid& grid, const Vector2f& point, float tolerance)
{
    // The comparison is inclusive, so a point exactly on a line belongs to the region above or to
    // the right.
    const int column = point.x >= grid.right + tolerance ? 2 : point.x >= grid.left + tolerance ? 1 : 0;
    const int row = point.y >= grid.top + tolerance ? 2 : point.y >= grid.bottom + tolerance ? 1 : 0;
    return row * 3 + column;
}

Vector2f RegionOrigin(const Grid& grid, int region)
{
    DebugAssert(0 <= region && region < 9);
    const int column = region % 3, row = region / 3;
    // Rim regions use the sprite's corner, not their infinite bound, so local coordinates stay
    // finite and geometry left of or below the sprite is negative.
    return Vector2f(column == 0 ? grid.low.x : column == 1 ? grid.left : grid.right, row == 0 ? grid.low.y : row == 1 ? grid.bottom : grid.top);
}

void ClipPathsToSections(const Grid& grid, const SpriteTilingPaths& paths, SpriteTilingPaths regions[9])
{
    // Each region gets one list per input path, even if empty, so index k means the same path
    // everywhere and separate paths are never joined.
    for (int r = 0; r < 9; ++r)
        regions[r].assign(paths.size(), dynamic_array<Vector2f>(kMemTempJobAlloc));
    std::vector<CrossingPoint> crossings[9];
    for (size_t k = 0; k < paths.size(); ++k)
    {
        const dynamic_array<Vector2f>& path = paths[k];
        const size_t count = path.size();
        for (size_t e = 0; e < count; ++e)
        {
            // Edges run from the last point to the first and on around.
            const Vector2f& start = path[(e + count - 1) % count];
            const Vector2f& end = path[e];
            const int startRegion = RegionOf(grid, start);
            // An edge adds only its start; its end is added when the next edge starts there, after
            // the crossings between them.
            AppendUnlessNearEnds(regions[startRegion][k], start - RegionOrigin(grid, startRegion), kClipMergeDistance);
            const int endRegion = RegionOf(grid, end);
            if (endRegion == startRegion)
                continue;
            CollectCrossings(grid, start, end, startRegion, endRegion, crossings);
            for (int r = 0; r < 9; ++r)
            {
                // Crossings were gathered first for the horizontal and then for the vertical
                // lines, so a diagonal edge needs them sorted by distance from its start to keep
                // the outline in order.
                std::stable_sort(crossings[r].begin(), crossings[r].end(),
                                 [](const CrossingPoint& x, const CrossingPoint& y) { return x.distance < y.distance; });
                for (const CrossingPoint& crossing : crossings[r])
                    AppendUnlessNearEnds(regions[r][k], crossing.point - RegionOrigin(grid, r), kClipMergeDistance);
                crossings[r].clear();
            }
        }
    }
    for (int r = 0; r < 9; ++r)
    {
        bool usable = false;
        // Clamped crossings often merge into a lone point at a region's corner. A region whose
        // lists all have fewer than two points is emptied.
        for (const dynamic_array<Vector2f>& list : regions[r])
            usable = usable || list.size() >= 2;
        if (!usable)
            regions[r].clear();
    }
}

void TileSectionPaths(void* jobData, uint32_t sectionIndex)
{
    ColliderTilingJobData& data = *static_cast<ColliderTilingJobData*>(jobData);
    DebugAssert(static_cast<int32_t>(sectionIndex) < data.sectionCount);
    const SpriteTilingSection& section = data.sections[sectionIndex];
    data.sectionOutputs[sectionIndex].clear();
    // Input is looked up by region, output by section. An iteration writes only its own output
    // slot, so iterations need no lock.
    TileSection(data, section, data.regionInputs[section.index], data.sectionOutputs[sectionIndex]);
}

void GatherTiledPaths(void* jobData)
{
    ColliderTilingJobData* data = static_cast<ColliderTilingJobData*>(jobData);
    // Walking the sections in order makes the result independent of which iteration finished
    // first.
    for (int s = 0; s < data->sectionCount; ++s)
        for (dynamic_array<Vector2f>& path : data->sectionOutputs[s])
            if (!path.empty())
                data->output->push_back(std::move(path));
    NuvroDelete(data, kMemTempJobAlloc);
}

void TileBox(void* jobData)
{
    ColliderTilingJobData* data = static_cast<ColliderTilingJobData*>(jobData);
    TileBoxInto(*data, *data->output);
    NuvroDelete(data, kMemTempJobAlloc);
}

void ScheduleTilePaths(JobFence& fence, const SpriteTilingProperty& property, int32_t minPoints, const SpriteTilingPaths& paths,
                       SpriteTilingPaths& output, float mergeDistance)
{
    ColliderTilingJobData* data = NewJobData(property, minPoints, output, mergeDistance, false);
    // Clipping is done before this function returns, so the input paths need not outlive the call,
    // unlike the output.
    ClipPathsToSections(MakeGrid(property), paths, data->regionInputs);
    if (data->sectionCount == 0)
    {
        // With no iteration to run, the completion step is called directly to free the data, and
        // the fence is left as it was.
        GatherTiledPaths(data);
        return;
    }
    ScheduleJobForEach(fence, &TileSectionPaths, data, static_cast<uint32_t>(data->sectionCount), &GatherTiledPaths);
}

void ScheduleTileBox(JobFence& fence, const SpriteTilingProperty& property, const Vector2f corners[2], SpriteTilingPaths& output, float mergeDistance)
{
    ColliderTilingJobData* data = NewJobData(property, 1, output, mergeDistance, true);
    dynamic_array<Vector2f> input(kMemTempJobAlloc);
    input.push_back(corners[0]);
    input.push_back(corners[1]);
    // Slot 0 is just a carrier here: TileBoxInto reads the first two points as low and high
    // corner, whatever region they lie in.
    data->regionInputs[0].push_back(std::move(input));
    ScheduleJob(fence, &TileBox, data);
}

void InstallTileServices()
{
    SpriteTilingServices& services = GetSpriteTilingServices();
    services.tileColliderPaths = &TileColliderPathsService;
    services.tileBoxPaths = &TileBoxPathsService;
}

void RemoveTileServices()
{
    SpriteTilingServices& services = GetSpriteTilingServices();
    // Cleared only while it still points here, so a service that has since replaced this one stays
    // in place.
    if (services.tileColliderPaths == &TileColliderPathsService)
        services.tileColliderPaths = nullptr;
    if (services.tileBoxPaths == &TileBoxPathsService)
        services.tileBoxPaths = nullptr;
}
} // namespace ColliderTiling
