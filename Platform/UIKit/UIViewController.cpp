/*
 * Models windows, their root controllers, interface rotation and the loading of storyboards and
 * nibs. A window takes its orientation from a shared initial value, may change it to suit a new
 * root controller, and later rotates on request. Each such change ends in FitRootView, which sizes
 * window and root view to the screen as turned. Windows and controllers link to each other by
 * plain pointers, so each destructor clears the links that point back at it.
 */
#include "Platform/UIKit/UIViewController.h"

#include <sys/stat.h>

#include <string>

#include "Platform/Foundation/NSBundle.h"
#include "Platform/UIKit/UIDevice.h"

namespace
{
int s_InitialInterfaceOrientation = 1;
bool s_AnimationsEnabled = true;

// Angles are relative to orientation 1: 3 is a quarter turn, 4 the same turn the other way and 2 a
// half turn.
double RotationAngleOfOrientation(int orientation)
{
    const double halfTurn = 3.14159265358979323846;
    return orientation == 2 ? halfTurn : orientation == 3 ? halfTurn / 2.0 : orientation == 4 ? -halfTurn / 2.0 : 0.0;
}

// The interface orientation the device is held in, 0 when flat or unknown.
int DeviceInterfaceOrientation()
{
    const int device = UIDevice::currentDevice().orientation();
    // The two landscape values are swapped between device and interface: device 3 gives interface
    // 4, and 4 gives 3. Values 1 and 2 carry over; others give 0.
    return device == 3 ? 4 : device == 4 ? 3 : device >= 1 && device <= 2 ? device : 0;
}

bool BundleHasEntry(const std::string& fileName, bool folder)
{
    struct stat info;
    const std::string path = NSBundle::mainBundle().bundlePath() + "/" + fileName;
    return stat(path.c_str(), &info) == 0 && (folder ? S_ISDIR(info.st_mode) : S_ISREG(info.st_mode));
}

CGRect MainScreenRect()
{
    UIScreen& screen = UIScreen::mainScreen();
    return CGRect{0.0f, 0.0f, screen.width(), screen.height()};
}

// A storyboard's initial controller keeps its view.
class StoryboardViewController : public UIViewController
{
public:
    // The view is handed over in the body, once m_OwnView has been built.
    StoryboardViewController() : m_OwnView(MainScreenRect()) { setView(&m_OwnView); }

private:
    UIView m_OwnView;
};
} // namespace

UIWindow* UIWindow::s_KeyWindow = nullptr;

void UIViewControllerTransitionCoordinator::RunCompletions()
{
    std::vector<std::function<void()>> completions;
    // The list is emptied before anything runs, so a completion that is added meanwhile cannot
    // disturb the loop.
    completions.swap(m_Completions);
    for (const std::function<void()>& completion : completions)
        if (completion)
            completion();
}

UIViewController::~UIViewController()
{
    // Only the links are cleared here; the appearance methods are not called.
    if (m_Window != nullptr && m_Window->rootViewController() == this)
        m_Window->m_Root = nullptr;
    if (m_Presenting != nullptr)
        m_Presenting->m_Presented = nullptr;
    if (m_Presented != nullptr)
        m_Presented->m_Presenting = nullptr;
}

UIWindow* UIViewController::window() const
{
    if (m_Window != nullptr)
        return m_Window;
    // A presented controller has no window of its own unless it is also a root, so the search
    // climbs through the presenting controllers.
    return m_Presenting != nullptr ? m_Presenting->window() : nullptr;
}

void UIViewController::presentViewController(UIViewController* controller)
{
    // A controller presents one other at a time, so the earlier one is unlinked first. Passing
    // null therefore just dismisses.
    dismissViewController();
    if (controller == nullptr)
        return;
    m_Presented = controller;
    controller->m_Presenting = this;
}

void UIViewController::dismissViewController()
{
    if (m_Presented != nullptr)
        m_Presented->m_Presenting = nullptr;
    m_Presented = nullptr;
}

UIWindow::UIWindow(CGRect frame) : UIView(frame), m_InterfaceOrientation(s_InitialInterfaceOrientation) {}

UIWindow::~UIWindow()
{
    if (m_Root != nullptr)
        m_Root->m_Window = nullptr;
    if (s_KeyWindow == this)
        s_KeyWindow = nullptr;
}

void UIWindow::setRootViewController(UIViewController* controller)
{
    UIViewController* previous = m_Root;
    if (previous == controller)
        return;
    if (previous != nullptr)
    {
        // The old controller hears this while still attached, and viewDidDisappear only after its
        // window link is gone.
        previous->viewWillDisappear(false);
        // A view that has since been added elsewhere is left where it is.
        if (previous->view() != nullptr && previous->view()->superview() == this)
            previous->view()->removeFromSuperview();
        previous->m_Window = nullptr;
        m_Root = nullptr;
        previous->viewDidDisappear(false);
    }
    if (controller == nullptr)
        return;
    m_Root = controller;
    controller->m_Window = this;
    const uint32_t supported = controller->supportedInterfaceOrientations();
    // Bit n of the mask stands for orientation n. With 24 (bits 3 and 4) and a window at 1, a
    // device held at interface 4 gives 4, and a flat one gives 3, the lowest supported. An empty
    // mask keeps the current orientation.
    if ((supported & (1u << m_InterfaceOrientation)) == 0)
    {
        const int held = DeviceInterfaceOrientation();
        int orientation = held != 0 && (supported & (1u << held)) != 0 ? held : 0;
        for (int candidate = 1; orientation == 0 && candidate <= 4; ++candidate)
            if ((supported & (1u << candidate)) != 0)
                orientation = candidate;
        if (orientation != 0)
            m_InterfaceOrientation = orientation;
    }
    // The orientation is settled by now, so the controller sees the final screen bounds while
    // appearing.
    controller->viewWillAppear(false);
    if (UIView* view = controller->view())
    {
        // The root view fills the window as the interface shows it.
        addSubview(*view);
        FitRootView();
    }
    controller->viewDidAppear(false);
}

void UIWindow::FitRootView()
{
    setFrame(screenBounds());
    UIView* view = m_Root != nullptr ? m_Root->view() : nullptr;
    if (view == nullptr)
        return;
    // Kept because setFrame overwrites it. Layout runs only when the size differs, so a half turn
    // from 1 to 2 does not trigger it.
    const CGRect before = view->frame();
    const CGRect after = screenBounds();
    view->setFrame(after);
    if (before.width != after.width || before.height != after.height)
        view->layoutSubviews();
}

void UIWindow::makeKeyAndVisible()
{
    s_KeyWindow = this;
    setHidden(false);
}

void UIWindow::layoutSubviews()
{
    // The root controller is told before and after the fitting, so it can prepare for the new size
    // and then read it.
    if (m_Root != nullptr)
        m_Root->viewWillLayoutSubviews();
    FitRootView();
    if (m_Root != nullptr)
        m_Root->viewDidLayoutSubviews();
}

CGRect UIWindow::screenBounds() const
{
    const CGRect portrait = MainScreenRect();
    const bool landscape = m_InterfaceOrientation == 3 || m_InterfaceOrientation == 4;
    return landscape ? CGRect{0.0f, 0.0f, portrait.height, portrait.width} : portrait;
}

CGPoint UIWindow::screenOriginInFixedCoordinateSpace() const
{
    const CGRect portrait = MainScreenRect();
    // Gives the corner of the fixed portrait screen where the turned interface has its origin. On
    // a 320 by 568 screen, 3 gives (320, 0) and 4 gives (0, 568).
    switch (m_InterfaceOrientation)
    {
        case 2: return CGPoint{portrait.width, portrait.height};
        case 3: return CGPoint{portrait.width, 0.0f};
        case 4: return CGPoint{0.0f, portrait.height};
        default: return CGPoint{0.0f, 0.0f};
    }
}

void UIWindow::attemptRotationToDeviceOrientation()
{
    const int held = DeviceInterfaceOrientation();
    // Rotation needs a root controller that allows it and supports the held orientation; a flat
    // device leaves the interface as it is.
    if (m_Root == nullptr || held == 0 || !m_Root->shouldAutorotate() || (m_Root->supportedInterfaceOrientations() & (1u << held)) == 0)
        return;
    RotateInterfaceTo(held);
}

void UIWindow::RotateInterfaceTo(int orientation)
{
    if (orientation < 1 || orientation > 4 || orientation == m_InterfaceOrientation)
        return;
    // The turn from the old interface to the new one, as the system animates it.
    const CGAffineTransform turn = CGAffineTransformConcat(CGAffineTransformInvert(CGAffineTransformMakeRotation(RotationAngleOfOrientation(m_InterfaceOrientation))),
                                                           CGAffineTransformMakeRotation(RotationAngleOfOrientation(orientation)));
    // The turn is the new angle less the old: 1 to 3 is a quarter turn, 3 to 4 a half turn. The
    // coordinator is local, so its pointer must not be kept after this method returns.
    UIViewControllerTransitionCoordinator coordinator(turn);
    const bool landscape = orientation == 3 || orientation == 4;
    const CGRect portrait = MainScreenRect();
    // Worked out from the target orientation, because screenBounds still answers for the old one
    // here.
    const CGSize size = landscape ? CGSize{portrait.height, portrait.width} : CGSize{portrait.width, portrait.height};
    if (m_Root != nullptr)
        m_Root->viewWillTransitionToSize(size, &coordinator);
    // Changed only after the controller was told, so it can still read the old orientation during
    // that call. Completions run last, with the new frames in place.
    m_InterfaceOrientation = orientation;
    FitRootView();
    coordinator.RunCompletions();
}

void UIWindow::SetInitialInterfaceOrientation(int orientation)
{
    // Values outside 1 to 4 fall back to 1. Windows that already exist keep their orientation.
    s_InitialInterfaceOrientation = orientation >= 1 && orientation <= 4 ? orientation : 1;
}

void UIViewSetAnimationsEnabled(bool enabled)
{
    s_AnimationsEnabled = enabled;
}

bool UIViewAreAnimationsEnabled()
{
    return s_AnimationsEnabled;
}

std::unique_ptr<UIStoryboard> UIStoryboard::storyboardWithName(const char* name)
{
    // A compiled storyboard is a folder in the bundle, so a plain file of that name does not
    // count.
    if (name == nullptr || !BundleHasEntry(std::string(name) + ".storyboardc", true))
        return nullptr;
    return std::make_unique<UIStoryboard>();
}

std::unique_ptr<UIViewController> UIStoryboard::instantiateInitialViewController()
{
    return std::make_unique<StoryboardViewController>();
}

std::vector<std::unique_ptr<UIView>> UINibLoadTopLevelViews(const char* name)
{
    std::vector<std::unique_ptr<UIView>> views;
    // A nib must be a regular file. Its content is not read: a found one yields a single plain
    // view of screen size, otherwise the list stays empty.
    if (name != nullptr && BundleHasEntry(std::string(name) + ".nib", false))
        views.push_back(std::make_unique<UIView>(MainScreenRect()));
    return views;
}
