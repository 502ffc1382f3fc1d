/*
 * Checks how C++ enums registered as script enums appear in the metadata and how their boxed
 * values turn into text. The enums differ in width, sign and naming, and the registration blocks
 * give their values names. The tests then look at the resulting fields, at ToString called
 * directly, and at ToString called through Invoke.
 */
#include <cstring>
#include <limits>

#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "Platform/ScriptRuntime/ScriptRuntimeTestClasses.h"

using namespace ScriptRuntime;

namespace TestScripts
{
enum class Mood : int32_t
{
    Calm = 0,
    Angry = 2,
    Cross = 2,  // a second name of the same value
    Sulking = -5,
};

// Unsigned and one byte wide: 200 must read as "200", where a signed reading would give -56.
enum class Shade : uint8_t
{
    Dark = 1,
};

// Covers the top of the unsigned 64-bit range, which would print as -1 if it passed through a
// signed type.
enum class Distance : uint64_t
{
    Near = 1,
};

// Has no names at all, so its values must always read as numbers.
enum class Tally : int16_t
{
};
}

NUVRO_SCRIPT_STRUCT(TestScripts::Mood, "Tests.dll", "Tests", "Mood")
{
    using TestScripts::Mood;
    // The order counts: Angry and Cross are both 2, and the boxed value reads as the name
    // registered first.
    c.EnumValue("Calm", Mood::Calm);
    c.EnumValue("Angry", Mood::Angry);
    c.EnumValue("Cross", Mood::Cross);
    c.EnumValue("Sulking", Mood::Sulking);
}
NUVRO_SCRIPT_STRUCT(TestScripts::Shade, "Tests.dll", "Tests", "Shade") { c.EnumValue("Dark", TestScripts::Shade::Dark); }
NUVRO_SCRIPT_STRUCT(TestScripts::Distance, "Tests.dll", "Tests", "Distance") { c.EnumValue("Near", TestScripts::Distance::Near); }
NUVRO_SCRIPT_STRUCT(TestScripts::Tally, "Tests.dll", "Tests", "Tally") {}

using TestScripts::Distance;
using TestScripts::Mood;
using TestScripts::Shade;
using TestScripts::Tally;

TEST_F(ScriptRuntimeTest, EnumValuesAreLiteralStaticFieldsOfTheirEnum)
{
    Class* mood = ClassOf<Mood>();
    const Field* angry = FindField(mood, "Angry");
    ASSERT_NE(nullptr, angry);
    EXPECT_EQ(0x8056u, angry->flags);  // public, static, literal, with a default
    EXPECT_EQ(mood, angry->type.klass);
    int32_t value = 0;
    // A literal's value is read from its static storage, copied as the enum's underlying int32_t.
    std::memcpy(&value, angry->staticAddress, sizeof(value));
    EXPECT_EQ(2, value);
    EXPECT_EQ(4u, mood->valueSize);  // the named values take no room in a value
    const Field* first = FindField(mood, "value__");
    ASSERT_NE(nullptr, first);
    // value__ is the instance field that holds the number, so unlike the names it must not be
    // static.
    EXPECT_EQ(0u, first->flags & kFieldStatic);
}

TEST_F(ScriptRuntimeTest, ABoxedEnumValueReadsAsItsNameOrElseItsNumber)
{
    struct Case
    {
        const char* what;
        Ref<System::Enum> boxed;
        const char* text;
    };
    const Case cases[] = {
        {"zero named", System::Enum::Of(Mood::Calm), "Calm"},
        {"two names: the first registered", System::Enum::Of(Mood::Cross), "Angry"},
        {"negative named", System::Enum::Of(Mood::Sulking), "Sulking"},
        {"no name", System::Enum::Of(static_cast<Mood>(7)), "7"},
        {"no name, negative", System::Enum::Of(static_cast<Mood>(-3)), "-3"},
        {"byte above 127", System::Enum::Of(static_cast<Shade>(200)), "200"},
        {"byte named", System::Enum::Of(Shade::Dark), "Dark"},
        {"unsigned 64 bits", System::Enum::Of(static_cast<Distance>(std::numeric_limits<uint64_t>::max())), "18446744073709551615"},
        {"enum without names", System::Enum::Of(static_cast<Tally>(-1)), "-1"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.text, c.boxed->ToString()->ToUtf8()) << c.what;
}

TEST_F(ScriptRuntimeTest, TheEnumsToStringIsCalledThroughTheBaseMethodRecord)
{
    // The method record comes from System.Enum while the object is a boxed Mood, so the call must
    // still find Mood's names.
    const Method* toString = FindMethod(FindCorlibClass("System", "Enum"), "ToString", 0);
    ASSERT_NE(nullptr, toString);
    EXPECT_NE(0u, toString->flags & kMethodVirtual);
    Ref<System::Enum> boxed = System::Enum::Of(Mood::Sulking);
    Object* exception = nullptr;
    Ref<Object> text(Invoke(toString, boxed.Get(), nullptr, &exception));
    EXPECT_EQ(nullptr, exception);
    // An assertion, not an expectation: the cast below is valid only for a String, so the test has
    // to stop here otherwise.
    ASSERT_EQ(ClassOf<System::String>(), GetObjectClass(text.Get()));
    EXPECT_EQ("Sulking", static_cast<System::String*>(text.Get())->ToUtf8());
}
