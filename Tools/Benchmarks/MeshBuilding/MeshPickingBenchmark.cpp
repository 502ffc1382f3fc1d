// The mesh-building package's picking and colour names beside plain C++ doing the same work:
//   MeshPicking.FaceRaycast (back faces culled) over an editable mesh of 10,000 triangles on
//     a game object   vs the same culling and ray-triangle test over std::vector, keeping the
//     nearest hit (target 1.5x)
//   ColorUtil.GetColorName of a colour, the table built   vs the query's L*a*b* and the
//     same distance to each of 1,166 L*a*b* triples in a std::vector
// Each pair runs in alternating rounds and stands for the median of its rounds' quotients.

#include <benchmark/benchmark.h>

#include "Tools/Benchmarks/Common/PairReporter.h"

#include <cmath>
#include <cstdint>
#include <limits>
#include <vector>

#include "ScriptApi/CoreModule/Mathf.h"
#include "ScriptApi/MeshBuilding/Colour/ColorUtil.h"
#include "ScriptApi/MeshBuilding/Colour/NamedColorRows.h"
#include "ScriptApi/MeshBuilding/Core/EditableMeshEngineTestSupport.h"
#include "ScriptApi/MeshBuilding/Picking/MeshPicking.h"

namespace
{
namespace Script = NuvroEngine;
using Nuvro::MeshBuilding::ArrayRef;
using Nuvro::MeshBuilding::CIELabColor;
using Nuvro::MeshBuilding::ColorUtil;
using Nuvro::MeshBuilding::CullingMode;
using Nuvro::MeshBuilding::EditableFace;
using Nuvro::MeshBuilding::EditableMesh;
using Nuvro::MeshBuilding::MeshPicking;
using Script::Vector3;
using ScriptRuntime::Ref;

constexpr int32_t kColumns = 100;
constexpr int32_t kRows = 50;  // 100 x 50 quads, two triangles each: 10,000 triangles

// The engine fixture of the package's tests, started and stopped by hand.
class PickingBench : public Nuvro::MeshBuilding::TestSupport::MeshBuildingEngineTest
{
public:
    void TestBody() override {}
    void Start() { SetUp(); }
    void Stop()
    {
        m_Grid = nullptr;
        TearDown();
    }

    // A flat grid at z = 0 facing -z, one face per quad.
    EditableMesh& Grid()
    {
        if (m_Grid.Get() != nullptr)
            return *m_Grid.Get();
        std::vector<Vector3> positions;
        for (int32_t row = 0; row < kRows; ++row)
            for (int32_t column = 0; column < kColumns; ++column)
                for (int32_t corner = 0; corner < 4; ++corner)
                    positions.push_back(Vector3{static_cast<float>(column + corner % 2), static_cast<float>(row + corner / 2), 0.0f});
        EditableMesh::FaceArray faces = ScriptRuntime::NewArray<Ref<EditableFace>>(kRows * kColumns);
        for (int32_t q = 0; q < kRows * kColumns; ++q)
        {
            const int32_t o = 4 * q;
            (*faces.Get())[q] = EditableFace::New(Nuvro::MeshBuilding::TestSupport::Ints({o, o + 2, o + 1, o + 1, o + 2, o + 3}));
        }
        m_Grid = Keep(EditableMesh::CreateWithPositionsFaces(Nuvro::MeshBuilding::TestSupport::Positions(positions), faces));
        return *m_Grid.Get();
    }

private:
    Ref<EditableMesh> m_Grid;
};

PickingBench* s_Bench = nullptr;

const Script::Ray kRay = Script::Ray::New(Vector3{37.25f, 21.75f, -5.0f}, Vector3{0, 0, 1});

void BM_PackageFaceRaycast(benchmark::State& state)
{
    EditableMesh& grid = s_Bench->Grid();
    MeshPicking::HitRef hit;
    for (auto _ : state)
    {
        benchmark::DoNotOptimize(MeshPicking::FaceRaycast(kRay, grid, &hit, CullingMode::CullBack, nullptr, std::numeric_limits<float>::infinity()));
        benchmark::DoNotOptimize(hit.Get());
    }
}

// The same triangles as corner triples, the same culling and two-sided test.
void BM_PlainFaceRaycast(benchmark::State& state)
{
    EditableMesh& grid = s_Bench->Grid();
    std::vector<Vector3> corners;
    for (const Ref<EditableFace>& face : *grid.faces().Get())
        for (int32_t index : *face->indexes().Get())
            corners.push_back((*grid.positions().Get())[index]);
    const Vector3 origin = kRay.origin();
    const Vector3 direction = kRay.direction();
    const float epsilon = Script::Mathf::Epsilon;
    for (auto _ : state)
    {
        int32_t best = -1;
        float bestDistance = std::numeric_limits<float>::infinity();
        for (size_t t = 0; t + 2 < corners.size(); t += 3)
        {
            const Vector3 a = corners[t], b = corners[t + 1], c = corners[t + 2];
            const Vector3 e1 = b - a, e2 = c - a;
            if (Vector3::Dot(direction, Vector3::Cross(e1, e2)) > 0.0f)
                continue;
            const Vector3 p = Vector3::Cross(direction, e2);
            const float det = Vector3::Dot(e1, p);
            if (det > -epsilon && det < epsilon)
                continue;
            const float inverse = 1.0f / det;
            const Vector3 s = origin - a;
            const float u = inverse * Vector3::Dot(s, p);
            if (u < 0.0f || u > 1.0f)
                continue;
            const Vector3 q = Vector3::Cross(s, e1);
            const float v = inverse * Vector3::Dot(direction, q);
            if (v < 0.0f || u + v > 1.0f)
                continue;
            const float distance = inverse * Vector3::Dot(e2, q);
            if (distance > epsilon && !(distance > bestDistance))
            {
                best = static_cast<int32_t>(t / 6);
                bestDistance = distance;
            }
        }
        benchmark::DoNotOptimize(best);
        benchmark::DoNotOptimize(bestDistance);
    }
}

const Script::Color kQuery{0.31f, 0.62f, 0.17f, 1.0f};

void BM_PackageColorName(benchmark::State& state)
{
    ColorUtil::GetColorName(kQuery);  // the table is built on first use
    for (auto _ : state)
        benchmark::DoNotOptimize(ColorUtil::GetColorName(kQuery).Get());
}

// The query's L*a*b* by the same steps, then the nearest of the 1,166 stored triples.
void BM_PlainColorName(benchmark::State& state)
{
    struct Lab
    {
        float L, a, b;
    };
    std::vector<Lab> table;
    for (const auto& entry : ColorUtil::namedColors()->Entries())
        table.push_back(Lab{entry.value->L, entry.value->a, entry.value->b});
    auto linear = [](float c) { return (c > 0.04045f ? std::pow((c + 0.055f) / 1.055f, 2.4f) : c / 12.92f) * 100.0f; };
    auto part = [](float t) { return t > 0.008856f ? std::pow(t, 0.33333334f) : t * 7.787f + 0.13793103f; };
    for (auto _ : state)
    {
        const float r = linear(kQuery.r), g = linear(kQuery.g), b = linear(kQuery.b);
        const float x = part((r * 0.4124f + g * 0.3576f + b * 0.1805f) / 95.047f);
        const float y = part((r * 0.2126f + g * 0.7152f + b * 0.0722f) / 100.0f);
        const float z = part((r * 0.0193f + g * 0.1192f + b * 0.9505f) / 108.883f);
        const Lab query{y * 116.0f - 16.0f, (x - y) * 500.0f, (y - z) * 200.0f};
        float best = std::numeric_limits<float>::infinity();
        size_t found = 0;
        for (size_t i = 0; i < table.size(); ++i)
        {
            const float dL = query.L - table[i].L, da = query.a - table[i].a, db = query.b - table[i].b;
            const float distance = std::fabs(std::sqrt(dL * dL + da * da + db * db));
            if (best > distance)
            {
                best = distance;
                found = i;
            }
        }
        benchmark::DoNotOptimize(found);
    }
}
} // namespace

int main(int argc, char** argv)
{
    PickingBench bench;
    bench.Start();
    s_Bench = &bench;
    RegisterAlternatingRounds({{"BM_PackageFaceRaycast", &BM_PackageFaceRaycast}, {"BM_PlainFaceRaycast", &BM_PlainFaceRaycast}});
    RegisterAlternatingRounds({{"BM_PackageColorName", &BM_PackageColorName}, {"BM_PlainColorName", &BM_PlainColorName}});
    const int status = RunBenchmarks(argc, argv, [](const PairReporter& reporter) {
        PairReporter::PrintPairHeading();
        reporter.PrintPair("BM_PackageFaceRaycast", "BM_PlainFaceRaycast");
        reporter.PrintPair("BM_PackageColorName", "BM_PlainColorName");
    });
    s_Bench = nullptr;
    bench.Stop();
    return status;
}
