/*
 * Links the view controllers to one application-wide host: they tell it of rotations and post
 * their appearance and layout messages in the name of its root controller. A rotation arrives in
 * viewWillTransitionToSize, which tells the host before the turn and leaves the second half to the
 * coordinator's completion. The host pointer is shared by all controllers and may be null, so it
 * is tested at each use.
 */
#include "Classes/UI/NuvroViewController.h"

#include "Classes/UI/OrientationSupport.h"
#include "Classes/UI/ViewPreferences.h"
#include "Platform/Foundation/NSNotificationCenter.h"
#include "Runtime/Misc/PlayerSettings.h"

namespace
{
// Not owned: nothing here deletes the host, so whoever installs it must set null before it goes
// away.
NuvroViewControllerHost* s_ViewControllerHost = nullptr;

void PostViewNotification(const char* name)
{
    // The root is asked for at each post, so a changed root is picked up. Without a host the
    // notification still goes out, with a null object.
    const UIViewController* root = s_ViewControllerHost != nullptr ? s_ViewControllerHost->rootViewController() : nullptr;
    NSNotificationCenter::defaultCenter().postNotification(name, root);
}
} // namespace

void SetNuvroViewControllerHost(NuvroViewControllerHost* host)
{
    s_ViewControllerHost = host;
}

NuvroViewControllerHost* GetNuvroViewControllerHost()
{
    return s_ViewControllerHost;
}

int ComputeViewControllerOrientation(const UIViewController& controller)
{
    const UIWindow* window = controller.window();
    if (window == nullptr)
        return 1;
    const CGPoint origin = window->screenOriginInFixedCoordinateSpace();
    return OrientationFromFixedOrigin(origin.x, origin.y);
}

// Normalized, so that the result can be compared with the supported orientations.
int ViewControllerInterfaceOrientation(const UIViewController& controller)
{
    return NormalizeInterfaceOrientation(ComputeViewControllerOrientation(controller));
}

// This and the next three methods ask for the current value at each call and keep no copy.
bool NuvroViewControllerBase::prefersStatusBarHidden() const
{
    return PrefersStatusBarHidden();
}

int NuvroViewControllerBase::preferredStatusBarStyle() const
{
    return PreferredStatusBarStyle();
}

uint32_t NuvroViewControllerBase::preferredScreenEdgesDeferringSystemGestures() const
{
    return PreferredScreenEdgesDeferringSystemGestures();
}

bool NuvroViewControllerBase::prefersHomeIndicatorAutoHidden() const
{
    return PrefersHomeIndicatorAutoHidden();
}

void NuvroViewControllerBase::viewWillTransitionToSize(CGSize size, UIViewControllerTransitionCoordinator* coordinator)
{
    // Read before the turn and captured by value below, because the completion has to report the
    // orientation that was left.
    const int current = ViewControllerInterfaceOrientation(*this);
    const CGAffineTransform target = coordinator != nullptr ? coordinator->targetTransform() : CGAffineTransform{0.0, 0.0, 0.0, 0.0, 0.0, 0.0};
    const int next = OrientationAfterTransform(current, target);
    // With mask 2 | 8 a turn to orientation 3 tests bit 8 and passes. A turn to 2 tests bit 4 and
    // fails, so the host hears nothing.
    if ((supportedInterfaceOrientations() & OrientationMaskBit(NormalizeInterfaceOrientation(next))) != 0)
    {
        const PlayerSettings* settings = GetPlayerSettings();
        // Missing settings count as the option being off.
        UIViewSetAnimationsEnabled(settings != nullptr && settings->m_UseOSAutorotation);
        NuvroViewControllerHost* host = s_ViewControllerHost;
        if (host != nullptr)
        {
            // The keyboard call encloses the orientation messages: it starts before the first and
            // finishes after the last.
            host->startKeyboardReorientation();
            host->interfaceWillChangeOrientationTo(NormalizeInterfaceOrientation(next));
        }
        if (coordinator != nullptr)
            coordinator->animateAlongsideTransition([this, current] {
                // The controller may have gone with its host by the time the turn ends.
                NuvroViewControllerHost* completionHost = s_ViewControllerHost;
                if (view() != nullptr)
                    view()->setNeedsLayout();
                if (completionHost != nullptr)
                {
                    completionHost->interfaceDidChangeOrientationFrom(NormalizeInterfaceOrientation(current));
                    completionHost->finishKeyboardReorientation();
                }
                // Runs with or without a host, since animations may have been switched off before
                // the turn.
                UIViewSetAnimationsEnabled(true);
            });
    }
    // The base class hears of each transition, refused ones too.
    UIViewController::viewWillTransitionToSize(size, coordinator);
}

// Like the five methods below, it lets the base class finish first, so observers are called after
// the system's own handling.
void NuvroViewControllerBase::viewWillLayoutSubviews()
{
    UIViewController::viewWillLayoutSubviews();
    PostViewNotification("kNuvroViewWillLayoutSubviews");
}

void NuvroViewControllerBase::viewDidLayoutSubviews()
{
    UIViewController::viewDidLayoutSubviews();
    PostViewNotification("kNuvroViewDidLayoutSubviews");
}

void NuvroViewControllerBase::viewDidDisappear(bool animated)
{
    UIViewController::viewDidDisappear(animated);
    PostViewNotification("kNuvroViewDidDisappear");
}

void NuvroViewControllerBase::viewWillDisappear(bool animated)
{
    UIViewController::viewWillDisappear(animated);
    PostViewNotification("kNuvroViewWillDisappear");
}

void NuvroViewControllerBase::viewDidAppear(bool animated)
{
    UIViewController::viewDidAppear(animated);
    PostViewNotification("kNuvroViewDidAppear");
}

void NuvroViewControllerBase::viewWillAppear(bool animated)
{
    UIViewController::viewWillAppear(animated);
    PostViewNotification("kNuvroViewWillAppear");
}

uint32_t NuvroDefaultViewController::supportedInterfaceOrientations() const
{
    return DefaultSupportedOrientationMask();
}

void NuvroLockedViewController::viewWillAppear(bool animated)
{
    // The host learns the locked orientation, 3 for landscape right, before the base call posts
    // kNuvroViewWillAppear, so observers of that message find the host already told.
    if (s_ViewControllerHost != nullptr)
        s_ViewControllerHost->updateAppOrientation(m_Orientation);
    NuvroViewControllerBase::viewWillAppear(animated);
}
