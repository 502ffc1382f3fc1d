/*
 * Stages devices through DeviceProfile and checks what the services answer for them. The pure
 * functions are run through tables of inputs, including null and empty ones; the cached getters
 * are then asked once a profile is in place. A staged profile shows through a cached getter only
 * after the caches on the way to it are dropped, both the shell's and those of the services. The
 * backup test works on a real file and its extended attributes.
 */
#include "PlatformDependent/iPhonePlayer/PlatformServices.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>

#include "Platform/Darwin/ExtendedAttributes.h"
#include "Platform/TestSupport/TestEnvironment.h"
#include "Platform/UIKit/DeviceProfile.h"
#include "PlatformDependent/iPhonePlayer/DeviceInfo.h"
#include "Runtime/Utilities/SystemInformation.h"

namespace
{
class PlatformServicesTest : public testing::Test
{
protected:
    // Profile, caches and the information table are process-wide, so each is put back for
    // whichever test runs next.
    void TearDown() override
    {
        ResetDeviceProfile();
        NuvroResetDeviceInfoCaches();
        ResetPlatformServiceCaches();
        ResetSystemInformationCalls();
    }

    // Both resets are needed: the first makes the shell read the new profile, the second makes the
    // language and font getters ask the shell again. This lets one test stage several devices in a
    // row.
    void StageLanguages(std::vector<std::string> languages)
    {
        DeviceProfile profile;
        profile.languages = std::move(languages);
        SetDeviceProfile(profile);
        NuvroResetDeviceInfoCaches();
        ResetPlatformServiceCaches();
    }
};

TEST_F(PlatformServicesTest, SystemVersionNumbers)
{
    struct Case
    {
        const char* version;
        int expected;
    };
    const Case cases[] = {
        {"12.4", 120400}, {"13.2.3", 130203}, {"9.1", 90100}, {"14", 140000}, {"10.3.4.1", 100304}, {"", 0}, {"beta", 0}, {nullptr, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(OSVersionNumberOf(c.version), c.expected) << (c.version != nullptr ? c.version : "null");

    DeviceProfile profile;
    profile.systemVersion = "13.2.3";
    SetDeviceProfile(profile);
    // Dropping the shell's caches is enough here, because the table above calls OSVersionNumberOf,
    // which does not touch the cached number.
    NuvroResetDeviceInfoCaches();
    EXPECT_EQ(GetOSVersionNumber(), 130203);
    EXPECT_EQ(GetOperatingSystemString(), "iOS 13.2.3");
}

TEST_F(PlatformServicesTest, LanguageCodes)
{
    struct Case
    {
        const char* code;
        int expected;
    };
    // "zh-CN" names a region that has no prefix of its own and falls to the plain "zh" entry, 6.
    // "yue" is unknown because no entry starts with "yu", and "x" is too short for the table.
    const Case cases[] = {
        {"zh-Hant-HK", 41}, {"zh-Hans-CN", 40}, {"zh-HK", 41}, {"zh-TW", 41}, {"zh-CN", 6}, {"pt-BR", 28}, {"yue", 42},
        {"en-GB", 10}, {"iw", 17}, {"nb-NO", 26}, {"hr", 31}, {"sr-Latn", 31}, {"vi", 39}, {"x", 42}, {"", 42}, {nullptr, 42},
    };
    for (const Case& c : cases)
        EXPECT_EQ(SystemLanguageOfCode(c.code), c.expected) << (c.code != nullptr ? c.code : "null");

    StageLanguages({"pt-BR", "en"});
    EXPECT_EQ(GetSystemLanguage(), 28);
    // With no preferred language at all, the answer is the unknown number and not the 28 cached
    // just before.
    StageLanguages({});
    EXPECT_EQ(GetSystemLanguage(), 42);
}

TEST_F(PlatformServicesTest, FontFallbackOrderFollowsTheLanguage)
{
    struct Case
    {
        std::vector<std::string> languages;
        const char* first[4];
    };
    // Japanese has no list of its own: it gets the default order, the same as a user without any
    // preferred language.
    const Case cases[] = {
        {{"ko-KR"}, {"Apple SD Gothic Neo", "Hiragino Kaku Gothic ProN", "Heiti TC", "Heiti SC"}},
        {{"zh-Hant-TW"}, {"Heiti TC", "Heiti SC", "Hiragino Kaku Gothic ProN", "Apple SD Gothic Neo"}},
        {{"ja-JP"}, {"Hiragino Kaku Gothic ProN", "Heiti TC", "Heiti SC", "Apple SD Gothic Neo"}},
        {{}, {"Hiragino Kaku Gothic ProN", "Heiti TC", "Heiti SC", "Apple SD Gothic Neo"}},
    };
    for (const Case& c : cases)
    {
        StageLanguages(c.languages);
        const char* const* list = GetFontFallbackList();
        for (int i = 0; i < 4; ++i)
            EXPECT_STREQ(list[i], c.first[i]) << i;
        int count = 0;
        while (list[count] != nullptr)
            ++count;
        // Four leading names and the shared tail of fourteen; the terminating null is not counted.
        EXPECT_EQ(count, 18);
        EXPECT_STREQ(list[17], ".LastResort");
    }
}

TEST_F(PlatformServicesTest, GraphicsMemoryIsAQuarterOfThePowerOfTwoAbove)
{
    struct Case
    {
        uint64_t physical;
        int expected;
    };
    // 2048 and 4096 are already powers of two and are not rounded further; 5800 goes up to 8192
    // and gives 2048. For 1 the quarter is less than a whole megabyte and becomes 0, for 3 it is 4
    // / 4.
    const Case cases[] = {{2048, 512}, {2900, 1024}, {0, 0}, {1, 0}, {3, 1}, {4096, 1024}, {5800, 2048}};
    for (const Case& c : cases)
        EXPECT_EQ(GraphicsMemorySizeMBOf(c.physical), c.expected) << c.physical;
}

TEST_F(PlatformServicesTest, BackupFlagsSetOrRemoveTheAttribute)
{
    const std::string path = TestEnvironment::MakeTempFolder("backup") + "/save.dat";
    // The temporary stream closes at the end of the statement, so the file exists before its
    // attributes are touched.
    std::ofstream(path) << "saved game";
    uint8_t probe = 1;
    // Skips only when the file system reports that it lacks such attributes; after another error
    // the test goes on.
    if (darwin::setxattr(path.c_str(), "nuvro.probe", &probe, 1, 0, 0) != 0 && (errno == ENOTSUP || errno == EOPNOTSUPP))
        GTEST_SKIP() << "the file system has no user attributes";

    auto excluded = [&] {
        // Starts at 0 and also checks the returned length, so a missing attribute cannot pass for
        // a set one.
        uint8_t value = 0;
        return darwin::getxattr(path.c_str(), "com.apple.MobileBackup", &value, 1, 0, 0) == 1 && value == 1;
    };
    struct Step
    {
        uint32_t mask;
        uint32_t flags;
        bool result;
        bool excludedAfter;
    };
    // The steps share one file, so each starts from the state the previous one left: the second
    // and third expect true only because the first set the attribute, and the last fails because
    // the step before it removed it.
    const Step steps[] = {
        {1, 1, true, true},    // exclude
        {1, 0, true, true},    // mask 1 with the flag cleared changes nothing
        {2, 0, true, true},    // neither flag in the mask
        {8, 0, true, false},   // mask 8 removes the attribute
        {8, 8, true, true},
        {9, 0, true, false},
        {8, 0, false, false},  // removing what is not there fails
    };
    for (const Step& step : steps)
    {
        EXPECT_EQ(ApplyBackupFileFlags(path.c_str(), step.mask, step.flags), step.result) << step.mask << "/" << step.flags;
        EXPECT_EQ(excluded(), step.excludedAfter) << step.mask << "/" << step.flags;
    }
    // Setting the attribute on a file that does not exist must report the failure.
    EXPECT_FALSE(NuvroSetExcludedFromBackup((path + ".missing").c_str(), true));
}

TEST_F(PlatformServicesTest, TheAdvertisingIdentifierStaysEmptyWhileTrackingIsOff)
{
    DeviceProfile profile;
    profile.advertisingIdentifier = "11111111-2222-3333-4444-555555555555";
    profile.advertisingTracking = false;
    SetDeviceProfile(profile);
    AdvertisingIdentifierInfo info;
    // Old text in the caller's struct must be overwritten, not kept, when there is no identifier
    // to give.
    info.identifier = "stale";
    EXPECT_TRUE(GetAdvertisingIdentifierInfo(info));
    EXPECT_EQ(info.identifier, "");
    EXPECT_FALSE(info.trackingEnabled);

    profile.advertisingTracking = true;
    // No cache is reset between the profiles: the flag and the identifier are asked for again at
    // each call.
    SetDeviceProfile(profile);
    EXPECT_TRUE(GetAdvertisingIdentifierInfo(info));
    EXPECT_EQ(info.identifier, "11111111-2222-3333-4444-555555555555");
    EXPECT_TRUE(info.trackingEnabled);

    // Tracking is still on here, so the empty text comes from the missing ad support and not from
    // the tracking test.
    profile.adSupport = false;
    SetDeviceProfile(profile);
    EXPECT_TRUE(GetAdvertisingIdentifierInfo(info));
    EXPECT_EQ(info.identifier, "");
}

TEST_F(PlatformServicesTest, TheEngineAsksTheDeviceThroughTheSystemInformationTable)
{
    DeviceProfile profile;
    profile.advertisingIdentifier = "11111111-2222-3333-4444-555555555555";
    profile.advertisingTracking = true;
    SetDeviceProfile(profile);
    InstallDeviceSystemInformationCalls();
    SystemInformationCalls& calls = GetSystemInformationCalls();
    // Asked through the engine's own function, which shows that the installed entry is the one
    // used.
    EXPECT_EQ(systeminfo::GetProcessorCount(), NuvroGetProcessorCount());
    const std::string home = getenv("HOME");
    EXPECT_EQ(systeminfo::GetDocumentsDirectory(), (home + "/Documents").c_str());
    EXPECT_EQ(systeminfo::GetCachesDirectory(), (home + "/Library/Caches").c_str());
    EXPECT_STREQ(NuvroGetLibraryPath(), (home + "/Library").c_str());
    EXPECT_EQ(calls.getAdvertisingIdentifier(), "11111111-2222-3333-4444-555555555555");
    EXPECT_TRUE(calls.isAdvertisingTrackingEnabled());
    // Two readings can be equal, so the test asks only that the clock does not go back.
    const double first = systeminfo::GetElapsedSeconds();
    EXPECT_GE(systeminfo::GetElapsedSeconds(), first);
    // The same copy every time.
    EXPECT_EQ(NuvroGetCachesPath(), NuvroGetCachesPath());
}

TEST_F(PlatformServicesTest, SmallFacts)
{
    EXPECT_EQ(GetProcessorFrequencyMHz(), 0);
    EXPECT_FALSE(GetProcessorTypeString().empty());
    EXPECT_FALSE(IsARKitLoaded());
    EXPECT_FALSE(GetHideHomeButton());   // no player settings loaded
    EXPECT_EQ(GetDeferSystemGesturesMode(), 0);
    DeviceProfile profile;
    // An iPad model stands for the devices that are not an iPhone; the shell's caches are dropped
    // so that the new model is read.
    profile.model = "iPad7,5";
    SetDeviceProfile(profile);
    NuvroResetDeviceInfoCaches();
    EXPECT_FALSE(IsDeviceIPhone());
}
}
