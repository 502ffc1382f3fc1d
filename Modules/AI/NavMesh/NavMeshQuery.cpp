/*
 * Runs a sliced A* search over navigation polygons and off-mesh connections, then turns the result
 * into a list of references. One pool node per reference holds its cost, parent and open or closed
 * state; a hash table finds the node, and a binary heap yields the open node with the lowest
 * total. InitSlicedFindPath seeds both, UpdateSlicedFindPath pops nodes and offers their links to
 * ExpandLink, a Finalize call reverses the parent links, and GetPath copies the references out and
 * clears the search. These steps share m_Query and the pool, so a new Init discards an unfinished
 * search.
 */
#include "Modules/AI/NavMesh/NavMeshQuery.h"

#include <cmath>
#include <cstring>

#include "Runtime/Logging/DebugAssert.h"
#include "Runtime/Memory/MemoryManager.h"

namespace
{
// Ends a bucket chain. It is all one bits, so a byte-wise memset with 0xff fills an array with it.
constexpr uint16_t kNullNode = 0xffff;
constexpr int kTinyPoolNodes = 64;
constexpr int kTinyPoolHashSize = 32;

// The storage is raw and no constructor runs, so whatever is read must be written first: the pool
// fills its arrays in Init, and the heap writes a slot before it counts as occupied.
template<typename T>
T* AllocateOrNull(size_t count)
{
    return static_cast<T*>(AllocateLabeledWithOptions(count * sizeof(T), 16, kMemAI, 1, __FILE__, __LINE__));
}

// Multiplicative hashing: the product's top bits mix every bit of the reference, the tile
// index and salt as well as the polygon index, into the bucket.
uint32_t HashRef(NavMeshPolyRef ref, int shift)
{
    // With 32 buckets the shift is 59, which leaves the top 5 bits, a bucket from 0 to 31.
    return uint32_t((ref * 0x9e3779b97f4a7c15ull) >> shift);
}

// Rounds up to a valid hash size: 100 gives 128, while 64 stays 64. The constructor passes at most
// 0xfffe, which gives 65536, so the shift cannot overflow.
int SmallestPowerOfTwoAtLeast(int v)
{
    int p = 1;
    while (p < v)
        p <<= 1;
    return p;
}
}

// Node pool ---------------------------------------------------------------------------

NavMeshNodePool::~NavMeshNodePool()
{
    FreeLabeled(m_Nodes, kMemAI);
    FreeLabeled(m_First, kMemAI);
    FreeLabeled(m_Next, kMemAI);
}

bool NavMeshNodePool::Init(int maxNodes, int hashSize)
{
    // One bucket would shift the 64-bit product by 64.
    DebugAssert(hashSize >= 2 && (hashSize & (hashSize - 1)) == 0);
    m_MaxNodes = maxNodes;
    m_HashSize = hashSize;
    // One bit comes off the shift for each halving of the size: 32 takes five halvings to reach 1,
    // so the shift ends at 59.
    m_HashShift = 64;
    for (int size = hashSize; size > 1; size >>= 1)
        --m_HashShift;
    m_Nodes = AllocateOrNull<NavMeshNode>(size_t(maxNodes));
    m_Next = AllocateOrNull<uint16_t>(size_t(maxNodes));
    m_First = AllocateOrNull<uint16_t>(size_t(hashSize));
    // A partial allocation is undone completely, so that m_Nodes stays null. IsReady, FindNode and
    // GetNode test that one pointer and rely on the other two arrays existing with it.
    if (!m_Nodes || !m_Next || !m_First)
    {
        FreeLabeled(m_Nodes, kMemAI);
        FreeLabeled(m_Next, kMemAI);
        FreeLabeled(m_First, kMemAI);
        m_Nodes = nullptr;
        m_Next = m_First = nullptr;
        m_MaxNodes = 0;
        return false;
    }
    std::memset(m_Nodes, 0, sizeof(NavMeshNode) * size_t(maxNodes));
    std::memset(m_Next, 0xff, sizeof(uint16_t) * size_t(maxNodes));
    std::memset(m_First, 0xff, sizeof(uint16_t) * size_t(hashSize));
    return true;
}

// Resetting the bucket heads is enough to forget every node. Old entries in m_Nodes and m_Next can
// no longer be reached, and GetNode overwrites them as it hands the indices out again. Node
// pointers kept from before the call then refer to reused storage.
void NavMeshNodePool::Clear()
{
    if (m_First)
        std::memset(m_First, 0xff, sizeof(uint16_t) * size_t(m_HashSize));
    m_NodeCount = 0;
}

inline NavMeshNode* NavMeshNodePool::FindInBucket(uint32_t bucket, NavMeshPolyRef id)
{
    // Different references can share a bucket, so the full id is compared along the chain.
    for (uint16_t i = m_First[bucket]; i != kNullNode; i = m_Next[i])
        if (m_Nodes[i].id == id)
            return &m_Nodes[i];
    return nullptr;
}

NavMeshNode* NavMeshNodePool::FindNode(NavMeshPolyRef id)
{
    return m_Nodes ? FindInBucket(HashRef(id, m_HashShift), id) : nullptr;
}

// Finds the node for a reference or takes the next unused one; null means the pool is full or was
// never set up. The array does not grow, so returned pointers stay valid until the pool is
// cleared.
NavMeshNode* NavMeshNodePool::GetNode(NavMeshPolyRef id)
{
    if (!m_Nodes)
        return nullptr;
    const uint32_t bucket = HashRef(id, m_HashShift);
    if (NavMeshNode* node = FindInBucket(bucket, id))
        return node;
    if (m_NodeCount >= m_MaxNodes)
        return nullptr;
    const uint16_t index = uint16_t(m_NodeCount++);
    NavMeshNode& node = m_Nodes[index];
    node.cost = 0.0f;
    node.total = 0.0f;
    // Zero flags mark a node as new: neither open nor closed, and without a parent. pos, heuristic
    // and heapIndex keep old contents, so the caller must set them before reading them.
    node.flags = 0;
    node.id = id;
    // The new node goes to the front of its chain; its next link must take the old head before the
    // head is replaced.
    m_Next[index] = m_First[bucket];
    m_First[bucket] = index;
    return &node;
}

// Open list ---------------------------------------------------------------------------

NavMeshNodeQueue::~NavMeshNodeQueue()
{
    FreeLabeled(m_Heap, kMemAI);
}

bool NavMeshNodeQueue::Init(int capacity)
{
    m_Capacity = capacity;
    m_Heap = AllocateOrNull<Slot>(size_t(capacity) + 1);
    return m_Heap != nullptr;
}

// Shifts larger parents down into the gap and writes the node once at the end. The parent of slot
// 5 is slot (5 - 1) / 2 = 2. An equal parent stays where it is, and each moved node has its
// heapIndex updated so that Modify can still find it.
void NavMeshNodeQueue::BubbleUp(int index, NavMeshNode* node)
{
    const float total = node->total;
    while (index > 0)
    {
        const int parent = (index - 1) / 2;
        if (!(m_Heap[parent].total > total))
            break;
        m_Heap[index] = m_Heap[parent];
        m_Heap[index].node->heapIndex = uint32_t(index);
        index = parent;
    }
    m_Heap[index] = Slot{total, node};
    node->heapIndex = uint32_t(index);
}

// Moves the smaller child up (the left one of two equal children) until the node is below
// none of them, so that a node equal to its children stays under them: with totals ordered
// along the path this is where sifting all the way down and back up would leave it, for
// half the levels on average.
void NavMeshNodeQueue::TrickleDown(int index, NavMeshNode* node)
{
    const float total = node->total;
    int child = index * 2 + 1;
    while (child < m_Count)
    {
        if (child + 1 < m_Count && m_Heap[child + 1].total < m_Heap[child].total)
            ++child;
        if (m_Heap[child].total > total)
            break;
        m_Heap[index] = m_Heap[child];
        m_Heap[index].node->heapIndex = uint32_t(index);
        index = child;
        child = index * 2 + 1;
    }
    m_Heap[index] = Slot{total, node};
    node->heapIndex = uint32_t(index);
}

void NavMeshNodeQueue::Push(NavMeshNode* node)
{
    if (m_Count > m_Capacity)
        return;  // never reached: every node of the pool is pushed at most once while open
    ++m_Count;
    BubbleUp(m_Count - 1, node);
}

// The queue must not be empty. The last slot's node is taken out and sifted down from the root,
// which keeps the array dense. The popped node's heapIndex is stale from here on and means nothing
// until the node is pushed again.
NavMeshNode* NavMeshNodeQueue::Pop()
{
    NavMeshNode* result = m_Heap[0].node;
    --m_Count;
    if (m_Count > 0)
        TrickleDown(0, m_Heap[m_Count].node);
    return result;
}

void NavMeshNodeQueue::Modify(NavMeshNode* node)
{
    const uint32_t index = node->heapIndex;
    DebugAssert(index < uint32_t(m_Count) && m_Heap[index].node == node);
    // Sifting upwards is enough because a total only falls here. It also refreshes the copy of the
    // total in the slot, which would otherwise keep the old value.
    BubbleUp(int(index), node);
}

// Query ---------------------------------------------------------------------------------

NavMeshQuery::NavMeshQuery(const NavMesh* navMesh, int maxNodes) : m_NavMesh(navMesh)
{
    ClearQuery();
    if (!m_TinyNodePool.Init(kTinyPoolNodes, kTinyPoolHashSize))
    {
        m_InitStatus = kNavMeshFailure | kNavMeshOutOfMemory;
        return;
    }
    // Without a path search the init status stays successful; the node pool is simply not ready,
    // and InitSlicedFindPath turns requests down on that basis.
    if (maxNodes <= 0)
        return;
    // Node indices are 16 bits with 0xffff meaning none.
    if (maxNodes < 4 || maxNodes > 0xfffe)
    {
        m_InitStatus = kNavMeshFailure | kNavMeshInvalidParam;
        return;
    }
    // At least as many buckets as nodes keeps the average chain at one node or fewer.
    if (!m_NodePool.Init(maxNodes, SmallestPowerOfTwoAtLeast(maxNodes)) || !m_OpenList.Init(maxNodes))
        m_InitStatus = kNavMeshFailure | kNavMeshOutOfMemory;
}

void NavMeshQuery::ClearQuery()
{
    std::memset(&m_Query, 0, sizeof(m_Query));
}

// Cost per unit of distance for crossing a polygon or connection. A connection's own modifier wins
// unless it is exactly -1, which selects the cost of its area; a connection that cannot be found
// costs 1. The mask limits the area index to 0 to 31.
float NavMeshQuery::GetCost(NavMeshPolyRef ref, const QueryFilter* filter) const
{
    if (IsOffMeshRef(ref))
    {
        const OffMeshConnection* c = m_NavMesh->GetOffMeshConnection(ref);
        if (c == nullptr)
            return 1.0f;
        if (c->costModifier != -1.0f)
            return c->costModifier;
        return filter->areaCost[c->area & 31];
    }
    return filter->areaCost[m_NavMesh->GetPolyArea(ref) & 31];
}

NavMeshStatus NavMeshQuery::InitSlicedFindPath(NavMeshPolyRef startRef, NavMeshPolyRef endRef, const Vector3f& startPos, const Vector3f& endPos,
                                               const QueryFilter* filter)
{
    ClearQuery();
    // Set before the checks, so that an early return leaves a failed search which Update and
    // Finalize refuse to continue.
    m_Query.status = kNavMeshFailure;
    m_Query.startRef = startRef;
    m_Query.endRef = endRef;
    m_Query.startPos = startPos;
    m_Query.endPos = endPos;
    // Only the pointer is kept. The filter must outlive the search, since every Update reads it
    // again.
    m_Query.filter = filter;

    if (startRef == 0 || endRef == 0 || !m_NavMesh->IsValidPolyRef(startRef) || !m_NavMesh->IsValidPolyRef(endRef) || filter == nullptr)
        return kNavMeshFailure | kNavMeshInvalidParam;
    if (!filter->Passes(m_NavMesh->GetPolyFlags(startRef)))
        return kNavMeshFailure;
    // Start and end in one polygon needs no nodes at all, so this succeeds even without a node
    // pool. Finalize and GetPath recognise the case by comparing the two references.
    if (startRef == endRef)
    {
        m_Query.status = kNavMeshSuccess;
        return kNavMeshSuccess;
    }
    if (!m_NodePool.IsReady())
        return kNavMeshFailure | kNavMeshInvalidParam;

    m_NodePool.Clear();
    m_OpenList.Clear();
    Vector3f closest = startPos;
    ClosestPointOnPoly(startRef, endPos, &closest);
    // The estimate is scaled slightly below the straight distance: 100 units give 99.9.
    const float h = Magnitude(endPos - closest) * 0.999f;
    // The pool was just cleared and a ready one holds at least 4 nodes, so this cannot be null.
    NavMeshNode* start = m_NodePool.GetNode(startRef);
    start->pos = startPos;
    start->cost = 0.0f;
    start->total = h;
    start->flags = kNodeOpen;
    m_OpenList.Push(start);
    m_Query.status = kNavMeshInProgress;
    // The start is the first candidate for a partial path, so a search that gets no closer to the
    // end still has a node to finish from.
    m_Query.lastBestNode = start;
    m_Query.lastBestNodeCost = h;
    return kNavMeshInProgress;
}

namespace
{
// The point of a polygon's outline nearest to pos (pos itself inside), as
// ClosestPointOnPolyBoundary finds it for a polygon reference.
Vector3f ClosestPointOnOutline(const NavMeshTile* tile, const NavMeshPoly* poly, const Vector3f& pos)
{
    // The vertices are in the tile's frame, so the position goes into that frame for the 2D test
    // and the result comes back to world space.
    const NavMeshTransform transform = tile->GetTransform();
    Vector3f verts[kNavMeshVertsPerPoly];
    for (int i = 0; i < poly->vertCount; ++i)
        verts[i] = tile->verts[poly->verts[i]];
    Vector3f point;
    ClosestPointOnPolyBoundary2D(transform.ToLocal(pos), verts, poly->vertCount, &point);
    return transform.ToWorld(point);
}
}

[[gnu::always_inline]] inline void NavMeshQuery::ExpandLink(NavMeshNode* best, const NavMeshTile* bestTile, const NavMeshPoly* bestPoly, float bestCost, const NavMeshLink& link)
{
    const QueryFilter* filter = m_Query.filter;
    const NavMeshPolyRef target = link.ref;
    // A polygon target is resolved once for its flags, area and outline; a connection goes
    // through the general lookups.
    const NavMeshTile* targetTile = nullptr;
    const NavMeshPoly* targetPoly = nullptr;
    // A polygon that cannot be resolved keeps flags of 0, which no filter passes, so a link to it
    // is skipped.
    uint32_t flags = 0;
    if (IsOffMeshRef(target))
        flags = m_NavMesh->GetPolyFlags(target);
    else if (m_NavMesh->FindPolygon(target, &targetTile, &targetPoly))
        flags = targetPoly->flags;
    if (!filter->Passes(flags))
        return;
    NavMeshNode* node = m_NodePool.GetNode(target);
    if (node == nullptr)
    {
        // The search goes on with the nodes it already has. The bit is merged into the status so
        // that the caller can learn the result may be incomplete.
        m_Query.status |= kNavMeshOutOfNodes;
        return;
    }
    // Must be read before the flags change below. The entry point and the estimate are worked out
    // on the first visit and reused afterwards, even when a cheaper parent is found.
    const bool reached = (node->flags & (kNodeOpen | kNodeClosed)) != 0;
    if (!reached)
    {
        // Between two polygons the portal is the link's own edge: the first link of best to
        // the target, since a later one finds the node reached.
        Vector3f left, right;
        if (bestPoly != nullptr && targetPoly != nullptr)
            NavMeshPolygonPortal(bestTile, bestPoly, link, &left, &right);
        else if (NavMeshStatusFailed(GetPortalPoints(best->id, target, &left, &right)))
            return;
        const Vector3f d = right - left;
        const float lengthSqr = SqrMagnitude(d);
        // A portal shorter than about 0.01 is treated as a point, which avoids dividing by a
        // length near zero.
        if (lengthSqr > 1e-4f)
        {
            // Projects best's position onto the portal and keeps the result off its ends. On a
            // portal from x = 0 to x = 10, a position at x = 12 gives t = 1.2, clamped to 0.95, so
            // the entry point is x = 9.5.
            float t = Dot(best->pos - left, d) / lengthSqr;
            t = t < 0.05f ? 0.05f : (t > 0.95f ? 0.95f : t);
            node->pos = left + d * t;
        }
        else
            node->pos = left;
    }

    // The distance between the two entry points lies in best, so best's area cost applies: a cost
    // of 5 so far plus 4 units at area cost 2 makes 13.
    float cost = best->cost + Magnitude(node->pos - best->pos) * bestCost;
    float heuristic = 0.0f;
    // Reaching the end polygon adds the last leg to the end position at that polygon's own cost.
    // The estimate stays 0, so the total is the cost of the whole path.
    if (target == m_Query.endRef)
        cost += Magnitude(m_Query.endPos - node->pos) * (targetPoly ? filter->areaCost[targetPoly->area & 31] : GetCost(target, filter));
    else if (reached && target != m_Query.startRef)
        heuristic = node->heuristic;
    else
    {
        // The start node's estimate was taken from its surface point, not its outline.
        Vector3f closest;
        if (targetPoly != nullptr)
            closest = ClosestPointOnOutline(targetTile, targetPoly, m_Query.endPos);
        else if (NavMeshStatusFailed(ClosestPointOnPolyBoundary(target, m_Query.endPos, &closest)))
            return;
        heuristic = Magnitude(m_Query.endPos - closest) * 0.999f;
        node->heuristic = heuristic;
    }
    // Remembers the node estimated closest to the end, whatever its cost so far.
    // FinalizeSlicedFindPath builds the path from it when the end is never reached.
    if (heuristic < m_Query.lastBestNodeCost)
    {
        m_Query.lastBestNodeCost = heuristic;
        m_Query.lastBestNode = node;
    }
    const float total = cost + heuristic;
    // A route that is no cheaper changes nothing. Rejecting equal totals also avoids pointless
    // requeueing, and it guarantees that Modify below sees a total that fell.
    if ((node->flags & kNodeOpen) && total >= node->total)
        return;
    if ((node->flags & kNodeClosed) && total >= node->total)
        return;

    const bool wasOpen = (node->flags & kNodeOpen) != 0;
    node->id = target;
    // Replaces the parent and drops the closed mark, so a closed node reached more cheaply is
    // opened again. The open bit survives, matching wasOpen.
    node->flags = (node->flags & ~(kNodeParentMask | kNodeClosed)) | m_NodePool.GetNodeIndex(best);
    node->cost = cost;
    node->total = total;
    if (wasOpen)
        m_OpenList.Modify(node);
    else
    {
        node->flags |= kNodeOpen;
        m_OpenList.Push(node);
    }
}

// Flattened: the pool's lookup, the pop's sifting, the portal and the outline's closest
// point are inlined into the loop that calls them for every link.
[[gnu::flatten]] NavMeshStatus NavMeshQuery::UpdateSlicedFindPath(int maxIter, int* doneIters)
{
    // A finished or failed search does no more work, so calling again is harmless and returns the
    // same status.
    if (!NavMeshStatusInProgress(m_Query.status))
    {
        if (doneIters)
            *doneIters = 0;
        return m_Query.status;
    }
    // The mesh can change between slices, so references accepted by Init are checked again.
    if (!m_NavMesh->IsValidPolyRef(m_Query.startRef) || !m_NavMesh->IsValidPolyRef(m_Query.endRef))
    {
        m_Query.status = kNavMeshFailure;
        if (doneIters)
            *doneIters = 0;
        return kNavMeshFailure;
    }
    int iterations = 0;
    while (iterations < maxIter && !m_OpenList.Empty())
    {
        NavMeshNode* best = m_OpenList.Pop();
        best->flags = (best->flags & ~kNodeOpen) | kNodeClosed;
        ++iterations;
        // The search ends when the end polygon is popped, not when it is first reached, because a
        // cheaper route to it could still turn up while other open nodes have lower totals.
        if (best->id == m_Query.endRef)
        {
            m_Query.lastBestNode = best;
            m_Query.status = (m_Query.status & kNavMeshStatusDetailMask) | kNavMeshSuccess;
            if (doneIters)
                *doneIters = iterations;
            return m_Query.status;
        }
        NavMeshNode* parent = m_NodePool.GetNodeAtIndex(best->flags & kNodeParentMask);
        // A polygon is resolved once for its validity, cost and links.
        const NavMeshTile* bestTile = nullptr;
        const NavMeshPoly* bestPoly = nullptr;
        // For a connection the tile and polygon stay null, which tells ExpandLink to use the
        // general portal lookup.
        const bool bestIsPolygon = m_NavMesh->FindPolygon(best->id, &bestTile, &bestPoly);
        if ((!bestIsPolygon && !m_NavMesh->IsValidPolyRef(best->id)) || (parent && !m_NavMesh->IsValidPolyRef(parent->id)))
        {
            m_Query.status = kNavMeshFailure;
            if (doneIters)
                *doneIters = iterations;
            return kNavMeshFailure;
        }
        // The start node has no parent and gets 0 here. Links back to the parent are skipped
        // below, since returning at once cannot shorten a path.
        const NavMeshPolyRef parentRef = parent ? parent->id : 0;
        float bestCost;
        const NavMeshLink* link;
        if (!bestIsPolygon)
        {
            bestCost = GetCost(best->id, m_Query.filter);
            link = m_NavMesh->GetFirstLink(best->id);
        }
        else
        {
            bestCost = m_Query.filter->areaCost[bestPoly->area & 31];
            link = m_NavMesh->GetLink(bestTile->firstLink[DecodePolyIndex(best->id)]);
        }
        for (; link; link = m_NavMesh->GetLink(link->next))
            if (link->ref != 0 && link->ref != parentRef)
                ExpandLink(best, bestTile, bestPoly, bestCost, *link);
    }
    // An empty list means everything reachable has been explored, which counts as success even if
    // the end was not found; FinalizeSlicedFindPath then marks the result as partial. If only
    // maxIter ran out, the search stays in progress for the next call.
    if (m_OpenList.Empty())
        m_Query.status = (m_Query.status & kNavMeshStatusDetailMask) | kNavMeshSuccess;
    if (doneIters)
        *doneIters = iterations;
    return m_Query.status;
}

// Turns the parent links round in place, so that they lead from the start to last. For A, B, C
// with C last, C gets no parent, B points to C and A points to B; the head is A and the count is
// 3. The links no longer describe the search afterwards, so a search is finalized once.
int NavMeshQuery::ReversePath(NavMeshNode* last)
{
    uint32_t previous = 0;
    NavMeshNode* node = last;
    NavMeshNode* head = last;
    int count = 0;
    // A chain is never longer than the pool; the bound keeps costs below zero, which can
    // close a loop of parents, from walking for ever.
    while (node && count < m_NodePool.GetNodeCount())
    {
        // The old parent must be read before the next line overwrites it.
        NavMeshNode* next = m_NodePool.GetNodeAtIndex(node->flags & kNodeParentMask);
        node->flags = (node->flags & ~kNodeParentMask) | previous;
        previous = m_NodePool.GetNodeIndex(node);
        head = node;
        node = next;
        ++count;
    }
    m_Query.pathHead = head;
    return count;
}

// Builds the path to the end, or to the node closest to it when the end was not reached. A search
// still in progress is accepted too and gives the best path so far.
NavMeshStatus NavMeshQuery::FinalizeSlicedFindPath(int* pathCount)
{
    *pathCount = 0;
    if (NavMeshStatusFailed(m_Query.status))
    {
        ClearQuery();
        return kNavMeshFailure;
    }
    // No nodes were created for this case, so there is no chain to reverse; GetPath writes the
    // single reference itself.
    if (m_Query.startRef == m_Query.endRef)
    {
        *pathCount = 1;
        return (m_Query.status & kNavMeshStatusDetailMask) | kNavMeshSuccess;
    }
    if (m_Query.lastBestNode == nullptr)
    {
        ClearQuery();
        return kNavMeshFailure;
    }
    if (m_Query.lastBestNode->id != m_Query.endRef)
        m_Query.status |= kNavMeshPartialResult;
    *pathCount = ReversePath(m_Query.lastBestNode);
    m_Query.status = (m_Query.status & kNavMeshStatusDetailMask) | kNavMeshSuccess;
    return m_Query.status;
}

NavMeshStatus NavMeshQuery::FinalizeSlicedFindPathPartial(const NavMeshPolyRef* existing, int existingCount, int* pathCount)
{
    *pathCount = 0;
    if (existingCount <= 0)
        return kNavMeshFailure;
    if (NavMeshStatusFailed(m_Query.status))
    {
        ClearQuery();
        return kNavMeshFailure;
    }
    if (m_Query.startRef == m_Query.endRef)
    {
        *pathCount = 1;
        return (m_Query.status & kNavMeshStatusDetailMask) | kNavMeshSuccess;
    }
    // Searches the existing path from its far end, so the result leads to the furthest of its
    // polygons that has a node in this search. For a path A, B, C, D where the search reached only
    // A and B, the new path ends at B. If none is found the search state is left as it was.
    for (int i = existingCount - 1; i >= 0; --i)
    {
        if (NavMeshNode* node = m_NodePool.FindNode(existing[i]))
        {
            *pathCount = ReversePath(node);
            m_Query.status = (m_Query.status & kNavMeshStatusDetailMask) | kNavMeshSuccess;
            return m_Query.status;
        }
    }
    return kNavMeshFailure;
}

NavMeshStatus NavMeshQuery::GetPath(NavMeshPolyRef* path, int* pathCount, int maxPath)
{
    *pathCount = 0;
    if (NavMeshStatusFailed(m_Query.status))
    {
        ClearQuery();
        return kNavMeshFailure;
    }
    // Copied because ClearQuery wipes m_Query before the return value is built.
    NavMeshStatus status = m_Query.status;
    int count = 0;
    // A cleared query has both references at 0. The second test keeps it from passing as a
    // one-polygon path, and it fails on the missing path head instead.
    if (m_Query.startRef == m_Query.endRef && m_Query.startRef != 0)
    {
        if (maxPath > 0)
            path[count++] = m_Query.startRef;
        else
            status |= kNavMeshBufferTooSmall;
    }
    else
    {
        if (m_Query.pathHead == nullptr)
            return kNavMeshFailure;
        // Buffer too small is reported only when references are left out: an exact fit
        // is a whole path.
        for (NavMeshNode* node = m_Query.pathHead; node; node = m_NodePool.GetNodeAtIndex(node->flags & kNodeParentMask))
        {
            // When the buffer is too small the path keeps its beginning: five nodes with room for
            // three give the first three references from the start.
            if (count >= maxPath)
            {
                status |= kNavMeshBufferTooSmall;
                break;
            }
            path[count++] = node->id;
        }
    }
    ClearQuery();
    *pathCount = count;
    return (status & kNavMeshStatusDetailMask) | kNavMeshSuccess;
}
