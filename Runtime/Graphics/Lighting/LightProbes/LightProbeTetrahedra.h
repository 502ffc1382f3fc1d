#pragma once
// The tetrahedral partition of space over a scene's baked light probes, and the walk that
// finds the cell around a position with the weight of each of its corners. Inside the
// hull of the probes a cell is a tetrahedron of four probes; outside, an outer cell is a
// hull triangle whose corners move outwards along per-probe hull rays.

#include <cstdint>

#include "Runtime/Math/Vector3.h"
#include "Runtime/Utilities/dynamic_array.h"

struct ProbeSetTetrahedron
{
    // Probe indices of the corners. A negative fourth index marks an outer cell on the hull
    // triangle of corners 0, 1 and 2: -1 a cubic cell, any other negative value a quadratic
    // one.
    int32_t indices[4] = {0, 0, 0, 0};
    // The cell across the face opposite corner k.
    int32_t neighbors[4] = {0, 0, 0, 0};
    // Column by column (e00 e10 e20, e01 e11 e21, e02 e12 e22, e03 e13 e23). A
    // tetrahedron maps (point - corner 3) to the weights of corners 0, 1 and 2 with its
    // 3x3 part; an outer cell's row r holds the coefficients er0 x + er1 y + er2 z + er3
    // of its ray polynomial.
    float matrix[12] = {};

    float Element(int row, int column) const { return matrix[column * 3 + row]; }
    float& At(int row, int column) { return matrix[column * 3 + row]; }
    void SetElement(int row, int column, float value) { matrix[column * 3 + row] = value; }
};

struct ProbeSetTetrahedralization
{
    dynamic_array<ProbeSetTetrahedron> tetrahedra{kMemDynamicArray};
    // One ray per probe, indexed like the probe positions.
    dynamic_array<Vector3f> hullRays{kMemDynamicArray};
};

// The ray parameter at which an outer cell's moved triangle passes through the point, from
// the cell's polynomial coefficients: a root of t^3 + a t^2 + b t + c (cubic, in double
// precision; the smallest root not below 0, else the largest) or of a t^2 + b t + c.
float SolveOuterCellRayParameter(bool cubic, float a, float b, float c);

// The weights of an outer cell's three corners at the position (the fourth 0), or
// (0, 0, 0, -1) when the position lies on the inner side of the hull triangle, which
// sends the walk back through neighbour 3.
void GetOuterCellWeights(const Vector3f corners[3], const Vector3f rays[3], const Vector3f& position, const ProbeSetTetrahedron& cell, float weights[4]);

// Walks from `tetrahedron` (0 when it names no cell) across faces towards the position
// until every weight of the cell is at least 0, at most once per cell count; the cell
// reached is written back with its weights. The walk also stops where it oscillates
// between two cells, and at a cell whose corner or next neighbour names no probe or cell.
// Without tetrahedra the weights are 0 and the index is left alone.
void FindProbeSetTetrahedron(const ProbeSetTetrahedralization& data, const Vector3f* positions, int32_t positionCount, const Vector3f& position,
                               int32_t& tetrahedron, float weights[4]);
