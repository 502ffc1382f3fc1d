/*
 * Steps a small physics scene and checks which contacts an effector records, when it is applied
 * and where a contact ends. The fixture tests build a zone, a trigger box at the origin whose
 * effector notes its calls, put a visitor body on or away from it, step, and then read the
 * effector's contacts, its begun list and its appliedSteps. Gravity is zero, so no visitor falls
 * into or out of a zone between steps. A separate test pins the number sequence of the random
 * source.
 */
#include "Modules/Physics2D/Public/Effector2D.h"

#include <gtest/gtest.h>

#include "Modules/Physics2D/Physics2DTestFixture.h"
#include "Modules/Physics2D/Public/PhysicsContacts2D.h"
#include "Modules/Physics2D/Public/PrimitiveColliders2D.h"
#include "Modules/Physics2D/TestEffector2D.h"
#include "Runtime/Misc/GameObjectUtility.h"

namespace
{
// EXPECT_FLOAT_EQ accepts a difference of up to four units in the last place, so shortened
// constants can still match. The order of the draws is pinned too: a change to the starting state
// or to the stepping of the source shows up here.
TEST(EffectorRandom, ANewSourceDrawsTheSameFirstValues)
{
    // The values as printed to seven digits.
    EffectorRandom random;
    EXPECT_FLOAT_EQ(random.Draw(), 0.58413965f);
    EXPECT_FLOAT_EQ(random.Draw(), 0.5840824f);
    EXPECT_FLOAT_EQ(random.Draw(), 0.6736069f);
    // The first source has drawn three times by now. If sources shared their state, this draw
    // would give a fourth value instead of the first one again.
    EffectorRandom fresh;
    EXPECT_FLOAT_EQ(fresh.Draw(), 0.58413965f) << "the sequence depends only on the draws since the source was made";
}

class Effector2DTest : public Physics2DTest
{
protected:
    void RegisterMoreTestClasses() override
    {
        Physics2DTest::RegisterMoreTestClasses();
        RegisterTestEffector2DClasses();
    }
    void SetUp() override
    {
        Physics2DTest::SetUp();
        // Gravity is held by the settings and by the manager, so both are zeroed.
        m_Settings->m_Gravity = Vector2f(0, 0);
        Manager().SetGravity(Vector2f(0, 0));
    }

    // A static zone at the origin whose trigger box is used by its test effector.
    TestEffector2D* MakeZone(const char* name = "Zone")
    {
        GameObject* zone = MakeGameObject(name);
        zone->Activate();
        TestEffector2D* effector = AddEffector(*zone);
        AddUsedBox(zone);
        return effector;
    }
    TestEffector2D* AddEffector(GameObject& gameObject)
    {
        auto* effector = static_cast<TestEffector2D*>(AddComponentInternal(gameObject, TestEffector2D::GetTypeStatic(), nullptr, nullptr));
        effector->ResetToDefaults();
        return effector;
    }
    BoxCollider2D* AddUsedBox(GameObject* gameObject, const Vector2f& offset = Vector2f(0, 0))
    {
        BoxCollider2D* box = AddCollider<BoxCollider2D>(gameObject);
        // These are set after the collider was added, partly by writing fields directly, so
        // RecreateShapes comes last to build shapes that carry the trigger flag and the offset.
        box->m_IsTrigger = true;
        box->SetUsedByEffector(true);
        box->m_Offset = offset;
        box->RecreateShapes(nullptr);
        return box;
    }
    BoxCollider2D* MakeVisitor(const Vector3f& position, uint32_t layer = 0)
    {
        Rigidbody2D* body = MakeBody("Visitor", position);
        // The layer is set before the collider is added, so the collider is created on the layer
        // it is tested with.
        body->GetGameObject()->SetLayer(layer);
        return AddCollider<BoxCollider2D>(body->GetGameObject());
    }
};

TEST_F(Effector2DTest, AnEffectorWhoseCollidersTouchNothingIsNeverCalled)
{
    TestEffector2D* effector = MakeZone();
    // Ten units away is well clear of the zone's box, so three steps must pass with neither a
    // begin nor an apply.
    MakeVisitor(Vector3f(10, 0, 0));
    for (int i = 0; i < 3; ++i)
        ASSERT_TRUE(Step());
    EXPECT_TRUE(effector->appliedSteps.empty());
    EXPECT_TRUE(effector->begun.empty());
}

TEST_F(Effector2DTest, TheColliderMaskDecidesWhoTouchesTheEffectorsColliders)
{
    // The visitor is on layer 3, so a mask of 1u << 3 admits it and 1u << 4 does not. With useMask
    // false the mask value is irrelevant and the layer matrix alone decides.
    struct Case
    {
        bool useMask;
        uint32_t mask;
        bool layerMatrixIgnores;
        bool touches;
    } cases[] = {{true, 0u, false, false}, {true, 1u << 3, false, true}, {true, 1u << 4, true, false},
                 {true, 1u << 3, true, true},  // the mask replaces the layer matrix
                 {false, 0u, false, true},     {false, 0u, true, false}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.useMask << " mask " << c.mask << " matrix ignores " << c.layerMatrixIgnores);
        // The matrix holds the pair twice, as bit 3 of row 0 and as bit 0 of row 3, so both are
        // cleared to keep it symmetric.
        m_Settings->m_LayerCollisionMatrix[0] = c.layerMatrixIgnores ? ~(1u << 3) : ~0u;
        m_Settings->m_LayerCollisionMatrix[3] = c.layerMatrixIgnores ? ~1u : ~0u;
        TestEffector2D* effector = MakeZone();
        // The mask is written after MakeZone has built the box but before the first step, and that
        // step must already go by it.
        effector->m_UseColliderMask = c.useMask;
        effector->m_ColliderMask = c.mask;
        MakeVisitor(Vector3f(0.5f, 0, 0), 3);
        ASSERT_TRUE(Step());
        EXPECT_EQ(effector->GetContacts().size(), c.touches ? 1u : 0u);
        EXPECT_EQ(effector->begun.size(), c.touches ? 1u : 0u);
        // Without this the next row's visitor would also meet this row's zone at the origin.
        DestroyCreatedGameObjects();
    }
}

TEST_F(Effector2DTest, AContactBegunWhileDisabledIsAppliedAfterEnablingButNeverBegun)
{
    TestEffector2D* effector = MakeZone();
    effector->SetEnabled(false);
    MakeVisitor(Vector3f(0.5f, 0, 0));
    ASSERT_TRUE(Step());
    EXPECT_EQ(effector->GetContacts().size(), 1u) << "recorded while disabled";
    EXPECT_TRUE(effector->appliedSteps.empty()) << "a disabled effector is not in its scene's list";
    effector->SetEnabled(true);
    ASSERT_TRUE(Step(0.01f));
    // The list must hold just this step's time: the effector is applied now, and the step made
    // while it was disabled is not caught up.
    EXPECT_EQ(effector->appliedSteps, std::vector<float>{0.01f});
    EXPECT_TRUE(effector->begun.empty());
}

TEST_F(Effector2DTest, TwoCollidersOfTheEffectorOnOneOtherColliderGiveTwoRecordsAndLeavingEmptiesTheList)
{
    TestEffector2D* effector = MakeZone();
    AddUsedBox(effector->GetGameObject(), Vector2f(1, 0));
    // At x = 0.5 the visitor lies midway between the boxes at 0 and 1 and overlaps both, one
    // record for each pair of colliders.
    BoxCollider2D* visitor = MakeVisitor(Vector3f(0.5f, 0, 0));
    ASSERT_TRUE(Step());
    ASSERT_EQ(effector->GetContacts().size(), 2u);
    effector->SortContactsByOtherBody();
    EXPECT_EQ(effector->GetContacts()[0].otherBody, effector->GetContacts()[1].otherBody);
    // FindGroupEnd returns the index of the group's last record, not one past it: two records of
    // one body form the group 0 to 1.
    EXPECT_EQ(effector->FindGroupEnd(0), 1u);
    EXPECT_EQ(effector->GetContacts()[0].otherCollider, visitor);
    EXPECT_EQ(effector->appliedSteps.size(), 1u);

    // The contacts end within the next step, before the effector would be applied: the count is
    // still 1 after that step and the one following it.
    visitor->GetGameObject()->QueryComponent<Rigidbody2D>()->SetPosition(Vector2f(20, 0));
    ASSERT_TRUE(Step());
    EXPECT_TRUE(effector->GetContacts().empty());
    ASSERT_TRUE(Step());
    EXPECT_EQ(effector->appliedSteps.size(), 1u) << "called only while it holds contacts";
}

TEST_F(Effector2DTest, AnEffectorDestroyedWhileTouchingLeavesItsSceneAndItsColliders)
{
    TestEffector2D* effector = MakeZone();
    MakeVisitor(Vector3f(0.5f, 0, 0));
    ASSERT_TRUE(Step());
    ASSERT_FALSE(effector->GetContacts().empty());
    DestroyGameObject(effector->GetGameObject());
    EXPECT_TRUE(DefaultScene().effectors.empty());
    EXPECT_TRUE(Step());
}

TEST_F(Effector2DTest, AContactEndsInTheEffectorThatTookItWhicheverTheColliderIsAttachedToAtItsEnd)
{
    // The zone's effectors are numbered in the order they were added; the contact begins
    // under the one added last before it. Between its begin and its end the zone gains,
    // loses or disables effectors, so the collider may be attached to any other one (or the
    // one that took the contact may be gone) when it ends. The contact ends as the visitor
    // moves away or is destroyed; an effector left holding it would go on acting on a body
    // that left or no longer exists.
    struct Case
    {
        const char* name;
        int atBegin;  // effectors on the zone when the contact begins
        int addedAfter;
        int destroyed;  // index destroyed after the additions, or -1
        int disabled;   // index disabled after the additions, or -1
        bool destroyVisitor;
    } cases[] = {
        {"the first took it, a second added", 1, 1, -1, -1, false},
        {"the first took it, a second added, the visitor destroyed", 1, 1, -1, -1, true},
        {"the middle one took it, a third added", 2, 1, -1, -1, false},
        {"the middle one took it, the third added and destroyed", 2, 1, 2, -1, false},
        {"the one that took it disabled, another added", 2, 1, -1, 1, false},
        {"the one that took it destroyed", 1, 1, 0, -1, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        std::vector<TestEffector2D*> effectors{MakeZone()};
        GameObject* zone = effectors[0]->GetGameObject();
        while (int(effectors.size()) < c.atBegin)
            effectors.push_back(AddEffector(*zone));
        BoxCollider2D* visitor = MakeVisitor(Vector3f(0.5f, 0, 0));
        ASSERT_TRUE(Step());
        // The effector added last holds the contact, so back() is the one that took it; with
        // atBegin 2 that is index 1.
        ASSERT_EQ(effectors.back()->GetContacts().size(), 1u);
        for (int i = 0; i < c.addedAfter; ++i)
            effectors.push_back(AddEffector(*zone));
        ASSERT_TRUE(Step());
        // Disabling comes before destroying, since both indices count the list as it stands after
        // the additions and the erase below shifts it.
        if (c.disabled >= 0)
            effectors[size_t(c.disabled)]->SetEnabled(false);
        if (c.destroyed >= 0)
        {
            ASSERT_TRUE(DestroyObjectImmediate(effectors[size_t(c.destroyed)]));
            // The destroyed effector leaves the list because the loops below read through each
            // pointer that remains.
            effectors.erase(effectors.begin() + c.destroyed);
        }
        if (c.destroyVisitor)
            DestroyGameObject(visitor->GetGameObject());
        else
            visitor->GetGameObject()->QueryComponent<Rigidbody2D>()->SetPosition(Vector2f(20, 0));
        ASSERT_TRUE(Step());
        // These counts are taken after the step that ended the contact. An effector still holding
        // a record would be applied again in the next step and its count would grow.
        std::vector<size_t> applied;
        for (TestEffector2D* effector : effectors)
        {
            EXPECT_TRUE(effector->GetContacts().empty());
            applied.push_back(effector->appliedSteps.size());
        }
        ASSERT_TRUE(Step());
        for (size_t i = 0; i < effectors.size(); ++i)
            EXPECT_EQ(effectors[i]->appliedSteps.size(), applied[i]) << i << " called only while it holds contacts";
        DestroyCreatedGameObjects();
    }
}
} // namespace
