// Two ability effects, each beside its anchor in one run:
//   the smoothed-normal colour bake of a 20,000-vertex mesh (a grid of 5,000 split quads,
//   so that most positions are shared by four vertices): its normals and positions read,
//   the vertices grouped by position, each group's average normalised and the colours set
//       vs a bare pass over the same arrays that normalises every normal into a colour
//   one frame of 100 smooth followers easing toward their targets (SmoothFollow's step:
//   the frame time and both positions read through the script API, the moved position
//   written)
//       vs a bare SmoothDamp loop over the same transforms through the same script API
//          (the frame time read once a frame, both positions read, a moved one written)
//   and, to show what the script API adds to the engine's work, that bare loop
//       vs the same loop in C++ straight on the engine's transforms
// The mesh and the followers live on the script tests' player-loop fixture, started once.
// After the usual table, a summary prints each pair's times and their ratio.

#include <benchmark/benchmark.h>

#include "Tools/Benchmarks/Common/PairReporter.h"

#include <limits>
#include <vector>

#include "Game/AbilityEffects/SmoothFollow.h"
#include "Game/AbilityEffects/ScriptMeshTestSupport.h"
#include "Game/AbilityEffects/SmoothNormalColors.h"
#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Runtime/Graphics/Mesh/MeshFilter.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Transform/Transform.h"
#include "Runtime/ScriptBindings/ScriptLoopTestFixture.h"
#include "ScriptApi/CoreModule/GameObject.h"
#include "ScriptApi/CoreModule/TimeAndSystemInfo.h"
#include "ScriptApi/CoreModule/Transform.h"

namespace
{
using Game::AbilityEffects::SmoothFollow;
using Game::AbilityEffects::SmoothNormalColors;
using NuvroEngine::Vector3;
using ScriptRuntime::Ref;

constexpr int kQuadColumns = 100;
constexpr int kQuadRows = 50;
constexpr int kFollowers = 100;
constexpr float kSmoothTime = 0.3f;
constexpr float kFrameTime = 1.0f / 60.0f;

// The targets stand still (each at its own place); the followers' offset swings between
// two values from frame to frame, so that every follower is on the move and every step
// writes its position, on both sides alike.
constexpr Vector3 kOffsets[2] = {{0.0f, 2.0f, -4.0f}, {1.0f, 2.5f, -3.0f}};

Vector3 TargetOf(size_t follower)
{
    return Vector3{0.5f * float(follower % 10), float(follower), 3.0f};
}

// The script tests' player-loop fixture, started and stopped by hand, with the mesh
// classes and what script meshes need of the engine.
class BenchLoop : public ScriptLoopTest
{
public:
    void TestBody() override {}
    void RegisterMoreTestClasses() override
    {
        ScriptLoopTest::RegisterMoreTestClasses();
        RegisterMeshClass();
        RegisterMeshFilterClass();
    }
    void Start()
    {
        SetUp();
        m_Engine.Install();
    }
    void Stop()
    {
        TearDown();
        m_Engine.Remove();
    }

    // A grid of quads, each with four vertices of its own and a normal leaning its own way,
    // so that every inner grid point is the position of four vertices.
    void MakeMesh()
    {
        for (int row = 0; row < kQuadRows; ++row)
            for (int column = 0; column < kQuadColumns; ++column)
            {
                const Vector3 normal = Vector3::Normalize(Vector3{0.1f * float(column % 7 - 3), 1.0f, 0.1f * float(row % 5 - 2)});
                for (int corner = 0; corner < 4; ++corner)
                {
                    m_Positions.push_back(Vector3{float(column + corner % 2), 0.0f, float(row + corner / 2)});
                    m_Normals.push_back(normal);
                }
            }
        m_Mesh = ScriptRuntime::New<NuvroEngine::Mesh>();
        m_Mesh->set_vertices(ScriptArrayFrom(m_Positions));
        m_Mesh->set_normals(ScriptArrayFrom(m_Normals));
        m_Baker = ScriptRuntime::New<NuvroEngine::GameObject>(System::String::New("outline"))->AddComponent<SmoothNormalColors>();
    }
    void MakeFollowers()
    {
        for (int i = 0; i < kFollowers; ++i)
        {
            m_Targets.push_back(ScriptRuntime::New<NuvroEngine::GameObject>(System::String::New("target")));
            m_Targets.back()->transform()->set_position(TargetOf(size_t(i)));
            SmoothFollow* follower = &ScriptOf<SmoothFollow>(AddScript<SmoothFollow>("follower"));
            follower->FollowTarget = m_Targets.back()->transform();
            follower->Offset = kOffsets[0];
            follower->SmoothTime = kSmoothTime;
            m_Followers.push_back(follower);
            m_Steps.push_back({follower->transform(), m_Targets.back()->transform(), &NativeTransform(*follower->transform().Get()),
                               &NativeTransform(*m_Targets.back()->transform().Get()), kOffsets[0], kSmoothTime, Vector3{0.0f, 0.0f, 0.0f}});
        }
        // One frame of the loop, so the engine's frame time is the anchor's.
        m_Loop.Frame(kFrameTime);
    }
    void Release()
    {
        NuvroEngine::Object::DestroyImmediate(m_Baker->gameObject().Get());
        NuvroEngine::Object::DestroyImmediate(m_Mesh.Get());
        for (Ref<NuvroEngine::GameObject>& target : m_Targets)
            NuvroEngine::Object::DestroyImmediate(target.Get());
        m_Targets.clear();
        m_Followers.clear();
        m_Steps.clear();
        m_Baker = nullptr;
        m_Mesh = nullptr;
    }

    static Transform& NativeTransform(NuvroEngine::Transform& transform) { return *static_cast<Transform*>(transform.GetCachedPointer()); }

    // The bare loops' state of each follower, as a follower keeps it: its transform and
    // its target's (as script objects and as the engine's), its offset and smoothing
    // time, and a velocity of their own.
    struct BareStep
    {
        Ref<NuvroEngine::Transform> own;
        Ref<NuvroEngine::Transform> target;
        Transform* nativeOwn;
        Transform* nativeTarget;
        Vector3 offset;
        float smoothTime;
        Vector3 velocity;
    };

    ScriptMeshEngine m_Engine;
    std::vector<BareStep> m_Steps;
    std::vector<Vector3> m_Positions, m_Normals;
    Ref<NuvroEngine::Mesh> m_Mesh;
    Ref<SmoothNormalColors> m_Baker;
    std::vector<Ref<NuvroEngine::GameObject>> m_Targets;
    std::vector<SmoothFollow*> m_Followers;
};

BenchLoop* s_Loop = nullptr;

void BM_SmoothNormalBake(benchmark::State& state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(s_Loop->m_Baker->ComputeColors(*s_Loop->m_Mesh.Get()));
    state.SetItemsProcessed(state.iterations() * int64_t(s_Loop->m_Positions.size()));
}

// The same arrays read from the mesh and every normal normalised into a colour, with no
// grouping: the least a bake over the mesh's channels does.
void BM_BareNormalizePass(benchmark::State& state)
{
    NuvroEngine::Mesh& mesh = *s_Loop->m_Mesh.Get();
    for (auto _ : state)
    {
        const NuvroEngine::Mesh::ArrayRef<Vector3> normals = mesh.normals();
        const NuvroEngine::Mesh::ArrayRef<Vector3> positions = mesh.vertices();
        const int32_t count = normals->Length();
        Ref<ScriptRuntime::Array<NuvroEngine::Color>> colors = ScriptRuntime::NewArray<NuvroEngine::Color>(count);
        for (int32_t i = 0; i < count; ++i)
        {
            benchmark::DoNotOptimize((*positions.Get())[i]);
            const Vector3 n = Vector3::Normalize((*normals.Get())[i]);
            (*colors.Get())[i] = NuvroEngine::Color{n.x, n.y, n.z, 1.0f};
        }
        mesh.set_colors(colors);
    }
    state.SetItemsProcessed(state.iterations() * int64_t(s_Loop->m_Positions.size()));
}

void BM_SmoothFollowers(benchmark::State& state)
{
    size_t frame = 0;
    for (auto _ : state)
    {
        const Vector3 offset = kOffsets[++frame & 1];
        for (SmoothFollow* follower : s_Loop->m_Followers)
        {
            follower->Offset = offset;
            follower->Follow();
        }
    }
    state.SetItemsProcessed(state.iterations() * kFollowers);
}

// Each follower's step written as a bare loop over the same transforms through the same
// script API: the frame time read once, both positions read, the smoothing with the
// follower's own offset (swung as the followers' is) and smoothing time, and the new
// position written when it moved.
void BM_BareSmoothDamp(benchmark::State& state)
{
    size_t frame = 0;
    for (auto _ : state)
    {
        const Vector3 offset = kOffsets[++frame & 1];
        const float deltaTime = NuvroEngine::Time::deltaTime();
        for (BenchLoop::BareStep& step : s_Loop->m_Steps)
        {
            step.offset = offset;
            NuvroEngine::Transform& own = *step.own.Get();
            const Vector3 current = own.position();
            const Vector3 next = Vector3::SmoothDamp(current, step.target->position() + step.offset, &step.velocity, step.smoothTime,
                                                     std::numeric_limits<float>::infinity(), deltaTime);
            if (next.x != current.x || next.y != current.y || next.z != current.z)
                own.set_position(next);
        }
    }
    state.SetItemsProcessed(state.iterations() * kFollowers);
}

// The bare loop in C++ on the engine's transforms, without the script API between.
void BM_NativeSmoothDamp(benchmark::State& state)
{
    size_t frame = 0;
    for (auto _ : state)
    {
        const Vector3 offset = kOffsets[++frame & 1];
        const float deltaTime = GetTimeManager().GetDeltaTime();
        for (BenchLoop::BareStep& step : s_Loop->m_Steps)
        {
            step.offset = offset;
            const Vector3f own = step.nativeOwn->GetPosition();
            const Vector3f target = step.nativeTarget->GetPosition();
            const Vector3 current{own.x, own.y, own.z};
            const Vector3 next = Vector3::SmoothDamp(current, Vector3{target.x, target.y, target.z} + step.offset, &step.velocity, step.smoothTime,
                                                     std::numeric_limits<float>::infinity(), deltaTime);
            if (next.x != current.x || next.y != current.y || next.z != current.z)
                step.nativeOwn->SetPosition(Vector3f(next.x, next.y, next.z));
        }
    }
    state.SetItemsProcessed(state.iterations() * kFollowers);
}
} // namespace

int main(int argc, char** argv)
{
    auto loop = std::make_unique<BenchLoop>();
    s_Loop = loop.get();
    loop->Start();
    loop->MakeMesh();
    loop->MakeFollowers();
    RegisterAlternatingRounds({{"BM_SmoothNormalBake", &BM_SmoothNormalBake}, {"BM_BareNormalizePass", &BM_BareNormalizePass}}, 3);
    RegisterAlternatingRounds({{"BM_SmoothFollowers", &BM_SmoothFollowers}, {"BM_BareSmoothDamp", &BM_BareSmoothDamp}, {"BM_NativeSmoothDamp", &BM_NativeSmoothDamp}});
    const int status = RunBenchmarks(argc, argv, [](const PairReporter& reporter) {
        PairReporter::PrintPairHeading();
        reporter.PrintPair("BM_SmoothNormalBake", "BM_BareNormalizePass");
        reporter.PrintPair("BM_SmoothFollowers", "BM_BareSmoothDamp");
        reporter.PrintPair("BM_BareSmoothDamp", "BM_NativeSmoothDamp");
    });
    loop->Release();
    loop->Stop();
    s_Loop = nullptr;
    return status;
}
