/*
 * Checks attribute parsing, curve hashing, plain field writes and the hierarchy's change flags.
 * Most cases sit in tables whose rows hold an input and its expected result. The write tests
 * repeat a call or start from a known value, because the returned change flag matters as much as
 * what is stored.
 */
#include <gtest/gtest.h>

#include <limits>

#include "Runtime/Animation/Binding/CurveBinding.h"
#include "Runtime/Shaders/FastPropertyName.h"
#include "Runtime/Transform/TransformTestSupport.h"
#include "Runtime/Utilities/XXHash.h"

using namespace kolvex;

TEST(CurveBinding, MaterialAttributesGiveIndexKindAndComponent)
{
    // Kinds are given as numbers, 14 for a float, 15 for a vector component and 16 for scale and
    // offset, so renumbering the enum fails here. In rows that must not parse only the first two
    // fields count.
    struct Case
    {
        const char* attribute;
        bool parses;
        int32_t index, kind, component;
        const char* property;
    } cases[] = {
        {"[2]._Color.g", true, 2, 15, 1, "_Color"},
        {"_Glossiness", true, 0, 14, 0, "_Glossiness"},
        {"_Color.rg", false, 0, 0, 0, nullptr},
        {"_Color.r", true, 0, 15, 0, "_Color"},
        {"_Color.a", true, 0, 15, 3, "_Color"},
        {"_Vector.z", true, 0, 15, 2, "_Vector"},
        {"_MainTex.s.y", true, 0, 16, 1, "_MainTex"},
        {"_MainTex.s.x", true, 0, 16, 0, "_MainTex"},
        {"_MainTex.o.x", true, 0, 16, 2, "_MainTex"},
        {"_MainTex.o.y", true, 0, 16, 3, "_MainTex"},
        {"_Color.q", false, 0, 0, 0, nullptr},
        {"[1]_Color", false, 0, 0, 0, nullptr},
    };
    for (const Case& c : cases)
    {
        MaterialBinding binding;
        ASSERT_EQ(c.parses, ParseMaterialBinding(c.attribute, binding)) << c.attribute;
        if (!c.parses)
            continue;
        EXPECT_EQ(c.index, binding.materialIndex) << c.attribute;
        EXPECT_EQ(c.kind, binding.kind) << c.attribute;
        EXPECT_EQ(c.component, binding.component) << c.attribute;
        EXPECT_EQ(GetPropertyNameID(c.property), binding.propertyID) << c.attribute;
        // The round trip through the packed word: for "[2]._Color.g" the low five bits give 15 and
        // bits 29 and 30 give 1.
        const int32_t word = MaterialKindWord(binding);
        EXPECT_EQ(c.kind, word & 31);
        EXPECT_EQ(c.component, (word >> 29) & 3);
    }
}

TEST(CurveBinding, CurveIDHashCombinesPathAndAttributeAndKeepsZeroAndOneFree)
{
    const core::string path("Hips/Spine"), attribute("m_LocalPosition");
    // The lengths 10 and 15 leave out the terminator, and the 7 is an arbitrary type index that
    // enters by XOR.
    const uint32_t expected = ComputeXXHash32("Hips/Spine", 10, 0x8f37154b) ^ ComputeXXHash32("m_LocalPosition", 15, 0x8f37154b) ^ 7u;
    EXPECT_EQ(expected < 2 ? 2u : expected, ComputeCurveIDHash(path, attribute, 7));
    // Equal path and attribute hashes cancel; the type index then decides.
    const core::string same("a");
    // Type indices 0 and 1 would give the hashes 0 and 1, so both are raised to 2; 3 passes
    // through.
    EXPECT_EQ(2u, ComputeCurveIDHash(same, same, 0));
    EXPECT_EQ(2u, ComputeCurveIDHash(same, same, 1));
    EXPECT_EQ(3u, ComputeCurveIDHash(same, same, 3));
}

TEST(CurveBinding, FieldWritesRoundAndReportChanges)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // Halves round upwards, not away from zero: 2.5 becomes floor(3.0) = 3, but -2.5 becomes
    // floor(-2.0) = -2.
    struct Case
    {
        int32_t kind;
        float value;
        int32_t stored;
    } cases[] = {
        {kBindBool, 0.0005f, 0},
        {kBindBool, -0.002f, 1},
        {kBindInt, 2.5f, 3},
        {kBindInt, -2.5f, -2},
        {kBindEnum, 1.49f, 1},
        {kBindInt, 3e9f, std::numeric_limits<int32_t>::max()},
        {kBindInt, -3e9f, std::numeric_limits<int32_t>::min()},
        {kBindInt, nan, 77}, // not a number: not written
    };
    for (const Case& c : cases)
    {
        union
        {
            int32_t integer;
            uint8_t byte;
        } field;
        field.integer = 77;
        // The bool starts at 9, which is neither 0 nor 1, so storing either one must be reported
        // as a change.
        if (c.kind == kBindBool)
            field.byte = 9;
        const bool changed = SetBoundFieldValue(&field, c.kind, c.value);
        EXPECT_EQ(c.stored, c.kind == kBindBool ? int32_t(field.byte) : field.integer) << c.value;
        // Integers start at 77 and only the NaN row expects 77 afterwards, so the stored column
        // also tells whether a change is due.
        EXPECT_EQ(c.stored != 77, changed) << c.value;
        EXPECT_FALSE(SetBoundFieldValue(&field, c.kind, c.value)) << "a second equal write changes nothing";
        if (c.kind == kBindBool)
        {
            EXPECT_EQ(float(c.stored), GetBoundFieldValue(&field, c.kind));
        }
    }
    float value = 1.5f;
    EXPECT_TRUE(SetBoundFieldValue(&value, kBindFloat, 2.25f));
    EXPECT_EQ(2.25f, GetBoundFieldValue(&value, kBindFloat));
    // This kind is not a plain field, so the write is refused.
    EXPECT_FALSE(SetBoundFieldValue(&value, kBindGameObjectActive, 1.0f));
}

TEST(CurveBinding, SetLocalTRSInHierarchyFlagsWhatChangedAndTheSubtree)
{
    // A chain in which node 0 is the parent of 1 and 1 the parent of 2. Single-bit masks let each
    // flag be read off the sums below.
    TransformHierarchy* h = CreateTestHierarchy({-1, 0, 1});
    h->positionMask = 1, h->rotationMask = 2, h->scaleMask = 4;
    for (int i = 0; i < 3; ++i)
        h->interested[i] = ~uint64_t(0), h->changed[i] = 0;
    h->changedUnion = 0;
    const float zero[3] = {0, 0, 0}, one[3] = {1, 1, 1}, identity[4] = {0, 0, 0, 1};
    EXPECT_FALSE(SetLocalTRSInHierarchy(*h, 1, zero, identity, one, 0)) << "nothing changed";
    EXPECT_EQ(0u, h->changed[1]);

    // A rotation of length 2 is stored normalised; its children move.
    const float doubled[4] = {0, 0, 0, 2};
    EXPECT_FALSE(SetLocalTRSInHierarchy(*h, 1, zero, doubled, one, 0)) << "the same turn once normalised";
    const float turn[4] = {0, 0, 2, 0};
    // Node 1 gets rotation 2 plus the extra 64, its child also position 1, and the union gathers
    // 67. The parent stays at 0.
    EXPECT_TRUE(SetLocalTRSInHierarchy(*h, 1, zero, turn, one, 64));
    EXPECT_EQ(1.0f, h->localTRS[1].rotation[2]);
    EXPECT_EQ(2u | 64u, h->changed[1]);
    EXPECT_EQ(2u | 64u | 1u, h->changed[2]);
    EXPECT_EQ(0u, h->changed[0]);
    EXPECT_EQ(2u | 64u | 1u, h->changedUnion);

    // Flags accumulate, so they are cleared before the scale is tested alone; the rotation passed
    // again equals the stored one once normalised.
    h->changed[1] = h->changed[2] = 0;
    const float big[3] = {2, 2, 2};
    EXPECT_TRUE(SetLocalTRSInHierarchy(*h, 1, zero, turn, big, 0));
    EXPECT_EQ(4u, h->changed[1]);
    EXPECT_EQ(4u | 2u, h->changed[2]);
    const float none[4] = {0, 0, 0, 0};
    // Node 2 is turned first so that falling back to the identity is a real change.
    ASSERT_TRUE(SetLocalTRSInHierarchy(*h, 2, zero, turn, one, 0));
    EXPECT_TRUE(SetLocalTRSInHierarchy(*h, 2, zero, none, one, 0));
    EXPECT_EQ(1.0f, h->localTRS[2].rotation[3]) << "a rotation of no length is the identity";
    TransformHierarchy::Destroy(h);
}
