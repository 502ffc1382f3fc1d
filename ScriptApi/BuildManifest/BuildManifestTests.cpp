// The build manifest: its JSON reader and writer, the values it keeps and its loading
// from the resources (the engine's calls are stand-ins here).

#include "ScriptApi/BuildManifest/BuildManifestAsset.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Platform/ScriptRuntime/InternalCalls.h"
#include "Platform/ScriptRuntime/ScriptExceptionTestSupport.h"
#include "Platform/ScriptRuntime/ScriptMetadata.h"
#include "Platform/ScriptRuntime/ScriptRuntime.h"
#include "ScriptApi/BuildManifest/BuildManifestText.h"

namespace BuildManifestTests
{
std::vector<std::string> s_Logs;
// A raw pointer that owns nothing: a test that sets it must hold a Ref to the same object for as
// long as a load can return it.
ScriptRuntime::Object* s_Resource = nullptr;

void BindStandIn(ScriptRuntime::Object*) {}
// Ignores the type it is given and answers a new BuildManifestAsset whatever was asked for.
ScriptRuntime::Ref<ScriptRuntime::Object> CreateFromTypeStandIn(ScriptRuntime::Object*)
{
    return ScriptRuntime::Ref<ScriptRuntime::Object>(ScriptRuntime::New<NuvroEngine::BuildManifestAsset>().Get());
}
// Ignores both arguments, so a test picks the outcome through s_Resource alone: null plays a
// missing resource, an object plays a found one.
ScriptRuntime::Object* LoadStandIn(ScriptRuntime::Object*, ScriptRuntime::Object*)
{
    return s_Resource;
}
// A null message still adds an entry, so the size of s_Logs is the number of messages logged.
void LogStandIn(int32_t, ScriptRuntime::Object* message, ScriptRuntime::Object*)
{
    s_Logs.push_back(message != nullptr ? static_cast<System::String*>(message)->ToUtf8() : "");
}
} // namespace BuildManifestTests

namespace
{
using namespace BuildManifestTests;
using NuvroEngine::BuildManifestAsset;
using NuvroEngine::BuildManifestText;
using NuvroEngine::ManifestDictionary;
using NuvroEngine::ManifestList;
using ScriptRuntime::Object;
using ScriptRuntime::Ref;

class BuildManifestTest : public ::testing::Test
{
protected:
    // The domain comes first, as the internal calls are bound into the running runtime and the
    // tests create script objects in it. Each test gets its own domain, paired with the Shutdown
    // in TearDown.
    void SetUp() override
    {
        ScriptRuntime::InitializeDomain("Build manifest tests");
        ScriptRuntime::AddInternalCall("NuvroEngine.ScriptableObject::CreateScriptableObject", &BindStandIn);
        ScriptRuntime::AddInternalCall("NuvroEngine.ScriptableObject::CreateScriptableObjectInstanceFromType", &CreateFromTypeStandIn);
        ScriptRuntime::AddInternalCall("NuvroEngine.Resources::Load", &LoadStandIn);
        ScriptRuntime::AddInternalCall("NuvroEngine.DebugLogHandler::Internal_Log", &LogStandIn);
        s_Logs.clear();
        s_Resource = nullptr;
    }
    // gtest runs this after the test body has returned, so Refs held as locals there are already
    // released. A Ref kept in the fixture or in a static would outlive the runtime.
    void TearDown() override { ScriptRuntime::Shutdown(); }

    static std::string Written(const Ref<Object>& value) { return BuildManifestText::Serialize(value)->ToUtf8(); }
    static Ref<Object> Read(const std::string& text) { return BuildManifestText::Deserialize(System::String::New(text)); }
    static std::string ClassName(const Ref<Object>& value) { return value.Get() == nullptr ? "null" : ScriptRuntime::GetObjectClass(value.Get())->FullName(); }
    // Reinterprets the boxed bytes without checking their class, so T must match exactly and the
    // value must not be null. That is why the number checks below also compare ClassName.
    template<typename T>
    static T As(const Ref<Object>& value)
    {
        return *static_cast<const T*>(ScriptRuntime::Unbox(value.Get()));
    }
};
} // namespace

TEST_F(BuildManifestTest, TheReaderTypesItsValues)
{
    EXPECT_EQ(As<int64_t>(Read("12")), 12);
    EXPECT_EQ(ClassName(Read("12")), "System.Int64");
    EXPECT_EQ(As<double>(Read("12.5")), 12.5);
    EXPECT_EQ(ClassName(Read("12.5")), "System.Double");
    // Both texts start like a number, so they reach the number reader, which answers 0 for a word
    // it can't use up entirely; an unknown word such as nonsense gives null instead.
    EXPECT_EQ(As<int64_t>(Read("-")), 0) << "a lone minus sign";
    EXPECT_EQ(As<int64_t>(Read("1e5")), 0) << "malformed integers read as 0";
    EXPECT_TRUE(As<bool>(Read(" true ")));
    EXPECT_EQ(Read("null").Get(), nullptr);
    EXPECT_EQ(Read("nonsense").Get(), nullptr);
    EXPECT_EQ(Read("").Get(), nullptr);
    EXPECT_EQ(BuildManifestText::Deserialize(Ref<System::String>()).Get(), nullptr);

    struct Case
    {
        const char* text;
        const char* written;
    };
    // Each text is read and written again, so one row checks both directions. A repeated key keeps
    // the later value, extra commas vanish, the unknown escape \q is dropped with its letter, and
    // a string cut off by the end of the text keeps what was read. A container that is not closed
    // or is malformed comes out as null, also when the failure lies in an inner one.
    const Case cases[] = {
        {"{\"a\":[1,2.5,\"x\"],\"b\":{\"c\":null},\"d\":false}", "{\"a\":[1,2.5,\"x\"],\"b\":{\"c\":null},\"d\":false}"},
        {"{ \"k\" : 1 , , \"k\" : 2 }", "{\"k\":2}"},
        {"[1,,2,]", "[1,2]"},
        {"\"a\\\"b\\\\c\\/d\\n\\u00e9\\q\"", "\"a\\\"b\\\\c/d\\n\\u00e9\""},
        {"\"unterminated", "\"unterminated\""},
        {"{\"a\":1", "null"},
        {"[1,2", "null"},
        {"{1:2}", "null"},
        {"{\"a\" 1}", "null"},
        {"[{\"a\":[}]", "null"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Written(Read(c.text)), c.written) << c.text;
    // The first text has three characters left after the u, counting the closing quote, so it
    // fails on length; the second has enough characters but z is not a hex digit.
    EXPECT_EQ(ScriptRuntime::ScriptExceptionRaisedBy([] { Read("\"\\u12\""); }), "System.FormatException");
    EXPECT_EQ(ScriptRuntime::ScriptExceptionRaisedBy([] { Read("\"\\uzzzz\""); }), "System.FormatException");
}

TEST_F(BuildManifestTest, DeepNestingFailsInsteadOfExhaustingTheStack)
{
    // With no closing brackets this would fail at any limit; what matters is that reading stops
    // going deeper at the limit and returns normally.
    const std::string deep(100000, '[');
    EXPECT_EQ(Read(deep).Get(), nullptr);
    const int depth = BuildManifestText::kMaxDepth;
    // Both this text and the one below are balanced, so only the depth can tell them apart: 512
    // levels are read, 513 are not.
    const std::string allowed = std::string(depth, '[') + std::string(depth, ']');
    EXPECT_NE(Read(allowed).Get(), nullptr);
    const std::string tooDeep = std::string(depth + 1, '[') + std::string(depth + 1, ']');
    EXPECT_EQ(Read(tooDeep).Get(), nullptr);
}

TEST_F(BuildManifestTest, AColonInAnArrayFailsInsteadOfAddingValuesForEver)
{
    // In the last text the inner array fails with the position still on the colon; the object then
    // meets that colon where a name should be and fails as well.
    for (const char* text : {"[:]", "[1, :, 2]", "{\"a\": [:]}"})
        EXPECT_EQ(Read(text).Get(), nullptr) << text;
    // A null entry is a value and does not make the array fail.
    EXPECT_NE(Read("[null, true, 1]").Get(), nullptr);
}

TEST_F(BuildManifestTest, TheTextFollowsEverySetValue)
{
    Ref<BuildManifestAsset> manifest = ScriptRuntime::New<BuildManifestAsset>();
    EXPECT_EQ(manifest->m_ManifestText->ToUtf8(), "{}");
    manifest->SetValue(System::String::New("name"), Ref<Object>(System::String::New("tab\there \xC3\xA9").Get()));
    EXPECT_EQ(manifest->ToJson()->ToUtf8(), "{\"name\":\"tab\\there \\u00e9\"}");
    EXPECT_EQ(manifest->m_ManifestText->ToUtf8(), manifest->ToJson()->ToUtf8());
    int64_t build = 42;
    manifest->SetValue(System::String::New("build"), Ref<Object>(ScriptRuntime::Box(ScriptRuntime::ClassOf<int64_t>(), &build)));
    EXPECT_EQ(manifest->m_ManifestText->ToUtf8(), "{\"name\":\"tab\\there \\u00e9\",\"build\":42}");
    EXPECT_EQ(manifest->GetValue(System::String::New("build"))->ToUtf8(), "42");
    EXPECT_EQ(manifest->GetValue(System::String::New("missing"), System::String::New("fallback"))->ToUtf8(), "fallback");
    EXPECT_EQ(ScriptRuntime::ScriptExceptionRaisedBy([&] { manifest->GetValue(System::String::New("missing")); }), "System.Collections.Generic.KeyNotFoundException");
    // A key stored with null is not the same as a missing key: without a default both raise
    // KeyNotFoundException, but the form with a default raises NullReferenceException here, where
    // a missing key returned the fallback.
    manifest->SetValue(System::String::New("empty"), Ref<Object>());
    EXPECT_EQ(ScriptRuntime::ScriptExceptionRaisedBy([&] { manifest->GetValue(System::String::New("empty")); }), "System.Collections.Generic.KeyNotFoundException");
    EXPECT_EQ(ScriptRuntime::ScriptExceptionRaisedBy([&] { manifest->GetValue(System::String::New("empty"), Ref<System::String>()); }), "System.NullReferenceException");
    manifest->Clear();
    EXPECT_EQ(manifest->Values()->Count(), 0);
    EXPECT_EQ(manifest->m_ManifestText->ToUtf8(), "{}");
}

TEST_F(BuildManifestTest, ValuesComeFromADictionaryTextOnly)
{
    Ref<BuildManifestAsset> manifest = ScriptRuntime::New<BuildManifestAsset>();
    manifest->LoadValuesFromText(System::String::New("{\"a\":1}"));
    ASSERT_EQ(manifest->Values()->Count(), 1);
    // The parsed list is still returned to the caller, though the values loaded before it stay in
    // place.
    Ref<Object> list = manifest->LoadValuesFromText(System::String::New("[1,2]"));
    EXPECT_EQ(ClassName(list), ScriptRuntime::ClassOf<ManifestList>()->FullName());
    EXPECT_EQ(manifest->Values()->Count(), 1) << "an array leaves the values";
    EXPECT_EQ(manifest->LoadValuesFromText(Ref<System::String>()).Get(), nullptr);
    EXPECT_EQ(manifest->GetValue(System::String::New("a"))->ToUtf8(), "1");
}

TEST_F(BuildManifestTest, AMissingAssetGivesAnEmptyManifest)
{
    // s_Resource is null here, so the load finds nothing: the caller still gets a usable manifest,
    // and the single log entry names the path that was tried.
    Ref<BuildManifestAsset> manifest = BuildManifestAsset::Load();
    ASSERT_NE(manifest.Get(), nullptr);
    EXPECT_EQ(manifest->Values()->Count(), 0);
    ASSERT_EQ(s_Logs.size(), 1u);
    EXPECT_NE(s_Logs[0].find(BuildManifestAsset::kResourcePath), std::string::npos) << s_Logs[0];

    Ref<BuildManifestAsset> stored = ScriptRuntime::New<BuildManifestAsset>();
    s_Resource = stored.Get();
    // A found asset is handed back as the same object, not as a copy.
    EXPECT_EQ(BuildManifestAsset::Load().Get(), stored.Get());
    Ref<NuvroEngine::ScriptableObject> other = ScriptRuntime::New<NuvroEngine::ScriptableObject>();
    // An object of the base class is not a manifest, so the load raises instead of treating it as
    // missing.
    s_Resource = other.Get();
    EXPECT_EQ(ScriptRuntime::ScriptExceptionRaisedBy([] { BuildManifestAsset::Load(); }), "System.InvalidCastException");
}
