// The script side of the preferences: what it asks the engine, and how it turns a
// refused write into its exception.

#include "ScriptApi/CoreModule/PlayerPrefs.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Platform/ScriptRuntime/InternalCalls.h"
#include "Platform/ScriptRuntime/ScriptRuntime.h"

namespace PlayerPrefsScriptTests
{
// Steers both write functions below: true accepts a write, false refuses it. It lives at namespace
// scope because the functions are registered as plain pointers and can't carry state of their own.
bool s_Accept = true;
// The requests in the order they arrived, as text, so that a test can compare the whole exchange
// at once.
std::vector<std::string> s_Asked;
std::string TextOf(ScriptRuntime::Object* text)
{
    // Null gets its own text, which keeps it apart from an empty string in the recorded requests.
    return text != nullptr ? static_cast<System::String*>(text)->ToUtf8() : "(null)";
}
bool TrySetInt(ScriptRuntime::Object* key, int32_t value)
{
    // Recorded before the answer is given, so refused writes are listed too.
    s_Asked.push_back("set " + TextOf(key) + " " + std::to_string(value));
    return s_Accept;
}
bool TrySetSetString(ScriptRuntime::Object* key, ScriptRuntime::Object* value)
{
    s_Asked.push_back("set " + TextOf(key) + " " + TextOf(value));
    return s_Accept;
}
int32_t GetInt(ScriptRuntime::Object* key, int32_t defaultValue)
{
    s_Asked.push_back("get " + TextOf(key) + " " + std::to_string(defaultValue));
    // Answers as if no key were stored, which lets a test see the default travel to the engine and
    // back.
    return defaultValue;
}
ScriptRuntime::Ref<ScriptRuntime::Object> GetString(ScriptRuntime::Object* key, ScriptRuntime::Object* defaultValue)
{
    // The quotes make an empty default visible: it is recorded as ''.
    s_Asked.push_back("get " + TextOf(key) + " '" + TextOf(defaultValue) + "'");
    return ScriptRuntime::Ref<ScriptRuntime::Object>(defaultValue);
}
} // namespace PlayerPrefsScriptTests

namespace
{
using namespace PlayerPrefsScriptTests;
using NuvroEngine::PlayerPrefs;

class PlayerPrefsScriptTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ScriptRuntime::InitializeDomain("Player prefs script tests");
        // Registered after the domain is set up and before a test makes its first call. Only the
        // four calls these tests reach are given functions.
        ScriptRuntime::AddInternalCall("NuvroEngine.PlayerPrefs::TrySetInt", &TrySetInt);
        ScriptRuntime::AddInternalCall("NuvroEngine.PlayerPrefs::TrySetSetString", &TrySetSetString);
        ScriptRuntime::AddInternalCall("NuvroEngine.PlayerPrefs::GetInt", &GetInt);
        ScriptRuntime::AddInternalCall("NuvroEngine.PlayerPrefs::GetString", &GetString);
        // Both variables outlive a single test, so a refusal or a request left by one would
        // otherwise leak into the next.
        s_Accept = true;
        s_Asked.clear();
    }
    void TearDown() override { ScriptRuntime::Shutdown(); }
};

TEST_F(PlayerPrefsScriptTest, DefaultsAreZeroAndTheEmptyString)
{
    EXPECT_EQ(0, PlayerPrefs::GetInt(System::String::New("missing")));
    EXPECT_EQ("", PlayerPrefs::GetString(System::String::New("missing"))->ToUtf8());
    EXPECT_EQ((std::vector<std::string>{"get missing 0", "get missing ''"}), s_Asked);
}

TEST_F(PlayerPrefsScriptTest, ARefusedWriteRaisesThePreferenceException)
{
    PlayerPrefs::SetInt(System::String::New("score"), 3);
    // The first write is accepted and must pass silently; from here on writes are refused.
    s_Accept = false;
    // Attempt 0 writes an int and attempt 1 a string, so two of the Set methods are checked.
    for (int attempt = 0; attempt < 2; ++attempt)
    {
        try
        {
            if (attempt == 0)
                PlayerPrefs::SetInt(System::String::New("score"), 4);
            else
                PlayerPrefs::SetString(System::String::New("name"), System::String::New("x"));
            // Reached only if the setter returned normally, which would otherwise let the test
            // pass unnoticed.
            ADD_FAILURE() << "no exception";
        }
        catch (const ScriptRuntime::ScriptException& exception)
        {
            EXPECT_EQ("NuvroEngine.PlayerPrefsException", ScriptRuntime::GetObjectClass(exception.GetException())->FullName());
        }
    }
    // Three entries for three writes: a refused one still reaches the engine, exactly once.
    EXPECT_EQ((std::vector<std::string>{"set score 3", "set score 4", "set name x"}), s_Asked);
}
} // namespace
