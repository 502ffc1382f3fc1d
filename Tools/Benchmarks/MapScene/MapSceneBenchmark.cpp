// Four pieces of the district map scene, each beside its anchor in one run:
//   one frame of 500 visibility-throttled texture offsets (the late-update step of each:
//   the due check on the game clock, the viewport test of the due ones, the offset pushed
//   into the visible ones' materials), a third of them far outside the view
//       vs a bare loop over the same 500 objects doing the same viewport tests for the
//          due ones on the same schedule and pushing the same offsets
//   ApplyMode of the day and night switch with 200 registered sprites, alternating day
//   and night
//       vs a bare loop setting the same colours on the same 200 sprites
//   one zone check of the scene controller's Update (the game clock a check interval on)
//   over 20 zones, the avatar walking along a line through them
//       vs a plain loop over the same 20 boxes with the same containment test
//   FindNearestNode over 200 nodes (active ones only) for a point that moves
//       vs a plain loop over the same 200 transforms' positions, asking whether a node
//          is temporary or active only when it would be the nearest, as FindNearestNode does
// The camera's viewport mapping, the renderers' materials and the game clock are fake
// engine calls (the same ones on both sides), on the script tests' player-loop fixture,
// started once. After the usual table, a summary prints each pair's times and ratio.

#include <benchmark/benchmark.h>

#include "Tools/Benchmarks/Common/PairReporter.h"

#include <cmath>
#include <memory>
#include <vector>

#include "Game/Map/DayNight/DayNightSwitcher.h"
#include "Game/Map/GameContext.h"
#include "Game/Map/MapSceneParts.h"
#include "Game/Map/MapZone.h"
#include "Game/Map/Throttling/VisibilityThrottling.h"
#include "Platform/ScriptRuntime/FakeInternalCalls.h"
#include "Runtime/Math/Vector2.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/ScriptBindings/ScriptLoopTestFixture.h"
#include "ScriptApi/CoreModule/FakeEngineObjects.h"
#include "ScriptApi/CoreModule/GameObject.h"
#include "ScriptApi/CoreModule/Material.h"
#include "ScriptApi/CoreModule/TimeAndSystemInfo.h"
#include "ScriptApi/CoreModule/Transform.h"

namespace
{
using Game::Map::VisibilityCheck;
using Game::Map::VisibleTextureOffset;
using NuvroEngine::Vector3;
using ScriptRuntime::Object;
using ScriptRuntime::Ref;

constexpr int kOffsets = 500;
constexpr int kSprites = 200;
constexpr float kFrameTime = 1.0f / 60.0f;
constexpr int kZones = 20;
constexpr int kNodes = 200;

class BenchLoop : public ScriptLoopTest
{
public:
    void TestBody() override {}
    void Start()
    {
        SetUp();
        VisibleTextureOffset::ResetStatics();
        m_Fakes = std::make_unique<ScriptRuntime::FakeInternalCalls>();
        m_Fakes->Add<float()>("NuvroEngine.Time::get_time()", [this] { return m_Now; }).Static();
        m_Fakes->Add<void(Object*, const Vector3f*, int32_t, Vector3f*)>(
            "NuvroEngine.Camera::WorldToViewportPoint_Injected(NuvroEngine.Vector3&,NuvroEngine.Camera/MonoOrStereoscopicEye,NuvroEngine.Vector3&)",
            [](Object*, const Vector3f* world, int32_t, Vector3f* viewport) { *viewport = *world; });
        m_Fakes->Add<Object*(Object*)>("NuvroEngine.Renderer::GetMaterial()", [this](Object*) -> Object* { return m_Material.Get(); });
        m_Fakes->Add<void(Object*, int32_t, const Vector2f*)>("NuvroEngine.Material::SetTextureOffsetImpl_Injected(System.Int32,NuvroEngine.Vector2&)",
                                                             [this](Object*, int32_t, const Vector2f* offset) { m_Pushed += offset->x; });
        m_Fakes->Add<int32_t(Ref<System::String>)>("NuvroEngine.Shader::PropertyToID(System.String)", [](Ref<System::String>) { return 7; }).Static();
        // The engine's box test: the borders belong to the box.
        m_Fakes->Add<bool(const AABB*, const Vector3f*)>(
                   "NuvroEngine.Bounds::Contains_Injected(NuvroEngine.Bounds&,NuvroEngine.Vector3&)",
                   [](const AABB* engineBox, const Vector3f* enginePoint) {
                       const auto* box = reinterpret_cast<const NuvroEngine::Bounds*>(engineBox);
                       const auto* point = reinterpret_cast<const Vector3*>(enginePoint);
                       return std::fabs(point->x - box->center.x) <= box->extents.x && std::fabs(point->y - box->center.y) <= box->extents.y &&
                              std::fabs(point->z - box->center.z) <= box->extents.z;
                   })
            .Static();
        m_Material = NuvroEngine::NewFakeEngineObject<NuvroEngine::Material>();
    }
    void Stop()
    {
        m_Material = nullptr;
        m_Fakes.reset();
        TearDown();
    }

    void MakeScene()
    {
        // The controller is never woken: the pieces it reads are set here.
        Ref<NuvroEngine::GameObject> contextObject = ScriptRuntime::New<NuvroEngine::GameObject>(System::String::New("context"));
        contextObject->SetActive(false);
        m_Context = contextObject->AddComponent<Game::Map::GameContext>();
        Game::Map::GameContext::SetInstance(m_Context);
        m_Camera = ScriptRuntime::New<NuvroEngine::GameObject>(System::String::New("camera"))->AddComponent<Game::Map::TouchCameraController>();
        m_Camera->Camera = NuvroEngine::NewFakeEngineObject<NuvroEngine::Camera>();
        m_Context->TouchCamera = m_Camera;
        Ref<NuvroEngine::Renderer> renderer = NuvroEngine::NewFakeEngineObject<NuvroEngine::Renderer>();
        for (int i = 0; i < kOffsets; ++i)
        {
            // Two thirds in view, a third far outside it.
            const Vector3 at = i % 3 == 2 ? Vector3{9.5f, 0.5f, 1.0f} : Vector3{0.1f + 0.001f * float(i), 0.5f, 1.0f};
            Ref<NuvroEngine::GameObject> host = ScriptRuntime::New<NuvroEngine::GameObject>(System::String::New("decoration"));
            host->SetActive(false);
            host->transform()->set_position(at);
            Ref<VisibleTextureOffset> offset = host->AddComponent<VisibleTextureOffset>();
            offset->targetRenderer = renderer;
            offset->offsetX = 0.25f;
            host->SetActive(true);
            m_Objects.push_back(host);
            m_Throttled.push_back(offset.Get());
            m_Bare.push_back({offset->transform(), renderer, offset->updateSlot, 0.0f, 1.0f, false});
        }
        Ref<NuvroEngine::GameObject> switcherHost = ScriptRuntime::New<NuvroEngine::GameObject>(System::String::New("day night"));
        m_Objects.push_back(switcherHost);
        m_Switcher = switcherHost->AddComponent<Game::Map::DayNightSwitcher>();
        m_Switcher->nightTint = NuvroEngine::Color{0.3f, 0.3f, 0.6f, 1.0f};
        for (int i = 0; i < kSprites; ++i)
        {
            Ref<NuvroEngine::GameObject> host = ScriptRuntime::New<NuvroEngine::GameObject>(System::String::New("sprite"));
            m_Objects.push_back(host);
            Ref<Sprite2DToolkit::SpriteComponent> sprite = host->AddComponent<Sprite2DToolkit::SpriteComponent>();
            m_Switcher->AddSprite(sprite);
            m_Sprites.push_back(sprite);
        }
        Game::Map::GameContext::SetInstance(nullptr);
        m_Switcher->ApplyMode(true);
        Game::Map::GameContext::SetInstance(m_Context);
        MakeZonesAndNodes();
    }
    // 20 zones of 4 x 4 x 4 along the x axis, overlapping by one, ids 1 to 20; 200 nodes
    // on a 20 x 10 grid two units apart, every tenth one temporary.
    void MakeZonesAndNodes()
    {
        m_Avatar = ScriptRuntime::New<NuvroEngine::GameObject>(System::String::New("avatar"))->AddComponent<Game::Map::MapPathfinderBase>();
        m_Objects.push_back(m_Avatar->gameObject());
        m_Context->PathFinder = m_Avatar;
        m_Context->Zones = ScriptRuntime::NewArray<Ref<Game::Map::MapZone>>(kZones);
        for (int i = 0; i < kZones; ++i)
        {
            Ref<Game::Map::MapZone> zone = ScriptRuntime::New<Game::Map::MapZone>();
            zone->ZoneId = i + 1;
            zone->Box = NuvroEngine::Bounds::New(Vector3{3.0f * float(i), 0.0f, 0.0f}, Vector3{4.0f, 4.0f, 4.0f});
            (*m_Context->Zones)[i] = zone;
            m_Boxes.push_back(zone->Box);
        }
        m_Context->MapNodes = ScriptRuntime::New<Game::Map::GameContext::NodeList>();
        for (int i = 0; i < kNodes; ++i)
        {
            Ref<NuvroEngine::GameObject> host = ScriptRuntime::New<NuvroEngine::GameObject>(System::String::New("node"));
            host->transform()->set_position(Vector3{2.0f * float(i % 20), 0.0f, 2.0f * float(i / 20)});
            Ref<Game::Map::MapNodeBase> node = host->AddComponent<Game::Map::MapNodeBase>();
            m_Objects.push_back(host);
            m_Context->MapNodes->Add(node);
            m_NodeTransforms.push_back(host->transform());
            m_Temporary.push_back(i % 10 == 9);
        }
    }
    void Release()
    {
        for (Ref<NuvroEngine::GameObject>& object : m_Objects)
            NuvroEngine::Object::DestroyImmediate(object.Get());
        for (const Ref<NuvroEngine::GameObject>& object : {m_Context->gameObject(), m_Camera->gameObject()})
            NuvroEngine::Object::DestroyImmediate(object.Get());
        m_Objects.clear();
        m_Throttled.clear();
        m_Bare.clear();
        m_Sprites.clear();
        m_Boxes.clear();
        m_NodeTransforms.clear();
        m_Temporary.clear();
        m_Avatar = nullptr;
        m_Switcher = nullptr;
        m_Camera = nullptr;
        m_Context = nullptr;
        Game::Map::GameContext::ResetStatics();
    }

    // The bare loop's state of one object: its transform, renderer and slot, with a check
    // time, rate and hidden flag of its own.
    struct BareOffset
    {
        Ref<NuvroEngine::Transform> transform;
        Ref<NuvroEngine::Renderer> renderer;
        int32_t slot;
        float lastCheck;
        float rate;
        bool hidden;
    };

    std::unique_ptr<ScriptRuntime::FakeInternalCalls> m_Fakes;
    Ref<NuvroEngine::Material> m_Material;
    Ref<Game::Map::GameContext> m_Context;
    Ref<Game::Map::TouchCameraController> m_Camera;
    std::vector<Ref<NuvroEngine::GameObject>> m_Objects;
    std::vector<VisibleTextureOffset*> m_Throttled;
    std::vector<BareOffset> m_Bare;
    Ref<Game::Map::DayNightSwitcher> m_Switcher;
    std::vector<Ref<Sprite2DToolkit::SpriteComponent>> m_Sprites;
    Ref<Game::Map::MapPathfinderBase> m_Avatar;
    std::vector<NuvroEngine::Bounds> m_Boxes;
    std::vector<Ref<NuvroEngine::Transform>> m_NodeTransforms;
    std::vector<bool> m_Temporary;
    int m_Step = 0;
    float m_Now = 0.0f;
    float m_Pushed = 0.0f;
};

BenchLoop* s_Loop = nullptr;

void BM_ThrottledOffsets(benchmark::State& state)
{
    for (auto _ : state)
    {
        s_Loop->m_Now += kFrameTime;
        for (VisibleTextureOffset* offset : s_Loop->m_Throttled)
            offset->LateUpdate();
    }
    benchmark::DoNotOptimize(s_Loop->m_Pushed);
    state.SetItemsProcessed(state.iterations() * kOffsets);
}

void BM_BareViewportTests(benchmark::State& state)
{
    NuvroEngine::Camera& camera = *s_Loop->m_Camera->Camera.Get();
    const Ref<System::String> property = System::String::New(VisibleTextureOffset::kTextureProperty);
    for (auto _ : state)
    {
        s_Loop->m_Now += kFrameTime;
        const float now = NuvroEngine::Time::time();
        for (BenchLoop::BareOffset& bare : s_Loop->m_Bare)
        {
            if (now - bare.lastCheck > bare.rate * static_cast<float>(bare.slot) * VisibilityCheck::kSlotSeconds)
            {
                bare.lastCheck = now;
                bare.hidden = !VisibilityCheck::IsVisible(camera, bare.transform->position(), NuvroEngine::Vector2{-0.5f, 1.5f}, 3.0f, bare.rate);
            }
            if (!bare.hidden)
                bare.renderer->material()->SetTextureOffset(property, NuvroEngine::Vector2{0.25f, 0.0f});
        }
    }
    benchmark::DoNotOptimize(s_Loop->m_Pushed);
    state.SetItemsProcessed(state.iterations() * kOffsets);
}

void BM_ApplyMode(benchmark::State& state)
{
    Game::Map::GameContext::SetInstance(nullptr);
    bool day = false;
    for (auto _ : state)
    {
        s_Loop->m_Switcher->ApplyMode(day);
        day = !day;
    }
    Game::Map::GameContext::SetInstance(s_Loop->m_Context);
    state.SetItemsProcessed(state.iterations() * kSprites);
}

void BM_BareSpriteColours(benchmark::State& state)
{
    const NuvroEngine::Color tint = s_Loop->m_Switcher->nightTint;
    bool day = false;
    for (auto _ : state)
    {
        const Sprite2D::Color colour = day ? Sprite2D::Color{1.0f, 1.0f, 1.0f, 1.0f} : Sprite2D::Color{tint.r, tint.g, tint.b, tint.a};
        for (const Ref<Sprite2DToolkit::SpriteComponent>& sprite : s_Loop->m_Sprites)
            if (sprite != nullptr)
                sprite->Sprite().SetColor(colour);
        day = !day;
    }
    state.SetItemsProcessed(state.iterations() * kSprites);
}
// The avatar's place for the step: along the zones' line and back.
Vector3 WalkPoint(int step)
{
    const int along = step % 120;
    return Vector3{0.5f * float(along < 60 ? along : 120 - along), 0.0f, 0.5f};
}

void BM_ZoneCheck(benchmark::State& state)
{
    Game::Map::GameContext& context = *s_Loop->m_Context.Get();
    context.ZoneTracking = true;
    Ref<NuvroEngine::Transform> avatar = s_Loop->m_Avatar->transform();
    for (auto _ : state)
    {
        s_Loop->m_Now += Game::Map::GameContext::kZoneCheckInterval + 0.001f;
        avatar->set_position(WalkPoint(++s_Loop->m_Step));
        context.Update();
    }
    benchmark::DoNotOptimize(context.CurrentZone);
    state.SetItemsProcessed(state.iterations() * kZones);
}

void BM_BareZoneBoxes(benchmark::State& state)
{
    Ref<NuvroEngine::Transform> avatar = s_Loop->m_Avatar->transform();
    int32_t current = 0;
    float lastCheck = 0.0f;
    for (auto _ : state)
    {
        s_Loop->m_Now += Game::Map::GameContext::kZoneCheckInterval + 0.001f;
        avatar->set_position(WalkPoint(++s_Loop->m_Step));
        const float now = NuvroEngine::Time::time();
        if (now - lastCheck <= Game::Map::GameContext::kZoneCheckInterval)
            continue;
        lastCheck = now;
        const Vector3 at = avatar->position();
        for (int i = 0; i < kZones; ++i)
            if (i + 1 != current && s_Loop->m_Boxes[static_cast<size_t>(i)].Contains(at))
                current = i + 1;
    }
    benchmark::DoNotOptimize(current);
    state.SetItemsProcessed(state.iterations() * kZones);
}

void BM_FindNearestNode(benchmark::State& state)
{
    Game::Map::GameContext& context = *s_Loop->m_Context.Get();
    int step = 0;
    for (auto _ : state)
    {
        Ref<Game::Map::MapNodeBase> nearest = context.FindNearestNode(true, Vector3{0.37f * float(++step % 100), 0.0f, 0.19f * float(step % 97)});
        benchmark::DoNotOptimize(nearest.Get());
    }
    state.SetItemsProcessed(state.iterations() * kNodes);
}

void BM_BareNearestPosition(benchmark::State& state)
{
    int step = 0;
    for (auto _ : state)
    {
        const Vector3 point{0.37f * float(++step % 100), 0.0f, 0.19f * float(step % 97)};
        int nearest = -1;
        float nearestSquared = 0.0f;
        for (int i = 0; i < kNodes; ++i)
        {
            const Ref<NuvroEngine::Transform>& transform = s_Loop->m_NodeTransforms[static_cast<size_t>(i)];
            const float squared = Vector3::SqrMagnitude(transform->position() - point);
            if ((nearest < 0 || squared < nearestSquared) && !s_Loop->m_Temporary[static_cast<size_t>(i)] &&
                transform->gameObject()->activeInHierarchy())
            {
                nearest = i;
                nearestSquared = squared;
            }
        }
        benchmark::DoNotOptimize(nearest);
    }
    state.SetItemsProcessed(state.iterations() * kNodes);
}
} // namespace

int main(int argc, char** argv)
{
    auto loop = std::make_unique<BenchLoop>();
    s_Loop = loop.get();
    loop->Start();
    loop->MakeScene();
    RegisterAlternatingRounds({{"BM_ThrottledOffsets", &BM_ThrottledOffsets}, {"BM_BareViewportTests", &BM_BareViewportTests}});
    RegisterAlternatingRounds({{"BM_ApplyMode", &BM_ApplyMode}, {"BM_BareSpriteColours", &BM_BareSpriteColours}});
    RegisterAlternatingRounds({{"BM_ZoneCheck", &BM_ZoneCheck}, {"BM_BareZoneBoxes", &BM_BareZoneBoxes}});
    RegisterAlternatingRounds({{"BM_FindNearestNode", &BM_FindNearestNode}, {"BM_BareNearestPosition", &BM_BareNearestPosition}});
    const int status = RunBenchmarks(argc, argv, [](const PairReporter& reporter) {
        PairReporter::PrintPairHeading();
        reporter.PrintPair("BM_ThrottledOffsets", "BM_BareViewportTests");
        reporter.PrintPair("BM_ApplyMode", "BM_BareSpriteColours");
        reporter.PrintPair("BM_ZoneCheck", "BM_BareZoneBoxes");
        reporter.PrintPair("BM_FindNearestNode", "BM_BareNearestPosition");
    });
    loop->Release();
    loop->Stop();
    s_Loop = nullptr;
    return status;
}
