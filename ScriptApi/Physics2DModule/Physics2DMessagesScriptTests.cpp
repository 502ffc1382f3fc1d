// The collision and trigger messages as script behaviours receive them: a handler taking a
// Collision2D gets the collision from its collider's side, one taking a Collider2D the
// other collider, also while the behaviour is disabled.

#include "ScriptApi/Physics2DModule/Physics2D.h"

#include <gtest/gtest.h>

#include <vector>

#include "Modules/Physics2D/Bindings/Physics2DBindings.h"
#include "Modules/Physics2D/Public/Physics2DRegistration.h"
#include "Modules/Physics2D/Public/PhysicsManager2D.h"
#include "Modules/Physics2D/Public/PrimitiveColliders2D.h"
#include "Modules/Physics2D/Public/Rigidbody2D.h"
#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "Runtime/ScriptBindings/ScriptLoopTestFixture.h"
#include "ScriptApi/CoreModule/NovaBehaviour.h"

namespace
{
// Records what each message delivered, so a test can check both the values and how often the
// handler ran.
class ContactListener2D : public NuvroEngine::NovaBehaviour
{
public:
    void OnCollisionEnter2D(ScriptRuntime::Ref<NuvroEngine::Collision2D> collision)
    {
        // Stores the raw instance ID without looking the collider up; -1 marks a null argument, so
        // a missing object shows up as a failed comparison rather than a crash.
        entered.push_back(collision != nullptr ? collision->m_Collider : -1);
        points.push_back(collision != nullptr ? collision->contactCount() : -1);
    }
    void OnTriggerEnter2D(ScriptRuntime::Ref<NuvroEngine::Collider2D> other) { triggered.push_back(other != nullptr ? other->GetInstanceID() : -1); }

    std::vector<int32_t> entered;
    std::vector<int32_t> points;
    std::vector<int32_t> triggered;
};
} // namespace

// Registration makes the handlers known by their message names; the strings must match the
// messages exactly.
NUVRO_SCRIPT_CLASS(ContactListener2D, NuvroEngine::NovaBehaviour, "ScriptLoop.Tests.dll", "Physics2D.Tests", "ContactListener2D")
{
    c.Method("OnCollisionEnter2D", &ContactListener2D::OnCollisionEnter2D);
    c.Method("OnTriggerEnter2D", &ContactListener2D::OnTriggerEnter2D);
}

namespace
{
class Physics2DMessagesScriptTest : public ScriptLoopTest
{
protected:
    void RegisterMoreTestClasses() override
    {
        ScriptLoopTest::RegisterMoreTestClasses();
        RegisterPhysics2DClasses();
    }
    void SetUp() override
    {
        // The image name is added before the base SetUp runs, so that it is in the list during
        // that setup.
        m_MoreImages.push_back("NuvroEngine.Physics2DModule.dll");
        ScriptLoopTest::SetUp();
        RegisterPhysics2DInternalCalls();
    }
    // A listener on a new GameObject at x with a body of the type and a unit box.
    NovaBehaviour* MakeListener(const char* name, float x, int32_t bodyType, bool trigger = false)
    {
        NovaBehaviour* behaviour = AddScript<ContactListener2D>(name);
        GameObject* gameObject = behaviour->GetGameObject();
        gameObject->QueryComponent<Transform>()->SetPosition(Vector3f(x, 0, 0));
        Rigidbody2D* body = Add<Rigidbody2D>(gameObject);
        // Defaults come first, since resetting later would overwrite the type and gravity set
        // below. OnLoaded follows once the fields hold their final values.
        body->ResetToDefaults();
        body->m_BodyType = bodyType;
        // Without gravity the bodies stay where they were placed, so only the chosen overlaps
        // matter.
        body->m_GravityScale = 0;
        body->OnLoaded(kDidLoadFromActivation);
        BoxCollider2D* box = Add<BoxCollider2D>(gameObject);
        box->ResetToDefaults();
        box->m_IsTrigger = trigger;
        box->OnLoaded(kDidLoadFromActivation);
        return behaviour;
    }
    static bool Step()
    {
        PhysicsManager2D& manager = *PhysicsManager2D::Get();
        return manager.Simulate(*manager.GetPhysicsScene(manager.GetDefaultPhysicsSceneHandle()), 0.02f);
    }
};

TEST_F(Physics2DMessagesScriptTest, HandlersReceiveTheCollisionObjectAndTheOtherColliderAlsoWhenDisabled)
{
    // First spans -0.5 to 0.5 and Second 0.4 to 1.4 on x, an overlap of 0.1. Zone and Visitor
    // overlap from 10 to 10.5, far from the first pair.
    NovaBehaviour* first = MakeListener("First", 0, kRigidbodyDynamic);
    NovaBehaviour* second = MakeListener("Second", 0.9f, kRigidbodyStatic);
    // Disabled before the step, so its message arrives while it is off.
    second->SetEnabled(false);
    NovaBehaviour* zone = MakeListener("Zone", 10, kRigidbodyStatic, true);
    NovaBehaviour* visitor = MakeListener("Visitor", 10.5f, kRigidbodyDynamic);
    ASSERT_TRUE(Step());

    const int32_t firstBox = first->GetGameObject()->QueryComponent<BoxCollider2D>()->GetInstanceID();
    const int32_t secondBox = second->GetGameObject()->QueryComponent<BoxCollider2D>()->GetInstanceID();
    // One-element vectors also prove that each message came exactly once.
    EXPECT_EQ(ScriptOf<ContactListener2D>(first).entered, std::vector<int32_t>{secondBox});
    // The braces make one element with the value 2: a single message with two contact points.
    EXPECT_EQ(ScriptOf<ContactListener2D>(first).points, std::vector<int32_t>{2});
    EXPECT_EQ(ScriptOf<ContactListener2D>(second).entered, std::vector<int32_t>{firstBox}) << "a disabled behaviour receives it too";
    EXPECT_EQ(ScriptOf<ContactListener2D>(zone).triggered,
              std::vector<int32_t>{visitor->GetGameObject()->QueryComponent<BoxCollider2D>()->GetInstanceID()});
    // The visitor is no trigger itself, yet it receives the message as well.
    EXPECT_EQ(ScriptOf<ContactListener2D>(visitor).triggered,
              std::vector<int32_t>{zone->GetGameObject()->QueryComponent<BoxCollider2D>()->GetInstanceID()});
}
} // namespace
