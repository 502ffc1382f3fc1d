// Off-mesh connections: kept in their own pool, independent of tiles, and linked to the
// polygons at their ends at run time. A point end snaps to the nearest polygon; a wide
// end is a segment across the connection linked to every polygon it crosses.

#include <algorithm>
#include <cmath>
#include <cstring>

#include "Modules/AI/NavMesh/NavMesh.h"
#include "Modules/AI/NavMesh/NavMeshGeometry.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Utilities/Word.h"

namespace
{
// Polygons looked up per wide end; each takes two entries in the array of ranges.
constexpr int kMaxWideEndPolys = 32;


// Used by the pool for new slots and again by AddOffMeshConnection on reuse. The zeroed polyRef of
// both ends means not attached, and the inverted infinite bounds let the first point set both
// minimum and maximum.
void InitialiseConnectionSlot(OffMeshConnection& c)
{
    std::memset(&c, 0, sizeof(c));
    c.salt = 1;
    c.bmin = Vector3f::infinityVec;
    c.bmax = -Vector3f::infinityVec;
    c.firstLink = kNavMeshNullLink;
}
}

// Returns null for a reference of another kind, an index past the pool or a salt that no longer
// matches. The salt changes on removal, so a reference kept from before does not reach the next
// connection in the same slot.
const OffMeshConnection* NavMesh::GetOffMeshConnection(NavMeshPolyRef ref) const
{
    if (!IsOffMeshRef(ref))
        return nullptr;
    const uint32_t index = DecodePolyIndex(ref);
    if (index >= m_OffMeshConnections.capacity)
        return nullptr;
    const OffMeshConnection& c = m_OffMeshConnections.entries[index];
    return c.salt == DecodeSalt(ref) ? &c : nullptr;
}

// The list is linked by pool index and new connections go to its head, so the latest one added
// comes first.
const OffMeshConnection* NavMesh::GetFirstOffMeshConnection() const
{
    return m_FirstOffMeshConnection == kNavMeshNullLink ? nullptr : &m_OffMeshConnections.entries[m_FirstOffMeshConnection];
}

const OffMeshConnection* NavMesh::GetNextOffMeshConnection(const OffMeshConnection* connection) const
{
    return connection->next == kNavMeshNullLink ? nullptr : &m_OffMeshConnections.entries[connection->next];
}

// The index comes from pointer subtraction, so the connection must be an element of the pool and
// not a copy.
NavMeshPolyRef NavMesh::GetOffMeshConnectionRef(const OffMeshConnection* connection) const
{
    const uint32_t index = uint32_t(connection - m_OffMeshConnections.entries);
    return EncodeOffMeshRef(connection->salt, index);
}

// Fills a pool slot, puts it at the head of the list, computes axes and bounds, and attaches the
// ends to the polygons present now. Ends that find none can be attached later by
// ConnectOffMeshConnectionsToTile. Returns 0 when no slot is available.
NavMeshPolyRef NavMesh::AddOffMeshConnection(const OffMeshConnectionParams& params, float radius, float climb)
{
    SyncAllFences();
    const uint32_t index = m_OffMeshConnections.Allocate(InitialiseConnectionSlot);
    if (index == kNavMeshNullLink || index >= kNavMeshMaxOffMeshConnections)
    {
        // The pool did supply a slot, but its index is past the limit, so it is given back.
        if (index != kNavMeshNullLink)
            m_OffMeshConnections.Free(index);
        const core::string message = FormatString("Failed to allocate OffMeshLink. Exceeding maximum count of %d.", int(kNavMeshMaxOffMeshConnections));
        LogRecord record;
        record.message = message.c_str();
        record.mode = kLogModeError;
        LogMessage(record);
        return 0;
    }
    OffMeshConnection& c = m_OffMeshConnections.entries[index];
    // The salt outlives the reset. Starting again at 1 could make references to an earlier
    // connection in this slot valid again.
    const uint32_t salt = c.salt;
    InitialiseConnectionSlot(c);
    c.salt = salt;
    c.next = m_FirstOffMeshConnection;
    m_FirstOffMeshConnection = index;

    c.ends[0].pos = params.start;
    c.ends[1].pos = params.end;
    c.width = params.width;
    c.costModifier = params.costModifier;
    c.linkDirection = params.linkDirection;
    c.flags = params.flags;
    c.area = params.area;
    c.linkType = params.linkType;
    c.userID = params.userID;
    c.agentTypeID = params.agentTypeID;

    Vector3f direction = NormalizeOrZero(params.end - params.start);
    // Start and end coincide, so any direction will do; without one the axes would be zero.
    if (direction == Vector3f(0.0f, 0.0f, 0.0f))
        direction = Vector3f(0.0f, 0.0f, 1.0f);
    // For up = (0, 1, 0) and direction (0, 0, 1), axisX is (1, 0, 0), across the connection. axisZ
    // is the direction with its part along up removed.
    c.axisX = Cross(params.up, direction);
    c.axisY = params.up;
    c.axisZ = Cross(c.axisX, params.up);

    // Half the width to either side. For a point connection it is zero, and the bounds enclose
    // just the two end points.
    const Vector3f h = params.width > 0.0f ? NormalizeOrZero(c.axisX) * (params.width * 0.5f) : Vector3f(0.0f, 0.0f, 0.0f);
    const Vector3f corners[4] = {params.start - h, params.start + h, params.end - h, params.end + h};
    for (const Vector3f& p : corners)
    {
        for (int k = 0; k < 3; ++k)
        {
            c.bmin[k] = std::min(c.bmin[k], p[k]);
            c.bmax[k] = std::max(c.bmax[k], p[k]);
        }
    }

    c.firstLink = kNavMeshNullLink;
    ConnectOffMeshConnection(index, radius, climb);
    IncrementOffMeshVersion();
    return EncodeOffMeshRef(c.salt, index);
}

// Removes the links in both directions: the one in the polygon's list that leads here, then the
// connection's own.
void NavMesh::UnconnectOffMeshConnection(uint32_t index)
{
    OffMeshConnection& c = m_OffMeshConnections.entries[index];
    const NavMeshPolyRef self = EncodeOffMeshRef(c.salt, index);
    uint32_t l = c.firstLink;
    while (l != kNavMeshNullLink)
    {
        // Read before FreeLink gives the entry back to the pool.
        const uint32_t next = m_Links.entries[l].next;
        Unlink(m_Links.entries[l].ref, self);
        FreeLink(l);
        l = next;
    }
    c.firstLink = kNavMeshNullLink;
}

// Attaches the ends to polygons and may be called again when tiles arrive. Wide connections are
// rebuilt from nothing, while for point connections only the ends still unattached are searched.
void NavMesh::ConnectOffMeshConnection(uint32_t index, float radius, float climb)
{
    SyncAllFences();
    OffMeshConnection& c = m_OffMeshConnections.entries[index];
    const NavMeshPolyRef self = EncodeOffMeshRef(c.salt, index);
    const bool bidirectional = (c.linkDirection & 1) != 0;
    if (c.width > 0.0f)
    {
        // A wide end can lie on several polygons, some linked earlier; dropping all links first
        // avoids duplicates.
        UnconnectOffMeshConnection(index);
        for (int end = 0; end < 2; ++end)
        {
            OffMeshConnectionEnd& e = c.ends[end];
            Vector3f s = NormalizeOrZero(c.axisX);
            // The second end runs the opposite way, so fraction t at one end faces 1 - t at the
            // other. With width 2 and axisX along x, the first end goes from x = -1 to 1 and the
            // second from 1 to -1. GetOffMeshConnectionEndPoints relies on this.
            if (end == 1)
                s = -s;
            e.segA = e.pos - s * (c.width * 0.5f);
            e.segB = e.pos + s * (c.width * 0.5f);
            NavMeshPolyRef refs[kMaxWideEndPolys];
            float ranges[kMaxWideEndPolys * 2];
            int count = 0;
            FindPolygonsOverlappingSegment(c.agentTypeID, e.segA, e.segB, climb, refs, ranges, &count, kMaxWideEndPolys);
            for (int i = 0; i < count; ++i)
            {
                const NavMeshTile* tile;
                const NavMeshPoly* poly;
                if (NavMeshStatusFailed(GetTileAndPolyByRef(refs[i], &tile, &poly)))
                    continue;
                // Holds one polygon only, so for a wide end the links are what records the
                // polygons it touches.
                e.polyRef = refs[i];
                // Fractions become steps of 1/255, rounded down: 0.25 to 0.75 gives 63 to 191. A
                // range that shrinks to nothing gets no link.
                const int lo = int(ranges[i * 2] * 255.0f);
                const int hi = int(ranges[i * 2 + 1] * 255.0f);
                if (lo >= hi)
                    continue;
                PushLink(&c.firstLink, refs[i], uint8_t(end), 0xff, uint8_t(lo), uint8_t(hi));
                // The connection links to the polygons at both ends, but a polygon links back only
                // where travel may begin: at the start, and at the end if the connection is
                // bidirectional.
                if (end == 0 || bidirectional)
                    PushLink(FirstLinkSlot(refs[i]), self, uint8_t(end), 0xff, uint8_t(lo), uint8_t(hi));
            }
        }
        return;
    }
    for (int end = 0; end < 2; ++end)
    {
        OffMeshConnectionEnd& e = c.ends[end];
        // Attached earlier; linking it again would duplicate its links.
        if (e.polyRef != 0)
            continue;
        Vector3f nearest;
        const NavMeshPolyRef ref = FindNearestPoly(c.agentTypeID, e.pos, Vector3f(radius, climb, radius), &nearest);
        if (ref == 0)
            continue;
        const float dx = e.pos.x - nearest.x, dz = e.pos.z - nearest.z;
        // The search area is a box, so its corners lie beyond the radius. With radius 0.5, an
        // offset of 0.4 in both x and z fits the box, but 0.32 > 0.25 rejects it.
        if (dx * dx + dz * dz > radius * radius || std::fabs(e.pos.y - nearest.y) > climb)
            continue;
        const NavMeshTile* tile;
        const NavMeshPoly* poly;
        if (NavMeshStatusFailed(GetTileAndPolyByRef(ref, &tile, &poly)))
            continue;
        // Both segment points take the snapped position, while pos keeps the requested one.
        e.segA = e.segB = nearest;
        e.polyRef = ref;
        PushLink(&c.firstLink, ref, uint8_t(end), 0xff, 0, 0);
        if (end == 0 || bidirectional)
            PushLink(FirstLinkSlot(ref), self, uint8_t(end), 0xff, 0, 0);
    }
}

// Unlinks the polygons, takes the slot out of the list, changes the salt and frees the slot, in
// that order.
NavMeshStatus NavMesh::RemoveOffMeshConnection(NavMeshPolyRef ref)
{
    if (GetOffMeshConnection(ref) == nullptr)
        return kNavMeshFailure | kNavMeshInvalidParam;
    SyncAllFences();
    const uint32_t index = DecodePolyIndex(ref);
    // Must come before the salt changes, because the links in the polygons are found by the
    // reference built from the current salt.
    UnconnectOffMeshConnection(index);
    // Walks over the index fields rather than the entries, so removing the head needs no special
    // case.
    for (uint32_t* slot = &m_FirstOffMeshConnection; *slot != kNavMeshNullLink; slot = &m_OffMeshConnections.entries[*slot].next)
    {
        if (*slot == index)
        {
            *slot = m_OffMeshConnections.entries[index].next;
            break;
        }
    }
    OffMeshConnection& c = m_OffMeshConnections.entries[index];
    // From here on, references handed out for this connection fail in GetOffMeshConnection.
    c.salt = NextSalt(c.salt);
    m_OffMeshConnections.Free(index);
    IncrementOffMeshVersion();
    return kNavMeshSuccess;
}

// Tries again to attach the connections of the tile's agent type whose bounds meet those of the
// tile.
void NavMesh::ConnectOffMeshConnectionsToTile(const NavMeshTile* tile)
{
    const NavMeshSurface* surface = GetSurface(int32_t(tile->surfaceID));
    const NavMeshBuildSettings defaults;
    // A tile without a surface falls back to default settings for radius and climb.
    const NavMeshBuildSettings& settings = surface ? surface->settings : defaults;
    const NavMeshDataHeader& header = *tile->header;
    const Vector3f localMin(header.bmin[0], header.bmin[1], header.bmin[2]);
    const Vector3f localMax(header.bmax[0], header.bmax[1], header.bmax[2]);
    const NavMeshTransform transform = tile->GetTransform();
    const Vector3f center = transform.ToWorld((localMin + localMax) * 0.5f);
    // Half sizes of a world-aligned box around the rotated tile, since connection bounds are in
    // world space.
    const Vector3f extents = RotateExtents(transform.rotation, (localMax - localMin) * 0.5f);
    const Vector3f worldMin = center - extents, worldMax = center + extents;
    for (uint32_t i = m_FirstOffMeshConnection; i != kNavMeshNullLink; i = m_OffMeshConnections.entries[i].next)
    {
        const OffMeshConnection& c = m_OffMeshConnections.entries[i];
        if (c.agentTypeID != header.agentTypeID)
            continue;
        // Boxes that only touch count as overlapping, so an end exactly on a tile border is tried
        // with the tiles on both sides.
        if (c.bmin.x <= worldMax.x && c.bmax.x >= worldMin.x && c.bmin.y <= worldMax.y && c.bmax.y >= worldMin.y && c.bmin.z <= worldMax.z &&
            c.bmax.z >= worldMin.z)
            ConnectOffMeshConnection(i, settings.agentRadius, settings.agentClimb);
    }
}

// Removes the links between the connections and one tile, in both directions. Links to other tiles
// stay.
void NavMesh::DetachOffMeshConnectionsFromTile(uint32_t tileIndex)
{
    for (uint32_t i = m_FirstOffMeshConnection; i != kNavMeshNullLink; i = m_OffMeshConnections.entries[i].next)
    {
        OffMeshConnection& c = m_OffMeshConnections.entries[i];
        if (c.ends[0].polyRef == 0 && c.ends[1].polyRef == 0)
            continue;
        const NavMeshPolyRef self = EncodeOffMeshRef(c.salt, i);
        uint32_t l = c.firstLink;
        while (l != kNavMeshNullLink)
        {
            // Taken as a copy, and l moved on, before Unlink removes the entry being looked at.
            const NavMeshLink link = m_Links.entries[l];
            l = link.next;
            if (!IsOffMeshRef(link.ref) && DecodeTileIndex(link.ref) == tileIndex)
            {
                Unlink(self, link.ref);
                Unlink(link.ref, self);
            }
        }
    }
}

// userID may be null, which turns the call into a mere check of the reference.
NavMeshStatus NavMesh::GetOffMeshConnectionUserID(NavMeshPolyRef ref, int32_t* userID) const
{
    const OffMeshConnection* c = GetOffMeshConnection(ref);
    if (c == nullptr)
        return kNavMeshFailure | kNavMeshInvalidParam;
    if (userID)
        *userID = c->userID;
    return kNavMeshSuccess;
}

NavMeshStatus NavMesh::SetOffMeshConnectionCostModifier(NavMeshPolyRef ref, float cost)
{
    if (GetOffMeshConnection(ref) == nullptr)
        return kNavMeshFailure | kNavMeshInvalidParam;
    SyncAllFences();
    // A negative value is stored as -1, and so is NaN, since its comparison fails: 2.5 stays 2.5,
    // -7 becomes -1.
    m_OffMeshConnections.entries[DecodePolyIndex(ref)].costModifier = cost >= 0.0f ? cost : -1.0f;
    IncrementOffMeshVersion();
    return kNavMeshSuccess;
}

NavMeshStatus NavMesh::SetOffMeshConnectionFlags(NavMeshPolyRef ref, uint32_t flags)
{
    if (GetOffMeshConnection(ref) == nullptr)
        return kNavMeshFailure | kNavMeshInvalidParam;
    SyncAllFences();
    m_OffMeshConnections.entries[DecodePolyIndex(ref)].flags = flags;
    IncrementOffMeshVersion();
    return kNavMeshSuccess;
}

namespace
{
// Searches the connection's own links. These exist at both ends even when travel is one-way, so
// the polygon at the far end is found too.
const NavMeshLink* FindLinkTo(const NavMesh& mesh, const OffMeshConnection& c, NavMeshPolyRef target)
{
    for (const NavMeshLink* link = mesh.GetLink(c.firstLink); link; link = mesh.GetLink(link->next))
        if (link->ref == target)
            return link;
    return nullptr;
}
}

// Orients the connection by the polygon the path comes from: the end linked to prevRef becomes the
// start. The positions are the requested ones, not the snapped ones.
NavMeshStatus NavMesh::GetOffMeshConnectionPolyEndPoints(NavMeshPolyRef prevRef, NavMeshPolyRef ref, Vector3f* startPos, Vector3f* endPos) const
{
    const OffMeshConnection* c = GetOffMeshConnection(ref);
    if (c == nullptr)
        return kNavMeshFailure | kNavMeshInvalidParam;
    const NavMeshLink* link = FindLinkTo(*this, *c, prevRef);
    if (link == nullptr)
        return kNavMeshFailure;
    // Links of a connection keep the number of their end, 0 or 1, in the edge field.
    const int e = link->edge & 1;
    *startPos = c->ends[e].pos;
    *endPos = c->ends[1 - e].pos;
    return kNavMeshSuccess;
}

// For a wide connection, finds the point on the entry end nearest to pos and the point facing it
// on the other end, each limited to the part its polygon covers.
NavMeshStatus NavMesh::GetOffMeshConnectionEndPoints(NavMeshPolyRef prevRef, NavMeshPolyRef ref, NavMeshPolyRef nextRef, const Vector3f& pos,
                                                     Vector3f* startPos, Vector3f* endPos) const
{
    const OffMeshConnection* c = GetOffMeshConnection(ref);
    if (c == nullptr)
        return kNavMeshFailure | kNavMeshInvalidParam;
    const NavMeshLink* entry = FindLinkTo(*this, *c, prevRef);
    const NavMeshLink* leave = FindLinkTo(*this, *c, nextRef);
    if (entry == nullptr || leave == nullptr)
        return kNavMeshFailure;
    // Point connections have no segment to slide along. Both links have been checked by then, so
    // an unrelated nextRef fails for them as well.
    if (!(c->width > 0.0f))
        return GetOffMeshConnectionPolyEndPoints(prevRef, ref, startPos, endPos);
    const int e = entry->edge & 1;
    const int x = 1 - e;
    float t;
    SqrDistancePointSegment2D(&t, pos, c->ends[e].segA, c->ends[e].segB);
    // Limited to the range of the entry link, so the point stays on the part of the segment that
    // belongs to prevRef.
    const float ce = std::min(std::max(t, entry->bmin / 255.0f), std::min(entry->bmax / 255.0f, 1.0f));
    *startPos = c->ends[e].segB * ce + c->ends[e].segA * (1.0f - ce);
    // The ends run in opposite directions, so 1 - t leads straight across. With width 2 and t =
    // 0.25 the entry is at x = -0.5, and 0.75 on the segment from 1 to -1 is -0.5 again.
    const float cl = std::min(std::max(1.0f - t, leave->bmin / 255.0f), std::min(leave->bmax / 255.0f, 1.0f));
    *endPos = c->ends[x].segB * cl + c->ends[x].segA * (1.0f - cl);
    return kNavMeshSuccess;
}
