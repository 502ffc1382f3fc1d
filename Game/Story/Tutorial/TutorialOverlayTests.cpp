// The tutorial overlay on the player loop with real engine cameras (each drawing one
// layer) and fixed conversions: world to screen by (10x + 100, 10y + 50), screen to world
// by halving, so a target at (x, y) shows at (5x + 50, 5y + 25) in either overlay camera.

#include "Game/Story/Tutorial/TutorialOverlay.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "Game/Core/Services/ObjectPool.h"
#include "Game/Core/Services/PersistentAppManager.h"
#include "Game/Toolkits/Tween/TweenHost.h"
#include "Platform/ScriptRuntime/FakeInternalCalls.h"
#include "PlatformBindings/Core/LayerBindings.h"
#include "PlatformBindings/Core/MathBindings.h"
#include "Runtime/Camera/Bindings/CameraBindings.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/GraphicsSettings.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/ScriptBindings/ScriptLoopTestFixture.h"
#include "ScriptApi/CoreModule/Camera.h"
#include "ScriptApi/CoreModule/GameObject.h"
#include "ScriptApi/CoreModule/Transform.h"
#include "ScriptApi/RichText/RecordingRichText.h"

namespace
{
using namespace Game::Story;
using NuvroEngine::Vector3;
using ScriptRuntime::Ref;
using GameObjectRef = Ref<NuvroEngine::GameObject>;

constexpr int32_t kLayerA = 8;
constexpr int32_t kLayerB = 9;
// Layers of the scene's own cameras: a fixed-pixel 2D camera, a scaling 2D camera and a
// camera without a 2D camera.
constexpr int32_t kFixedLayer = 3;
constexpr int32_t kScalingLayer = 4;
constexpr int32_t kPlainLayer = 5;
constexpr float kCameraAZ = -10.0f;
constexpr float kCameraBZ = -20.0f;

bool s_HubScreenOpen = false;
bool HubScreenOpen()
{
    return s_HubScreenOpen;
}

class TutorialOverlayTest : public ScriptLoopTest
{
protected:
    void RegisterMoreTestClasses() override
    {
        ScriptLoopTest::RegisterMoreTestClasses();
        RegisterCameraClass();
        RegisterGraphicsSettingsClass();
    }
    void SetUp() override
    {
        ScriptLoopTest::SetUp();
        SetCameraScreenSizeFunction([] { return Vector2f(1280, 720); });
        RegisterCameraInternalCalls();
        RegisterMathBindingsInternalCalls();
        RegisterQuaternionInternalCalls();
        m_Fakes = std::make_unique<ScriptRuntime::FakeInternalCalls>();
        m_Fakes->Add<void(ScriptRuntime::Object*, const Vector3f*, int32_t, Vector3f*)>(
            "NuvroEngine.Camera::WorldToScreenPoint_Injected(NuvroEngine.Vector3&,NuvroEngine.Camera/MonoOrStereoscopicEye,NuvroEngine.Vector3&)",
            [](ScriptRuntime::Object*, const Vector3f* world, int32_t, Vector3f* screen) {
                *screen = Vector3f(world->x * 10 + 100, world->y * 10 + 50, world->z);
            });
        m_Fakes->Add<void(ScriptRuntime::Object*, const Vector3f*, int32_t, Vector3f*)>(
            "NuvroEngine.Camera::ScreenToWorldPoint_Injected(NuvroEngine.Vector3&,NuvroEngine.Camera/MonoOrStereoscopicEye,NuvroEngine.Vector3&)",
            [](ScriptRuntime::Object*, const Vector3f* screen, int32_t, Vector3f* world) { *world = Vector3f(screen->x * 0.5f, screen->y * 0.5f, screen->z); });
        m_Fakes->Add<int32_t(ScriptRuntime::Object*)>("NuvroEngine.LayerMask::NameToLayer(System.String)", [](ScriptRuntime::Object* name) {
            const std::string text = static_cast<System::String*>(name)->ToUtf8();
            return text == TutorialOverlay::kLayerA ? kLayerA : text == TutorialOverlay::kLayerB ? kLayerB : -1;
        });
        Tweening::TweenHost::Reset();
        Tweening::TweenHost::EnsureDriver();
        TutorialOverlay::ResetStatics();
        s_HubScreenOpen = false;

        MakeCamera("fixedCamera", kFixedLayer, 0.0f, TutorialOverlay::kCameraAScaleMode);
        MakeCamera("scalingCamera", kScalingLayer, 0.0f, 1);
        Made("plainCamera")->AddComponent<NuvroEngine::Camera>()->set_cullingMask(1 << kPlainLayer);
        m_Overlay = MakeOverlay("overlay");
        m_Overlay->cameraA = MakeCamera("overlayCameraA", kLayerA, kCameraAZ, 0);
        m_Overlay->cameraB = MakeCamera("overlayCameraB", kLayerB, kCameraBZ, 0);
        m_Overlay->cameraB->transform()->set_position(Vector3{7, 11, kCameraBZ});
        GameObjectRef dimmerObject = Made("dimmer");
        dimmerObject->AddComponent<Sprite2DToolkit::SpriteComponent>()->Sprite().SetAlpha(0.0f);
        m_Overlay->dimmer = dimmerObject->AddComponent<Game::Battle::ScreenFader>();
        dimmerObject->SetActive(false);
        m_Overlay->gameObject()->SetActive(true);

        Ref<Game::Core::ObjectPool> pool = Game::Core::ObjectPool::Instance();
        pool->CreatePool(Template<TutorialGestureHint>(TutorialOverlay::kHintPoolName), 0);
        pool->CreatePool(Template<TutorialLabel>(TutorialOverlay::kLabelPoolName), 0);
        GameObjectRef caption = Template<TutorialCaption>(TutorialOverlay::kCaptionPoolName);
        caption->GetComponent<TutorialCaption>()->Text = caption->AddComponent<RichText::RecordingRichText>();
        pool->CreatePool(caption, 0);
        m_Loop.Frame(0.02);
    }
    void TearDown() override
    {
        // The pool's copies hold what their behaviours started; they go with the test.
        Ref<Game::Core::ObjectPool> pool = Game::Core::ObjectPool::Instance();
        for (const char* name : {TutorialOverlay::kHintPoolName, TutorialOverlay::kLabelPoolName, TutorialOverlay::kCaptionPoolName})
            for (const GameObjectRef& copy : pool->FreeObjects(name))
                NuvroEngine::Object::DestroyImmediate(copy.Get());
        m_Overlay = nullptr;
        m_Made.clear();
        TutorialOverlay::ResetStatics();
        Tweening::TweenHost::Reset();
        m_Fakes.reset();
        ScriptLoopTest::TearDown();
    }

    GameObjectRef Made(const char* name, int32_t layer = 0)
    {
        GameObjectRef made = ScriptRuntime::New<NuvroEngine::GameObject>(System::String::New(name));
        made->set_layer(layer);
        m_Made.push_back(made);
        return made;
    }
    Ref<Sprite2DToolkit::ToolkitCameraComponent> MakeCamera(const char* name, int32_t layer, float z, int autoScaleMode)
    {
        GameObjectRef host = Made(name);
        host->AddComponent<NuvroEngine::Camera>()->set_cullingMask(1 << layer);
        host->transform()->set_position(Vector3{0, 0, z});
        Ref<Sprite2DToolkit::ToolkitCameraComponent> camera = host->AddComponent<Sprite2DToolkit::ToolkitCameraComponent>();
        Sprite2D::ResolutionOverride size;
        size.autoScaleMode = autoScaleMode;
        camera->m_Overrides = {size};
        return camera;
    }
    Ref<TutorialOverlay> MakeOverlay(const char* name)
    {
        GameObjectRef host = Made(name);
        host->SetActive(false);
        return host->AddComponent<TutorialOverlay>();
    }
    template<typename T>
    GameObjectRef Template(const char* name)
    {
        GameObjectRef made = Made(name);
        made->SetActive(false);
        made->AddComponent<T>();
        return made;
    }
    // A target drawn by the camera of the layer, with a child to see the layer spread.
    GameObjectRef Target(const char* name, int32_t layer, Vector3 position)
    {
        GameObjectRef target = Made(name, layer);
        target->transform()->set_position(position);
        GameObjectRef child = Made("child", layer);
        child->transform()->SetParent(target->transform());
        return target;
    }
    static int32_t ChildLayer(const GameObjectRef& gameObject) { return gameObject->transform()->GetChild(0)->gameObject()->layer(); }
    size_t FreeHints() { return Game::Core::ObjectPool::Instance()->FreeObjects(TutorialOverlay::kHintPoolName).size(); }
    float DimmerAlpha() { return m_Overlay->dimmer->Sprite()->Sprite().Alpha(); }
    void StepFor(double seconds)
    {
        for (double t = 0; t < seconds; t += 0.02)
            m_Loop.Frame(0.02);
    }

    std::unique_ptr<ScriptRuntime::FakeInternalCalls> m_Fakes;
    std::vector<GameObjectRef> m_Made;
    Ref<TutorialOverlay> m_Overlay;
};

TEST_F(TutorialOverlayTest, EachTargetGoesToTheCameraItsOwnTwoDCameraScalesLike)
{
    const struct
    {
        const char* what;
        int32_t layer;
        int32_t overlayLayer;
        float z;
    } cases[] = {
        {"fixed-pixel camera", kFixedLayer, kLayerA, kCameraAZ + 200},
        {"scaling camera", kScalingLayer, kLayerB, kCameraBZ + 200},
        {"no 2D camera (labels only)", kPlainLayer, kLayerB, kCameraBZ + 200},
    };
    for (const auto& c : cases)
    {
        TutorialOverlay::ShowLabel(System::String::New("text"), Target("target", c.layer, Vector3{2, 3, 7})->transform(), 1, 1, -2, 50);
        Ref<TutorialLabel> label = m_Overlay->Labels().back();
        EXPECT_EQ(c.overlayLayer, label->gameObject()->layer()) << c.what;
        EXPECT_EQ((Vector3{61, 38, c.z}), label->transform()->position()) << c.what << ": the offset's z is not used";
        EXPECT_EQ(1, label->get_Layout()) << c.what;
    }
    TutorialOverlay::ShowPointer(Target("pointed", kFixedLayer, Vector3{0, 0, 0})->transform(), 1, 0, 0, 0);
    EXPECT_EQ(kLayerA, m_Overlay->arrowHint->gameObject()->layer());
    EXPECT_EQ((Vector3{50, 25, kCameraAZ + 200}), m_Overlay->arrowHint->transform()->position());
    TutorialOverlay::ClearLabels();
    EXPECT_TRUE(m_Overlay->Labels().empty());
}

TEST_F(TutorialOverlayTest, LiftingTwoObjectsDimsOnceAndTheLastPutBackClearsOnce)
{
    GameObjectRef first = Target("first", kScalingLayer, Vector3{2, 3, 7});
    GameObjectRef second = Target("second", kFixedLayer, Vector3{-4, 1, 2});
    TutorialOverlay::LiftAboveDimmer(first);
    EXPECT_EQ(kLayerB, ChildLayer(first));
    EXPECT_EQ((Vector3{60, 40, 7}), first->transform()->position()) << "a lifted object keeps the converted depth";
    auto dimming = m_Overlay->dimmer->m_ActiveFade;
    ASSERT_NE(nullptr, dimming);
    TutorialOverlay::LiftAboveDimmer(second);
    TutorialOverlay::LiftAboveDimmer(first);
    EXPECT_EQ(dimming, m_Overlay->dimmer->m_ActiveFade) << "only the first lift fades in";
    EXPECT_EQ(kLayerA, second->layer());
    StepFor(0.3);
    EXPECT_NEAR(0.6f, DimmerAlpha(), 1e-4f);

    TutorialOverlay::PutBack(Made("never lifted"));
    TutorialOverlay::PutBack(first);
    EXPECT_EQ(nullptr, m_Overlay->dimmer->m_ActiveFade) << "one lifted object is left";
    EXPECT_EQ(kScalingLayer, ChildLayer(first));
    EXPECT_EQ((Vector3{2, 3, 7}), first->transform()->position()) << "the second lift kept nothing new";
    TutorialOverlay::PutBack(second);
    EXPECT_EQ((Vector3{-4, 1, 2}), second->transform()->position());
    StepFor(0.3);
    EXPECT_EQ(0.0f, DimmerAlpha());
    EXPECT_EQ(0u, m_Overlay->LiftedCount());
}

TEST_F(TutorialOverlayTest, TheHandAndTheDragShareOneHintAndTheArrowHasItsOwn)
{
    GameObjectRef from = Target("from", kScalingLayer, Vector3{0, 0, 0});
    GameObjectRef to = Target("to", kFixedLayer, Vector3{2, 2, 0});
    TutorialOverlay::ShowArrow(from->transform(), 3, 4, 0);
    Ref<TutorialGestureHint> hand = m_Overlay->tapHint;
    EXPECT_EQ((Vector3{53, 29, kCameraBZ + 200}), hand->transform()->position());
    TutorialOverlay::ShowPointer(to->transform(), 0, 0, 0, 0);
    TutorialOverlay::ShowDragHint(from->transform(), to->transform());
    m_Loop.Frame(0.02);
    EXPECT_EQ(1u, FreeHints()) << "the hand went back to the pool";
    EXPECT_NE(hand.Get(), m_Overlay->tapHint.Get());
    EXPECT_EQ(kLayerB, m_Overlay->tapHint->gameObject()->layer()) << "the first target's camera decides";
    EXPECT_NE(nullptr, m_Overlay->arrowHint) << "the arrow stays beside the drag";
    TutorialOverlay::HideArrow();
    TutorialOverlay::HidePointer();
    m_Loop.Frame(0.02);
    EXPECT_EQ(3u, FreeHints());
    EXPECT_EQ(nullptr, m_Overlay->tapHint);
    EXPECT_EQ(nullptr, m_Overlay->arrowHint);
}

TEST_F(TutorialOverlayTest, ASecondCaptionReplacesTheFirstAboveCameraB)
{
    TutorialOverlay::ShowCaption(System::String::New("first"), 100);
    Ref<TutorialCaption> first = m_Overlay->caption;
    TutorialOverlay::ShowCaption(System::String::New("second"), 234);
    m_Loop.Frame(0.02);
    EXPECT_FALSE(first->gameObject()->activeSelf()) << "the first went back to the pool";
    EXPECT_EQ((Vector3{7, 11 + 234, 0}), m_Overlay->caption->transform()->position());
    EXPECT_EQ(kLayerB, m_Overlay->caption->gameObject()->layer());
    EXPECT_EQ("second", m_Overlay->caption->Text->text()->ToUtf8());
    TutorialOverlay::HideCaption();
    EXPECT_EQ(nullptr, m_Overlay->caption);
}

TEST_F(TutorialOverlayTest, TheAppsActiveStateSwitchesTheCamerasUnlessTheHubScreenIsOpen)
{
    Ref<Game::Core::PersistentAppManager> app = Game::Core::PersistentAppManager::Instance();
    ASSERT_EQ(app.Get(), m_Overlay->appManager.Get());
    for (bool active : {false, true, false, true})
    {
        app->SetActiveState(active);
        EXPECT_EQ(!active, m_Overlay->cameraA->ViewCamera()->enabled()) << active;
        EXPECT_EQ(!active, m_Overlay->cameraB->ViewCamera()->enabled()) << active;
    }
    app->SetActiveState(false);
    TutorialOverlay::SetHubScreenQuery(&HubScreenOpen);
    s_HubScreenOpen = true;
    app->SetActiveState(true);
    EXPECT_TRUE(m_Overlay->cameraA->ViewCamera()->enabled());
    EXPECT_TRUE(m_Overlay->cameraB->ViewCamera()->enabled());
}

TEST_F(TutorialOverlayTest, ASecondOverlayRemovesItselfAndNoOverlayMeansACallerError)
{
    Ref<TutorialOverlay> second = MakeOverlay("second");
    GameObjectRef secondObject = second->gameObject();
    secondObject->SetActive(true);
    m_Loop.Frame(0.02);
    EXPECT_FALSE(NuvroEngine::Object::op_Implicit(secondObject.Get()));
    EXPECT_EQ(m_Overlay.Get(), TutorialOverlay::Instance().Get());

    NuvroEngine::Object::DestroyImmediate(m_Overlay->gameObject().Get());
    EXPECT_EQ(nullptr, TutorialOverlay::Instance());
    TutorialOverlay::HideArrow();
    std::string error;
    try
    {
        TutorialOverlay::HidePointer();
    }
    catch (ScriptRuntime::ScriptException& exception)
    {
        error = ScriptRuntime::GetObjectClass(exception.GetException())->FullName();
    }
    EXPECT_EQ("System.NullReferenceException", error);
}
} // namespace
