/*
 * Checks which fields of a script object a float curve can drive and what evaluation writes into
 * them. Both tests allocate a Mover object from the classes the fixture builds, name its fields
 * through curves made by CurveOf, and the second reads the object's raw bytes back with
 * FieldValue. The first test adds one curve at a time to see which attributes resolve. The second
 * builds an evaluator from a list, evaluates it at two times and then passes null arguments.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "Runtime/Animation/Binding/AnimatedPropertyEvaluator.h"
#include "Runtime/Animation/Binding/BindingScriptTestSupport.h"

using namespace kolvex;

namespace
{
// Keys are pairs of time and value: {{0, 0}, {1, 10}} rises from 0 at time 0 to 10 at time 1.
FloatCurve CurveOf(const char* attribute, std::initializer_list<std::pair<float, float>> keys)
{
    FloatCurve curve;
    curve.attribute = attribute;
    for (const auto& key : keys)
        curve.curve.AddKey(Keyframe(key.first, key.second));
    return curve;
}

template<typename T>
T FieldValue(ScriptRuntime::Object* object, uint32_t offset)
{
    // The offset counts from the object's start, so the bytes are copied out instead of being read
    // through a pointer cast to T.
    T value;
    std::memcpy(&value, reinterpret_cast<const char*>(object) + offset, sizeof(T));
    return value;
}

using AnimatedPropertyEvaluatorTest = AnimatedScriptTest;
} // namespace

TEST_F(AnimatedPropertyEvaluatorTest, OnlyBoolFloatAndDoubleFieldsResolveNestedOnesThroughTheirValueType)
{
    ScriptRuntime::Ref<ScriptRuntime::Object> mover(ScriptRuntime::AllocateObject(m_Classes.mover));
    struct Case
    {
        const char* attribute;
        bool resolves;
    } cases[] = {
        {"speed", true}, {"visible", true}, {"ratio", true}, {"offset.y", true},
        {"count", false}, {"label", false}, {"mode", false}, {"offset", false}, {"offset.z", false}, {"missing", false}, {"target.x", false},
    };
    for (const Case& c : cases)
    {
        // A fresh evaluator for each case keeps the expected count at 0 or 1, whatever the earlier
        // cases added.
        AnimatedPropertyEvaluator evaluator;
        EXPECT_EQ(c.resolves, evaluator.AddProperty(CurveOf(c.attribute, {{0, 1}}), mover.Get())) << c.attribute;
        EXPECT_EQ(c.resolves ? 1u : 0u, evaluator.GetEntryCount()) << c.attribute;
    }
    AnimatedPropertyEvaluator evaluator;
    EXPECT_FALSE(evaluator.AddProperty(CurveOf("speed", {{0, 1}}), nullptr)) << "nothing is added without an object";
}

TEST_F(AnimatedPropertyEvaluatorTest, EvaluationWritesEveryFieldAtTheTime)
{
    ScriptRuntime::Ref<ScriptRuntime::Object> mover(ScriptRuntime::AllocateObject(m_Classes.mover));
    dynamic_array<FloatCurve> curves;
    curves.push_back(CurveOf("speed", {{0, 0}, {1, 10}}));
    curves.push_back(CurveOf("offset.y", {{0, 2}, {2, 2}}));
    curves.push_back(CurveOf("ratio", {{5, 0.25f}})); // one key: its value at any time
    curves.push_back(CurveOf("count", {{0, 3}}));     // skipped
    curves.push_back(CurveOf("visible", {{0, 0.0005f}, {1, 0.5f}}));
    AnimatedPropertyEvaluator* evaluator = AnimatedPropertyEvaluator::Create(&curves, mover.Get());
    ASSERT_NE(nullptr, evaluator);
    EXPECT_EQ(4u, evaluator->GetEntryCount());

    // Both field offsets include the 16-byte object header, but a nested value has no header of
    // its own, so one is taken off: 40 for the outer field and 20 for y would give 44.
    const uint32_t offsetY = uint32_t(m_Classes.Field("offset").offset) + uint32_t(ScriptRuntime::FindField(m_Classes.offset, "y")->offset) - 16;
    evaluator->Evaluate(mover.Get(), 0.0f);
    EXPECT_EQ(0.0f, FieldValue<float>(mover.Get(), uint32_t(m_Classes.Field("speed").offset)));
    EXPECT_EQ(2.0f, FieldValue<float>(mover.Get(), offsetY));
    EXPECT_EQ(0.25, FieldValue<double>(mover.Get(), uint32_t(m_Classes.Field("ratio").offset)));
    EXPECT_EQ(0, FieldValue<uint8_t>(mover.Get(), uint32_t(m_Classes.Field("visible").offset))) << "0.0005 is false";
    EXPECT_EQ(0.0f, FieldValue<float>(mover.Get(), uint32_t(ScriptRuntime::FindField(m_Classes.offset, "x")->offset) + uint32_t(m_Classes.Field("offset").offset) - 16))
        << "the neighbour of the nested field is untouched";

    evaluator->Evaluate(mover.Get(), 1.0f);
    EXPECT_EQ(10.0f, FieldValue<float>(mover.Get(), uint32_t(m_Classes.Field("speed").offset)));
    EXPECT_EQ(1, FieldValue<uint8_t>(mover.Get(), uint32_t(m_Classes.Field("visible").offset))) << "0.5 is true";
    // The curve for this int field was skipped at creation, so its value 3 never reaches the
    // object.
    EXPECT_EQ(0, FieldValue<int32_t>(mover.Get(), uint32_t(m_Classes.Field("count").offset)));
    evaluator->Evaluate(nullptr, 0.5f);
    // Create hands the evaluator to its caller, who deletes it under the animation label.
    NuvroDelete(evaluator, kMemAnimation);

    EXPECT_EQ(nullptr, AnimatedPropertyEvaluator::Create(nullptr, mover.Get())) << "no list gives no evaluator";
    AnimatedPropertyEvaluator* empty = AnimatedPropertyEvaluator::Create(&curves, nullptr);
    ASSERT_NE(nullptr, empty) << "an evaluator even when nothing resolves";
    EXPECT_EQ(0u, empty->GetEntryCount());
    NuvroDelete(empty, kMemAnimation);
}
