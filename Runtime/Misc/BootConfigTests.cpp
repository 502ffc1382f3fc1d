/*
 * Tests the boot configuration from text syntax and arguments up to typed parameters and the
 * start-up path with real files. Syntax tests parse into a local object and compare a full dump of
 * it, so an extra key, a lost value or a changed order also fails. Start-up tests write a file
 * into a temporary folder and go through the global configuration, which the fixture clears after
 * each test. Log captures check what is reported, and in one case that nothing from the file is.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "Platform/TestSupport/TestEnvironment.h"
#include "Runtime/Logging/LogCapture.h"
#include "Runtime/Misc/BootConfig.h"

namespace
{
using Entries = std::vector<std::pair<std::string, std::vector<std::string>>>;

// Every key in insertion order with all its values.
Entries Dump(const BootConfigData& data)
{
    Entries entries;
    for (size_t i = 0; i < data.GetKeyCount(); ++i)
    {
        const char* key = data.GetKeyName(i);
        std::vector<std::string> values;
        // The count bounds the index, so GetValue can't return null here, which a std::string
        // could not be built from.
        for (size_t v = 0; v < data.GetValueCount(key); ++v)
            values.push_back(data.GetValue(key, v));
        entries.push_back({key, values});
    }
    return entries;
}

// The dump copies the texts into strings, so the result stays valid after the local configuration
// is destroyed.
Entries Parse(const char* text, std::vector<const char*> arguments = {})
{
    BootConfigData data;
    ParseBootConfigText(data, arguments.data(), static_cast<int>(arguments.size()), text);
    return Dump(data);
}

// The folder must already exist. Binary mode keeps the bytes of the contents exactly as given.
std::string WriteFile(const std::string& folder, const std::string& name, const std::string& contents)
{
    std::string path = folder + "/" + name;
    FILE* file = std::fopen(path.c_str(), "wb");
    std::fwrite(contents.data(), 1, contents.size(), file);
    std::fclose(file);
    return path;
}

class BootConfigTest : public ::testing::Test
{
protected:
    // The global configuration outlives a test, so keys left in it would reach the next one.
    void TearDown() override { GetBootConfig().Clear(); }
};

TEST_F(BootConfigTest, TextSyntax)
{
    struct Case
    {
        const char* text;
        Entries expected;
    };
    // An expected {} means a key without values, {""} a key with one empty value. Both occur
    // below, since a lone key differs at the end of the text and before a line end.
    const Case cases[] = {
        {"key = a  value  \n", {{"key", {"a  value"}}}},
        {"  \n\n\tspaced key\t=\tv=w\t\n", {{"spaced key", {"v=w"}}}},
        {"k=A\nk=B\n", {{"k", {"A", "B"}}}},
        {"K=A\nk=B", {{"K", {"A", "B"}}}},                         // keys fold case
        {"a=1\r\nb=2\r\n", {{"a", {"1"}}, {"b", {"2"}}}},
        {"a=1\rb=2\vc=3\fd=4", {{"a", {"1"}}, {"b", {"2"}}, {"c", {"3"}}, {"d", {"4"}}}},
        {"flag=\nnext=1\n", {{"flag", {""}}, {"next", {"1"}}}},
        {"=v\n", {{"", {"v"}}}},
        {"last", {{"last", {}}}},                                   // end of text: no value
        {"", {}},
        // A key alone on its line keeps the next line as an entry of its own, whether
        // the line ends in LF or CR LF.
        {"alone\nnext=1\n", {{"alone", {""}}, {"next", {"1"}}}},
        {"alone\r\nnext=1\r\n", {{"alone", {""}}, {"next", {"1"}}}},
        {"alone  \rnext=1", {{"alone", {""}}, {"next", {"1"}}}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.expected, Parse(c.text)) << '"' << c.text << '"';
}

TEST_F(BootConfigTest, TextEndsAtAZeroByte)
{
    BootConfigData data;
    const char text[] = "a=1\0b=2";
    // The explicit length of 7 carries the zero byte and "b=2" into the parser. Passing the array
    // as a plain C string would cut it off earlier and leave the parser's own check untested.
    ParseBootConfigText(data, nullptr, 0, core::string_ref(text, sizeof(text) - 1));
    EXPECT_EQ((Entries{{"a", {"1"}}}), Dump(data));
}

TEST_F(BootConfigTest, ArgumentsReplaceFileValues)
{
    // "-k" removes A and B before C is added, yet k stays the first key, because replacing values
    // does not move its node.
    EXPECT_EQ((Entries{{"k", {"C"}}, {"other", {"x"}}}), Parse("k=A\nk=B\nother=x\n", {"-k", "C"}));
    // A dash and a digit is a value; a dash and a letter starts a key; a dash alone is a value.
    EXPECT_EQ((Entries{{"offset", {"-5", "-", "7"}}, {"flag", {}}}), Parse("", {"-offset", "-5", "-", "7", "-flag"}));
    // Values before the first key go to the empty key.
    EXPECT_EQ((Entries{{"", {"stray"}}, {"k", {}}}), Parse("", {"stray", "-k"}));
    // A repeated option clears what it collected before.
    EXPECT_EQ((Entries{{"k", {"2"}}}), Parse("k=0", {"-k", "1", "-K", "2"}));
}

TEST_F(BootConfigTest, LookupsOfMissingKeysAndValues)
{
    BootConfigData data;
    data.Append("k", "v");
    data.Append("empty", nullptr);
    EXPECT_TRUE(data.HasKey("K"));
    EXPECT_TRUE(data.HasKey("empty"));
    EXPECT_FALSE(data.HasKey("k2"));
    EXPECT_FALSE(data.HasKey(""));
    EXPECT_STREQ("v", data.GetValue("k", 0));
    EXPECT_EQ(nullptr, data.GetValue("k", 1));
    EXPECT_EQ(nullptr, data.GetValue("empty", 0));
    EXPECT_EQ(nullptr, data.GetValue("missing", 0));
    // Setting null drops the values but not the key, so HasKey stays true with a count of zero.
    data.Set("k", nullptr);
    EXPECT_TRUE(data.HasKey("k"));
    EXPECT_EQ(0u, data.GetValueCount("k"));
}

TEST_F(BootConfigTest, BoolParameterValues)
{
    struct Case
    {
        const char* text;
        bool withDefaultFalse;
        bool withDefaultTrue;
    };
    // Each text is read with both defaults. Equal results show that the text decided; false and
    // true side by side show that the default came through.
    const Case cases[] = {
        {"p", true, true},            // key without value
        {"p=\n", true, true},         // empty value
        {"p=TRUE", true, true},
        {"p=Yes", true, true},
        {"p=1", true, true},
        {"p=on", true, true},
        {"p=false", false, false},
        {"p=NO", false, false},
        {"p=0", false, false},
        {"p=Off", false, false},
        {"p=maybe", false, true},     // anything else: the default
        {"other=1", false, true},     // missing key: the default
    };
    for (const Case& c : cases)
    {
        BootConfigData data;
        ParseBootConfigText(data, nullptr, 0, c.text);
        EXPECT_EQ(c.withDefaultFalse, BootConfig::Parameter<bool>("p", false, &data).Get()) << c.text;
        EXPECT_EQ(c.withDefaultTrue, BootConfig::Parameter<bool>("p", true, &data).Get()) << c.text;
    }
}

TEST_F(BootConfigTest, ManagedDebuggerFlagWithoutValueReadsTrue)
{
    // There is no program path in this array, as InitBootConfigFromArguments takes the options
    // directly, unlike InitializeBootConfig.
    const char* arguments[] = {"-wait-for-managed-debugger"};
    InitBootConfigFromArguments(arguments, 1);
    // Without a data argument the parameter reads the global configuration that was just filled.
    EXPECT_TRUE(BootConfig::Parameter<bool>("wait-for-managed-debugger", false).Get());
}

TEST_F(BootConfigTest, NumberAndTextParameters)
{
    BootConfigData data;
    // "none" stands on a line of its own, so it holds the empty value and reads as "" instead of
    // the default.
    ParseBootConfigText(data, nullptr, 0, "loops=25\nbad=abc\nneg=-3\nstack=4096\nnone\ntext=hello\n");
    EXPECT_EQ(25, BootConfig::Parameter<int32_t>("loops", 10, &data).Get());
    EXPECT_EQ(10, BootConfig::Parameter<int32_t>("bad", 10, &data).Get());
    EXPECT_EQ(10, BootConfig::Parameter<int32_t>("missing", 10, &data).Get());
    EXPECT_EQ(-3, BootConfig::Parameter<int32_t>("neg", 10, &data).Get());
    EXPECT_EQ(4096u, BootConfig::Parameter<uint32_t>("stack", 0, &data).Get());
    EXPECT_EQ(7u, BootConfig::Parameter<uint32_t>("bad", 7, &data).Get());

    EXPECT_STREQ("hello", BootConfig::Parameter<const char*>("text", "default", &data).Get());
    EXPECT_STREQ("", BootConfig::Parameter<const char*>("none", "default", &data).Get());
    EXPECT_STREQ("default", BootConfig::Parameter<const char*>("missing", "default", &data).Get());
    BootConfigData noValue;
    // Appending null creates the key without any value, the one case where a text parameter gives
    // null despite its default.
    noValue.Append("t", nullptr);
    EXPECT_EQ(nullptr, BootConfig::Parameter<const char*>("t", "default", &noValue).Get());
}

TEST_F(BootConfigTest, LoadsTheFileThenAppliesArguments)
{
    std::string bundle = TestEnvironment::MakeTempFolder("bundle");
    std::string data = bundle + "/Data";
    // InitializeBootConfig looks for the file in the Data folder below the bundle path, so that
    // folder has to be created first.
    std::string command = "mkdir -p '" + data + "'";
    ASSERT_EQ(0, std::system(command.c_str()));
    WriteFile(data, "boot.config", "gfx-enable-gfx-jobs=1\nmax-num-loops-no-job-before-going-idle=3\n");

    const char* arguments[] = {"/bundle/player", "-max-num-loops-no-job-before-going-idle", "8"};
    LogCapture capture;
    InitializeBootConfig(bundle.c_str(), 3, arguments);
    // A found file must not cause the warning about default values.
    EXPECT_TRUE(capture.Records().empty());
    EXPECT_TRUE(BootConfig::Parameter<bool>("gfx-enable-gfx-jobs", false).Get());
    // The file says 3 and the argument 8. The result 8 also rules out the default of 10.
    EXPECT_EQ(8, BootConfig::Parameter<int32_t>("max-num-loops-no-job-before-going-idle", 10).Get());
}

TEST_F(BootConfigTest, MissingFileWarnsAndAppliesTheArgumentsAlone)
{
    std::string bundle = TestEnvironment::MakeTempFolder("nobundle");
    // Planted before start-up to show that falling back to the arguments also removes older
    // entries.
    GetBootConfig().Append("stale", "1");
    const char* arguments[] = {"/bundle/player", "-headless"};
    LogCapture capture;
    InitializeBootConfig(bundle.c_str(), 2, arguments);
    ASSERT_EQ(1u, capture.Records().size());
    EXPECT_EQ("no boot config - using default values", capture.Records()[0].message);
    EXPECT_EQ(0x200, capture.Records()[0].mode);
    EXPECT_FALSE(HasBootConfigKey("stale"));
    EXPECT_TRUE(HasBootConfigKey("headless"));
    // The program path is not an argument of the configuration.
    EXPECT_FALSE(HasBootConfigKey(""));

    const char* programOnly[] = {"/bundle/player"};
    // With argc 1 no arguments remain, so the earlier "headless" key must be gone as well. This
    // call warns again, which is why the record count is checked before it.
    InitializeBootConfig(bundle.c_str(), 1, programOnly);
    EXPECT_EQ(0u, GetBootConfig().GetKeyCount());
}

TEST_F(BootConfigTest, LargeFilesAreReadWhole)
{
    std::string folder = TestEnvironment::MakeTempFolder("large");
    std::string text;
    // The 500 lines come to 7780 bytes, well past the stack buffer limit, so the read takes the
    // heap path. Finding the last key shows that the text was not cut short.
    for (int i = 0; i < 500; ++i)
        text += "key" + std::to_string(i) + "=value" + std::to_string(i) + "\n";
    ASSERT_GT(text.size(), 1999u);
    std::string path = WriteFile(folder, "boot.config", text);
    BootConfigData data;
    ASSERT_TRUE(LoadBootConfigFile(data, nullptr, 0, path.c_str()));
    EXPECT_EQ(500u, data.GetKeyCount());
    EXPECT_STREQ("value499", data.GetValue("key499"));
    // A file that can't be opened must leave the loaded data alone, so the count is still 500
    // afterwards.
    EXPECT_FALSE(LoadBootConfigFile(data, nullptr, 0, (folder + "/absent").c_str()));
    EXPECT_EQ(500u, data.GetKeyCount());
}

TEST_F(BootConfigTest, ServiceKeysAreNeverLogged)
{
    std::string bundle = TestEnvironment::MakeTempFolder("keys");
    std::string data = bundle + "/Data";
    std::string command = "mkdir -p '" + data + "'";
    ASSERT_EQ(0, std::system(command.c_str()));
    WriteFile(data, "boot.config", "http-filesystem-apikey=SECRET-API\nhttp-filesystem-pubkey=SECRET-PUB\n");
    LogCapture capture;
    // An argc of 0 with a null argv is accepted and means no arguments.
    InitializeBootConfig(bundle.c_str(), 0, nullptr);
    // Reading the value back first proves that the file was loaded; otherwise the log checks below
    // would pass for nothing.
    EXPECT_STREQ("SECRET-API", BootConfig::Parameter<const char*>("http-filesystem-apikey", "").Get());
    EXPECT_EQ(0, capture.Count("SECRET"));
    EXPECT_EQ(std::string::npos, capture.ConsoleText().find("SECRET"));
}

TEST_F(BootConfigTest, DebuggerWaitsActOnlyInDebugBuilds)
{
    const char* arguments[] = {"-wait-for-native-debugger", "-wait-for-managed-debugger"};
    InitBootConfigFromArguments(arguments, 2);
    // Comparing with the build switch lets the same lines hold in debug and release builds.
    EXPECT_EQ(BootConfigDebuggerWaitsEnabled(), ShouldWaitForNativeDebugger());
    EXPECT_EQ(BootConfigDebuggerWaitsEnabled(), ShouldWaitForManagedDebugger());
#if defined(NDEBUG)
    EXPECT_FALSE(BootConfigDebuggerWaitsEnabled());
#endif

    // Clears both flags. The waits read the configuration again on each call, so the change shows
    // at once. The managed check also needs the environment variable to be unset at this point.
    InitBootConfigFromArguments(nullptr, 0);
    EXPECT_FALSE(ShouldWaitForNativeDebugger());
    EXPECT_FALSE(ShouldWaitForManagedDebugger());
    setenv("NUVRO_GIVE_CHANCE_TO_ATTACH_DEBUGGER", "1", 1);
    EXPECT_EQ(BootConfigDebuggerWaitsEnabled(), ShouldWaitForManagedDebugger());
    // The environment belongs to the whole process, so the variable is removed before other tests
    // run.
    unsetenv("NUVRO_GIVE_CHANCE_TO_ATTACH_DEBUGGER");
}
}
