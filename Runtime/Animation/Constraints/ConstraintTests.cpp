/*
 * Exercises the constraint components as stored objects: type records, defaults, rest capture,
 * clamping, source lists and stream bytes, without running a solve. Most tests create a bare
 * constraint with NewObject, change it through setters or by writing its fields, and then call
 * CheckConsistency, ResetToDefaults or a stream transfer to see what that step alone changes. The
 * rest capture test needs a real transform, so it adds its constraints to a game object through
 * the fixture. Constraints made with NewObject belong to the test, which ends by passing them to
 * DestroyPersistentAware.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "Runtime/Animation/Constraints/ConstraintTestSupport.h"
#include "Runtime/Serialization/CheckedReadTestSupport.h"
#include "Runtime/Serialization/StreamTransfer.h"
#include "Runtime/Serialization/TypeTreeTransfer.h"

namespace
{
class ConstraintComponentTest : public ConstraintTest
{
protected:
    // The stream bytes after the Behaviour part.
    template<typename T>
    std::vector<uint8_t> OwnBytes(T& constraint)
    {
        // The qualified call picks the Behaviour writer whatever T defines, so this buffer serves
        // only to measure the base part. Skipping that many bytes works because the full write
        // puts the Behaviour part first and at the same length.
        StreamWriteTransfer head(0);
        constraint.Behaviour::WriteToStream(head);
        StreamWriteTransfer writer(0);
        constraint.WriteToStream(writer);
        return std::vector<uint8_t>(writer.GetData().begin() + head.GetData().size(), writer.GetData().end());
    }

    // Returns a new object that the caller must destroy. The reader works on the writer's buffer,
    // so the writer has to stay alive until the read is done. The failure check is an EXPECT
    // because a fatal gtest assertion can't be used in a function that returns a value.
    template<typename T>
    T* ReadBack(T& written)
    {
        StreamWriteTransfer writer(0);
        written.WriteToStream(writer);
        T* read = NewObject<T>();
        StreamReadTransfer reader(writer.GetData().data(), writer.GetData().size(), 0);
        read->ReadFromStream(reader);
        EXPECT_FALSE(reader.HasFailed());
        return read;
    }
};

// The tolerance is absolute and applies to each component. The default suits values that are
// merely copied; angles that went through a quaternion need a wider one.
void ExpectComponentVector(const Vector3f& expected, const Vector3f& actual, float tolerance = 1e-5f)
{
    EXPECT_NEAR(expected.x, actual.x, tolerance);
    EXPECT_NEAR(expected.y, actual.y, tolerance);
    EXPECT_NEAR(expected.z, actual.z, tolerance);
}
} // namespace

TEST_F(ConstraintComponentTest, TheClassesCarryTheirIDsOnOneAbstractBase)
{
    struct Case
    {
        const char* name;
        int32_t id;
        const TypeRecord* type;
    };
    // The IDs are written out as literals, not taken from the type records, so a changed ID makes
    // the lookup below fail.
    const Case cases[] = {
        {"AimConstraint", 895512359, AimConstraint::GetTypeStatic()},
        {"PositionConstraint", 1818360608, PositionConstraint::GetTypeStatic()},
        {"RotationConstraint", 1818360609, RotationConstraint::GetTypeStatic()},
        {"ScaleConstraint", 1818360610, ScaleConstraint::GetTypeStatic()},
        {"LookAtConstraint", 1183024399, LookAtConstraint::GetTypeStatic()},
        {"ParentConstraint", 1773428102, ParentConstraint::GetTypeStatic()},
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(c.type, FindTypeByPersistentID(c.id)) << c.name;
        EXPECT_TRUE(c.type->IsDerivedFrom(IConstraint::GetTypeStatic())) << c.name;
        // A factory marks a type that can be instantiated; the abstract base is expected to have
        // none.
        EXPECT_NE(nullptr, c.type->factory) << c.name;
    }
    const TypeRecord* base = FindTypeByPersistentID(285090594);
    // Fatal on purpose: the checks after it dereference the looked-up record.
    ASSERT_EQ(IConstraint::GetTypeStatic(), base);
    EXPECT_EQ(nullptr, base->factory);
    EXPECT_TRUE(base->IsDerivedFrom(Behaviour::GetTypeStatic()));
}

TEST_F(ConstraintComponentTest, NewConstraintsAreInactiveWithFullWeightAndEveryAxis)
{
    PositionConstraint* position = NewObject<PositionConstraint>();
    ScaleConstraint* scale = NewObject<ScaleConstraint>();
    AimConstraint* aim = NewObject<AimConstraint>();
    ParentConstraint* parent = NewObject<ParentConstraint>();
    LookAtConstraint* lookAt = NewObject<LookAtConstraint>();
    // The element type is spelled out because the pointers have different classes, and a plain
    // braced list could not deduce a common one.
    for (IConstraint* c : std::initializer_list<IConstraint*>{position, scale, aim, parent, lookAt})
    {
        EXPECT_FALSE(c->GetActive());
        EXPECT_EQ(1.0f, c->GetWeight());
        EXPECT_TRUE(c->GetSources().empty());
        EXPECT_TRUE(c->GetEnabled());
    }
    // An axis mask holds one bit per axis, so 7 (1 + 2 + 4) means all three.
    EXPECT_EQ(7u, position->GetTranslationAxes());
    ExpectComponentVector(Vector3f(0, 0, 0), position->m_TranslationAtRest);
    ExpectComponentVector(Vector3f(1, 1, 1), scale->m_ScaleAtRest);
    ExpectComponentVector(Vector3f(1, 1, 1), scale->m_ScaleOffset);
    EXPECT_EQ(7u, aim->GetRotationAxes());
    ExpectComponentVector(Vector3f(0, 0, 1), aim->m_AimVector);
    ExpectComponentVector(Vector3f(0, 1, 0), aim->m_UpVector);
    EXPECT_EQ(kAimUpScene, aim->m_UpType);
    EXPECT_EQ(7u, parent->GetTranslationAxes());
    EXPECT_EQ(7u, parent->GetRotationAxes());
    // The world up is a derived value, and it must already be valid here although the test has not
    // called CheckConsistency.
    ExpectComponentVector(Vector3f(0, 1, 0), lookAt->GetDerivedWorldUp());
    for (Object* o : std::initializer_list<Object*>{position, scale, aim, parent, lookAt})
        Object::DestroyPersistentAware(o);
}

TEST_F(ConstraintComponentTest, AddingAConstraintCapturesTheRestPoseAndLoadingKeepsTheStoredOne)
{
    GameObject* object = MakeObject("Target", Vector3f(1, 2, 3));
    // The angle goes in as radians but the rest rotation is kept in degrees, so 0.5 is expected
    // back as 0.5 * 57.29578, about 28.65. The trip through the quaternion costs precision, hence
    // the 1e-3 tolerance in the rotation checks.
    TransformOf(object)->SetLocalRotation(EulerToQuaternion(Vector3f(0, 0.5f, 0), kOrderZXY));
    TransformOf(object)->SetLocalScale(Vector3f(2, 3, 4));

    ExpectComponentVector(Vector3f(1, 2, 3), AddConstraint<PositionConstraint>(object)->m_TranslationAtRest);
    ExpectComponentVector(Vector3f(0, 0.5f * 57.29578f, 0), AddConstraint<RotationConstraint>(object)->m_RotationAtRest, 1e-3f);
    ExpectComponentVector(Vector3f(2, 3, 4), AddConstraint<ScaleConstraint>(object)->m_ScaleAtRest);
    ParentConstraint* parent = AddConstraint<ParentConstraint>(object);
    ExpectComponentVector(Vector3f(1, 2, 3), parent->m_TranslationAtRest);
    ExpectComponentVector(Vector3f(0, 0.5f * 57.29578f, 0), parent->m_RotationAtRest, 1e-3f);

    // Uses Add directly, because AddConstraint would call OnLoaded(4) and capture the pose. With 0
    // the stored value has to survive; a capture would show up as (1, 2, 3) instead of (7, 8, 9).
    PositionConstraint* loaded = Add<PositionConstraint>(object);
    loaded->m_TranslationAtRest = Vector3f(7, 8, 9);
    loaded->OnLoaded(0);
    ExpectComponentVector(Vector3f(7, 8, 9), loaded->m_TranslationAtRest);
}

TEST_F(ConstraintComponentTest, CheckConsistencyClampsTheWeightThatTheSetterStores)
{
    const struct
    {
        float set, checked;
    } cases[] = {{-0.5f, 0.0f}, {3.0f, 1.0f}, {0.25f, 0.25f}};
    for (const auto& c : cases)
    {
        PositionConstraint* constraint = NewObject<PositionConstraint>();
        constraint->SetWeight(c.set);
        // The setter keeps out-of-range values as given; only the consistency check brings them
        // into 0 to 1, so -0.5 becomes 0 and 3 becomes 1.
        EXPECT_EQ(c.set, constraint->GetWeight());
        constraint->CheckConsistency();
        EXPECT_EQ(c.checked, constraint->GetWeight()) << c.set;
        Object::DestroyPersistentAware(constraint);
    }
}

TEST_F(ConstraintComponentTest, TheLookAtRollTurnsItsWorldUpAboutZ)
{
    LookAtConstraint* lookAt = NewObject<LookAtConstraint>();
    // A positive roll turns counterclockwise about Z: at 90 degrees the up (0, 1, 0) becomes (-sin
    // 90, cos 90, 0), which is (-1, 0, 0).
    const struct
    {
        float roll;
        Vector3f up;
    } cases[] = {{0, Vector3f(0, 1, 0)}, {90, Vector3f(-1, 0, 0)}, {180, Vector3f(0, -1, 0)}};
    for (const auto& c : cases)
    {
        lookAt->m_Roll = c.roll;
        // Writing m_Roll directly leaves the derived up stale until this call recomputes it.
        lookAt->CheckConsistency();
        ExpectComponentVector(c.up, lookAt->GetDerivedWorldUp());
    }
    // The last case left a roll of 180, so the reset has to refresh the derived up as well as the
    // roll.
    lookAt->ResetToDefaults();
    ExpectComponentVector(Vector3f(0, 1, 0), lookAt->GetDerivedWorldUp());
    Object::DestroyPersistentAware(lookAt);
}

TEST_F(ConstraintComponentTest, ParentOffsetsFollowTheSourceList)
{
    ParentConstraint* parent = NewObject<ParentConstraint>();
    // Pushing into m_Sources bypasses AddSource, so the offset lists don't grow along. Each weight
    // equals its index and so identifies the source after a removal.
    for (int i = 0; i < 3; ++i)
        parent->m_Sources.push_back(ConstraintSource{PPtr<Transform>(), float(i)});
    parent->m_TranslationOffsets.push_back(Vector3f(5, 5, 5));
    // Before the check a missing offset reads as zero and removing past it is safe.
    ExpectComponentVector(Vector3f(0, 0, 0), parent->GetTranslationOffset(2));
    // Pads both offset lists with zeros up to the source count and keeps the entries already
    // there.
    parent->CheckConsistency();
    ASSERT_EQ(3u, parent->m_TranslationOffsets.size());
    ASSERT_EQ(3u, parent->m_RotationOffsets.size());
    ExpectComponentVector(Vector3f(5, 5, 5), parent->m_TranslationOffsets[0]);
    ExpectComponentVector(Vector3f(0, 0, 0), parent->m_TranslationOffsets[2]);

    parent->m_TranslationOffsets[2] = Vector3f(2, 2, 2);
    parent->m_RotationOffsets[1] = Vector3f(9, 9, 9);
    // Removing index 1 must drop the same slot from all three lists. Source 2 moves to slot 1 with
    // its weight 2 and offset (2, 2, 2), while the rotation offset (9, 9, 9) disappears, leaving
    // zero there.
    parent->RemoveSource(1);
    ASSERT_EQ(2u, parent->GetSources().size());
    EXPECT_EQ(2.0f, parent->GetSources()[1].weight);
    ExpectComponentVector(Vector3f(2, 2, 2), parent->m_TranslationOffsets[1]);
    ExpectComponentVector(Vector3f(0, 0, 0), parent->m_RotationOffsets[1]);
    // AddSource returns the new source's index and extends the offset lists with it.
    EXPECT_EQ(2, parent->AddSource(ConstraintSource{}));
    EXPECT_EQ(3u, parent->m_RotationOffsets.size());

    // A reset keeps the sources but clears their offsets: slot 1 held (2, 2, 2) before and reads
    // zero now.
    parent->ResetToDefaults();
    EXPECT_EQ(3u, parent->GetSources().size());
    ASSERT_EQ(3u, parent->m_TranslationOffsets.size());
    ExpectComponentVector(Vector3f(0, 0, 0), parent->m_TranslationOffsets[1]);
    Object::DestroyPersistentAware(parent);
}

TEST_F(ConstraintComponentTest, AParentLoadedWithShorterOffsetsRemovesOnlyWhatExists)
{
    ParentConstraint* parent = NewObject<ParentConstraint>();
    for (int i = 0; i < 3; ++i)
        parent->m_Sources.push_back(ConstraintSource{PPtr<Transform>(), float(i)});
    parent->m_TranslationOffsets.push_back(Vector3f(1, 1, 1));
    // No CheckConsistency has run, so there are three sources, one translation offset and no
    // rotation offsets. Index 2 exists only in the source list, and only that list may shrink;
    // index 0 below also removes the single translation offset.
    parent->RemoveSource(2);
    EXPECT_EQ(2u, parent->GetSources().size());
    EXPECT_EQ(1u, parent->m_TranslationOffsets.size());
    EXPECT_TRUE(parent->m_RotationOffsets.empty());
    parent->RemoveSource(0);
    EXPECT_TRUE(parent->m_TranslationOffsets.empty());
    Object::DestroyPersistentAware(parent);
}

TEST_F(ConstraintComponentTest, SourceIndicesOutsideTheListChangeNothing)
{
    PositionConstraint* constraint = NewObject<PositionConstraint>();
    constraint->AddSource(ConstraintSource{PPtr<Transform>(), 0.5f});
    EXPECT_EQ(1, constraint->AddSource(ConstraintSource{PPtr<Transform>(), 0.25f}));
    // With two sources, 2 is the first index past the end, 5 lies well beyond it and -1 tests the
    // lower bound.
    for (int32_t index : {5, 2, -1})
    {
        constraint->RemoveSource(index);
        EXPECT_EQ(nullptr, constraint->GetSource(index)) << index;
        EXPECT_FALSE(constraint->SetSource(index, ConstraintSource{PPtr<Transform>(), 9.0f})) << index;
    }
    ASSERT_EQ(2u, constraint->GetSources().size());
    EXPECT_EQ(0.25f, constraint->GetSource(1)->weight);
    EXPECT_TRUE(constraint->SetSource(1, ConstraintSource{PPtr<Transform>(), 0.75f}));
    EXPECT_EQ(0.75f, constraint->GetSources()[1].weight);

    dynamic_array<ConstraintSource> replacement;
    replacement.push_back(ConstraintSource{PPtr<Transform>(), 3.0f});
    constraint->SetSources(replacement);
    ASSERT_EQ(1u, constraint->GetSources().size());
    // Hands the constraint its own list, so SetSources must not clear its storage before it has
    // read the argument.
    constraint->SetSources(constraint->GetSources());
    EXPECT_EQ(3.0f, constraint->GetSources()[0].weight);
    Object::DestroyPersistentAware(constraint);
}

TEST_F(ConstraintComponentTest, TheStreamPadsAfterTheFlagsAndTheLists)
{
    {
        AimConstraint* aim = NewObject<AimConstraint>();
        aim->SetActive(true);
        const std::vector<uint8_t> bytes = OwnBytes(*aim);
        // Weight, five vectors, the up object, the up type, four flags, the count.
        ASSERT_EQ(size_t(4 + 5 * 12 + 12 + 4 + 4 + 4), bytes.size());
        // The four one-byte flags sit together and fill four bytes, so no padding follows them;
        // the last four bytes are the zero source count. SetActive above is needed for all four
        // flags to be 1.
        const std::vector<uint8_t> tail(bytes.end() - 8, bytes.end());
        EXPECT_EQ((std::vector<uint8_t>{1, 1, 1, 1, 0, 0, 0, 0}), tail);
        Object::DestroyPersistentAware(aim);
    }
    {
        LookAtConstraint* lookAt = NewObject<LookAtConstraint>();
        // Both bools are set, so each shows up as a 1 followed by three padding bytes, at offsets
        // 44 and 48. The final four bytes of the size are the empty list's count.
        lookAt->m_UseUpObject = true;
        lookAt->SetActive(true);
        const std::vector<uint8_t> bytes = OwnBytes(*lookAt);
        // Weight, two vectors, roll, the up object: 44 bytes, then two padded bools.
        ASSERT_EQ(size_t(44 + 4 + 4 + 4), bytes.size());
        EXPECT_EQ((std::vector<uint8_t>{1, 0, 0, 0, 1, 0, 0, 0}), std::vector<uint8_t>(bytes.begin() + 44, bytes.begin() + 52));
        Object::DestroyPersistentAware(lookAt);
    }
    {
        PositionConstraint* position = NewObject<PositionConstraint>();
        position->AddSource(ConstraintSource{PPtr<Transform>(), 0.5f});
        position->AddSource(ConstraintSource{PPtr<Transform>(), 0.25f});
        // Each source takes 16 bytes, 12 for the pointer and 4 for the weight, so two of them
        // bring the total to 68.
        EXPECT_EQ(size_t(4 + 12 + 12 + 4 + 4 + 2 * 16), OwnBytes(*position).size());
        Object::DestroyPersistentAware(position);
    }
}

TEST_F(ConstraintComponentTest, AReadBackKeepsFieldsFlagsShortOffsetsAndTheTransientFlag)
{
    ParentConstraint* parent = NewObject<ParentConstraint>();
    parent->AddSource(ConstraintSource{PPtr<Transform>(), 0.5f});
    parent->AddSource(ConstraintSource{PPtr<Transform>(), 0.25f});
    // AddSource made both offset lists two long; shortening one gives a mismatch that the read
    // must keep, which shows that reading alone doesn't pad.
    parent->m_TranslationOffsets.resize_initialized(1);
    parent->m_TranslationOffsets[0] = Vector3f(1, 2, 3);
    // 5 clears the middle axis bit. The translation mask stays 7, so a mix-up of the two masks
    // would be noticed.
    parent->SetRotationAxes(5);
    parent->SetActive(true);
    parent->m_TranslationAtRest = Vector3f(4, 5, 6);
    ParentConstraint* read = ReadBack(*parent);
    EXPECT_EQ(2u, read->GetSources().size());
    EXPECT_EQ(0.25f, read->GetSources()[1].weight);
    ASSERT_EQ(1u, read->m_TranslationOffsets.size());
    ExpectComponentVector(Vector3f(1, 2, 3), read->m_TranslationOffsets[0]);
    EXPECT_EQ(2u, read->m_RotationOffsets.size());
    EXPECT_EQ(5u, read->GetRotationAxes());
    EXPECT_EQ(7u, read->GetTranslationAxes());
    EXPECT_TRUE(read->GetActive());
    ExpectComponentVector(Vector3f(4, 5, 6), read->m_TranslationAtRest);

    // The transient flag is never stored, and a load into the object keeps it.
    parent->SetTransientFlag(true);
    StreamWriteTransfer writer(0);
    parent->WriteToStream(writer);
    StreamReadTransfer reader(writer.GetData().data(), writer.GetData().size(), 0);
    parent->ReadFromStream(reader);
    EXPECT_TRUE(parent->GetTransientFlag());
    EXPECT_FALSE(read->GetTransientFlag());
    Object::DestroyPersistentAware(read);
    Object::DestroyPersistentAware(parent);
}

TEST_F(ConstraintComponentTest, DataWithoutTheActiveFlagLeavesTheConstraintInactive)
{
    RotationConstraint* written = NewObject<RotationConstraint>();
    written->SetActive(true);
    written->m_RotationOffset = Vector3f(10, 20, 30);
    StreamWriteTransfer writer(0);
    written->WriteToStream(writer);
    dynamic_array<uint8_t> stored;
    stored.assign(writer.GetData().begin(), writer.GetData().end());
    // The tree describes the layout of the bytes just written. Renaming a field in it leaves the
    // bytes and their positions alone, but the reader no longer finds that field by name.
    TypeTree tree;
    TypeTreeTransfer builder(tree, 0);
    builder.BeginField("Base", "RotationConstraint", nullptr, 0);
    written->BuildTypeTree(builder);
    builder.EndField();
    // The path has to match the stored field name letter for letter; the assert stops the test
    // before a rename of an invalid field.
    const TypeTreeIterator field = tree.Root().FindChildByPath("m_IsContraintActive");
    ASSERT_TRUE(field.IsValid());
    tree.SetName(field, "m_OlderFlag");
    RotationConstraint* read = NewObject<RotationConstraint>();
    ASSERT_TRUE(ReadObjectChecked(*read, tree, stored));
    // The stored flag was true, so false here means the renamed field was not picked up, while the
    // offset below still loads.
    EXPECT_FALSE(read->GetActive());
    ExpectComponentVector(Vector3f(10, 20, 30), read->m_RotationOffset);
    Object::DestroyPersistentAware(read);
    Object::DestroyPersistentAware(written);
}
