// Turns a corridor of polygon and off-mesh connection references into the corner points
// an agent steers through: a funnel pulled through the portals, plus a point wherever the
// corridor switches between polygons and a connection.

#include <utility>

#include "Modules/AI/NavMesh/NavMeshQuery.h"

namespace
{
// The 2D cross value of two horizontal vectors.
float Cross2D(const Vector3f& a, const Vector3f& b) { return a.z * b.x - a.x * b.z; }

// Flags and refs may be null and are then skipped; points may not. Write does not compare index
// with max, so callers must keep it below.
struct StraightPathOutput
{
    Vector3f* points;
    uint8_t* flags;
    NavMeshPolyRef* refs;
    int max;

    void Write(int index, const Vector3f& p, uint8_t flag, NavMeshPolyRef ref) const
    {
        points[index] = p;
        if (flags)
            flags[index] = flag;
        if (refs)
            refs[index] = ref;
    }
};

// Writes the connection portal points between corridor indices first and last, then the
// target; targetWritten tells whether the buffer had room for the target itself.
int AppendPortals(const NavMeshQuery& query, const NavMeshPolyRef* path, int first, int last, const Vector3f& target, int n,
                  const Vector3f& startPos, const StraightPathOutput& out, bool* targetWritten = nullptr)
{
    if (targetWritten)
        *targetWritten = false;
    if (n >= out.max)
        return n;
    // The loop ends at last - 2 because the step into path[last] gets no portal point here: a
    // corner passed as target already lies on that portal.
    for (int j = first; j <= last - 2 && j >= 0; ++j)
    {
        const bool fromConnection = IsOffMeshRef(path[j]);
        const bool toConnection = IsOffMeshRef(path[j + 1]);
        if (fromConnection == toConnection)
            continue;
        Vector3f left, right;
        if (NavMeshStatusFailed(query.GetPortalPoints(path[j], path[j + 1], &left, &right)))
            continue;
        // The start point may have been dropped for an end at the same place.
        const Vector3f previous = n > 0 ? out.points[n - 1] : startPos;
        // Solves for the closest points of two lines, the portal and the way from the last written
        // point to the target. Left (0, 0, 1), right (2, 0, 1), previous (1, 0, 0) and target (1,
        // 0, 4) give f = 16, g = 0, h = 64, s = 32 / 64 = 0.5 and the point (1, 0, 1).
        const Vector3f d1 = right - left, d2 = target - previous;
        const float f = SqrMagnitude(d2);
        const float g = Dot(d1, d2);
        const float h = SqrMagnitude(d1) * f - g * g;
        Vector3f point;
        // h is 0 for a portal without length, a target equal to the previous point, or parallel
        // lines. The division has no answer then, so the middle is taken.
        if (h == 0.0f)
            point = (left + right) * 0.5f;
        else
        {
            float s = (g * Dot(d2, left - previous) - f * Dot(d1, left - previous)) / h;
            // Keeps the point between left and right when the lines come closest beyond an end of
            // the portal.
            s = s < 0.0f ? 0.0f : (s > 1.0f ? 1.0f : s);
            point = left + d1 * s;
        }
        out.Write(n++, point, toConnection ? kStraightPathOffMeshConnection : 0, path[j + 1]);
        if (n == out.max)
            return n;
    }
    out.Write(n++, target, IsOffMeshRef(path[last]) ? kStraightPathOffMeshConnection : 0, path[last]);
    if (targetWritten)
        *targetWritten = true;
    return n;
}
}

// Narrows a funnel, an apex with a left and a right side, portal by portal. A portal lying wholly
// beyond one side makes the end of that side a corner, which AppendPortals writes and which
// becomes the next apex. The end position acts as a last portal of zero width.
NavMeshStatus NavMeshQuery::FindStraightPath(const Vector3f& startPos, const Vector3f& endPos, const NavMeshPolyRef* path, int pathSize,
                                             Vector3f* straightPath, uint8_t* straightPathFlags, NavMeshPolyRef* straightPathRefs,
                                             int* straightPathCount, int maxStraightPath) const
{
    *straightPathCount = 0;
    if (pathSize < 1 || maxStraightPath < 2 || path[0] == 0 || !m_NavMesh->IsValidPolyRef(path[0]))
        return kNavMeshFailure | kNavMeshInvalidParam;
    const StraightPathOutput out{straightPath, straightPathFlags, straightPathRefs, maxStraightPath};
    out.Write(0, startPos, kStraightPathStart, path[0]);
    int n = 1;
    int apexIndex = 0;

    if (pathSize >= 2)
    {
        const NavMeshTile* startTile = m_NavMesh->GetTileByRef(path[0]);
        Vector3f apex = startTile ? startTile->GetTransform().ToLocal(startPos) : startPos;
        Vector3f leftSide(0, 0, 0), rightSide(0, 0, 0);
        int leftIndex = 0, rightIndex = 0;
        for (int i = 1; i <= pathSize; ++i)
        {
            const NavMeshTile* apexTile = m_NavMesh->IsValidPolyRef(path[apexIndex]) ? m_NavMesh->GetTileByRef(path[apexIndex]) : nullptr;
            const NavMeshTransform frame = apexTile ? apexTile->GetTransform() : NavMeshTransform();
            Vector3f left, right;
            if (i < pathSize)
            {
                // The count is still 0 here, although the start and some corners may already be in
                // the buffers.
                if (NavMeshStatusFailed(GetPortalPoints(path[i - 1], path[i], &left, &right)))
                    return kNavMeshFailure | kNavMeshInvalidParam;
                left = frame.ToLocal(left);
                right = frame.ToLocal(right);
            }
            else
                left = right = frame.ToLocal(endPos);

            Vector3f l = left - apex, r = right - apex;
            // The tests below need l on the left, where Cross2D(l, r) is not negative: l = (-1, 0,
            // 1) and r = (1, 0, 1) give 2.
            if (Cross2D(l, r) < 0.0f)
                std::swap(l, r);

            bool corner = false;
            Vector3f cornerPoint;
            int cornerIndex = 0;
            if (Cross2D(leftSide, r) < 0.0f)
            {
                corner = true;
                cornerPoint = apex + leftSide;
                cornerIndex = leftIndex;
            }
            else if (Cross2D(rightSide, l) > 0.0f)
            {
                corner = true;
                cornerPoint = apex + rightSide;
                cornerIndex = rightIndex;
            }
            else
            {
                // Equality counts as narrowing for two reasons: the zero sides of a new apex must
                // accept the next portal, and when several portals share a vertex the index must
                // move on to the last of them.
                if (Cross2D(leftSide, l) >= 0.0f)
                {
                    leftSide = l;
                    leftIndex = i;
                }
                if (Cross2D(rightSide, r) <= 0.0f)
                {
                    rightSide = r;
                    rightIndex = i;
                }
            }
            if (!corner)
                continue;
            const Vector3f worldCorner = frame.ToWorld(cornerPoint);
            n = AppendPortals(*this, path, apexIndex, cornerIndex, worldCorner, n, startPos, out);
            if (n == maxStraightPath)
            {
                *straightPathCount = maxStraightPath;
                return kNavMeshSuccess | kNavMeshBufferTooSmall;
            }
            apex = frame.ToLocal(worldCorner);
            leftSide = rightSide = Vector3f(0, 0, 0);
            // Portals after the corner are measured again from the new apex: a corner of index 2
            // found at i = 5 makes the loop read portals 3 to 5 once more.
            apexIndex = cornerIndex;
            i = cornerIndex;  // the loop continues with cornerIndex + 1
        }
    }

    // Avoids writing the end position twice. When start and end coincide in a single polygon, n
    // drops to 0 and the result is one point, flagged as the end.
    if (n > 0 && straightPath[n - 1] == endPos)
        --n;
    bool endWritten = false;
    n = AppendPortals(*this, path, apexIndex, pathSize - 1, endPos, n, startPos, out, &endWritten);
    // An end that fills the buffer exactly completes the path: only points left out make
    // the buffer too small.
    if (!endWritten)
    {
        *straightPathCount = maxStraightPath;
        return kNavMeshSuccess | kNavMeshBufferTooSmall;
    }
    // Replaces the flag AppendPortals gave the target, so the last point carries the end flag even
    // when path[last] is a connection.
    if (straightPathFlags)
        straightPathFlags[n - 1] = kStraightPathEnd;
    *straightPathCount = n;
    return kNavMeshSuccess;
}
