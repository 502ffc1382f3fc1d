#pragma once
// Path and position questions on one navigation mesh. Each thread that plans paths owns
// its own query object: it carries the state of one sliced path search and its node
// pools, and allocates nothing after construction.

#include <cstdint>

#include "Modules/AI/NavMesh/NavMesh.h"

// Area costs, the flags a polygon must share to be passable and the agent type whose
// surfaces the box queries search (-1 all).
struct QueryFilter
{
    float areaCost[kNavMeshAreaCount];
    uint32_t includeFlags = 0xffffffffu;
    int32_t agentTypeID = -1;

    QueryFilter()
    {
        for (float& cost : areaCost)
            cost = 1.0f;
    }
    bool Passes(uint32_t flags) const { return (flags & includeFlags) != 0; }
};

enum : uint32_t
{
    kNodeParentMask = 0x3fffffffu,  // index + 1 of the parent node, 0 for none
    kNodeOpen = 0x40000000u,
    kNodeClosed = 0x80000000u,
};

struct NavMeshNode
{
    Vector3f pos;  // where the path enters the polygon
    float cost;
    float total;
    uint32_t flags;
    NavMeshPolyRef id;
    // The path search's estimate from the polygon to the end, taken when the node was
    // first reached and reused when it is reached again.
    float heuristic;
    uint32_t heapIndex;  // the node's slot in the open list while it is open
};

class NavMeshNodePool
{
public:
    NavMeshNodePool() = default;
    ~NavMeshNodePool();
    NavMeshNodePool(const NavMeshNodePool&) = delete;
    NavMeshNodePool& operator=(const NavMeshNodePool&) = delete;

    // False when an allocation failed.
    bool Init(int maxNodes, int hashSize);
    void Clear();
    NavMeshNode* GetNode(NavMeshPolyRef id);
    NavMeshNode* FindNode(NavMeshPolyRef id);
    uint32_t GetNodeIndex(const NavMeshNode* node) const { return node ? uint32_t(node - m_Nodes) + 1 : 0; }
    NavMeshNode* GetNodeAtIndex(uint32_t index) { return index ? &m_Nodes[index - 1] : nullptr; }
    int GetNodeCount() const { return m_NodeCount; }
    int GetMaxNodes() const { return m_MaxNodes; }
    bool IsReady() const { return m_Nodes != nullptr; }

private:
    NavMeshNode* FindInBucket(uint32_t bucket, NavMeshPolyRef id);

    int m_MaxNodes = 0;
    int m_HashSize = 0;  // a power of two, at least 2
    int m_HashShift = 64;  // 64 less the bits of a bucket index
    int m_NodeCount = 0;
    NavMeshNode* m_Nodes = nullptr;
    uint16_t* m_First = nullptr;
    uint16_t* m_Next = nullptr;
};

// Binary min-heap of nodes on their total cost. Each slot holds its node's total beside the
// node, so that sifting compares neighbouring slots without visiting the nodes, and each
// node keeps its slot, so that a node whose total fell is found without a search.
class NavMeshNodeQueue
{
public:
    NavMeshNodeQueue() = default;
    ~NavMeshNodeQueue();
    NavMeshNodeQueue(const NavMeshNodeQueue&) = delete;
    NavMeshNodeQueue& operator=(const NavMeshNodeQueue&) = delete;

    bool Init(int capacity);
    void Clear() { m_Count = 0; }
    bool Empty() const { return m_Count == 0; }
    int Size() const { return m_Count; }
    NavMeshNode* Top() const { return m_Heap[0].node; }
    NavMeshNode* At(int i) const { return m_Heap[i].node; }
    void Push(NavMeshNode* node);
    NavMeshNode* Pop();
    // The node is in the queue and its total is no higher than when it was placed.
    void Modify(NavMeshNode* node);

private:
    struct Slot
    {
        float total;
        NavMeshNode* node;
    };
    void BubbleUp(int index, NavMeshNode* node);
    void TrickleDown(int index, NavMeshNode* node);

    Slot* m_Heap = nullptr;
    int m_Capacity = 0;
    int m_Count = 0;
};

struct NavMeshRaycastHit
{
    float t;
    Vector3f hitNormal;
    float pathCost;
    NavMeshPolyRef lastRef;  // the last polygon the ray was in
    NavMeshPolyRef nextRef;  // the polygon beyond the stopping edge, 0 at a wall
};

// Straight path point flags.
enum : uint8_t
{
    kStraightPathStart = 1,
    kStraightPathEnd = 2,
    kStraightPathOffMeshConnection = 4,
};

class NavMeshQuery
{
public:
    // maxNodes 0 leaves the path search unavailable; otherwise at least 4.
    NavMeshQuery(const NavMesh* navMesh, int maxNodes);
    NavMeshQuery(const NavMeshQuery&) = delete;
    NavMeshQuery& operator=(const NavMeshQuery&) = delete;

    const NavMesh* GetNavMesh() const { return m_NavMesh; }
    const QueryFilter& GetDefaultFilter() const { return m_DefaultFilter; }
    NavMeshStatus GetInitStatus() const { return m_InitStatus; }
    float GetCost(NavMeshPolyRef ref, const QueryFilter* filter) const;

    // Sliced path search: Init, Update until the status leaves in progress, one of the
    // Finalize operations, then GetPath, which clears the search.
    NavMeshStatus InitSlicedFindPath(NavMeshPolyRef startRef, NavMeshPolyRef endRef, const Vector3f& startPos, const Vector3f& endPos,
                                     const QueryFilter* filter);
    NavMeshStatus UpdateSlicedFindPath(int maxIter, int* doneIters);
    NavMeshStatus FinalizeSlicedFindPath(int* pathCount);
    NavMeshStatus FinalizeSlicedFindPathPartial(const NavMeshPolyRef* existing, int existingCount, int* pathCount);
    NavMeshStatus GetPath(NavMeshPolyRef* path, int* pathCount, int maxPath);
    NavMeshStatus GetSearchStatus() const { return m_Query.status; }

    NavMeshStatus FindStraightPath(const Vector3f& startPos, const Vector3f& endPos, const NavMeshPolyRef* path, int pathSize,
                                   Vector3f* straightPath, uint8_t* straightPathFlags, NavMeshPolyRef* straightPathRefs,
                                   int* straightPathCount, int maxStraightPath) const;

    // Point queries.
    NavMeshStatus GetPortalPoints(NavMeshPolyRef from, NavMeshPolyRef to, Vector3f* left, Vector3f* right) const;
    NavMeshStatus ClosestPointOnPoly(NavMeshPolyRef ref, const Vector3f& pos, Vector3f* closest) const;
    NavMeshStatus ClosestPointOnPolyBoundary(NavMeshPolyRef ref, const Vector3f& pos, Vector3f* closest) const;
    // pos in the tile's frame for a polygon.
    NavMeshStatus GetPolyHeight(NavMeshPolyRef ref, const Vector3f& pos, float* height) const;
    NavMeshStatus ProjectToPoly(NavMeshPolyRef ref, const Vector3f& pos, Vector3f* projected) const;
    NavMeshStatus GetUpAxis(NavMeshPolyRef ref, Vector3f* up) const;
    void FindNearestPoly(const Vector3f& center, const Vector3f& extents, const QueryFilter* filter, NavMeshPolyRef* nearestRef,
                         Vector3f* nearestPt) const;

    // Local queries.
    NavMeshStatus MoveAlongSurface(NavMeshPolyRef startRef, const Vector3f& startPos, const Vector3f& endPos, const QueryFilter* filter,
                                   Vector3f* resultPos, NavMeshPolyRef* visited, int* visitedCount, int maxVisited);
    NavMeshStatus Raycast(NavMeshPolyRef startRef, const Vector3f& startPos, const Vector3f& endPos, const QueryFilter* filter,
                          NavMeshRaycastHit* hit, NavMeshPolyRef* path, int* pathCount, int maxPath) const;
    NavMeshStatus FindLocalNeighbourhood(NavMeshPolyRef startRef, const Vector3f& centerPos, float radius, const QueryFilter* filter,
                                         NavMeshPolyRef* resultRef, NavMeshPolyRef* resultParent, int* resultCount, int maxResult);
    NavMeshStatus GetPolyWallSegments(NavMeshPolyRef ref, const QueryFilter* filter, Vector3f* segmentVerts, NavMeshPolyRef* segmentRefs,
                                      int* segmentCount, int maxSegments) const;

    // Test support: the open list of the search.
    const NavMeshNodeQueue& GetOpenListForTests() const { return m_OpenList; }

private:
    struct SlicedQuery
    {
        NavMeshStatus status;
        NavMeshNode* lastBestNode;
        NavMeshNode* pathHead;
        float lastBestNodeCost;
        NavMeshPolyRef startRef;
        NavMeshPolyRef endRef;
        Vector3f startPos;
        Vector3f endPos;
        const QueryFilter* filter;
    };
    void ClearQuery();
    int ReversePath(NavMeshNode* last);
    // The neighbour across the link of best (whose tile and polygon are null for a
    // connection, and whose area cost is bestCost) offered to the open list; the link
    // leads somewhere other than best's parent.
    void ExpandLink(NavMeshNode* best, const NavMeshTile* bestTile, const NavMeshPoly* bestPoly, float bestCost, const NavMeshLink& link);

    const NavMesh* m_NavMesh;
    SlicedQuery m_Query;
    QueryFilter m_DefaultFilter;
    NavMeshStatus m_InitStatus = kNavMeshSuccess;
    NavMeshNodePool m_TinyNodePool;
    NavMeshNodePool m_NodePool;
    NavMeshNodeQueue m_OpenList;
};

// Closest point of a polygon outline to p in 2D, in the tile's frame; the flag is true
// when p lies inside (the point is p) or on the outline.
bool ClosestPointOnPolyBoundary2D(const Vector3f& p, const Vector3f* verts, int nverts, Vector3f* closest);
// The part of a polygon's edge that its link to a neighbouring polygon covers, in world
// space: the portal between the two.
void NavMeshPolygonPortal(const NavMeshTile* tile, const NavMeshPoly* poly, const NavMeshLink& link, Vector3f* left, Vector3f* right);
// The height of the polygon's detail surface under p (tile frame).
float NavMeshDetailHeight(const NavMeshTile* tile, const NavMeshPoly* poly, const Vector3f& p);
