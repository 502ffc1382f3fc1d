// Hulls from the library's exact convex-hull computer, simplified when they exceed the
// kit's limits; triangles checked and cleaned; both written to and read from cooked bytes.

#include "Platform/PhysicsKit/CookedMeshes.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include <LinearMath/btConvexHullComputer.h>

namespace PhysicsKit
{
namespace Cooked
{
namespace
{
// Keeps squared distances within float: two coordinates differ by less than 2e18, so three squares
// add up to less than 1.2e37, below the float limit of about 3.4e38.
constexpr float kLargestCoordinate = 1e18f;
constexpr uint32_t kFormat = 1;
constexpr char kConvexMagic[4] = {'N', 'C', 'V', 'X'};
constexpr char kTriangleMagic[4] = {'N', 'T', 'R', 'I'};
// Simplification tries fewer and fewer support directions this many times at most.
constexpr int kSimplifyAttempts = 8;

// Also refuses NaN and infinity without a separate test, since neither compares as smaller than
// the limit.
bool IsUsableCoordinate(const Vec3& v)
{
    return std::fabs(v.x) < kLargestCoordinate && std::fabs(v.y) < kLargestCoordinate && std::fabs(v.z) < kLargestCoordinate;
}

// The points of a description, each finite and not too large; false otherwise.
bool ReadPoints(const BoundedData& points, std::vector<Vec3>& out)
{
    // A stride larger than a point is fine and lets points sit inside bigger vertex records; a
    // smaller one, zero included, would make them overlap.
    if (points.data == nullptr || points.count == 0 || points.count > kMaxMeshVertices || points.stride < sizeof(Vec3))
        return false;
    out.resize(points.count);
    const auto* bytes = static_cast<const unsigned char*>(points.data);
    for (uint32_t i = 0; i < points.count; ++i)
    {
        // Copied bytewise because the caller's data and stride need not be aligned for floats. The
        // offset is computed as size_t so that index times stride does not wrap in 32 bits.
        std::memcpy(&out[i], bytes + size_t(i) * points.stride, sizeof(Vec3));
        if (!IsUsableCoordinate(out[i]))
            return false;
    }
    return true;
}

float Dot(const Vec3& a, float x, float y, float z)
{
    return a.x * x + a.y * y + a.z * z;
}

float DistanceSquared(const Vec3& a, const btVector3& b)
{
    const float x = a.x - b.x(), y = a.y - b.y(), z = a.z - b.z();
    return x * x + y * y + z * z;
}

// The hull vertices furthest along `directions` directions spread evenly over the sphere
// (a golden-angle spiral), each vertex once.
std::vector<Vec3> SupportPoints(const std::vector<Vec3>& vertices, uint32_t directions)
{
    // One vertex can win several directions, so the result may hold fewer points than directions.
    // At least one vertex is required, as the search starts from the first.
    std::vector<bool> taken(vertices.size(), false);
    std::vector<Vec3> points;
    for (uint32_t i = 0; i < directions; ++i)
    {
        // Steps z evenly through the middles of equal bands, which cover equal areas of the
        // sphere: four directions give 0.75, 0.25, -0.25 and -0.75.
        const float z = 1.0f - (2.0f * float(i) + 1.0f) / float(directions);
        // The clamp keeps rounding from passing a negative number to sqrt.
        const float ring = std::sqrt(std::max(0.0f, 1.0f - z * z));
        const float angle = 2.3999632f * float(i);
        const float x = ring * std::cos(angle), y = ring * std::sin(angle);
        size_t best = 0;
        float bestDot = Dot(vertices[0], x, y, z);
        for (size_t v = 1; v < vertices.size(); ++v)
            if (const float dot = Dot(vertices[v], x, y, z); dot > bestDot)
            {
                best = v;
                bestDot = dot;
            }
        if (!taken[best])
        {
            taken[best] = true;
            points.push_back(vertices[best]);
        }
    }
    return points;
}

// The computer works on rounded coordinates: each hull vertex it gives back stands for the
// input point nearest to it, in the computer's order. The points are searched in order of
// x outwards from the vertex's x, as far as a nearer point could lie.
std::vector<Vec3> InputVerticesOf(const btConvexHullComputer& computer, const std::vector<Vec3>& input)
{
    // Sorts indices rather than points, so the input keeps its order and a match leads straight
    // back to the exact input point.
    std::vector<uint32_t> byX(input.size());
    for (uint32_t i = 0; i < byX.size(); ++i)
        byX[i] = i;
    std::sort(byX.begin(), byX.end(), [&input](uint32_t a, uint32_t b) { return input[a].x < input[b].x; });
    std::vector<Vec3> vertices;
    vertices.reserve(size_t(computer.vertices.size()));
    for (int v = 0; v < computer.vertices.size(); ++v)
    {
        const btVector3& found = computer.vertices[v];
        // The first position whose x is not below the vertex's x; the upward search begins here
        // and the downward one just before it.
        const size_t start = size_t(std::lower_bound(byX.begin(), byX.end(), found.x(), [&input](uint32_t i, float x) { return input[i].x < x; }) - byX.begin());
        // When the vertex lies beyond the largest x, start is one past the end, so the last point
        // is taken as the first candidate. The input must not be empty.
        uint32_t nearest = byX[std::min(start, byX.size() - 1)];
        float best = DistanceSquared(input[nearest], found);
        for (size_t k = start; k < byX.size(); ++k)
        {
            const float dx = input[byX[k]].x - found.x();
            // Points further on differ even more in x, so none can be nearer. With a best of 0.01,
            // a dx of 0.2 gives 0.04 and ends the search.
            if (dx * dx > best)
                break;
            if (const float d = DistanceSquared(input[byX[k]], found); d < best)
            {
                best = d;
                nearest = byX[k];
            }
        }
        // Tests before it decrements, so it begins at start - 1, and a start of 0 skips the loop
        // instead of wrapping the unsigned index.
        for (size_t k = start; k-- > 0;)
        {
            const float dx = input[byX[k]].x - found.x();
            if (dx * dx > best)
                break;
            if (const float d = DistanceSquared(input[byX[k]], found); d < best)
            {
                best = d;
                nearest = byX[k];
            }
        }
        vertices.push_back(input[nearest]);
    }
    return vertices;
}

// A tetrahedron, with four vertices and four faces, is the smallest solid. The faces are counted
// too because a flat polygon can also have four or more corners.
bool IsSolidHull(const btConvexHullComputer& computer)
{
    return computer.vertices.size() >= 4 && computer.faces.size() >= 4;
}

// Lowest byte first whatever the machine's own order: 0x01020304 is stored as 04 03 02 01.
void PutU32(std::vector<uint8_t>& bytes, uint32_t value)
{
    for (int shift = 0; shift < 32; shift += 8)
        bytes.push_back(uint8_t(value >> shift));
}

// Stores the bit pattern of each float, so reading gives back exactly the same coordinate.
void PutVertices(std::vector<uint8_t>& bytes, const std::vector<Vec3>& vertices)
{
    for (const Vec3& v : vertices)
        for (float component : {v.x, v.y, v.z})
        {
            uint32_t bits;
            std::memcpy(&bits, &component, sizeof(bits));
            PutU32(bytes, bits);
        }
}

// The stream takes a 32-bit count, so a larger block is refused before the cast could cut it. A
// partial write counts as failure.
bool WriteAll(OutputStream& stream, const std::vector<uint8_t>& bytes)
{
    return bytes.size() <= UINT32_MAX && stream.write(bytes.data(), uint32_t(bytes.size())) == bytes.size();
}

// Reads little-endian fields from input data; any short read spoils the rest.
class CookedReader
{
public:
    explicit CookedReader(InputData& stream) : m_Stream(stream), m_Length(stream.getLength()) {}

    // Once a read has failed the stream is not touched again, so callers can read several fields
    // and test Good once afterwards.
    bool Bytes(void* destination, uint64_t count)
    {
        m_Good = m_Good && count <= m_Length && m_Stream.read(destination, uint32_t(count)) == count;
        return m_Good;
    }
    uint32_t U32()
    {
        // Zeroed so that a skipped read yields 0 and not an indeterminate value. Such a 0 looks
        // like data, which is why callers must still test Good.
        uint8_t bytes[4] = {0, 0, 0, 0};
        Bytes(bytes, 4);
        return uint32_t(bytes[0]) | uint32_t(bytes[1]) << 8 | uint32_t(bytes[2]) << 16 | uint32_t(bytes[3]) << 24;
    }
    bool Header(const char (&magic)[4])
    {
        char found[4] = {0, 0, 0, 0};
        return Bytes(found, 4) && std::memcmp(found, magic, 4) == 0 && U32() == kFormat;
    }
    // Room for `count` records of `size` bytes: never more than the data holds, so that
    // nothing is allocated for bytes that are not there.
    bool Holds(uint32_t count, uint32_t size) const { return m_Good && uint64_t(count) * size <= m_Length; }
    bool Vertices(uint32_t count, std::vector<Vec3>& vertices)
    {
        // Tested before the resize: a count of 1000 asks for 12000 bytes and is refused when the
        // data is only 500 bytes long.
        if (!Holds(count, sizeof(Vec3)))
            return m_Good = false;
        vertices.resize(count);
        for (Vec3& v : vertices)
            for (float* component : {&v.x, &v.y, &v.z})
            {
                const uint32_t bits = U32();
                std::memcpy(component, &bits, sizeof(bits));
            }
        // Any four bytes can be read as a float, so NaN, infinite and oversized values are turned
        // away here, by the same limit that cooking applies.
        for (const Vec3& v : vertices)
            m_Good = m_Good && IsUsableCoordinate(v);
        return m_Good;
    }
    bool Good() const { return m_Good; }

private:
    InputData& m_Stream;
    // The length of the whole data, taken once at the start and not reduced by reading; a read
    // past the end is caught by its short count.
    uint64_t m_Length;
    bool m_Good = true;
};

// Returns false so that a reader can report and give up in one statement.
bool RefuseBytes(const char* message)
{
    ReportError(kErrorInvalidParameter, message, __FILE__, __LINE__);
    return false;
}
} // namespace

// Compares the squared length of the cross product, which is four times the squared area: legs of
// 3 and 4 give 144. Edges so short that this underflows to zero, or so long that it overflows to
// infinity, count as having no area.
bool HasArea(const Vec3& a, const Vec3& b, const Vec3& c)
{
    const btVector3 cross = (btVector3(b.x, b.y, b.z) - btVector3(a.x, a.y, a.z)).cross(btVector3(c.x, c.y, c.z) - btVector3(a.x, a.y, a.z));
    const float area = cross.length2();
    return area > 0.0f && std::isfinite(area);
}

// Computes the exact hull, thins it until it fits the limits, then walks its faces into polygon
// lists. Only an invalid description is reported as an error; other failures show in the result
// code alone. The hull may be used only after success, since a failure during the face walk leaves
// it partly filled.
ConvexCookingResult BuildHull(const ConvexMeshDesc& desc, ConvexData& hull)
{
    std::vector<Vec3> points;
    if ((desc.flags & kConvexComputeConvex) == 0 || !ReadPoints(desc.points, points))
    {
        ReportError(kErrorInvalidParameter, "cookConvexMesh: the convex mesh description is not valid.", __FILE__, __LINE__);
        return kConvexCookingFailure;
    }
    if (points.size() < 4)
        return kConvexCookingZeroAreaTestFailed;
    // Limits outside the range are moved into it, not refused: 0 becomes 4, the fewest vertices a
    // solid can have.
    const uint32_t vertexLimit = std::clamp<uint32_t>(desc.vertexLimit, 4, kMaxHullVertices);
    btConvexHullComputer computer;
    computer.compute(&points[0].x, int(sizeof(Vec3)), int(points.size()), 0.0f, 0.0f);
    if (!IsSolidHull(computer))
        return kConvexCookingZeroAreaTestFailed;
    // Too many vertices or polygons: the hull of the vertices furthest along fewer
    // directions, until both fit.
    std::vector<Vec3> vertices = InputVerticesOf(computer, points);
    // Every pass replaces vertices and computer together, since the faces refer to vertices by
    // position. After the first pass the vertex limit holds, so further passes serve only the
    // polygon limit.
    for (int attempt = 0; uint32_t(vertices.size()) > vertexLimit || uint32_t(computer.faces.size()) > kMaxHullPolygons; ++attempt)
    {
        const uint32_t count = uint32_t(vertices.size());
        // Drops at least a quarter of the vertices, rounded down: 200 vertices with a limit of 255
        // give 150 directions, and 100 with a limit of 64 give 64.
        const uint32_t directions = std::min(vertexLimit, count - count / 4);
        // Four vertices would leave 4 - 1 = 3 directions, too few for a solid, so thinning ends
        // there.
        if (attempt == kSimplifyAttempts || directions < 4)
            return kConvexCookingPolygonsLimitReached;
        const std::vector<Vec3> support = SupportPoints(vertices, directions);
        computer.compute(&support[0].x, int(sizeof(Vec3)), int(support.size()), 0.0f, 0.0f);
        // The hull was solid before, so only the choice of support points can have flattened it;
        // hence a different result from the test above.
        if (!IsSolidHull(computer))
            return kConvexCookingFailure;
        vertices = InputVerticesOf(computer, support);
    }
    hull = ConvexData();
    hull.vertices = std::move(vertices);
    for (int f = 0; f < computer.faces.size(); ++f)
    {
        // Each face entry is the index of one of its edges; following the next edge of the face
        // leads round the polygon and back to the start.
        const btConvexHullComputer::Edge* start = &computer.edges[computer.faces[f]];
        const btConvexHullComputer::Edge* edge = start;
        uint32_t size = 0;
        do
        {
            // Target numbers index the computer's vertices. They fit hull.vertices unchanged
            // because InputVerticesOf keeps that order.
            hull.polygonIndices.push_back(uint8_t(edge->getTargetVertex()));
            edge = edge->getNextEdgeOfFace();
        } while (edge != start && ++size < kMaxHullVertices);
        // The walk ended at the size limit without closing. On a closed walk size is one less than
        // the corners, as the last edge skips the increment: a triangle ends with 2, stored as 3.
        if (edge != start)
            return kConvexCookingFailure;
        hull.polygonSizes.push_back(uint8_t(size + 1));
    }
    return kConvexCookingSuccess;
}

// With clean set, triangles without area are dropped; otherwise they are kept, but at least one
// triangle must have area. Vertices that no triangle uses stay, so the indices need no
// renumbering. After a failure the mesh may be partly filled.
bool BuildTriangles(const TriangleMeshDesc& desc, bool clean, TriangleData& mesh)
{
    const BoundedData& triangles = desc.triangles;
    if (!ReadPoints(desc.points, mesh.vertices) || triangles.data == nullptr || triangles.count == 0 || triangles.count > kMaxMeshTriangles ||
        triangles.stride < 3 * sizeof(uint32_t))
    {
        ReportError(kErrorInvalidParameter, "cookTriangleMesh: the triangle mesh description is not valid.", __FILE__, __LINE__);
        return false;
    }
    const auto* bytes = static_cast<const unsigned char*>(triangles.data);
    const uint32_t vertexCount = uint32_t(mesh.vertices.size());
    mesh.indices.clear();
    mesh.indices.reserve(size_t(triangles.count) * 3);
    bool anyArea = false;
    for (uint32_t t = 0; t < triangles.count; ++t)
    {
        uint32_t corner[3];
        std::memcpy(corner, bytes + size_t(t) * triangles.stride, sizeof(corner));
        // Has to come before HasArea, which uses the corners as positions in the vertex list.
        if (corner[0] >= vertexCount || corner[1] >= vertexCount || corner[2] >= vertexCount)
        {
            ReportError(kErrorInvalidParameter, "cookTriangleMesh: a triangle names a vertex that is not there.", __FILE__, __LINE__);
            return false;
        }
        // Exchanging two corners reverses the winding, so (0, 1, 2) becomes (0, 2, 1); the area
        // stays the same.
        if ((desc.flags & kMeshFlipNormals) != 0)
            std::swap(corner[1], corner[2]);
        const bool area = HasArea(mesh.vertices[corner[0]], mesh.vertices[corner[1]], mesh.vertices[corner[2]]);
        anyArea |= area;
        if (clean && !area)
            continue;
        mesh.indices.insert(mesh.indices.end(), corner, corner + 3);
    }
    if (!anyArea)
    {
        ReportError(kErrorInvalidParameter, "cookTriangleMesh: no triangle of the mesh has any area.", __FILE__, __LINE__);
        return false;
    }
    return true;
}

// Lays out magic, format, three counts, vertices, then one byte per polygon size and per index. A
// tetrahedron takes 20 + 48 + 4 + 12 = 84 bytes. Read expects exactly this order, so the two must
// change together, with a new kFormat.
bool Write(const ConvexData& hull, OutputStream& stream)
{
    std::vector<uint8_t> bytes(kConvexMagic, kConvexMagic + 4);
    PutU32(bytes, kFormat);
    PutU32(bytes, uint32_t(hull.vertices.size()));
    PutU32(bytes, uint32_t(hull.polygonSizes.size()));
    PutU32(bytes, uint32_t(hull.polygonIndices.size()));
    PutVertices(bytes, hull.vertices);
    bytes.insert(bytes.end(), hull.polygonSizes.begin(), hull.polygonSizes.end());
    bytes.insert(bytes.end(), hull.polygonIndices.begin(), hull.polygonIndices.end());
    return WriteAll(stream, bytes);
}

// Here the indices are 32 bits wide and the count stored is that of triangles: one triangle on
// three vertices takes 16 + 36 + 12 = 64 bytes.
bool Write(const TriangleData& mesh, OutputStream& stream)
{
    std::vector<uint8_t> bytes(kTriangleMagic, kTriangleMagic + 4);
    PutU32(bytes, kFormat);
    PutU32(bytes, uint32_t(mesh.vertices.size()));
    PutU32(bytes, uint32_t(mesh.indices.size() / 3));
    PutVertices(bytes, mesh.vertices);
    for (uint32_t index : mesh.indices)
        PutU32(bytes, index);
    return WriteAll(stream, bytes);
}

// Accepts only bytes whose counts, sizes and indices agree with one another. The hull is filled
// while reading, so it may be used only when the result is true.
bool Read(InputData& stream, ConvexData& hull)
{
    constexpr const char* kRefused = "createConvexMesh: the cooked bytes do not hold a convex mesh.";
    CookedReader reader(stream);
    if (!reader.Header(kConvexMagic))
        return RefuseBytes(kRefused);
    const uint32_t vertexCount = reader.U32();
    const uint32_t polygonCount = reader.U32();
    const uint32_t indexCount = reader.U32();
    // The order matters: the counts are checked before anything is allocated from them. The index
    // count has no fixed limit here, so the data's length bounds it until the sizes are summed.
    if (!reader.Good() || vertexCount < 4 || vertexCount > kMaxHullVertices || polygonCount < 4 || polygonCount > kMaxHullPolygons ||
        !reader.Vertices(vertexCount, hull.vertices) || !reader.Holds(polygonCount, 1) || !reader.Holds(indexCount, 1))
        return RefuseBytes(kRefused);
    hull.polygonSizes.resize(polygonCount);
    hull.polygonIndices.resize(indexCount);
    if (!reader.Bytes(hull.polygonSizes.data(), polygonCount) || !reader.Bytes(hull.polygonIndices.data(), indexCount))
        return RefuseBytes(kRefused);
    uint64_t total = 0;
    for (uint8_t size : hull.polygonSizes)
    {
        // A polygon needs three corners and cannot have more corners than the hull has vertices.
        if (size < 3 || size > vertexCount)
            return RefuseBytes(kRefused);
        total += size;
    }
    // The sizes divide the index list into polygons, so they must use it up exactly: four
    // triangles need 12 indices.
    if (total != indexCount)
        return RefuseBytes(kRefused);
    for (uint8_t index : hull.polygonIndices)
        if (index >= vertexCount)
            return RefuseBytes(kRefused);
    return true;
}

// Applies the same rule as BuildTriangles, that some triangle must have area, so a mesh without
// any is refused on loading too.
bool Read(InputData& stream, TriangleData& mesh)
{
    constexpr const char* kRefused = "createTriangleMesh: the cooked bytes do not hold a triangle mesh.";
    CookedReader reader(stream);
    if (!reader.Header(kTriangleMagic))
        return RefuseBytes(kRefused);
    const uint32_t vertexCount = reader.U32();
    const uint32_t triangleCount = reader.U32();
    if (!reader.Good() || vertexCount < 3 || vertexCount > kMaxMeshVertices || triangleCount < 1 || triangleCount > kMaxMeshTriangles ||
        !reader.Vertices(vertexCount, mesh.vertices) || !reader.Holds(triangleCount, 3 * sizeof(uint32_t)))
        return RefuseBytes(kRefused);
    mesh.indices.resize(size_t(triangleCount) * 3);
    bool anyArea = false;
    for (size_t t = 0; t < mesh.indices.size(); t += 3)
    {
        for (size_t k = 0; k < 3; ++k)
        {
            // After a short read this gives 0, which passes the range test; the loop then runs on
            // over zeros and the Good test behind it refuses the mesh.
            mesh.indices[t + k] = reader.U32();
            if (mesh.indices[t + k] >= vertexCount)
                return RefuseBytes(kRefused);
        }
        // Once one triangle with area is found the rest are not measured, though their indices are
        // still checked.
        anyArea = anyArea || HasArea(mesh.vertices[mesh.indices[t]], mesh.vertices[mesh.indices[t + 1]], mesh.vertices[mesh.indices[t + 2]]);
    }
    if (!reader.Good() || !anyArea)
        return RefuseBytes(kRefused);
    return true;
}
} // namespace Cooked
} // namespace PhysicsKit
