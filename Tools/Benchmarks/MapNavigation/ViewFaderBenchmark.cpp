// The map camera's view-obstruction fader beside the ray casts it makes, in one run:
//   one check of ViewObstructionFader (eight tracked targets, each target's screen
//   point and ray through the camera, a ray cast into the fader's three-hit buffer on
//   the obstruction layer, the hits gathered, the faded list walked for fade-backs)
//       vs a bare loop of the same eight ray casts, with the same rays, buffer, length
//          and layer mask, through the same physics scene call
// over twenty box obstacles: two on each target's ray, which stay faded, and four beside
// the rays that no ray meets. Once warm a check fades nothing in or out, so what it adds
// to the casts is its own walk. The camera's two conversions are plain functions (the
// camera looks along +z from z = -10, one world unit 100 pixels); the physics scene and
// its queries are the engine's. Before the timed runs the program counts the allocations
// of every memory label over 100 calls of each side after a warm-up of 10 and prints them
// per call.

#include <benchmark/benchmark.h>

#include "Tools/Benchmarks/Common/AllocationsPerCall.h"
#include "Tools/Benchmarks/Common/PairReporter.h"

#include <cstdio>
#include <memory>
#include <vector>

#include "Game/Core/Helpers/MaterialRestorer.h"
#include "Game/Map/MapTestSupport.h"
#include "Game/Map/Navigation/TestMapPhysics.h"
#include "Game/Map/Navigation/ViewObstructionFader.h"
#include "Platform/ScriptRuntime/FakeInternalCalls.h"
#include "Runtime/Geometry/Ray.h"
#include "Runtime/Graphics/Mesh/MeshRenderer.h"
#include "Runtime/Graphics/Renderer.h"
#include "Runtime/Math/Color.h"
#include "Runtime/Math/Vector2.h"
#include "Runtime/Math/Vector3.h"
#include "ScriptApi/Calls/CoreModule/CameraCalls.h"
#include "ScriptApi/Calls/CoreModule/LayerMaskCalls.h"
#include "ScriptApi/Calls/CoreModule/MaterialCalls.h"
#include "ScriptApi/Calls/CoreModule/RendererCalls.h"
#include "ScriptApi/Calls/CoreModule/ScreenCalls.h"
#include "ScriptApi/Calls/CoreModule/ShaderCalls.h"
#include "ScriptApi/CoreModule/FakeEngineObjects.h"
#include "ScriptApi/CoreModule/Renderer.h"

namespace
{
using Game::Map::ViewObstructionFader;
using NuvroEngine::Vector3;
using ScriptRuntime::Object;
using ScriptRuntime::Ref;

constexpr int32_t kObstructionLayerIndex = 9;
constexpr int kTargetCount = 8;
constexpr int kObstaclesPerRay = 2;
constexpr int kObstaclesBeside = 4;

void WorldToScreen(Object*, const Vector3f* world, int32_t, Vector3f* screen)
{
    *screen = Vector3f(500.0f + 100.0f * world->x, 500.0f + 100.0f * world->y, world->z + 10.0f);
}

void ScreenToRay(Object*, const Vector2f* screen, int32_t, ::Ray* ray)
{
    auto* out = reinterpret_cast<NuvroEngine::Ray*>(ray);
    out->m_Origin = {(screen->x - 500.0f) / 100.0f, (screen->y - 500.0f) / 100.0f, -10.0f};
    out->m_Direction = {0.0f, 0.0f, 1.0f};
}

int32_t ScreenSide()
{
    return 1000;
}

int32_t ObstructionLayer(Object* name)
{
    return static_cast<System::String*>(name)->ToUtf8() == ViewObstructionFader::kObstructionLayer ? kObstructionLayerIndex : -1;
}

class FaderBench : public Game::Map::WithMapPhysics<Game::Map::MapSceneTest>
{
public:
    void TestBody() override {}
    void Start()
    {
        SetUp();
        m_Fakes = std::make_unique<ScriptRuntime::FakeInternalCalls>();
        m_Fakes->AddFunction(CameraCalls::WorldToScreenPoint_Injected::kScriptName, &WorldToScreen);
        m_Fakes->AddFunction(CameraCalls::ScreenPointToRay_Injected::kScriptName, &ScreenToRay);
        m_Fakes->AddFunction(ScreenCalls::get_width::kScriptName, &ScreenSide);
        m_Fakes->AddFunction(ScreenCalls::get_height::kScriptName, &ScreenSide);
        m_Fakes->AddFunction(LayerMaskCalls::NameToLayer::kScriptName, &ObstructionLayer);
        // Met only while an obstacle first fades, during the warm-up.
        m_Fakes->Add<ShaderCalls::PropertyToID::Signature>(ShaderCalls::PropertyToID::kScriptName, [](Ref<System::String>) { return 7; }).Static();
        m_Fakes->Add<MaterialCalls::GetColorImpl_Injected::Signature>(MaterialCalls::GetColorImpl_Injected::kScriptName,
                                                                      [](Object*, int32_t, ColorRGBAf* color) { *color = ColorRGBAf(1.0f, 1.0f, 1.0f, 1.0f); });
        m_Fakes->Add<MaterialCalls::SetColorImpl_Injected::Signature>(MaterialCalls::SetColorImpl_Injected::kScriptName);
        m_Fakes->Add<MaterialCalls::set_shader::Signature>(MaterialCalls::set_shader::kScriptName);
        m_Fakes->Add<RendererCalls::GetMaterial::Signature>(RendererCalls::GetMaterial::kScriptName, [this](Object*) -> Object* {
            m_Materials.push_back(NuvroEngine::NewFakeEngineObject<NuvroEngine::Material>());
            return m_Materials.back().Get();
        });
        m_Fakes->Add<RendererCalls::GetSharedMaterial::Signature>(RendererCalls::GetSharedMaterial::kScriptName, [](Object*) -> Object* { return nullptr; });
        m_Fakes->Add<RendererCalls::SetMaterial::Signature>(RendererCalls::SetMaterial::kScriptName);

        Ref<NuvroEngine::GameObject> cameraObject = Make("Map camera");
        cameraObject->SetActive(false);
        m_Fader = cameraObject->AddComponent<ViewObstructionFader>();
        m_Fader->viewCamera = NuvroEngine::NewFakeEngineObject<NuvroEngine::Camera>();
        m_Fader->fadeShader = NuvroEngine::NewFakeEngineObject<NuvroEngine::Shader>();
        // Every update checks.
        m_Fader->checkInterval = 0.0f;
        for (int i = 0; i < kTargetCount; ++i)
        {
            const float x = -3.5f + float(i);
            Ref<NuvroEngine::GameObject> target = Make("Target");
            target->transform()->set_position(Vector3{x, 0.0f, 10.0f});
            m_Fader->AddTarget(target->transform());
            for (int k = 0; k < kObstaclesPerRay; ++k)
                AddObstacle({x, 0.0f, 2.0f + 3.0f * float(k)});
            NuvroEngine::Ray ray;
            ray.m_Origin = Vector3{x, 0.0f, -10.0f};
            ray.m_Direction = Vector3{0.0f, 0.0f, 1.0f};
            m_Rays.push_back(ray);
        }
        for (int k = 0; k < kObstaclesBeside; ++k)
            AddObstacle({-3.5f + 2.0f * float(k), 3.0f, 4.0f});
        cameraObject->SetActive(true);
        m_Loop.Frame(0.1);
        m_Hits = ScriptRuntime::NewArray<NuvroEngine::RaycastHit>(ViewObstructionFader::kHitCapacity);
        m_LayerMask = 1 << kObstructionLayerIndex;
    }
    void Stop()
    {
        m_Fader = nullptr;
        m_Hits = nullptr;
        TearDown();
        m_Materials.clear();
        m_Fakes.reset();
    }
    int FadedCount() const { return m_Fader->faded->Count(); }

    std::unique_ptr<ScriptRuntime::FakeInternalCalls> m_Fakes;
    Ref<ViewObstructionFader> m_Fader;
    std::vector<NuvroEngine::Ray> m_Rays;
    Ref<ScriptRuntime::Array<NuvroEngine::RaycastHit>> m_Hits;
    int32_t m_LayerMask = 0;

private:
    void AddObstacle(const Vector3& centre)
    {
        Ref<NuvroEngine::GameObject> box = MakeBox("Obstacle", centre, {0.5f, 0.5f, 0.5f}, kObstructionLayerIndex);
        box->AddComponent<NuvroEngine::MeshRenderer>();
        box->AddComponent<Game::Core::MaterialRestorer>();
    }
    void RegisterMoreTestClasses() override
    {
        WithMapPhysics::RegisterMoreTestClasses();
        RegisterRendererClass();
        RegisterMeshRendererClass();
    }

    std::vector<Ref<NuvroEngine::Material>> m_Materials;
};

FaderBench* s_Bench = nullptr;

void BM_FaderCheck(benchmark::State& state)
{
    ViewObstructionFader& fader = *s_Bench->m_Fader;
    for (auto _ : state)
        fader.Update();
    state.SetItemsProcessed(state.iterations());
}

void BM_BareRayCasts(benchmark::State& state)
{
    const std::vector<NuvroEngine::Ray>& rays = s_Bench->m_Rays;
    ScriptRuntime::Array<NuvroEngine::RaycastHit>* hits = s_Bench->m_Hits.Get();
    const int32_t mask = s_Bench->m_LayerMask;
    for (auto _ : state)
    {
        int32_t total = 0;
        for (const NuvroEngine::Ray& ray : rays)
            total += NuvroEngine::Physics::defaultPhysicsScene().Raycast(ray.origin(), ray.direction(), hits, ViewObstructionFader::kRayLength, mask);
        benchmark::DoNotOptimize(total);
    }
    state.SetItemsProcessed(state.iterations());
}

void CheckOnce()
{
    s_Bench->m_Fader->Update();
}

void CastOnce()
{
    for (const NuvroEngine::Ray& ray : s_Bench->m_Rays)
        NuvroEngine::Physics::defaultPhysicsScene().Raycast(ray.origin(), ray.direction(), s_Bench->m_Hits.Get(), ViewObstructionFader::kRayLength,
                                                           s_Bench->m_LayerMask);
}

void PrintAllocations()
{
    const double check = AllocationsPerCall(&CheckOnce);
    const double casts = AllocationsPerCall(&CastOnce);
    std::printf("faded obstacles %d of %d; allocations per call once warm: fader check %.2f, bare ray casts %.2f\n", s_Bench->FadedCount(),
                kTargetCount * kObstaclesPerRay + kObstaclesBeside, check, casts);
}
} // namespace

int main(int argc, char** argv)
{
    auto bench = std::make_unique<FaderBench>();
    s_Bench = bench.get();
    bench->Start();
    PrintAllocations();
    RegisterAlternatingRounds({{"BM_FaderCheck", &BM_FaderCheck}, {"BM_BareRayCasts", &BM_BareRayCasts}});
    const int status = RunBenchmarks(argc, argv, [](const PairReporter& reporter) {
        PairReporter::PrintPairHeading();
        reporter.PrintPair("BM_FaderCheck", "BM_BareRayCasts");
    });
    bench->Stop();
    s_Bench = nullptr;
    return status;
}
