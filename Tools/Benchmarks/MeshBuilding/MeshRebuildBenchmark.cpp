// The editable mesh on a game object with the engine's mesh, filter and renderer (over the
// recording device), beside plain code reaching the same engine mesh:
//   the game's road: CreatePlane 25 x 25, the default material on every face, ToMesh and
//     Refresh(255), the object and its mesh destroyed again   vs the same plane's
//     positions, triangles, projected UVs and white colours written straight into a new
//     engine mesh, with the engine's own normals, tangents and bounds
//   ToMesh + Refresh(255) of that plane at the same vertex count (the mesh is kept; the
//     benchmark's meshes/pass counter shows the meshes a pass makes)   vs the same channels
//     written from ready arrays into the same mesh (a floor: no derivation at all)
//   RefreshColors   vs the same colour array written into the mesh (target 1.5x)
//   RefreshUV of the plane's 676 one-face patches   vs the same projection and fit over
//     the positions written plainly into one UV array and handed to the mesh; the
//     allocations/pass counters count the heap blocks one refresh takes (target none) and
//     the ones the mesh's own UV write takes
//   CreateIcosphere at 3 and 4 subdivisions, destroyed again   vs the same subdivision
//     over std::vector written into a new engine mesh with the engine's normals, tangents
//     and bounds
// Each pair runs in alternating rounds and stands for the median of its rounds' quotients.

#include <benchmark/benchmark.h>

#include "Tools/Benchmarks/Common/AllocationsPerCall.h"
#include "Tools/Benchmarks/Common/PairReporter.h"

#include <cstdint>
#include <utility>
#include <vector>

#include "ScriptApi/CoreModule/GameObject.h"
#include "ScriptApi/MeshBuilding/Core/EditableMeshEngineTestSupport.h"
#include "ScriptApi/MeshBuilding/Core/EditableMeshMaterials.h"
#include "ScriptApi/MeshBuilding/Shapes/MeshShapeGenerator.h"

namespace
{
namespace Script = NuvroEngine;
using Nuvro::MeshBuilding::ArrayRef;
using Nuvro::MeshBuilding::Axis;
using Nuvro::MeshBuilding::EditableMesh;
using Nuvro::MeshBuilding::EditableMeshMaterials;
using Nuvro::MeshBuilding::MeshShapeGenerator;
using Script::Color;
using Script::Vector2;
using Script::Vector3;
using Script::Vector4;
using ScriptRuntime::Ref;

constexpr float kPlaneSide = 10.0f;
constexpr int32_t kCuts = 25;
constexpr int32_t kCells = kCuts + 1;  // 26 x 26 cells, four positions each

// The engine fixture of the package's tests, started and stopped by hand.
class RebuildBench : public Nuvro::MeshBuilding::TestSupport::MeshBuildingEngineTest
{
public:
    void TestBody() override {}
    void Start() { SetUp(); }
    void Stop()
    {
        m_Plane = nullptr;
        TearDown();
    }

    // The game's plane, made once for the rebuild rows.
    EditableMesh& Plane()
    {
        if (m_Plane.Get() == nullptr)
        {
            m_Plane = Keep(MeshShapeGenerator::CreatePlane(kPlaneSide, kPlaneSide, kCuts, kCuts, Axis::Up, false));
            EditableMesh::SetFaceMaterial(m_Plane->faces(), EditableMeshMaterials::defaultMaterial());
            m_Plane->ToMesh();
            m_Plane->Refresh(EditableMesh::kRefreshAll);
        }
        return *m_Plane.Get();
    }

private:
    Ref<EditableMesh> m_Plane;
};

RebuildBench* s_Bench = nullptr;

void Destroy(const Ref<EditableMesh>& made)
{
    Ref<Script::Mesh> mesh = made->mesh();
    Script::Object::DestroyImmediate(mesh.Get());
    Script::Object::DestroyImmediate(made->gameObject().Get());
}

template<typename T>
ArrayRef<T> ScriptArrayOf(const std::vector<T>& values)
{
    ArrayRef<T> array = ScriptRuntime::NewArray<T>(static_cast<int32_t>(values.size()));
    for (size_t i = 0; i < values.size(); ++i)
        (*array.Get())[static_cast<int32_t>(i)] = values[i];
    return array;
}

// The game's plane written plainly: each cell's four corners centred on the origin, two
// triangles per cell, every cell's UVs projected on the plane and fitted to its square.
struct PlainPlane
{
    ArrayRef<Vector3> positions;
    ArrayRef<int32_t> triangles;
    ArrayRef<Vector2> uvs;
    ArrayRef<Color> colors;
};

PlainPlane MakePlainPlane()
{
    PlainPlane plane;
    const int32_t count = kCells * kCells * 4;
    plane.positions = ScriptRuntime::NewArray<Vector3>(count);
    plane.triangles = ScriptRuntime::NewArray<int32_t>(kCells * kCells * 6);
    plane.uvs = ScriptRuntime::NewArray<Vector2>(count);
    plane.colors = ScriptRuntime::NewArray<Color>(count);
    Vector3* positions = plane.positions->begin();
    int32_t* triangles = plane.triangles->begin();
    Vector2* uvs = plane.uvs->begin();
    const float step = kPlaneSide / static_cast<float>(kCells);
    const float half = kPlaneSide * 0.5f;
    for (int32_t row = 0; row < kCells; ++row)
        for (int32_t column = 0; column < kCells; ++column)
        {
            const int32_t o = 4 * (row * kCells + column);
            for (int32_t corner = 0; corner < 4; ++corner)
            {
                const float x = static_cast<float>(column + corner % 2) * step - half;
                const float z = static_cast<float>(row + corner / 2) * step - half;
                positions[o + corner] = Vector3{x, 0.0f, z};
                uvs[o + corner] = Vector2{static_cast<float>(corner % 2), static_cast<float>(corner / 2)};
            }
            const int32_t cell[6] = {o, o + 2, o + 1, o + 1, o + 2, o + 3};
            for (int32_t k = 0; k < 6; ++k)
                triangles[(o / 4) * 6 + k] = cell[k];
        }
    for (Color& color : *plane.colors.Get())
        color = Color{1, 1, 1, 1};
    return plane;
}

void BM_PackageRoad(benchmark::State& state)
{
    for (auto _ : state)
    {
        Ref<EditableMesh> plane = MeshShapeGenerator::CreatePlane(kPlaneSide, kPlaneSide, kCuts, kCuts, Axis::Up, false);
        EditableMesh::SetFaceMaterial(plane->faces(), EditableMeshMaterials::defaultMaterial());
        plane->ToMesh();
        plane->Refresh(EditableMesh::kRefreshAll);
        benchmark::DoNotOptimize(plane.Get());
        Destroy(plane);
    }
}

void BM_PlainRoad(benchmark::State& state)
{
    for (auto _ : state)
    {
        PlainPlane plane = MakePlainPlane();
        Ref<Script::Mesh> mesh = ScriptRuntime::New<Script::Mesh>();
        mesh->set_vertices(plane.positions);
        mesh->SetTriangles(plane.triangles, 0);
        mesh->set_uv(plane.uvs);
        mesh->set_colors(plane.colors);
        mesh->RecalculateNormals();
        mesh->RecalculateTangents();
        mesh->RecalculateBounds();
        benchmark::DoNotOptimize(mesh.Get());
        Script::Object::DestroyImmediate(mesh.Get());
    }
}

void BM_PackageSameCountRebuild(benchmark::State& state)
{
    EditableMesh& plane = s_Bench->Plane();
    Script::Mesh* before = plane.mesh().Get();
    for (auto _ : state)
    {
        plane.ToMesh();
        plane.Refresh(EditableMesh::kRefreshAll);
    }
    state.counters["meshes/pass"] = plane.mesh().Get() == before ? 0.0 : 1.0;
}

void BM_PlainSameCountWrite(benchmark::State& state)
{
    EditableMesh& plane = s_Bench->Plane();
    Ref<Script::Mesh> mesh = plane.mesh();
    ArrayRef<Vector3> positions = mesh->vertices();
    ArrayRef<int32_t> triangles = mesh->GetTriangles(0);
    ArrayRef<Vector2> uvs = mesh->uv();
    ArrayRef<Color> colors = mesh->colors();
    ArrayRef<Vector3> normals = mesh->normals();
    ArrayRef<Vector4> tangents = mesh->tangents();
    for (auto _ : state)
    {
        mesh->set_vertices(positions);
        mesh->SetTriangles(triangles, 0);
        mesh->set_uv(uvs);
        mesh->set_colors(colors);
        mesh->set_normals(normals);
        mesh->set_tangents(tangents);
        mesh->RecalculateBounds();
    }
}

void BM_PackageRefreshColors(benchmark::State& state)
{
    EditableMesh& plane = s_Bench->Plane();
    for (auto _ : state)
        plane.RefreshColors();
}

void BM_PlainColorWrite(benchmark::State& state)
{
    EditableMesh& plane = s_Bench->Plane();
    Ref<Script::Mesh> mesh = plane.mesh();
    ArrayRef<Color> colors = plane.colors();
    for (auto _ : state)
        mesh->set_colors(colors);
}

void BM_PackageRefreshUV(benchmark::State& state)
{
    EditableMesh& plane = s_Bench->Plane();
    for (auto _ : state)
        plane.RefreshUV();
    state.counters["allocations/pass"] = AllocationsPerCall([&plane] { plane.RefreshUV(); });
}

// Each cell projected on the plane of its normal (+y: u along x, v along z) and fitted to
// the unit square, into one UV array the mesh then takes.
void BM_PlainRefreshUV(benchmark::State& state)
{
    EditableMesh& plane = s_Bench->Plane();
    Ref<Script::Mesh> mesh = plane.mesh();
    ArrayRef<Vector3> positionArray = plane.positions();
    ArrayRef<Vector2> uvArray = ScriptRuntime::NewArray<Vector2>(positionArray->Length());
    const Vector3* positions = positionArray->begin();
    Vector2* uvs = uvArray->begin();
    const int32_t cells = positionArray->Length() / 4;
    for (auto _ : state)
    {
        for (int32_t cell = 0; cell < cells; ++cell)
        {
            const int32_t o = 4 * cell;
            Vector2 low{positions[o].x, positions[o].z};
            Vector2 high = low;
            for (int32_t i = o; i < o + 4; ++i)
            {
                low.x = std::min(low.x, positions[i].x);
                low.y = std::min(low.y, positions[i].z);
                high.x = std::max(high.x, positions[i].x);
                high.y = std::max(high.y, positions[i].z);
            }
            const float side = std::max(high.x - low.x, high.y - low.y);
            for (int32_t i = o; i < o + 4; ++i)
                uvs[i] = Vector2{(positions[i].x - low.x) / side, (positions[i].z - low.y) / side};
        }
        mesh->set_uv(uvArray);
    }
    state.counters["allocations/pass"] = AllocationsPerCall([&mesh, &uvArray] { mesh->set_uv(uvArray); });
}

void BM_PackageIcosphere(benchmark::State& state)
{
    const int32_t subdivisions = static_cast<int32_t>(state.range(0));
    for (auto _ : state)
    {
        Ref<EditableMesh> sphere = MeshShapeGenerator::CreateIcosphere(subdivisions, 1.0f);
        benchmark::DoNotOptimize(sphere.Get());
        Destroy(sphere);
    }
}

void BM_PlainIcosphere(benchmark::State& state)
{
    const int32_t subdivisions = static_cast<int32_t>(state.range(0));
    for (auto _ : state)
    {
        std::vector<Vector3> positions;
        for (int32_t i = 0; i < 60; ++i)
            positions.push_back(MeshShapeGenerator::icosahedronVertices[MeshShapeGenerator::icosahedronTriangles[i]].normalized());
        for (int32_t s = 0; s < subdivisions; ++s)
        {
            std::vector<Vector3> finer;
            finer.reserve(positions.size() * 4);
            for (size_t k = 0; k + 2 < positions.size(); k += 3)
            {
                const Vector3 a = positions[k], b = positions[k + 1], c = positions[k + 2];
                const Vector3 ab = ((a + b) * 0.5f).normalized(), ac = ((a + c) * 0.5f).normalized(), bc = ((b + c) * 0.5f).normalized();
                for (const Vector3& corner : {a, ab, ac, ab, b, bc, ab, bc, ac, ac, bc, c})
                    finer.push_back(corner);
            }
            positions = std::move(finer);
        }
        const int32_t count = static_cast<int32_t>(positions.size());
        ArrayRef<int32_t> triangles = ScriptRuntime::NewArray<int32_t>(count);
        for (int32_t i = 0; i < count; ++i)
            (*triangles.Get())[i] = i;
        ArrayRef<Color> colors = ScriptRuntime::NewArray<Color>(count);
        for (Color& color : *colors.Get())
            color = Color{1, 1, 1, 1};
        Ref<Script::Mesh> mesh = ScriptRuntime::New<Script::Mesh>();
        mesh->set_vertices(ScriptArrayOf(positions));
        mesh->SetTriangles(triangles, 0);
        mesh->set_uv(ScriptRuntime::NewArray<Vector2>(count));
        mesh->set_colors(colors);
        mesh->RecalculateNormals();
        mesh->RecalculateTangents();
        mesh->RecalculateBounds();
        benchmark::DoNotOptimize(mesh.Get());
        Script::Object::DestroyImmediate(mesh.Get());
    }
}

void InMilliseconds(benchmark::internal::Benchmark* run)
{
    run->Unit(benchmark::kMillisecond);
}

void InMicroseconds(benchmark::internal::Benchmark* run)
{
    run->Unit(benchmark::kMicrosecond);
}
} // namespace

int main(int argc, char** argv)
{
    RebuildBench bench;
    bench.Start();
    s_Bench = &bench;
    RegisterAlternatingRounds({{"BM_PackageRoad", &BM_PackageRoad}, {"BM_PlainRoad", &BM_PlainRoad}}, 7, &InMilliseconds);
    RegisterAlternatingRounds({{"BM_PackageSameCountRebuild", &BM_PackageSameCountRebuild}, {"BM_PlainSameCountWrite", &BM_PlainSameCountWrite}}, 7, &InMicroseconds);
    RegisterAlternatingRounds({{"BM_PackageRefreshColors", &BM_PackageRefreshColors}, {"BM_PlainColorWrite", &BM_PlainColorWrite}}, 7, &InMicroseconds);
    RegisterAlternatingRounds({{"BM_PackageRefreshUV", &BM_PackageRefreshUV}, {"BM_PlainRefreshUV", &BM_PlainRefreshUV}}, 7, &InMicroseconds);
    RegisterAlternatingRounds({{"BM_PackageIcosphere", &BM_PackageIcosphere}, {"BM_PlainIcosphere", &BM_PlainIcosphere}}, 7, {3, 4});
    const int status = RunBenchmarks(argc, argv, [](const PairReporter& reporter) {
        PairReporter::PrintPairHeading();
        reporter.PrintPair("BM_PackageRoad", "BM_PlainRoad");
        reporter.PrintPair("BM_PackageSameCountRebuild", "BM_PlainSameCountWrite");
        reporter.PrintPair("BM_PackageRefreshColors", "BM_PlainColorWrite");
        reporter.PrintPair("BM_PackageRefreshUV", "BM_PlainRefreshUV");
        reporter.PrintPair("BM_PackageIcosphere/3", "BM_PlainIcosphere/3");
        reporter.PrintPair("BM_PackageIcosphere/4", "BM_PlainIcosphere/4");
    });
    s_Bench = nullptr;
    bench.Stop();
    return status;
}
