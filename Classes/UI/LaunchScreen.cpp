/*
 * Puts a launch screen into the window, keeps it right while the interface turns, and takes it
 * down again. ShowSplashScreen prefers a storyboard; without one it computes a layout, makes a
 * view and controller, and fills the view from a nib or an image. Rotations come in through the
 * controller or LaunchScreenInterfaceRotated and meet in LaunchScreenTransitionToOrientation. All
 * of this shares one global record, and the layout must be in it before the controller becomes the
 * window's root, because the controller answers from it. The layout and image name functions work
 * from their arguments alone.
 */
#include "Classes/UI/LaunchScreen.h"

#include <plist/plist.h>
#include <sys/stat.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "Classes/UI/ActivityIndicator.h"
#include "Classes/UI/NuvroViewController.h"
#include "Classes/UI/OrientationSupport.h"
#include "Platform/Foundation/NSBundle.h"
#include "Platform/UIKit/UITouch.h"
#include "Platform/UIKit/UIViewController.h"
#include "PlatformDependent/iPhonePlayer/ScreenManagerIPhone.h"

namespace
{
// Formats without a place for the later strings ignore them. The result is cut at 127 characters,
// far above the names built here.
std::string Formatted(const char* format, const char* a, const char* b = "", const char* c = "")
{
    char name[128];
    std::snprintf(name, sizeof(name), format, a, b, c);
    return name;
}

void LaunchScreenTransitionToOrientation(int orientation);
void OrientLaunchScreenView(int target);

// The controller of a launch screen without storyboard: it allows the bundle's
// orientations and keeps the launch view turned while the interface turns.
class SplashScreenController : public NuvroViewControllerBase
{
public:
    uint32_t supportedInterfaceOrientations() const override;
    void viewWillTransitionToSize(CGSize size, UIViewControllerTransitionCoordinator* coordinator) override;
};

// The launch view: the nib's first top-level view, else the image's view, fills it
// whenever it is laid out.
class SplashScreenView : public UIView
{
public:
    using UIView::UIView;
    // Runs on every layout pass, so the content follows when the launch view's bounds change. The
    // nib's view wins when both exist.
    void layoutSubviews() override
    {
        UIView* content = xibView != nullptr ? xibView.get() : imageView.get();
        if (content != nullptr)
            content->setFrame(CGRect{0.0f, 0.0f, boundsWidth(), boundsHeight()});
    }
    void FreeSubviews()
    {
        // Each subview is taken off its parent while it still exists and only then destroyed. The
        // loop goes over pointers because a unique_ptr cannot be copied into the list.
        for (std::unique_ptr<UIView>* subview : {&xibView, &imageView})
        {
            if (*subview != nullptr)
                (*subview)->removeFromSuperview();
            subview->reset();
        }
    }

    std::unique_ptr<UIView> xibView;
    std::unique_ptr<UIView> imageView;
};

// What the shell shows before the first frame; one per process.
struct LaunchScreen
{
    LaunchScreenState state;
    LaunchScreenDevice device;
    std::unique_ptr<SplashScreenView> view;
    // The storyboard's initial controller, or the launch view's own.
    std::unique_ptr<UIViewController> controller;
    // Tells "not read yet" from "read, but the bundle has no name", so a missing name is not
    // looked up again.
    bool nameRead = false;
    std::string name;
    bool hasName = false;
};
LaunchScreen s_LaunchScreen;

bool BundleHas(const std::string& fileName, bool folder)
{
    struct stat info;
    const std::string path = NSBundle::mainBundle().bundlePath() + "/" + fileName;
    // A path that cannot be examined counts as absent, and so does a folder where a file is
    // wanted.
    return stat(path.c_str(), &info) == 0 && (folder ? S_ISDIR(info.st_mode) : S_ISREG(info.st_mode));
}

std::vector<std::string> InfoStrings(const char* key)
{
    std::vector<std::string> strings;
    const FoundationObjectRef value = NSBundle::mainBundle().objectForInfoDictionaryKey(key);
    // A missing key or a value of a simpler kind gives an empty list.
    if (value == nullptr || value->GetKind() != FoundationObject::kOther)
        return strings;
    // The node is a copy owned by this function and freed at the end. The strings are copied out
    // before that, since their pointers lead into the node. Entries that are not strings are
    // skipped.
    plist_t node = static_cast<plist_t>(value->CopyNode());
    if (node != nullptr && plist_get_node_type(node) == PLIST_ARRAY)
        for (uint32_t i = 0; i < plist_array_get_size(node); ++i)
        {
            plist_t item = plist_array_get_item(node, i);
            if (plist_get_node_type(item) != PLIST_STRING)
                continue;
            uint64_t length = 0;
            const char* text = plist_get_string_ptr(item, &length);
            strings.emplace_back(text, size_t(length));
        }
    plist_free(node);
    return strings;
}

// The screen as the view shows it, to the engine: the view's bounds in pixels and the
// orientation; then the nib or the best launch image the bundle has.
void UpdateLaunchScreenOrientation(int orientation)
{
    LaunchScreen& screen = s_LaunchScreen;
    const float factor = screen.device.screenScaleFactor;
    // The view's size is in points: 320 x 568 with a factor of 2 is reported as 640 x 1136. A
    // fraction of a pixel is dropped.
    NuvroUpdateScreenSize(uint32_t(screen.state.viewWidth * factor), uint32_t(screen.state.viewHeight * factor), orientation);
    const char* nib = screen.device.idiom == 1 ? "LaunchScreen-iPad" : screen.device.idiom == 0 ? "LaunchScreen-iPhone" : nullptr;
    // The nib needs three things: a phone or tablet idiom, a layout that found this idiom's nib
    // named in the Info file, and the file itself in the bundle. Otherwise the launch images are
    // tried.
    if (nib != nullptr && screen.state.layout.usesLaunchNib && BundleHas(std::string(nib) + ".nib", false))
    {
        SplashScreenView& view = *screen.view;
        // Loaded once; later rotations keep the same view.
        if (view.xibView == nullptr)
        {
            std::vector<std::unique_ptr<UIView>> views = UINibLoadTopLevelViews(nib);
            if (!views.empty())
            {
                // Only the first top-level view is kept; the others are destroyed with the list.
                view.xibView = std::move(views.front());
                view.addSubview(*view.xibView);
            }
        }
        screen.state.showsLaunchNib = view.xibView != nullptr;
        return;
    }
    // The candidates come best first, so the first file that exists ends the search. A later
    // rotation may pick another file, but the image view is made only once.
    for (const std::string& candidate : LaunchImageCandidates(screen.device.idiom, screen.state.layout.supported, screen.device.screenWidth,
                                                              screen.device.screenHeight, orientation, screen.device.screenScale))
        if (BundleHas(candidate + ".png", false))
        {
            screen.state.imagePath = NSBundle::mainBundle().bundlePath() + "/" + candidate + ".png";
            if (screen.view->imageView == nullptr)
            {
                screen.view->imageView = std::make_unique<UIView>(screen.view->frame());
                screen.view->addSubview(*screen.view->imageView);
            }
            return;
        }
}

// Turns the view from the interface's orientation to the target: its transform becomes
// the turn between them and its bounds follow.
void OrientLaunchScreenView(int target)
{
    LaunchScreenState& state = s_LaunchScreen.state;
    const CGAffineTransform turn = TransformBetweenOrientations(state.interfaceOrientation, target);
    // Undoes the turn already in the bounds and applies the new one, leaving just the difference
    // between them.
    const CGAffineTransform change = CGAffineTransformConcat(CGAffineTransformInvert(state.viewTransform), turn);
    const double width = state.viewWidth, height = state.viewHeight;
    state.viewTransform = turn;
    // A quarter turn has a and d near 0 and b and c of size 1, so 320 x 568 becomes 568 x 320. The
    // sign depends on the direction of the turn, hence the absolute values.
    state.viewWidth = float(std::fabs(width * change.a + height * change.c));
    state.viewHeight = float(std::fabs(width * change.b + height * change.d));
}

// The interface turned under the launch view: a launch screen that follows rotations
// takes the new orientation's resources, one that does not stays turned to its own.
void LaunchScreenTransitionToOrientation(int orientation)
{
    LaunchScreen& screen = s_LaunchScreen;
    // No launch view means nothing is shown or a storyboard is, whose own controller deals with
    // rotation.
    if (screen.view == nullptr)
        return;
    // Must be set before OrientLaunchScreenView, which measures its turn from this orientation.
    screen.state.interfaceOrientation = orientation;
    if (screen.state.layout.autorotates)
    {
        // The view follows the interface: it stands untransformed in the new orientation.
        screen.state.viewTransform = CGAffineTransform();
        const bool landscape = orientation == 3 || orientation == 4;
        // Sorting the sides makes the result independent of how the device reported them: 320 x
        // 568 gives 568 x 320 for orientations 3 and 4, and 320 x 568 for the others.
        const float shortSide = std::fmin(screen.device.screenWidth, screen.device.screenHeight);
        const float longSide = std::fmax(screen.device.screenWidth, screen.device.screenHeight);
        screen.state.viewWidth = landscape ? longSide : shortSide;
        screen.state.viewHeight = landscape ? shortSide : longSide;
        UpdateLaunchScreenOrientation(orientation);
    }
    else
        OrientLaunchScreenView(screen.state.layout.fixedOrientation);
}

uint32_t SplashScreenController::supportedInterfaceOrientations() const
{
    // Read on each call, so a layout computed again after the controller was made takes effect.
    return uint32_t(LaunchScreenOrientationMask(s_LaunchScreen.state.layout.supported));
}

void SplashScreenController::viewWillTransitionToSize(CGSize size, UIViewControllerTransitionCoordinator* coordinator)
{
    const int current = ViewControllerInterfaceOrientation(*this);
    const CGAffineTransform target = coordinator != nullptr ? coordinator->targetTransform() : CGAffineTransform{0.0, 0.0, 0.0, 0.0, 0.0, 0.0};
    // UIKit passes a size and a transform but no orientation, so the next one is worked out from
    // the current one and the turn.
    const int next = OrientationAfterTransform(current, target);
    // A screen that follows rotations switches before the animation starts. One that keeps its
    // orientation is turned back inside the animation, so its counter-turn runs along with the
    // interface's.
    if (s_LaunchScreen.state.layout.autorotates)
        LaunchScreenTransitionToOrientation(next);
    if (coordinator != nullptr)
        coordinator->animateAlongsideTransition([next] {
            if (!s_LaunchScreen.state.layout.autorotates)
                LaunchScreenTransitionToOrientation(next);
        });
    NuvroViewControllerBase::viewWillTransitionToSize(size, coordinator);
}
} // namespace

LaunchScreenLayout ComputeLaunchScreenLayout(const std::vector<std::string>& supportedOrientations, const char* launchScreenName,
                                             const LaunchScreenDevice& device, int controllerOrientation, std::string* message)
{
    LaunchScreenLayout layout;
    OrientationMask& mask = layout.supported;
    for (const std::string& entry : supportedOrientations)
    {
        mask.portrait |= entry == "UIInterfaceOrientationPortrait";
        mask.portraitUpsideDown |= entry == "UIInterfaceOrientationPortraitUpsideDown";
        // The names cross over on purpose: UIKit's LandscapeRight is orientation 3, which the mask
        // calls landscapeLeft, and LandscapeLeft is orientation 4.
        mask.landscapeLeft |= entry == "UIInterfaceOrientationLandscapeRight";
        mask.landscapeRight |= entry == "UIInterfaceOrientationLandscapeLeft";
    }
    if (!device.supportsUpsideDown)
    {
        mask.portraitUpsideDown = false;
        // Reached with only upside down listed, and also with an empty list. Any other orientation
        // in the list is enough to go on without forcing portrait.
        if (!mask.portrait && !mask.landscapeLeft && !mask.landscapeRight)
        {
            mask.portrait = true;
            if (message != nullptr)
                *message = "This device does not support UpsideDown orientation, so we switched to Portrait.";
        }
    }
    const auto screenIs = [&device](float size) { return device.screenWidth == size || device.screenHeight == size; };
    // Tablets and screens with a 736-point side follow rotations on every system version; other
    // phones do so from version 11.
    layout.autorotates = screenIs(736.0f) || device.idiom != 0 ? true : device.osVersionAtLeast11;
    const char* ownNib = device.idiom == 0 ? "LaunchScreen-iPhone" : "LaunchScreen-iPad";
    if (launchScreenName != nullptr && std::strcmp(launchScreenName, ownNib) == 0)
    {
        layout.usesLaunchNib = true;
        // Orientation 3 is only a first choice for a bundle without portrait; the step for
        // landscapeRight below may change it to 4.
        layout.fixedOrientation = !mask.portrait && !mask.portraitUpsideDown ? 3 : 1;
    }
    // A screen that keeps its orientation allows one kind only, and portrait wins over landscape.
    if (!layout.autorotates && (mask.portrait || mask.portraitUpsideDown))
        mask.landscapeLeft = mask.landscapeRight = false;
    // Portrait is already ruled out here, because the step above would have cleared
    // landscapeRight. With both landscapes the screen keeps orientation 3 and drops the other;
    // with landscapeRight alone it takes 4.
    if (!layout.autorotates && layout.usesLaunchNib && mask.landscapeRight)
    {
        if (mask.landscapeLeft)
            mask.landscapeRight = false;
        else
            layout.fixedOrientation = 4;
    }
    layout.shownOrientation = layout.autorotates ? controllerOrientation : layout.fixedOrientation;
    // The launch images for these two sizes have no landscape variant, so the view is shown in
    // portrait even under a landscape interface.
    if (layout.autorotates && device.idiom == 0 && !layout.usesLaunchNib && (screenIs(568.0f) || screenIs(667.0f)))
        layout.shownOrientation = 1;
    return layout;
}

int LaunchScreenOrientationMask(const OrientationMask& mask)
{
    // Each bit is 1 shifted by the orientation's number, as in UIKit: portrait with landscapeRight
    // gives 2 + 16 = 18.
    return (mask.portrait ? 2 : 0) | (mask.portraitUpsideDown ? 4 : 0) | (mask.landscapeLeft ? 8 : 0) | (mask.landscapeRight ? 16 : 0);
}

void ShowSplashScreen(UIWindow& window, const LaunchScreenDevice& device)
{
    LaunchScreen& screen = s_LaunchScreen;
    // A second call while the screen is up does nothing. Hiding clears the flag.
    if (screen.state.shown)
        return;
    screen.device = device;
    screen.state = LaunchScreenState();
    screen.state.shown = true;
    screen.state.interfaceOrientation = device.interfaceOrientation;
    // A storyboard's initial controller shows itself; no launch view is made.
    if (std::unique_ptr<UIStoryboard> storyboard = UIStoryboard::storyboardWithName("LaunchScreen"))
    {
        screen.state.fromStoryboard = true;
        screen.controller = storyboard->instantiateInitialViewController();
        window.setRootViewController(screen.controller.get());
        window.makeKeyAndVisible();
        return;
    }
    std::string message;
    const std::vector<std::string> supported = InfoStrings("UISupportedInterfaceOrientations");
    // Computed before the controller becomes root, since supportedInterfaceOrientations reads this
    // layout.
    screen.state.layout = ComputeLaunchScreenLayout(supported, NuvroGetLaunchScreenName(), device, device.interfaceOrientation, &message);
    if (!message.empty())
        std::printf("%s\n", message.c_str());
    screen.view = std::make_unique<SplashScreenView>(CGRect{0.0f, 0.0f, device.screenWidth, device.screenHeight});
    screen.controller = std::make_unique<SplashScreenController>();
    screen.controller->setView(screen.view.get());
    // The interface turns to an orientation the controller allows; the view is shown for it.
    window.setRootViewController(screen.controller.get());
    // Becoming root may have turned the interface. A landscape-only bundle started in portrait,
    // for example, needs its layout again for the orientation it now has. The second pass takes no
    // message, so the text is not printed twice.
    const int orientation = ViewControllerInterfaceOrientation(*screen.controller);
    if (orientation != device.interfaceOrientation)
        screen.state.layout = ComputeLaunchScreenLayout(supported, NuvroGetLaunchScreenName(), device, orientation, nullptr);
    screen.state.interfaceOrientation = orientation;
    screen.state.viewWidth = device.screenWidth;
    screen.state.viewHeight = device.screenHeight;
    // The device gives its size in portrait, so 320 x 568 becomes 568 x 320 under a landscape
    // interface.
    if (orientation == 3 || orientation == 4)
        std::swap(screen.state.viewWidth, screen.state.viewHeight);
    screen.view->setFrame(CGRect{0.0f, 0.0f, screen.state.viewWidth, screen.state.viewHeight});
    // Comes before the turn below, because the engine is to get the size that goes with the
    // interface's orientation, not the turned bounds.
    UpdateLaunchScreenOrientation(orientation);
    OrientLaunchScreenView(screen.state.layout.shownOrientation);
    window.makeKeyAndVisible();
}

void HideSplashScreen()
{
    LaunchScreen& screen = s_LaunchScreen;
    if (screen.view != nullptr)
    {
        screen.view->removeFromSuperview();
        // The content goes while its parent still exists. Under a storyboard there is no view and
        // only the controller is released.
        screen.view->FreeSubviews();
    }
    // Released before the view, to which it holds a plain pointer.
    screen.controller.reset();
    screen.view.reset();
    screen.state.shown = false;
    screen.state.imagePath.clear();
    screen.state.showsLaunchNib = false;
}

UIViewController* GetLaunchScreenController()
{
    // Null while nothing is shown. The record keeps ownership, so the pointer must not be used
    // after HideSplashScreen.
    return s_LaunchScreen.controller.get();
}

UIView* GetLaunchScreenView()
{
    return s_LaunchScreen.view.get();
}

UIView* GetLaunchScreenContentView()
{
    const SplashScreenView* view = s_LaunchScreen.view.get();
    if (view == nullptr)
        return nullptr;
    return view->xibView != nullptr ? view->xibView.get() : view->imageView.get();
}

void ShowLaunchActivityIndicator()
{
    const FoundationObjectRef value = NSBundle::mainBundle().objectForInfoDictionaryKey("Nuvro_LoadingActivityIndicatorStyle");
    int style = -1;
    // The style may be stored as text or as a number. Text that does not start with a number
    // counts as 0, unlike a missing key, which leaves -1.
    if (value != nullptr)
        style = value->IsString() ? std::atoi(value->UTF8String().c_str()) : value->intValue();
    ShowActivityIndicator(s_LaunchScreen.view.get(), style);
}

void LaunchScreenInterfaceRotated(int orientation)
{
    LaunchScreenTransitionToOrientation(orientation);
}

const LaunchScreenState& GetLaunchScreenState()
{
    return s_LaunchScreen.state;
}

const char* NuvroGetLaunchScreenName()
{
    LaunchScreen& screen = s_LaunchScreen;
    if (!screen.nameRead)
    {
        screen.nameRead = true;
        const FoundationObjectRef value = NSBundle::mainBundle().objectForInfoDictionaryKey("UILaunchStoryboardName");
        screen.hasName = value != nullptr && value->IsString();
        screen.name = screen.hasName ? value->UTF8String() : std::string();
    }
    // The pointer leads into the cached string and stays good until ResetLaunchScreenForTests
    // replaces the record.
    return screen.hasName ? screen.name.c_str() : nullptr;
}

void ResetLaunchScreenForTests()
{
    // Needed before the assignment, which replaces members in the order of their declaration and
    // would release the view ahead of its controller.
    HideSplashScreen();
    s_LaunchScreen = LaunchScreen();
}

const char* OrientationSuffix(const OrientationMask& mask, int orientation)
{
    const bool portrait = mask.portrait || mask.portraitUpsideDown;
    const bool landscape = mask.landscapeLeft || mask.landscapeRight;
    if ((orientation == 1 || orientation == 2) && portrait)
        return "-Portrait";
    if ((orientation == 3 || orientation == 4) && landscape)
        return "-Landscape";
    // Reached when the orientation's own kind is not allowed or its number is unknown. Orientation
    // 3 in a portrait-only bundle gives "-Portrait"; an empty mask gives "-Landscape".
    return portrait ? "-Portrait" : "-Landscape";
}

std::vector<std::string> LaunchImageCandidates(int idiom, const OrientationMask& mask, double width, double height, int orientation, double scale)
{
    std::vector<std::string> names;
    const char* suffix = OrientationSuffix(mask, orientation);
    if (idiom == 1)
    {
        // Tablet images go no higher than "@2x", so larger scales are treated as 2. In portrait at
        // scale 2 the first name is "LaunchImage-700-Portrait@2x~ipad".
        const double limited = scale < 2.0 ? scale : 2.0;
        names.push_back(Formatted("LaunchImage%s%s%s~ipad", "-700", suffix, limited > 1.0 ? "@2x" : ""));
        names.push_back("LaunchImage");
        return names;
    }
    // Either side may match, so the size can come in portrait or landscape. The comparison is
    // exact and relies on whole point sizes.
    const auto matches = [width, height](double size) { return width == size || height == size; };
    if (matches(568))
    {
        names.push_back("LaunchImage-700-568h@2x");
        names.push_back("LaunchImage~568h");
    }
    else if (matches(667))
    {
        // Below the usual scale of this screen size the plain image is tried first, with the "@2x"
        // one as the next choice. The larger sizes do the same with "@3x".
        if (scale < 2.0)
            names.push_back("LaunchImage-800-667h");
        names.push_back("LaunchImage-800-667h@2x");
        names.push_back("LaunchImage~667h");
    }
    else if (matches(736))
    {
        if (scale < 3.0)
            names.push_back(Formatted("LaunchImage-800%s-736h", suffix));
        // At scale 3 in landscape the whole list is "LaunchImage-800-Landscape-736h@3x",
        // "LaunchImage~736h", "LaunchImage@2x" and "LaunchImage".
        names.push_back(Formatted("LaunchImage-800%s-736h@3x", suffix));
        names.push_back("LaunchImage~736h");
    }
    else if (matches(812))
    {
        if (scale < 3.0)
            names.push_back(Formatted("LaunchImage-1100%s-2436h", suffix));
        names.push_back(Formatted("LaunchImage-1100%s-2436h@3x", suffix));
    }
    // The general names come last for every phone, so a screen size not listed above still has
    // something to try.
    if (scale > 1.0)
        names.push_back("LaunchImage@2x");
    names.push_back("LaunchImage");
    return names;
}
