/*
 * Exercises CrowdManager through its public interface over small meshes built by hand. Two
 * fixtures own a mesh together with the crowd bound to it: one has a single floor polygon for
 * placement, filters and handles, the other a row of quads whose path lengths are easy to count.
 * Cases step the path searches and the topology optimization directly instead of running a whole
 * simulation step, so the state between calls can be checked. Some states are written straight
 * into the agent that GetAgent returns; such pointers hold only until the agent storage grows,
 * while handles stay good.
 */
#include <gtest/gtest.h>

#include <vector>

#include "Modules/AI/Crowd/CrowdManager.h"
#include "Modules/AI/NavMesh/NavMeshTestSupport.h"

namespace
{
CrowdAgentParams ManagedAgentParams()
{
    // Value-initialised, so the fields not set below are zero.
    CrowdAgentParams params{};
    // The placement limits scale with this radius: 20 radii are 10 units sideways, 15 radii are
    // 7.5 units up or down.
    params.radius = 0.5f;
    params.height = 2.0f;
    params.acceleration = 8.0f;
    params.speed = 3.5f;
    params.importance = 49;
    params.avoidanceQuality = 4;
    params.updateFlags = kCrowdUpdateAvoidance;
    return params;
}

// A crowd for 4 agents over a 10 x 10 floor polygon.
struct ManagedCrowd
{
    // The tile goes into the mesh before the crowd is bound to it, and the capacity of 4 is what
    // the growth checks count from.
    ManagedCrowd()
    {
        NavMeshTileBuilder builder;
        builder.SetBounds(Vector3f(0, -1, 0), Vector3f(10, 1, 10));
        builder.AddQuad(0, 0, 10, 10);
        floor = AddBuiltTile(mesh, builder, 1);
        crowd.Initialize(4);
        crowd.SetNavMesh(&mesh, 4096);
    }
    // Accepts every area and uses agent type 0. The result is 0 when the agent can't be placed.
    CrowdHandle Add(const Vector3f& at) { return crowd.AddAgent(at, 0xffffffffu, 0, ManagedAgentParams()); }

    // Declared before the crowd and so destroyed after it, because the crowd is bound to this
    // member by pointer.
    NavMesh mesh;
    NavMeshPolyRef floor = 0;
    CrowdManager crowd;
};
} // namespace

// Four agents fill the storage and the fifth doubles it to 8. The first four are added at height
// 0.3 and must come down to the floor at 0.
TEST(CrowdManager, AgentStorageGrowsAndHandlesStayValid)
{
    ManagedCrowd m;
    std::vector<CrowdHandle> handles;
    for (int i = 0; i < 4; ++i)
        handles.push_back(m.Add(Vector3f(1.0f + float(i), 0.3f, 1)));
    EXPECT_EQ(m.crowd.GetAgentCapacity(), 4);
    handles.push_back(m.Add(Vector3f(6, 0, 1)));
    EXPECT_EQ(m.crowd.GetAgentCapacity(), 8);
    for (int i = 0; i < 5; ++i)
    {
        // Looked up again through the handle, since the fifth add moved the array and a pointer
        // taken before it would dangle.
        CrowdAgent* agent = m.crowd.GetAgent(handles[size_t(i)]);
        ASSERT_NE(agent, nullptr) << i;
        EXPECT_EQ(agent->corridor.GetFirstPoly(), m.floor) << i;
    }
    // Placed on the surface, idle, with its filter from the template.
    const CrowdAgent& first = *m.crowd.GetAgent(handles[0]);
    EXPECT_EQ(first.position, Vector3f(1, 0, 1));
    EXPECT_EQ(first.moveState, kCrowdMoveIdle);
    EXPECT_EQ(first.flags, kCrowdAgentActive);
    EXPECT_EQ(first.remainingDistance, -1.0f);
    EXPECT_EQ(first.params.importance, 49);
    // Entry 31 is the last of the 32 area costs, so this shows that the default cost of 1 reaches
    // the end of the array.
    EXPECT_EQ(m.crowd.GetAgentFilter(handles[0])->areaCost[31], 1.0f);
}

TEST(CrowdManager, RemovedHandlesNeverResolveAgain)
{
    ManagedCrowd m;
    const CrowdHandle old = m.Add(Vector3f(1, 0, 1));
    m.crowd.RemoveAgent(old);
    EXPECT_EQ(m.crowd.GetAgent(old), nullptr);
    // The slot is reused by the next agent, under a new salt.
    const CrowdHandle reused = m.Add(Vector3f(2, 0, 2));
    // Three slots have not been used yet, but the freed one is handed out first. The index is
    // therefore equal and only the salt tells the two handles apart.
    EXPECT_EQ(CrowdHandleIndex(reused), CrowdHandleIndex(old));
    EXPECT_NE(reused, old);
    EXPECT_EQ(m.crowd.GetAgent(old), nullptr);
    EXPECT_NE(m.crowd.GetAgent(reused), nullptr);

    // Handles of the wrong kind or past the storage resolve to nothing.
    const CrowdHandle wrong[] = {0, MakeCrowdHandle(kCrowdHandleObstacle, CrowdHandleIndex(reused), CrowdHandleSalt(reused)),
                                 MakeCrowdHandle(kCrowdHandleAgent, 1000, 1)};
    // The obstacle handle copies the index and salt of the live agent, so only its kind can reject
    // it. Index 1000 lies far past the 4 slots. The up vector falls back to +Y for all of them.
    for (CrowdHandle h : wrong)
    {
        EXPECT_EQ(m.crowd.GetAgent(h), nullptr) << h;
        EXPECT_EQ(m.crowd.GetAgentUpVector(h), Vector3f(0, 1, 0)) << h;
    }
}

TEST(CrowdManager, AgentsNeedAMeshNearby)
{
    ManagedCrowd m;
    // The floor ends at x = 10, so x = 30 is 20 units off and refused, while x = 19 is 9 units off
    // and accepted.
    EXPECT_EQ(m.Add(Vector3f(30, 0, 5)), 0u);   // 20 radii = 10 units away at most
    EXPECT_NE(m.Add(Vector3f(19, 0, 5)), 0u);
    CrowdManager unbound;
    unbound.Initialize(4);
    EXPECT_EQ(unbound.AddAgent(Vector3f(1, 0, 1), 0xffffffffu, 0, ManagedAgentParams()), 0u);
    EXPECT_FALSE(unbound.SetNavMesh(nullptr, 100));
    // Zero agents is no more room than the 4 slots already there, hence false.
    EXPECT_FALSE(unbound.Initialize(0));
}

TEST(CrowdManager, FiltersAndAreaCosts)
{
    ManagedCrowd m;
    const CrowdHandle h = m.Add(Vector3f(1, 0, 1));
    // A new type and a new mask in one call set both.
    m.crowd.UpdateAgentFilter(h, 0x5u, 3);
    EXPECT_EQ(m.crowd.GetAgentFilter(h)->agentTypeID, 3);
    EXPECT_EQ(m.crowd.GetAgentFilter(h)->includeFlags, 0x5u);
    EXPECT_EQ(m.crowd.GetAgent(h)->moveState, kCrowdMoveIdle);
    // The type is the same as before, so this time only the mask changes.
    m.crowd.UpdateAgentFilter(h, 0x7u, 3);
    EXPECT_EQ(m.crowd.GetAgentFilter(h)->includeFlags, 0x7u);

    // More costs than the 32 areas a filter holds. Cost i is 2 + i, so an entry stored in the
    // wrong place shows up: area 31 must read 33.
    std::vector<float> costs(40);
    for (size_t i = 0; i < costs.size(); ++i)
        costs[i] = 2.0f + float(i);
    // A count of zero leaves the default costs as they were.
    m.crowd.SetAgentAreaCosts(h, costs.data(), 0);
    EXPECT_EQ(m.crowd.GetAgentFilter(h)->areaCost[0], 1.0f);
    m.crowd.SetAgentAreaCosts(h, costs.data(), 40);
    for (int i = 0; i < 32; ++i)
        EXPECT_EQ(m.crowd.GetAgentFilter(h)->areaCost[i], 2.0f + float(i)) << i;
}

TEST(CrowdManager, MovingAnIdleAgentResetsItsCorridor)
{
    ManagedCrowd m;
    const CrowdHandle h = m.Add(Vector3f(1, 0, 1));
    CrowdAgent& agent = *m.crowd.GetAgent(h);
    // A made-up leftover from steering, there to show that the move clears the corners along with
    // the corridor.
    agent.cornerCount = 2;
    m.crowd.MoveAgent(h, 3, Vector3f(4, 0, 6));
    EXPECT_EQ(agent.position, Vector3f(4, 0, 6));
    EXPECT_EQ(agent.corridor.GetPathCount(), 1);
    EXPECT_EQ(agent.cornerCount, 0);
    // On a link the agent is only put where it is told.
    agent.moveState = kCrowdMoveOffMeshLink;
    // This point is far off the floor, yet it is taken unchanged: during a link the position is
    // not pulled back to the surface.
    m.crowd.MoveAgent(h, 0, Vector3f(40, 3, 60));
    EXPECT_EQ(agent.position, Vector3f(40, 3, 60));
    EXPECT_EQ(agent.remainingDistance, -1.0f);
}

TEST(CrowdManager, ObstacleSlots)
{
    ManagedCrowd m;
    const CrowdHandle a = m.crowd.AddObstacle();
    ASSERT_NE(m.crowd.GetObstacle(a), nullptr);
    EXPECT_EQ(m.crowd.GetObstacle(a)->shape, kCrowdObstacleCapsule);
    // Sine and cosine of 45 degrees, which tilt the capsule halfway between +Y and +Z.
    const float s = 0.70710677f;
    m.crowd.SetObstacleCapsule(a, Vector3f(0.5f, 2, 0.5f), Vector3f(1, 0, 0), Vector3f(0, s, s), Vector3f(0, -s, s));
    // The radius is 0.5 and the half height 2, so the inner segment reaches 2 - 0.5 = 1.5 from the
    // centre. Tilted, it adds 1.5 * 0.7071 to the radius along y and z, about 1.56 in total, and
    // nothing along x.
    EXPECT_TRUE(CompareApproximately(m.crowd.GetObstacle(a)->boundsExtents, Vector3f(0.5f, 0.5f + 1.5f * s, 0.5f + 1.5f * s), 1e-5f));
    m.crowd.SetObstacleBox(a, Vector3f(1, 2, 3), Vector3f(1, 0, 0), Vector3f(0, 1, 0), Vector3f(0, 0, 1));
    EXPECT_EQ(m.crowd.GetObstacle(a)->shape, kCrowdObstacleBox);
    // With unrotated axes the bounds equal the size, so a box size is given as half extents.
    EXPECT_EQ(m.crowd.GetObstacle(a)->boundsExtents, Vector3f(1, 2, 3));
    m.crowd.SetObstacleTransform(a, Vector3f(1, 2, 3), Vector3f(0, 0, 1));
    EXPECT_EQ(m.crowd.GetObstacle(a)->velocity, Vector3f(0, 0, 1));

    // Storage grows past its capacity; a removed obstacle's handle goes stale.
    std::vector<CrowdHandle> more;
    for (int i = 0; i < 6; ++i)
        more.push_back(m.crowd.AddObstacle());
    // Seven obstacles are live now, which leaves one slot of the 8 unused.
    EXPECT_EQ(m.crowd.GetObstacleCapacity(), 8);
    m.crowd.RemoveObstacle(a);
    EXPECT_EQ(m.crowd.GetObstacle(a), nullptr);
    const CrowdHandle again = m.crowd.AddObstacle();
    // The freed slot is taken again before the unused eighth one.
    EXPECT_EQ(CrowdHandleIndex(again), CrowdHandleIndex(a));
    EXPECT_EQ(m.crowd.GetObstacle(a), nullptr);
    EXPECT_NE(m.crowd.GetObstacle(again), nullptr);

    // Salts run through the 16 bits and skip zero when they wrap.
    CrowdHandle slot = again;
    // Each round uses up one salt, so 70000 rounds go past the 65535 nonzero values and force a
    // wrap. Removing before adding keeps the same slot in use throughout.
    for (int i = 0; i < 70000; ++i)
    {
        m.crowd.RemoveObstacle(slot);
        slot = m.crowd.AddObstacle();
        ASSERT_NE(CrowdHandleSalt(slot), 0u) << i;
        ASSERT_EQ(CrowdHandleIndex(slot), CrowdHandleIndex(a)) << i;
    }
}

TEST(CrowdManager, UpVectorFollowsTheSurfaceOrTheLink)
{
    NavMesh mesh;
    const float h = 0.70710677f;
    // A quarter turn about the x axis: the surface's own up (0, 1, 0) becomes (0, 0, 1) in the
    // world, which is the up vector expected below.
    const int32_t wall = mesh.CreateSurface(1, NavMeshBuildSettings(), Vector3f(0, 0, 0), Quaternionf(h, 0, 0, h));
    NavMeshTileBuilder builder;
    builder.SetBounds(Vector3f(0, -1, 0), Vector3f(10, 1, 10));
    builder.AddQuad(0, 0, 10, 10);
    ASSERT_NE(AddBuiltTile(mesh, builder, wall), 0u);
    CrowdManager crowd;
    crowd.Initialize(4);
    crowd.SetNavMesh(&mesh, 4096);
    // The turned surface's (1, 0, 1) lies at world (1, -1, 0).
    const CrowdHandle agent = crowd.AddAgent(Vector3f(1, -1, 0), 0xffffffffu, 0, ManagedAgentParams());
    ASSERT_NE(agent, 0u);
    EXPECT_TRUE(CompareApproximately(crowd.GetAgentUpVector(agent), Vector3f(0, 0, 1), 1e-5f));
    // A stale link reference falls back to straight up.
    crowd.SetOffMeshTraversalLink(agent, NavMeshPolyRef(1) << 63);
    EXPECT_EQ(crowd.GetAgentUpVector(agent), Vector3f(0, 1, 0));
}

namespace
{
// A crowd over a row of quads along +x, quad i over [i w, (i + 1) w] x [0, 1]; long rows
// use narrow quads to stay within one tile cell.
struct RowCrowd
{
    // Both neighbours compute their shared edge with the same expression, so its coordinates match
    // exactly even for widths such as 0.15.
    explicit RowCrowd(int quads, float width = 1.0f)
    {
        NavMeshTileBuilder builder;
        for (int i = 0; i < quads; ++i)
            builder.AddQuad(width * float(i), 0, width * float(i + 1), 1);
        base = AddBuiltTile(mesh, builder, 1);
        crowd.Initialize(4);
        crowd.SetNavMesh(&mesh, 4096);
    }
    CrowdHandle Add(float x) { return crowd.AddAgent(Vector3f(x, 0, 0.5f), 0xffffffffu, 0, ManagedAgentParams()); }
    // The tile's base reference has the polygon index bits at zero, so OR puts the index in. Valid
    // only for i below the number of quads.
    NavMeshPolyRef Quad(int i) const { return base | NavMeshPolyRef(i); }

    NavMesh mesh;
    NavMeshPolyRef base = 0;
    CrowdManager crowd;
};
} // namespace

TEST(CrowdManager, MoveRequestsQueueAndGetTheirPaths)
{
    RowCrowd row(12);
    const CrowdHandle a = row.Add(0.5f), b = row.Add(1.5f);
    ASSERT_TRUE(row.crowd.RequestMoveTarget(a, Vector3f(9.5f, 0, 0.5f)));
    ASSERT_TRUE(row.crowd.RequestMoveTarget(b, Vector3f(11.5f, 0, 0.5f)));
    EXPECT_EQ(row.crowd.GetRequestQueue().size(), 2u);
    EXPECT_EQ(row.crowd.GetAgent(a)->moveState, kCrowdMoveMoving);
    EXPECT_EQ(row.crowd.GetAgent(a)->requestState, 1);
    // Both short searches fit into one budget, one after the other.
    row.crowd.UpdatePathRequests();
    EXPECT_TRUE(row.crowd.GetRequestQueue().empty());
    const AgentCorridor& ca = row.crowd.GetAgent(a)->corridor;
    // From quad 0 to quad 9, both ends included. The other agent goes from quad 1 to quad 11,
    // which makes 11.
    EXPECT_EQ(ca.GetPathCount(), 10);
    EXPECT_EQ(ca.GetLastPoly(), row.Quad(9));
    EXPECT_EQ(ca.GetTarget(), Vector3f(9.5f, 0, 0.5f));
    EXPECT_EQ(row.crowd.GetAgent(b)->corridor.GetPathCount(), 11);
    EXPECT_EQ(row.crowd.GetAgent(a)->requestState, 0);
    EXPECT_EQ(row.crowd.GetAgent(a)->flags & kCrowdAgentRequestPending, 0);
    // Request id 0 means that the shared search is free again.
    EXPECT_EQ(row.crowd.GetPathQuery().GetRequestId(), 0u);

    // Far from any polygon the request fails and the agent keeps what it had.
    EXPECT_FALSE(row.crowd.RequestMoveTarget(a, Vector3f(5, 40, 50)));
    // The target is cleared although the old corridor of 10 polygons stays.
    EXPECT_EQ(row.crowd.GetAgent(a)->targetRef, 0u);
    EXPECT_EQ(ca.GetPathCount(), 10);
}

TEST(CrowdManager, ALongSearchSpreadsOverUpdatesWhileTheAgentWaits)
{
    // End to end of a row of 260 polygons takes more than two budgets of 100 iterations.
    RowCrowd row(260, 0.15f);
    const CrowdHandle a = row.Add(0.05f);
    ASSERT_TRUE(row.crowd.RequestMoveTarget(a, Vector3f(38.95f, 0, 0.5f)));
    int updates = 0;
    // The cap of 10 turns a search that doesn't finish into a failed count below instead of an
    // endless loop.
    while (row.crowd.GetAgent(a)->requestState != 0 && updates < 10)
    {
        row.crowd.UpdatePathRequests();
        ++updates;
        if (row.crowd.GetAgent(a)->requestState != 0)
        {
            // Waiting on its start polygon, at its position.
            EXPECT_EQ(row.crowd.GetAgent(a)->corridor.GetPathCount(), 1);
            EXPECT_EQ(row.crowd.GetAgent(a)->corridor.GetTarget(), Vector3f(0.05f, 0, 0.5f));
        }
    }
    // With about one iteration per polygon, the budgets go 100, 100 and then the remaining 60 or
    // so.
    EXPECT_EQ(updates, 3);
    EXPECT_EQ(row.crowd.GetAgent(a)->corridor.GetPathCount(), 260);
}

TEST(CrowdManager, ATargetInTheLastPolygonOnlyMovesTheTarget)
{
    RowCrowd row(6);
    const CrowdHandle a = row.Add(0.5f);
    ASSERT_TRUE(row.crowd.RequestMoveTarget(a, Vector3f(5.2f, 0, 0.5f)));
    row.crowd.UpdatePathRequests();
    ASSERT_EQ(row.crowd.GetAgent(a)->corridor.GetPathCount(), 6);
    // Quad 5 spans x from 5 to 6, so 5.2 and 5.8 share the last polygon and no search is queued.
    ASSERT_TRUE(row.crowd.RequestMoveTarget(a, Vector3f(5.8f, 0, 0.3f)));
    EXPECT_TRUE(row.crowd.GetRequestQueue().empty());
    EXPECT_EQ(row.crowd.GetAgent(a)->corridor.GetTarget(), Vector3f(5.8f, 0, 0.3f));
    EXPECT_EQ(row.crowd.GetAgent(a)->corridor.GetPathCount(), 6);
    EXPECT_EQ(row.crowd.GetAgent(a)->remainingDistance, -1.0f);
}

TEST(CrowdManager, AResultThatNoLongerFitsIsDropped)
{
    RowCrowd row(260, 0.15f);
    const CrowdHandle a = row.Add(0.05f);
    ASSERT_TRUE(row.crowd.RequestMoveTarget(a, Vector3f(38.95f, 0, 0.5f)));
    row.crowd.UpdatePathRequests();
    // State 1 is a request waiting in the queue, 2 one whose search has begun, 0 none. One update
    // of the three needed leaves it at 2.
    ASSERT_EQ(row.crowd.GetAgent(a)->requestState, 2);
    // Meanwhile the agent was put on another polygon: the result starts elsewhere.
    row.crowd.GetAgent(a)->corridor.Reset(row.Quad(3), Vector3f(0.5f, 0, 0.5f));
    for (int i = 0; i < 3; ++i)
        row.crowd.UpdatePathRequests();
    EXPECT_EQ(row.crowd.GetAgent(a)->requestState, 0);
    EXPECT_EQ(row.crowd.GetAgent(a)->corridor.GetPathCount(), 1);
    EXPECT_EQ(row.crowd.GetAgent(a)->corridor.GetFirstPoly(), row.Quad(3));
}

TEST(CrowdManager, RemovingASearchingAgentFreesTheSearchForTheNext)
{
    RowCrowd row(260, 0.15f);
    const CrowdHandle a = row.Add(0.05f), b = row.Add(0.2f);
    ASSERT_TRUE(row.crowd.RequestMoveTarget(a, Vector3f(38.95f, 0, 0.5f)));
    // From quad 1 to quad 4, which covers x from 0.6 to 0.75: a path of 4 polygons.
    ASSERT_TRUE(row.crowd.RequestMoveTarget(b, Vector3f(0.65f, 0, 0.5f)));
    row.crowd.UpdatePathRequests();
    ASSERT_EQ(row.crowd.GetAgent(a)->requestState, 2);
    // This search is short, but it has to wait because the long one ahead of it used up the
    // budget.
    EXPECT_EQ(row.crowd.GetAgent(b)->requestState, 1);
    row.crowd.RemoveAgent(a);
    EXPECT_EQ(row.crowd.GetPathQuery().GetRequestId(), 0u);
    EXPECT_EQ(row.crowd.GetRequestQueue(), (std::vector<int32_t>{int32_t(CrowdHandleIndex(b))}));
    row.crowd.UpdatePathRequests();
    EXPECT_EQ(row.crowd.GetAgent(b)->corridor.GetPathCount(), 4);
}

TEST(CrowdManager, TopologyOptimizationShortensADetourOfTheAgentThatWaitedLongest)
{
    // Four quads in a square: the corridor goes round by the far side, from A to D.
    NavMesh mesh;
    NavMeshTileBuilder builder;
    // A and D share the edge at x = 1, so the four-polygon detour can shrink to A, D.
    const int A = builder.AddQuad(0, 0, 1, 1), D = builder.AddQuad(1, 0, 2, 1);
    const int B = builder.AddQuad(0, 1, 1, 2), C = builder.AddQuad(1, 1, 2, 2);
    const NavMeshPolyRef base = AddBuiltTile(mesh, builder, 1);
    const auto ref = [base](int i) { return base | NavMeshPolyRef(i); };
    CrowdManager crowd;
    crowd.Initialize(4);
    crowd.SetNavMesh(&mesh, 4096);
    const CrowdHandle h = crowd.AddAgent(Vector3f(0.5f, 0, 0.5f), 0xffffffffu, 0, ManagedAgentParams());
    const CrowdHandle idle = crowd.AddAgent(Vector3f(0.5f, 0, 0.6f), 0xffffffffu, 0, ManagedAgentParams());
    CrowdAgent& agent = *crowd.GetAgent(h);
    const NavMeshPolyRef detour[] = {ref(A), ref(B), ref(C), ref(D)};
    agent.corridor.SetPath(Vector3f(1.5f, 0, 0.5f), detour, 4, false, nullptr);
    agent.moveState = kCrowdMoveMoving;
    // The same detour for an agent left idle, so that only the move state sets the two apart.
    crowd.GetAgent(idle)->corridor.SetPath(Vector3f(1.5f, 0, 0.5f), detour, 4, false, nullptr);

    // Exactly half a second is not enough; only moving agents count.
    crowd.UpdateTopologyOptimization(0.25f);
    // 0.25 + 0.25 is exactly 0.5 in floating point, so this really tests that the threshold itself
    // doesn't count.
    crowd.UpdateTopologyOptimization(0.25f);
    EXPECT_EQ(agent.corridor.GetPathCount(), 4);
    EXPECT_EQ(agent.topologyTimer, 0.5f);
    EXPECT_EQ(crowd.GetAgent(idle)->topologyTimer, 0.0f);
    crowd.UpdateTopologyOptimization(0.25f);
    // The third call brings the wait to 0.75, past the limit; the agent gets its turn and its
    // timer starts again from zero.
    EXPECT_EQ(agent.topologyTimer, 0.0f);
    ASSERT_EQ(agent.corridor.GetPathCount(), 2);
    EXPECT_EQ(agent.corridor.GetPath()[0], ref(A));
    EXPECT_EQ(agent.corridor.GetPath()[1], ref(D));
}
