// The map's per-frame bubble and copier steps, each beside its anchor in one run:
//   one frame of 100 off-screen bubbles (each: its target's screen and viewport points,
//   its sprite's screen point, the distance scale, the extent's two corners, the pin to
//   the screen's edge along the centre line, the move of its root)
//       vs a bare loop of the same projections and the same move through the same script
//          API and cameras
//   one frame of 200 copiers whose targets have no change tracker (each checks: the game
//   time, its position, the map camera's viewport point, the far band, the visible band;
//   then copies the target's local Euler angles onto its own)
//       vs a bare loop of the same viewport tests and the same copies over the same
//          transforms and camera through the same script API
// Every copier checks in every frame (its last check is put back before each frame), the
// worst case of its rhythm; a third of them is off screen and copies nothing. Both sides
// count the engine's allocations and the script objects made per frame, which must be
// none. After the usual table, a summary prints the pair's times and their ratio.

#include <benchmark/benchmark.h>

#include "Tools/Benchmarks/Common/PairReporter.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "Game/FrontEnd/Bubbles/OffscreenBubble.h"
#include "Game/FrontEnd/FrontEndContext.h"
#include "Game/FrontEnd/Views/RotationCopier.h"
#include "Game/FrontEnd/Views/ViewportCuller.h"
#include "Platform/ScriptRuntime/ScriptRuntime.h"
#include "Platform/Sprite2D/SpriteCollection.h"
#include "PlatformBindings/Core/CoreBindings.h"
#include "PlatformBindings/Core/MathBindings.h"
#include "Runtime/Camera/Bindings/CameraBindings.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/GraphicsSettings.h"
#include "Runtime/Camera/Skybox.h"
#include "Runtime/Memory/AllocationCounters.h"
#include "Runtime/ScriptBindings/ScriptLoopTestFixture.h"
#include "Runtime/Scripting/Scripting.h"
#include "Runtime/Scripting/ScriptingWrapper.h"
#include "ScriptApi/CoreModule/Camera.h"
#include "ScriptApi/CoreModule/GameObject.h"
#include "ScriptApi/CoreModule/TimeAndSystemInfo.h"
#include "ScriptApi/CoreModule/Transform.h"

namespace
{
using Game::FrontEnd::OffscreenBubble;
using Game::FrontEnd::RotationCopier;
using Game::FrontEnd::ViewportCuller;
using NuvroEngine::Quaternion;
using NuvroEngine::Vector3;
using ScriptRuntime::Ref;

constexpr int kCopiers = 200;
constexpr int kBubbles = 100;
constexpr float kScreenWidth = 1280.0f;
constexpr float kScreenHeight = 720.0f;
constexpr float kFrameTime = 1.0f / 60.0f;

// The district map as the copiers see it: there, with its camera.
class BenchMap final : public Game::FrontEnd::IFrontEndContext
{
public:
    bool HasMapController() const override { return true; }
    Ref<NuvroEngine::Camera> MapCamera() const override { return camera; }

    Ref<NuvroEngine::Camera> camera;
};

class BenchLoop : public ScriptLoopTest
{
public:
    void TestBody() override {}
    void RegisterMoreTestClasses() override
    {
        ScriptLoopTest::RegisterMoreTestClasses();
        RegisterCameraClass();
        RegisterGraphicsSettingsClass();
        RegisterSkyboxClass();
    }
    void Start()
    {
        m_MoreImages.push_back("Game.Core.dll");
        m_MoreImages.push_back("Game.Toolkits.dll");
        m_MoreImages.push_back("Game.FrontEnd.dll");
        SetUp();
        RegisterCameraInternalCalls();
        RegisterQuaternionInternalCalls();
        RegisterCoreBindingsInternalCalls();
        SetCameraScreenSizeFunction([] { return Vector2f(kScreenWidth, kScreenHeight); });
        Game::FrontEnd::IFrontEndContext::Install(&m_Map);
    }
    void Stop()
    {
        Game::FrontEnd::IFrontEndContext::Install(nullptr);
        TearDown();
    }

    void Make()
    {
        GameObject* cameraObject = MakeGameObject("mapCamera");
        m_Camera = NewObject<::Camera>();
        m_Camera->ResetToDefaults();
        cameraObject->AppendComponent(m_Camera);
        cameraObject->Activate();
        m_ScriptCamera = Ref<NuvroEngine::Camera>(static_cast<NuvroEngine::Camera*>(Scripting::GetScriptingWrapper(m_Camera)));
        if (m_ScriptCamera == nullptr)
        {
            m_ScriptCamera = ScriptRuntime::New<NuvroEngine::Camera>();
            Scripting::ConnectScriptingWrapper(m_ScriptCamera.Get(), m_Camera);
        }
        m_Map.camera = m_ScriptCamera;
        GameObject* targetObject = MakeGameObject("target");
        targetObject->Activate();
        m_Target = Ref<NuvroEngine::GameObject>(static_cast<NuvroEngine::GameObject*>(Scripting::GetScriptingWrapper(targetObject)))->transform();
        m_Target->set_localRotation(Quaternion::Euler(10.0f, 20.0f, 30.0f));
        for (int i = 0; i < kCopiers; ++i)
        {
            // Two thirds in view, a third far outside.
            const float x = i % 3 == 2 ? 400.0f : float(i % 7) - 3.0f;
            RotationCopier* copier = &ScriptOf<RotationCopier>(AddScript<RotationCopier>("copier"));
            copier->transform()->set_position(Vector3{x, float(i % 5) - 2.0f, 10.0f});
            copier->follow = true;
            copier->set_Target(m_Target);
            m_Copiers.push_back(copier);
            m_Bare.push_back({copier->transform(), copier->viewportRange, false, 0.0f, 1.0f});
        }
        MakeBubbles();
        m_Loop.Frame(kFrameTime);
        m_Loop.Frame(kFrameTime);
    }
    ::Camera* MakeCamera(const char* name, Vector3 position, bool orthographic, Ref<NuvroEngine::Camera>& script)
    {
        GameObject* cameraObject = MakeGameObject(name);
        ::Camera* camera = NewObject<::Camera>();
        camera->ResetToDefaults();
        camera->SetOrthographic(orthographic);
        cameraObject->AppendComponent(camera);
        cameraObject->Activate();
        script = Ref<NuvroEngine::Camera>(static_cast<NuvroEngine::Camera*>(Scripting::GetScriptingWrapper(camera)));
        if (script == nullptr)
        {
            script = ScriptRuntime::New<NuvroEngine::Camera>();
            Scripting::ConnectScriptingWrapper(script.Get(), camera);
        }
        script->transform()->set_position(position);
        return camera;
    }
    // Bubbles over targets beyond the screen's edges, each in its prefab's shape: a root,
    // the bubble, its body and tail sprites; the map camera sees the targets.
    void MakeBubbles()
    {
        MakeCamera("uiCamera", Vector3{0.0f, 0.0f, -10.0f}, true, m_UiCamera);
        m_Collection = std::make_unique<Sprite2D::SpriteCollection>("Bubbles", std::vector<std::string>{"atlas0"}, 100.0f);
        Sprite2D::SpriteDefinition body;
        body.name = "body";
        body.pixelSize = Sprite2D::Vector2{64.0f, 64.0f};
        m_Collection->Add(body);
        for (int i = 0; i < kBubbles; ++i)
        {
            GameObject* root = MakeGameObject("BubbleRoot");
            GameObject* holder = MakeGameObject("Bubble", TransformOf(root));
            Ref<OffscreenBubble> bubble = AddScriptOn<OffscreenBubble>(holder);
            for (auto* slot : {&bubble->sprite, &bubble->tailSprite})
            {
                GameObject* spriteObject = MakeGameObject("sprite", TransformOf(holder));
                Ref<Sprite2DToolkit::SpriteComponent> sprite = AddScriptOn<Sprite2DToolkit::SpriteComponent>(spriteObject);
                sprite->Sprite().SetSprite(m_Collection.get(), "body");
                spriteObject->Activate();
                *slot = sprite;
            }
            bubble->worldCamera = m_ScriptCamera;
            bubble->uiCamera = m_UiCamera;
            // The cameras' screen, read once as the bubble does.
            bubble->cachedScreenWidth = kScreenWidth;
            bubble->cachedScreenHeight = kScreenHeight;
            GameObject* targetObject = MakeGameObject("bubbleTarget");
            targetObject->Activate();
            Ref<NuvroEngine::Transform> target =
                Ref<NuvroEngine::GameObject>(static_cast<NuvroEngine::GameObject*>(Scripting::GetScriptingWrapper(targetObject)))->transform();
            const float angle = 6.2831853f * static_cast<float>(i) / kBubbles;
            target->set_position(Vector3{std::cos(angle) * 300.0f, std::sin(angle) * 300.0f, 20.0f});
            bubble->target = target;
            holder->Activate();
            root->Activate();
            m_Bubbles.push_back(bubble.Get());
            m_BareBubbles.push_back({target, bubble->sprite, bubble->transform()->parent()});
        }
    }
    void Release()
    {
        m_Bubbles.clear();
        m_BareBubbles.clear();
        m_UiCamera = nullptr;
        m_Copiers.clear();
        m_Bare.clear();
        m_Target = nullptr;
        m_Map.camera = nullptr;
        m_ScriptCamera = nullptr;
    }

    // What the bare loop keeps of each copier.
    struct BareCopier
    {
        Ref<NuvroEngine::Transform> own;
        NuvroEngine::Vector2 range;
        bool offScreen;
        float lastCheckTime;
        float intervalFactor;
    };

    // What the bare loop keeps of each bubble.
    struct BareBubble
    {
        Ref<NuvroEngine::Transform> target;
        Ref<Sprite2DToolkit::SpriteComponent> sprite;
        Ref<NuvroEngine::Transform> root;
    };

    BenchMap m_Map;
    Ref<NuvroEngine::Camera> m_UiCamera;
    std::unique_ptr<Sprite2D::SpriteCollection> m_Collection;
    std::vector<OffscreenBubble*> m_Bubbles;
    std::vector<BareBubble> m_BareBubbles;
    ::Camera* m_Camera = nullptr;
    Ref<NuvroEngine::Camera> m_ScriptCamera;
    Ref<NuvroEngine::Transform> m_Target;
    std::vector<RotationCopier*> m_Copiers;
    std::vector<BareCopier> m_Bare;
};

BenchLoop* s_Loop = nullptr;

uint64_t CountAllocations(const AllocationCountScope& allocations)
{
    uint64_t total = 0;
    for (int32_t label = 0; label < kMemLabelCount; ++label)
        total += allocations.Count(MemLabelId{label});
    return total;
}

struct FrameAllocations
{
    AllocationCountScope allocations;
    size_t liveBefore = ScriptRuntime::GetLiveObjectCount();

    void Report(benchmark::State& state)
    {
        const double frames = static_cast<double>(state.iterations());
        state.counters["allocs/frame"] = frames > 0 ? static_cast<double>(CountAllocations(allocations)) / frames : 0.0;
        const size_t liveAfter = ScriptRuntime::GetLiveObjectCount();
        state.counters["objects/frame"] = frames > 0 ? static_cast<double>(liveAfter > liveBefore ? liveAfter - liveBefore : 0) / frames : 0.0;
    }
};

void BM_OffscreenBubbles(benchmark::State& state)
{
    FrameAllocations counted;
    for (auto _ : state)
        for (OffscreenBubble* bubble : s_Loop->m_Bubbles)
            bubble->LateUpdate();
    counted.Report(state);
    state.SetItemsProcessed(state.iterations() * kBubbles);
}

// Each bubble's projections and move written as a bare loop through the same script API.
void BM_BareBubbleProjections(benchmark::State& state)
{
    FrameAllocations counted;
    NuvroEngine::Camera& world = *s_Loop->m_ScriptCamera.Get();
    NuvroEngine::Camera& ui = *s_Loop->m_UiCamera.Get();
    const float width = kScreenWidth;
    const float height = kScreenHeight;
    for (auto _ : state)
        for (BenchLoop::BareBubble& bare : s_Loop->m_BareBubbles)
        {
            const Vector3 p = bare.target->position();
            const Vector3 s = world.WorldToScreenPoint(p);
            const Vector3 v = world.WorldToViewportPoint(p);
            const Vector3 m{width * 0.5f, height * 0.5f, s.z};
            const Vector3 spritePosition = bare.sprite->transform()->position();
            const Vector3 a = ui.WorldToScreenPoint(spritePosition);
            const float d = Vector3::Distance(world.ScreenToWorldPoint(s), world.ScreenToWorldPoint(m));
            const float scale = std::clamp(0.5f - d * 0.003f, 0.2f, 0.5f);
            bare.sprite->Sprite().SetScale(Sprite2D::Vector3{scale, scale, 1.0f});
            const Sprite2D::Rect bounds = bare.sprite->Sprite().Bounds();
            const Vector3 maxPoint = ui.WorldToScreenPoint(Vector3{spritePosition.x + bounds.x + bounds.width, spritePosition.y + bounds.y + bounds.height, spritePosition.z});
            const Vector3 minPoint = ui.WorldToScreenPoint(Vector3{spritePosition.x + bounds.x, spritePosition.y + bounds.y, spritePosition.z});
            const float right = maxPoint.x - a.x, up = maxPoint.y - a.y, left = a.x - minPoint.x, down = a.y - minPoint.y;
            (void)v;
            Vector3 position = ui.ScreenToWorldPoint(Game::FrontEnd::PinToCentreLine(s, m, left, width - right, down, height - up, width, height));
            position.z = -scale;
            bare.root->set_position(position);
        }
    counted.Report(state);
    state.SetItemsProcessed(state.iterations() * kBubbles);
}

void BM_RotationCopiers(benchmark::State& state)
{
    FrameAllocations counted;
    for (auto _ : state)
        for (RotationCopier* copier : s_Loop->m_Copiers)
        {
            copier->lastCheckTime = -1.0f;
            copier->LateUpdate();
        }
    counted.Report(state);
    state.SetItemsProcessed(state.iterations() * kCopiers);
}

// Each copier's frame written as a bare loop through the same script API.
void BM_BareViewportCopies(benchmark::State& state)
{
    FrameAllocations counted;
    NuvroEngine::Camera& camera = *s_Loop->m_ScriptCamera.Get();
    NuvroEngine::Transform& target = *s_Loop->m_Target.Get();
    for (auto _ : state)
        for (BenchLoop::BareCopier& bare : s_Loop->m_Bare)
        {
            bare.lastCheckTime = -1.0f;
            const float now = NuvroEngine::Time::time();
            if (now - bare.lastCheckTime > 0.0f)
            {
                bare.lastCheckTime = now;
                const Vector3 point = camera.WorldToViewportPoint(bare.own->position());
                bare.intervalFactor = ViewportCuller::IntervalFactorFor(point, bare.range);
                bare.offScreen = !ViewportCuller::IsInside(point, bare.range);
            }
            if (bare.offScreen)
                continue;
            // The copy starts from the own angles and takes every axis of the target's.
            Vector3 angles = bare.own->localEulerAngles();
            const Vector3 from = target.localEulerAngles();
            angles.x = from.x;
            angles.y = from.y;
            angles.z = from.z;
            bare.own->set_localRotation(Quaternion::Euler(angles));
        }
    counted.Report(state);
    state.SetItemsProcessed(state.iterations() * kCopiers);
}
} // namespace

int main(int argc, char** argv)
{
    auto loop = std::make_unique<BenchLoop>();
    s_Loop = loop.get();
    loop->Start();
    loop->Make();
    RegisterAlternatingRounds({{"BM_OffscreenBubbles", &BM_OffscreenBubbles}, {"BM_BareBubbleProjections", &BM_BareBubbleProjections}});
    RegisterAlternatingRounds({{"BM_RotationCopiers", &BM_RotationCopiers}, {"BM_BareViewportCopies", &BM_BareViewportCopies}});
    const int status = RunBenchmarks(argc, argv, [](const PairReporter& reporter) {
        PairReporter::PrintPairHeading();
        reporter.PrintPair("BM_OffscreenBubbles", "BM_BareBubbleProjections");
        reporter.PrintPair("BM_RotationCopiers", "BM_BareViewportCopies");
    });
    loop->Release();
    loop->Stop();
    s_Loop = nullptr;
    return status;
}
