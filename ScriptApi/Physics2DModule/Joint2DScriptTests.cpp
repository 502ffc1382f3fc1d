// A broken 2D joint as a script behaviour beside it hears of it: "OnJointBreak2D" with the
// joint, then the joint is gone.

#include "ScriptApi/Physics2DModule/Physics2D.h"

#include <gtest/gtest.h>

#include <limits>
#include <vector>

#include <box2d/b2_body.h>

#include "Modules/Physics2D/Bindings/Physics2DBindings.h"
#include "Modules/Physics2D/Public/Joint2D.h"
#include "Modules/Physics2D/Public/Physics2DRegistration.h"
#include "Modules/Physics2D/Public/PhysicsManager2D.h"
#include "Modules/Physics2D/Public/Rigidbody2D.h"
#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "Runtime/ScriptBindings/ScriptLoopTestFixture.h"
#include "ScriptApi/CoreModule/NovaBehaviour.h"

namespace
{
// Keeps the id and a class check for each message instead of the joint, because the joint is
// destroyed after the message and could not be inspected later.
class JointBreakListener2D : public NuvroEngine::NovaBehaviour
{
public:
    void OnJointBreak2D(ScriptRuntime::Ref<NuvroEngine::Joint2D> joint)
    {
        // A null joint is recorded as -1 and false, so a wrong message shows up as a failed
        // comparison rather than a crash.
        broken.push_back(joint != nullptr ? joint->GetInstanceID() : -1);
        kinds.push_back(joint != nullptr && dynamic_cast<NuvroEngine::HingeJoint2D*>(joint.Get()) != nullptr);
    }

    std::vector<int32_t> broken;
    std::vector<bool> kinds;
};
} // namespace

NUVRO_SCRIPT_CLASS(JointBreakListener2D, NuvroEngine::NovaBehaviour, "ScriptLoop.Tests.dll", "Physics2D.Tests", "JointBreakListener2D")
{
    // The break message finds its handler by this name, so the string must stay the same as the
    // message name.
    c.Method("OnJointBreak2D", &JointBreakListener2D::OnJointBreak2D);
}

namespace
{
class Joint2DScriptTest : public ScriptLoopTest
{
protected:
    void RegisterMoreTestClasses() override
    {
        ScriptLoopTest::RegisterMoreTestClasses();
        RegisterPhysics2DClasses();
    }
    void SetUp() override
    {
        // The image is added before the base SetUp so that the list is complete when the base
        // starts its work.
        m_MoreImages.push_back("NuvroEngine.Physics2DModule.dll");
        ScriptLoopTest::SetUp();
        RegisterPhysics2DInternalCalls();
    }
    // Advances the default physics scene by one step of 0.02 seconds and passes on whether the
    // simulation ran.
    static bool Step()
    {
        PhysicsManager2D& manager = *PhysicsManager2D::Get();
        return manager.Simulate(*manager.GetPhysicsScene(manager.GetDefaultPhysicsSceneHandle()), 0.02f);
    }
};

TEST_F(Joint2DScriptTest, AScriptBesideABrokenJointReceivesTheJointThenItIsGone)
{
    NovaBehaviour* listener = AddScript<JointBreakListener2D>("Hanging");
    GameObject* gameObject = listener->GetGameObject();
    Rigidbody2D* body = Add<Rigidbody2D>(gameObject);
    body->ResetToDefaults();
    body->OnLoaded(kDidLoadFromActivation);
    HingeJoint2D* joint = Add<HingeJoint2D>(gameObject);
    joint->ResetToDefaults();
    // Set after the defaults, which could overwrite it, and before OnLoaded, after which the
    // solver joint is expected to exist.
    joint->m_BreakForce = 0;
    joint->OnLoaded(kInstantiateOrCreateFromCodeAwakeFromLoad);
    ASSERT_NE(joint->GetSolverJoint(), nullptr);
    // Read while the joint is still alive, since the pointer must not be used once the step has
    // destroyed it.
    const int32_t id = joint->GetInstanceID();
    // The hinge holds a moving body at once, so its reaction force exceeds 0.
    ASSERT_NE(body->GetBody(), nullptr);
    body->GetBody()->SetLinearVelocity(b2Vec2(5, 0));
    ASSERT_TRUE(Step());
    // Comparing whole vectors shows that exactly one message arrived, carrying this joint's id.
    EXPECT_EQ(ScriptOf<JointBreakListener2D>(listener).broken, std::vector<int32_t>{id});
    EXPECT_EQ(ScriptOf<JointBreakListener2D>(listener).kinds, std::vector<bool>{true}) << "the script object is of the joint's own class";
    // The lookup goes by id, so it can show that the joint is gone without touching the old
    // pointer.
    EXPECT_EQ(Object::IDToPointer(id), nullptr);
}
} // namespace
