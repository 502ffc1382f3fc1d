#pragma once
// The crowd's one shared path search, run a few iterations per update: a request holds
// start and end, the sliced search advances within an iteration budget, and the finished
// result waits to be collected for two more updates before it is dropped.

#include <cstdint>
#include <memory>

#include "Modules/AI/NavMesh/NavMeshQuery.h"

class CrowdPathQuery
{
public:
    static constexpr int kChunkSize = 32;

    // The search context; maxNodes nodes.
    void Create(const NavMesh* navMesh, int maxNodes);
    bool IsCreated() const { return m_Query != nullptr; }

    // 0 while a request is held; ids skip 0 when they wrap.
    uint32_t Request(NavMeshPolyRef startRef, NavMeshPolyRef endRef, const Vector3f& startPos, const Vector3f& endPos, const QueryFilter& filter);
    // Starts or continues the search with at most maxIterations iterations, or ages a
    // finished result that nobody collected.
    void Update(int maxIterations, int* iterationsUsed);
    // Releases the request and copies its path; the stamp is 0 when the search ran out of
    // nodes, so the path gets checked again.
    NavMeshStatus GetResult(uint32_t id, NavMeshPolyRef* refs, int* count, int maxCount, Vector3f* endPos, uint32_t* meshStamp);
    void Abandon()
    {
        m_RequestId = 0;
        m_Status = 0;
    }

    uint32_t GetRequestId() const { return m_RequestId; }
    NavMeshStatus GetStatus() const { return m_Status; }
    int GetPathCount() const { return m_PathCount; }
    void SetMeshStamp(uint32_t stamp) { m_MeshStamp = stamp; }

private:
    uint32_t m_RequestId = 0;
    Vector3f m_StartPos{0, 0, 0};
    Vector3f m_EndPos{0, 0, 0};
    NavMeshPolyRef m_StartRef = 0;
    NavMeshPolyRef m_EndRef = 0;
    dynamic_array<NavMeshPolyRef> m_Path{kMemAI};
    int m_PathCount = 0;
    NavMeshStatus m_Status = 0;
    int m_Age = 0;
    uint32_t m_MeshStamp = 0;
    QueryFilter m_Filter;
    uint32_t m_NextRequestId = 1;
    std::unique_ptr<NavMeshQuery> m_Query;
};
