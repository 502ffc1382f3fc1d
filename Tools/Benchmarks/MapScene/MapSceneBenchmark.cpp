// Two pieces of the district map scene, each beside its anchor in one run:
//   one frame of 500 visibility-throttled texture offsets (the late-update step of each:
//   the due check on the game clock, the viewport test of the due ones, the offset pushed
//   into the visible ones' materials), a third of them far outside the view
//       vs a bare loop over the same 500 objects doing the same viewport tests for the
//          due ones on the same schedule and pushing the same offsets
//   ApplyMode of the day and night switch with 200 registered sprites, alternating day
//   and night
//       vs a bare loop setting the same colours on the same 200 sprites
// The camera's viewport mapping, the renderers' materials and the game clock are fake
// engine calls (the same ones on both sides), on the script tests' player-loop fixture,
// started once. After the usual table, a summary prints each pair's times and ratio.

#include <benchmark/benchmark.h>

#include "Tools/Benchmarks/Common/PairReporter.h"

#include <memory>
#include <vector>

#include "Game/Map/DayNight/DayNightSwitcher.h"
#include "Game/Map/GameContext.h"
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
        m_Context = ScriptRuntime::New<NuvroEngine::GameObject>(System::String::New("context"))->AddComponent<Game::Map::GameContext>();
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
} // namespace

int main(int argc, char** argv)
{
    auto loop = std::make_unique<BenchLoop>();
    s_Loop = loop.get();
    loop->Start();
    loop->MakeScene();
    RegisterAlternatingRounds({{"BM_ThrottledOffsets", &BM_ThrottledOffsets}, {"BM_BareViewportTests", &BM_BareViewportTests}});
    RegisterAlternatingRounds({{"BM_ApplyMode", &BM_ApplyMode}, {"BM_BareSpriteColours", &BM_BareSpriteColours}});
    const int status = RunBenchmarks(argc, argv, [](const PairReporter& reporter) {
        PairReporter::PrintPairHeading();
        reporter.PrintPair("BM_ThrottledOffsets", "BM_BareViewportTests");
        reporter.PrintPair("BM_ApplyMode", "BM_BareSpriteColours");
    });
    loop->Release();
    loop->Stop();
    s_Loop = nullptr;
    return status;
}
