// The native side of JsonUtility: script objects to text and back, and the argument
// exceptions that texts which do not parse, or do not hold an object, give.

#include <gtest/gtest.h>

#include <string>

#include "Modules/JSONSerialize/JsonUtility.h"
#include "Modules/JSONSerialize/ScriptJsonTransfer.h"
#include "Platform/ScriptRuntime/InternalCalls.h"
#include "Platform/ScriptRuntime/ScriptCorlib.h"
#include "Platform/ScriptRuntime/ScriptExceptionTestSupport.h"
#include "Platform/ScriptRuntime/ScriptMetadata.h"
#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "Runtime/Nova/NovaTestSupport.h"
#include "Runtime/Nova/ScriptFieldSerialization.h"
#include "Runtime/Nova/ScriptTransferHandlers.h"
#include "Runtime/Nova/ScriptTransferTestSupport.h"
#include "Runtime/Scripting/Scripting.h"

namespace JsonUtilityTestClasses
{
// Two integers with different origins: the constructor sets m_Value and leaves x alone, so a test
// can tell a value that came from the text from one that the constructor or an earlier write left
// behind.
class UtilitySettings : public ScriptRuntime::Object
{
public:
    void ctor() { m_Value = 7; }
    int32_t x;
    int32_t m_Value;
};
} // namespace JsonUtilityTestClasses

NUVRO_SCRIPT_CLASS(JsonUtilityTestClasses::UtilitySettings, ScriptRuntime::Object, NovaTestClasses::kGameImage, "Game", "UtilitySettings")
{
    c.Flags(ScriptRuntime::kClassSerializable);
    c.Method("ctor", &JsonUtilityTestClasses::UtilitySettings::ctor);
    c.Field("x", &JsonUtilityTestClasses::UtilitySettings::x);
    c.Field("m_Value", &JsonUtilityTestClasses::UtilitySettings::m_Value);
}

namespace
{
using JsonUtilityTestClasses::UtilitySettings;

class JsonUtilityTest : public ScriptTransferTest
{
protected:
    // The base fixture comes up first, then the JSON handlers, then the internal calls, which two
    // of the tests look up by name and so need registered before their bodies run.
    void SetUp() override
    {
        ScriptTransferTest::SetUp();
        RegisterJsonTransferHandlers();
        RegisterJsonUtilityInternalCalls();
    }
    // The cast holds for exceptions that derive from System::Exception. A null exception becomes
    // "(none)", so a missing error shows as a readable mismatch and not as a crash in the helper.
    static std::string Message(ScriptingExceptionPtr exception)
    {
        return exception != nullptr ? static_cast<System::Exception*>(exception)->m_Message->ToUtf8() : std::string("(none)");
    }
};

TEST_F(JsonUtilityTest, ToJsonInBothLayouts)
{
    auto settings = ScriptRuntime::New<UtilitySettings>();
    settings->x = 1;
    EXPECT_STREQ("{\"x\":1,\"m_Value\":7}", JsonUtility::ToJson(settings.Get(), false).c_str());
    EXPECT_STREQ("{\n    \"x\": 1,\n    \"m_Value\": 7\n}", JsonUtility::ToJson(settings.Get(), true).c_str());
    // Null is where the two entries differ: the native function answers an empty text, while the
    // internal call looked up next raises an ArgumentNullException.
    EXPECT_STREQ("", JsonUtility::ToJson(nullptr, false).c_str());
    auto toJson = ScriptRuntime::FindInternalCall<ScriptingStringPtr(ScriptingObjectPtr, bool)>("NuvroEngine.JsonUtility::ToJsonInternal");
    ASSERT_NE(nullptr, toJson);
    EXPECT_EQ("System.ArgumentNullException", ScriptRuntime::ScriptExceptionRaisedBy([&] { toJson(nullptr, false); }));
    std::string parameter;
    try
    {
        toJson(nullptr, true);
    }
    catch (const ScriptRuntime::ScriptException& exception)
    {
        parameter = static_cast<System::ArgumentException*>(exception.GetException())->m_ParamName->ToUtf8();
    }
    EXPECT_EQ("obj", parameter);
}

TEST_F(JsonUtilityTest, FromJsonFillsANewObjectOrTheExistingOne)
{
    ScriptingExceptionPtr exception = nullptr;
    // An empty object names no field, so what the new object holds afterwards is what its
    // constructor put there: m_Value is 7.
    ScriptRuntime::Ref<UtilitySettings> made(static_cast<UtilitySettings*>(
        JsonUtility::FromJson(core::string("{}"), nullptr, ScriptRuntime::ClassOf<UtilitySettings>(), &exception)));
    EXPECT_EQ(nullptr, exception);
    ASSERT_NE(nullptr, made.Get());
    EXPECT_EQ(7, made->m_Value);  // the constructor's values
    // Moves m_Value off the constructor's 7. If filling the existing object ran the constructor
    // again or reset fields the text does not name, the 3 expected below would be lost.
    made->m_Value = 3;
    const core::string text("{\"x\":5}");
    EXPECT_EQ(made.Get(), JsonUtility::FromJson(text, made.Get(), nullptr, &exception));
    EXPECT_EQ(5, made->x);
    EXPECT_EQ(3, made->m_Value);
    EXPECT_STREQ("{\"x\":5}", text.c_str());  // the caller's text is not parsed in place
}

TEST_F(JsonUtilityTest, TextsThatDoNotParseOrHoldNoObjectRaiseArgumentExceptions)
{
    struct Case
    {
        const char* text;
        const char* message;
    };
    const Case cases[] = {
        {"", "JSON parse error: The document is empty."},
        {"{} x", "JSON parse error: The document root must not follow by other values."},
        {"{\"a\":tru}", "JSON parse error: Invalid value."},
        {"{1:2}", "JSON parse error: Missing a name for object member."},
        {"{\"a\" 1}", "JSON parse error: Missing a colon after a name of object member."},
        {"{\"a\":1 \"b\":2}", "JSON parse error: Missing a comma or '}' after an object member."},
        {"{\"a\":[1 2]}", "JSON parse error: Missing a comma or ']' after an array element."},
        {"{\"a\":\"\\u12G4\"}", "JSON parse error: Incorrect hex digit after \\u escape in string."},
        {"{\"a\":\"\\uD800\\u0041\"}", "JSON parse error: The surrogate pair in string is invalid."},
        {"{\"a\":\"\\q\"}", "JSON parse error: Invalid escape character in string."},
        {"{\"a\":\"abc", "JSON parse error: Missing a closing quotation mark in string."},
        {"{\"a\":1e400}", "JSON parse error: Number too big to be stored in double."},
        {"{\"a\":1.}", "JSON parse error: Miss fraction part in number."},
        {"{\"a\":1e}", "JSON parse error: Miss exponent in number."},
        {"[1,2]", "JSON must represent an object type."},
        {"\"text\"", "JSON must represent an object type."},
        {"null", "JSON must represent an object type."},
    };
    for (const Case& c : cases)
    {
        auto target = ScriptRuntime::New<UtilitySettings>();
        // A mark that a failed call must leave alone: x has to be 9 still after each text.
        target->x = 9;
        ScriptingExceptionPtr exception = nullptr;
        EXPECT_EQ(nullptr, JsonUtility::FromJson(core::string(c.text), target.Get(), nullptr, &exception)) << c.text;
        ASSERT_NE(nullptr, exception) << c.text;
        EXPECT_EQ("System.ArgumentException", ScriptRuntime::GetObjectClass(exception)->FullName()) << c.text;
        EXPECT_EQ(c.message, Message(exception)) << c.text;
        EXPECT_EQ(9, target->x) << c.text;
        // Cleared so that the message checked next comes from the second call, which has no object
        // and is given the class instead.
        exception = nullptr;
        EXPECT_EQ(nullptr, JsonUtility::FromJson(core::string(c.text), nullptr, ScriptRuntime::ClassOf<UtilitySettings>(), &exception)) << c.text;
        EXPECT_EQ(c.message, Message(exception)) << c.text;
    }
    // Codes 16 and 17 have no row in the table. 17 is the last with a text of its own, so 18 tests
    // the step to the fallback.
    EXPECT_STREQ("Terminate parsing due to Handler error.", JsonUtility::ParseErrorText(16));
    EXPECT_STREQ("Unspecific syntax error.", JsonUtility::ParseErrorText(17));
    EXPECT_STREQ("Unknown error.", JsonUtility::ParseErrorText(18));

    auto fromJson = ScriptRuntime::FindInternalCall<ScriptingObjectPtr(ScriptingStringPtr, ScriptingObjectPtr, ScriptingSystemTypeObjectPtr)>(
        "NuvroEngine.JsonUtility::FromJsonInternal");
    ASSERT_NE(nullptr, fromJson);
    // The root is an array, so the text parses and is then refused; the internal call raises the
    // exception itself, where FromJson hands it back through its last parameter.
    ScriptRuntime::Ref<System::String> text = System::String::New("[1]");
    EXPECT_EQ("System.ArgumentException", ScriptRuntime::ScriptExceptionRaisedBy([&] {
                  fromJson(text.Get(), nullptr, Scripting::GetClassTypeObject(ScriptRuntime::ClassOf<UtilitySettings>()));
              }));
}
} // namespace
