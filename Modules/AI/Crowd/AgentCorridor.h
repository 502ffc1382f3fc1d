#pragma once
// The path corridor of a crowd agent: the polygons from the one it stands on to the one
// of its target, kept up to date incrementally as the agent moves, plus the operations
// that straighten it into the next corners.

#include <cstdint>

#include "Modules/AI/NavMesh/NavMeshGeometry.h"
#include "Modules/AI/NavMesh/NavMeshQuery.h"

enum : uint8_t
{
    kCorridorValid = 1,
    kCorridorPartial = 2,          // the search ended at the polygon nearest to the target
    kCorridorValidateWhole = 4,    // re-validate the whole path, not only its beginning
};

class AgentCorridor
{
public:
    explicit AgentCorridor(const NavMesh* navMesh = nullptr) : m_NavMesh(navMesh) {}

    void SetNavMesh(const NavMesh* navMesh) { m_NavMesh = navMesh; }
    const NavMesh* GetNavMesh() const { return m_NavMesh; }

    void Reset(NavMeshPolyRef ref, const Vector3f& pos);
    void ResetToNoPolygon();
    void SetPath(const Vector3f& target, const NavMeshPolyRef* refs, int count, bool partial, const NavMeshQuery* query);
    void MovePosition(const Vector3f& newPos, NavMeshQuery* query, const QueryFilter* filter);
    NavMeshStatus FindCorners(const NavMeshQuery* query, int maxCorners, Vector3f* cornerVerts, uint8_t* cornerFlags,
                              NavMeshPolyRef* cornerPolys, int* cornerCount) const;
    void OptimizeVisibility(const Vector3f& next, const NavMeshQuery* query, const QueryFilter* filter);
    void SnapToTarget();
    // Replaces the start of the path up to the last polygon it shares with the prefix by
    // the prefix; false, leaving the path, when they share none.
    bool MergePrefix(const NavMeshPolyRef* prefix, int count) { return MergePathPrefix(m_Path, prefix, count); }
    bool MoveOverOffMeshLink(NavMeshPolyRef linkRef, const Vector3f& agentPos, Vector3f* linkStart, Vector3f* linkEnd);

    const Vector3f& GetPosition() const { return m_Position; }
    const Vector3f& GetTarget() const { return m_Target; }
    void SetPosition(const Vector3f& position) { m_Position = position; }
    const NavMeshPolyRef* GetPath() const { return m_Path.data(); }
    int GetPathCount() const { return int(m_Path.size()); }
    NavMeshPolyRef GetFirstPoly() const { return m_Path.empty() ? 0 : m_Path[0]; }
    NavMeshPolyRef GetLastPoly() const { return m_Path.empty() ? 0 : m_Path.back(); }
    uint8_t GetFlags() const { return m_Flags; }
    void SetFlags(uint8_t flags) { m_Flags = flags; }
    uint32_t GetMeshStamp() const { return m_MeshStamp; }
    void SetMeshStamp(uint32_t stamp) { m_MeshStamp = stamp; }
    size_t GetPathCapacity() const { return m_Path.capacity(); }

private:
    Vector3f m_Position{0, 0, 0};
    Vector3f m_Target{0, 0, 0};
    NavMeshPath m_Path{kMemAI};
    uint8_t m_Flags = 0;
    uint32_t m_MeshStamp = 0;
    const NavMesh* m_NavMesh;
};

// Path length through the corners to the end: the straight distance to the target
// without corners, +infinity when the corners stop before the end.
float RemainingPathLength(const Vector3f& position, const Vector3f& target, const Vector3f* corners, const uint8_t* cornerFlags, int cornerCount);
// The distance to the end of the path, at most limit.
float DistanceToPathEnd(const Vector3f& position, const Vector3f& target, const Vector3f* corners, const uint8_t* cornerFlags, int cornerCount,
                        float limit);
