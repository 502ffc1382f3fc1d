/*
 * Checks how an agent's corridor, the row of polygons it will walk plus a position and a target,
 * changes under the calls that edit it, and how nearby wall segments are kept. The corridor tests
 * add a small tile, name its polygons as the base reference or-ed with the quad's index, set a
 * path by Reset and then SetPath, apply an operation and compare the polygons and points left. The
 * expected paths follow from the quad layouts, so moving a quad or a point changes the answers
 * too. The path length and wall insertion tests need no mesh and use plain points and distances.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "Modules/AI/Crowd/AgentCorridor.h"
#include "Modules/AI/Crowd/LocalWalls.h"
#include "Modules/AI/NavMesh/NavMeshTestSupport.h"

namespace
{
// Copies the polygons out, so a comparison does not depend on the corridor's own storage, which a
// later SetPath may grow and replace.
std::vector<NavMeshPolyRef> PathOf(const AgentCorridor& corridor)
{
    return std::vector<NavMeshPolyRef>(corridor.GetPath(), corridor.GetPath() + corridor.GetPathCount());
}

// The parameters are value-initialised before they are filled, so a field not named here holds no
// random value. The up axis is world y, since the test quads lie flat in the xz plane.
OffMeshConnectionParams Connection(const Vector3f& start, const Vector3f& end)
{
    OffMeshConnectionParams params{};
    params.start = start;
    params.end = end;
    params.up = Vector3f(0, 1, 0);
    params.costModifier = -1.0f;
    params.linkDirection = 1;
    params.flags = 1;
    return params;
}
}

TEST(AgentCorridor, ResetAndSetPath)
{
    NavMesh mesh;
    const NavMeshPolyRef base = AddBuiltTile(mesh, RowTileBuilder(3), 1);
    NavMeshQuery query(&mesh, 0);
    AgentCorridor corridor(&mesh);
    corridor.Reset(base, Vector3f(0.5f, 0, 0.5f));
    EXPECT_EQ(PathOf(corridor), (std::vector<NavMeshPolyRef>{base}));
    EXPECT_EQ(corridor.GetFlags(), kCorridorValid);
    EXPECT_EQ(corridor.GetMeshStamp(), uint32_t(mesh.GetOffMeshVersion()));
    // A reference of 0 is still stored as a path of one entry, but the flags drop to 0 and the
    // position stays at (0.5, 0, 0.5) instead of taking the (9, 9, 9) passed in.
    corridor.Reset(0, Vector3f(9, 9, 9));
    EXPECT_EQ(PathOf(corridor), (std::vector<NavMeshPolyRef>{0}));
    EXPECT_EQ(corridor.GetFlags(), 0);
    EXPECT_EQ(corridor.GetPosition(), Vector3f(0.5f, 0, 0.5f));

    // The references go out to the third polygon and come back, so the path ends on polygon 0 and
    // the target belongs there: its height of 3 becomes 0 through the query.
    const NavMeshPolyRef refs[] = {base, base | 1, base | 2, base | 1, base};
    corridor.SetPath(Vector3f(0.5f, 3, 0.5f), refs, 5, true, &query);
    EXPECT_EQ(corridor.GetFlags(), kCorridorValid | kCorridorPartial);
    EXPECT_GE(corridor.GetPathCapacity(), 32u);
    EXPECT_EQ(corridor.GetTarget(), Vector3f(0.5f, 0, 0.5f));  // projected onto the last polygon
}

TEST(AgentCorridor, SettingThePathItAlreadyHoldsKeepsIt)
{
    // A corridor reset to one polygon holds less room than a new path wants: setting its own
    // path again must copy it before the storage grows.
    NavMesh mesh;
    const NavMeshPolyRef base = AddBuiltTile(mesh, RowTileBuilder(3), 1);
    AgentCorridor corridor(&mesh);
    corridor.Reset(base, Vector3f(0.5f, 0, 0.5f));
    const size_t capacity = corridor.GetPathCapacity();
    // The pointer passed in is the corridor's own storage, with a count of 1. With a null query
    // the target is kept exactly as given.
    corridor.SetPath(Vector3f(2.5f, 0, 0.5f), corridor.GetPath(), corridor.GetPathCount(), false, nullptr);
    EXPECT_EQ(PathOf(corridor), (std::vector<NavMeshPolyRef>{base}));
    EXPECT_GE(corridor.GetPathCapacity(), capacity);
    EXPECT_EQ(corridor.GetTarget(), Vector3f(2.5f, 0, 0.5f));
}

TEST(AgentCorridor, MovePositionSplicesTheVisitedPolygons)
{
    // A at (0, 0), B and C east of it, D and E north of it.
    NavMesh mesh;
    NavMeshTileBuilder builder;
    // AddQuad takes two opposite corners as x, z, x, z and returns the index that ref() turns into
    // a reference. A is the corner of the L, so a path can leave it to the east or to the north.
    const int A = builder.AddQuad(0, 0, 1, 1), B = builder.AddQuad(1, 0, 2, 1), C = builder.AddQuad(2, 0, 3, 1);
    const int D = builder.AddQuad(0, 1, 1, 2), E = builder.AddQuad(0, 2, 1, 3);
    const NavMeshPolyRef base = AddBuiltTile(mesh, builder, 1);
    const auto ref = [base](int i) { return base | NavMeshPolyRef(i); };
    NavMeshQuery query(&mesh, 0);
    QueryFilter filter;
    AgentCorridor corridor(&mesh);
    const NavMeshPolyRef path[] = {ref(A), ref(B), ref(C)};

    corridor.Reset(ref(A), Vector3f(0.5f, 0, 0.5f));
    corridor.SetPath(Vector3f(2.5f, 0, 0.5f), path, 3, false, &query);
    // Same x and z as the current position: the height of 7 alone moves nothing, and the agent
    // stays at height 0.
    corridor.MovePosition(Vector3f(0.5f, 7, 0.5f), &query, &filter);  // height only
    EXPECT_EQ(corridor.GetPosition(), Vector3f(0.5f, 0, 0.5f));
    // The point lies in E, reached from A through D. The corridor must begin where the agent
    // stands, so the crossed polygons go in front in reverse: E, D, A, and then the old rest B, C.
    corridor.MovePosition(Vector3f(0.5f, 0, 2.5f), &query, &filter);
    EXPECT_EQ(PathOf(corridor), (std::vector<NavMeshPolyRef>{ref(E), ref(D), ref(A), ref(B), ref(C)}));
    EXPECT_EQ(corridor.GetPosition(), Vector3f(0.5f, 0, 2.5f));

    corridor.Reset(ref(A), Vector3f(0.5f, 0, 0.5f));
    corridor.SetPath(Vector3f(2.5f, 0, 0.5f), path, 3, false, &query);
    // This time the move follows the path. B is already in the corridor, so nothing is added and
    // A, now behind the agent, is cut off. The height of 1 comes back as 0.
    corridor.MovePosition(Vector3f(1.5f, 1, 0.5f), &query, &filter);
    EXPECT_EQ(PathOf(corridor), (std::vector<NavMeshPolyRef>{ref(B), ref(C)}));
    EXPECT_EQ(corridor.GetPosition(), Vector3f(1.5f, 0, 0.5f));
}

TEST(AgentCorridor, OptimizeVisibilitySplicesTheRaycast)
{
    NavMesh mesh;
    NavMeshTileBuilder builder;
    const int A = builder.AddQuad(0, 0, 1, 1), B = builder.AddQuad(1, 0, 2, 1), X = builder.AddQuad(0, 1, 1, 2);
    const int C = builder.AddQuad(1, 1, 2, 2), D = builder.AddQuad(2, 1, 3, 2);
    const NavMeshPolyRef base = AddBuiltTile(mesh, builder, 1);
    const auto ref = [base](int i) { return base | NavMeshPolyRef(i); };
    NavMeshQuery query(&mesh, 0);
    QueryFilter filter;
    AgentCorridor corridor(&mesh);
    const NavMeshPolyRef path[] = {ref(A), ref(B), ref(C), ref(D)};
    corridor.Reset(ref(A), Vector3f(0.5f, 0, 0.5f));
    corridor.SetPath(Vector3f(2.5f, 0, 1.5f), path, 4, false, &query);
    // The ray from (0.5, 0.5) to (1.5, 1.9) climbs 1.4 in z for 1 in x. It meets z = 1 at x of
    // about 0.86, still under 1, so it leaves A into X, and meets x = 1 at z = 1.2, entering C. A,
    // X, C thus replaces A, B, C, and D stays behind it.
    corridor.OptimizeVisibility(Vector3f(1.5f, 0, 1.9f), &query, &filter);
    EXPECT_EQ(PathOf(corridor), (std::vector<NavMeshPolyRef>{ref(A), ref(X), ref(C), ref(D)}));
}

TEST(AgentCorridor, FindCornersDropsCornersAtThePositionAndStopsAtConnections)
{
    // An L (Q0, Q1 east, Q2 north of Q1) and a connection from Q2 to a far quad R.
    NavMesh mesh;
    NavMeshTileBuilder builder;
    builder.AddQuad(0, 0, 1, 1);
    builder.AddQuad(1, 0, 2, 1);
    builder.AddQuad(1, 1, 2, 2);
    builder.AddQuad(5, 1, 6, 2);
    const NavMeshPolyRef base = AddBuiltTile(mesh, builder, 1);
    // R touches no other quad, so this connection is the one way to reach it. A reference of 0
    // would mean that the connection was not added.
    const NavMeshPolyRef link = mesh.AddOffMeshConnection(Connection(Vector3f(1.5f, 0, 1.8f), Vector3f(5.5f, 0, 1.5f)), 0.5f, 0.4f);
    ASSERT_NE(link, 0u);
    NavMeshQuery query(&mesh, 0);
    AgentCorridor corridor(&mesh);
    const NavMeshPolyRef path[] = {base | 0, base | 1, base | 2, link, base | 3};
    Vector3f corners[4];
    uint8_t flags[4];
    NavMeshPolyRef polys[4];
    int count = 0;

    corridor.Reset(base | 0, Vector3f(0.2f, 0, 0.5f));
    corridor.SetPath(Vector3f(5.5f, 0, 1.5f), path, 5, false, &query);
    // A straight line from (0.2, 0.5) to the connection's start at (1.5, 1.8) would cross x = 1 at
    // z = 1.3, beyond the shared edge of Q0 and Q1, which ends at z = 1. The path therefore bends
    // at (1, 1). The search stops at the connection, so nothing beyond it is counted.
    EXPECT_EQ(corridor.FindCorners(&query, 4, corners, flags, polys, &count), kNavMeshSuccess);
    ASSERT_EQ(count, 2);  // the bend, then the connection's start
    EXPECT_TRUE(CompareApproximately(corners[0], Vector3f(1, 0, 1), 1e-5f));
    EXPECT_EQ(flags[1], kStraightPathOffMeshConnection);
    EXPECT_EQ(polys[1], link);

    // The bend 0.005 away horizontally, 2 units below, is dropped.
    corridor.SetPosition(Vector3f(0.995f, 2, 0.995f));
    // The height difference of 2 plays no part in dropping the bend; measured in three dimensions
    // it would be far too distant. What is left is the connection's start, now at index 0.
    EXPECT_EQ(corridor.FindCorners(&query, 4, corners, flags, polys, &count), kNavMeshSuccess);
    ASSERT_EQ(count, 1);
    EXPECT_EQ(flags[0], kStraightPathOffMeshConnection);
    // The connection's start at the same distance stays.
    corridor.SetPosition(Vector3f(1.495f, 2, 1.795f));
    // The new position lies in Q2, so the path is set again to begin there. The corner must stay
    // however near it is, as its flag is what tells the caller that a link comes next.
    const NavMeshPolyRef fromQ2[] = {base | 2, link, base | 3};
    corridor.SetPath(Vector3f(5.5f, 0, 1.5f), fromQ2, 3, false, &query);
    EXPECT_EQ(corridor.FindCorners(&query, 4, corners, flags, polys, &count), kNavMeshSuccess);
    ASSERT_EQ(count, 1);
    EXPECT_EQ(flags[0], kStraightPathOffMeshConnection);
}

TEST(AgentCorridor, MoveOverOffMeshLinkTrimsOnlyWhenTheConnectionExists)
{
    NavMesh mesh;
    NavMeshTileBuilder builder;
    builder.AddQuad(0, 0, 1, 1);
    builder.AddQuad(4, 0, 5, 1);
    const NavMeshPolyRef base = AddBuiltTile(mesh, builder, 1);
    const NavMeshPolyRef link = mesh.AddOffMeshConnection(Connection(Vector3f(0.9f, 0, 0.5f), Vector3f(4.1f, 0, 0.5f)), 0.5f, 0.4f);
    NavMeshQuery query(&mesh, 0);
    AgentCorridor corridor(&mesh);
    const NavMeshPolyRef path[] = {base | 0, link, base | 1};
    corridor.Reset(base | 0, Vector3f(0.5f, 0, 0.5f));
    corridor.SetPath(Vector3f(4.5f, 0, 0.5f), path, 3, false, &query);
    Vector3f start, end;
    // Adding to the bits from 48 up gives a reference that is no longer this link's, though the
    // lower bits agree. The call fails and the path keeps its three entries.
    EXPECT_FALSE(corridor.MoveOverOffMeshLink(link + (uint64_t(1) << 48), Vector3f(0.9f, 0, 0.5f), &start, &end));
    EXPECT_EQ(corridor.GetPathCount(), 3);

    // On success the polygons up to and including the link are removed, which leaves the landing
    // quad alone, and the agent's position becomes the far end of the connection.
    ASSERT_TRUE(corridor.MoveOverOffMeshLink(link, Vector3f(0.9f, 0, 0.5f), &start, &end));
    EXPECT_EQ(PathOf(corridor), (std::vector<NavMeshPolyRef>{base | 1}));
    EXPECT_EQ(start, Vector3f(0.9f, 0, 0.5f));
    EXPECT_EQ(end, Vector3f(4.1f, 0, 0.5f));
    EXPECT_EQ(corridor.GetPosition(), end);

    // A connection removed meanwhile leaves the corridor whole.
    const NavMeshPolyRef gone = mesh.AddOffMeshConnection(Connection(Vector3f(0.9f, 0, 0.2f), Vector3f(4.1f, 0, 0.2f)), 0.5f, 0.4f);
    const NavMeshPolyRef again[] = {base | 0, gone, base | 1};
    corridor.SetPath(Vector3f(4.5f, 0, 0.5f), again, 3, false, &query);
    // The corridor still names the connection after the mesh has lost it. The call has to notice
    // this before trimming, or the agent would lose the path in front of a link it cannot take.
    mesh.RemoveOffMeshConnection(gone);
    EXPECT_FALSE(corridor.MoveOverOffMeshLink(gone, Vector3f(0.9f, 0, 0.2f), &start, &end));
    EXPECT_EQ(PathOf(corridor), (std::vector<NavMeshPolyRef>{base | 0, gone, base | 1}));
}

TEST(AgentCorridor, PathLengthsThroughTheCorners)
{
    const Vector3f position(0, 0, 0), target(9, 0, 0);
    const Vector3f corners[] = {Vector3f(3, 0, 4), Vector3f(3, 0, 10)};
    const uint8_t toEnd[] = {0, kStraightPathEnd};
    const uint8_t notEnd[] = {0, 0};
    // With no corners the length is the straight distance from position to target, 9.
    EXPECT_FLOAT_EQ(RemainingPathLength(position, target, corners, toEnd, 0), 9.0f);
    // From (0, 0) to (3, 4) is 5 and on to (3, 10) is 6, together 11. The target at x = 9 is not
    // used once the last corner carries the end flag.
    EXPECT_FLOAT_EQ(RemainingPathLength(position, target, corners, toEnd, 2), 11.0f);
    // When the last corner is not the end of the path, the rest is unknown and the length is
    // infinite.
    EXPECT_TRUE(std::isinf(RemainingPathLength(position, target, corners, notEnd, 2)));
    // This is the straight distance to the last corner, not the length along the path: 3 and 10
    // give the root of 9 + 100, about 10.44. The last argument caps it, so the next line yields 5.
    EXPECT_FLOAT_EQ(DistanceToPathEnd(position, target, corners, toEnd, 2, 100.0f), std::sqrt(109.0f));
    EXPECT_FLOAT_EQ(DistanceToPathEnd(position, target, corners, toEnd, 2, 5.0f), 5.0f);
    // An end that is not in sight counts as being at the cap. With no corners the flags are not
    // looked at, and the distance to the target, 9, is below the cap of 70.
    EXPECT_FLOAT_EQ(DistanceToPathEnd(position, target, corners, notEnd, 2, 7.0f), 7.0f);
    EXPECT_FLOAT_EQ(DistanceToPathEnd(position, target, corners, notEnd, 0, 70.0f), 9.0f);
}

TEST(LocalWalls, KeepsTheEightNearestSorted)
{
    LocalWalls walls;
    const Vector3f a(0, 0, 0), b(1, 0, 0);
    // The numbers 1 to 8 in mixed order fill the list exactly, so after sorting segment i must
    // hold i + 1.
    const float distances[] = {5, 3, 7, 1, 8, 2, 6, 4};
    for (float d : distances)
        walls.InsertSegment(a, b, d);
    ASSERT_EQ(walls.GetSegmentCount(), 8);
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(walls.GetSegment(i).distance, float(i + 1));
    walls.InsertSegment(a, b, 9.0f);  // farther than all: dropped
    EXPECT_EQ(walls.GetSegment(7).distance, 8.0f);
    walls.InsertSegment(a, b, 0.5f);  // nearer than all: first, the farthest falls off
    // The list now reads 0.5, 1, 2 and so on to 7: each old entry moved back one place and 8 was
    // pushed out.
    EXPECT_EQ(walls.GetSegmentCount(), 8);
    EXPECT_EQ(walls.GetSegment(0).distance, 0.5f);
    EXPECT_EQ(walls.GetSegment(7).distance, 7.0f);
    walls.Reset();
    EXPECT_EQ(walls.GetSegmentCount(), 0);
    EXPECT_EQ(walls.GetPolyRef(), 0u);
}

TEST(LocalWalls, CollectsWallsAroundTheAgent)
{
    NavMesh mesh;
    const NavMeshPolyRef base = AddBuiltTile(mesh, RowTileBuilder(3), 1);
    NavMeshQuery query(&mesh, 0);
    QueryFilter filter;
    LocalWalls walls;
    // The agent stands in the middle quad, 0.5 from its long sides. The row's ends at x = 0 and x
    // = 3 are 1.5 away, beyond the range of 1.
    walls.Update(base | 1, Vector3f(1.5f, 0, 0.5f), 1.0f, &query, &filter);
    EXPECT_EQ(walls.GetPolyRef(), base | 1);
    // The long sides of the three quads; the row's ends are out of range.
    ASSERT_EQ(walls.GetSegmentCount(), 6);
    // Distances are stored squared: 0.5 times 0.5 is 0.25. Code that compares them with a range
    // has to square the range.
    EXPECT_FLOAT_EQ(walls.GetSegment(0).distance, 0.25f);
    for (int i = 1; i < walls.GetSegmentCount(); ++i)
        EXPECT_LE(walls.GetSegment(i - 1).distance, walls.GetSegment(i).distance);
    // With no polygon to start from, the update empties the list instead of keeping the walls
    // found before.
    walls.Update(0, Vector3f(1.5f, 0, 0.5f), 0.6f, &query, &filter);
    EXPECT_EQ(walls.GetSegmentCount(), 0);

    // Near the end of the path nothing is collected.
    AgentCorridor corridor(&mesh);
    corridor.Reset(base | 1, Vector3f(1.5f, 0, 0.5f));
    // The corner is 0.3 ahead of the agent. The two calls below differ only in its flag: as the
    // end of the path it leaves the walls empty, as a plain corner it lets them be collected from
    // the corridor's first polygon.
    const Vector3f corners[] = {Vector3f(1.8f, 0, 0.5f)};
    const uint8_t endFlag[] = {kStraightPathEnd};
    const uint8_t plain[] = {0};
    CollectAgentWalls(walls, corridor, Vector3f(1.5f, 0, 0.5f), corners, endFlag, 1, 0.5f, 2.0f, 1.0f, &query, &filter);
    EXPECT_EQ(walls.GetPolyRef(), 0u);
    CollectAgentWalls(walls, corridor, Vector3f(1.5f, 0, 0.5f), corners, plain, 1, 0.5f, 2.0f, 1.0f, &query, &filter);
    EXPECT_EQ(walls.GetPolyRef(), base | 1);
    EXPECT_FLOAT_EQ(walls.GetRange(), 1.5f);
}
