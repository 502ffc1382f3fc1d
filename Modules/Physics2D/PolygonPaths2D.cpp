// Polygon decomposition: the GLU tessellator cuts the paths (odd winding) into triangles,
// which are then merged greedily across shared edges while the result stays convex and
// within the solver's 8 vertices. Unions run through the integer polygon clipper.

#include "Modules/Physics2D/Public/PolygonPaths2D.h"

#include <cmath>
#include <deque>
#include <map>
#include <utility>

#include <GL/glu.h>
#include <polyclipping/clipper.hpp>

#include "Modules/Physics2D/Box2D/Box2DAdapter.h"
#include "Modules/Physics2D/Public/Collider2D.h"
#include "Runtime/Geometry/Polygon2D.h"

namespace
{
// Merging keeps every piece within this count, so it also sizes the fixed point array in
// DecomposePolygonPaths.
constexpr int kMaxPieceVertices = b2_maxPolygonVertices;
// Mapped points farther than this (squared, in 3D) from the origin skip their path.
constexpr float kMaxPathDistanceSquared = 1e12f;
// Mapped coordinates smaller in magnitude than this become exactly 0 before points are compared or
// tessellated.
constexpr float kSnapToZero = 1.1920929e-6f;

// Point order is kept, and with it the winding direction, which the non-zero fill rule depends on.
ClipperLib::Path ToClipperPath(const IntegerPath2D& path)
{
    ClipperLib::Path result;
    result.reserve(path.size());
    for (const IntegerPoint2D& point : path)
        result.push_back(ClipperLib::IntPoint(point.X, point.Y));
    return result;
}

IntegerPaths2D FromClipperPaths(const ClipperLib::Paths& paths)
{
    IntegerPaths2D result;
    result.reserve(paths.size());
    for (const ClipperLib::Path& path : paths)
    {
        IntegerPath2D converted;
        converted.reserve(path.size());
        for (const ClipperLib::IntPoint& point : path)
            converted.push_back(IntegerPoint2D{point.X, point.Y});
        result.push_back(std::move(converted));
    }
    return result;
}

// What the tessellator callbacks fill: triangles as indices into the vertex store.
struct Tessellation
{
    // Positions by vertex index. Input vertices come first; those the tessellator creates at
    // crossings are appended behind them.
    std::deque<std::pair<double, double>> vertices;
    std::vector<int> triangleIndices;
    bool failed = false;
};

// One vertex as the tessellator sees it: it reads the coordinates and hands the pointer back to
// TessVertexCallback, which needs only the index.
struct TessVertex
{
    double coordinates[3];
    int index;
};

// The user data of every tessellator callback: the result and the vertices it points to,
// combined ones included.
struct TessContext
{
    Tessellation tessellation;
    // This must be a container whose push_back leaves existing elements in place: the contours and
    // the tessellator hold pointers into it while TessCombine is still adding vertices. A vector
    // could reallocate and leave them dangling.
    std::deque<TessVertex> vertices;

    // Grows both stores together, so a vertex has the same position in each. The index is taken
    // after the first append, hence the minus 1: the first vertex gets 0.
    void AddVertex(double x, double y)
    {
        tessellation.vertices.emplace_back(x, y);
        vertices.push_back(TessVertex{{x, y, 0}, int(tessellation.vertices.size() - 1)});
    }
};

void TessBegin(GLenum, void*) {}
// Its presence makes the tessellator emit separate triangles only.
void TessEdgeFlag(GLboolean, void*) {}
void TessEnd(void*) {}
// Three calls in a row make one triangle, since fans and strips are ruled out;
// MergeIntoConvexPieces reads the flat list in steps of three.
void TessVertexCallback(void* vertex, void* user)
{
    static_cast<TessContext*>(user)->tessellation.triangleIndices.push_back(static_cast<TessVertex*>(vertex)->index);
}
// The error is only recorded here; DecomposePolygonPaths tests the flag once the polygon has
// ended.
void TessError(GLenum, void* user)
{
    static_cast<TessContext*>(user)->tessellation.failed = true;
}
// Called where contours cross or vertices coincide. Only the position matters, so the source
// vertices and their weights are ignored. The result gets a fresh index, even if it lies on an
// existing vertex.
void TessCombine(GLdouble coordinates[3], void*[4], GLfloat[4], void** out, void* user)
{
    TessContext& context = *static_cast<TessContext*>(user);
    context.AddVertex(coordinates[0], coordinates[1]);
    *out = &context.vertices.back();
}

// Twice the signed area of the triangle o, a, b, positive when it runs counter-clockwise: (0,0),
// (1,0), (0,1) gives 1, and with the last two swapped -1.
double Cross(const std::pair<double, double>& o, const std::pair<double, double>& a, const std::pair<double, double>& b)
{
    return (a.first - o.first) * (b.second - o.second) - (a.second - o.second) * (b.first - o.first);
}

// Checks the turn at every vertex, wrapping past the end. The piece must be counter-clockwise. A
// zero turn passes, so collinear vertices do not prevent a merge.
bool IsConvexPiece(const std::vector<int>& piece, const std::deque<std::pair<double, double>>& vertices)
{
    const size_t count = piece.size();
    for (size_t i = 0; i < count; ++i)
        if (Cross(vertices[piece[i]], vertices[piece[(i + 1) % count]], vertices[piece[(i + 2) % count]]) < 0)
            return false;
    return true;
}

// Joins two counter-clockwise pieces across their shared edge (a, b) of the first, which
// the second holds as (b, a).
std::vector<int> JoinPieces(const std::vector<int>& first, size_t edgeInFirst, const std::vector<int>& second, size_t edgeInSecond)
{
    // Example: first {0,1,2} with edge 1 (1 to 2) and second {2,1,3} with edge 0 (2 to 1) give
    // {2,0,1} from the first loop, then 3 from the second: {2,0,1,3}.
    std::vector<int> joined;
    const size_t n = first.size();
    const size_t m = second.size();
    // first from b round to a, then second's vertices strictly between a and b.
    for (size_t k = 0; k < n; ++k)
        joined.push_back(first[(edgeInFirst + 1 + k) % n]);
    // Starts at 2 because offsets 0 and 1 are b and a themselves, which first has already
    // supplied.
    for (size_t k = 2; k < m; ++k)
        joined.push_back(second[(edgeInSecond + k) % m]);
    return joined;
}

// Works in passes: a piece joins at most one neighbour per pass, and the passes end when one makes
// no join. Each join lowers the number of pieces by one, so the loop terminates. The result is
// greedy and depends on piece order; it is not the smallest possible set.
std::vector<std::vector<int>> MergeIntoConvexPieces(const Tessellation& tessellation)
{
    std::vector<std::vector<int>> pieces;
    for (size_t i = 0; i + 2 < tessellation.triangleIndices.size(); i += 3)
    {
        std::vector<int> triangle = {tessellation.triangleIndices[i], tessellation.triangleIndices[i + 1], tessellation.triangleIndices[i + 2]};
        // Every triangle has to run counter-clockwise, since two neighbours are recognised by
        // holding their shared edge in opposite directions.
        if (Cross(tessellation.vertices[triangle[0]], tessellation.vertices[triangle[1]], tessellation.vertices[triangle[2]]) < 0)
            std::swap(triangle[1], triangle[2]);
        pieces.push_back(std::move(triangle));
    }
    bool merged = true;
    while (merged)
    {
        merged = false;
        // Maps each directed edge to its piece and its position there. The map is rebuilt every
        // pass because joining changes both. If two pieces hold the same directed edge, the later
        // one wins.
        std::map<std::pair<int, int>, std::pair<size_t, size_t>> edges;
        for (size_t p = 0; p < pieces.size(); ++p)
            for (size_t e = 0; e < pieces[p].size(); ++e)
                edges[{pieces[p][e], pieces[p][(e + 1) % pieces[p].size()]}] = {p, e};
        std::vector<bool> consumed(pieces.size(), false);
        std::vector<std::vector<int>> next;
        for (size_t p = 0; p < pieces.size(); ++p)
        {
            if (consumed[p])
                continue;
            bool joinedThis = false;
            for (size_t e = 0; e < pieces[p].size() && !joinedThis; ++e)
            {
                const int a = pieces[p][e];
                const int b = pieces[p][(e + 1) % pieces[p].size()];
                auto other = edges.find({b, a});
                // A consumed neighbour already lives on in next under another shape, so its map
                // entry is stale; the joined piece can be tried again in the next pass.
                if (other == edges.end() || other->second.first == p || consumed[other->second.first])
                    continue;
                const std::vector<int>& neighbour = pieces[other->second.first];
                // The two shared vertices are counted in both pieces, hence the minus 2: with a
                // limit of 8, two pentagons fit (5 + 5 - 2 = 8), a hexagon and a pentagon do not
                // (9).
                if (pieces[p].size() + neighbour.size() - 2 > size_t(kMaxPieceVertices))
                    continue;
                std::vector<int> joined = JoinPieces(pieces[p], e, neighbour, other->second.second);
                if (!IsConvexPiece(joined, tessellation.vertices))
                    continue;
                consumed[p] = consumed[other->second.first] = true;
                next.push_back(std::move(joined));
                joinedThis = merged = true;
            }
            if (!joinedThis)
            {
                consumed[p] = true;
                next.push_back(pieces[p]);
            }
        }
        // Replaced only after the whole pass, because the edge map and neighbour refer to
        // positions in the old list.
        pieces = std::move(next);
    }
    return pieces;
}
} // namespace

int64_t ToIntegerCoordinate(float value)
{
    // The product is formed in single precision, then truncated toward zero.
    const float scaled = value * kIntegerPathScale;
    // Tests the product rather than the input, so a finite value that overflows when scaled gives
    // 0 as well. Otherwise a scaled -2.7 becomes -2.
    if (!std::isfinite(scaled))
        return 0;
    return static_cast<int64_t>(scaled);
}

// The offset is added before the matrix, so it counts in collider space and is rotated and scaled
// with the points. Each input path yields one output path, however short; the union functions
// leave out those under three points.
IntegerPaths2D ToIntegerPaths(const Polygon2D& paths, const Matrix4x4f& colliderToBody, const Vector2f& offset)
{
    IntegerPaths2D result;
    result.reserve(paths.GetPathCount());
    for (size_t p = 0; p < paths.GetPathCount(); ++p)
    {
        const Polygon2D::Path& path = paths.GetPath(p);
        IntegerPath2D converted;
        converted.reserve(path.size());
        for (const Vector2f& point : path)
        {
            const Vector2f mapped = MapColliderPoint(colliderToBody, point + offset);
            converted.push_back(IntegerPoint2D{ToIntegerCoordinate(mapped.x), ToIntegerCoordinate(mapped.y)});
        }
        result.push_back(std::move(converted));
    }
    return result;
}

// The rule decides what overlaps become: where two squares of the same winding overlap, even-odd
// cuts the common area out, while non-zero keeps it filled.
IntegerPaths2D UnitePathsWithRule(const IntegerPaths2D& paths, bool evenOdd)
{
    ClipperLib::Clipper clipper;
    for (const IntegerPath2D& path : paths)
        if (path.size() >= 3)
            clipper.AddPath(ToClipperPath(path), ClipperLib::ptSubject, true);
    ClipperLib::Paths solution;
    const ClipperLib::PolyFillType rule = evenOdd ? ClipperLib::pftEvenOdd : ClipperLib::pftNonZero;
    clipper.Execute(ClipperLib::ctUnion, solution, rule, rule);
    return FromClipperPaths(solution);
}

IntegerPaths2D UnitePaths(const IntegerPaths2D& paths)
{
    ClipperLib::Clipper clipper;
    for (const IntegerPath2D& path : paths)
        if (path.size() >= 3)
            clipper.AddPath(ToClipperPath(path), ClipperLib::ptSubject, true);
    ClipperLib::Paths solution;
    clipper.Execute(ClipperLib::ctUnion, solution, ClipperLib::pftNonZero, ClipperLib::pftNonZero);
    // The distance is in integer units, just above the square root of 2, so vertices one step
    // apart, even diagonally, are merged. A path that collapses stays in the list as an empty one.
    ClipperLib::CleanPolygons(solution, 1.415);
    return FromClipperPaths(solution);
}

IntegerPaths2D CombinePaths(const IntegerPaths2D& subject, const IntegerPaths2D& clip, PathCombination combination)
{
    ClipperLib::Clipper clipper;
    for (const IntegerPath2D& path : subject)
        if (path.size() >= 3)
            clipper.AddPath(ToClipperPath(path), ClipperLib::ptSubject, true);
    for (const IntegerPath2D& path : clip)
        if (path.size() >= 3)
            clipper.AddPath(ToClipperPath(path), ClipperLib::ptClip, true);
    ClipperLib::Paths solution;
    // Anything but kUnion subtracts clip from subject, so the argument order matters there. With
    // an empty clip, both operations return the united subject.
    clipper.Execute(combination == PathCombination::kUnion ? ClipperLib::ctUnion : ClipperLib::ctDifference, solution, ClipperLib::pftNonZero,
                    ClipperLib::pftNonZero);
    return FromClipperPaths(solution);
}

// Coordinates become float before scaling, so integers beyond 2^24 are rounded: 16777217 turns
// into 16777216.
FloatPaths2D ToFloatPaths(const IntegerPaths2D& paths, float scale)
{
    FloatPaths2D result;
    result.reserve(paths.size());
    for (const IntegerPath2D& path : paths)
    {
        dynamic_array<Vector2f> converted(kMemTempAlloc);
        converted.reserve(path.size());
        for (const IntegerPoint2D& point : path)
            converted.push_back(Vector2f(float(point.X) * scale, float(point.Y) * scale));
        result.push_back(std::move(converted));
    }
    return result;
}

// Maps and thins the paths, tessellates them together, merges the triangles and appends one shape
// per valid piece. Returns true if at least one was appended; on false the list is as it was.
bool DecomposePolygonPaths(ColliderShapeList2D& shapes, const FloatPaths2D& paths, const Matrix4x4f& colliderToBody, const Vector2f& offset,
                           float tolerance)
{
    const float toleranceSquared = tolerance * tolerance;
    GLUtesselator* tessellator = gluNewTess();
    if (tessellator == nullptr)
        return false;
    TessContext context;
    gluTessCallback(tessellator, GLU_TESS_BEGIN_DATA, reinterpret_cast<void (*)()>(&TessBegin));
    gluTessCallback(tessellator, GLU_TESS_EDGE_FLAG_DATA, reinterpret_cast<void (*)()>(&TessEdgeFlag));
    gluTessCallback(tessellator, GLU_TESS_VERTEX_DATA, reinterpret_cast<void (*)()>(&TessVertexCallback));
    gluTessCallback(tessellator, GLU_TESS_END_DATA, reinterpret_cast<void (*)()>(&TessEnd));
    gluTessCallback(tessellator, GLU_TESS_ERROR_DATA, reinterpret_cast<void (*)()>(&TessError));
    gluTessCallback(tessellator, GLU_TESS_COMBINE_DATA, reinterpret_cast<void (*)()>(&TessCombine));
    // With the odd rule a contour inside another is a hole whatever its direction, and one inside
    // that hole is solid again.
    gluTessProperty(tessellator, GLU_TESS_WINDING_RULE, GLU_TESS_WINDING_ODD);
    gluTessNormal(tessellator, 0, 0, 1);

    // The tessellator keeps pointers to the vertices until the polygon ends.
    std::vector<std::vector<TessVertex*>> contours;
    for (const dynamic_array<Vector2f>& path : paths)
    {
        if (path.size() < 3)
            continue;
        std::vector<Vector2f> kept;
        bool usable = true;
        for (const Vector2f& point : path)
        {
            // The full 3D point is used so that depth counts in the finiteness and distance tests;
            // z is dropped afterwards.
            const Vector3f mapped = colliderToBody.MultiplyPoint3(Vector3f(point.x + offset.x, point.y + offset.y, 0));
            if (!std::isfinite(mapped.x) || !std::isfinite(mapped.y) || !std::isfinite(mapped.z) ||
                mapped.x * mapped.x + mapped.y * mapped.y + mapped.z * mapped.z > kMaxPathDistanceSquared)
            {
                // One bad point discards its whole path; the other paths are still used.
                usable = false;
                break;
            }
            Vector2f flat(std::fabs(mapped.x) < kSnapToZero ? 0.0f : mapped.x, std::fabs(mapped.y) < kSnapToZero ? 0.0f : mapped.y);
            if (!kept.empty())
            {
                const Vector2f d = flat - kept.back();
                // Measured from the last kept point, not the previous input point, so many small
                // steps still add up: with tolerance 0.1 and points at 0, 0.06 and 0.12, the
                // second is dropped and the third kept.
                if (d.x * d.x + d.y * d.y <= toleranceSquared)
                    continue;
            }
            kept.push_back(flat);
        }
        if (!usable || kept.size() < 3)
            continue;
        std::vector<TessVertex*> contour;
        for (const Vector2f& point : kept)
        {
            // Vertices are stored only once the path is accepted, so a skipped path leaves nothing
            // in the context.
            context.AddVertex(point.x, point.y);
            contour.push_back(&context.vertices.back());
        }
        contours.push_back(std::move(contour));
    }
    if (contours.empty())
    {
        gluDeleteTess(tessellator);
        return false;
    }
    // The context passed here is what the callbacks receive as their user pointer.
    gluTessBeginPolygon(tessellator, &context);
    for (const std::vector<TessVertex*>& contour : contours)
    {
        gluTessBeginContour(tessellator);
        for (TessVertex* vertex : contour)
            gluTessVertex(tessellator, vertex->coordinates, vertex);
        gluTessEndContour(tessellator);
    }
    // The triangle list is complete only when this returns, so context and its vertices must live
    // until then.
    gluTessEndPolygon(tessellator);
    gluDeleteTess(tessellator);
    // Tested after the tessellator is deleted, so this exit frees it too. Triangles emitted before
    // an error are discarded.
    if (context.tessellation.failed)
        return false;

    bool appended = false;
    for (const std::vector<int>& piece : MergeIntoConvexPieces(context.tessellation))
    {
        b2Vec2 points[kMaxPieceVertices];
        int count = 0;
        for (int index : piece)
        {
            const b2Vec2 point(float(context.tessellation.vertices[index].first), float(context.tessellation.vertices[index].second));
            // Thinned again because combined vertices never went through the first filter and
            // narrowing to float can bring points together.
            if (count > 0 && b2DistanceSquared(point, points[count - 1]) <= toleranceSquared)
                continue;
            points[count++] = point;
        }
        // The loop compares neighbours only, so the closing pair is checked here. A triangle that
        // loses its last point this way is down to 2 and is skipped below.
        if (count >= 3 && b2DistanceSquared(points[0], points[count - 1]) <= toleranceSquared)
            --count;
        // A rejected piece is left out on its own, so the shapes may cover less than the outline.
        if (count < 3 || !IsValidConvexPolygon(points, count, toleranceSquared))
            continue;
        b2PolygonShape polygon;
        if (!SetPolygonShapeChecked(polygon, points, count))
            continue;
        polygon.m_radius = GetPhysics2DSkinRadius();
        // Copied into the list only after every check, so a rejected polygon never reaches it.
        shapes.Add<b2PolygonShape>() = polygon;
        appended = true;
    }
    return appended;
}
