// The script class JsonUtility: what it checks itself and what it hands the engine's two
// internal calls (stand-ins here record what reached them).

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Platform/ScriptRuntime/InternalCalls.h"
#include "Platform/ScriptRuntime/ScriptExceptionTestSupport.h"
#include "Platform/ScriptRuntime/ScriptMetadata.h"
#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "Platform/ScriptRuntime/ScriptRuntime.h"
#include "ScriptApi/CoreModule/EngineObjects.h"
#include "ScriptApi/JSONSerializeModule/JsonUtility.h"

namespace JsonUtilityScriptTests
{
// The smallest class that passes every check: not abstract and not an engine object.
class Settings : public ScriptRuntime::Object
{
public:
    int32_t x;
};

// Holds one entry for each call that got past JsonUtility's own checks, so an empty log means that
// nothing reached the native side.
std::vector<std::string> s_Calls;
ScriptRuntime::Object* ToJsonStandIn(ScriptRuntime::Object*, bool pretty)
{
    s_Calls.push_back(pretty ? "to pretty" : "to compact");
    // The function has to return a raw pointer, so the new string is detached from its temporary
    // reference first.
    return System::String::New("{}").DetachFloating();
}
ScriptRuntime::Object* FromJsonStandIn(ScriptRuntime::Object* json, ScriptRuntime::Object* target, ScriptRuntime::Object* type)
{
    // The entry names the text, then " into" if a target came and " new" if a type came.
    // Overwriting passes both, hence "into new"; creating passes the type alone.
    s_Calls.push_back("from " + static_cast<System::String*>(json)->ToUtf8() + (target != nullptr ? " into" : "") + (type != nullptr ? " new" : ""));
    // An overwrite returns its target, as the same object. Otherwise the result is a Settings
    // whatever type was asked for, so a test that uses the result has to ask for Settings.
    return target != nullptr ? target : ScriptRuntime::New<Settings>().DetachFloating();
}
} // namespace JsonUtilityScriptTests

NUVRO_SCRIPT_CLASS(JsonUtilityScriptTests::Settings, ScriptRuntime::Object, "Tests.dll", "Tests", "JsonSettings")
{
    c.Field("x", &JsonUtilityScriptTests::Settings::x);
}

namespace
{
using namespace JsonUtilityScriptTests;
using NuvroEngine::JsonUtility;
using ScriptRuntime::Ref;

// The engine's binding of a data object made by new: nothing to bind here.
void BindNewScriptableObjectStandIn(ScriptRuntime::Object*) {}

class JsonUtilityScriptTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ScriptRuntime::InitializeDomain("Json Utility Script Tests");
        ScriptRuntime::AddInternalCall("NuvroEngine.JsonUtility::ToJsonInternal", &ToJsonStandIn);
        ScriptRuntime::AddInternalCall("NuvroEngine.JsonUtility::FromJsonInternal", &FromJsonStandIn);
        // Needed by the tests that make a ScriptableObject with New, which leads to this call.
        ScriptRuntime::AddInternalCall("NuvroEngine.ScriptableObject::CreateScriptableObject", &BindNewScriptableObjectStandIn);
        s_Calls.clear();
    }
    void TearDown() override { ScriptRuntime::Shutdown(); }
    // FromJson takes a type object, not a class, so the class is wrapped here as the template
    // overload does it.
    static Ref<System::Type> TypeOf(ScriptRuntime::Class* klass) { return Ref<System::Type>(static_cast<System::Type*>(ScriptRuntime::GetTypeObject(klass))); }
};

TEST_F(JsonUtilityScriptTest, NullsAndEmptyTextsNeverReachTheEngine)
{
    EXPECT_EQ("", JsonUtility::ToJson(nullptr)->ToUtf8());
    EXPECT_EQ(nullptr, JsonUtility::FromJson(nullptr, TypeOf(ScriptRuntime::ClassOf<Settings>())).Get());
    EXPECT_EQ(nullptr, JsonUtility::FromJson(System::String::New(""), TypeOf(ScriptRuntime::ClassOf<Settings>())).Get());
    // The target is null as well, yet nothing is raised: the empty text returns before the target
    // is checked.
    JsonUtility::FromJsonOverwrite(System::String::New(""), nullptr);
    EXPECT_TRUE(s_Calls.empty());
}

TEST_F(JsonUtilityScriptTest, CallsPassTheirArgumentsOn)
{
    auto settings = ScriptRuntime::New<Settings>();
    // The short overload passes false on, which the log shows as "to compact".
    JsonUtility::ToJson(settings);
    JsonUtility::ToJson(settings, true);
    // The template overload derives the type object from Settings and casts the result back.
    Ref<Settings> made = JsonUtility::FromJson<Settings>(System::String::New("{\"x\":1}"));
    EXPECT_NE(nullptr, made.Get());
    JsonUtility::FromJsonOverwrite(System::String::New("{}"), settings);
    EXPECT_EQ((std::vector<std::string>{"to compact", "to pretty", "from {\"x\":1} new", "from {} into new"}), s_Calls);
}

TEST_F(JsonUtilityScriptTest, MissingTargetsAndEngineObjectsAreRefused)
{
    // The text must not be empty, or each read would return before the checks tested here.
    const Ref<System::String> text = System::String::New("{}");
    EXPECT_EQ("System.ArgumentNullException", ScriptRuntime::ScriptExceptionRaisedBy([&] { JsonUtility::FromJson(text, nullptr); }));
    EXPECT_EQ("System.ArgumentNullException", ScriptRuntime::ScriptExceptionRaisedBy([&] { JsonUtility::FromJsonOverwrite(text, nullptr); }));
    // A scriptable object is refused as a type to create, while the same class is accepted below
    // as a target to overwrite.
    EXPECT_EQ("System.ArgumentException",
              ScriptRuntime::ScriptExceptionRaisedBy([&] { JsonUtility::FromJson(text, TypeOf(ScriptRuntime::ClassOf<NuvroEngine::ScriptableObject>())); }));
    EXPECT_EQ("System.ArgumentException",
              ScriptRuntime::ScriptExceptionRaisedBy([&] { JsonUtility::FromJsonOverwrite(text, ScriptRuntime::New<NuvroEngine::Object>()); }));
    // An empty name means that no exception was raised.
    EXPECT_EQ("", ScriptRuntime::ScriptExceptionRaisedBy([&] { JsonUtility::FromJsonOverwrite(text, ScriptRuntime::New<NuvroEngine::ScriptableObject>()); }));
    // The one entry is the accepted overwrite; the four refused calls left none.
    EXPECT_EQ(1u, s_Calls.size());
}

TEST_F(JsonUtilityScriptTest, AbstractTypesAndEngineObjectsAreRefusedByName)
{
    const Ref<System::String> text = System::String::New("{}");
    // Built at run time on the plain script base class, so the abstract flag is the one reason to
    // refuse it. The second class in the loop is refused for being an engine object.
    ScriptRuntime::ClassBuilder abstractBuilder("Tests.dll", "Tests", "AbstractSettings");
    abstractBuilder.Parent(ScriptRuntime::ClassOf<ScriptRuntime::Object>());
    abstractBuilder.Get()->flags |= ScriptRuntime::kClassAbstract;
    for (ScriptRuntime::Class* klass : {abstractBuilder.Get(), ScriptRuntime::ClassOf<NuvroEngine::Object>()})
    {
        // Stays empty if nothing is thrown, so the search for the quoted name fails then too and a
        // missing exception cannot pass unnoticed.
        std::string message;
        try
        {
            JsonUtility::FromJson(text, TypeOf(klass));
        }
        catch (const ScriptRuntime::ScriptException& exception)
        {
            EXPECT_EQ(ScriptRuntime::GetObjectClass(exception.GetException())->FullName(), "System.ArgumentException");
            message = static_cast<System::Exception*>(exception.GetException())->m_Message->ToUtf8();
        }
        EXPECT_NE(message.find("'" + klass->FullName() + "'"), std::string::npos) << message;
    }
    // Writing follows the same rule as overwriting: the bare engine object is refused, the
    // scriptable object goes through and leaves the single log entry.
    EXPECT_EQ("System.ArgumentException", ScriptRuntime::ScriptExceptionRaisedBy([&] { JsonUtility::ToJson(ScriptRuntime::New<NuvroEngine::Object>()); }));
    EXPECT_EQ("", ScriptRuntime::ScriptExceptionRaisedBy([&] { JsonUtility::ToJson(ScriptRuntime::New<NuvroEngine::ScriptableObject>()); }));
    EXPECT_EQ(std::vector<std::string>{"to compact"}, s_Calls);
    // An empty text returns before the type is looked at.
    EXPECT_EQ(nullptr, JsonUtility::FromJson(System::String::New(""), nullptr).Get());
}
} // namespace
