#include <gtest/gtest.h>

#include "Modules/AI/Carving/CarveTestSupport.h"
#include "Modules/AI/Carving/DetailHulls.h"

namespace
{
// A decoded tile and the hulls of hand-made or computed hull planes over it.
struct HullFixture
{
    std::vector<unsigned char> bytes;
    NavMeshTileSections sections;
    DetailMesh detail;
    Vector3f center;
    dynamic_array<DetailHull> hulls{kMemTempAlloc};

    explicit HullFixture(const NavMeshTileBuilder& builder) : bytes(builder.Build())
    {
        sections = GetNavMeshTileSections(bytes.data());
        const NavMeshDataHeader& h = *sections.header;
        center = (Vector3f(h.bmin[0], h.bmin[1], h.bmin[2]) + Vector3f(h.bmax[0], h.bmax[1], h.bmax[2])) * 0.5f;
        DecodeDetailMesh(detail, sections, center);
    }

    // Every polygon marked, the query box unbounded.
    void Build(const CarvePlanes& planes, float q = 0.01f)
    {
        std::vector<uint8_t> marked(size_t(sections.header->polyCount), 1);
        BuildDetailHulls(hulls, planes, MinMaxAABB(Vector3f(-1e6f, -1e6f, -1e6f), Vector3f(1e6f, 1e6f, 1e6f)), detail, sections, marked.data(),
                         center, q);
    }

    // An upright box obstacle through the whole carve hull path: marks from the grown hull box.
    void BuildForBox(const Vector3f& worldCenter, const Vector3f& extents, float q = 0.01f)
    {
        const CarveShape world = BoxObstacle(worldCenter, extents);
        CarveLocalShape local = AsLocalShape(world);
        local.center = local.center - center;
        Vector3f points[8];
        BuildCarveShapePoints(local, points);
        CarvePlanes planes(kMemTempAlloc);
        MinMaxAABB box;
        ASSERT_TRUE(CalculateCarveHull(planes, box, local, center, points, 8, 2.0f, 0.25f));
        box.m_Min -= Vector3f(q, q, q);
        box.m_Max += Vector3f(q, q, q);
        std::vector<uint8_t> marked;
        for (const DetailMeshPoly& p : detail.polygons)
        {
            MinMaxAABB pb;
            for (int v = 0; v < p.vertexCount; ++v)
                pb.Encapsulate(detail.vertices[p.vertexBase + v]);
            marked.push_back(pb.m_Min.x <= box.m_Max.x && pb.m_Max.x >= box.m_Min.x && pb.m_Min.y <= box.m_Max.y && pb.m_Max.y >= box.m_Min.y &&
                             pb.m_Min.z <= box.m_Max.z && pb.m_Max.z >= box.m_Min.z);
        }
        BuildDetailHulls(hulls, planes, box, detail, sections, marked.data(), center, q);
    }
};

// Planes of a clockwise outline given relative to the tile centre.
CarvePlanes OutlinePlanes(std::initializer_list<Vector2f> outline)
{
    const std::vector<Vector2f> points(outline);
    CarvePlanes planes(kMemTempAlloc);
    for (size_t i = 0; i < points.size(); ++i)
        planes.push_back(VerticalEdgePlane(points[i], points[(i + 1) % points.size()]));
    return planes;
}

bool InsideHull(const DetailHull& hull, float x, float z)
{
    for (const Plane& plane : hull.planes)
        if (plane.normal.x * x + plane.normal.z * z + plane.distance > 1e-5f)
            return false;
    return true;
}
}

TEST(DetailHulls, UprightBoxGivesOnePrismOverItsInflatedFootprint)
{
    // 4 x 4 unit quads, centre (2, 0, 2); a unit box standing on them in the middle.
    HullFixture fixture(QuadGridTile(4));
    fixture.BuildForBox(Vector3f(2, 0.5f, 2), Vector3f(0.5f, 0.5f, 0.5f));
    ASSERT_EQ(fixture.hulls.size(), 1u);
    const DetailHull& hull = fixture.hulls[0];
    // The footprint is the square of half size 0.5 + 0.25 on the four middle quads.
    EXPECT_EQ(hull.planes.size(), 4u);
    for (const Plane& plane : hull.planes)
        EXPECT_EQ(plane.normal.y, 0.0f);
    std::vector<int32_t> polygons(hull.polygons.begin(), hull.polygons.end());
    std::sort(polygons.begin(), polygons.end());
    EXPECT_EQ(polygons, (std::vector<int32_t>{5, 6, 9, 10}));
    struct Probe
    {
        float x, z;
        bool inside;
    };
    const Probe probes[] = {{0, 0, true}, {0.74f, 0.74f, true}, {-0.74f, 0.74f, true}, {0.76f, 0, false}, {0, -0.76f, false}};
    for (const Probe& p : probes)
        EXPECT_EQ(InsideHull(hull, p.x, p.z), p.inside) << p.x << " " << p.z;
}

TEST(DetailHulls, GroupsFollowLinksInsideTheTile)
{
    // Two quads 0.5 apart: not linked, so one box over both makes two groups, in polygon order.
    NavMeshTileBuilder builder;
    builder.SetBounds(Vector3f(0, -1, 0), Vector3f(2.5f, 1, 1));
    builder.AddQuad(1.5f, 0, 2.5f, 1);
    builder.AddQuad(0, 0, 1, 1);
    HullFixture fixture(builder);
    fixture.BuildForBox(Vector3f(1.25f, 0.5f, 0.5f), Vector3f(0.5f, 0.5f, 0.2f));
    ASSERT_EQ(fixture.hulls.size(), 2u);
    EXPECT_EQ(std::vector<int32_t>(fixture.hulls[0].polygons.begin(), fixture.hulls[0].polygons.end()), std::vector<int32_t>{0});
    EXPECT_EQ(std::vector<int32_t>(fixture.hulls[1].polygons.begin(), fixture.hulls[1].polygons.end()), std::vector<int32_t>{1});
    // Each prism covers only its own quad's part of the footprint.
    EXPECT_TRUE(InsideHull(fixture.hulls[0], 0.0f, 0.0f) == false);
    EXPECT_TRUE(InsideHull(fixture.hulls[1], -0.5f, 0.0f));
    EXPECT_FALSE(InsideHull(fixture.hulls[1], 0.3f, 0.0f));
}

TEST(DetailHulls, HullsThatBarelyMeetTheSurfaceCutNothing)
{
    const CarvePlanes square = OutlinePlanes({Vector2f(-1, -1), Vector2f(-1, 1), Vector2f(1, 1), Vector2f(1, -1)});
    // Underside 3 above a flat surface with agent height 2: every triangle lies below the
    // bottom plane.
    {
        HullFixture fixture(QuadGridTile(4));
        CarvePlanes high = square;
        high.push_back(Plane(Vector3f(0, -1, 0), 3.0f - 2.0f));
        fixture.Build(high);
        ASSERT_EQ(fixture.hulls.size(), 1u);
        EXPECT_TRUE(fixture.hulls[0].polygons.empty());
    }
    // A bottom plane 2e-6 below the tip of a peak: the footprint is a few points closer than
    // 1e-5 whose edges give no plane; a prism without sides would remove the polygon whole.
    {
        NavMeshTileBuilder builder;
        builder.SetBounds(Vector3f(0, -1, 0), Vector3f(4, 2, 4));
        const int poly = builder.AddQuad(0, 0, 4, 4);
        builder.SetDetail(poly, {Vector3f(2, 1, 2)}, {{{4, 0, 1}}, {{4, 1, 2}}, {{4, 2, 3}}, {{4, 3, 0}}});
        HullFixture fixture(builder);  // centre (2, 0.5, 2): the tip at relative height 0.5
        CarvePlanes touching = square;
        touching.push_back(Plane(Vector3f(0, -1, 0), 0.5f - 2e-6f));
        fixture.Build(touching, 1e-7f);
        ASSERT_EQ(fixture.hulls.size(), 1u);
        EXPECT_TRUE(fixture.hulls[0].polygons.empty());
        EXPECT_TRUE(fixture.hulls[0].planes.empty());
    }
}

TEST(DetailHulls, FootprintsOnTheTileBorderAreNotSimplified)
{
    // A square with one extra point q / 2 above its top edge: simplified away inside the
    // tile, kept when the footprint reaches the border at x = -2.
    const float bump = 0.005f;
    struct Case
    {
        float left;
        size_t planes;
    };
    const Case cases[] = {{-1.0f, 4}, {-2.5f, 5}};
    for (const Case& c : cases)
    {
        // One quad over the tile: the footprint's points come from its two triangles only.
        NavMeshTileBuilder builder;
        builder.SetBounds(Vector3f(0, -1, 0), Vector3f(4, 1, 4));
        builder.AddQuad(0, 0, 4, 4);
        HullFixture fixture(builder);
        fixture.Build(OutlinePlanes({Vector2f(c.left, -1), Vector2f(c.left, 1), Vector2f(0, 1 + bump), Vector2f(1, 1), Vector2f(1, -1)}));
        ASSERT_EQ(fixture.hulls.size(), 1u);
        EXPECT_EQ(fixture.hulls[0].planes.size(), c.planes) << c.left;
        EXPECT_TRUE(InsideHull(fixture.hulls[0], 0.0f, 0.99f));
    }
}
