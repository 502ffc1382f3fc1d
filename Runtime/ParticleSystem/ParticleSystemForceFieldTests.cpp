/*
 * Tests the force field's defaults, clamping, copy-on-write block, manager list and serialization.
 * The fixture runs a manager around each test and offers two kinds of field: loose ones without a
 * game object, which the fixture destroys itself, and ones on an active game object, which the
 * manager lists. Several tests take a job's reference by hand to force the shared case and then
 * compare block addresses to see whether a copy was made.
 */
#include "Runtime/ParticleSystem/ParticleSystemForceField.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Runtime/BaseClasses/GameObjectTestFixture.h"
#include "Runtime/Logging/LogCapture.h"
#include "Runtime/Serialization/CheckedReadTestSupport.h"
#include "Runtime/Serialization/ObjectSerialization.h"
#include "Runtime/Serialization/TypeTree.h"
#include "Runtime/SerializedValues/ValueTypeTransfers.h"

namespace
{
class ParticleSystemForceFieldTest : public GameObjectTest
{
protected:
    void RegisterMoreTestClasses() override { RegisterParticleSystemForceFieldClass(); }
    void SetUp() override
    {
        GameObjectTest::SetUp();
        InitializeParticleSystemForceFieldManager();
    }
    void TearDown() override
    {
        // Loose fields belong to no game object, so nothing else would destroy them. The manager
        // goes last, so fields destroyed here or in the base teardown can still find it and take
        // themselves off the list.
        for (ParticleSystemForceField* field : m_Loose)
            Object::DestroyPersistentAware(field);
        GameObjectTest::TearDown();
        CleanupParticleSystemForceFieldManager();
    }
    // A force field without a game object, destroyed after the test.
    ParticleSystemForceField* MakeField()
    {
        ParticleSystemForceField* field = NewObject<ParticleSystemForceField>();
        m_Loose.push_back(field);
        return field;
    }
    // A force field on an active game object: listed by the manager.
    ParticleSystemForceField* MakeActiveField(const char* name)
    {
        // The component is added first, so activating the object is what puts the field on the
        // list. It is not kept in m_Loose because it belongs to the game object.
        GameObject* gameObject = MakeGameObject(name);
        ParticleSystemForceField* field = Add<ParticleSystemForceField>(gameObject);
        gameObject->Activate();
        return field;
    }

    std::vector<ParticleSystemForceField*> m_Loose;
};
} // namespace

TEST_F(ParticleSystemForceFieldTest, NewFieldsHoldTheDefaults)
{
    ParticleSystemForceField& field = *MakeField();
    EXPECT_TRUE(field.GetEnabled());
    EXPECT_EQ(ParticleSystemForceField::GetTypeStatic()->persistentTypeID, 330);
    const ParticleSystemForceFieldParameters& p = field.GetParameters();
    EXPECT_EQ(p.m_EndRange, 1.0f);
    EXPECT_EQ(p.m_Length, 1.0f);
    EXPECT_EQ(p.m_StartRange, 0.0f);
    EXPECT_EQ(p.m_GravityCurve.GetScalar(), 1.0f);
    EXPECT_EQ(p.m_VectorFieldSpeedCurve.GetScalar(), 1.0f);
    EXPECT_TRUE(p.m_MultiplyDragByParticleSize);
    EXPECT_TRUE(p.m_MultiplyDragByParticleVelocity);
    // The curves use the particle label whatever label the field was created with.
    EXPECT_EQ(p.m_GravityCurve.label, kMemParticles);
    EXPECT_EQ(p.GetReferenceCount(), 1);
}

TEST_F(ParticleSystemForceFieldTest, ConsistencyClampsTable)
{
    struct Case
    {
        float start, end, expectedStart, expectedEnd;
    };
    // In the first row the end stays 3 and pulls the start down from 5. In the second the end
    // rises from -1 to 0 and takes the start with it. In the third only the start moves, from -2
    // to 0.
    const Case cases[] = {{5, 3, 3, 3}, {0.5f, -1, 0, 0}, {-2, 4, 0, 4}};
    for (const Case& c : cases)
    {
        ParticleSystemForceField& field = *MakeField();
        ParticleSystemForceFieldParameters& p = field.GetWritableParameters();
        p.m_StartRange = c.start;
        p.m_EndRange = c.end;
        field.CheckConsistency();
        EXPECT_EQ(field.GetParameters().m_StartRange, c.expectedStart);
        EXPECT_EQ(field.GetParameters().m_EndRange, c.expectedEnd);
    }
    ParticleSystemForceField& field = *MakeField();
    ParticleSystemForceFieldParameters& p = field.GetWritableParameters();
    // Puts both ends of the attraction curve out of range in opposite directions: 2 must fall to 1
    // and -0.5 must rise to 0.
    p.m_RotationAttractionCurve.Reset(kMMCTwoConstants, 2.0f);
    p.m_RotationAttractionCurve.SetMinScalar(-0.5f);
    p.m_DragCurve.Reset(kMMCScalar, -3.0f);
    p.m_GravityFocus = 4.0f;
    p.m_RotationRandomness = Vector2f(-1, 0.5f);
    p.m_Length = -2.0f;
    field.CheckConsistency();
    const ParticleSystemForceFieldParameters& q = field.GetParameters();
    EXPECT_EQ(q.m_RotationAttractionCurve.GetMinScalar(), 0.0f);
    EXPECT_EQ(q.m_RotationAttractionCurve.GetScalar(), 1.0f);
    EXPECT_EQ(q.m_DragCurve.GetScalar(), 0.0f);
    EXPECT_EQ(q.m_DragCurve.GetMinScalar(), 0.0f);
    EXPECT_EQ(q.m_GravityFocus, 1.0f);
    EXPECT_EQ(q.m_RotationRandomness.x, 0.0f);
    EXPECT_EQ(q.m_Length, 0.0f);
}

TEST_F(ParticleSystemForceFieldTest, WritesCopyABlockAJobHolds)
{
    ParticleSystemForceField& field = *MakeField();
    // Kept only for its address, which shows whether a write replaced the block.
    const ParticleSystemForceFieldParameters* unshared = &field.GetParameters();
    field.GetWritableParameters().m_EndRange = 2.0f;
    EXPECT_EQ(&field.GetParameters(), unshared); // not shared: changed in place

    // The count is now 2, so the next write must copy. The field then drops its reference to the
    // old block, which leaves the job's as the single one.
    ParticleSystemForceFieldParameters* held = field.AcquireForJob();
    field.GetWritableParameters().m_EndRange = 5.0f;
    EXPECT_NE(&field.GetParameters(), held);
    EXPECT_EQ(held->m_EndRange, 2.0f); // the job keeps its values
    EXPECT_EQ(held->GetReferenceCount(), 1);
    EXPECT_EQ(field.GetParameters().m_EndRange, 5.0f);
    EXPECT_EQ(field.GetParameters().m_GravityCurve.GetScalar(), 1.0f);
    // Gives back the last reference, which frees the old block.
    held->Release();
}

TEST_F(ParticleSystemForceFieldTest, ManagerAddRemoveAndDuplicates)
{
    ParticleSystemForceFieldManager& manager = *GetParticleSystemForceFieldManager();
    // Fields are listed in the order they are activated, and the index checks below depend on it.
    ParticleSystemForceField& first = *MakeActiveField("first");
    ParticleSystemForceField& second = *MakeActiveField("second");
    ParticleSystemForceField& third = *MakeActiveField("third");
    {
        LogCapture log;
        // The field was listed on activation, so this second registration must be refused with one
        // error.
        second.RegisterWithManager();
        EXPECT_EQ(log.Count("ForceField already added to ParticleSystemForceFieldManager"), 1);
        EXPECT_EQ(log.CountOfType(kLogTypeError), 1);
    }
    ASSERT_EQ(manager.GetCount(), 3u);
    // The list goes from [first, second, third] to [third, second], because the last entry fills
    // the gap.
    first.UnregisterFromManager();
    ASSERT_EQ(manager.GetCount(), 2u);
    EXPECT_EQ(manager.GetFields()[0], &third);
    EXPECT_EQ(manager.GetFields()[1], &second);
    first.UnregisterFromManager(); // absent: nothing happens
    EXPECT_EQ(manager.GetCount(), 2u);

    // Disabling or deactivating takes a field off the list.
    third.SetEnabled(false);
    // Third was at index 0, so second moves down into its place.
    ASSERT_EQ(manager.GetCount(), 1u);
    EXPECT_EQ(manager.GetFields()[0], &second);
    second.GetGameObject()->Deactivate(0);
    EXPECT_EQ(manager.GetCount(), 0u);
}

TEST_F(ParticleSystemForceFieldTest, ManagerFieldsLeaveTheListWhenDestroyed)
{
    ParticleSystemForceField* field = MakeActiveField("field");
    EXPECT_EQ(GetParticleSystemForceFieldManager()->GetCount(), 1u);
    // Nothing unregisters the field by hand: destroying its game object has to be enough.
    DestroyGameObject(field->GetGameObject());
    EXPECT_EQ(GetParticleSystemForceFieldManager()->GetCount(), 0u);
}

TEST_F(ParticleSystemForceFieldTest, ParametersAreStoredAfterTheBehaviourAndReadIntoAnUnsharedBlock)
{
    ParticleSystemForceField& field = *MakeField();
    ParticleSystemForceFieldParameters& p = field.GetWritableParameters();
    p.m_Shape = 2;
    p.m_StartRange = 7.0f; // beyond the end: the transfer clamps nothing
    p.m_RotationRandomness = Vector2f(0.25f, 0.75f);
    // A real curve state is used so that the check for the optimized form after reading has
    // something to prove.
    p.m_DragCurve.Reset(kMMCCurve, 3.0f);
    // The field's own ID serves as the target, since the test only compares instance IDs.
    p.m_VectorField = PPtr<Object>(field.GetInstanceID());
    p.m_MultiplyDragByParticleVelocity = false;
    dynamic_array<uint8_t> bytes;
    // The plain read needs these bytes alone; the checked read also needs the type tree, so both
    // are made from the same object.
    WriteObjectToBytes(field, bytes, 0);
    TypeTree tree;
    BuildTypeTreeForObject(field, tree, 0);

    std::vector<std::string> names;
    const TypeTreeIterator parameters = tree.Root().FindChildByPath("m_Parameters");
    ASSERT_TRUE(parameters.IsValid());
    EXPECT_STREQ(parameters.GetTypeName(), "ParticleSystemForceFieldParameters");
    for (TypeTreeIterator child = parameters.FirstChild(); !child.IsNull(); child = child.NextSibling())
        names.push_back(child.GetName());
    // The stored order in full. A change here means that streams written earlier no longer match.
    const std::vector<std::string> expected = {"m_Shape", "m_StartRange", "m_EndRange", "m_Length", "m_GravityFocus",
        "m_RotationRandomness", "m_DirectionCurveX", "m_DirectionCurveY", "m_DirectionCurveZ", "m_GravityCurve",
        "m_RotationSpeedCurve", "m_RotationAttractionCurve", "m_DragCurve", "m_VectorField", "m_VectorFieldSpeedCurve",
        "m_VectorFieldAttractionCurve", "m_MultiplyDragByParticleSize", "m_MultiplyDragByParticleVelocity"};
    EXPECT_EQ(names, expected);
    EXPECT_STREQ(parameters.FindChildByPath("m_VectorField").GetTypeName(), "PPtr<Texture3D>");
    EXPECT_NE(parameters.FindChildByPath("m_RotationRandomness").GetNode().m_MetaFlag & kFlowStyleMetaFlag, 0u);

    // Runs the same checks on the plain read and on the checked read, which handle the curves
    // through different routines.
    for (bool checkedRead : {false, true})
    {
        ParticleSystemForceField& copy = *MakeField();
        // Holding a reference makes the block shared, so the read has to move the copy to a new
        // one before storing anything.
        ParticleSystemForceFieldParameters* held = copy.AcquireForJob();
        if (checkedRead)
            EXPECT_TRUE(ReadObjectChecked(copy, tree, bytes));
        else
            ReadObjectFromBytes(copy, bytes, 0);
        const ParticleSystemForceFieldParameters& q = copy.GetParameters();
        EXPECT_NE(&q, held) << checkedRead; // the job's block is left alone
        // Still the default 0, while the field itself reads 2 below.
        EXPECT_EQ(held->m_Shape, 0);
        held->Release();
        EXPECT_EQ(q.m_Shape, 2);
        // Still beyond the default end of 1, so reading did not clamp it either.
        EXPECT_EQ(q.m_StartRange, 7.0f);
        EXPECT_EQ(q.m_RotationRandomness, Vector2f(0.25f, 0.75f));
        EXPECT_EQ(q.m_DragCurve.GetState(), kMMCCurve);
        // This form is rebuilt by the read, as the drag curve was set on the source and not on the
        // copy.
        EXPECT_TRUE(q.m_DragCurve.IsOptimized());
        EXPECT_EQ(q.m_VectorField.GetInstanceID(), field.GetInstanceID());
        // One switch true and the other false, so swapping the two neighbours in the stream would
        // show.
        EXPECT_TRUE(q.m_MultiplyDragByParticleSize);
        EXPECT_FALSE(q.m_MultiplyDragByParticleVelocity);
    }
}
