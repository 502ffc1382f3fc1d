/*
 * Checks that a request for the advertising identifier reports to its listener and that the bundle
 * texts are cached, with lambdas standing in for the platform. A test that needs a certain answer
 * installs its lambda through GetSystemInformationCalls before it asks. The fixture's teardown
 * resets those calls and ApplicationInfo, since both outlive a test and would carry its answers
 * into the next.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Runtime/Application/AdvertisingIdentifier.h"
#include "Runtime/Utilities/SystemInformation.h"

namespace
{
struct RecordingListener : AdvertisingIdentifierListener
{
    std::vector<std::string> identifiers;
    std::vector<bool> tracking;
    void OnAdvertisingIdentifier(AdvertisingIdentifierRequests& service, bool trackingEnabled, const core::string& error) override
    {
        identifiers.push_back(service.GetIdentifier().c_str());
        tracking.push_back(trackingEnabled);
        EXPECT_TRUE(error.empty());
    }
};

class ApplicationRecordsTest : public ::testing::Test
{
protected:
    void TearDown() override
    {
        ResetSystemInformationCalls();
        ApplicationInfo::Instance().Reset();
    }
};

TEST_F(ApplicationRecordsTest, ARequestAnswersItsListenerOnce)
{
    GetSystemInformationCalls().getAdvertisingIdentifier = [] { return core::string("6D92078A-8246-4BA4-AE5B-76104861E7DC"); };
    GetSystemInformationCalls().isAdvertisingTrackingEnabled = [] { return true; };
    RecordingListener listener;
    EXPECT_TRUE(AdvertisingIdentifierRequests::Instance().Request(&listener));
    // The answer has to arrive inside Request, as nothing else runs between that call and these
    // checks.
    EXPECT_EQ(listener.identifiers, (std::vector<std::string>{"6D92078A-8246-4BA4-AE5B-76104861E7DC"}));
    EXPECT_EQ(listener.tracking, (std::vector<bool>{true}));
    EXPECT_EQ(AdvertisingIdentifierRequests::Instance().GetPendingCount(), 0u);
}

TEST_F(ApplicationRecordsTest, ADeviceWithoutAnIdentifierAnswersEmpty)
{
    // This machine's platform layer has none and reports tracking off.
    RecordingListener listener;
    AdvertisingIdentifierRequests::Instance().Request(&listener);
    EXPECT_EQ(listener.identifiers, (std::vector<std::string>{""}));
    EXPECT_EQ(listener.tracking, (std::vector<bool>{false}));
}

int s_BundleReads = 0;

TEST_F(ApplicationRecordsTest, BundleTextsAreReadOnceAndTheShortVersionFallsBack)
{
    // Set back to zero so that the count also holds when the test is repeated in one process.
    s_BundleReads = 0;
    GetSystemInformationCalls().getBundleIdentifier = [] {
        ++s_BundleReads;
        return core::string("com.example.game");
    };
    GetSystemInformationCalls().getBundleVersion = [] { return core::string("412"); };
    ApplicationInfo& info = ApplicationInfo::Instance();
    EXPECT_STREQ(info.GetBundleIdentifier().c_str(), "com.example.game");
    EXPECT_STREQ(info.GetBundleIdentifier().c_str(), "com.example.game");
    EXPECT_EQ(s_BundleReads, 1);
    // No short version call is installed yet, so the bundle version comes back in its place.
    EXPECT_STREQ(info.GetShortVersionString().c_str(), "412");
    // Drops the cached texts, so that the newly installed short version is read instead of an
    // earlier answer.
    info.Reset();
    GetSystemInformationCalls().getBundleShortVersion = [] { return core::string("1.4"); };
    EXPECT_STREQ(info.GetShortVersionString().c_str(), "1.4");
    EXPECT_STREQ(info.GetBundleVersion().c_str(), "412");
}
}
