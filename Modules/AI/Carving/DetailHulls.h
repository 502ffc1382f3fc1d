#pragma once
// The prisms an obstacle's carve hull actually cuts out of a tile: the hull is intersected
// with the detail surface of every connected group of polygons it may reach, and each
// group keeps the vertical prism over its intersection's outline.

#include "Modules/AI/Carving/DetailMesh.h"

// Appends one hull per group of connected marked polygons (marked[p] != 0 for the polygons
// whose box overlaps the hull box), in the order the groups start. A group whose outline has
// fewer than 3 points keeps an empty polygon list and cuts nothing.
void BuildDetailHulls(dynamic_array<DetailHull>& hulls, const CarvePlanes& hullPlanes, const MinMaxAABB& hullBox, const DetailMesh& detail,
                      const NavMeshTileSections& source, const uint8_t* marked, const Vector3f& tileCenter, float q);
