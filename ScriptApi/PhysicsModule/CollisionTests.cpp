// The script Collision the physics module makes of its collision records: each side's
// view, the fresh and the reused forms, and the contacts' accessors.

#include "ScriptApi/PhysicsModule/Rigidbody.h"

#include <gtest/gtest.h>

#include <string>

#include "Runtime/Dynamics/CollisionCallbacks.h"
#include "Runtime/Interfaces/ModuleInterfaces.h"
#include "ScriptApi/PhysicsModule/PhysicsTestFixture.h"

namespace
{
namespace Script = NuvroEngine;
using ScriptRuntime::Ref;

// Holds one crate body with a box collider and one wall box, the two sides of the records the
// tests build. The record gets a body for the crate's side only, so a test can tell a side with a
// rigidbody from a side without one.
class CollisionScriptTest : public PhysicsScriptTest
{
protected:
    void SetUp() override
    {
        PhysicsScriptTest::SetUp();
        m_Body = MakeBody("Crate", Vector3f(0, 0, 0));
        m_BodyBox = Add<BoxCollider>(m_Body->GetGameObject());
        m_BodyBox->ResetToDefaults();
        m_BodyBox->CreateIfActive();
        m_Wall = MakeBox("Wall", Vector3f(3, 0, 0));
        // The script objects of all three are asked for before a record is made. The tests later
        // compare what a Collision returns with Scripting::GetScriptingWrapper of these same
        // engine objects.
        ScriptOf<Script::Rigidbody>(m_Body);
        ScriptOf<Script::BoxCollider>(m_BodyBox);
        ScriptOf<Script::BoxCollider>(m_Wall);
    }
    // A record of the wall (side 0) touching the crate's box (side 1) with the points given.
    CollisionRecord MakeRecord(int contacts)
    {
        CollisionRecord record;
        record.events = kPairEventTouchFound;
        record.body1 = m_Body;
        record.collider0 = m_Wall;
        record.collider1 = m_BodyBox;
        record.impulse = Vector3f(0, 2, 0);
        record.relativeVelocity = Vector3f(1, 2, 3);
        // Contact i lies at x = i, so a contact read back shows which index it came from:
        // GetContact(1) must give x 1 and GetContact(69) x 69.
        for (int i = 0; i < contacts; ++i)
            record.contacts.push_back(ContactRecord{m_Wall, m_BodyBox, Vector3f(float(i), 0, 0), Vector3f(0, 1, 0), -0.01f});
        return record;
    }
    // Sets the viewing side on the caller's record and asks the module for its Collision, so one
    // record serves for both sides in turn. The reference put in m_Wrappers keeps the object alive
    // while the test works with the raw pointer. A null result is passed on for the test to assert
    // on.
    Script::Collision* Make(CollisionRecord& record, uint8_t side)
    {
        record.flipped = side;
        ScriptingObjectPtr made = GetPhysicsModuleInterface()->MakeScriptCollision(&record);
        if (made != nullptr)
            m_Wrappers.push_back(ScriptRuntime::Ref<ScriptRuntime::Object>(made));
        return static_cast<Script::Collision*>(made);
    }

    Rigidbody* m_Body = nullptr;
    BoxCollider* m_BodyBox = nullptr;
    BoxCollider* m_Wall = nullptr;
};

TEST_F(CollisionScriptTest, EachSideSeesTheOtherSideAndTheVelocityAndNormalsOfItsOwnView)
{
    CollisionRecord record = MakeRecord(2);
    struct Case
    {
        uint8_t side;
        ::Object* otherCollider;
        ::Object* otherBody;
        ::Object* thisCollider;
        Vector3f relativeVelocity;
        float normalY;
    };
    // The wall's view (side 0) turns the recorded velocity (1, 2, 3) round and keeps the normal.
    // The crate's view (side 1) keeps the velocity and turns the normal from y 1 to y -1; its
    // other side has no body, so rigidbody() must be null.
    const Case cases[] = {
        {0, m_BodyBox, m_Body, m_Wall, Vector3f(-1, -2, -3), 1.0f},
        {1, m_Wall, nullptr, m_BodyBox, Vector3f(1, 2, 3), -1.0f},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(int(c.side));
        Script::Collision* collision = Make(record, c.side);
        ASSERT_NE(collision, nullptr);
        EXPECT_EQ(collision->collider().Get(), Scripting::GetScriptingWrapper(c.otherCollider));
        EXPECT_EQ(collision->rigidbody().Get(), c.otherBody != nullptr ? Scripting::GetScriptingWrapper(c.otherBody) : nullptr);
        EXPECT_EQ(collision->relativeVelocity().x, c.relativeVelocity.x);
        EXPECT_EQ(collision->relativeVelocity().z, c.relativeVelocity.z);
        EXPECT_EQ(collision->impulse().y, 2.0f) << "the impulse is the same for both sides";
        ASSERT_EQ(collision->contactCount(), 2);
        const Script::ContactPoint point = collision->GetContact(1);
        EXPECT_EQ(point.point().x, 1.0f);
        EXPECT_EQ(point.normal().y, c.normalY);
        EXPECT_EQ(point.separation(), -0.01f);
        EXPECT_EQ(point.m_ThisColliderInstanceID, c.thisCollider->GetInstanceID());
        EXPECT_EQ(point.thisCollider().Get(), Scripting::GetScriptingWrapper(c.thisCollider));
        EXPECT_EQ(point.otherCollider().Get(), Scripting::GetScriptingWrapper(c.otherCollider));
    }
}

TEST_F(CollisionScriptTest, WithoutReuseEveryMessageGetsItsOwnObjectAndAnArrayOfItsCount)
{
    CollisionRecord record = MakeRecord(3);
    Script::Collision* first = Make(record, 0);
    Script::Collision* second = Make(record, 1);
    ASSERT_NE(first, nullptr);
    EXPECT_NE(first, second);
    ASSERT_NE(first->m_LegacyContacts.Get(), nullptr);
    EXPECT_EQ(first->m_ReusedContacts.Get(), nullptr);
    EXPECT_EQ(first->m_LegacyContacts->Length(), 3);
    EXPECT_EQ(first->contacts().Get(), first->m_LegacyContacts.Get());
    // The indices just outside a three-contact record, whose valid ones are 0 to 2.
    for (int index : {-1, 3})
        EXPECT_EQ(PhysicsScriptErrorOf([&] { first->GetContact(index); }), "System.IndexOutOfRangeException") << index;
}

TEST_F(CollisionScriptTest, WithReuseOneObjectAndAnArrayOfAtLeast64GrowingToTheLargestCount)
{
    // Set before the first Collision is made, so that both messages below take the reused form.
    m_Manager->m_ReuseCollisionCallbacks = true;
    CollisionRecord small = MakeRecord(2);
    Script::Collision* first = Make(small, 0);
    Script::Collision* second = Make(small, 1);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first, second) << "the same object for two messages in a row";
    EXPECT_EQ(first->m_LegacyContacts.Get(), nullptr);
    ASSERT_NE(first->m_ReusedContacts.Get(), nullptr);
    EXPECT_EQ(first->m_ReusedContacts->Length(), 64);
    const Ref<ScriptRuntime::Array<Script::ContactPoint>> copy = first->contacts();
    EXPECT_EQ(copy->Length(), 2) << "the script's array holds only the record's points";
    // Index 2 lies inside the 64-element array but past the record's two contacts. The bound is
    // therefore the record's count, not the array's length; otherwise a script could read stale
    // elements.
    EXPECT_EQ(PhysicsScriptErrorOf([&] { first->GetContact(2); }), "System.IndexOutOfRangeException");

    // 70 contacts do not fit in 64 elements, which forces a new array while the Collision object
    // itself stays the same.
    CollisionRecord large = MakeRecord(70);
    Script::Collision* third = Make(large, 0);
    EXPECT_EQ(third, first);
    EXPECT_EQ(third->m_ReusedContacts->Length(), 70) << "a longer record replaces the array with one of its count";
    EXPECT_EQ(third->GetContact(69).point().x, 69.0f);
    Make(small, 0);
    EXPECT_EQ(first->m_ReusedContacts->Length(), 70) << "and a shorter one keeps it";
}
} // namespace
