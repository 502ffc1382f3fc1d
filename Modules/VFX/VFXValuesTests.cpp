/*
 * Checks the value types and the value container without a real asset, from expressions and
 * property sheets made by hand. The container tests compare raw words, so they pin down the
 * storage layout as well as what the getters return: fill patterns, slot numbers and dirty bits.
 * Log captures check that bad input is reported exactly once or passed over in silence. Object
 * tests use instance ID 0 throughout, which makes entries without needing a loaded object.
 */
#include "Modules/VFX/Public/VFXValues.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <memory>
#include <utility>

#include "Modules/VFX/Public/VFXPropertySheet.h"
#include "Runtime/Logging/LogCapture.h"

namespace
{
// The type goes to data[3], where op 1 looks for it. For an op with a fixed result type, such as
// 6, it has no effect.
VFXExpression MakeExpression(int32_t op, int32_t valueIndex, int32_t type)
{
    VFXExpression expression;
    expression.op = op;
    expression.valueIndex = valueIndex;
    expression.data[3] = type;
    return expression;
}

uint32_t FloatBits(float value)
{
    uint32_t bits;
    std::memcpy(&bits, &value, 4);
    return bits;
}
} // namespace

// The table is indexed by type minus one, so its twelfth entry is the matrix with 16 words. Type
// 16 is a gap between the last listed type and kBool, which is 17, and must be refused like 0, 18
// and -1.
TEST(VFXValueTypeTest, WordCountsAndInvalidTypes)
{
    const uint32_t expected[] = {1, 2, 3, 4, 1, 1, 2, 2, 2, 2, 2, 16, 1, 1, 2};
    for (int32_t type = 1; type <= 15; ++type)
        EXPECT_EQ(expected[type - 1], VFXValueType::GetWordCount(type)) << type;
    EXPECT_EQ(1u, VFXValueType::GetWordCount(VFXValueType::kBool));
    for (int32_t type : {0, 16, 18, -1})
    {
        LogCapture log;
        EXPECT_EQ(0xFFFFFFFFu, VFXValueType::GetWordCount(type));
        EXPECT_EQ(1, log.Count("Invalid value type: " + std::to_string(type)));
    }
    EXPECT_EQ(4, VFXValueType::GetTextureDimension(VFXValueType::kCubemap));
    EXPECT_EQ(-1, VFXValueType::GetTextureDimension(VFXValueType::kMesh));
}

// As data[3] is 4, ops 1, 21 and 61 show that they read it, while op 2 still gives 2 and op 31
// gives 3. Ops 0 and 73 lie just outside the known range of 1 to 72.
TEST(VFXValueTypeTest, ResultTypeOfOps)
{
    const int32_t data[4] = {0, 0, 0, VFXValueType::kVector4f};
    struct Case
    {
        int32_t op;
        int32_t type;
    };
    const Case cases[] = {{1, 4}, {21, 4}, {61, 4}, {2, 2}, {5, 1}, {8, 6}, {9, 12}, {31, 3}, {41, 4}, {44, 4}, {45, 1}, {56, 5}, {60, 17}, {69, 2}, {72, 17}};
    for (const Case& c : cases)
        EXPECT_EQ(c.type, VFXExpression::GetValueType(c.op, data)) << c.op;
    for (int32_t op : {0, 73})
    {
        LogCapture log;
        EXPECT_EQ(0, VFXExpression::GetValueType(op, data));
        EXPECT_EQ(1, log.Count("Invalid operation type: " + std::to_string(op)));
    }
}

TEST(VFXValueContainerTest, RequiredWordsLeaveOutBadExpressions)
{
    dynamic_array<VFXExpression> expressions(kMemVFX);
    expressions.push_back(MakeExpression(1, 0, VFXValueType::kVector3f));
    expressions.push_back(MakeExpression(1, 3, VFXValueType::kMatrix4x4f));
    // The vector covers words 0 to 2 and the matrix words 3 to 18, so the end is 19.
    EXPECT_EQ(19u, VFXValueContainer::GetRequiredWordCount(expressions));
    // A negative index, an invalid type and an index past the store's limit add nothing.
    expressions.push_back(MakeExpression(1, -1, VFXValueType::kFloat));
    expressions.push_back(MakeExpression(1, 40, 16));
    LogCapture log;
    expressions.push_back(MakeExpression(1, int32_t(VFXValueContainer::kMaxWords), VFXValueType::kFloat));
    EXPECT_EQ(19u, VFXValueContainer::GetRequiredWordCount(expressions));
    // The capture spans a pass over all five expressions. One error shows that only the index past
    // the limit is reported, and that the negative index and the invalid type are silent.
    EXPECT_EQ(1, log.CountOfType(kLogTypeError));
    EXPECT_EQ(0u, VFXValueContainer::GetRequiredWordCount(dynamic_array<VFXExpression>(kMemVFX)));
}

TEST(VFXValueContainerTest, DefaultsFromTheAssetSheetAndUnsetPatterns)
{
    dynamic_array<VFXExpression> expressions(kMemVFX);
    expressions.push_back(MakeExpression(1, 0, VFXValueType::kFloat));
    expressions.push_back(MakeExpression(1, 1, VFXValueType::kFloat));
    expressions.push_back(MakeExpression(1, 2, VFXValueType::kInt));
    expressions.push_back(MakeExpression(1, 3, VFXValueType::kBool));
    expressions.push_back(MakeExpression(1, 4, VFXValueType::kVector2f));
    // Op 6 gives a float, so this expression reserves word 6 although its stored type is 0.
    expressions.push_back(MakeExpression(6, 6, 0)); // a computed value keeps the fill
    VFXAssetPropertySheet sheet;
    // The second number of an entry is the index of the expression, not of the word. Expression 0
    // gets no entry and so must show the unset pattern.
    sheet.m_Float.push_back({2.5f, 1});
    sheet.m_Vector2f.push_back({Vector2f(7, 8), 4});

    VFXValueContainer values;
    values.InitializeFromAsset(expressions, sheet);
    // This refers to the container's own array, not to a copy.
    const dynamic_array<uint32_t>& words = values.GetWordArray();
    ASSERT_EQ(7u, words.size());
    EXPECT_EQ(0x3DCDCDCDu, words[0]);
    EXPECT_EQ(FloatBits(2.5f), words[1]);
    // A missing int becomes 0, unlike a missing float, which gets the unset pattern.
    EXPECT_EQ(0u, words[2]);
    EXPECT_EQ(0xFFFFFF00u, words[3]); // Bool: the first byte only
    EXPECT_EQ(FloatBits(7), words[4]);
    EXPECT_EQ(FloatBits(8), words[5]);
    EXPECT_EQ(0xFFFFFFFFu, words[6]);
}

TEST(VFXValueContainerTest, CurveSlotsAreAppendedThenReused)
{
    dynamic_array<VFXExpression> expressions(kMemVFX);
    expressions.push_back(MakeExpression(1, 0, VFXValueType::kAnimationCurve));
    expressions.push_back(MakeExpression(1, 1, VFXValueType::kAnimationCurve));
    expressions.push_back(MakeExpression(1, 2, VFXValueType::kGradient));
    VFXValueContainer values;
    values.InitializeFromAsset(expressions, VFXAssetPropertySheet());
    // The reference follows later changes, so the checks after SetCurve see the rewritten word.
    const dynamic_array<uint32_t>& words = values.GetWordArray();
    EXPECT_EQ(0xC0000000u, words[0]);
    EXPECT_EQ(0xC0000001u, words[1]);
    // The gradient has slot 0 although two curves came before it, as the two kinds have arrays of
    // their own.
    EXPECT_EQ(0xC0000000u, words[2]);
    EXPECT_EQ(2u, values.GetCurveCount());

    // Baking clears bit 30; the next store reuses the slot and sets it again.
    values.GetWordArray()[0] &= ~kVFXSlotDirtyBit;
    AnimationCurve curve;
    curve.AppendKey(AnimationCurve::Keyframe());
    EXPECT_TRUE(values.SetCurve(0, curve));
    EXPECT_EQ(0xC0000000u, words[0]);
    // Still two curves: the store went into the existing slot and did not append a third.
    EXPECT_EQ(2u, values.GetCurveCount());
    EXPECT_EQ(1, values.GetCurve(0)->GetKeyCount());
    EXPECT_FALSE(values.SetCurve(3, curve)); // past the words
}

TEST(VFXValueContainerTest, ObjectReferencesKeepOneEntryPerValue)
{
    VFXValueContainer values;
    values.GetWordArray().resize_initialized(8, 0u);
    // Null is the expected result for ID 0 and not a refusal; the entry count below tells the two
    // apart.
    EXPECT_EQ(nullptr, values.SetObject(5, 0));
    values.SetObject(5, 0);
    EXPECT_EQ(1u, values.GetObjectReferences().size());
    EXPECT_EQ(0, values.GetObjectInstanceID(5));
    // No entry exists for this index, which reads the same as an entry with ID 0.
    EXPECT_EQ(0, values.GetObjectInstanceID(2));
    EXPECT_EQ(nullptr, values.SetObject(7, 0)); // two words do not fit at 7
    EXPECT_EQ(1u, values.GetObjectReferences().size());
}

TEST(VFXValueContainerTest, ContainersHoldingObjectsAreCountedThroughCopiesMovesAndClears)
{
    // The counter is shared by the whole process and other live containers may be in it, so the
    // steps are measured against its value at the start.
    const size_t before = VFXValueContainer::GetCountHoldingObjects();
    VFXValueContainer a;
    VFXValueContainer b;
    a.GetWordArray().resize_initialized(4, 0u);
    b.GetWordArray().resize_initialized(4, 0u);
    std::unique_ptr<VFXValueContainer> c;
    std::unique_ptr<VFXValueContainer> d;
    // Each step builds on the state left by the one before, so their order matters. After the copy
    // a and c hold, after the move a and d, and b joins when a is copied over it. Clear drops the
    // words too, so the step after it must size them again before SetObject accepts an index.
    const struct
    {
        const char* what;
        std::function<void()> change;
        size_t holding;
    } steps[] = {
        {"a reference", [&] { a.SetObject(0, 0); }, 1},
        {"a second one in the same container", [&] { a.SetObject(2, 0); }, 1},
        {"a refused reference", [&] { b.SetObject(3, 0); }, 1},
        {"a copy", [&] { c = std::make_unique<VFXValueContainer>(a); }, 2},
        {"a move takes the copy's references", [&] { d = std::make_unique<VFXValueContainer>(std::move(*c)); }, 2},
        {"the emptied copy goes", [&] { c.reset(); }, 2},
        {"copied over an empty one", [&] { b = a; }, 3},
        {"an empty one moved over it", [&] { b = VFXValueContainer(); }, 2},
        {"moved over another holding one", [&] { a = std::move(*d); }, 1},
        {"cleared", [&] { a.Clear(); }, 0},
        {"cleared again", [&] { a.Clear(); }, 0},
        {"a reference after clearing", [&] { a.GetWordArray().resize_initialized(2, 0u); a.SetObject(0, 0); }, 1},
        {"destroyed while holding", [&] { d = std::make_unique<VFXValueContainer>(a); d.reset(); }, 1},
    };
    for (const auto& step : steps)
    {
        SCOPED_TRACE(step.what);
        step.change();
        // The last step ends at one because the copy raised the count to two and its destruction
        // took it back, leaving a.
        EXPECT_EQ(VFXValueContainer::GetCountHoldingObjects(), before + step.holding);
    }
}
