/*
 * Stands in for the navigation manager in tests of off-mesh links: creating it makes it the
 * process-wide link host, and destroying it leaves no host at all. Connections that links ask for
 * are kept in a map under the returned reference, where a test can read their ends, cost and
 * active state. Public members let a test move the ends or refuse connections.
 */
#pragma once
// Test support: a link host that records the connections links create, keeps their ends
// as given (or as a test places them) and installs itself while it lives.

#include <map>

#include "Modules/AI/Manager/NavMeshLinkHost.h"

class TestNavMeshLinkHost : public NavMeshLinkHost
{
public:
    struct Connection
    {
        Vector3f start, end;
        int32_t userID;
        bool bidirectional;
        uint32_t area;
        int32_t agentTypeID;
        float cost = -1.0f;
        bool active = true;
    };

    TestNavMeshLinkHost() { SetNavMeshLinkHost(this); }
    ~TestNavMeshLinkHost() override { SetNavMeshLinkHost(nullptr); }

    // Indices only count up and are not given out again, unlike those of the real manager.
    int32_t RegisterOffMeshLink(OffMeshLink&) override { return m_NextIndex++; }
    void UnregisterOffMeshLink(int32_t) override { ++unregistered; }
    uint64_t AddOffMeshConnection(const Vector3f& start, const Vector3f& end, int32_t userID, bool bidirectional, uint32_t area,
                                  int32_t agentTypeID) override
    {
        // Counted before the refusal, so a test can see attempts that got no connection.
        ++adds;
        if (refuseAdds)
            return 0;
        const uint64_t ref = m_NextRef++;
        // With placement (0, 1, 0) a start at (2, 0, 0) is kept as (2, 1, 0), like a mesh that
        // lifts it onto its surface.
        connections[ref] = Connection{start + placement, end + placement, userID, bidirectional, area, agentTypeID};
        return ref;
    }
    void RemoveOffMeshConnection(uint64_t ref) override { connections.erase(ref); }
    // at() throws for an unknown reference, so using a removed connection fails the test.
    void SetOffMeshConnectionCostModifier(uint64_t ref, float cost) override { connections.at(ref).cost = cost; }
    void SetOffMeshConnectionActive(uint64_t ref, bool active) override { connections.at(ref).active = active; }
    bool GetOffMeshConnectionEnds(uint64_t ref, Vector3f* start, Vector3f* end) const override
    {
        auto found = connections.find(ref);
        if (found == connections.end())
            return false;
        *start = found->second.start;
        *end = found->second.end;
        return true;
    }
    Vector3f GetLinkQueryExtents(int32_t) const override { return queryExtents; }

    std::map<uint64_t, Connection> connections;
    Vector3f placement{0, 0, 0};  // how far the mesh moves the ends when it places them
    Vector3f queryExtents{0.5f, 0.4f, 0.5f};
    bool refuseAdds = false;
    int adds = 0;
    int unregistered = 0;

private:
    int32_t m_NextIndex = 0;
    // Starts at 1, because 0 means no connection.
    uint64_t m_NextRef = 1;
};
