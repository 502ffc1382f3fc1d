#pragma once
// The few wall segments nearest to a crowd agent, sorted by distance, for local
// avoidance.

#include <cstdint>

#include "Modules/AI/NavMesh/NavMeshQuery.h"

struct WallSegment
{
    Vector3f start;
    Vector3f end;
    float distance;  // squared x-z distance from the centre to the segment
};

class AgentCorridor;

class LocalWalls
{
public:
    static constexpr int kMaxSegments = 8;

    LocalWalls() { Reset(); }
    void Reset();
    void Update(NavMeshPolyRef polyRef, const Vector3f& center, float range, NavMeshQuery* query, const QueryFilter* filter);
    void InsertSegment(const Vector3f& start, const Vector3f& end, float distance);

    const Vector3f& GetCenter() const { return m_Center; }
    NavMeshPolyRef GetPolyRef() const { return m_PolyRef; }
    float GetRange() const { return m_Range; }
    int GetSegmentCount() const { return m_SegmentCount; }
    const WallSegment& GetSegment(int i) const { return m_Segments[i]; }

private:
    Vector3f m_Center;
    NavMeshPolyRef m_PolyRef;
    float m_Range;
    WallSegment m_Segments[kMaxSegments];
    int m_SegmentCount;
};

// The crowd's wall collection for one agent with avoidance: resets the walls near the
// goal and collects them again when the agent left its polygon or moved a quarter of
// the range.
void CollectAgentWalls(LocalWalls& walls, const AgentCorridor& corridor, const Vector3f& agentPosition, const Vector3f* corners,
                       const uint8_t* cornerFlags, int cornerCount, float radius, float avoidanceHorizon, float speed, NavMeshQuery* query,
                       const QueryFilter* filter);
