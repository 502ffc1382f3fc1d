#pragma once
// Draw depths of a canvas's elements and their draw order. Elements that do not overlap
// may share a depth, so that the sort can group them by material and texture; a grid
// over the canvas plane confines the overlap tests to the elements of the same cells.
// The sorter keeps its grid and arrays from build to build, so a canvas that is built
// every frame allocates nothing once its sizes have settled.

#include <cstdint>

#include "Runtime/Utilities/dynamic_array.h"

namespace UI
{
struct CanvasBatchElement;

class CanvasDepthSorter
{
public:
    CanvasDepthSorter();
    ~CanvasDepthSorter();
    CanvasDepthSorter(const CanvasDepthSorter&) = delete;
    CanvasDepthSorter& operator=(const CanvasDepthSorter&) = delete;

    // Gives every element a depth (cells of bucketSize units, at least 1) and fills
    // order with the element positions in draw order: by depth, then material (signed),
    // texture (unsigned), then position. depths, when given, gets each drawn element's
    // depth in the same order. shareOneKey tells that the caller found every element to
    // share the first one's batch key (SharesBatchKey in CanvasBatchGeneration.h), so the
    // sort need not look.
    void Sort(const CanvasBatchElement* elements, int32_t count, int32_t bucketSize, dynamic_array<int32_t>& order,
              dynamic_array<int32_t>* depths = nullptr, bool shareOneKey = false);

private:
    struct Grid;
    struct SortRecord
    {
        int32_t element;
        int32_t depth;
        int32_t material;
        uint32_t texture;
    };

    Grid* m_Grid;
    dynamic_array<SortRecord> m_Records;
};
} // namespace UI
