#pragma once
// Builds tile data blocks from convex polygons, for tests and tools: shared vertices,
// neighbours found from shared edges, border edges marked against the tile bounds, a
// fan or a given detail mesh per polygon and, on request, a bounding-volume tree.
//
// Polygons are given in the winding the block uses: seen from above, the edge on the
// +x border runs towards -z (a quad (x0, z0)-(x1, z1) is (x0, z0), (x0, z1), (x1, z1),
// (x1, z0)).

#include <array>
#include <cstdint>
#include <vector>

#include "Modules/AI/NavMesh/NavMeshTileData.h"

class NavMeshTileBuilder
{
public:
    int32_t x = 0;
    int32_t y = 0;
    int32_t agentTypeID = 0;
    bool buildTree = false;
    float treeCellSize = 0.05f;  // tree units per local distance are its inverse

    // Bounds of the tile; when not set, the bounds of the vertices.
    void SetBounds(const Vector3f& bmin, const Vector3f& bmax);

    int AddPolygon(const std::vector<Vector3f>& verts, uint8_t area = 0);
    // The quad (x0, z0)-(x1, z1) at height y.
    int AddQuad(float x0, float z0, float x1, float z1, float y = 0.0f, uint8_t area = 0);
    void SetFlags(int poly, uint32_t flags) { m_Polys[poly].flags = flags; }
    // Replaces the fan of a polygon: extra vertices and triangles (indices below the
    // polygon's vertex count name its vertices).
    void SetDetail(int poly, const std::vector<Vector3f>& extraVerts, const std::vector<std::array<uint16_t, 3>>& tris);
    // Drops the border mark of one edge (a wall on the border).
    void ClearBorder(int poly, int edge) { m_Polys[poly].noBorder |= 1u << edge; }

    std::vector<unsigned char> Build() const;
    // The block in the navigation memory label, for the tile store to own and free.
    unsigned char* BuildOwned(int32_t* size) const;

private:
    struct Poly
    {
        std::vector<uint16_t> verts;
        uint8_t area;
        uint32_t flags;
        uint32_t noBorder = 0;
        bool hasDetail = false;
        std::vector<Vector3f> detailVerts;
        std::vector<std::array<uint16_t, 3>> detailTris;
    };
    uint16_t AddVertex(const Vector3f& v);

    std::vector<Vector3f> m_Verts;
    std::vector<Poly> m_Polys;
    bool m_HasBounds = false;
    Vector3f m_Bmin{0.0f, 0.0f, 0.0f};
    Vector3f m_Bmax{0.0f, 0.0f, 0.0f};
};
