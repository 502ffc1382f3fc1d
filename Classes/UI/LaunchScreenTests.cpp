/*
 * Checks how the launch screen picks its image, orientation and layout, first through functions
 * that take all their input as arguments, then through the whole path from a bundle folder to a
 * window. The table tests need no setup. The bundle tests write an Info.plist and resource files
 * into a temporary folder, call ShowSplashScreen, and read the outcome from the launch screen
 * state, the window and the surface size. That state outlives a single test, so it is reset before
 * and after each one, and also between the steps inside a test.
 */
#include "Classes/UI/LaunchScreen.h"

#include <gtest/gtest.h>

#include <plist/plist.h>

#include <filesystem>
#include <fstream>

#include "Classes/UI/ActivityIndicator.h"
#include "Classes/UI/OrientationSupport.h"
#include "Platform/Foundation/NSBundle.h"
#include "Platform/Foundation/PropertyList.h"
#include "Platform/TestSupport/TestEnvironment.h"
#include "Platform/UIKit/UIDevice.h"
#include "Platform/UIKit/UITouch.h"
#include "Platform/UIKit/UIViewController.h"
#include "PlatformDependent/iPhonePlayer/ScreenManagerIPhone.h"

namespace
{
TEST(LaunchScreenTest, LaunchImageCandidatesByScreen)
{
    OrientationMask portrait;
    portrait.portrait = true;
    OrientationMask landscape;
    landscape.landscapeLeft = true;
    landscape.landscapeRight = true;
    struct Case
    {
        int idiom;
        OrientationMask mask;
        double width, height;
        int orientation;
        double scale;
        std::vector<std::string> names;
    };
    // The whole list is compared, so the order of the names counts as well: the most specific
    // comes first and plain LaunchImage last. On a 375x667 phone, scale 2 puts the 800-667h@2x
    // name first, while scale 1 puts the name without a scale suffix first and keeps the @2x one
    // as second choice. The 812x375 row carries its long side in pixels, 812 * 3 = 2436, where the
    // other phone names carry points.
    const Case cases[] = {
        {0, portrait, 375, 667, 1, 2, {"LaunchImage-800-667h@2x", "LaunchImage~667h", "LaunchImage@2x", "LaunchImage"}},
        {0, portrait, 375, 667, 1, 1, {"LaunchImage-800-667h", "LaunchImage-800-667h@2x", "LaunchImage~667h", "LaunchImage"}},
        {0, portrait, 414, 736, 1, 3, {"LaunchImage-800-Portrait-736h@3x", "LaunchImage~736h", "LaunchImage@2x", "LaunchImage"}},
        {0, portrait, 320, 568, 1, 2, {"LaunchImage-700-568h@2x", "LaunchImage~568h", "LaunchImage@2x", "LaunchImage"}},
        {0, landscape, 812, 375, 3, 3, {"LaunchImage-1100-Landscape-2436h@3x", "LaunchImage@2x", "LaunchImage"}},
        {0, portrait, 320, 480, 1, 1, {"LaunchImage"}},
        {1, landscape, 1024, 768, 3, 2, {"LaunchImage-700-Landscape@2x~ipad", "LaunchImage"}},
        {1, portrait, 768, 1024, 1, 1, {"LaunchImage-700-Portrait~ipad", "LaunchImage"}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(LaunchImageCandidates(c.idiom, c.mask, c.width, c.height, c.orientation, c.scale), c.names) << c.width << "x" << c.height << "@" << c.scale;
}

TEST(LaunchScreenTest, OrientationSuffixFollowsTheMask)
{
    OrientationMask portrait;
    portrait.portraitUpsideDown = true;
    OrientationMask landscape;
    landscape.landscapeRight = true;
    // With both families allowed the orientation argument decides: 3 gives landscape, 2 gives
    // portrait. With one family allowed the mask wins over the argument, so the landscape mask
    // gives -Landscape even for orientation 1.
    OrientationMask both = portrait;
    both.landscapeLeft = true;
    EXPECT_STREQ(OrientationSuffix(both, 3), "-Landscape");
    EXPECT_STREQ(OrientationSuffix(both, 2), "-Portrait");
    EXPECT_STREQ(OrientationSuffix(portrait, 3), "-Portrait") << "landscape not allowed: the portrait image";
    EXPECT_STREQ(OrientationSuffix(landscape, 1), "-Landscape");
    // An empty mask allows no portrait, so it ends in the landscape suffix although the
    // orientation passed is portrait.
    EXPECT_STREQ(OrientationSuffix(OrientationMask(), 1), "-Landscape");
}
} // namespace

namespace
{
// The mask's landscape names run crosswise to those of the Info file: the entry kLandscapeRight
// (orientation 3) sets landscapeLeft, and kLandscapeLeft (orientation 4) sets landscapeRight. A
// row for kLandscapeRight alone therefore needs true as the third argument, not the fourth.
OrientationMask Mask(bool portrait, bool upsideDown, bool landscapeLeft, bool landscapeRight)
{
    OrientationMask mask;
    mask.portrait = portrait;
    mask.portraitUpsideDown = upsideDown;
    mask.landscapeLeft = landscapeLeft;
    mask.landscapeRight = landscapeRight;
    return mask;
}

const char* const kPortrait = "UIInterfaceOrientationPortrait";
const char* const kUpsideDown = "UIInterfaceOrientationPortraitUpsideDown";
const char* const kLandscapeRight = "UIInterfaceOrientationLandscapeRight"; // orientation 3
const char* const kLandscapeLeft = "UIInterfaceOrientationLandscapeLeft";   // orientation 4

TEST(LaunchScreenTest, TheControllerDecidesOrientationsFromTheInfoFileAndTheDevice)
{
    struct Case
    {
        const char* what;
        std::vector<std::string> entries;
        const char* launchName;
        int idiom;
        bool upsideDown, os11;
        float width, height;
        // The orientation the controller has at the time of the call. It reaches the result only
        // where the layout autorotates: the 414x736 row passes 3 and shows 3, the old-system row
        // passes 3 and shows 1.
        int controllerOrientation;
        OrientationMask mask;
        bool autorotates, usesNib;
        // The fixed orientation is worked out apart from the shown one, and the two may differ:
        // the tablet row has fixed 3 but shows 4, the controller's own orientation.
        int fixed, shown;
        bool message;
    };
    // Rows that differ in one input show what that input decides. The two rows with portrait and
    // landscape right differ only in the system version: from 11 on, both orientations stay in the
    // mask and the layout autorotates; before it, the mask shrinks to portrait alone. The first
    // launch nib row lists both landscapes, yet only orientation 3 is left in its mask.
    const Case cases[] = {
        {"upside down only, device without it", {kUpsideDown}, nullptr, 0, false, true, 375, 667, 1, Mask(true, false, false, false), true, false, 1, 1, true},
        {"all, device without upside down", {kPortrait, kUpsideDown, kLandscapeRight, kLandscapeLeft}, nullptr, 0, false, true, 414, 736, 3,
         Mask(true, false, true, true), true, false, 1, 3, false},
        {"667 pt phone autorotating shows portrait", {kPortrait, kLandscapeRight}, nullptr, 0, true, true, 375, 667, 3, Mask(true, false, true, false), true, false, 1, 1, false},
        {"old system keeps the fixed orientation", {kPortrait, kLandscapeRight}, nullptr, 0, true, false, 375, 667, 3, Mask(true, false, false, false), false, false, 1, 1, false},
        {"landscape launch nib", {kLandscapeRight, kLandscapeLeft}, "LaunchScreen-iPhone", 0, true, false, 375, 667, 1, Mask(false, false, true, false), false, true, 3, 3, false},
        {"landscape-left-only launch nib", {kLandscapeLeft}, "LaunchScreen-iPhone", 0, true, false, 375, 667, 1, Mask(false, false, false, true), false, true, 4, 4, false},
        {"another idiom's nib is no launch nib", {kLandscapeLeft}, "LaunchScreen-iPad", 0, true, false, 320, 480, 4, Mask(false, false, false, true), false, false, 1, 1, false},
        {"tablet autorotates", {kLandscapeLeft}, "LaunchScreen-iPad", 1, true, false, 768, 1024, 4, Mask(false, false, false, true), true, true, 3, 4, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        LaunchScreenDevice device;
        device.idiom = c.idiom;
        device.supportsUpsideDown = c.upsideDown;
        device.osVersionAtLeast11 = c.os11;
        device.screenWidth = c.width;
        device.screenHeight = c.height;
        std::string message;
        const LaunchScreenLayout layout = ComputeLaunchScreenLayout(c.entries, c.launchName, device, c.controllerOrientation, &message);
        EXPECT_EQ(LaunchScreenOrientationMask(layout.supported), LaunchScreenOrientationMask(c.mask));
        EXPECT_EQ(layout.autorotates, c.autorotates);
        EXPECT_EQ(layout.usesLaunchNib, c.usesNib);
        EXPECT_EQ(layout.fixedOrientation, c.fixed);
        EXPECT_EQ(layout.shownOrientation, c.shown);
        // The message is compared in each row, so it must stay empty unless portrait was put in
        // place of upside down. The second row also loses upside down but has other orientations
        // left, and gets no message.
        EXPECT_EQ(message, c.message ? "This device does not support UpsideDown orientation, so we switched to Portrait." : "");
    }
}

// Gives each test its own bundle folder, a 375x667 phone at scale 2, and a window of the same size
// in points.
class LaunchScreenBundleTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_Bundle = TestEnvironment::MakeTempFolder("launch");
        NSBundle::SetMainBundlePath(m_Bundle);
        ResetLaunchScreenForTests();
        m_Device.screenWidth = 375;
        m_Device.screenHeight = 667;
        m_Device.screenScale = 2;
        m_Device.screenScaleFactor = 2;
        // Before system 11 a phone keeps one fixed orientation, so a test that wants rotation has
        // to set this to true itself.
        m_Device.osVersionAtLeast11 = false;
    }
    // The window is a member and is destroyed only after TearDown has run, so the launch screen is
    // reset while the window it was shown in still exists.
    void TearDown() override
    {
        ResetLaunchScreenForTests();
        UIDevice::currentDevice().ResetForTests();
        NSBundle::SetMainBundlePath("");
    }
    // Replaces the whole Info.plist, so nothing from an earlier call survives in it. A null
    // launchName leaves the launch name key out. The ASSERT inside ends only this helper, not the
    // test that called it.
    void WriteInfo(const std::vector<const char*>& orientations, const char* launchName)
    {
        PropertyListDictionary info;
        plist_t array = plist_new_array();
        for (const char* orientation : orientations)
            plist_array_append_item(array, plist_new_string(orientation));
        info["UISupportedInterfaceOrientations"] = FoundationObject::OtherWithNode(array);
        if (launchName != nullptr)
            info["UILaunchStoryboardName"] = FoundationObject::StringWithUTF8String(launchName);
        std::string error;
        ASSERT_TRUE(WriteFileAtomically(m_Bundle + "/Info.plist", SerializePropertyListDictionary(info), error)) << error;
        NSBundle::SetMainBundlePath(m_Bundle);
    }
    // The temporary stream closes at the end of the statement, so the file is on disk before the
    // next call looks for it. Its content is a single letter: the tests check which path was
    // chosen, not what the picture holds.
    void Touch(const std::string& name) { std::ofstream(m_Bundle + "/" + name) << "x"; }

    std::string m_Bundle;
    LaunchScreenDevice m_Device;
    UIWindow m_Window{CGRect{0.0f, 0.0f, 375.0f, 667.0f}};
};

// The best launch image the bundle has is shown; without any the view stays empty, and a
// launch nib or storyboard wins over images.
TEST_F(LaunchScreenBundleTest, TheLaunchScreenShowsTheBundlesBestLaunchResource)
{
    WriteInfo({kPortrait}, nullptr);
    // Neither file is the first candidate for this screen, LaunchImage-800-667h@2x. The search has
    // to pass over missing names and stop at ~667h, which stands before plain LaunchImage.
    Touch("LaunchImage.png");
    Touch("LaunchImage~667h.png");
    ShowSplashScreen(m_Window, m_Device);
    // The reference is kept through the later resets and shows, so these have to change the same
    // state object rather than replace it.
    const LaunchScreenState& state = GetLaunchScreenState();
    EXPECT_TRUE(state.shown);
    EXPECT_EQ(state.imagePath, m_Bundle + "/LaunchImage~667h.png");
    EXPECT_FALSE(state.showsLaunchNib);
    // The engine hears of the screen in pixels.
    uint32_t width = 0, height = 0;
    NuvroGetSurfaceSize(&width, &height);
    // 375 * 2 = 750 and 667 * 2 = 1334.
    EXPECT_EQ(width, 750u);
    EXPECT_EQ(height, 1334u);
    ShowSplashScreen(m_Window, m_Device);
    EXPECT_EQ(state.imagePath, m_Bundle + "/LaunchImage~667h.png") << "shown once";
    HideSplashScreen();
    EXPECT_FALSE(state.shown);

    ResetLaunchScreenForTests();
    WriteInfo({kLandscapeRight}, "LaunchScreen-iPhone");
    // The images of the first part are still in the folder, so the empty imagePath below shows
    // that the nib took precedence and not that there was no image to find.
    Touch("LaunchScreen-iPhone.nib");
    ShowSplashScreen(m_Window, m_Device);
    EXPECT_TRUE(state.showsLaunchNib);
    EXPECT_TRUE(state.imagePath.empty());
    // The controller allows landscape only: the interface turns to it under the nib.
    EXPECT_EQ(m_Window.rootViewController(), GetLaunchScreenController());
    EXPECT_EQ(m_Window.interfaceOrientation(), 3);
    EXPECT_EQ(state.layout.shownOrientation, 3);
    EXPECT_FLOAT_EQ(state.viewWidth, 667.0f);
    EXPECT_FLOAT_EQ(state.viewHeight, 375.0f);
    // Turned back to portrait by the system, the nib stays in its own orientation: turned
    // a quarter, with swapped bounds.
    // Laid out, the nib's view fills the launch view.
    ASSERT_NE(GetLaunchScreenContentView(), nullptr);
    // The content view's frame is read only after a layout pass, which is asked for here by hand.
    GetLaunchScreenView()->layoutSubviews();
    EXPECT_FLOAT_EQ(GetLaunchScreenContentView()->frame().width, 667.0f);
    EXPECT_FLOAT_EQ(GetLaunchScreenContentView()->frame().height, 375.0f);
    // The window is turned directly, to an orientation that the Info file does not list.
    m_Window.RotateInterfaceTo(1);
    // The nib's view keeps filling the launch view as the window lays it out again.
    EXPECT_FLOAT_EQ(GetLaunchScreenContentView()->frame().width, GetLaunchScreenView()->boundsWidth());
    EXPECT_FLOAT_EQ(GetLaunchScreenContentView()->frame().height, GetLaunchScreenView()->boundsHeight());
    EXPECT_EQ(state.interfaceOrientation, 1);
    EXPECT_FLOAT_EQ(state.viewWidth, 375.0f);
    EXPECT_FLOAT_EQ(state.viewHeight, 667.0f);
    // The view's transform makes up for the turn: applied to interface orientation 1 it leads back
    // to 3, the orientation the nib was shown in.
    EXPECT_EQ(OrientationAfterTransform(1, state.viewTransform), 3);

    // A storyboard's initial controller becomes the window's root; no launch view is made.
    ResetLaunchScreenForTests();
    // The nib and the Info entry naming it are still in place, so the storyboard wins over both.
    // An empty folder of this name is enough for that.
    std::filesystem::create_directory(m_Bundle + "/LaunchScreen.storyboardc");
    ShowSplashScreen(m_Window, m_Device);
    EXPECT_TRUE(state.fromStoryboard);
    EXPECT_FALSE(state.showsLaunchNib);
    ASSERT_NE(GetLaunchScreenController(), nullptr);
    EXPECT_EQ(m_Window.rootViewController(), GetLaunchScreenController());
    EXPECT_NE(GetLaunchScreenController()->view(), nullptr);
    EXPECT_EQ(GetLaunchScreenView(), nullptr);
    HideSplashScreen();
    EXPECT_EQ(m_Window.rootViewController(), nullptr) << "the released controller leaves the window";
}

// A launch screen that follows rotations takes the landscape image when the device turns
// and the interface follows it.
TEST_F(LaunchScreenBundleTest, AnAutorotatingLaunchScreenFollowsTheDevice)
{
    // With this flag false the same two Info entries would leave the launch screen fixed in
    // portrait, and the turn below would have nothing to follow.
    m_Device.osVersionAtLeast11 = true;
    WriteInfo({kPortrait, kLandscapeRight}, nullptr);
    Touch("LaunchImage~667h.png");
    Touch("LaunchImage.png");
    ShowSplashScreen(m_Window, m_Device);
    const LaunchScreenState& state = GetLaunchScreenState();
    ASSERT_TRUE(state.layout.autorotates);
    EXPECT_EQ(state.imagePath, m_Bundle + "/LaunchImage~667h.png");
    UIDevice::currentDevice().beginGeneratingDeviceOrientationNotifications();
    // Device orientation 4 brings the interface to orientation 3, the landscape that the
    // kLandscapeRight entry allows.
    UIDevice::currentDevice().SetOrientationForTests(4);
    m_Window.attemptRotationToDeviceOrientation();
    EXPECT_EQ(m_Window.interfaceOrientation(), 3);
    EXPECT_EQ(state.interfaceOrientation, 3);
    EXPECT_FLOAT_EQ(state.viewWidth, 667.0f);
    EXPECT_FLOAT_EQ(state.viewHeight, 375.0f);
    uint32_t width = 0, height = 0;
    NuvroGetSurfaceSize(&width, &height);
    // The surface turns with the interface: 667 * 2 = 1334 wide and 375 * 2 = 750 high.
    EXPECT_EQ(width, 1334u);
    EXPECT_EQ(height, 750u);
}

// The Info file's style lays the indicator over the launch view's centre; without the key,
// or over a storyboard, there is nothing to show on.
TEST_F(LaunchScreenBundleTest, TheLaunchIndicatorTakesTheInfoFilesStyle)
{
    const struct
    {
        // A null style stands for an Info file without the key.
        FoundationObjectRef style;
        bool storyboard;
        // -1 means that no indicator is shown.
        int shownStyle;
        bool centred;
    } cases[] = {
        {FoundationObject::NumberWithLongLong(2), false, 2, true},
        {FoundationObject::StringWithUTF8String("1"), false, 1, true},
        {nullptr, false, -1, false},
        {FoundationObject::NumberWithLongLong(-1), false, -1, false},
        {FoundationObject::NumberWithLongLong(0), true, 0, false},
    };
    for (const auto& c : cases)
    {
        // Both the launch screen and the indicator are cleared first, or the style of the round
        // before could pass for the result of this one.
        ResetLaunchScreenForTests();
        NuvroStopActivityIndicator();
        PropertyListDictionary info;
        if (c.style != nullptr)
            info["Nuvro_LoadingActivityIndicatorStyle"] = c.style;
        std::string error;
        ASSERT_TRUE(WriteFileAtomically(m_Bundle + "/Info.plist", SerializePropertyListDictionary(info), error)) << error;
        NSBundle::SetMainBundlePath(m_Bundle);
        if (c.storyboard)
            std::filesystem::create_directory(m_Bundle + "/LaunchScreen.storyboardc");
        ShowSplashScreen(m_Window, m_Device);
        ShowLaunchActivityIndicator();
        EXPECT_EQ(GetActivityIndicatorStyle(), c.shownStyle);
        float x = 0.0f, y = 0.0f;
        EXPECT_EQ(GetActivityIndicatorCenter(x, y), c.centred);
        if (c.centred)
        {
            // Half of the 375x667 view: 187.5 and 333.5.
            EXPECT_FLOAT_EQ(x, 187.5f);
            EXPECT_FLOAT_EQ(y, 333.5f);
        }
        // Runs in each round: remove does nothing when the folder is absent, and it can delete the
        // storyboard folder because that is empty. Left behind, the folder would turn a later
        // round into a storyboard case.
        std::filesystem::remove(m_Bundle + "/LaunchScreen.storyboardc");
    }
    // The last round left style 0 in place, so the -1 expected next comes from this call.
    NuvroStopActivityIndicator();
    EXPECT_EQ(GetActivityIndicatorStyle(), -1);
}

TEST_F(LaunchScreenBundleTest, WithoutLaunchImagesTheViewStaysEmpty)
{
    WriteInfo({kPortrait}, nullptr);
    ShowSplashScreen(m_Window, m_Device);
    // The launch screen counts as shown even with no image, nib or storyboard. A null content view
    // and an empty path are the normal result here, and the launch name is null because the Info
    // file has none.
    EXPECT_TRUE(GetLaunchScreenState().shown);
    EXPECT_TRUE(GetLaunchScreenState().imagePath.empty());
    EXPECT_EQ(NuvroGetLaunchScreenName(), nullptr);
    EXPECT_EQ(GetLaunchScreenContentView(), nullptr);
}
} // namespace
