// Reading the joints' older stored forms through the type-tree reader.

#include <functional>
#include <limits>

#include "Runtime/Dynamics/ConfigurableJoint.h"
#include "Runtime/Dynamics/HingeJoint.h"
#include "Runtime/Dynamics/PhysicsTestFixture.h"
#include "Runtime/Serialization/CheckedReadTestSupport.h"
#include "Runtime/Serialization/FieldTransfer.h"

namespace
{
constexpr float kLargestFloat = std::numeric_limits<float>::max();

// Fixture for reading hand-written bytes back into a joint. The written stream holds bare floats
// without names, so the type tree described by a test must list its fields in the same order as
// the test writes its values; a field too many or too few shifts every value after it.
class JointStoredFormTest : public PhysicsTest
{
protected:
    // Reads `bytes` into the object under a tree of the class at the version given, whose
    // fields `build` describes.
    static bool ReadStored(Object& object, const char* className, int version, const std::function<void(TypeTreeFields&)>& build,
                           StreamWriteTransfer& bytes)
    {
        TypeTree tree;
        {
            TypeTreeTransfer transfer(tree, 0);
            // The class name and version go on the root before build runs, and EndField comes
            // after it, so the described fields become children of Base in a tree of that version.
            transfer.BeginField("Base", className, nullptr, 0);
            transfer.SetVersion(version);
            TypeTreeFields fields(transfer);
            build(fields);
            transfer.EndField();
        }
        dynamic_array<uint8_t> data(bytes.GetData().begin(), bytes.GetData().end());
        return ReadObjectChecked(object, tree, data);
    }
    // One record of four floats, filled by one group of four values in a Floats call. The local
    // zero only gives the fields their type; the numbers read come from the bytes.
    static void OldLimit(TypeTreeFields& fields, const char* name)
    {
        float value = 0.0f;
        fields.Record(name, "SoftJointLimit_Nuvro4", &value, [&] {
            fields.Basic("limit", value);
            fields.Basic("bounciness", value);
            fields.Basic("spring", value);
            fields.Basic("damper", value);
        });
    }
    static void Drive(TypeTreeFields& fields, const char* name, int version)
    {
        float value = 0.0f;
        fields.Record(name, "JointDrive", &value, [&] {
            // The version belongs to the drive record, apart from the version of the class around
            // it, so a joint of version 1 can hold one drive at version 1 and another at version
            // 3.
            fields.Version(version);
            fields.Basic("positionSpring", value);
            fields.Basic("positionDamper", value);
            fields.Basic("maximumForce", value);
        });
    }
    static void Floats(StreamWriteTransfer& writer, std::initializer_list<float> values)
    {
        for (float value : values)
            writer.Write<float>(value);
    }
    // The four-float limit has no contact distance, so zero is expected for it whatever the joint
    // held before the read.
    static void ExpectLimit(const SoftJointLimit& limit, float value, float bounciness)
    {
        EXPECT_EQ(limit.limit, value);
        EXPECT_EQ(limit.bounciness, bounciness);
        EXPECT_EQ(limit.contactDistance, 0.0f);
    }
    static void ExpectSpring(const SoftJointLimitSpring& spring, float stiffness, float damper)
    {
        EXPECT_EQ(spring.spring, stiffness);
        EXPECT_EQ(spring.damper, damper);
    }
};

// The first form keeps a spring and damper inside each limit, while the joint has one spring for
// the linear limit, one shared by the two X limits and one shared by Y and Z. The read has to
// merge each pair.
TEST_F(JointStoredFormTest, AFirstFormConfigurableJointTakesItsLimitSpringsFromItsLimits)
{
    Rigidbody* body = MakeBody("Body");
    ConfigurableJoint* joint = Add<ConfigurableJoint>(body->GetGameObject());
    joint->ResetToDefaults();
    // A value other than zero, so that the zero ExpectLimit asks for must come from the read and
    // not from the defaults.
    joint->m_LinearLimit.contactDistance = 7.0f;
    StreamWriteTransfer bytes;
    Floats(bytes, {2.0f, 0.5f, 100.0f, 10.0f});    // linear: limit, bounciness, spring, damper
    Floats(bytes, {-30.0f, 0.1f, 50.0f, 5.0f});    // low twist
    Floats(bytes, {40.0f, 0.2f, 70.0f, 3.0f});     // high twist
    Floats(bytes, {20.0f, 0.0f, 5.0f, 9.0f});      // swing y
    Floats(bytes, {25.0f, 0.3f, 8.0f, 1.0f});      // swing z
    Floats(bytes, {1.0f, 2.0f, 99.0f});            // first-form drive: its force limit is dropped
    Floats(bytes, {3.0f, 4.0f, 55.0f});            // a current drive keeps it
    // The five limits take 20 floats and the two drives 6, in the order written above.
    ASSERT_TRUE(ReadStored(*joint, "ConfigurableJoint", 1, [](TypeTreeFields& fields) {
        OldLimit(fields, "m_LinearLimit");
        OldLimit(fields, "m_LowAngularXLimit");
        OldLimit(fields, "m_HighAngularXLimit");
        OldLimit(fields, "m_AngularYLimit");
        OldLimit(fields, "m_AngularZLimit");
        Drive(fields, "m_XDrive", 1);
        Drive(fields, "m_YDrive", 3);
    }, bytes));
    ExpectLimit(joint->m_LinearLimit, 2.0f, 0.5f);
    ExpectSpring(joint->m_LinearLimitSpring, 100.0f, 10.0f);
    ExpectLimit(joint->m_LowAngularXLimit, -30.0f, 0.1f);
    ExpectLimit(joint->m_HighAngularXLimit, 40.0f, 0.2f);
    ExpectSpring(joint->m_AngularXLimitSpring, 70.0f, 5.0f);  // the larger spring, the larger damper
    ExpectLimit(joint->m_AngularYLimit, 20.0f, 0.0f);
    ExpectLimit(joint->m_AngularZLimit, 25.0f, 0.3f);
    // Spring and damper are picked separately and may come from different limits: the spring 8 is
    // that of Z (5 against 8), the damper 9 that of Y (9 against 1).
    ExpectSpring(joint->m_AngularYZLimitSpring, 8.0f, 9.0f);
    EXPECT_EQ(joint->m_XDrive.positionSpring, 1.0f);
    EXPECT_EQ(joint->m_XDrive.positionDamper, 2.0f);
    // The stored 99 was read past but not kept; the limit becomes the largest float.
    EXPECT_EQ(joint->m_XDrive.maximumForce, kLargestFloat);
    EXPECT_EQ(joint->m_YDrive.maximumForce, 55.0f);
}

// At version 2 the spring is a record of its own and the limit stores its contact distance, so
// nothing is derived from one for the other.
TEST_F(JointStoredFormTest, ACurrentConfigurableJointReadsItsLimitsAsStored)
{
    Rigidbody* body = MakeBody("Body");
    ConfigurableJoint* joint = Add<ConfigurableJoint>(body->GetGameObject());
    joint->ResetToDefaults();
    StreamWriteTransfer bytes;
    // Two floats for the spring, three for the limit and three for the drive.
    Floats(bytes, {6.0f, 7.0f, 0.0f, 0.4f, 0.05f, 8.0f, 9.0f, 12.0f});
    ASSERT_TRUE(ReadStored(*joint, "ConfigurableJoint", 2, [](TypeTreeFields& fields) {
        SoftJointLimitSpring spring;
        SoftJointLimit limit;
        fields.Record("m_LinearLimitSpring", "SoftJointLimitSpring", &spring, [&] {
            fields.Basic("spring", spring.spring);
            fields.Basic("damper", spring.damper);
        });
        fields.Record("m_LinearLimit", "SoftJointLimit", &limit, [&] {
            fields.Basic("limit", limit.limit);
            fields.Basic("bounciness", limit.bounciness);
            fields.Basic("contactDistance", limit.contactDistance);
        });
        Drive(fields, "m_ZDrive", 3);
    }, bytes));
    ExpectSpring(joint->m_LinearLimitSpring, 6.0f, 7.0f);
    EXPECT_EQ(joint->m_LinearLimit.limit, 0.0f);
    EXPECT_EQ(joint->m_LinearLimit.bounciness, 0.4f);
    EXPECT_EQ(joint->m_LinearLimit.contactDistance, 0.05f);
    EXPECT_EQ(joint->m_ZDrive.maximumForce, 12.0f);
}

// The same merging as for the configurable joint, here for the twist pair and the swing pair.
TEST_F(JointStoredFormTest, AFirstFormCharacterJointSharesTheLargerSpringOfEachLimitPair)
{
    Rigidbody* body = MakeBody("Body");
    CharacterJoint* joint = Add<CharacterJoint>(body->GetGameObject());
    joint->ResetToDefaults();
    StreamWriteTransfer bytes;
    // Four groups of limit, bounciness, spring and damper: low twist, high twist, swing 1, swing
    // 2.
    Floats(bytes, {-10.0f, 0.3f, 20.0f, 2.0f, 50.0f, 0.0f, 30.0f, 1.0f, 30.0f, 0.0f, 1.0f, 7.0f, 35.0f, 0.6f, 2.0f, 4.0f});
    ASSERT_TRUE(ReadStored(*joint, "CharacterJoint", 1, [](TypeTreeFields& fields) {
        OldLimit(fields, "m_LowTwistLimit");
        OldLimit(fields, "m_HighTwistLimit");
        OldLimit(fields, "m_Swing1Limit");
        OldLimit(fields, "m_Swing2Limit");
    }, bytes));
    ExpectLimit(joint->m_LowTwistLimit, -10.0f, 0.3f);
    ExpectLimit(joint->m_HighTwistLimit, 50.0f, 0.0f);
    // Springs 20 and 30 give 30, dampers 2 and 1 give 2.
    ExpectSpring(joint->m_TwistLimitSpring, 30.0f, 2.0f);
    ExpectLimit(joint->m_Swing1Limit, 30.0f, 0.0f);
    ExpectLimit(joint->m_Swing2Limit, 35.0f, 0.6f);
    // Springs 1 and 2 give 2, dampers 7 and 4 give 7, so each limit of the pair supplies one of
    // the two.
    ExpectSpring(joint->m_SwingLimitSpring, 2.0f, 7.0f);
}

// Hinge limits may be stored with a bounce for each end in place of one bounciness. The larger end
// is taken, and a stored bounciness wins over both.
TEST_F(JointStoredFormTest, HingeLimitsWithoutBouncinessTakeTheLargerEndBounce)
{
    struct Case
    {
        const char* what;
        bool hasBounciness, hasMin, hasMax;
        float bounciness, minBounce, maxBounce, expected;
    };
    // In the last row both ends hold 0.9, yet 0.45 is expected, because the bounciness was stored
    // itself.
    const Case cases[] = {
        {"both ends", false, true, true, 0, 0.2f, 0.6f, 0.6f},
        {"the low end larger", false, true, true, 0, 0.7f, 0.1f, 0.7f},
        {"only the low end", false, true, false, 0, 0.3f, 0, 0.3f},
        {"no bounce at all", false, false, false, 0, 0, 0, 0.0f},
        {"a stored bounciness", true, true, true, 0.45f, 0.9f, 0.9f, 0.45f},
    };
    Rigidbody* body = MakeBody("Body");
    HingeJoint* hinge = Add<HingeJoint>(body->GetGameObject());
    hinge->ResetToDefaults();
    for (const Case& c : cases)
    {
        // The hinge is shared by the rows, so each starts from limits that match none of the
        // expected values; what an earlier row read can't pass for the result of this one.
        hinge->SetLimits(JointLimits{-10, 10, 0.99f, 0.2f, 0});
        StreamWriteTransfer bytes;
        Floats(bytes, {-15.0f, 25.0f});
        // The optional values are written under the same conditions and in the same order as the
        // tree below describes them.
        if (c.hasBounciness)
            Floats(bytes, {c.bounciness});
        if (c.hasMin)
            Floats(bytes, {c.minBounce});
        if (c.hasMax)
            Floats(bytes, {c.maxBounce});
        ASSERT_TRUE(ReadStored(*hinge, "HingeJoint", 1, [&](TypeTreeFields& fields) {
            float value = 0.0f;
            fields.Record("m_Limits", "JointLimits", &value, [&] {
                fields.Basic("min", value);
                fields.Basic("max", value);
                if (c.hasBounciness)
                    fields.Basic("bounciness", value);
                if (c.hasMin)
                    fields.Basic("minBounce", value);
                if (c.hasMax)
                    fields.Basic("maxBounce", value);
            });
        }, bytes)) << c.what;
        EXPECT_EQ(hinge->GetLimits().min, -15.0f) << c.what;
        EXPECT_EQ(hinge->GetLimits().max, 25.0f) << c.what;
        // With neither a bounciness nor an end bounce stored, the result is 0 and not what the
        // hinge held before.
        EXPECT_EQ(hinge->GetLimits().bounciness, c.expected) << c.what;
    }
}
} // namespace
