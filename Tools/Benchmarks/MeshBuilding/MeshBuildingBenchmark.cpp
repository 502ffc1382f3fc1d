// The mesh-building package's costs beside plain C++ doing the same work:
//   SharedVertexGroup.FromPositions on 2,704 positions (a 51 x 51 quad plane, four corners
//     per quad, so most positions are shared)   vs the same thousandth-grid keys grouped in
//     a std::unordered_map of int lists
//   VertexRecord.GetHashCode over 100,000 records   vs the same fold written inline
//   UVLayout.ProjectFace of each of the plane's 676 quads, fitted to the unit square
//     vs the same steps over std::vector (it also prints the script objects one pass
//     makes: the in-place path makes none)
//   MeshUtility.SmoothNormals over the plane's 2,704 vertexes, one smoothing group
//     vs the same per-group averaging over std::vector
//   Edge.UniqueEdges and Edge.MatchPerimeterEdges of the plane's 2,704 outline edges
//     vs one std::unordered_set pass over the same unordered pairs
// The package pays for the checked rounding, the script dictionary and the script arrays.
// Each pair runs in alternating rounds and stands for the median of its rounds.

#include <benchmark/benchmark.h>

#include "Tools/Benchmarks/Common/PairReporter.h"

#include <cmath>
#include <cstdint>
#include <unordered_map>
#include <vector>

#include <algorithm>
#include <unordered_set>

#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "Platform/ScriptRuntime/ScriptRuntime.h"
#include "ScriptApi/MeshBuilding/Core/EditableMesh.h"
#include "ScriptApi/MeshBuilding/Core/SharedVertexGroup.h"
#include "ScriptApi/MeshBuilding/Geometry/MeshUtility.h"
#include "ScriptApi/MeshBuilding/Geometry/UVLayout.h"
#include "ScriptApi/MeshBuilding/Geometry/VertexRecord.h"

namespace
{
using Nuvro::MeshBuilding::ArrayRef;
using Nuvro::MeshBuilding::Edge;
using Nuvro::MeshBuilding::EditableFace;
using Nuvro::MeshBuilding::EditableMesh;
using Nuvro::MeshBuilding::SharedVertexGroup;
using Nuvro::MeshBuilding::UVLayout;
using Nuvro::MeshBuilding::UVSettings;
using Nuvro::MeshBuilding::VertexRecord;
using NuvroEngine::Vector3;
using ScriptRuntime::Ref;

// Builds one plane of separate quads and runs each mesh-building operation on it twice, once
// through the package's script objects and once over plain containers. Both sides rest on the same
// numbering: quad q is row * 26 + column and owns vertexes 4q to 4q + 3, so index lists, outline
// edges and patches can be worked out from q alone. Inputs are prepared before each state loop,
// which keeps them out of the timing. The benchmarks that touch script objects open a script
// domain first, and main registers the pairs under the names it later prints.
constexpr int kQuadsPerSide = 26;  // 26 x 26 quads x 4 corners = 2,704 positions
constexpr int kRecords = 100000;

// Corner bit 0 steps along x and bit 1 along z, so corner 3 of quad 27 (row 1, column 1) is index
// 111 at (0.2, 0, 0.2). The integer sum is formed before the scaling, so neighbouring quads get
// bit-identical coordinates for a shared point: column 5 + 1 and column 6 + 0 both give 6 * 0.1f.
std::vector<Vector3> PlanePositions()
{
    std::vector<Vector3> positions;
    for (int row = 0; row < kQuadsPerSide; ++row)
        for (int column = 0; column < kQuadsPerSide; ++column)
            for (int corner = 0; corner < 4; ++corner)
                positions.push_back(Vector3{static_cast<float>(column + corner % 2) * 0.1f, 0.0f, static_cast<float>(row + corner / 2) * 0.1f});
    return positions;
}

// Ties the script runtime to a scope. It has to be the first local of a benchmark: locals are
// destroyed in reverse order, so the script references declared after it are released before
// Shutdown runs.
struct Domain
{
    Domain() { ScriptRuntime::InitializeDomain("Mesh building benchmark"); }
    ~Domain() { ScriptRuntime::Shutdown(); }
};

void BM_PackageFromPositions(benchmark::State& state)
{
    Domain domain;
    std::vector<Vector3> source = PlanePositions();
    ArrayRef<Vector3> positions = ScriptRuntime::NewArray<Vector3>(static_cast<int32_t>(source.size()));
    for (size_t i = 0; i < source.size(); ++i)
        (*positions.Get())[static_cast<int32_t>(i)] = source[i];
    for (auto _ : state)
    {
        auto groups = SharedVertexGroup::FromPositions(positions);
        benchmark::DoNotOptimize(groups.Get());
    }
}

struct GridKey
{
    int32_t x, y, z;
    bool operator==(const GridKey& other) const { return x == other.x && y == other.y && z == other.z; }
};
// Keys with equal hashes merely share a bucket, since operator== still compares all three
// coordinates. The sum is taken in int before the casts, which fits this plane: coordinates run
// from 0 to 2600, and (100, 0, 200) gives 658503 + 84100 + 200 = 742803.
struct GridKeyHash
{
    size_t operator()(const GridKey& key) const { return static_cast<size_t>(static_cast<uint32_t>(658503 + 841 * key.x + 29 * key.y + key.z)); }
};

void BM_PlainFromPositions(benchmark::State& state)
{
    std::vector<Vector3> positions = PlanePositions();
    for (auto _ : state)
    {
        // Made anew in each pass, so allocating and freeing the map and its lists is part of the
        // measured time.
        std::unordered_map<GridKey, std::vector<int32_t>, GridKeyHash> groups;
        for (size_t i = 0; i < positions.size(); ++i)
        {
            // Rounds to the nearest thousandth instead of truncating, because a float product may
            // land just below the whole number it stands for and would then fall into the
            // neighbouring cell.
            GridKey key{static_cast<int32_t>(std::nearbyint(positions[i].x * 1000.0f)), static_cast<int32_t>(std::nearbyint(positions[i].y * 1000.0f)),
                        static_cast<int32_t>(std::nearbyint(positions[i].z * 1000.0f))};
            // The first position of a cell creates an empty list and later ones append to it, so
            // each list holds its indexes in ascending order. The 2,704 positions end up in 27 x
            // 27 = 729 groups.
            groups[key].push_back(static_cast<int32_t>(i));
        }
        benchmark::DoNotOptimize(groups.size());
    }
}

void BM_PackageRecordHash(benchmark::State& state)
{
    Domain domain;
    std::vector<Ref<VertexRecord>> records;
    for (int i = 0; i < kRecords; ++i)
    {
        Ref<VertexRecord> record = VertexRecord::New(true);
        record->position = Vector3{static_cast<float>(i) * 0.01f, 1.0f, 2.0f};
        record->uv = NuvroEngine::Vector2{static_cast<float>(i % 100) * 0.01f, 0.5f};
        records.push_back(record);
    }
    for (auto _ : state)
    {
        // Folding every hash into one value that is handed to DoNotOptimize keeps the calls from
        // being dropped as unused. XOR is used because it cannot overflow a signed integer.
        int32_t sum = 0;
        for (const Ref<VertexRecord>& record : records)
            sum ^= record->GetHashCode();
        benchmark::DoNotOptimize(sum);
    }
}

void BM_PlainRecordHash(benchmark::State& state)
{
    struct Plain
    {
        float position[3];
        float uv[2];
        float normal[3];
    };
    std::vector<Plain> records;
    for (int i = 0; i < kRecords; ++i)
        records.push_back(Plain{{static_cast<float>(i) * 0.01f, 1.0f, 2.0f}, {static_cast<float>(i % 100) * 0.01f, 0.5f}, {0, 0, 0}});
    // The product is formed in float and widened only for the rounding, so float precision decides
    // the result. It must fit an int32_t, and the largest one here is about 999,990. The final
    // cast to unsigned makes the multiplications that follow wrap modulo 2^32 instead of
    // overflowing.
    auto round = [](float c) { return static_cast<uint32_t>(static_cast<int32_t>(std::nearbyint(static_cast<double>(c * 1000.0f)))); };
    for (auto _ : state)
    {
        uint32_t sum = 0;
        for (const Plain& r : records)
        {
            // 658503 is 27 * 29^3, so this equals the nested fold ((27 * 29 + x) * 29 + y) * 29 +
            // z. The first record, at (0, 1, 2), gives 658503 + 0 + 29000 + 2000 = 689503.
            uint32_t p = 658503u + 841u * round(r.position[0]) + 29u * round(r.position[1]) + round(r.position[2]);
            uint32_t u = 22707u + 29u * round(r.uv[0]) + round(r.uv[1]);
            uint32_t n = 658503u + 841u * round(r.normal[0]) + 29u * round(r.normal[1]) + round(r.normal[2]);
            // The same kind of fold multiplied out: ((27 * 29 + p) * 29 + u) * 31 + n. For the
            // first record p = 689503, u = 23207 and n = 658503 give 621945034; records further on
            // exceed 32 bits and wrap.
            sum ^= 703917u + 899u * p + 31u * u + n;
        }
        benchmark::DoNotOptimize(sum);
    }
}
constexpr int kQuads = kQuadsPerSide * kQuadsPerSide;

// Copies the plane into a script array element by element. The caller must already hold a live
// Domain.
ArrayRef<Vector3> ScriptPositions()
{
    std::vector<Vector3> source = PlanePositions();
    ArrayRef<Vector3> positions = ScriptRuntime::NewArray<Vector3>(static_cast<int32_t>(source.size()));
    for (size_t i = 0; i < source.size(); ++i)
        (*positions.Get())[static_cast<int32_t>(i)] = source[i];
    return positions;
}

// The plane as an editable model: one two-triangle face per quad, groups from the positions.
Ref<EditableMesh> PlaneModel()
{
    Ref<EditableMesh> mesh = ScriptRuntime::New<EditableMesh>();
    mesh->set_positions(ScriptPositions());
    // Sized from the vertex count, so it comes after the positions are set. The projection writes
    // its results into this array in place.
    mesh->set_uvs(ScriptRuntime::NewArray<NuvroEngine::Vector2>(mesh->vertexCount()));
    ArrayRef<Ref<EditableFace>> faces = ScriptRuntime::NewArray<Ref<EditableFace>>(kQuads);
    for (int32_t q = 0; q < kQuads; ++q)
    {
        ArrayRef<int32_t> indexes = ScriptRuntime::NewArray<int32_t>(6);
        const int32_t o = 4 * q;
        // Both triangles wind the same way and share the diagonal o + 1 to o + 2, which leaves the
        // quad's four sides as its outline. Quad 1 gets 4, 5, 6 and 5, 7, 6.
        const int32_t corners[6] = {o, o + 1, o + 2, o + 1, o + 3, o + 2};
        for (int32_t k = 0; k < 6; ++k)
            (*indexes.Get())[k] = corners[k];
        // Without an engine there is no default material to look up: the faces have none.
        (*faces.Get())[q] = EditableFace::New(indexes, nullptr, UVSettings::New(), 0, -1, 0, false);
    }
    mesh->SetFaces(faces);
    mesh->set_sharedVertexGroups(SharedVertexGroup::FromPositions(mesh->positions()));
    return mesh;
}

void BM_PackageProjectLayout(benchmark::State& state)
{
    Domain domain;
    Ref<EditableMesh> mesh = PlaneModel();
    // The index lists are fetched once ahead of the loop, so the timed part holds only the
    // projection calls.
    std::vector<ArrayRef<int32_t>> patches;
    for (const Ref<EditableFace>& face : *mesh->faces().Get())
        patches.push_back(face->distinctIndexes());
    Ref<UVSettings> settings = UVSettings::New();
    settings->fill = UVSettings::Fill::Fit;
    const Vector3 up{0, 1, 0};
    // Read after the model, the patches and the settings exist, so those objects stay out of the
    // difference taken below.
    const size_t objectsBefore = ScriptRuntime::GetLiveObjectCount();
    for (auto _ : state)
        for (const ArrayRef<int32_t>& patch : patches)
            UVLayout::ProjectFace(mesh->positions(), mesh->uvs(), patch, *settings.Get(), up);
    state.counters["objects/pass"] = static_cast<double>(ScriptRuntime::GetLiveObjectCount() - objectsBefore);
    benchmark::DoNotOptimize((*mesh->uvs().Get())[5]);
}

// The same steps over std::vector: the axes of the normal, the projection through each
// patch's index list, the fit to the unit square and the centre of the result.
void BM_PlainProjectLayout(benchmark::State& state)
{
    const std::vector<Vector3> positions = PlanePositions();
    std::vector<NuvroEngine::Vector2> uvs(positions.size());
    std::vector<std::vector<int32_t>> patches;
    for (int q = 0; q < kQuads; ++q)
        patches.push_back({4 * q, 4 * q + 1, 4 * q + 2, 4 * q + 3});
    const Vector3 normal{0, 1, 0};
    NuvroEngine::Vector2 pivot{0, 0};
    for (auto _ : state)
        for (const std::vector<int32_t>& patch : patches)
        {
            // For the normal (0, 1, 0) this yields u = (1, 0, 0) and v = (0, 0, 1), so a corner
            // projects to its (x, z). The helper axis must not be parallel to the normal, or the
            // cross product would be zero. The axes are derived again for each patch, as part of
            // the per-face work being compared.
            const Vector3 u = Vector3::Normalize(Vector3::Cross(normal, Vector3{0, 0, 1}));
            const Vector3 v = Vector3::Normalize(Vector3::Cross(u, normal));
            // Starts again from the positions and not from the UVs of the previous pass, so
            // repeated passes do equal work.
            for (int32_t i : patch)
                uvs[static_cast<size_t>(i)] = NuvroEngine::Vector2{Vector3::Dot(u, positions[static_cast<size_t>(i)]), Vector3::Dot(v, positions[static_cast<size_t>(i)])};
            // The bounds start at the patch's first corner; starting at zero would wrongly pull
            // the origin into patches that lie away from it.
            NuvroEngine::Vector2 min = uvs[static_cast<size_t>(patch[0])];
            NuvroEngine::Vector2 max = min;
            for (int32_t i : patch)
            {
                min.x = std::min(min.x, uvs[static_cast<size_t>(i)].x);
                min.y = std::min(min.y, uvs[static_cast<size_t>(i)].y);
                max.x = std::max(max.x, uvs[static_cast<size_t>(i)].x);
                max.y = std::max(max.y, uvs[static_cast<size_t>(i)].y);
            }
            // One divisor for both axes keeps the patch's proportions. Quad 27 spans 0.1 to 0.2 on
            // both axes, so the side is about 0.1 and corner 3 lands at about (1, 1). The division
            // needs a patch with some extent, which each quad here has.
            const float side = std::max(max.x - min.x, max.y - min.y);
            for (int32_t i : patch)
                uvs[static_cast<size_t>(i)] = (uvs[static_cast<size_t>(i)] - min) / side;
            // Measured again because the fit has just moved the UVs. The bounds are now about (0,
            // 0) to (1, 1), which puts the pivot near (0.5, 0.5).
            NuvroEngine::Vector2 low = uvs[static_cast<size_t>(patch[0])];
            NuvroEngine::Vector2 high = low;
            for (int32_t i : patch)
            {
                low.x = std::min(low.x, uvs[static_cast<size_t>(i)].x);
                low.y = std::min(low.y, uvs[static_cast<size_t>(i)].y);
                high.x = std::max(high.x, uvs[static_cast<size_t>(i)].x);
                high.y = std::max(high.y, uvs[static_cast<size_t>(i)].y);
            }
            pivot = (low + high) * 0.5f;
        }
    benchmark::DoNotOptimize(uvs[5]);
    benchmark::DoNotOptimize(pivot);
}

void BM_PackageSmoothNormals(benchmark::State& state)
{
    Domain domain;
    Ref<EditableMesh> mesh = PlaneModel();
    for (const Ref<EditableFace>& face : *mesh->faces().Get())
        face->smoothingGroup = 1;
    ArrayRef<Vector3> normals = ScriptRuntime::NewArray<Vector3>(mesh->vertexCount());
    for (auto _ : state)
    {
        // Smoothing overwrites the array, so it is refilled to give each pass the same input. The
        // plain version refills inside its loop too, so both sides carry that cost.
        for (int32_t i = 0; i < normals->Length(); ++i)
            (*normals.Get())[i] = Vector3{static_cast<float>(i % 3), 1.0f, 0.0f};
        Nuvro::MeshBuilding::MeshUtility::SmoothNormals(*mesh.Get(), normals);
    }
    benchmark::DoNotOptimize((*normals.Get())[5]);
}

void BM_PlainSmoothNormals(benchmark::State& state)
{
    Domain domain;
    Ref<EditableMesh> mesh = PlaneModel();
    // The script model serves only as the source of the groups. They are copied into vectors
    // before timing, so the loop below averages over the same groups without touching script
    // objects.
    std::vector<std::vector<int32_t>> groups;
    for (const Ref<SharedVertexGroup>& group : *mesh->sharedVertexGroups().Get())
        groups.emplace_back(group->m_Indexes->begin(), group->m_Indexes->end());
    std::vector<int32_t> smoothing(static_cast<size_t>(mesh->vertexCount()), 1);
    std::vector<Vector3> normals(smoothing.size());
    for (auto _ : state)
    {
        for (size_t i = 0; i < normals.size(); ++i)
            normals[i] = Vector3{static_cast<float>(i % 3), 1.0f, 0.0f};
        for (const std::vector<int32_t>& group : groups)
        {
            Vector3 sum{0, 0, 0};
            // Stays zero if no member passes the smoothing test, and the division below would then
            // be by zero. Here all vertexes carry 1, so the count equals the group's size: four
            // inside the plane, two along its border, one at its corners.
            float count = 0;
            for (int32_t index : group)
                if (smoothing[static_cast<size_t>(index)] == 1)
                {
                    sum = sum + normals[static_cast<size_t>(index)];
                    count += 1;
                }
            // Writing waits until the sum is complete, since storing averages during the first
            // loop would feed them back into it. Vertexes 3, 6, 105 and 108 meet at one point with
            // the normal (0, 1, 0) each, so the sum (0, 4, 0) over 4 gives (0, 1, 0).
            for (int32_t index : group)
                normals[static_cast<size_t>(index)] = sum / count;
        }
    }
    benchmark::DoNotOptimize(normals[5]);
}

void BM_PackageUniqueEdges(benchmark::State& state)
{
    Domain domain;
    Ref<EditableMesh> mesh = PlaneModel();
    // The outline edges are collected once outside the loop, so only the search for unique ones is
    // timed.
    ArrayRef<Ref<Edge>> edges = Edge::AllPerimeterEdges(mesh->faces());
    for (auto _ : state)
        benchmark::DoNotOptimize(Edge::UniqueEdges(edges).Get());
}

void BM_PackageMatchPerimeterEdges(benchmark::State& state)
{
    Domain domain;
    Ref<EditableMesh> mesh = PlaneModel();
    ArrayRef<Ref<Edge>> edges = Edge::AllPerimeterEdges(mesh->faces());
    for (auto _ : state)
        benchmark::DoNotOptimize(Edge::MatchPerimeterEdges(*mesh.Get(), edges).Get());
}

void BM_PlainEdgeSet(benchmark::State& state)
{
    std::vector<std::pair<int32_t, int32_t>> edges;
    for (int32_t q = 0; q < kQuads; ++q)
    {
        const int32_t o = 4 * q;
        // Lists the four sides and leaves out the diagonal. Quads do not share vertex numbers, so
        // a side common to two quads appears as two different pairs, such as 1-3 in quad 0 and 4-6
        // in quad 1.
        for (std::pair<int32_t, int32_t> edge : {std::pair{o, o + 1}, std::pair{o + 2, o}, std::pair{o + 1, o + 3}, std::pair{o + 3, o + 2}})
            edges.push_back(edge);
    }
    for (auto _ : state)
    {
        std::unordered_set<uint64_t> seen;
        // Room for all edges up front avoids rehashing while they are inserted.
        seen.reserve(edges.size());
        // Puts the smaller index in the high 32 bits and the larger in the low ones, so direction
        // does not matter: (2, 0) and (0, 2) both become the key 2. An edge already seen leaves
        // the set unchanged.
        for (const auto& [x, y] : edges)
            seen.insert((static_cast<uint64_t>(std::min(x, y)) << 32) | static_cast<uint32_t>(std::max(x, y)));
        benchmark::DoNotOptimize(seen.size());
    }
}
} // namespace

int main(int argc, char** argv)
{
    RegisterAlternatingRounds({{"BM_PackageFromPositions", &BM_PackageFromPositions}, {"BM_PlainFromPositions", &BM_PlainFromPositions}});
    RegisterAlternatingRounds({{"BM_PackageRecordHash", &BM_PackageRecordHash}, {"BM_PlainRecordHash", &BM_PlainRecordHash}});
    RegisterAlternatingRounds({{"BM_PackageProjectLayout", &BM_PackageProjectLayout}, {"BM_PlainProjectLayout", &BM_PlainProjectLayout}});
    RegisterAlternatingRounds({{"BM_PackageSmoothNormals", &BM_PackageSmoothNormals}, {"BM_PlainSmoothNormals", &BM_PlainSmoothNormals}});
    // The two edge operations share one plain baseline, so all three are registered together and
    // their rounds alternate with one another.
    RegisterAlternatingRounds({{"BM_PackageUniqueEdges", &BM_PackageUniqueEdges},
                               {"BM_PackageMatchPerimeterEdges", &BM_PackageMatchPerimeterEdges},
                               {"BM_PlainEdgeSet", &BM_PlainEdgeSet}});
    // The names given to PrintPair have to be spelled exactly as they were registered above.
    // BM_PlainEdgeSet appears twice, once against each edge operation.
    return RunBenchmarks(argc, argv, [](const PairReporter& reporter) {
        PairReporter::PrintPairHeading();
        reporter.PrintPair("BM_PackageFromPositions", "BM_PlainFromPositions");
        reporter.PrintPair("BM_PackageRecordHash", "BM_PlainRecordHash");
        reporter.PrintPair("BM_PackageProjectLayout", "BM_PlainProjectLayout");
        reporter.PrintPair("BM_PackageSmoothNormals", "BM_PlainSmoothNormals");
        reporter.PrintPair("BM_PackageUniqueEdges", "BM_PlainEdgeSet");
        reporter.PrintPair("BM_PackageMatchPerimeterEdges", "BM_PlainEdgeSet");
    });
}
