// The script rigid body and colliders over the engine's calls: frozen axes, values that
// are not finite, the force overloads, refused rotations and receivers without a native.

#include "ScriptApi/PhysicsModule/Rigidbody.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <string>

#include "Runtime/Logging/LogCapture.h"
#include "ScriptApi/PhysicsModule/PhysicsTestFixture.h"

namespace
{
namespace Script = NuvroEngine;
using ScriptRuntime::Ref;

// The tests build engine bodies and boxes, take the script object of each through ScriptOf, act on
// it and read the outcome from the script side, the engine component or the kit's actor. Refusals
// show up as captured log messages or as the name of the raised script error. MakeSolidBody
// supplies a body that can take forces, and Accumulated reads the force its actor has gathered. No
// test body steps the simulation, so that sum carries over from one call to the next.
constexpr float kNotANumber = std::numeric_limits<float>::quiet_NaN();
constexpr float kInfinity = std::numeric_limits<float>::infinity();

class RigidbodyScriptTest : public PhysicsScriptTest
{
protected:
    // A body with a unit box on its actor, so that it takes forces.
    Rigidbody* MakeSolidBody(const char* name)
    {
        Rigidbody* body = MakeBody(name, Vector3f(0, 0, 0));
        BoxCollider* box = Add<BoxCollider>(body->GetGameObject());
        // The defaults go in before CreateIfActive, so that the box is created with them.
        box->ResetToDefaults();
        box->CreateIfActive();
        SyncTransforms();
        return body;
    }
    // Turns the actor's pending force into an engine vector that EXPECT_EQ can compare. It covers
    // force alone; torque is read from the actor directly.
    static Vector3f Accumulated(Rigidbody* body)
    {
        const PhysicsKit::Vec3 force = body->GetActor()->getAccumulatedForce();
        return Vector3f(force.x, force.y, force.z);
    }
};

TEST_F(RigidbodyScriptTest, AVelocityAlongAFrozenAxisIsDroppedAndTheBodyWakes)
{
    Rigidbody* body = MakeSolidBody("Body");
    // With X frozen, the velocity {3, 4, 5} set below has to read back as {0, 4, 5}.
    body->SetConstraints(Rigidbody::kFreezePositionX);
    // Put to sleep first, so that the last check shows the setter woke the body.
    body->GetActor()->putToSleep();
    Script::Rigidbody* script = ScriptOf<Script::Rigidbody>(body);
    script->set_velocity(Script::Vector3{3, 4, 5});
    const Script::Vector3 velocity = script->velocity();
    EXPECT_EQ(velocity.x, 0.0f);
    EXPECT_EQ(velocity.y, 4.0f);
    EXPECT_EQ(velocity.z, 5.0f);
    EXPECT_FALSE(script->IsSleeping());
}

TEST_F(RigidbodyScriptTest, ValuesThatAreNotFiniteAreRefusedBeforeTheBodySeesThem)
{
    Rigidbody* body = MakeSolidBody("Body");
    Script::Rigidbody* script = ScriptOf<Script::Rigidbody>(body);
    // Both velocities start away from zero: a refused call that reset them would go unnoticed on a
    // body at rest.
    script->set_velocity(Script::Vector3{1, 2, 3});
    script->set_angularVelocity(Script::Vector3{0.5f, 0, 0});
    const Quaternionf rotation = body->GetRotation();
    struct Case
    {
        const char* what;
        std::function<void()> call;
    };
    // One bad component is enough for a refusal, and it sits in x, y or z depending on the case.
    // In the position case the force is finite and only the point is bad.
    const Case cases[] = {
        {"velocity", [&] { script->set_velocity(Script::Vector3{kNotANumber, 0, 0}); }},
        {"angular velocity", [&] { script->set_angularVelocity(Script::Vector3{0, kInfinity, 0}); }},
        {"force", [&] { script->AddForce(Script::Vector3{0, 0, kNotANumber}); }},
        {"torque", [&] { script->AddTorque(Script::Vector3{kNotANumber, 1, 0}, Script::ForceMode::Impulse); }},
        {"force at a position", [&] { script->AddForceAtPosition(Script::Vector3{1, 0, 0}, Script::Vector3{kNotANumber, 0, 0}); }},
        {"rotation", [&] { script->set_rotation(Script::Quaternion{kNotANumber, 0, 0, 1}); }},
    };
    for (const Case& c : cases)
    {
        // A new capture for each case keeps the errors of earlier cases out of the count of 1.
        LogCapture log;
        c.call();
        EXPECT_EQ(log.CountOfType(kLogTypeError), 1) << c.what;
        // The whole state is compared after each case, not just the property the call aimed at, so
        // a value that leaks elsewhere fails under that case's name.
        EXPECT_EQ(body->GetVelocity(), Vector3f(1, 2, 3)) << c.what;
        EXPECT_EQ(body->GetAngularVelocity(), Vector3f(0.5f, 0, 0)) << c.what;
        EXPECT_EQ(Accumulated(body), Vector3f(0, 0, 0)) << c.what;
        // The torque case puts its NaN in x, and NaN never equals 0, so a torque that got through
        // fails here.
        EXPECT_EQ(body->GetActor()->getAccumulatedTorque().x, 0.0f) << c.what;
        EXPECT_EQ(body->GetRotation(), rotation) << c.what;
    }
}

TEST_F(RigidbodyScriptTest, ForceOverloadsPassModeZeroAndTheComponentsInOrder)
{
    Rigidbody* body = MakeSolidBody("Body");
    Script::Rigidbody* script = ScriptOf<Script::Rigidbody>(body);
    // The kit sums what is added over a step: each call adds its own force.
    Vector3f before = Accumulated(body);
    // Returns what was added since its last call and moves the baseline on, so it has to run once
    // after each force. After {1, 2, 3} twice the actor holds {2, 4, 6}, and the second difference
    // is {1, 2, 3} again.
    auto added = [&]() {
        const Vector3f now = Accumulated(body);
        const Vector3f delta = now - before;
        before = now;
        return delta;
    };
    script->AddForce(Script::Vector3{1, 2, 3});
    const Vector3f implicitMode = added();
    EXPECT_EQ(implicitMode, Vector3f(1, 2, 3));
    script->AddForce(Script::Vector3{1, 2, 3}, Script::ForceMode::Force);
    EXPECT_EQ(added(), implicitMode) << "the same as mode 0";
    // Three different components, so that a swapped pair would show.
    script->AddForce(4, 5, 6, Script::ForceMode::Force);
    EXPECT_EQ(added(), Vector3f(4, 5, 6));
    // Uses the default mode as well; only the force is compared here, not any torque.
    script->AddForceAtPosition(Script::Vector3{0, 0, 2}, Script::Vector3{0, 0, 0});
    EXPECT_EQ(added(), Vector3f(0, 0, 2));
    script->AddForce(Script::Vector3{0, 0, 0});
    EXPECT_EQ(added(), Vector3f(0, 0, 0)) << "a zero force is ignored";
}

TEST_F(RigidbodyScriptTest, RotationsThatAreNotUnitAreRefusedAndKinematicBodiesSwitchDetection)
{
    Rigidbody* body = MakeSolidBody("Body");
    Script::Rigidbody* script = ScriptOf<Script::Rigidbody>(body);
    const Quaternionf before = body->GetRotation();
    {
        // This capture ends with its block, before the second one below opens.
        LogCapture log;
        // Finite, but of length 2: the length alone is the reason for the refusal.
        script->MoveRotation(Script::Quaternion{0, 0, 0, 2});
        EXPECT_EQ(log.Count("Rotation quaternions must be unit length."), 1);
        EXPECT_EQ(body->GetRotation(), before);
    }
    // Set before the capture opens, so the one message counted comes from the switch to kinematic.
    // The switch itself still takes effect.
    body->SetCollisionDetectionMode(Rigidbody::kCollisionDetectionContinuous);
    LogCapture log;
    script->set_isKinematic(true);
    EXPECT_TRUE(script->isKinematic());
    EXPECT_EQ(log.Count("Kinematic body only supports Speculative Continuous collision detection"), 1);
}

TEST_F(RigidbodyScriptTest, CollidersReportTheirBodyAndBoxesKeepTheirSizes)
{
    Rigidbody* body = MakeSolidBody("Body");
    // MakeSolidBody returns only the body, so its box is looked up by type on the same game
    // object.
    BoxCollider* onBody = static_cast<BoxCollider*>(body->GetGameObject()->QueryComponentByType(BoxCollider::GetTypeStatic()));
    BoxCollider* alone = MakeBox("Alone", Vector3f(5, 0, 0));
    Script::BoxCollider* box = ScriptOf<Script::BoxCollider>(onBody);
    EXPECT_EQ(box->attachedRigidbody().Get(), ScriptOf<Script::Rigidbody>(body));
    // A collider without a body answers with a null reference and raises nothing.
    EXPECT_EQ(ScriptOf<Script::BoxCollider>(alone)->attachedRigidbody().Get(), nullptr);
    box->set_size(Script::Vector3{2, 3, 4});
    box->set_center(Script::Vector3{0, 1, 0});
    EXPECT_EQ(box->size().z, 4.0f);
    EXPECT_EQ(box->center().y, 1.0f);
    // The world bounds follow both setters: a size of 3 along y gives an extent of 1.5, and the
    // local centre at 1 stays at 1 because the body is at the origin.
    const Script::Bounds bounds = box->bounds();
    EXPECT_NEAR(bounds.extents.y, 1.5f, 1e-4f);
    EXPECT_NEAR(bounds.center.y, 1.0f, 1e-4f);
    box->set_enabled(false);
    EXPECT_FALSE(box->enabled());
    // Read on the engine component too, so a flag kept only on the script side would not pass.
    EXPECT_FALSE(onBody->GetEnabled());
}

TEST_F(RigidbodyScriptTest, ACollisionNamesItsBodysGameObjectWhileTheBodyLivesElseTheColliders)
{
    Rigidbody* body = MakeSolidBody("Body");
    BoxCollider* child = MakeBox("Child", Vector3f(3, 0, 0));
    // The record is filled by hand, with the body and the collider on different game objects, so
    // that the result tells which of the two was used.
    Ref<Script::Collision> collision = ScriptRuntime::New<Script::Collision>();
    collision->m_Rigidbody = ScriptOf<Script::Rigidbody>(body);
    collision->m_Collider = ScriptOf<Script::BoxCollider>(child);
    EXPECT_EQ(collision->collider().Get(), collision->m_Collider.Get());
    EXPECT_EQ(collision->gameObject()->GetCachedPointer(), body->GetGameObject());

    // The record keeps its reference to the script body, whose engine object is now gone;
    // gameObject() has to ask whether the body lives, not just whether the reference is set.
    DestroyGameObject(body->GetGameObject());
    EXPECT_EQ(collision->gameObject()->GetCachedPointer(), child->GetGameObject()) << "a destroyed body counts as none";
    // With the body destroyed and no collider, there is nothing left to take a game object from.
    collision->m_Collider = nullptr;
    EXPECT_EQ(PhysicsScriptErrorOf([&] { collision->gameObject(); }), "System.NullReferenceException");
}

TEST_F(RigidbodyScriptTest, ReceiversWithoutANativeComponentRaiseNullReference)
{
    Script::Rigidbody* body = Unbound<Script::Rigidbody>();
    Script::BoxCollider* box = Unbound<Script::BoxCollider>();
    // The set_velocity call also passes NaN: the missing native has to win over the refusal of the
    // value.
    const std::function<void()> calls[] = {
        [&] { body->velocity(); },
        [&] { body->set_velocity(Script::Vector3{kNotANumber, 0, 0}); },
        [&] { body->AddForce(Script::Vector3{1, 0, 0}); },
        [&] { body->MoveRotation(Script::Quaternion{0, 0, 0, 1}); },
        [&] { box->size(); },
        [&] { box->attachedRigidbody(); },
    };
    for (size_t i = 0; i < sizeof(calls) / sizeof(calls[0]); ++i)
        EXPECT_EQ(PhysicsScriptErrorOf(calls[i]), "System.NullReferenceException") << i;
}
} // namespace
