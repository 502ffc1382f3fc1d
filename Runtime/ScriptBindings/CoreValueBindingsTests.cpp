// The core module's curves, gradients and rectangle offsets over the engine's calls:
// each constructor makes its native value, the field serialization's conversions reach
// it, and dying objects free it (the address checker sees any leak).

#include <gtest/gtest.h>

#include "Platform/ScriptRuntime/InternalCalls.h"
#include "Platform/ScriptRuntime/ScriptCorlib.h"
#include "Platform/ScriptRuntime/ScriptRuntime.h"
#include "Runtime/Math/AnimationCurve.h"
#include "Runtime/Math/Gradient.h"
#include "Runtime/Math/RectOffset.h"
#include "Runtime/ScriptBindings/Core/MathBindings.h"
#include "Runtime/Scripting/ScriptHostTestFixture.h"
#include "Runtime/Scripting/ScriptValueConversions.h"
#include "Runtime/Scripting/Scripting.h"
#include "Runtime/Scripting/ScriptingInternalCalls.h"

namespace
{
class CoreValueBindingsTest : public ScriptHostTest
{
protected:
    void SetUp() override
    {
        ScriptHostTest::SetUp();
        RunInternalCallRegistrars();
        RegisterRectOffsetInternalCalls();
    }
    static ScriptingClassPtr CoreClass(const char* name)
    {
        ScriptingImagePtr image = ScriptRuntime::OpenImage(ScriptRuntime::GetDomain(), "NuvroEngine.CoreModule.dll");
        return Scripting::ClassFromName(image, "NuvroEngine", name);
    }
};

TEST_F(CoreValueBindingsTest, ConstructorsMakeTheNativeValuesTheConversionsCopy)
{
    ScriptingClassPtr curveClass = CoreClass("AnimationCurve");
    ScriptingClassPtr gradientClass = CoreClass("Gradient");
    ScriptingClassPtr offsetClass = CoreClass("RectOffset");
    ASSERT_NE(nullptr, curveClass);
    ASSERT_NE(nullptr, gradientClass);
    ASSERT_NE(nullptr, offsetClass);

    // A null object is replaced by a new one whose constructor made a default value.
    AnimationCurve curve;
    curve.AddKey(AnimationCurve::Keyframe(1.0f, 2.0f));
    ScriptingObjectPtr curveObject = ScriptValueConversions::CopyToScript<AnimationCurve>(nullptr, curveClass, curve);
    ScriptRuntime::Ref<ScriptRuntime::Object> keepCurve(curveObject);
    ASSERT_NE(nullptr, ScriptValueConversions::GetWrappedValue<AnimationCurve>(curveObject));
    EXPECT_EQ(1, ScriptValueConversions::GetWrappedValue<AnimationCurve>(curveObject)->GetKeyCount());

    Gradient stepped;
    stepped.m_Mode = kGradientModeFixed;
    ScriptRuntime::Ref<ScriptRuntime::Object> keepGradient(ScriptValueConversions::CopyToScript<Gradient>(nullptr, gradientClass, stepped));
    Gradient copy;
    ScriptValueConversions::CopyFromScript<Gradient>(keepGradient.Get(), gradientClass, copy);
    EXPECT_EQ(stepped, copy);

    RectOffset offset;
    ScriptValueConversions::CopyFromScript<RectOffset>(nullptr, offsetClass, offset);
    EXPECT_EQ(RectOffset(), offset);  // a new offset is all zero
    ScriptRuntime::Ref<ScriptRuntime::Object> keepOffset(ScriptValueConversions::CopyToScript<RectOffset>(nullptr, offsetClass, RectOffset{1, 2, 3, 4}));
    EXPECT_EQ((RectOffset{1, 2, 3, 4}), *ScriptValueConversions::GetWrappedValue<RectOffset>(keepOffset.Get()));

    // Arrays: a null element reads as the default value and is created when written.
    ScriptingArrayPtr array = Scripting::NewArray(offsetClass, Scripting::GetClassArrayElementSize(offsetClass), 2);
    ScriptRuntime::Ref<ScriptRuntime::Object> keepArray(array);
    Scripting::SetArrayElementPointer(array, 0, keepOffset.Get());
    std::vector<RectOffset> values;
    ScriptValueConversions::ArrayFromScript(array, values);
    ASSERT_EQ(2u, values.size());
    EXPECT_EQ(4, values[0].m_Bottom);
    EXPECT_EQ(RectOffset(), values[1]);
    values[1].m_Top = 9;
    EXPECT_EQ(array, ScriptValueConversions::ArrayToScript(array, offsetClass, values));
    ASSERT_NE(nullptr, Scripting::GetArrayElementPointer(array, 1));
    EXPECT_EQ(9, ScriptValueConversions::GetWrappedValue<RectOffset>(Scripting::GetArrayElementPointer(array, 1))->m_Top);

    // The dying objects free their values.
    keepCurve = nullptr;
    keepGradient = nullptr;
    keepOffset = nullptr;
    keepArray = nullptr;
    ScriptRuntime::CollectGarbage();
}
TEST_F(CoreValueBindingsTest, GradientsCompareByAddressThenByValue)
{
    ScriptingClassPtr gradientClass = CoreClass("Gradient");
    ASSERT_NE(nullptr, gradientClass);
    auto* equals = ScriptRuntime::FindInternalCall<bool(ScriptingObjectPtr, intptr_t)>("NuvroEngine.Gradient::Internal_Equals");
    ASSERT_NE(nullptr, equals);
    ScriptRuntime::Ref<ScriptRuntime::Object> first(ScriptValueConversions::CopyToScript<Gradient>(nullptr, gradientClass, Gradient()));
    ScriptRuntime::Ref<ScriptRuntime::Object> second(ScriptValueConversions::CopyToScript<Gradient>(nullptr, gradientClass, Gradient()));
    Gradient* firstValue = ScriptValueConversions::GetWrappedValue<Gradient>(first.Get());
    Gradient* secondValue = ScriptValueConversions::GetWrappedValue<Gradient>(second.Get());
    ASSERT_NE(firstValue, secondValue);

    EXPECT_TRUE(equals(first.Get(), reinterpret_cast<intptr_t>(firstValue)));
    EXPECT_TRUE(equals(first.Get(), reinterpret_cast<intptr_t>(secondValue)));
    EXPECT_FALSE(equals(first.Get(), 0));
    secondValue->m_Mode = kGradientModeFixed;
    EXPECT_FALSE(equals(first.Get(), reinterpret_cast<intptr_t>(secondValue)));

    bool raised = false;
    try
    {
        equals(nullptr, reinterpret_cast<intptr_t>(firstValue));
    }
    catch (const ScriptRuntime::ScriptException& exception)
    {
        raised = true;
        const auto* thrown = static_cast<const System::ArgumentException*>(exception.GetException());
        EXPECT_EQ("_nuvro_self", thrown->m_ParamName->ToUtf8());
    }
    EXPECT_TRUE(raised);
}
} // namespace
