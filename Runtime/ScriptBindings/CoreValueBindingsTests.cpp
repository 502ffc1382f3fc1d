// The core module's curves, gradients and rectangle offsets over the engine's calls:
// each constructor makes its native value, the field serialization's conversions reach
// it, and dying objects free it (the address checker sees any leak).

#include <gtest/gtest.h>

#include <initializer_list>
#include <limits>
#include <string>

#include "Platform/ScriptRuntime/InternalCalls.h"
#include "Platform/ScriptRuntime/ScriptCorlib.h"
#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "Platform/ScriptRuntime/ScriptRuntime.h"
#include "Runtime/Math/AnimationCurve.h"
#include "Runtime/Math/Gradient.h"
#include "Runtime/Math/RectOffset.h"
#include "PlatformBindings/Core/MathBindings.h"
#include "Runtime/Scripting/ScriptHostTestFixture.h"
#include "Runtime/Scripting/ScriptValueConversions.h"
#include "Runtime/Scripting/Scripting.h"
#include "Runtime/Scripting/ScriptingInternalCalls.h"
#include "ScriptApi/CoreModule/AnimationCurve.h"
#include "ScriptApi/CoreModule/Gradient.h"

namespace
{
// Shared setup for the tests below: a running script host with the core module's native calls in
// place, plus a way to look up that module's classes by name.
class CoreValueBindingsTest : public ScriptHostTest
{
protected:
    void SetUp() override
    {
        ScriptHostTest::SetUp();
        // The base fixture comes first because the later steps need its script host. The calls
        // have to be registered before a test makes a script object, since the script constructors
        // make their native values through them. The rectangle offset calls are added by a direct
        // call of their own.
        RunInternalCallRegistrars();
        RegisterRectOffsetInternalCalls();
    }
    // Finds a class of the core module's assembly by its short name in the NuvroEngine namespace.
    // Callers assert that the result is not null before using it, so a failed lookup stops the
    // test there rather than inside a conversion.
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
    // One key gives the copy something to show: the count of 1 read back from the wrapped value
    // below comes from this key.
    curve.AddKey(AnimationCurve::Keyframe(1.0f, 2.0f));
    ScriptingObjectPtr curveObject = ScriptValueConversions::CopyToScript<AnimationCurve>(nullptr, curveClass, curve);
    // The reference keeps the new object alive. The raw pointer beside it does not count as an
    // owner, so later allocations could otherwise let the object be collected.
    ScriptRuntime::Ref<ScriptRuntime::Object> keepCurve(curveObject);
    ASSERT_NE(nullptr, ScriptValueConversions::GetWrappedValue<AnimationCurve>(curveObject));
    EXPECT_EQ(1, ScriptValueConversions::GetWrappedValue<AnimationCurve>(curveObject)->GetKeyCount());

    Gradient stepped;
    // The fixed mode sets this gradient apart from a default one, so the equality below can hold
    // if the mode really travelled to the script object and back.
    stepped.m_Mode = kGradientModeFixed;
    ScriptRuntime::Ref<ScriptRuntime::Object> keepGradient(ScriptValueConversions::CopyToScript<Gradient>(nullptr, gradientClass, stepped));
    Gradient copy;
    ScriptValueConversions::CopyFromScript<Gradient>(keepGradient.Get(), gradientClass, copy);
    EXPECT_EQ(stepped, copy);

    RectOffset offset;
    ScriptValueConversions::CopyFromScript<RectOffset>(nullptr, offsetClass, offset);
    EXPECT_EQ(RectOffset(), offset);  // a new offset is all zero
    // Four different numbers make a swapped or dropped field visible, which equal numbers would
    // hide.
    ScriptRuntime::Ref<ScriptRuntime::Object> keepOffset(ScriptValueConversions::CopyToScript<RectOffset>(nullptr, offsetClass, RectOffset{1, 2, 3, 4}));
    EXPECT_EQ((RectOffset{1, 2, 3, 4}), *ScriptValueConversions::GetWrappedValue<RectOffset>(keepOffset.Get()));

    // Arrays: a null element reads as the default value and is created when written.
    ScriptingArrayPtr array = Scripting::NewArray(offsetClass, Scripting::GetClassArrayElementSize(offsetClass), 2);
    ScriptRuntime::Ref<ScriptRuntime::Object> keepArray(array);
    // Slot 0 now shares the object that keepOffset holds, and slot 1 stays null. The array
    // therefore covers both the filled and the null case in one pass.
    Scripting::SetArrayElementPointer(array, 0, keepOffset.Get());
    std::vector<RectOffset> values;
    ScriptValueConversions::ArrayFromScript(array, values);
    ASSERT_EQ(2u, values.size());
    // The 4 is the last field of the RectOffset{1, 2, 3, 4} stored in slot 0.
    EXPECT_EQ(4, values[0].m_Bottom);
    EXPECT_EQ(RectOffset(), values[1]);
    values[1].m_Top = 9;
    // The values fit the array's length of 2, so the same array comes back and is written in
    // place. Slot 1, null until now, receives a new object whose m_Top is 9.
    EXPECT_EQ(array, ScriptValueConversions::ArrayToScript(array, offsetClass, values));
    ASSERT_NE(nullptr, Scripting::GetArrayElementPointer(array, 1));
    EXPECT_EQ(9, ScriptValueConversions::GetWrappedValue<RectOffset>(Scripting::GetArrayElementPointer(array, 1))->m_Top);

    // The dying objects free their values.
    keepCurve = nullptr;
    // The offset object is reachable both through keepOffset and through slot 0 of the array, so
    // both references have to go before the collection can free it.
    keepGradient = nullptr;
    keepOffset = nullptr;
    keepArray = nullptr;
    ScriptRuntime::CollectGarbage();
}
TEST_F(CoreValueBindingsTest, GradientsCompareByAddressThenByValue)
{
    ScriptingClassPtr gradientClass = CoreClass("Gradient");
    ASSERT_NE(nullptr, gradientClass);
    // The call takes the script object first and a bare native address second, not two script
    // objects. That is why the arguments below are cast to integers.
    auto* equals = ScriptRuntime::FindInternalCall<bool(ScriptingObjectPtr, intptr_t)>("NuvroEngine.Gradient::Internal_Equals");
    ASSERT_NE(nullptr, equals);
    ScriptRuntime::Ref<ScriptRuntime::Object> first(ScriptValueConversions::CopyToScript<Gradient>(nullptr, gradientClass, Gradient()));
    ScriptRuntime::Ref<ScriptRuntime::Object> second(ScriptValueConversions::CopyToScript<Gradient>(nullptr, gradientClass, Gradient()));
    Gradient* firstValue = ScriptValueConversions::GetWrappedValue<Gradient>(first.Get());
    Gradient* secondValue = ScriptValueConversions::GetWrappedValue<Gradient>(second.Get());
    // The two values must live at different addresses, or the second comparison below would
    // succeed by address and never reach the comparison by value.
    ASSERT_NE(firstValue, secondValue);

    EXPECT_TRUE(equals(first.Get(), reinterpret_cast<intptr_t>(firstValue)));
    EXPECT_TRUE(equals(first.Get(), reinterpret_cast<intptr_t>(secondValue)));
    // A zero address answers false and raises nothing, unlike a null first argument, which raises
    // below.
    EXPECT_FALSE(equals(first.Get(), 0));
    // The mode is changed straight in the native record, so the next call has to read the current
    // contents and find the two gradients different.
    secondValue->m_Mode = kGradientModeFixed;
    EXPECT_FALSE(equals(first.Get(), reinterpret_cast<intptr_t>(secondValue)));

    bool raised = false;
    try
    {
        equals(nullptr, reinterpret_cast<intptr_t>(firstValue));
    }
    catch (const ScriptRuntime::ScriptException& exception)
    {
        // The flag is checked after the handler. Without it the test would also pass if the call
        // returned normally and the handler never ran.
        raised = true;
        const auto* thrown = static_cast<const System::ArgumentException*>(exception.GetException());
        EXPECT_EQ("_nuvro_self", thrown->m_ParamName->ToUtf8());
    }
    EXPECT_TRUE(raised);
}
// The script curve over the engine's curve calls.
using ScriptCurve = NuvroEngine::AnimationCurve;
using ScriptKey = NuvroEngine::Keyframe;
// Adds nothing to the script curve. It exists to have a different runtime class, which the object
// form of Equals must tell apart from the base class.
class DerivedScriptCurve : public ScriptCurve
{
};

// Builds a script curve through its key array constructor. The keys go in exactly as listed, so
// sorting and filtering are left to the constructor under test.
ScriptRuntime::Ref<ScriptCurve> CurveOfKeys(std::initializer_list<ScriptKey> keys)
{
    // Held by a reference because making the curve allocates again while the array is still
    // needed.
    ScriptRuntime::Ref<ScriptRuntime::Array<ScriptKey>> array = ScriptRuntime::NewArray<ScriptKey>(int32_t(keys.size()));
    int32_t i = 0;
    for (const ScriptKey& key : keys)
        (*array)[i++] = key;
    return ScriptRuntime::New<ScriptCurve>(array.Get());
}

// The class and message of the exception the call raised; "" when it raised none.
template<typename F>
std::string CurveErrorOf(F call)
{
    // Runs the call and turns a script exception into text such as
    // "System.IndexOutOfRangeException: GetKey". C++ exceptions of other types pass through to the
    // test framework.
    try
    {
        call();
    }
    catch (ScriptRuntime::ScriptException& exception)
    {
        const auto* thrown = static_cast<const System::Exception*>(exception.GetException());
        // An exception without a message still yields its class name followed by a colon and a
        // space, so callers can match on that prefix.
        return ScriptRuntime::GetObjectClass(thrown)->FullName() + ": " + (thrown->m_Message.Get() != nullptr ? thrown->m_Message->ToUtf8() : "");
    }
    return "";
}

TEST_F(CoreValueBindingsTest, ScriptCurvesKeepFiniteKeysSortedAndReadThemBack)
{
    // A key made from a time and a value alone has zero tangents, zero weights and weighted mode
    // 0.
    const ScriptKey made = ScriptKey::New(1, 2);
    EXPECT_EQ(1.0f, made.time());
    EXPECT_EQ(0.0f, made.m_InTangent);
    EXPECT_EQ(0.0f, made.m_OutTangent);
    EXPECT_EQ(0, made.m_WeightedMode);
    EXPECT_EQ(0.0f, made.m_InWeight);
    EXPECT_EQ(0.0f, made.m_OutWeight);

    // Times 3, 1, 2 go in and must come out as 1, 2, 3, so index i holds time i + 1.
    ScriptRuntime::Ref<ScriptCurve> sorted = CurveOfKeys({ScriptKey::New(3, 30), ScriptKey::New(1, 10), ScriptKey::New(2, 20)});
    ASSERT_EQ(3, sorted->length());
    for (int32_t i = 0; i < 3; ++i)
        EXPECT_EQ(float(i + 1), sorted->get_Item(i).time());

    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float infinity = std::numeric_limits<float>::infinity();
    // Six keys go in. Those with a NaN or infinite time or value are dropped, four in all, and the
    // two finite ones come back sorted as times 1 and 2.
    ScriptRuntime::Ref<ScriptCurve> finite = CurveOfKeys(
        {ScriptKey::New(2, 20), ScriptKey::New(nan, 0), ScriptKey::New(1, 10), ScriptKey::New(4, infinity), ScriptKey::New(-infinity, 1), ScriptKey::New(5, nan)});
    ASSERT_EQ(2, finite->length());
    EXPECT_EQ(1.0f, finite->GetKey(0).time());
    EXPECT_EQ(2.0f, finite->GetKey(1).time());

    // With two keys the valid indices are 0 and 1, so -1 and 2 are the nearest wrong ones on
    // either side.
    EXPECT_EQ("System.IndexOutOfRangeException: GetKey", CurveErrorOf([&] { finite->GetKey(-1); }));
    EXPECT_EQ("System.IndexOutOfRangeException: GetKey", CurveErrorOf([&] { finite->GetKey(2); }));
}

TEST_F(CoreValueBindingsTest, ScriptCurvesEvaluateAndCompareByKeys)
{
    ScriptRuntime::Ref<ScriptCurve> empty = ScriptRuntime::New<ScriptCurve>();
    ScriptRuntime::Ref<ScriptCurve> single = CurveOfKeys({ScriptKey::New(1, 7)});
    // The times lie before, at and after the single key. A curve of one key is constant at that
    // key's value, and a curve without keys is 0 everywhere tried.
    for (float time : {-10.0f, 0.0f, 1.0f, 50.0f})
    {
        EXPECT_EQ(0.0f, empty->Evaluate(time)) << time;
        EXPECT_EQ(7.0f, single->Evaluate(time)) << time;
    }
    // Just the two end keys are checked, where the curve must pass exactly through the key values.
    ScriptRuntime::Ref<ScriptCurve> ramp = CurveOfKeys({ScriptKey::New(0, 0), ScriptKey::New(2, 4)});
    EXPECT_EQ(0.0f, ramp->Evaluate(0));
    EXPECT_EQ(4.0f, ramp->Evaluate(2));

    ScriptRuntime::Ref<ScriptCurve> same = CurveOfKeys({ScriptKey::New(1, 7)});
    EXPECT_TRUE(single->Equals(same.Get()));
    // The cast selects the overload that takes any script object, which has its own class check.
    // The line above selects the one that takes a curve.
    EXPECT_TRUE(single->Equals(static_cast<ScriptRuntime::Object*>(same.Get())));
    EXPECT_FALSE(single->Equals(ramp.Get()));
    EXPECT_FALSE(single->Equals(static_cast<ScriptCurve*>(nullptr)));
    EXPECT_FALSE(single->Equals(static_cast<ScriptRuntime::Object*>(ScriptRuntime::New<ScriptRuntime::Object>().Get())));

    // Two keyless curves are equal as curves, but an object of a subclass is not equal.
    ScriptRuntime::Ref<ScriptCurve> derived = ScriptRuntime::New<DerivedScriptCurve>();
    EXPECT_TRUE(empty->Equals(derived.Get()));
    EXPECT_FALSE(empty->Equals(static_cast<ScriptRuntime::Object*>(derived.Get())));
}

TEST_F(CoreValueBindingsTest, ADisposedScriptCurveIsRefusedByName)
{
    ScriptRuntime::Ref<ScriptCurve> curve = CurveOfKeys({ScriptKey::New(1, 7)});
    // The native address is set aside and zeroed to imitate a disposed curve. It is put back at
    // the end so the dying object can still free its value.
    const intptr_t native = curve->m_Ptr;
    curve->m_Ptr = 0;
    const std::string refused = "System.ArgumentNullException: ";
    // A find result of 0 means the text begins with this prefix. The message after it is left
    // open.
    EXPECT_EQ(0u, CurveErrorOf([&] { curve->Evaluate(1); }).find(refused));
    EXPECT_EQ(0u, CurveErrorOf([&] { curve->length(); }).find(refused));
    EXPECT_EQ(0u, CurveErrorOf([&] { curve->GetKey(0); }).find(refused));
    bool named = false;
    try
    {
        curve->Evaluate(1);
    }
    catch (ScriptRuntime::ScriptException& exception)
    {
        const auto* thrown = static_cast<const System::ArgumentException*>(exception.GetException());
        named = thrown->m_ParamName.Get() != nullptr && thrown->m_ParamName->ToUtf8() == "_nuvro_self";
    }
    EXPECT_TRUE(named);
    curve->m_Ptr = native;
}
} // namespace

// The unnamed namespace is closed around this line so that the class is registered at global
// scope. Its name is still found here, because members of an unnamed namespace are visible in the
// enclosing scope.
NUVRO_SCRIPT_CLASS(DerivedScriptCurve, NuvroEngine::AnimationCurve, "NuvroEngine.CoreModule.Tests.dll", "Tests", "DerivedScriptCurve") {}

namespace
{
TEST_F(CoreValueBindingsTest, ScriptGradientsAreEqualByValueButNotToNullOrAnotherType)
{
    ScriptRuntime::Ref<NuvroEngine::Gradient> first = ScriptRuntime::New<NuvroEngine::Gradient>();
    ScriptRuntime::Ref<NuvroEngine::Gradient> second = ScriptRuntime::New<NuvroEngine::Gradient>();
    ASSERT_NE(0, first->m_Ptr);
    // Separate native records make the equality that follows a comparison of contents rather than
    // of addresses.
    ASSERT_NE(first->m_Ptr, second->m_Ptr);
    EXPECT_TRUE(first->Equals(second.Get())) << "both hold the engine's default gradient";
    EXPECT_TRUE(first->Equals(static_cast<ScriptRuntime::Object*>(second.Get())));
    EXPECT_TRUE(first->Equals(first.Get()));
    EXPECT_FALSE(first->Equals(static_cast<NuvroEngine::Gradient*>(nullptr)));
    // A string is a live object of an unrelated class, so this covers the class check rather than
    // the null check.
    EXPECT_FALSE(first->Equals(static_cast<ScriptRuntime::Object*>(System::String::New("gradient").Get())));
    ScriptValueConversions::GetWrappedValue<Gradient>(second.Get())->m_Mode = 1;
    EXPECT_FALSE(first->Equals(second.Get())) << "a changed record differs";
}
} // namespace
