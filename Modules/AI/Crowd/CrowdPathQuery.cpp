/*
 * Holds one path request at a time and moves it from waiting through searching to finished, with
 * m_Status as the state: 0 means not started. Request fills the inputs, repeated calls of Update
 * run the search, and GetResult hands the path over and frees the place for the next request. A
 * finished result that is not collected ages in Update until it is dropped.
 */
#include "Modules/AI/Crowd/CrowdPathQuery.h"

#include <algorithm>

#include "Modules/AI/NavMesh/NavMesh.h"

void CrowdPathQuery::Create(const NavMesh* navMesh, int maxNodes)
{
    m_Query = std::make_unique<NavMeshQuery>(navMesh, maxNodes);
    // A request still held belonged to the search context just replaced.
    Abandon();
}

uint32_t CrowdPathQuery::Request(NavMeshPolyRef startRef, NavMeshPolyRef endRef, const Vector3f& startPos, const Vector3f& endPos,
                                 const QueryFilter& filter)
{
    if (m_RequestId != 0)
        return 0;
    // Id 0 means that no request is held, so the counter steps over it when it wraps.
    m_RequestId = m_NextRequestId++;
    if (m_NextRequestId == 0)
        m_NextRequestId = 1;
    m_StartRef = startRef;
    m_EndRef = endRef;
    m_StartPos = startPos;
    m_EndPos = endPos;
    m_Filter = filter;
    m_Status = 0;
    m_PathCount = 0;
    m_Age = 0;
    return m_RequestId;
}

void CrowdPathQuery::Update(int maxIterations, int* iterationsUsed)
{
    *iterationsUsed = 0;
    if (m_RequestId == 0)
        return;
    if (m_Status & (kNavMeshSuccess | kNavMeshFailure))
    {
        // Finished but not collected: dropped on the third update.
        if (m_Age > 1)
            Abandon();
        else
            ++m_Age;
        return;
    }
    // Fails the request when Create has not been called; it then ages like any finished one.
    if (!m_Query)
    {
        m_Status = kNavMeshFailure;
        return;
    }
    if (m_Status == 0)
    {
        // The filter passed is the member copy, so the caller's own need not outlive Request.
        m_Status = m_Query->InitSlicedFindPath(m_StartRef, m_EndRef, m_StartPos, m_EndPos, &m_Filter);
        m_MeshStamp = m_Query->GetNavMesh() ? uint32_t(m_Query->GetNavMesh()->GetOffMeshVersion()) : 0;
    }
    // Starting, searching and finalizing can all happen in one call if the budget is enough.
    if (m_Status & kNavMeshInProgress)
        m_Status = m_Query->UpdateSlicedFindPath(maxIterations, iterationsUsed);
    if (m_Status & kNavMeshSuccess)
    {
        int count = 0;
        const NavMeshStatus finalized = m_Query->FinalizeSlicedFindPath(&count);
        if (NavMeshStatusFailed(finalized))
        {
            m_Status = finalized;
            return;
        }
        // Rounded up to whole chunks of 32, so 33 polygons make room for 64. The buffer only
        // grows, which spares most later paths a new allocation.
        const size_t capacity = size_t((count + kChunkSize - 1) / kChunkSize * kChunkSize);
        if (m_Path.size() < capacity)
            m_Path.resize_uninitialized(capacity);
        m_PathCount = 0;
        const NavMeshStatus copied = m_Query->GetPath(m_Path.data(), &m_PathCount, int(m_Path.size()));
        // The search's detail bits (partial, out of nodes) survive the copy.
        m_Status = (finalized & kNavMeshStatusDetailMask) | (copied & ~kNavMeshStatusDetailMask);
    }
}

NavMeshStatus CrowdPathQuery::GetResult(uint32_t id, NavMeshPolyRef* refs, int* count, int maxCount, Vector3f* endPos, uint32_t* meshStamp)
{
    if (id != m_RequestId || id == 0)
        return kNavMeshFailure;
    // Read before Abandon clears it. The path, its count and the end position survive Abandon, so
    // they can still be copied below.
    const NavMeshStatus status = m_Status;
    Abandon();
    // A path longer than the caller's buffer keeps its beginning.
    const int n = std::min(m_PathCount, maxCount);
    std::copy(m_Path.begin(), m_Path.begin() + n, refs);
    *count = n;
    *endPos = m_EndPos;
    *meshStamp = (status & kNavMeshOutOfNodes) ? 0 : m_MeshStamp;
    return kNavMeshSuccess;
}
