/*
 * Checks the bundle facts against info written into test folders, the library list against the
 * running process, and the string conversions in both directions.
 */
#include "PlatformDependent/iPhonePlayer/BundleInformation.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <climits>
#include <string>

#include "Platform/Foundation/FoundationTestSupport.h"
#include "Runtime/Application/AdvertisingIdentifier.h"
#include "Runtime/Utilities/SystemInformation.h"

TEST(BundleInformationTest, TheReleaseNumberFallsBackToTheBuildNumber)
{
    struct Case
    {
        const char* what;
        std::initializer_list<std::pair<const char*, const char*>> info;
        const char* identifier;
        const char* build;
        const char* release;
    };
    // The three cases walk the fallback: the short version wins when present, the build number
    // "412" takes its place when it is missing, and with no info at all every value is "".
    const Case cases[] = {
        {"both versions", {{"CFBundleIdentifier", "com.example.game"}, {"CFBundleVersion", "412"}, {"CFBundleShortVersionString", "1.4"}},
         "com.example.game", "412", "1.4"},
        {"no short version", {{"CFBundleIdentifier", "com.example.game"}, {"CFBundleVersion", "412"}}, "com.example.game", "412", "412"},
        {"nothing", {}, "", "", ""},
    };
    for (const Case& c : cases)
    {
        FoundationTestFolders folders;
        folders.WriteInfo(c.info);
        EXPECT_EQ(ReadBundleIdentifier(), c.identifier) << c.what;
        EXPECT_EQ(ReadBundleBuildNumber(), c.build) << c.what;
        EXPECT_EQ(ReadBundleReleaseNumber(), c.release) << c.what;
    }

    // The same values through the engine: the installed calls must reach ApplicationInfo, and the
    // missing short version falls back to "7" there too.
    FoundationTestFolders folders;
    folders.WriteInfo({{"CFBundleIdentifier", "com.example.other"}, {"CFBundleVersion", "7"}});
    InstallBundleInformationCalls();
    // Reset before reading, so the answers come from the calls just installed and not from values
    // held earlier.
    ApplicationInfo::Instance().Reset();
    EXPECT_EQ(ApplicationInfo::Instance().GetBundleIdentifier(), "com.example.other");
    EXPECT_EQ(ApplicationInfo::Instance().GetShortVersionString(), "7");
    // The calls and the information are global, so both are put back for the tests that follow.
    ApplicationInfo::Instance().Reset();
    ResetSystemInformationCalls();
}

TEST(BundleInformationTest, TheLoadedLibrariesLeaveTheExecutableOut)
{
    char executable[PATH_MAX];
    // readlink writes no terminating null, so the path is built from the returned length.
    const ssize_t length = readlink("/proc/self/exe", executable, sizeof(executable) - 1);
    ASSERT_GT(length, 0);
    EXPECT_EQ(GetExecutablePath(), std::string(executable, static_cast<size_t>(length)));

    dynamic_array<core::string> libraries(kMemTempAlloc);
    GetLoadedLibraries(libraries);
    ASSERT_FALSE(libraries.empty());
    bool sawC = false;
    for (const core::string& name : libraries)
    {
        EXPECT_NE(name, GetExecutablePath());
        EXPECT_FALSE(name.empty());
        // A substring search, because the name is a path and may carry a version suffix, as in
        // "libc.so.6". Finding the C library shows that real images are listed.
        sawC |= std::string(name.c_str()).find("libc.so") != std::string::npos;
    }
    EXPECT_TRUE(sawC);
}

TEST(BundleInformationTest, StringsCrossOverWithoutNil)
{
    EXPECT_EQ(ToEngineString(NSStringRef()), "");
    // A number is an object but no string, so it gives "" and not "3".
    EXPECT_EQ(ToEngineString(FoundationObject::NumberWithLongLong(3)), "");
    EXPECT_EQ(ToEngineString(FoundationObject::StringWithUTF8String("caf\xC3\xA9")), "caf\xC3\xA9");

    struct Case
    {
        const char* text;
        const char* made;
    };
    // The bytes C0 AF are an overlong form of '/', which UTF-8 forbids, so the whole text becomes
    // "" and its readable start is not kept.
    const Case cases[] = {{nullptr, ""}, {"", ""}, {"plain", "plain"}, {"bad \xC0\xAF", ""}};
    for (const Case& c : cases)
    {
        NSStringRef made = ToNSStringFromUTF8(c.text);
        ASSERT_NE(made, nullptr);
        EXPECT_EQ(made->UTF8String(), c.made);
    }
    // One text too long for inline storage and one short enough for it, so the conversion is
    // checked for both.
    EXPECT_EQ(ToNSString(core::string("long enough to be stored on the heap"))->UTF8String(), "long enough to be stored on the heap");
    EXPECT_EQ(ToNSString(core::string("short"))->UTF8String(), "short");
}
