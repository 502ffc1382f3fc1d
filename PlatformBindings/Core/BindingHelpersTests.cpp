// The shared helpers of the bindings: gradient colours as the line setters read and
// write them, a line's end width, arrays of objects by instance ID, and float
// comparison by units in the last place.

#include "PlatformBindings/Core/BindingHelpers.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Scripting/ScriptHostTestFixture.h"
#include "Runtime/Scripting/Scripting.h"

namespace
{
// One colour key and one alpha key, both in slot 0, which is one short of what evaluation needs.
Gradient OneKeyEach(ColorRGBAf color)
{
    Gradient gradient;
    gradient.m_Keys[0] = color;
    gradient.m_NumColorKeys = 1;
    gradient.m_NumAlphaKeys = 1;
    return gradient;
}

bool Same(ColorRGBA32 a, ColorRGBA32 b)
{
    return a.r == b.r && a.g == b.g && a.b == b.b && a.a == b.a;
}

TEST(BindingHelpers, GradientsEvaluateToBytesInTheirMode)
{
    // None of the channels is 1, so an evaluation that used the lone key would not come out white
    // and opaque.
    const Gradient single = OneKeyEach(ColorRGBAf(0.2f, 0.4f, 0.6f, 0.1f));
    for (float t : {0.0f, 0.5f, 1.0f})
        EXPECT_TRUE(Same(ColorRGBA32(255, 255, 255, 255), EvaluateGradientColor32(single, t))) << "one key of a kind is white opaque, t " << t;

    // Only slot 1 is set. The cases rest on a new gradient having two colour and two alpha keys,
    // at times 0 and 1, with white in slot 0.
    Gradient whiteToBlack;
    whiteToBlack.m_Keys[1] = ColorRGBAf(0.0f, 0.0f, 0.0f, 1.0f);
    struct Case
    {
        int32_t mode;
        float t;
        ColorRGBA32 expected;
    };
    // Halfway in blend mode each colour channel is 0.5, and 0.5 * 255 + 0.5 gives 128. The times
    // -3 and 7 must behave like 0 and 1, and fixed mode must jump to the second key as soon as t
    // leaves 0.
    const Case cases[] = {
        {kGradientModeBlend, 0.5f, ColorRGBA32(128, 128, 128, 255)},
        {kGradientModeBlend, 0.0f, ColorRGBA32(255, 255, 255, 255)},
        {kGradientModeBlend, 1.0f, ColorRGBA32(0, 0, 0, 255)},
        {kGradientModeBlend, -3.0f, ColorRGBA32(255, 255, 255, 255)},
        {kGradientModeBlend, 7.0f, ColorRGBA32(0, 0, 0, 255)},
        {kGradientModeFixed, 0.0f, ColorRGBA32(255, 255, 255, 255)},
        {kGradientModeFixed, 0.5f, ColorRGBA32(0, 0, 0, 255)},
    };
    for (const Case& c : cases)
    {
        whiteToBlack.m_Mode = c.mode;
        const ColorRGBA32 got = EvaluateGradientColor32(whiteToBlack, c.t);
        EXPECT_TRUE(Same(c.expected, got)) << "mode " << c.mode << " t " << c.t << ": " << int(got.r) << " " << int(got.a);
    }

    Gradient bright;
    // 2 packs to 255, -1 to 0 and 0.5 to 128. Both keys are equal, so the blend position has no
    // influence on the result.
    bright.m_Keys[0] = ColorRGBAf(2.0f, -1.0f, 0.5f, 1.0f);
    bright.m_Keys[1] = bright.m_Keys[0];
    EXPECT_TRUE(Same(ColorRGBA32(255, 0, 128, 255), EvaluateGradientColor32(bright, 0.3f))) << "channels are clamped before packing";
}

TEST(BindingHelpers, SettingTheEndColourAddsAKeyAtOneWhenThereIsOnlyOne)
{
    Gradient gradient = OneKeyEach(ColorRGBAf(1.0f, 0.0f, 0.0f, 1.0f));
    // Alpha 51 is chosen because 51 / 255 is 0.2, which is checked below.
    SetGradientEndColor(gradient, ColorRGBA32(0, 0, 255, 51));
    ASSERT_EQ(2, gradient.m_NumColorKeys);
    ASSERT_EQ(2, gradient.m_NumAlphaKeys);
    EXPECT_EQ(65535, gradient.m_ColorTimes[1]);
    EXPECT_EQ(65535, gradient.m_AlphaTimes[1]);
    EXPECT_EQ(1.0f, gradient.m_Keys[1].b);
    EXPECT_FLOAT_EQ(0.2f, gradient.m_Keys[1].a);
    EXPECT_EQ(1.0f, gradient.m_Keys[0].r) << "the first key stays";

    // Three colour keys against the default two alpha keys: the colour has to go to slot 2, while
    // the alpha goes to slot 1.
    Gradient three;
    three.m_NumColorKeys = 3;
    three.m_ColorTimes[1] = 30000;
    three.m_ColorTimes[2] = 65535;
    SetGradientEndColor(three, ColorRGBA32(0, 255, 0, 255));
    EXPECT_EQ(3, three.m_NumColorKeys);
    EXPECT_EQ(1.0f, three.m_Keys[2].g) << "the last colour key takes the colour";
}

TEST(BindingHelpers, TheEndWidthTakesTheLastKeyOrAddsOneAtOne)
{
    LineParameters parameters;
    parameters.widthMultiplier = 2.0f;
    // With this key the curve holds exactly one, so the first call must add a key and the second
    // must overwrite it.
    parameters.widthCurve.AddKey(Keyframe(0.0f, 1.0f));
    // 3 / 2 = 1.5 is what the curve stores, because the multiplier is applied on top of it.
    SetEndWidth(parameters, 3.0f);
    ASSERT_EQ(2, parameters.widthCurve.GetKeyCount()) << "fewer than two keys: a key at 1 is added";
    EXPECT_EQ(1.0f, parameters.widthCurve.GetKey(1).time);
    EXPECT_EQ(1.5f, parameters.widthCurve.GetKey(1).value);
    EXPECT_EQ(1.0f, parameters.widthCurve.GetKey(0).value);
    // 5 / 2 = 2.5 replaces the 1.5, and the count stays at two.
    SetEndWidth(parameters, 5.0f);
    ASSERT_EQ(2, parameters.widthCurve.GetKeyCount());
    EXPECT_EQ(2.5f, parameters.widthCurve.GetKey(1).value) << "the last key takes the value";
}

TEST(BindingHelpers, FloatPairsCompareByUnitsInTheLastPlace)
{
    const float one = 1.0f;
    // The next float towards 2 is exactly one unit in the last place above 1, and the one after it
    // is two units above.
    const float next = std::nextafter(one, 2.0f);
    const float nextButOne = std::nextafter(next, 2.0f);
    struct Case
    {
        float a0, a1, b0, b1;
        int32_t ulps;
        bool equal;
    };
    // The first three rows sit on either side of the limit, and the first also pairs 0 with -0.
    // The fourth checks that negative floats are measured the same way. The fifth has opposite
    // signs, which no tolerance bridges, and in the last only the second component differs, so
    // both must be compared.
    const Case cases[] = {
        {one, 0.0f, next, -0.0f, 1, true},
        {one, 0.0f, nextButOne, 0.0f, 1, false},
        {one, 0.0f, nextButOne, 0.0f, 2, true},
        {-one, 5.0f, -next, 5.0f, 1, true},
        {std::numeric_limits<float>::denorm_min(), 0.0f, -std::numeric_limits<float>::denorm_min(), 0.0f, 100, false},
        {one, 2.0f, one, std::nextafter(2.0f, 3.0f), 0, false},
    };
    for (const Case& c : cases)
    {
        const float a[2] = {c.a0, c.a1};
        const float b[2] = {c.b0, c.b1};
        EXPECT_EQ(c.equal, CompareFloat2Ulps(a, b, c.ulps)) << c.a0 << " " << c.b0 << " ulps " << c.ulps;
    }
}

class BindingHelpersScriptTest : public ScriptHostTest
{
protected:
    void RegisterTestClasses() override
    {
        // The base fixture's classes are registered first and the game object classes are added to
        // them, since the test creates game objects.
        ScriptHostTest::RegisterTestClasses();
        RegisterGameObjectClasses();
    }
};

TEST_F(BindingHelpersScriptTest, ObjectArraysHoldNullForObjectsThatAreGone)
{
    // Arrays of System.Object can hold a wrapper of any class, so the test needs no script class
    // of its own.
    ScriptingClassPtr objectClass = ScriptRuntime::FindClass(ScriptRuntime::FindImage("corlib.dll"), "System", "Object");
    ASSERT_NE(nullptr, objectClass);
    GameObject* kept = NewObject<GameObject>();
    GameObject* gone = NewObject<GameObject>();
    dynamic_array<int32_t> ids(kMemTempAlloc);
    ids.push_back(kept->GetInstanceID());
    ids.push_back(gone->GetInstanceID());
    ids.push_back(0);
    // Destroyed after its ID was stored, so the list now holds a live object, a stale ID and 0, in
    // that order.
    Object::DestroyPersistentAware(gone);
    EXPECT_EQ(nullptr, DerefInstanceID(ids[1]));
    EXPECT_EQ(kept, DerefInstanceID(ids[0]));
    ScriptingArrayPtr array = ObjectListToScriptArray(ids, objectClass);
    // Keeps a reference to the new array while its elements are inspected.
    ScriptRuntime::Ref<ScriptRuntime::Object> held(array);
    ASSERT_EQ(3, Scripting::GetArrayLength(array));
    EXPECT_EQ(nullptr, Scripting::GetArrayElementPointer(array, 1));
    EXPECT_EQ(nullptr, Scripting::GetArrayElementPointer(array, 2));
    Object::DestroyPersistentAware(kept);

    ScriptingClassPtr stringClass = ScriptRuntime::FindClass(ScriptRuntime::FindImage("corlib.dll"), "System", "String");
    ScriptRuntime::Ref<ScriptRuntime::ArrayObject> strings(ScriptRuntime::AllocateArray(stringClass, 2));
    // Only slot 0 is filled; slot 1 keeps the null of a new array and must arrive as an empty
    // string.
    Scripting::SetArrayElementPointer(strings.Get(), 0, Scripting::NewString("a"));
    dynamic_array<core::string> converted(kMemTempAlloc);
    ScriptArrayToStringVector(strings.Get(), converted);
    ASSERT_EQ(2u, converted.size());
    EXPECT_STREQ("a", converted[0].c_str());
    EXPECT_STREQ("", converted[1].c_str()) << "a null element";
}
} // namespace
