#pragma once
// The launch screen: its controller's orientation decisions, the choice among the
// launch storyboard, nib and images, and the launch images to try, best first, for the
// device idiom (0 phone, 1 tablet), the orientations the bundle supports, the screen in
// points, the orientation it is shown in and the screen scale. Main thread only.

#include <string>
#include <vector>

#include "Platform/UIKit/CGAffineTransform.h"

// The bundle's supported interface orientations; landscapeLeft stands for orientation 3
// and landscapeRight for orientation 4.
struct OrientationMask
{
    bool portrait = false;
    bool portraitUpsideDown = false;
    bool landscapeLeft = false;
    bool landscapeRight = false;
};

// "-Portrait" or "-Landscape": the orientation's own kind when the mask allows it, else
// portrait when any portrait orientation is allowed.
const char* OrientationSuffix(const OrientationMask& mask, int orientation);
std::vector<std::string> LaunchImageCandidates(int idiom, const OrientationMask& mask, double width, double height, int orientation, double scale);

class UIView;
class UIViewController;
class UIWindow;

// What the launch screen controller learns of the device when it is made; the shell
// fills it (idiom 0 phone, 1 tablet; the main screen in points, portrait).
struct LaunchScreenDevice
{
    int idiom = 0;
    bool supportsUpsideDown = true;
    bool osVersionAtLeast11 = true;
    float screenWidth = 0.0f;
    float screenHeight = 0.0f;
    float screenScale = 1.0f;
    // The screen's pixels per point as the rendering surface uses them.
    float screenScaleFactor = 1.0f;
    // The interface orientation of the window's root view (1 to 4).
    int interfaceOrientation = 1;
};

// The controller's decisions at its creation: the orientations it allows, whether the
// launch screen follows rotations, whether the launch nib is shown, the orientation a
// screen that does not rotate keeps, and the orientation it is first shown in.
struct LaunchScreenLayout
{
    OrientationMask supported;
    bool autorotates = false;
    bool usesLaunchNib = false;
    int fixedOrientation = 1;
    int shownOrientation = 1;
};

// From the Info file's "UISupportedInterfaceOrientations" entries, its launch screen
// name (null without one) and the orientation the controller's view has. A device
// without portrait upside down loses it; with nothing left portrait is forced, and
// `message` gets the text written to standard output.
LaunchScreenLayout ComputeLaunchScreenLayout(const std::vector<std::string>& supportedOrientations, const char* launchScreenName,
                                             const LaunchScreenDevice& device, int controllerOrientation, std::string* message);
// The UIKit orientation mask the controller answers (2 portrait, 4 upside down, 8 and 16
// the landscapes).
int LaunchScreenOrientationMask(const OrientationMask& mask);

// The launch screen shown over the window until the game's interface is: the bundle's
// launch storyboard ("LaunchScreen.storyboardc"), else this idiom's launch nib
// ("LaunchScreen-iPhone.nib" or "LaunchScreen-iPad.nib", when the Info file names it),
// else the best launch image among the bundle's "<name>.png" files. The storyboard's
// initial controller, or the launch view's own controller, becomes the window's root;
// the nib's first top-level view lies over the launch view.
struct LaunchScreenState
{
    bool shown = false;
    bool fromStoryboard = false;
    bool showsLaunchNib = false;
    // The bundle file of the launch image, empty when none was found.
    std::string imagePath;
    LaunchScreenLayout layout;
    // The interface orientation under the view, the view's turn from it and its bounds
    // in points after the turn.
    int interfaceOrientation = 1;
    CGAffineTransform viewTransform;
    float viewWidth = 0.0f;
    float viewHeight = 0.0f;
};

// Once per process; the window's root view controller becomes the launch screen's, and
// the interface turns to an orientation it allows. The screen size is reported to the
// engine for the orientation it is shown in.
void ShowSplashScreen(UIWindow& window, const LaunchScreenDevice& device);
// The launch screen goes; its view and controller are released.
void HideSplashScreen();
// The launch screen's controller and view while shown (no view over a storyboard).
UIViewController* GetLaunchScreenController();
UIView* GetLaunchScreenView();
// The nib's view, else the launch image's view, filling the launch view; null for none.
UIView* GetLaunchScreenContentView();
// The activity indicator over the launch screen's view, in the style of the Info file's
// "Nuvro_LoadingActivityIndicatorStyle" (-1, none, without it). A launch storyboard
// leaves no view, and the indicator has no parent to show on.
void ShowLaunchActivityIndicator();
// A rotation of the interface to the orientation: a launch screen that follows rotations
// takes the new orientation's image, one that does not stays turned to its own.
void LaunchScreenInterfaceRotated(int orientation);
const LaunchScreenState& GetLaunchScreenState();
// The Info file's "UILaunchStoryboardName", read once; null without one.
const char* NuvroGetLaunchScreenName();
// Back to nothing shown and nothing read (tests).
void ResetLaunchScreenForTests();
