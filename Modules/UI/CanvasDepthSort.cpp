#include "Modules/UI/CanvasDepthSort.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

#include "Modules/UI/CanvasBatchGeneration.h"
#include "Runtime/Logging/DebugAssert.h"
#include "Runtime/Math/FourLanes.h"

namespace UI
{
namespace
{
// Placed elements are kept in chunks of a fixed width, their first rectangle forms lane
// by lane, so that the overlap scan of a chunk is one fixed-length loop the compiler can
// run several elements at a time. Unused slots hold +infinity, which nothing exceeds.
constexpr int kChunkWidth = 16;
// An element covering more cells than this is compared with every placed element.
constexpr int64_t kMaxCoveredCells = 1024;

struct CellChunk
{
    float minForm[4][kChunkWidth];
    int32_t depth[kChunkWidth];
    int32_t element[kChunkWidth];
};

// What a cell's walk reads of each chunk, kept apart from the chunks so that the walk
// stays within a few cache lines: the first form of the rectangle around the chunk's
// elements (lane by lane the smallest, NaN left out) and their highest depth. An element
// that misses the rectangle overlaps none of them, and a chunk whose depths are all below
// what was found cannot change it.
struct ChunkSummary
{
    float unionMinForm[4];
    int32_t highestDepth;
    int32_t count;
    int32_t next;  // -1 ends the cell's chain
};

using FloatLanes = FourLanes::Lanes4;
using IntLanes = FourLanes::Bits4;
constexpr int kLanes = 4;
static_assert(kChunkWidth % kLanes == 0, "a chunk is scanned four slots at a time");

// Whether the rectangle whose second form is maxForm may overlap one of the chunk's: all
// four lanes compared at once.
bool MayOverlap(const ChunkSummary& chunk, FloatLanes maxForm)
{
    const IntLanes exceeds = maxForm > FourLanes::Load4(chunk.unionMinForm);
    uint64_t low, high;
    std::memcpy(&low, &exceeds, 8);
    std::memcpy(&high, reinterpret_cast<const char*>(&exceeds) + 8, 8);
    return (low & high) == ~uint64_t(0);
}

struct Cell
{
    int32_t firstChunk;
    int32_t lastChunk;
};

bool IsFlatElement(const CanvasBatchElement& element) { return element.flat != 0 && element.nestedCanvas == 0; }

// Cell coordinates of a plane coordinate, kept inside int32 (NaN gives 0: it covers no
// cell, as floor and ceil then agree).
int32_t CellCoordinate(double value)
{
    if (std::isnan(value))
        return 0;
    value = std::clamp(value, -2147483520.0, 2147483520.0);
    return static_cast<int32_t>(value);
}

// Floor and ceiling of a quotient well inside int32: truncation, then one step down or up
// where it moved the value.
int32_t FloorToCell(double value)
{
    const int32_t truncated = static_cast<int32_t>(value);
    return value < double(truncated) ? truncated - 1 : truncated;
}

int32_t CeilToCell(double value)
{
    const int32_t truncated = static_cast<int32_t>(value);
    return value > double(truncated) ? truncated + 1 : truncated;
}

// Below this magnitude a quotient's floor and ceiling need no clamping, and NaN fails the
// test.
constexpr double kPlainCellLimit = 1073741824.0;

// The highest depth among the chunk's elements that strictly overlap the rectangle
// whose second form is maxForm; -1 when none does. Four slots are compared at once, and
// the depths are only looked at once some slot overlaps.
int32_t HighestOverlappingDepth(const CellChunk& chunk, const float* maxForm)
{
    constexpr int kGroups = kChunkWidth / kLanes;
    const FloatLanes x = {maxForm[0], maxForm[0], maxForm[0], maxForm[0]};
    const FloatLanes y = {maxForm[1], maxForm[1], maxForm[1], maxForm[1]};
    const FloatLanes negMinX = {maxForm[2], maxForm[2], maxForm[2], maxForm[2]};
    const FloatLanes negMinY = {maxForm[3], maxForm[3], maxForm[3], maxForm[3]};
    IntLanes overlaps[kGroups];
    IntLanes any = {0, 0, 0, 0};
    for (int g = 0; g < kGroups; ++g)
    {
        const int n = g * kLanes;
        overlaps[g] = (x > FourLanes::Load4(chunk.minForm[0] + n)) & (y > FourLanes::Load4(chunk.minForm[1] + n)) &
                      (negMinX > FourLanes::Load4(chunk.minForm[2] + n)) & (negMinY > FourLanes::Load4(chunk.minForm[3] + n));
        any |= overlaps[g];
    }
    uint64_t low, high;
    std::memcpy(&low, &any, 8);
    std::memcpy(&high, reinterpret_cast<const char*>(&any) + 8, 8);
    if ((low | high) == 0)
        return -1;
    IntLanes highest = {-1, -1, -1, -1};
    for (int g = 0; g < kGroups; ++g)
    {
        IntLanes depth;
        std::memcpy(&depth, chunk.depth + g * kLanes, sizeof(depth));
        // Slots that do not overlap count as -1 (all bits set).
        depth |= ~overlaps[g];
        highest = depth > highest ? depth : highest;
    }
    return std::max(std::max(highest[0], highest[1]), std::max(highest[2], highest[3]));
}

bool Overlaps(const CellChunk& chunk, int n, const float* maxForm)
{
    return maxForm[0] > chunk.minForm[0][n] && maxForm[1] > chunk.minForm[1][n] && maxForm[2] > chunk.minForm[2][n] && maxForm[3] > chunk.minForm[3][n];
}

// Whether every element shares the first one's batch key: then no element breaks
// another's batch, so every depth is 0 whatever overlaps, and the draw order is the
// elements' own.
bool NoElementBreaksAnother(const CanvasBatchElement* elements, int32_t count)
{
    for (int32_t i = 0; i < count; ++i)
        if (!SharesBatchKey(elements[0], elements[i]))
            return false;
    return true;
}
} // namespace

// Cells found by their coordinates through an open-addressed table; a table slot belongs
// to the current grid only when its stamp is the grid's generation, so emptying the grid
// touches none of the slots.
struct CanvasDepthSorter::Grid
{
    const CanvasBatchElement* elements = nullptr;
    double size = 1;
    int32_t baseDepth = 0;
    uint32_t generation = 0;
    uint32_t slotMask = 0;
    dynamic_array<uint64_t> slotKeys{kMemCanvas};
    dynamic_array<int32_t> slotCells{kMemCanvas};
    dynamic_array<uint32_t> slotStamps{kMemCanvas};
    dynamic_array<Cell> cells{kMemCanvas};
    dynamic_array<CellChunk> chunks{kMemCanvas};
    dynamic_array<ChunkSummary> summaries{kMemCanvas};
    dynamic_array<int32_t> covered{kMemCanvas};
    // The cell of the elements that cover too many cells to be placed in them (-1: none).
    int32_t oversizedCell = -1;
    // The cell found last and its key: neighbouring elements mostly lie in the same cell.
    // Cells keep their indices until the grid is emptied.
    uint64_t lastKey = 0;
    int32_t lastCell = -1;

    void Begin(const CanvasBatchElement* placed, int32_t bucketSize)
    {
        elements = placed;
        size = bucketSize > 0 ? bucketSize : 1;
        Clear(0);
    }

    void Clear(int32_t newBaseDepth)
    {
        baseDepth = newBaseDepth;
        cells.resize_uninitialized(0);
        oversizedCell = -1;
        lastCell = -1;
        chunks.resize_uninitialized(0);
        summaries.resize_uninitialized(0);
        if (++generation == 0)
        {
            // The stamps wrapped: none may look current.
            std::fill(slotStamps.begin(), slotStamps.end(), 0u);
            generation = 1;
        }
    }

    static uint32_t Hash(uint64_t key) { return static_cast<uint32_t>((key * 0x9E3779B97F4A7C15ull) >> 32); }

    void Rehash(size_t slotCount)
    {
        dynamic_array<uint64_t> keys{kMemCanvas};
        dynamic_array<int32_t> cellsOf{kMemCanvas};
        keys.swap(slotKeys);
        cellsOf.swap(slotCells);
        dynamic_array<uint32_t> stamps{kMemCanvas};
        stamps.swap(slotStamps);
        slotKeys.resize_uninitialized(slotCount);
        slotCells.resize_uninitialized(slotCount);
        slotStamps.resize_uninitialized(slotCount);
        std::fill(slotStamps.begin(), slotStamps.end(), 0u);
        slotMask = static_cast<uint32_t>(slotCount - 1);
        for (size_t s = 0; s < stamps.size(); ++s)
            if (stamps[s] == generation)
                Insert(keys[s], cellsOf[s]);
    }

    void Insert(uint64_t key, int32_t cell)
    {
        uint32_t slot = Hash(key) & slotMask;
        while (slotStamps[slot] == generation)
            slot = (slot + 1) & slotMask;
        slotKeys[slot] = key;
        slotCells[slot] = cell;
        slotStamps[slot] = generation;
    }

    int32_t FindOrAddCell(int32_t i, int32_t j)
    {
        const uint64_t key = (uint64_t(uint32_t(i)) << 32) | uint32_t(j);
        if (lastCell >= 0 && key == lastKey)
            return lastCell;
        return LookUpOrAddCell(key);
    }

    // Out of line, so that the check for the last cell stays small enough to inline.
    [[gnu::noinline]] int32_t LookUpOrAddCell(uint64_t key)
    {
        lastKey = key;
        if (!slotStamps.empty())
        {
            uint32_t slot = Hash(key) & slotMask;
            while (slotStamps[slot] == generation)
            {
                if (slotKeys[slot] == key)
                    return lastCell = slotCells[slot];
                slot = (slot + 1) & slotMask;
            }
        }
        // At most half the slots are taken, so every probe ends at a free one.
        if ((cells.size() + 1) * 2 > slotStamps.size())
            Rehash(std::max<size_t>(64, slotStamps.size() * 2));
        const int32_t cell = static_cast<int32_t>(cells.size());
        cells.push_back(Cell{-1, -1});
        Insert(key, cell);
        return lastCell = cell;
    }

    void Append(int32_t cellIndex, int32_t position, int32_t depth, const float* minForm)
    {
        Cell& cell = cells[size_t(cellIndex)];
        if (cell.lastChunk < 0 || summaries[size_t(cell.lastChunk)].count == kChunkWidth)
        {
            const int32_t fresh = static_cast<int32_t>(chunks.size());
            chunks.resize_uninitialized(chunks.size() + 1, false);
            summaries.resize_uninitialized(summaries.size() + 1, false);
            CellChunk& chunk = chunks[size_t(fresh)];
            for (auto& lane : chunk.minForm)
                std::fill(lane, lane + kChunkWidth, std::numeric_limits<float>::infinity());
            ChunkSummary& summary = summaries[size_t(fresh)];
            std::fill(summary.unionMinForm, summary.unionMinForm + 4, std::numeric_limits<float>::infinity());
            summary.highestDepth = -1;
            summary.count = 0;
            summary.next = -1;
            if (cell.lastChunk < 0)
                cell.firstChunk = fresh;
            else
                summaries[size_t(cell.lastChunk)].next = fresh;
            cell.lastChunk = fresh;
        }
        CellChunk& chunk = chunks[size_t(cell.lastChunk)];
        ChunkSummary& summary = summaries[size_t(cell.lastChunk)];
        const int n = summary.count++;
        for (int lane = 0; lane < 4; ++lane)
            chunk.minForm[lane][n] = minForm[lane];
        // A NaN lane fails the test and leaves the rectangle as it was.
        const FloatLanes added = FourLanes::Load4(minForm);
        const FloatLanes around = FourLanes::Load4(summary.unionMinForm);
        const FloatLanes smaller = added < around ? added : around;
        std::memcpy(summary.unionMinForm, &smaller, sizeof(smaller));
        summary.highestDepth = std::max(summary.highestDepth, depth);
        chunk.depth[n] = depth;
        chunk.element[n] = position;
    }

    // The depth within the grid of one element from its covered cells: among the placed
    // elements that overlap it, the highest depth, one more when any of those at that
    // depth may not share it; 0 when nothing overlaps. (Taking the highest per cell and
    // then the highest of the cells gives the same.)
    int32_t Assign(int32_t position)
    {
        const CanvasBatchElement& element = elements[position];
        const double minX = element.canvasBounds.m_Min.x / size;
        const double maxX = element.canvasBounds.m_Max.x / size;
        const double minY = element.canvasBounds.m_Min.y / size;
        const double maxY = element.canvasBounds.m_Max.y / size;
        int32_t i0, i1, j0, j1;
        if (std::fabs(minX) < kPlainCellLimit && std::fabs(maxX) < kPlainCellLimit && std::fabs(minY) < kPlainCellLimit && std::fabs(maxY) < kPlainCellLimit)
        {
            i0 = FloorToCell(minX);
            i1 = CeilToCell(maxX);
            j0 = FloorToCell(minY);
            j1 = CeilToCell(maxY);
        }
        else
        {
            i0 = CellCoordinate(std::floor(minX));
            i1 = CellCoordinate(std::ceil(maxX));
            j0 = CellCoordinate(std::floor(minY));
            j1 = CellCoordinate(std::ceil(maxY));
        }
        const int64_t columns = int64_t(i1) - i0;
        const int64_t rows = int64_t(j1) - j0;
        const bool coversCells = columns > 0 && rows > 0;
        // Huge or infinite bounds would cover billions of cells: such an element is kept
        // apart and compared with every placed element instead, and every element that
        // covers a cell compares itself with those kept apart. Overlapping rectangles
        // always share a cell, so the depths come out the same.
        const bool singleCellCovered = columns == 1 && rows == 1;
        const bool oversized =
            coversCells && !singleCellCovered && (columns > kMaxCoveredCells || rows > kMaxCoveredCells || columns * rows > kMaxCoveredCells);
        // Most elements lie within one cell: that one is kept here instead of in the list.
        int32_t singleCell = -1;
        const int32_t* coveredCells = nullptr;
        size_t coveredCount = 0;
        if (coversCells && !oversized)
        {
            if (singleCellCovered)
            {
                singleCell = FindOrAddCell(i0, j0);
                coveredCells = &singleCell;
                coveredCount = 1;
            }
            else
            {
                covered.resize_uninitialized(0);
                for (int64_t i = i0; i < i1; ++i)
                    for (int64_t j = j0; j < j1; ++j)
                        covered.push_back(FindOrAddCell(int32_t(i), int32_t(j)));
                coveredCells = covered.data();
                coveredCount = covered.size();
            }
        }
        // Calls visit(chunk) for every chunk that may hold an element sharing a cell with
        // this one, until it returns false.
        auto forEachCandidateChunk = [&](auto&& visit) {
            if (oversized)
            {
                for (int32_t c = 0; c < static_cast<int32_t>(summaries.size()); ++c)
                    if (!visit(c))
                        return;
                return;
            }
            for (size_t k = 0; k < coveredCount; ++k)
                for (int32_t c = cells[size_t(coveredCells[k])].firstChunk; c >= 0; c = summaries[size_t(c)].next)
                    if (!visit(c))
                        return;
            if (coversCells && oversizedCell >= 0)
                for (int32_t c = cells[size_t(oversizedCell)].firstChunk; c >= 0; c = summaries[size_t(c)].next)
                    if (!visit(c))
                        return;
        };

        const FloatLanes maxForm = FourLanes::Load4(element.rectMaxForm);
        int32_t highest = -1;
        forEachCandidateChunk([&](int32_t c) {
            const ChunkSummary& summary = summaries[size_t(c)];
            if (summary.highestDepth > highest && MayOverlap(summary, maxForm))
                highest = std::max(highest, HighestOverlappingDepth(chunks[size_t(c)], element.rectMaxForm));
            return true;
        });
        int32_t depth = 0;
        if (highest >= 0)
        {
            bool breaks = false;
            forEachCandidateChunk([&](int32_t c) {
                const ChunkSummary& summary = summaries[size_t(c)];
                if (summary.highestDepth < highest || !MayOverlap(summary, maxForm))
                    return true;
                const CellChunk& chunk = chunks[size_t(c)];
                for (int n = 0; n < summary.count; ++n)
                    if (chunk.depth[n] == highest && Overlaps(chunk, n, element.rectMaxForm) &&
                        GetBatchBreakReasons(elements[chunk.element[n]], element) != 0)
                    {
                        breaks = true;
                        return false;
                    }
                return true;
            });
            depth = breaks ? highest + 1 : highest;
        }
        if (oversized)
        {
            if (oversizedCell < 0)
            {
                oversizedCell = static_cast<int32_t>(cells.size());
                cells.push_back(Cell{-1, -1});
            }
            Append(oversizedCell, position, depth, element.rectMinForm);
        }
        for (size_t k = 0; k < coveredCount; ++k)
            Append(coveredCells[k], position, depth, element.rectMinForm);
        return depth + baseDepth;
    }
};

CanvasDepthSorter::CanvasDepthSorter() : m_Grid(NuvroNew<Grid>(kMemCanvas)), m_Records(kMemCanvas) {}

CanvasDepthSorter::~CanvasDepthSorter() { NuvroDelete(m_Grid, kMemCanvas); }

void CanvasDepthSorter::Sort(const CanvasBatchElement* elements, int32_t count, int32_t bucketSize, dynamic_array<int32_t>& order,
                             dynamic_array<int32_t>* depths, bool shareOneKey)
{
    const size_t total = static_cast<size_t>(std::max(count, 0));
    DebugAssert(!shareOneKey || NoElementBreaksAnother(elements, count));
    if (shareOneKey || NoElementBreaksAnother(elements, count))
    {
        order.resize_uninitialized(total);
        for (size_t n = 0; n < total; ++n)
            order[n] = static_cast<int32_t>(n);
        if (depths != nullptr)
        {
            depths->resize_uninitialized(total);
            std::fill(depths->begin(), depths->end(), 0);
        }
        return;
    }
    m_Records.resize_uninitialized(total);
    Grid& grid = *m_Grid;
    grid.Begin(elements, bucketSize);
    auto record = [&](int32_t i, int32_t depth) {
        m_Records[size_t(i)] = SortRecord{i, depth, elements[i].materialID, static_cast<uint32_t>(elements[i].textureID)};
    };
    int32_t highest = 0;
    int32_t i = 0;
    while (i < count)
    {
        if (IsFlatElement(elements[i]))
        {
            const int32_t depth = grid.Assign(i);
            record(i, depth);
            highest = std::max(highest, depth);
            ++i;
            continue;
        }
        // A run of elements that cannot share a depth: each takes the next one, and
        // nothing after the run may move before it.
        int32_t depth = highest + 1;
        while (i < count && !IsFlatElement(elements[i]))
        {
            record(i, depth);
            highest = std::max(highest, depth);
            ++depth;
            ++i;
        }
        grid.Clear(depth);
    }
    grid.elements = nullptr;

    auto less = [](const SortRecord& a, const SortRecord& b) {
        if (a.depth != b.depth)
            return a.depth < b.depth;
        if (a.material != b.material)
            return a.material < b.material;
        if (a.texture != b.texture)
            return a.texture < b.texture;
        return a.element < b.element;
    };
    // Canvases often come out in order already (one depth and material); the positions
    // make the order total, so skipping the sort then changes nothing.
    if (!std::is_sorted(m_Records.begin(), m_Records.end(), less))
        std::sort(m_Records.begin(), m_Records.end(), less);
    order.resize_uninitialized(total);
    for (size_t n = 0; n < total; ++n)
        order[n] = m_Records[n].element;
    if (depths != nullptr)
    {
        depths->resize_uninitialized(total);
        for (size_t n = 0; n < total; ++n)
            (*depths)[n] = m_Records[n].depth;
    }
}
} // namespace UI
