#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "Modules/UI/CanvasBatchGeneration.h"
#include "Modules/UI/CanvasDepthSort.h"

using namespace UI;

namespace
{
CanvasBatchElement MakeElement(float x, float y, float width, float height, int32_t material, int32_t texture)
{
    CanvasBatchElement element;
    element.materialID = material;
    element.textureID = texture;
    element.canvasBounds = MinMaxAABB(Vector3f(x, y, 0), Vector3f(x + width, y + height, 0));
    const float minForm[4] = {x, y, -(x + width), -(y + height)};
    const float maxForm[4] = {x + width, y + height, -x, -y};
    std::copy(minForm, minForm + 4, element.rectMinForm);
    std::copy(maxForm, maxForm + 4, element.rectMaxForm);
    element.valid = 1;
    return element;
}

struct CellRange
{
    double i0, i1, j0, j1;
};

CellRange CellsOf(const CanvasBatchElement& e, int32_t bucket)
{
    const double size = bucket > 0 ? bucket : 1;
    return {std::floor(e.canvasBounds.m_Min.x / size), std::ceil(e.canvasBounds.m_Max.x / size), std::floor(e.canvasBounds.m_Min.y / size),
            std::ceil(e.canvasBounds.m_Max.y / size)};
}

bool ShareACell(const CellRange& a, const CellRange& b)
{
    return std::max(a.i0, b.i0) < std::min(a.i1, b.i1) && std::max(a.j0, b.j0) < std::min(a.j1, b.j1);
}

bool StrictlyOverlap(const CanvasBatchElement& placed, const CanvasBatchElement& added)
{
    for (int lane = 0; lane < 4; ++lane)
        if (!(added.rectMaxForm[lane] > placed.rectMinForm[lane]))
            return false;
    return true;
}

// Depths straight from their definition: a flat element sits on the highest depth of the
// earlier elements since the last non-flat run that overlap it and share a grid cell with
// it, one higher when any of those at that depth may not share it; every other element
// takes the next depth after everything so far and empties the grid.
std::vector<int32_t> ReferenceDepths(const std::vector<CanvasBatchElement>& elements, int32_t bucket)
{
    std::vector<int32_t> depths(elements.size());
    std::vector<int32_t> gridDepth(elements.size(), -1);
    size_t gridStart = 0;
    int32_t base = 0;
    int32_t highestSoFar = 0;
    for (size_t n = 0; n < elements.size(); ++n)
    {
        const CanvasBatchElement& e = elements[n];
        if (e.flat == 0 || e.nestedCanvas != 0)
        {
            const bool runContinues = n > 0 && (elements[n - 1].flat == 0 || elements[n - 1].nestedCanvas != 0);
            depths[n] = runContinues ? depths[n - 1] + 1 : highestSoFar + 1;
            highestSoFar = std::max(highestSoFar, depths[n]);
            gridStart = n + 1;
            base = depths[n] + 1;
            continue;
        }
        const CellRange cells = CellsOf(e, bucket);
        int32_t highest = -1;
        bool breaks = false;
        for (size_t p = gridStart; p < n; ++p)
        {
            if (!ShareACell(CellsOf(elements[p], bucket), cells) || !StrictlyOverlap(elements[p], e))
                continue;
            if (gridDepth[p] > highest)
            {
                highest = gridDepth[p];
                breaks = false;
            }
            if (gridDepth[p] == highest && GetBatchBreakReasons(elements[p], e) != 0)
                breaks = true;
        }
        // An element that covers no cell is placed nowhere and sees nothing.
        const bool coversACell = cells.i0 < cells.i1 && cells.j0 < cells.j1;
        gridDepth[n] = !coversACell || highest < 0 ? 0 : highest + (breaks ? 1 : 0);
        if (!coversACell)
            gridDepth[n] = -2;  // never found by a later element
        depths[n] = std::max(gridDepth[n], 0) + base;
        highestSoFar = std::max(highestSoFar, depths[n]);
    }
    return depths;
}

// Crowded, overlapping rectangles (some of zero size, some not numbers, some not flat or
// nested canvases) over [0, extent).
std::vector<CanvasBatchElement> RandomElements(uint32_t seed, int count, float extent)
{
    std::mt19937 random(seed);
    std::uniform_real_distribution<float> position(0.0f, extent);
    std::uniform_real_distribution<float> size(0.0f, extent / 8);
    std::uniform_int_distribution<int> pick(0, 99);
    std::vector<CanvasBatchElement> elements;
    for (int n = 0; n < count; ++n)
    {
        const int kind = pick(random);
        const float width = kind < 4 ? 0.0f : size(random);
        CanvasBatchElement e = MakeElement(position(random), position(random), width, size(random), 1 + pick(random) % 2, 3 + pick(random) % 2);
        if (kind >= 4 && kind < 6)
        {
            // Not a number in the rectangle; the first also in the bounds, so that it
            // covers no cell, the second still placed in its cells.
            if (kind == 4)
                e.canvasBounds.m_Max.x = std::numeric_limits<float>::quiet_NaN();
            e.rectMaxForm[0] = std::numeric_limits<float>::quiet_NaN();
            e.rectMinForm[2] = std::numeric_limits<float>::quiet_NaN();
        }
        if (kind == 6 || kind == 7)
            e.flat = 0;
        if (kind == 8)
            e.nestedCanvas = 1;
        e.elementIndex = n;
        elements.push_back(e);
    }
    return elements;
}

// Sorts with the given sorter and compares the order and depths with the definition.
void ExpectSortedAsDefined(CanvasDepthSorter& sorter, const std::vector<CanvasBatchElement>& elements, int32_t bucket, const char* label)
{
    const std::vector<int32_t> depths = ReferenceDepths(elements, bucket);
    std::vector<int32_t> expectedOrder(elements.size());
    for (size_t n = 0; n < elements.size(); ++n)
        expectedOrder[n] = int32_t(n);
    std::sort(expectedOrder.begin(), expectedOrder.end(), [&](int32_t a, int32_t b) {
        if (depths[a] != depths[b])
            return depths[a] < depths[b];
        if (elements[a].materialID != elements[b].materialID)
            return elements[a].materialID < elements[b].materialID;
        if (elements[a].textureID != elements[b].textureID)
            return uint32_t(elements[a].textureID) < uint32_t(elements[b].textureID);
        return a < b;
    });
    dynamic_array<int32_t> order(kMemCanvas);
    dynamic_array<int32_t> sortedDepths(kMemCanvas);
    sorter.Sort(elements.data(), int32_t(elements.size()), bucket, order, &sortedDepths);
    ASSERT_EQ(elements.size(), order.size()) << label;
    for (size_t n = 0; n < order.size(); ++n)
    {
        ASSERT_EQ(expectedOrder[n], order[n]) << label << ", position " << n;
        ASSERT_EQ(depths[size_t(expectedOrder[n])], sortedDepths[n]) << label << ", position " << n;
    }
}

TEST(CanvasDepthSorter, DepthsAndOrderMatchTheirDefinitionOverManyCellsAndChunks)
{
    // Cell sizes from one unit to the whole canvas; one sorter serves every case, as a
    // canvas's does from build to build.
    struct Case
    {
        uint32_t seed;
        int count;
        int32_t bucket;
        float extent;
    } cases[] = {
        {1, 400, 1000, 300}, {2, 400, 50, 300}, {3, 300, 7, 120}, {4, 200, 1, 40}, {5, 600, 100, 2000}, {6, 50, 120, 60},
    };
    CanvasDepthSorter sorter;
    for (const Case& c : cases)
        ExpectSortedAsDefined(sorter, RandomElements(c.seed, c.count, c.extent), c.bucket, ("seed " + std::to_string(c.seed)).c_str());
}

TEST(CanvasDepthSorter, ElementsOverTooManyCellsAreComparedWithEveryOther)
{
    // Infinite, huge and merely large rectangles would cover billions of cells (or more
    // than a canvas should walk): they must neither hang the sort nor change a depth.
    constexpr float kInf = std::numeric_limits<float>::infinity();
    struct Large
    {
        float x, y, width, height;
    } larges[] = {
        {-kInf, -kInf, kInf, kInf}, {-3e38f, -3e38f, 3e38f, 3e38f}, {-50, -50, 5000, 5000}, {100, 100, 0, 1e9f},
    };
    CanvasDepthSorter sorter;
    for (int32_t bucket : {1, 10, 2147483520})
    {
        std::vector<CanvasBatchElement> elements = RandomElements(7, 300, 300);
        // Spread among the others: before any, in between and last.
        size_t at = 0;
        for (const Large& large : larges)
        {
            CanvasBatchElement e = MakeElement(large.x, large.y, large.width, large.height, 1 + int32_t(at % 2), 3);
            if (large.x == -kInf)
            {
                e.canvasBounds = MinMaxAABB(Vector3f(-kInf, -kInf, 0), Vector3f(kInf, kInf, 0));
                const float minForm[4] = {-kInf, -kInf, -kInf, -kInf};
                const float maxForm[4] = {kInf, kInf, kInf, kInf};
                std::copy(minForm, minForm + 4, e.rectMinForm);
                std::copy(maxForm, maxForm + 4, e.rectMaxForm);
            }
            elements.insert(elements.begin() + std::min(at, elements.size()), e);
            at += 100;
        }
        for (size_t n = 0; n < elements.size(); ++n)
            elements[n].elementIndex = int32_t(n);
        ExpectSortedAsDefined(sorter, elements, bucket, ("bucket " + std::to_string(bucket)).c_str());
    }
}

TEST(CanvasDepthSorter, CanvasesOfOneBatchKeyAndTheirSingleExceptionsMatchTheDefinition)
{
    // Crowded rectangles that all share material, texture and clipping, so that none may
    // break another's batch; then the same with one element that differs, which may.
    const Rectf clip(5, 5, 100, 80);
    struct Case
    {
        const char* label;
        uint8_t rectClipping;
        void (*change)(CanvasBatchElement&);  // applied to one element in the middle, or none
    } cases[] = {
        {"one key", 0, nullptr},
        {"one key, every element clipped alike", 1, nullptr},
        {"one other texture", 0, [](CanvasBatchElement& e) { e.textureID = 4; }},
        {"one other material", 0, [](CanvasBatchElement& e) { e.materialID = 2; }},
        {"one alpha-8 texture", 0, [](CanvasBatchElement& e) { e.alpha8Texture = 1; }},
        {"one clipped among unclipped", 0, [](CanvasBatchElement& e) { e.rectClipping = 1; }},
        {"one clip rectangle off by less than the tolerance", 1, [](CanvasBatchElement& e) { e.clipRect.x = std::nextafter(e.clipRect.x, 10.0f); }},
        {"one clip rectangle off by more", 1, [](CanvasBatchElement& e) { e.clipRect.width += 1.0f; }},
        {"one clip rectangle not a number", 1, [](CanvasBatchElement& e) { e.clipRect.y = std::numeric_limits<float>::quiet_NaN(); }},
        {"one not flat", 0, [](CanvasBatchElement& e) { e.flat = 0; }},
        {"one nested canvas", 0, [](CanvasBatchElement& e) { e.nestedCanvas = 1; }},
    };
    CanvasDepthSorter sorter;
    for (const Case& c : cases)
        for (int32_t bucket : {7, 120})
        {
            std::vector<CanvasBatchElement> elements = RandomElements(11, 300, 200);
            for (CanvasBatchElement& e : elements)
            {
                e.materialID = 1;
                e.textureID = 3;
                e.flat = 1;
                e.nestedCanvas = 0;
                e.rectClipping = c.rectClipping;
                e.clipRect = clip;
            }
            if (c.change != nullptr)
                c.change(elements[150]);
            ExpectSortedAsDefined(sorter, elements, bucket, (std::string(c.label) + ", bucket " + std::to_string(bucket)).c_str());
        }
}
} // namespace

TEST(CanvasDepthSorterCells, NegativeCellAlignedAndFarRectanglesMatchTheirDefinition)
{
    // Rectangles across zero with edges on and beside cell boundaries, zero-wide ones (on a
    // boundary such a rectangle covers no cell and is compared with nothing), and ones
    // around a billion cells out, where the cell indices are computed the long way.
    struct Case
    {
        int32_t bucket;
        float scale;
    } cases[] = {{10, 1.0f}, {1, 1.0f}, {1, 1e8f}, {3, 4e8f}};
    const float origins[] = {-20.0f, -15.0f, -10.0f, -0.5f, -0.0f, 0.0f, 9.5f, 10.0f, 15.0f};
    const float widths[] = {0.0f, 5.0f, 10.0f, 25.0f};
    CanvasDepthSorter sorter;
    for (const Case& c : cases)
    {
        std::vector<CanvasBatchElement> elements;
        int n = 0;
        for (float x : origins)
            for (float width : widths)
                for (float y : {-10.0f, -5.0f, 0.0f})
                {
                    elements.push_back(MakeElement(x * c.scale, y * c.scale, width * c.scale, (width + 5.0f) * c.scale, 1 + n % 2, 3 + n % 3));
                    elements.back().elementIndex = n++;
                }
        ExpectSortedAsDefined(sorter, elements, c.bucket, ("bucket " + std::to_string(c.bucket) + " scale " + std::to_string(c.scale)).c_str());
    }
}
