// The script character controller over the engine's calls, and the hit objects its moves
// hand to "OnControllerColliderHit".

#include "ScriptApi/PhysicsModule/CharacterController.h"

#include <gtest/gtest.h>

#include "Runtime/Dynamics/Bindings/CharacterControllerBindings.h"
#include "Runtime/Dynamics/CharacterController.h"
#include "ScriptApi/PhysicsModule/PhysicsTestFixture.h"

namespace
{
namespace Script = NuvroEngine;

// At file scope because the message handler captures nothing. The references keep the hits alive
// after the message that brought them has ended.
std::vector<ScriptRuntime::Ref<ScriptRuntime::Object>> s_ScriptHits;

class CharacterControllerScriptTest : public PhysicsScriptTest
{
protected:
    void RegisterHandlers() override
    {
        PhysicsScriptTest::RegisterHandlers();
        GetMessageDispatchTable().RegisterHandler(
            PhysicsListener::GetTypeStatic(), g_ControllerColliderHitMessage,
            [](Object*, int32_t, const void* data) {
                // The message data is the address of a variable that holds the object pointer,
                // hence the extra dereference before the reference is taken.
                s_ScriptHits.push_back(ScriptRuntime::Ref<ScriptRuntime::Object>(*static_cast<const ScriptingObjectPtr*>(data)));
            },
            GetCoreValueType("NovaObject"));
    }
    void SetUp() override
    {
        PhysicsScriptTest::SetUp();
        RegisterCharacterControllerInternalCalls();
        s_ScriptHits.clear();
        // Centred at y = -0.5 and 1 unit high, so its top is at y = 0. At 50 units wide it cannot
        // be walked off in these tests.
        BoxCollider* ground = MakeBox("Ground", Vector3f(0, -0.5f, 0));
        ground->SetSize(Vector3f(50, 1, 50));
    }
    void TearDown() override
    {
        // The hits are script objects, so they are released before the base fixture is taken down.
        s_ScriptHits.clear();
        SetControllerHitMaker(nullptr);
        PhysicsScriptTest::TearDown();
    }
    CharacterController* MakeController()
    {
        GameObject* gameObject = MakeGameObject("Walker");
        CharacterController* controller = Add<CharacterController>(gameObject);
        // The defaults come first, since they would overwrite the centre. Both are set before
        // activation and loading, so the controller starts with them.
        controller->ResetToDefaults();
        controller->SetCenter(Vector3f(0, 1.1f, 0));
        gameObject->Activate();
        controller->OnLoaded(kInstantiateOrCreateFromCodeAwakeFromLoad);
        return controller;
    }
};

TEST_F(CharacterControllerScriptTest, ScriptsMoveTheControllerAndSetItsCapsule)
{
    CharacterController* engine = MakeController();
    Script::CharacterController* script = ScriptOf<Script::CharacterController>(engine);
    // The small downward part presses the capsule onto the ground. It makes Below the only flag,
    // while the full unit along x is still covered.
    EXPECT_EQ(script->Move(Script::Vector3{1, -0.1f, 0}), Script::CollisionFlags::Below);
    EXPECT_TRUE(script->isGrounded());
    EXPECT_EQ(script->collisionFlags(), Script::CollisionFlags::Below);
    EXPECT_NEAR(TransformOf(engine->GetGameObject())->GetPosition().x, 1.0f, 1e-4f);

    script->set_radius(0.4f);
    EXPECT_EQ(script->radius(), 0.4f);
    // The script value alone would not show that the change went further, so the engine's
    // underlying controller is asked too.
    EXPECT_NEAR(engine->GetController()->getRadius(), 0.4f, 1e-6f);
    script->set_center(Script::Vector3{0, 1.2f, 0});
    EXPECT_EQ(script->center().y, 1.2f);
    script->set_stepOffset(0.25f);
    EXPECT_EQ(script->stepOffset(), 0.25f);
    EXPECT_NEAR(engine->GetController()->getStepOffset(), 0.25f, 1e-6f) << "the controller is rebuilt with the new offset";
    script->set_slopeLimit(30.0f);
    EXPECT_EQ(script->slopeLimit(), 30.0f);
    script->set_skinWidth(0.05f);
    EXPECT_EQ(script->skinWidth(), 0.05f);
    script->set_minMoveDistance(0.01f);
    EXPECT_EQ(script->minMoveDistance(), 0.01f);
    script->set_detectCollisions(false);
    EXPECT_FALSE(script->detectCollisions());
    // Switching collisions off leaves the shape in place and marks it with a bit in its filter
    // data.
    EXPECT_NE(engine->GetShape()->getSimulationFilterData().word2 & Collider::kCollisionsDisabledBit, 0u);
}

TEST_F(CharacterControllerScriptTest, AHitReachesTheListenerAsAControllerColliderHit)
{
    CharacterController* engine = MakeController();
    // The listener sits on the controller's own object, because that is where the hit message is
    // sent.
    Add<PhysicsListener>(engine->GetGameObject());
    // Centred at x = 2, inside the 3 units the controller is about to move.
    BoxCollider* wall = MakeBox("Wall", Vector3f(2, 1, 0));
    Script::CharacterController* script = ScriptOf<Script::CharacterController>(engine);
    // Called for its effect: it gives the wall a script object before the move, so the comparison
    // in the loop has one to match.
    ScriptOf<Script::BoxCollider>(wall);
    script->Move(Script::Vector3{3, 0, 0});
    Script::ControllerColliderHit* wallHit = nullptr;
    // One move can report several colliders, the ground among them, so the wall's hit is searched
    // for by its collider.
    for (const auto& object : s_ScriptHits)
    {
        auto* hit = static_cast<Script::ControllerColliderHit*>(object.Get());
        ASSERT_NE(hit, nullptr);
        if (hit->collider().Get() == Scripting::GetScriptingWrapper(wall))
            wallHit = hit;
    }
    ASSERT_NE(wallHit, nullptr);
    EXPECT_EQ(wallHit->controller().Get(), script);
    EXPECT_NEAR(wallHit->normal().x, -1.0f, 1e-3f);
    EXPECT_NEAR(wallHit->moveDirection().x, 1.0f, 1e-3f);
    // This is the length asked for, not the distance covered: the wall stops the controller, yet
    // the value is still 3.
    EXPECT_EQ(wallHit->moveLength(), 3.0f);
    EXPECT_EQ(wallHit->m_Push, 0);
    EXPECT_EQ(wallHit->gameObject().Get(), Scripting::GetScriptingWrapper(wall->GetGameObject()));
    EXPECT_EQ(wallHit->rigidbody().Get(), nullptr);
}
} // namespace
