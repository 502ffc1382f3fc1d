/*
 * Checks the device answers by staging a DeviceProfile, emptying the caches and asking the public
 * functions. Staging alone is not enough, because cached answers survive a profile change; several
 * tests rely on exactly that to tell cached answers from fresh ones. The fixture restores the
 * profile, the caches and the application object after each test, since all three are shared by
 * the whole process.
 */
#include "PlatformDependent/iPhonePlayer/DeviceInfo.h"

#include <gtest/gtest.h>

#include <string>

#include "Platform/Darwin/NetworkReachability.h"
#include "Platform/UIKit/DeviceProfile.h"
#include "Platform/UIKit/UIDevice.h"

namespace
{
class DeviceInfoTest : public testing::Test
{
protected:
    // The caches are emptied after the profile is reset, so nothing computed from a staged device
    // reaches the next test.
    void TearDown() override
    {
        ResetDeviceProfile();
        NuvroResetDeviceInfoCaches();
        UIApplication::sharedApplication().ResetForTests();
    }

    // Makes the given model current. The reset comes after the new profile is set, so the next
    // question reads the staged model and not a cached one.
    void StageModel(const char* model)
    {
        DeviceProfile profile;
        profile.model = model;
        SetDeviceProfile(profile);
        NuvroResetDeviceInfoCaches();
    }
};

TEST_F(DeviceInfoTest, TheModelGivesGenerationDensityAndOrientationAbilities)
{
    struct Case
    {
        const char* model;
        int32_t generation;
        float dpi;
        bool upsideDown;
        int32_t mask;
        bool stylus;
    };
    // The rows cover table entries, split families, the three fallbacks and a name that is no
    // known kind. "iPad7,5" and "iPad7,3" share a family but differ in generation and stylus
    // support.
    const Case cases[] = {
        {"iPhone10,6", 39, 458.0f, false, 26, false},
        {"iPhone10,3", 39, 458.0f, false, 26, false},
        {"iPad7,5", 45, 264.0f, true, 30, false},
        {"iPad7,3", 36, 264.0f, true, 30, true},
        {"iPad7,11", 52, 326.0f, true, 30, false},   // the number, not its first digit
        {"iPhone12,8", 10001, 326.0f, true, 30, false},
        {"iPhone12,1", 48, 326.0f, false, 26, false},
        {"iPhone12,10", 10001, 326.0f, true, 30, false},   // "exactly", not a prefix
        {"iPhone11,8", 42, 326.0f, false, 26, false},
        {"iPhone5,3", 17, 326.0f, true, 30, false},
        {"iPhone5,2", 13, 326.0f, true, 30, false},
        {"iPhone2,1", 3, 163.0f, true, 30, false},
        {"iPad2,5", 15, 163.0f, true, 30, false},
        {"iPad6,7", 27, 264.0f, true, 30, true},
        {"iPad4,7", 23, 326.0f, true, 30, false},
        {"iPad11,1", 10002, 264.0f, true, 30, false},
        {"iPod9,1", 10003, 326.0f, true, 30, false},
        {"Watch1,1", 0, 0.0f, true, 30, false},
    };
    for (const Case& c : cases)
    {
        StageModel(c.model);
        EXPECT_STREQ(NuvroGetDeviceModel(), c.model);
        EXPECT_EQ(NuvroGetDeviceGeneration(), c.generation) << c.model;
        // Exact float comparison works here, since the density is returned as the literal from the
        // switch with no arithmetic.
        EXPECT_EQ(NuvroGetScreenDPI(), c.dpi) << c.model;
        EXPECT_EQ(NuvroDeviceSupportsUpsideDown(), c.upsideDown) << c.model;
        EXPECT_EQ(NuvroSupportedOrientationMask(), c.mask) << c.model;
        EXPECT_EQ(NuvroDeviceSupportsStylus(), c.stylus) << c.model;
        // The expected value comes from the row's own name: rfind with position 0 can match only
        // at the start, which makes it a prefix test.
        EXPECT_EQ(NuvroDeviceIsIPhone(), std::string(c.model).rfind("iPhone", 0) == 0) << c.model;
    }
}

TEST_F(DeviceInfoTest, AnUnknownDeviceIsAskedAgainAndItsZeroDensityKept)
{
    StageModel("Watch1,1");
    EXPECT_EQ(NuvroGetDeviceGeneration(), 0);
    EXPECT_EQ(NuvroGetScreenDPI(), 0.0f);
    // The model cache keeps the first answer; the generation of 0 is computed again,
    // the density of 0 is kept.
    EXPECT_EQ(NuvroDeviceGenerationOfModel("iPad7,5"), 45);
    // Asking the mapping functions directly with another model or generation leaves the caches
    // alone, so the stored density is still 0 on the next line.
    EXPECT_EQ(NuvroScreenDPIOfGeneration(45), 264.0f);
    EXPECT_EQ(NuvroGetScreenDPI(), 0.0f);
}

TEST_F(DeviceInfoTest, ReachabilityFlagsGiveTheConnectionKind)
{
    using namespace darwin;
    struct Case
    {
        bool read;
        uint32_t flags;
        int32_t expected;
    };
    // The fourth and fifth rows differ only in the WWAN flag, which turns a connection that is
    // still required from 0 into 1. The last row shows that the transient flag has no influence.
    const Case cases[] = {
        {false, kReachabilityReachable, 0},
        {true, 0, 0},
        {true, kReachabilityConnectionRequired | kReachabilityIsWWAN, 0},   // not reachable
        {true, kReachabilityReachable | kReachabilityConnectionRequired, 0},
        {true, kReachabilityReachable | kReachabilityConnectionRequired | kReachabilityIsWWAN, 1},
        {true, kReachabilityReachable | kReachabilityIsWWAN, 1},
        {true, kReachabilityReachable, 2},
        {true, kReachabilityReachable | kReachabilityTransientConnection, 2},
    };
    for (const Case& c : cases)
        EXPECT_EQ(NuvroInternetReachabilityOfFlags(c.read, c.flags), c.expected) << c.flags;
    // The live answer depends on the machine that runs the test, so only its range is checked.
    const int32_t machine = NuvroGetInternetReachability();
    EXPECT_TRUE(machine >= 0 && machine <= 2);
}

TEST_F(DeviceInfoTest, TextsComeFromTheDeviceOnceAndMissingOnesStayNull)
{
    DeviceProfile profile;
    profile.name = "";
    profile.systemVersion = "13.2.3";
    profile.languages = {"ko-KR", "en-US"};
    SetDeviceProfile(profile);
    NuvroResetDeviceInfoCaches();
    EXPECT_EQ(NuvroGetDeviceName(), nullptr);
    EXPECT_STREQ(NuvroGetSystemName(), "iOS");
    EXPECT_STREQ(NuvroGetSystemVersion(), "13.2.3");
    EXPECT_STREQ(NuvroGetPreferredLanguage(), "ko-KR");
    // Kept to compare the address later and to read the text after a reset.
    const char* version = NuvroGetSystemVersion();

    // The profile changes without a cache reset: the name, which was null, is picked up now, while
    // the version and the language keep their first answers.
    profile.name = "Later Name";
    profile.systemVersion = "14.0";
    profile.languages.clear();
    SetDeviceProfile(profile);
    EXPECT_STREQ(NuvroGetDeviceName(), "Later Name");   // nil cached nothing
    // EXPECT_EQ on two char pointers compares addresses, so this demands the same copy and not
    // just equal text.
    EXPECT_EQ(NuvroGetSystemVersion(), version);        // kept for the process
    EXPECT_STREQ(NuvroGetPreferredLanguage(), "ko-KR");

    NuvroResetDeviceInfoCaches();
    // After the reset the emptied language list is read for the first time, hence null.
    EXPECT_EQ(NuvroGetPreferredLanguage(), nullptr);
    EXPECT_STREQ(version, "13.2.3");   // a handed-out text stays valid
}

TEST_F(DeviceInfoTest, TheAdvertisingIdentifierFollowsTheSystemAndNeedsTheFramework)
{
    DeviceProfile profile;
    profile.advertisingIdentifier = "11111111-2222-3333-4444-555555555555";
    profile.advertisingTracking = true;
    SetDeviceProfile(profile);
    EXPECT_STREQ(NuvroGetAdvertisingIdentifier(), "11111111-2222-3333-4444-555555555555");
    EXPECT_TRUE(NuvroIsAdvertisingTrackingEnabled());
    // No cache reset follows the change, because the identifier getter has to notice a new value
    // by itself.
    profile.advertisingIdentifier = "AAAAAAAA-2222-3333-4444-555555555555";
    SetDeviceProfile(profile);
    EXPECT_STREQ(NuvroGetAdvertisingIdentifier(), "AAAAAAAA-2222-3333-4444-555555555555");

    // advertisingTracking is still true in the profile, so the false answer can come only from the
    // missing framework.
    profile.adSupport = false;
    SetDeviceProfile(profile);
    EXPECT_FALSE(NuvroIsAdvertisingTrackingEnabled());
}

TEST_F(DeviceInfoTest, IdleTimerAndInputOptions)
{
    EXPECT_TRUE(NuvroIsIdleTimerEnabled());
    NuvroSetIdleTimerEnabled(false);
    EXPECT_FALSE(NuvroIsIdleTimerEnabled());
    // Reads the application's own flag, which has the opposite sense, to show that the setter
    // inverted it.
    EXPECT_TRUE(UIApplication::sharedApplication().isIdleTimerDisabled());
    NuvroSetIdleTimerEnabled(true);
    EXPECT_TRUE(NuvroIsIdleTimerEnabled());

    NuvroResetInputOptions();
    EXPECT_FALSE(NuvroGyroscopeUpdatesEnabled());
    EXPECT_FALSE(NuvroStylusPrecisionTouchesEnabled());
    EXPECT_FALSE(NuvroUnhandledExceptionsAreFatal());
    EXPECT_GT(NuvroGetProcessorCount(), 0);
    // No profile is staged in this test, so the answer is compared with that of a
    // default-constructed one.
    EXPECT_EQ(NuvroGetPhysicalMemoryMB(), DeviceProfile().physicalMemoryMB);
}
}
