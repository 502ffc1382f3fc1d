#pragma once
// The shell's view controllers: an auto-rotating one and four locked to one orientation
// each, all on one base that answers the system's preferences from the Info file and the
// player settings, follows the rotations the system performs, and posts its appearance
// and layout messages as notifications ("kNuvroViewWillAppear", ...) with the
// application controller's root view controller as object. Main thread only.

#include <cstdint>
#include <memory>

#include "Platform/UIKit/UIViewController.h"

// What the view controllers ask of the application controller; it installs itself.
class NuvroViewControllerHost
{
public:
    virtual ~NuvroViewControllerHost() = default;
    // The controller the notifications name.
    virtual UIViewController* rootViewController() const = 0;
    virtual void updateAppOrientation(int orientation) = 0;
    virtual void interfaceWillChangeOrientationTo(int orientation) = 0;
    virtual void interfaceDidChangeOrientationFrom(int orientation) = 0;
    // The on-screen keyboard follows a rotation.
    virtual void startKeyboardReorientation() {}
    virtual void finishKeyboardReorientation() {}
};
void SetNuvroViewControllerHost(NuvroViewControllerHost* host);
NuvroViewControllerHost* GetNuvroViewControllerHost();

// The orientation (1 to 4) of a controller's view from where its window's screen origin
// lies in the fixed coordinate space; 1 for a controller outside a window.
int ComputeViewControllerOrientation(const UIViewController& controller);
int ViewControllerInterfaceOrientation(const UIViewController& controller);

class NuvroViewControllerBase : public UIViewController
{
public:
    bool shouldAutorotate() const override { return true; }
    bool prefersStatusBarHidden() const override;
    int preferredStatusBarStyle() const override;
    uint32_t preferredScreenEdgesDeferringSystemGestures() const override;
    bool prefersHomeIndicatorAutoHidden() const override;
    // A turn to an orientation the controller supports: the application controller
    // hears of it before and, from the coordinator's completion, after; animations run
    // only with the player setting useOSAutorotation.
    void viewWillTransitionToSize(CGSize size, UIViewControllerTransitionCoordinator* coordinator) override;
    void viewWillLayoutSubviews() override;
    void viewDidLayoutSubviews() override;
    void viewDidDisappear(bool animated) override;
    void viewWillDisappear(bool animated) override;
    void viewDidAppear(bool animated) override;
    void viewWillAppear(bool animated) override;
};

// The mask of the orientations the screen manager lets auto-rotation reach.
class NuvroDefaultViewController : public NuvroViewControllerBase
{
public:
    uint32_t supportedInterfaceOrientations() const override;
};

// Locked to one orientation: it tells the application controller of it as it appears.
class NuvroLockedViewController : public NuvroViewControllerBase
{
public:
    explicit NuvroLockedViewController(int orientation) : m_Orientation(orientation) {}
    int lockedOrientation() const { return m_Orientation; }
    uint32_t supportedInterfaceOrientations() const override { return 1u << m_Orientation; }
    void viewWillAppear(bool animated) override;

private:
    int m_Orientation;
};

class NuvroPortraitOnlyViewController : public NuvroLockedViewController
{
public:
    NuvroPortraitOnlyViewController() : NuvroLockedViewController(1) {}
};
class NuvroPortraitUpsideDownOnlyViewController : public NuvroLockedViewController
{
public:
    NuvroPortraitUpsideDownOnlyViewController() : NuvroLockedViewController(2) {}
};
// Mask 8: the system's landscape right, orientation 3.
class NuvroLandscapeRightOnlyViewController : public NuvroLockedViewController
{
public:
    NuvroLandscapeRightOnlyViewController() : NuvroLockedViewController(3) {}
};
// Mask 16: the system's landscape left, orientation 4.
class NuvroLandscapeLeftOnlyViewController : public NuvroLockedViewController
{
public:
    NuvroLandscapeLeftOnlyViewController() : NuvroLockedViewController(4) {}
};
