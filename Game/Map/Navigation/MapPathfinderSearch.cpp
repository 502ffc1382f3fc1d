// The graph side of the avatar: nearest nodes and points, routes, reachability and the
// neighbour in a direction.

#include <cmath>
#include <limits>

#include "Game/Core/Services/ObjectPool.h"
#include "Game/Map/Navigation/DestinationMarker.h"
#include "Game/Map/Navigation/MapPathfinder.h"
#include "ScriptApi/CoreModule/Debug.h"
#include "ScriptApi/CoreModule/GameObject.h"
#include "ScriptApi/CoreModule/Transform.h"

namespace Game::Map
{
using ScriptRuntime::Ref;
using NuvroEngine::Vector3;

namespace
{
// Answers graph questions for the avatar by running searches that keep their scratch values on the
// nodes themselves. A route search spreads distances out from the current node, traces back from
// the target, fills Route and then hands over to the walking code. Since PathDistance, Visited and
// SearchPrevious are shared by the searches, each must find distances at infinity and marks
// cleared, and must restore them before it returns. Taps build on this: a point is snapped to an
// edge, may become a temporary node in the graph, and is then routed to like other nodes.
constexpr float kInfinity = std::numeric_limits<float>::infinity();

// The next node of a scan for the nearest unvisited accessible node, or null. The start
// node (distance 0) is taken at once; among equal distances the first in list order wins.
MapNode* SelectNearestUnvisited(MapPathfinder::NodeList& nodes, int32_t count)
{
    MapNode* selected = nullptr;
    float best = kInfinity;
    // The caller's count keeps nodes added after the search began out of the scan, while the
    // second bound guards against a list that has become shorter.
    for (int32_t i = 0; i < count && i < nodes.Count(); ++i)
    {
        MapNode* node = nodes[i].Get();
        // The negated comparison drops nodes still at infinity, which the search has not reached,
        // and would also drop a distance that is not a number.
        if (node == nullptr || !(node->PathDistance < best) || node->Visited || !node->IsAccessible)
            continue;
        selected = node;
        best = node->PathDistance;
        // With no negative edge lengths nothing can beat 0, so the rest of the list need not be
        // scanned.
        if (best == 0.0f)
            break;
    }
    return selected;
}

// Whether each node of the walk (start first) lists the next one as a neighbour.
bool FollowsEdges(const std::vector<MapNode*>& walk)
{
    // Writing i + 1 < size rather than i < size - 1 keeps an empty walk from wrapping the unsigned
    // size. Walks of no nodes or one node count as following edges.
    for (size_t i = 0; i + 1 < walk.size(); ++i)
        if (walk[i]->IndexOfNeighbour(Ref<MapNode>(walk[i + 1])) < 0)
            return false;
    return true;
}
} // namespace

// Puts each listed node back to the state the next search relies on. A distance left behind would
// look like an earlier, shorter way and block the improvement that links the node into the new
// route.
void MapPathfinder::ResetSearch()
{
    if (Nodes == nullptr)
        return;
    for (int32_t i = 0; i < Nodes->Count(); ++i)
    {
        MapNode* node = (*Nodes)[i].Get();
        if (node == nullptr)
            continue;
        node->PathDistance = kInfinity;
        node->Visited = false;
        node->SearchPrevious = nullptr;
    }
}

// Stops the present walk, searches, and starts the first step only when a route was built. It
// returns false for the node the avatar stands on, because no path improves on that node's
// distance of 0.
bool MapPathfinder::FindPath(NodeRef target)
{
    StopMoving(false, false);
    if (CurrentNode == nullptr)
        return false;
    if (!SearchRoute(target))
    {
        PlayIdleAnimation();
        return false;
    }
    // The flag is set before the first step starts, so the walking code already sees a route being
    // followed.
    FollowingRoute = true;
    MoveToNextStep();
    return true;
}

// Spreads distances from the current node, settling the nearest unvisited node each round, until
// the target's distance improves or no node is left. Only a successful search touches Route; a
// failed one leaves it as it was. The start must be in Nodes and accessible, or the first scan
// finds nothing.
bool MapPathfinder::SearchRoute(const NodeRef& target)
{
    if (CurrentNode == nullptr)
        return false;
    NodeRef start = CurrentNode;
    start->PathDistance = 0.0f;
    const int32_t count = Nodes->Count();
    bool reached = false;
    while (!reached)
    {
        MapNode* selected = SelectNearestUnvisited(*Nodes, count);
        if (selected == nullptr)
            break;
        selected->Visited = true;
        for (int32_t i = 0; i < selected->Neighbours->Count(); ++i)
        {
            MapNode* neighbour = (*selected->Neighbours)[i].Get();
            // Distances are matched to neighbours by index, so a neighbour without an entry in the
            // distance list is skipped.
            if (neighbour == nullptr || i >= selected->NeighbourDistances->Count())
                continue;
            const float distance = selected->PathDistance + (*selected->NeighbourDistances)[i];
            // Closed nodes never receive a distance here, so a route neither passes through them
            // nor ends on one.
            if (distance < neighbour->PathDistance && neighbour->IsAccessible)
            {
                neighbour->PathDistance = distance;
                neighbour->SearchPrevious = selected;
                // The search ends at the first improvement of the target's distance.
                if (neighbour == target.Get())
                {
                    reached = true;
                    break;
                }
            }
        }
    }
    if (reached)
        BuildRoute(start, target);
    // This has to follow BuildRoute, which reads the distances and the SearchPrevious chain that
    // the reset wipes.
    ResetSearch();
    return reached;
}

// Turns the search's distances into steps, leaving out the start because the avatar is already
// there. In a graph where Start lists Hub and Lure, Hub lists Goal, and Goal lists only Lure, the
// back-trace goes Goal, Lure and ends there. The SearchPrevious chain then gives Hub, Goal.
void MapPathfinder::BuildRoute(const NodeRef& start, const NodeRef& target)
{
    // The marks left by the search are cleared because the back-trace uses the same flag to avoid
    // entering a node twice, which also guarantees that it ends.
    for (int32_t i = 0; i < Nodes->Count(); ++i)
        if ((*Nodes)[i] != nullptr)
            (*Nodes)[i]->Visited = false;
    // Back from the target through the neighbour with the smallest distance.
    std::vector<MapNode*>& back = m_SearchBack;
    back.assign(1, target.Get());
    target->Visited = true;
    bool atStart = false;
    while (!atStart)
    {
        MapNode* last = back.back();
        MapNode* next = nullptr;
        float best = kInfinity;
        for (int32_t i = 0; i < last->Neighbours->Count(); ++i)
        {
            MapNode* neighbour = (*last->Neighbours)[i].Get();
            if (neighbour != nullptr && !neighbour->Visited && neighbour->PathDistance < best)
            {
                next = neighbour;
                best = neighbour->PathDistance;
            }
        }
        if (next == nullptr)
            break;
        next->Visited = true;
        back.push_back(next);
        atStart = next == start.Get();
    }
    std::vector<MapNode*>& walk = m_SearchWalk;
    walk.assign(back.rbegin(), back.rend());
    // A back-trace that dead-ends or steps against an edge's direction would send the
    // avatar across the map: the chain that relaxed the nodes is a route of real edges.
    if (!atStart || !FollowsEdges(walk))
    {
        walk.clear();
        // The chain runs from target to start, so each node is inserted at the front to give
        // walking order.
        for (MapNode* node = target.Get(); node != nullptr && node != start.Get(); node = node->SearchPrevious)
            walk.insert(walk.begin(), node);
    }
    Route->Clear();
    for (MapNode* node : walk)
        if (node != start.Get())
            Route->Add(MapPathStep::For(NodeRef(node)));
}

// Variant of FindPath that scans a growing list of discovered nodes instead of all of Nodes. It
// stops as soon as the target turns up among a settled node's neighbours, and an empty route
// counts as failure.
bool MapPathfinder::FindPathOpenList(NodeRef target)
{
    StopMoving(true, true);
    if (CurrentNode == nullptr)
        return false;
    NodeRef start = CurrentNode;
    start->PathDistance = 0.0f;
    std::vector<MapNode*> open{start.Get()};
    bool reached = false;
    while (!reached)
    {
        MapNode* selected = nullptr;
        // Settled nodes and duplicates stay in the list; the Visited test passes over them. The
        // infinity test applies only until a first candidate is found.
        for (MapNode* node : open)
            if (!node->Visited && node->IsAccessible && (selected == nullptr ? node->PathDistance < kInfinity : node->PathDistance < selected->PathDistance))
                selected = node;
        if (selected == nullptr)
            break;
        selected->Visited = true;
        for (int32_t i = 0; i < selected->Neighbours->Count() && i < selected->NeighbourDistances->Count(); ++i)
        {
            MapNode* neighbour = (*selected->Neighbours)[i].Get();
            if (neighbour == nullptr)
                continue;
            open.push_back(neighbour);
            const float distance = selected->PathDistance + (*selected->NeighbourDistances)[i];
            if (distance < neighbour->PathDistance)
                neighbour->PathDistance = distance;
            if (neighbour == target.Get())
            {
                reached = true;
                break;
            }
        }
    }
    std::vector<MapNode*> back;
    if (reached)
    {
        back.push_back(target.Get());
        // This trace sets no visited marks, so the size limit is what ends it if it circles
        // between nodes.
        while (back.back() != start.Get() && back.size() <= static_cast<size_t>(Nodes->Count()))
        {
            MapNode* last = back.back();
            MapNode* next = nullptr;
            for (int32_t i = 0; i < last->Neighbours->Count(); ++i)
            {
                MapNode* neighbour = (*last->Neighbours)[i].Get();
                if (neighbour != nullptr && (next == nullptr ? neighbour->PathDistance < kInfinity : neighbour->PathDistance < next->PathDistance))
                    next = neighbour;
            }
            if (next == nullptr)
                break;
            back.push_back(next);
        }
    }
    Route->Clear();
    for (auto it = back.rbegin(); it != back.rend(); ++it)
        if (*it != start.Get())
            Route->Add(MapPathStep::For(NodeRef(*it)));
    ResetSearch();
    if (Route->Count() == 0)
        return false;
    FollowingRoute = true;
    MoveToNextStep();
    return true;
}

// Breadth-first walk from the current node that ignores distances and leaves Route alone. With
// includeClosed, closed nodes can be both crossed and found. The current node itself is reported
// as not reachable, since it is marked visited before its neighbours are looked at.
bool MapPathfinder::IsReachable(NodeRef target, bool includeClosed)
{
    if (CurrentNode == nullptr)
        return false;
    // Borrows the buffer that BuildRoute also uses, so neither may run while the other still needs
    // its contents.
    std::vector<MapNode*>& queue = m_SearchBack;
    queue.assign(1, CurrentNode.Get());
    bool found = false;
    // Indexing is required because push_back may reallocate the vector and invalidate iterators. A
    // node can be queued twice, as it is marked only when taken out.
    for (size_t next = 0; next < queue.size() && !found; ++next)
    {
        MapNode* node = queue[next];
        node->Visited = true;
        for (int32_t i = 0; i < node->Neighbours->Count(); ++i)
        {
            MapNode* neighbour = (*node->Neighbours)[i].Get();
            if (neighbour == nullptr || neighbour->Visited || (!neighbour->IsAccessible && !includeClosed))
                continue;
            if (neighbour == target.Get())
            {
                found = true;
                break;
            }
            queue.push_back(neighbour);
        }
    }
    // Queued nodes are cleared separately because a neighbour can be reached without being listed
    // in Nodes.
    for (MapNode* node : queue)
        node->Visited = false;
    for (int32_t i = 0; i < Nodes->Count(); ++i)
        if ((*Nodes)[i] != nullptr)
            (*Nodes)[i]->Visited = false;
    return found;
}

// Runs the same spreading search without a target and records nodes as they are settled, so the
// list runs from near to far by path length, starting with the current node. Closed and
// unconnected nodes are absent, and without a current node the result is null.
Ref<MapPathfinder::NodeList> MapPathfinder::GetNodesByDistance()
{
    if (CurrentNode == nullptr)
        return nullptr;
    Ref<NodeList> result = ScriptRuntime::New<NodeList>();
    CurrentNode->PathDistance = 0.0f;
    const int32_t count = Nodes->Count();
    while (MapNode* selected = SelectNearestUnvisited(*Nodes, count))
    {
        selected->Visited = true;
        result->Add(NodeRef(selected));
        for (int32_t i = 0; i < selected->Neighbours->Count() && i < selected->NeighbourDistances->Count(); ++i)
        {
            MapNode* neighbour = (*selected->Neighbours)[i].Get();
            const float distance = selected->PathDistance + (*selected->NeighbourDistances)[i];
            if (neighbour != nullptr && distance < neighbour->PathDistance)
                neighbour->PathDistance = distance;
        }
    }
    ResetSearch();
    return result;
}

// Measures straight-line distance, not path length. Temporary nodes are passed over so that a tap
// resolves to a permanent node; ties go to the first in the list, and null means none qualified.
MapPathfinder::NodeRef MapPathfinder::FindNearestNode(bool accessibleOnly, Vector3 point)
{
    MapNode* nearest = nullptr;
    float best = kInfinity;
    for (int32_t i = 0; Nodes != nullptr && i < Nodes->Count(); ++i)
    {
        MapNode* node = (*Nodes)[i].Get();
        if (node == nullptr || node->IsTemporary || (accessibleOnly && !node->IsAccessible))
            continue;
        const float distance = Vector3::Distance(node->Position(), point);
        if (distance < best)
        {
            best = distance;
            nearest = node;
        }
    }
    return NodeRef(nearest);
}

bool MapPathfinder::IsSamePoint(Vector3 a, Vector3 b)
{
    // Comparing squares avoids a square root; a distance exactly at the limit counts as different.
    return (a - b).sqrMagnitude() < kSamePointSquared;
}

// Unlike FindNearestNode this also considers temporary nodes. SnapNode is cleared first, so when
// no node is accessible it stays null and the avatar is not moved.
void MapPathfinder::SnapToNearestNode()
{
    SnapNode = nullptr;
    MapNode* nearest = nullptr;
    float best = kInfinity;
    Vector3 avatar = AvatarPosition();
    for (int32_t i = 0; Nodes != nullptr && i < Nodes->Count(); ++i)
    {
        MapNode* node = (*Nodes)[i].Get();
        if (node == nullptr || !node->IsAccessible)
            continue;
        const float distance = Vector3::Distance(node->Position(), avatar);
        if (distance < best)
        {
            best = distance;
            nearest = node;
        }
    }
    if (nearest == nullptr)
        return;
    SnapNode = NodeRef(nearest);
    PlaceAtNode(SnapNode);
}

namespace
{
// Degrees of the angle at the corner whose sides are a and b, opposite the side c; not
// a number for a degenerate triangle, which no comparison takes as obtuse.
float CornerAngle(float a, float b, float c)
{
    // Law of cosines: sides 3 and 4 with 5 opposite give acos(0), which is 90 degrees.
    return std::acos((a * a + b * b - c * c) / (2.0f * a * b)) * MapNode::kDegreesPerRadian;
}

// The point of the edge from a to b nearest to the point, the edge's ends included.
Vector3 NearestOnEdge(Vector3 a, Vector3 b, Vector3 point)
{
    const float c = Vector3::Distance(a, b);
    const float t = Vector3::Distance(point, a);
    const float o = Vector3::Distance(point, b);
    const float atA = CornerAngle(c, t, o);
    const float atB = CornerAngle(c, o, t);
    // An obtuse angle at an end means the perpendicular from the point misses the edge on that
    // side, so that end is the nearest point.
    if (atA > 90.0f)
        return atB > 90.0f ? b : a;
    if (atB > 90.0f)
        return b;
    // Heron's formula gives the triangle's area, the area its height over the edge, and Pythagoras
    // the distance from a to the foot. With c = 5, t = 3 and o = 4: s = 6, area 6, h = 2.4, w =
    // 1.8, so the result lies 1.8 from a towards b.
    const float s = (c + o + t) / 2.0f;
    const float area = std::sqrt(s * (s - c) * (s - o) * (s - t));
    const float h = 2.0f * area / c;
    const float w = std::sqrt(t * t - h * h);
    return a + Vector3::Normalize(b - a) * w;
}
} // namespace

// Looks only at the edges leaving the nearest accessible node, not at the whole graph. On false,
// candidate is left unwritten and edgeEnd is null, though nearest may still be set.
bool MapPathfinder::SnapToPaths(Vector3 point, NodeRef& nearest, NodeRef& edgeEnd, Vector3& candidate)
{
    nearest = FindNearestNode(true, point);
    edgeEnd = nullptr;
    if (nearest == nullptr)
        return false;
    MapNode* end = nullptr;
    float best = kInfinity;
    Vector3 a = nearest->Position();
    for (int32_t i = 0; i < nearest->Neighbours->Count(); ++i)
    {
        MapNode* b = (*nearest->Neighbours)[i].Get();
        if (b == nullptr || b->IsTemporary || !b->IsAccessible)
            continue;
        Vector3 onEdge = NearestOnEdge(a, b->Position(), point);
        const float distance = Vector3::Distance(onEdge, point);
        if (distance < best)
        {
            best = distance;
            end = b;
            candidate = onEdge;
        }
    }
    edgeEnd = NodeRef(end);
    return end != nullptr;
}

// Moves the avatar to the point of the paths nearest to a tap. A tap that snaps onto a node uses
// that node; otherwise a temporary stop node is put on the edge and linked in before the route
// search. It can return false after a good snap, for example when the avatar already stands on the
// target.
bool MapPathfinder::NearestPointOnPaths(Vector3 point)
{
    StopMoving(false, false);
    NodeRef nearest;
    NodeRef edgeEnd;
    Vector3 candidate{};
    if (!SnapToPaths(point, nearest, edgeEnd, candidate))
    {
        PlayIdleAnimation();
        SavePosition();
        return false;
    }
    NodeRef target = nearest;
    if (!IsSamePoint(nearest->Position(), candidate))
    {
        NodeRef end = edgeEnd;
        target = NewTemporaryNode(kTargetNodeName, candidate);
        TargetNodes->Insert(0, target);
        NuvroEngine::Debug::Log(System::String::New(std::string(kTargetDistanceLabel) + std::to_string(Vector3::Distance(nearest->Position(), candidate))));
        target->IsStop = true;
        auto linkBothWays = [](const NodeRef& a, const NodeRef& b) {
            a->AddNeighbour(b);
            b->AddNeighbour(a);
        };
        // Being linked to both ends shows that the avatar's temporary node lies on this same edge.
        if (CurrentNode != nullptr && CurrentNode->IsTemporary && CurrentNode->IsLinkedTo(nearest) && CurrentNode->IsLinkedTo(end))
        {
            // The tap lies on the edge the avatar stands on: the new node links to the
            // avatar's node and the end on the tap's side.
            Vector3 here = CurrentNode->Position();
            // With nearest at 0, end at 10, the avatar at 2 and the tap at 4, 2 < 4 puts the tap
            // beyond the avatar, so it links to the avatar's node and end. With the avatar at 4
            // and the tap at 2, the other branch links it to nearest instead.
            if (Vector3::Distance(here, nearest->Position()) < Vector3::Distance(candidate, nearest->Position()))
            {
                linkBothWays(target, CurrentNode);
                linkBothWays(target, end);
                target->FallbackNeighbour = nearest;
            }
            else if (Vector3::Distance(here, end->Position()) < Vector3::Distance(candidate, end->Position()))
            {
                linkBothWays(target, CurrentNode);
                linkBothWays(target, nearest);
                target->FallbackNeighbour = end;
            }
        }
        else
        {
            linkBothWays(target, nearest);
            linkBothWays(target, end);
        }
        // The route search picks its nodes from Nodes, so the target must be listed there before
        // FindPath can walk on from it later.
        Nodes->Add(target);
        HasTargetNode = true;
        // Index 0 holds the new target and stays. Going backwards keeps RemoveAt from shifting
        // entries not yet handled. The node the avatar stands on leaves this list but is not
        // discarded, as the coming route starts from it.
        for (int32_t i = TargetNodes->Count() - 1; i >= 1; --i)
        {
            NodeRef older = (*TargetNodes)[i];
            if (older != nullptr && older.Get() != CurrentNode.Get())
                DiscardNode(older, true);
            TargetNodes->RemoveAt(i);
        }
    }
    if (Ref<DestinationMarker> marker = Game::Core::ObjectPool::Spawn<DestinationMarker>(System::String::New(kTargetMarkerPath), target->Position());
        marker != nullptr)
        marker->Setup(Ref<MapPathfinder>(this), target);
    return FindPath(target);
}

// Picks the accessible neighbour whose angle differs least from the given one, within half of
// DirectionTolerance on either side. It returns a step even when nothing fits, then with a null
// node, so callers test the node.
Ref<MapPathStep> MapPathfinder::FindNeighbourInDirection(NodeRef node, float angle)
{
    if (node == nullptr)
        return MapPathStep::For(nullptr);
    MapNode* candidate = nullptr;
    float candidateDifference = 0.0f;
    for (int32_t i = 0; i < node->Neighbours->Count() && i < node->NeighbourAngles->Count(); ++i)
    {
        // The difference is folded to the shorter way round: a neighbour at -170 and a wanted
        // angle of 170 give -340, which becomes 20.
        float b = (*node->NeighbourAngles)[i] - angle;
        if (b >= 180.0f)
            b = 360.0f - b;
        else if (b <= -180.0f)
            b = b + 360.0f;
        else if (b < 0.0f)
            b = -b;
        if (!(b <= DirectionTolerance * 0.5f))
            continue;
        if (candidate != nullptr && !(b < candidateDifference))
            continue;
        MapNode* neighbour = (*node->Neighbours)[i].Get();
        if (neighbour != nullptr && neighbour->IsAccessible)
        {
            candidate = neighbour;
            candidateDifference = b;
        }
    }
    return MapPathStep::For(NodeRef(candidate));
}

// The current node counts as on the route because the step under way has already been taken out of
// Route and made current.
bool MapPathfinder::IsOnRoute(const NodeRef& node)
{
    if (node.Get() == nullptr)
        return false;
    if (node.Get() == CurrentNode.Get())
        return true;
    for (int32_t i = 0; i < Route->Count(); ++i)
        if ((*Route)[i] != nullptr && (*Route)[i]->Node.Get() == node.Get())
            return true;
    return false;
}
} // namespace Game::Map
