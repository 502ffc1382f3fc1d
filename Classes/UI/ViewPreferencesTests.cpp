/*
 * Checks the view preferences against Info files written for each case, and the activity indicator
 * against a plain parent view. Both keep state for the whole process, so the tests reset the
 * preferences and stop the indicator themselves.
 */
#include "Classes/UI/ViewPreferences.h"

#include <gtest/gtest.h>

#include "Classes/UI/ActivityIndicator.h"
#include "Platform/Foundation/FoundationTestSupport.h"
#include "Platform/UIKit/UITouch.h"

namespace
{
// Wraps the entries in a complete property list; an empty string gives an empty dictionary, the
// case of missing keys.
std::string InfoWith(const std::string& entries)
{
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\">\n<dict>\n" + entries + "</dict>\n</plist>\n";
}

TEST(ViewPreferencesTest, StatusBarAnswersComeFromTheInfoFileOnce)
{
    struct Case
    {
        std::string entries;
        bool hidden;
        int style;
    };
    // The first row pins the defaults: without keys the bar is hidden and its style is 0. The last
    // shows that another style name also gives 0.
    const Case cases[] = {
        {"", true, 0},
        {"<key>UIStatusBarHidden</key><false/>", false, 0},
        {"<key>UIStatusBarHidden</key><true/><key>UIStatusBarStyle</key><string>UIStatusBarStyleLightContent</string>", true, 1},
        {"<key>UIStatusBarStyle</key><string>UIStatusBarStyleDarkContent</string>", true, 0},
    };
    for (const Case& c : cases)
    {
        FoundationTestFolders folders;
        folders.WriteBundleFile("Info.plist", InfoWith(c.entries));
        NSBundle::SetMainBundlePath(folders.Bundle());
        // Without this the answers kept from the previous case would be returned and its file
        // never looked at.
        ResetViewPreferencesForTests();
        EXPECT_EQ(PrefersStatusBarHidden(), c.hidden) << c.entries;
        EXPECT_EQ(PreferredStatusBarStyle(), c.style) << c.entries;
        // Read once: a changed file is not read again.
        folders.WriteBundleFile("Info.plist", InfoWith("<key>UIStatusBarHidden</key><false/><key>UIStatusBarStyle</key><string>UIStatusBarStyleLightContent</string>"));
        // The path is set again after the rewrite, and the old answers must still come back from
        // the kept statics.
        NSBundle::SetMainBundlePath(folders.Bundle());
        EXPECT_EQ(PrefersStatusBarHidden(), c.hidden) << c.entries;
        EXPECT_EQ(PreferredStatusBarStyle(), c.style) << c.entries;
    }
    // Leaves no answer from the last case's file behind for later tests.
    ResetViewPreferencesForTests();
    // Without player settings nothing is deferred or hidden.
    EXPECT_EQ(PreferredScreenEdgesDeferringSystemGestures(), 0u);
    EXPECT_FALSE(PrefersHomeIndicatorAutoHidden());
}

TEST(ViewPreferencesTest, OneActivityIndicatorAtATimeCentredInItsParent)
{
    UIView parent(CGRect{0.0f, 0.0f, 375.0f, 667.0f});
    ShowActivityIndicator(&parent, -1);
    EXPECT_EQ(GetActivityIndicatorStyle(), -1) << "a negative style shows nothing";
    ShowActivityIndicator(&parent, 2);
    EXPECT_EQ(GetActivityIndicatorStyle(), 2);
    ShowActivityIndicator(&parent, 0);
    EXPECT_EQ(GetActivityIndicatorStyle(), 2) << "a second show while one is shown does nothing";
    float x = 0.0f;
    float y = 0.0f;
    ASSERT_TRUE(GetActivityIndicatorCenter(x, y));
    // The centre is half the parent's size: 375 / 2 and 667 / 2.
    EXPECT_FLOAT_EQ(x, 187.5f);
    EXPECT_FLOAT_EQ(y, 333.5f);
    NuvroStopActivityIndicator();
    // Stopping brings the style back to -1, the value that stands for no indicator.
    EXPECT_EQ(GetActivityIndicatorStyle(), -1);
    // Without player settings the script request has no style to show.
    NuvroStartActivityIndicator(&parent);
    EXPECT_EQ(GetActivityIndicatorStyle(), -1);
}
} // namespace
