// The 2D physics raycaster against a real 2D physics scene of three box colliders: the
// engine's own physics, game objects and object look-up answer; only the event camera is
// a stand-in, looking along z from (0, 0, -10) with 100 screen pixels to the world unit.

#include "ScriptApi/UI/EventSystem/PhysicsRaycaster.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Modules/Physics2D/Bindings/Physics2DBindings.h"
#include "Modules/Physics2D/Physics2DTestFixture.h"
#include "Modules/Physics2D/Public/PrimitiveColliders2D.h"
#include "Platform/ScriptRuntime/FakeInternalCalls.h"
#include "Platform/ScriptRuntime/ScriptRuntime.h"
#include "Runtime/Nova/GameObjectBindings.h"
#include "Runtime/Nova/NovaBindings.h"
#include "Runtime/Scripting/EngineScriptManagerTestSupport.h"
#include "Runtime/Scripting/NovaManager.h"
#include "Runtime/Scripting/Scripting.h"
#include "Runtime/Scripting/ScriptingRuntimeHooks.h"
#include "Runtime/Scripting/ScriptingWrapper.h"
#include "ScriptApi/CoreModule/EngineRecords.h"
#include "ScriptApi/CoreModule/FakeEngineObjects.h"
#include "ScriptApi/Physics2DModule/Physics2D.h"
#include "ScriptApi/UI/EventSystem/PointerEventData.h"
#include "ScriptApi/UI/PhysicsQueryCache.h"

namespace
{
namespace Script = NuvroEngine;
namespace UI = NuvroEngine::UI;
using ScriptRuntime::Ref;

// Runs a native physics world and the script runtime side by side: the boxes are native objects,
// while the raycaster, pointer and result list are script objects. SetUp starts the native side
// first, then the runtime, then the calls that join them, and TearDown undoes this roughly in
// reverse.
class Physics2DRaycasterSceneTest : public Physics2DTest
{
protected:
    void RegisterMoreTestClasses() override
    {
        Physics2DTest::RegisterMoreTestClasses();
        RegisterNovaManagerClass();
    }
    void SetUp() override
    {
        Physics2DTest::SetUp();
        Scripting::InstallRuntimeHooks();
        ScriptRuntime::InitializeDomain("Physics 2D raycaster scene tests");
        RegisterPhysics2DInternalCalls();
        RegisterNovaInternalCalls();
        RegisterGameObjectInternalCalls();
        m_Scripts = NewEngineScriptManager({"NuvroEngine.dll", "NuvroEngine.CoreModule.dll", "NuvroEngine.Physics2DModule.dll", "NuvroEngine.UI.dll"});
        // Fills camera, which the raycaster is given just below; called any later, the raycaster
        // would start with a null event camera.
        AddCameraFakes();
        raycaster = ScriptRuntime::New<UI::Physics2DRaycaster>();
        raycaster->m_EventCamera = camera;
        pointer = ScriptRuntime::New<UI::PointerEventData>(Ref<UI::EventSystem>());
        results = ScriptRuntime::New<UI::BaseRaycaster::ResultList>();
    }
    void TearDown() override
    {
        // These script references are dropped while the runtime still runs, so none of them
        // outlives Shutdown below.
        raycaster = nullptr;
        pointer = nullptr;
        results = nullptr;
        camera = nullptr;
        cameraTransform = nullptr;
        // The query cache is static, so what it holds would otherwise carry over into the next
        // test and past the end of the runtime.
        UI::PhysicsQueryCache::ResetForTests();
        fakes.reset();
        // Null when SetUp stopped before making the manager; GoogleTest still runs TearDown after
        // a fatal failure there.
        if (m_Scripts != nullptr)
            ::Object::DestroyPersistentAware(m_Scripts);
        m_Scripts = nullptr;
        ScriptRuntime::Shutdown();
        Scripting::RemoveRuntimeHooks();
        Physics2DTest::TearDown();
    }
    void AddCameraFakes()
    {
        using ScriptRuntime::Object;
        fakes = std::make_unique<ScriptRuntime::FakeInternalCalls>();
        camera = Script::NewFakeEngineObject<Script::Camera>();
        cameraTransform = Script::NewFakeEngineObject<Script::Transform>();
        // The two clip distances leave 1000 - 0.3 = 999.7 units to search, the length EngineOrder
        // passes to the physics query.
        fakes->Add<float(Object*)>("NuvroEngine.Camera::get_nearClipPlane()", [](Object*) { return 0.3f; });
        fakes->Add<float(Object*)>("NuvroEngine.Camera::get_farClipPlane()", [](Object*) { return 1000.0f; });
        fakes->Add<int32_t(Object*)>("NuvroEngine.Camera::get_cullingMask()", [](Object*) { return -1; });
        fakes->Add<int32_t(Object*)>("NuvroEngine.Camera::get_targetDisplay()", [](Object*) { return 0; });
        // A square of 1000 pixels is 10 world units a side, so its middle (500, 500) looks at the
        // world origin.
        fakes->Add<void(Object*, Rectf*)>("NuvroEngine.Camera::get_pixelRect_Injected(NuvroEngine.Rect&)", [](Object*, Rectf* rect) {
            *reinterpret_cast<Script::Rect*>(rect) = Script::Rect{0, 0, 1000, 1000};
        });
        fakes->Add<void(Object*, const Vector2f*, int32_t, ::Ray*)>(
            "NuvroEngine.Camera::ScreenPointToRay_Injected(NuvroEngine.Vector2&,NuvroEngine.Camera/MonoOrStereoscopicEye,NuvroEngine.Ray&)",
            [](Object*, const Vector2f* screenPoint, int32_t, ::Ray* ray) {
                // Each pixel moves the origin by a hundredth of a unit and the direction stays
                // along z: pixel (980, 500) starts the ray at (4.8, 0, -10).
                const Script::Vector2 point = *reinterpret_cast<const Script::Vector2*>(screenPoint);
                *reinterpret_cast<Script::Ray*>(ray) = Script::Ray{Script::Vector3{(point.x - 500) / 100, (point.y - 500) / 100, -10}, Script::Vector3{0, 0, 1}};
            });
        fakes->Add<int32_t(int32_t, int32_t, int32_t*, int32_t*)>(
                 "NuvroEngine.Display::RelativeMouseAtImpl(System.Int32,System.Int32,System.Int32&,System.Int32&)",
                 [](int32_t x, int32_t y, int32_t* relativeX, int32_t* relativeY) {
                     *relativeX = x;
                     *relativeY = y;
                     // Returns display 0 with the coordinates unchanged, in step with the camera's
                     // target display of 0.
                     return 0;
                 })
            .Static();
        // Only the camera asks for its transform here.
        fakes->Add<Ref<Object>(Object*)>("NuvroEngine.Component::get_transform()", [this](Object*) { return Ref<Object>(cameraTransform.Get()); });
        // Matches the depth of the ray origins, and is the point the test measures the hit
        // distances from.
        fakes->Add<void(Object*, float*)>("NuvroEngine.Transform::get_position_Injected(NuvroEngine.Vector3&)", [](Object*, float* out) {
            out[0] = 0;
            out[1] = 0;
            out[2] = -10;
        });
    }
    ::GameObject* MakeBox(const char* name, const Vector3f& position)
    {
        ::GameObject* gameObject = MakeGameObject(name);
        // Placed and activated before the collider is added, so the collider is made at its final
        // position on an active object.
        TransformOf(gameObject)->SetPosition(position);
        gameObject->Activate();
        AddCollider<::BoxCollider2D>(gameObject);
        return gameObject;
    }
    // The names of the results' objects, in result order.
    std::vector<std::string> ResultNames() const
    {
        std::vector<std::string> names;
        for (int32_t i = 0; i < results->Count(); ++i)
        {
            Script::GameObject* object = (*results.Get())[i].m_GameObject.Get();
            // Goes from the script wrapper through its instance ID to the native object, where the
            // name lives; a null wrapper or an ID with no object behind it becomes (none).
            auto* native = object != nullptr ? static_cast<::GameObject*>(::Object::IDToPointer(Scripting::GetInstanceIDFromScriptingWrapper(object))) : nullptr;
            names.push_back(native != nullptr ? native->GetName() : std::string("(none)"));
        }
        return names;
    }
    // Asks the physics module directly with the ray the camera fake would give, so the test
    // compares the raycaster with the engine's own order instead of assuming whether Near or Far
    // comes first.
    std::vector<std::string> EngineOrder(Script::Vector2 screen) const
    {
        const Script::Ray ray{Script::Vector3{(screen.x - 500) / 100, (screen.y - 500) / 100, -10}, Script::Vector3{0, 0, 1}};
        Ref<ScriptRuntime::Array<Script::RaycastHit2D>> hits = Script::Physics2D::GetRayIntersectionAll(ray, 999.7f, -1);
        std::vector<std::string> names;
        for (int32_t i = 0; i < hits->Length(); ++i)
            names.push_back(static_cast<::Collider2D*>(::Object::IDToPointer((*hits.Get())[i].m_Collider))->GetGameObject()->GetName());
        return names;
    }

    NovaManager* m_Scripts = nullptr;
    std::unique_ptr<ScriptRuntime::FakeInternalCalls> fakes;
    Ref<Script::Camera> camera;
    Ref<Script::Transform> cameraTransform;
    Ref<UI::Physics2DRaycaster> raycaster;
    Ref<UI::PointerEventData> pointer;
    Ref<UI::BaseRaycaster::ResultList> results;
};

TEST_F(Physics2DRaycasterSceneTest, ThePointersRayHitsTheCollidersUnderItInThePhysicsOrder)
{
    MakeBox("Near", Vector3f(0, 0, -1));
    // Shifted by only 0.2, this box still covers x = 0, so the middle ray passes through both it
    // and Near at different depths.
    MakeBox("Far", Vector3f(0.2f, 0, 2));
    MakeBox("Aside", Vector3f(5, 0, 0));
    const std::vector<std::string> engineOrder = EngineOrder(Script::Vector2{500, 500});
    ASSERT_EQ(2u, engineOrder.size());

    // An entry already in the list shows that the raycaster appends to it and numbers its hits
    // from the current count, here 1 and 2.
    results->Add(UI::RaycastResult{});
    pointer->set_position(Script::Vector2{500, 500});
    raycaster->Raycast(pointer, results);
    ASSERT_EQ(3, results->Count());
    EXPECT_EQ((std::vector<std::string>{"(none)", engineOrder[0], engineOrder[1]}), ResultNames());
    for (int32_t i = 1; i < 3; ++i)
    {
        SCOPED_TRACE(i);
        const UI::RaycastResult& result = (*results.Get())[i];
        EXPECT_EQ(raycaster.Get(), static_cast<UI::Physics2DRaycaster*>(result.module.Get()));
        EXPECT_EQ(static_cast<float>(i), result.index);
        // The boxes lie at z = -1 and z = 2, yet a 2D hit is reported in the plane z = 0, so both
        // distances come out near 10 rather than 9 and 12.
        EXPECT_EQ(0.0f, result.worldPosition.z);
        EXPECT_EQ(0.0f, result.worldNormal.z);
        EXPECT_FLOAT_EQ(Script::Vector3::Distance(Script::Vector3{0, 0, -10}, result.worldPosition), result.distance);
        EXPECT_NEAR(10.0f, result.distance, 0.1f);
        EXPECT_EQ(0, result.depth);
        EXPECT_EQ(0, result.sortingLayer) << "no renderer on the object";
        EXPECT_EQ(0, result.sortingOrder);
        EXPECT_EQ((Script::Vector2{500, 500}), result.screenPosition);
    }

    // Off to the side only the third collider; a buffer of one takes the first hit only.
    results->Clear();
    // x = 980 gives a ray at 4.8, inside the box around 5 and far from the two at the middle.
    pointer->set_position(Script::Vector2{980, 500});
    raycaster->Raycast(pointer, results);
    EXPECT_EQ((std::vector<std::string>{"Aside"}), ResultNames());
    results->Clear();
    raycaster->set_maxRayIntersections(1);
    pointer->set_position(Script::Vector2{500, 500});
    raycaster->Raycast(pointer, results);
    EXPECT_EQ((std::vector<std::string>{engineOrder[0]}), ResultNames());
    results->Clear();
    // Both coordinates become -3, which none of the boxes covers.
    pointer->set_position(Script::Vector2{200, 200});
    raycaster->Raycast(pointer, results);
    EXPECT_EQ(0, results->Count()) << "nothing under the pointer";
}
} // namespace
