#pragma once
// Outlines of the opaque area of an RGBA image: outer outlines around each opaque
// region (counter-clockwise with y up) and hole outlines around transparent areas
// inside them (clockwise). The outlines are simplified conservatively (they only grow),
// outer ones are clipped to their traced bounds, and every vertex lands on a whole grid
// position.
//
// Grid point (x, y) is the corner shared by pixels (x - 1 .. x, y - 1 .. y); the grids
// have one more column and row than the image. x runs along a pixel row, y with the row
// index.

#include <cstddef>
#include <cstdint>
#include <vector>

class BitGrid
{
public:
    BitGrid() = default;
    BitGrid(int width, int height);

    int GetWidth() const { return m_Width; }
    int GetHeight() const { return m_Height; }
    // Reads outside the grid answer false; writes outside it are ignored.
    bool Get(int x, int y) const;
    void Set(int x, int y, bool value);
    void Toggle(int x, int y);
    // The first set point in row-major order; false when none is set.
    bool FindFirstSet(int& x, int& y) const;

private:
    bool Contains(int x, int y) const { return x >= 0 && y >= 0 && x < m_Width && y < m_Height; }

    int m_Width = 0;
    int m_Height = 0;
    std::vector<uint32_t> m_Words;
};

struct OutlineVertex
{
    float x = 0, y = 0;
    float normalX = 0, normalY = 0;
    int32_t convexity = 0;
    float accumulatedCost = 0;
    // -1: the vertex cannot be removed.
    float cost = 0;
    float moveDistance = 0;
};

enum OutlineKind : int32_t
{
    kOutlineOuter = '+',
    kOutlineHole = '-',
};

class Outline
{
public:
    void Build(int imageWidth, int imageHeight, OutlineKind kind, float area, const std::vector<OutlineVertex>& vertices, float normalOffset);
    // Removes vertices from the traced outline until about detail * count remain,
    // moving neighbours outward so that the outline never cuts into the opaque area.
    void Simplify(float detail);

    const std::vector<OutlineVertex>& GetVertices() const { return m_Vertices; }
    std::vector<OutlineVertex>& GetVertices() { return m_Vertices; }
    OutlineKind GetKind() const { return m_Kind; }
    float GetArea() const { return m_Area; }
    float GetMinX() const { return m_MinX; }
    float GetMinY() const { return m_MinY; }
    float GetMaxX() const { return m_MaxX; }
    float GetMaxY() const { return m_MaxY; }

private:
    OutlineVertex& At(int i);
    int Wrap(int i) const;
    void SimplifyPixelContour(float offset);
    void SimplifyRun(int start, int end, std::vector<int>& kept) const;
    void ComputeNormal(int i);
    void ComputeConvexity(int i);
    void ComputeCornerCost(int i);
    void ComputeDentCost(int i);
    int FindCheapestVertex() const;
    bool RemoveCheapestVertex();
    bool SegmentCrossesOutline(float ax, float ay, float bx, float by, int removedVertex) const;
    void UpdateBounds();
    void ClipToBounds();

    std::vector<OutlineVertex> m_Vertices;
    std::vector<OutlineVertex> m_BaseVertices;
    std::vector<int> m_Dirty;
    int m_ImageWidth = 0;
    int m_ImageHeight = 0;
    OutlineKind m_Kind = kOutlineOuter;
    float m_Area = 0;
    float m_MinX = 0, m_MinY = 0, m_MaxX = 0, m_MaxY = 0;
};

class OutlineGenerator
{
public:
    // pixels: width * height RGBA pixels, rows one after another. A pixel is opaque when
    // its alpha is above the threshold; the opaque area is grown by extrusion pixels
    // (1 to 32; values outside are clamped) before tracing. Negative sizes give nothing.
    void Generate(const uint8_t* pixels, int width, int height, uint8_t alphaThreshold, int extrusion, float detail);

    const std::vector<Outline>& GetOutlines() const { return m_Outlines; }

private:
    std::vector<Outline> m_Outlines;
    BitGrid m_ReferenceGrid;
    BitGrid m_WorkingGrid;
};

// Exposed for tests: the steps of a generation.
BitGrid BuildOutlineGrid(const uint8_t* pixels, int width, int height, uint8_t alphaThreshold, int extrusion);
// Traces the contour through the first set point of the working grid, then toggles its
// interior and clears it there. Contours of an area below 4 are dropped and the next one
// is traced; false when the working grid is empty. Outer contours (their start set in
// the reference grid) come counter-clockwise, holes clockwise.
bool TraceNextContour(BitGrid& workingGrid, const BitGrid& referenceGrid, OutlineKind& kind, float& area, std::vector<OutlineVertex>& vertices);
// Toggles every grid point the closed contour encloses, then clears the contour itself.
void ToggleContourInterior(BitGrid& grid, const std::vector<OutlineVertex>& vertices);

// A copy of one outline's vertices without the points lying (within 1e-4) on the segment
// between their neighbours.
std::vector<OutlineVertex> CopyOutlineWithoutCollinearPoints(const std::vector<Outline>& outlines, size_t index);
void RemoveCollinearPoints(std::vector<OutlineVertex>& vertices);
