#pragma once
// The boundary of a triangle mesh: the edges that belong to exactly one triangle, chained
// into closed loops in the direction the triangles run them. Used as the outline of
// polygon sprites, whose mesh is their shape.

#include <cstdint>
#include <vector>

#include "Runtime/Math/Vector2.h"
#include "Runtime/Utilities/dynamic_array.h"

struct SharedMeshData;

// One loop per closed boundary, the positions' x and y, starting at the loop's lowest
// vertex index. Index values past the vertices and degenerate triangles are left out.
void ComputeMeshOutline(const SharedMeshData& mesh, std::vector<dynamic_array<Vector2f>>& outlines);
