#pragma once
// View controllers, the window that shows one of them, and the rotations of the
// interface. A window holds one root view controller: setting another sends the old
// one the disappear messages and the new one the appear messages (before and after its
// view joins the window), and turns the interface to an orientation the new controller
// supports. The interface orientation (1 portrait, 2 upside down, 3 and 4 the
// landscapes, the interface numbering) belongs to the window; the screen's coordinate
// space follows it, so the screen origin lands in the fixed (portrait) space at (0, 0)
// for 1, (w, h) for 2, (w, 0) for 3 and (0, h) for 4. A rotation asks the root
// controller `viewWillTransitionToSize` with a coordinator whose target transform is the
// turn and runs the coordinator's completion blocks once the interface has turned.
// Main thread only.

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "Platform/UIKit/CGAffineTransform.h"
#include "Platform/UIKit/UITouch.h"

struct CGSize
{
    float width = 0.0f;
    float height = 0.0f;
};

class UIViewControllerTransitionCoordinator
{
public:
    explicit UIViewControllerTransitionCoordinator(const CGAffineTransform& target) : m_Target(target) {}

    CGAffineTransform targetTransform() const { return m_Target; }
    // No animation runs here: only the completion, once the transition is over.
    void animateAlongsideTransition(std::function<void()> completion) { m_Completions.push_back(std::move(completion)); }
    void RunCompletions();

private:
    CGAffineTransform m_Target;
    std::vector<std::function<void()>> m_Completions;
};

class UIWindow;

class UIViewController
{
public:
    UIViewController() = default;
    virtual ~UIViewController();
    UIViewController(const UIViewController&) = delete;
    UIViewController& operator=(const UIViewController&) = delete;

    // The view is not owned by the controller here; nil until one is set.
    UIView* view() const { return m_View; }
    void setView(UIView* view) { m_View = view; }
    // The window whose root this controller (or the one presenting it) is, or nil.
    UIWindow* window() const;

    // The phone's default: every orientation but upside down.
    virtual uint32_t supportedInterfaceOrientations() const { return 26; }
    virtual bool shouldAutorotate() const { return true; }
    virtual bool prefersStatusBarHidden() const { return false; }
    virtual int preferredStatusBarStyle() const { return 0; }
    virtual uint32_t preferredScreenEdgesDeferringSystemGestures() const { return 0; }
    virtual bool prefersHomeIndicatorAutoHidden() const { return false; }
    virtual void viewWillTransitionToSize(CGSize, UIViewControllerTransitionCoordinator*) {}
    virtual void viewWillLayoutSubviews() {}
    virtual void viewDidLayoutSubviews() {}
    virtual void viewWillAppear(bool) {}
    virtual void viewDidAppear(bool) {}
    virtual void viewWillDisappear(bool) {}
    virtual void viewDidDisappear(bool) {}

    // A controller shown over this one; presenting replaces an earlier one.
    UIViewController* presentedViewController() const { return m_Presented; }
    // The controller that presents this one, or nil.
    UIViewController* presentingViewController() const { return m_Presenting; }
    void presentViewController(UIViewController* controller);
    void dismissViewController();

    void setNeedsUpdateOfHomeIndicatorAutoHidden() { ++m_HomeIndicatorUpdates; }
    void setNeedsUpdateOfScreenEdgesDeferringSystemGestures() { ++m_ScreenEdgesUpdates; }
    int HomeIndicatorUpdatesForTests() const { return m_HomeIndicatorUpdates; }
    int ScreenEdgesUpdatesForTests() const { return m_ScreenEdgesUpdates; }

private:
    friend class UIWindow;
    UIView* m_View = nullptr;
    UIWindow* m_Window = nullptr;
    UIViewController* m_Presented = nullptr;
    UIViewController* m_Presenting = nullptr;
    int m_HomeIndicatorUpdates = 0;
    int m_ScreenEdgesUpdates = 0;
};

class UIWindow : public UIView
{
public:
    explicit UIWindow(CGRect frame);
    ~UIWindow();

    UIViewController* rootViewController() const { return m_Root; }
    // Nil takes the root away. The interface keeps its orientation when the new root
    // supports it, else turns to the device's when supported, else to the first the
    // controller supports (1, 2, 3, 4).
    void setRootViewController(UIViewController* controller);
    void makeKeyAndVisible();
    bool isKeyWindow() const { return s_KeyWindow == this; }
    static UIWindow* keyWindow() { return s_KeyWindow; }
    // The window and its root view take the screen's bounds; the root controller lays
    // its view out.
    void layoutSubviews() override;

    int interfaceOrientation() const { return m_InterfaceOrientation; }
    // The main screen's bounds as the interface shows them: portrait's width and height,
    // swapped in the landscapes.
    CGRect screenBounds() const;
    // Where the screen coordinate space's origin lies in the fixed (portrait) space.
    CGPoint screenOriginInFixedCoordinateSpace() const;

    // The interface turns to the device's orientation when the root controller
    // auto-rotates and supports it, through a size transition.
    void attemptRotationToDeviceOrientation();
    // The interface turns to the orientation through a size transition: the root
    // controller is asked with the turn, the interface takes the orientation, the
    // completions run. Nothing happens for the orientation the interface already has.
    void RotateInterfaceTo(int orientation);

    // The interface orientation a new window starts in (tests and the launcher).
    static void SetInitialInterfaceOrientation(int orientation);

private:
    friend class UIViewController;
    // The window, and the root view, take the screen's bounds; a view whose size changes
    // lays itself out.
    void FitRootView();

    UIViewController* m_Root = nullptr;
    int m_InterfaceOrientation;
    static UIWindow* s_KeyWindow;
};

// UIView's class-wide animation switch.
void UIViewSetAnimationsEnabled(bool enabled);
bool UIViewAreAnimationsEnabled();

// A launch storyboard and a launch nib of the bundle, as far as the shell reads them: a
// compiled storyboard is a folder "<name>.storyboardc" whose initial view controller
// is a plain controller with a view over the main screen; a nib "<name>.nib" gives one
// top-level view over the main screen. Nothing of their contents is drawn here.
class UIStoryboard
{
public:
    // Nil when the bundle has no such folder.
    static std::unique_ptr<UIStoryboard> storyboardWithName(const char* name);
    // A new controller that owns its view.
    std::unique_ptr<UIViewController> instantiateInitialViewController();
};

// The nib's top-level views, or none when the bundle has no such file.
std::vector<std::unique_ptr<UIView>> UINibLoadTopLevelViews(const char* name);

// What a view shows now, as a view of its own: the frame of the view it was taken of
// and nothing under it.
class UISnapshotView : public UIView
{
public:
    UISnapshotView(const UIView& source, bool afterScreenUpdates) : UIView(source.frame()), m_Source(&source), m_AfterScreenUpdates(afterScreenUpdates) {}
    const UIView* source() const { return m_Source; }
    bool afterScreenUpdates() const { return m_AfterScreenUpdates; }

private:
    const UIView* m_Source;
    bool m_AfterScreenUpdates;
};
inline std::unique_ptr<UISnapshotView> UIViewSnapshotViewAfterScreenUpdates(const UIView& view, bool afterScreenUpdates)
{
    return std::make_unique<UISnapshotView>(view, afterScreenUpdates);
}
