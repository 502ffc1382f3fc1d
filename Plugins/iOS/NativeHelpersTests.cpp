// The plug-in's helpers: heap copies, the clipboard round trip, the URL-scheme test that
// never reports another app, and the lifecycle reports of the analytics hook.

#include "Plugins/iOS/NativeHelpers.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "Platform/Foundation/NSNotificationCenter.h"
#include "Platform/UIKit/UIDevice.h"
#include "Platform/UIKit/UIPasteboard.h"
#include "Plugins/iOS/TestAnalyticsCollector.h"

namespace
{
TEST(NativeHelpersTest, HeapCopiesAndTheClipboardRoundTrip)
{
    EXPECT_EQ(nullptr, MakeHeapStringCopy(nullptr));
    // The two escaped bytes form one UTF-8 character, so the text has five characters but six
    // bytes, and a copy sized by characters would be cut short.
    const char* original = "h\xC3\xA9llo";
    char* copy = MakeHeapStringCopy(original);
    ASSERT_NE(nullptr, copy);
    // The addresses must differ while the contents match, so handing back the input itself would
    // fail here.
    EXPECT_NE(original, copy);
    EXPECT_STREQ(original, copy);
    std::free(copy);

    UIPasteboard::generalPasteboard().setString(nullptr);
    EXPECT_EQ(nullptr, ClipboardGetText()) << "an empty pasteboard gives null";

    ClipboardSetText(original);
    char* first = ClipboardGetText();
    char* second = ClipboardGetText();
    ASSERT_NE(nullptr, first);
    ASSERT_NE(nullptr, second);
    EXPECT_STREQ(original, first);
    EXPECT_NE(first, second) << "each read is a new copy";
    std::free(first);
    std::free(second);

    // Null is stored as the empty text, unlike the emptied pasteboard above, so the read gives a
    // block to free and not null.
    ClipboardSetText(nullptr);
    char* empty = ClipboardGetText();
    ASSERT_NE(nullptr, empty);
    EXPECT_STREQ("", empty);
    std::free(empty);
}

TEST(NativeHelpersTest, NoURLSchemeIsEverReportedAvailable)
{
    for (const char* url : {"figuresapp://", "http://", "", static_cast<const char*>(nullptr)})
        EXPECT_EQ(0, CheckURLSchemeAvailable(url));
    // Four scheme tests have run by now, and the count covers the whole process, so it also shows
    // that later calls reuse the first delegate.
    EXPECT_EQ(1, CheckURLDelegate::InstancesMade()) << "one tester for the process";
}

TEST(AnalyticsLifecycleHelperTest, LaunchBackgroundAndForegroundSendThreeReportsWithTheSameKeys)
{
    // The notification centre is shared by the process, so it is reset before and after the test
    // to keep registrations from crossing between tests.
    NSNotificationCenter::defaultCenter().ResetForTests();
    TestAnalyticsCollector collector;
    // Loading twice checks that a load replaces the earlier registration: with duplicates, the
    // three observed posts would give six reports.
    AnalyticsLifecycleHelper::load();
    AnalyticsLifecycleHelper::load();
    NSNotificationCenter::defaultCenter().postNotification(UIApplicationDidFinishLaunchingNotification);
    NSNotificationCenter::defaultCenter().postNotification(UIApplicationDidEnterBackgroundNotification);
    NSNotificationCenter::defaultCenter().postNotification(UIApplicationWillEnterForegroundNotification);
    // The helper does not observe this notification, so four posts must still give three reports.
    NSNotificationCenter::defaultCenter().postNotification(UIApplicationDidBecomeActiveNotification);

    const auto reports = collector.Reports();
    ASSERT_EQ(3u, reports.size()) << "one per notification, however often the hook loaded";
    for (const auto& report : reports)
    {
        ASSERT_EQ(2u, report.size());
        EXPECT_EQ("Varoklings 2", report.at(AnalyticsLifecycleHelper::kAppNameKey));
        // A find result of 0 means that the version starts with the collector's part; the bundle's
        // parts after the colon are not checked.
        EXPECT_EQ(0u, report.at(AnalyticsLifecycleHelper::kVersionKey).find("7.1:"));
        // A report does not say which notification caused it, so all three must be equal.
        EXPECT_EQ(reports[0], report);
    }
    NSNotificationCenter::defaultCenter().ResetForTests();
}
} // namespace
