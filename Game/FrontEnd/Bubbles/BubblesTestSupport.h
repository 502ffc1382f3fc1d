/*
 * Puts fakes under the engine's screen, camera and preference calls, and builds bubbles that run
 * against them. SetUp works in layers: extra images, the base window test, the fakes, then the
 * cameras, sprites and context that the builders draw on. A test makes a bubble with
 * MakeBubblePrefab or MakeBubble, steps it with Frame or Frames, and reads the result from the
 * bubble, its root or the recording context. The fakes read the fixture's fields at the time of
 * the call, so a test may change the screen size or the stored preference between frames.
 */
#pragma once
// Test support: bubbles on the real player loop over two fixed fake cameras and a fake
// screen of 1000 x 600 pixels. The world camera shows world x and y at 10 pixels a unit
// about the screen centre (a world point at the origin is at (500, 300)), at depth 10; the
// interface camera's world is the screen itself (x, y in pixels, z kept). A bubble is built
// as its prefab holds it: a root, the bubble under it with an animator (the engine's, its
// script calls answered by the test animator calls), a 2D box collider and a UI item, and
// a body, tail and icon sprite of 100 x 100 pixels at one pixel a unit.

#include <map>
#include <memory>
#include <string>

#include "Game/Core/SceneState/TestTitleTransitionManager.h"
#include "Game/Core/Services/RecordingSoundPlayer.h"
#include "Game/FrontEnd/Bubbles/OffscreenBubble.h"
#include "Game/FrontEnd/Bubbles/TestBubbleContext.h"
#include "Game/FrontEnd/Popups/PopupTestSupport.h"
#include "Modules/Physics2D/Bindings/Physics2DBindings.h"
#include "Modules/Physics2D/Public/Physics2DRegistration.h"
#include "Platform/ScriptRuntime/FakeInternalCalls.h"
#include "Platform/Sprite2D/SpriteCollection.h"
#include "Runtime/Animation/Animator/AnimatorTestClasses.h"
#include "ScriptApi/CoreModule/FakeEngineObjects.h"

class BubbleTest : public FrontEndWindowTest
{
protected:
    static constexpr float kWidth = 1000.0f;
    static constexpr float kHeight = 600.0f;
    static constexpr float kPixelsPerUnit = 10.0f;
    static constexpr float kDepth = 10.0f;

    // MakeBubblePrefab adds an Animator and a BoxCollider2D, whose classes the base registrations
    // are extended with here.
    void RegisterMoreTestClasses() override
    {
        FrontEndWindowTest::RegisterMoreTestClasses();
        RegisterAnimatorTestClasses();
        RegisterPhysics2DClasses();
    }
    void SetUp() override
    {
        // Added ahead of the base set-up, so the list is complete when that runs.
        m_MoreImages.push_back("NuvroEngine.AnimationModule.dll");
        m_MoreImages.push_back("NuvroEngine.Physics2DModule.dll");
        FrontEndWindowTest::SetUp();
        RegisterPhysics2DInternalCalls();
        m_Fakes = std::make_unique<ScriptRuntime::FakeInternalCalls>();
        m_Fakes->Add<int32_t()>("NuvroEngine.Screen::get_width()", [this] { return screenWidth; });
        m_Fakes->Add<int32_t()>("NuvroEngine.Screen::get_height()", [this] { return screenHeight; });
        using ScriptRuntime::Object;
        // The first argument is the key, as the call is static, and it is ignored: whatever
        // preference is asked for gets the same answer. At -1 the caller's fallback comes back and
        // HasKey says no; from 0 up, the value counts as stored.
        m_Fakes->Add<int32_t(Object*, int32_t)>("NuvroEngine.PlayerPrefs::GetInt(System.String,System.Int32)", [this](Object*, int32_t fallback) {
                   return followPreference < 0 ? fallback : followPreference;
               }).Static();
        m_Fakes->Add<bool(Object*)>("NuvroEngine.PlayerPrefs::HasKey(System.String)", [this](Object*) { return followPreference >= 0; }).Static();
        m_Fakes->Add<void(Object*, const Vector3f*, int32_t, Vector3f*)>(
            "NuvroEngine.Camera::WorldToScreenPoint_Injected(NuvroEngine.Vector3&,NuvroEngine.Camera/MonoOrStereoscopicEye,NuvroEngine.Vector3&)",
            [this](Object* camera, const Vector3f* in, int32_t, Vector3f* out) {
                // Counts calls for both cameras, but only of this projection; the viewport and
                // screen-to-world fakes leave it alone. For the world camera, (3, -2) becomes
                // (530, 280) at depth 10.
                ++projections;
                *out = camera == m_UiCamera.Get() ? *in : Vector3f(in->x * kPixelsPerUnit + kWidth * 0.5f, in->y * kPixelsPerUnit + kHeight * 0.5f, kDepth);
            });
        // Unlike its neighbours, this one does not look at the camera. The origin maps to (0.5,
        // 0.5), and the view's edges, 0 and 1, lie at world x of -50 and 50 and world y of -30 and
        // 30.
        m_Fakes->Add<void(Object*, const Vector3f*, int32_t, Vector3f*)>(
            "NuvroEngine.Camera::WorldToViewportPoint_Injected(NuvroEngine.Vector3&,NuvroEngine.Camera/MonoOrStereoscopicEye,NuvroEngine.Vector3&)",
            [](Object*, const Vector3f* in, int32_t, Vector3f* out) {
                *out = Vector3f((in->x * kPixelsPerUnit + kWidth * 0.5f) / kWidth, (in->y * kPixelsPerUnit + kHeight * 0.5f) / kHeight, kDepth);
            });
        // Undoes the world camera's projection in x and y, so (530, 280) gives (3, -2) again, but
        // z comes back as 0 whatever depth went in.
        m_Fakes->Add<void(Object*, const Vector3f*, int32_t, Vector3f*)>(
            "NuvroEngine.Camera::ScreenToWorldPoint_Injected(NuvroEngine.Vector3&,NuvroEngine.Camera/MonoOrStereoscopicEye,NuvroEngine.Vector3&)",
            [this](Object* camera, const Vector3f* in, int32_t, Vector3f* out) {
                *out = camera == m_UiCamera.Get() ? *in : Vector3f((in->x - kWidth * 0.5f) / kPixelsPerUnit, (in->y - kHeight * 0.5f) / kPixelsPerUnit, 0.0f);
            });
        // Made after the fakes that compare against m_UiCamera; this works because they look the
        // field up when called.
        m_WorldCamera = NuvroEngine::NewFakeEngineObject<NuvroEngine::Camera>();
        m_UiCamera = NuvroEngine::NewFakeEngineObject<NuvroEngine::Camera>();
        m_Collection = std::make_unique<Sprite2D::SpriteCollection>("Bubbles", std::vector<std::string>{"atlas0"}, 1.0f);
        // Each body name has its "_tail" partner, so a tail name derived by an anchor finds a
        // definition. The icon has none and cannot serve as a body in that way.
        for (const char* name : {"body", "body_tail", "other", "other_tail", "bubble_blank", "bubble_blank_tail", "icon"})
        {
            Sprite2D::SpriteDefinition definition;
            definition.name = name;
            definition.pixelSize = Sprite2D::Vector2{100.0f, 100.0f};
            m_Collection->Add(definition);
        }
        m_Context = std::make_unique<Game::FrontEnd::TestBubbleContext>();
        m_Sounds = std::make_unique<Game::Core::RecordingSoundPlayer>();
    }
    void TearDown() override
    {
        m_Context.reset();
        m_Title.reset();
        m_Sounds.reset();
        m_WorldCamera = nullptr;
        m_UiCamera = nullptr;
        FrontEndWindowTest::TearDown();
        // These two outlast the base tear-down: sprites were given a raw pointer to the
        // collection, and engine calls may still be made while objects are being destroyed.
        m_Collection.reset();
        m_Fakes.reset();
    }

    // A world target at the point.
    ScriptRuntime::Ref<NuvroEngine::Transform> MakeTarget(NuvroEngine::Vector3 position)
    {
        GameObject* gameObject = MakeGameObject("target");
        gameObject->Activate();
        ScriptRuntime::Ref<NuvroEngine::Transform> target = GameObjectRefOf(gameObject)->transform();
        target->set_position(position);
        return target;
    }
    ScriptRuntime::Ref<Sprite2DToolkit::SpriteComponent> MakeSprite(const char* name, const char* spriteName, Transform* parent)
    {
        GameObject* gameObject = MakeGameObject(name, parent);
        ScriptRuntime::Ref<Sprite2DToolkit::SpriteComponent> sprite = AddScriptOn<Sprite2DToolkit::SpriteComponent>(gameObject);
        // Set before activation, so the component wakes with its sprite already chosen.
        sprite->Sprite().SetSprite(m_Collection.get(), spriteName);
        gameObject->Activate();
        return sprite;
    }
    // The bubble's prefab root (inactive) with the bubble, set up but not yet awake.
    GameObject* MakeBubblePrefab(ScriptRuntime::Ref<Game::FrontEnd::OffscreenBubble>* bubbleOut = nullptr)
    {
        GameObject* root = MakeGameObject("BubbleRoot");
        GameObject* holder = MakeGameObject("Bubble", TransformOf(root));
        ScriptRuntime::Ref<Game::FrontEnd::OffscreenBubble> bubble = AddScriptOn<Game::FrontEnd::OffscreenBubble>(holder);
        GameObjectRefOf(holder)->AddComponent<NuvroEngine::Animator>();
        bubble->tapCollider = GameObjectRefOf(holder)->AddComponent<NuvroEngine::BoxCollider2D>();
        bubble->uiItem = AddScriptOn<Sprite2DToolkit::UIItemComponent>(holder);
        bubble->sprite = MakeSprite("body", "body", TransformOf(holder));
        bubble->tailSprite = MakeSprite("tail", "body_tail", TransformOf(holder));
        bubble->iconSprite = MakeSprite("icon", "icon", TransformOf(holder));
        bubble->worldCamera = m_WorldCamera;
        bubble->uiCamera = m_UiCamera;
        // Only the holder is switched on. Its root stays inactive, so the bubble does not wake
        // until the root is activated or spawned, by which time the fields above are filled.
        holder->Activate();
        if (bubbleOut != nullptr)
            *bubbleOut = bubble;
        return root;
    }
    // A live bubble over the target.
    ScriptRuntime::Ref<Game::FrontEnd::OffscreenBubble> MakeBubble(NuvroEngine::Vector3 targetPosition)
    {
        ScriptRuntime::Ref<Game::FrontEnd::OffscreenBubble> bubble;
        GameObject* root = MakeBubblePrefab(&bubble);
        // The target has to be in place before the root is activated, because activation wakes the
        // bubble.
        bubble->target = MakeTarget(targetPosition);
        root->Activate();
        return bubble;
    }
    // The bubble sits on a child object, so its place is read from the parent; a bubble without a
    // parent cannot be passed.
    static NuvroEngine::Vector3 RootPosition(const ScriptRuntime::Ref<Game::FrontEnd::OffscreenBubble>& bubble)
    {
        return bubble->transform()->parent()->position();
    }
    void Frames(int count)
    {
        for (int i = 0; i < count; ++i)
            Frame();
    }

    // What the faked Screen reports. The camera fakes use kWidth and kHeight instead, so changing
    // these fields leaves the projections as they were.
    int32_t screenWidth = 1000;
    int32_t screenHeight = 600;
    // The stored follow-the-centre-line preference; negative while none is stored.
    int32_t followPreference = -1;
    int projections = 0;
    std::unique_ptr<ScriptRuntime::FakeInternalCalls> m_Fakes;
    ScriptRuntime::Ref<NuvroEngine::Camera> m_WorldCamera;
    ScriptRuntime::Ref<NuvroEngine::Camera> m_UiCamera;
    std::unique_ptr<Sprite2D::SpriteCollection> m_Collection;
    std::unique_ptr<Game::FrontEnd::TestBubbleContext> m_Context;
    std::unique_ptr<Game::Core::RecordingSoundPlayer> m_Sounds;
    // Not made by SetUp; a test that needs it creates it, and TearDown's reset does nothing when
    // it is null.
    std::unique_ptr<Game::FrontEnd::TestTitleTransitionManager> m_Title;
};
