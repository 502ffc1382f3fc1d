#pragma once
// What the navigation manager offers off-mesh link components: their registration, and
// the off-mesh connections of the navigation mesh they create and change. The manager
// installs itself as the host; without one links stay without connections.

#include <cstdint>

#include "Runtime/Math/Vector3.h"

class OffMeshLink;

class NavMeshLinkHost
{
public:
    virtual ~NavMeshLinkHost() = default;

    // Returns the link's position in the manager's list.
    virtual int32_t RegisterOffMeshLink(OffMeshLink& link) = 0;
    virtual void UnregisterOffMeshLink(int32_t managerIndex) = 0;

    // The connection between the two points, walkable in area; 0 when it cannot be added.
    virtual uint64_t AddOffMeshConnection(const Vector3f& start, const Vector3f& end, int32_t userID, bool bidirectional, uint32_t area,
                                          int32_t agentTypeID) = 0;
    virtual void RemoveOffMeshConnection(uint64_t ref) = 0;
    virtual void SetOffMeshConnectionCostModifier(uint64_t ref, float cost) = 0;
    virtual void SetOffMeshConnectionActive(uint64_t ref, bool active) = 0;
    // The end points as the mesh stores them (placed on the surface).
    virtual bool GetOffMeshConnectionEnds(uint64_t ref, Vector3f* start, Vector3f* end) const = 0;
    // (radius, climb, radius) of the agent type, for finding the connection's polygons.
    virtual Vector3f GetLinkQueryExtents(int32_t agentTypeID) const = 0;
};

// Null when no manager is installed.
NavMeshLinkHost* GetNavMeshLinkHost();
void SetNavMeshLinkHost(NavMeshLinkHost* host);
