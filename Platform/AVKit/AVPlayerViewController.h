#pragma once
// The system's movie player controller as the shell presents it: it holds its settings
// and the player it shows, runs the tap handlers added to its view when the view is
// touched, and tells its transitioning delegate when it is dismissed. Main thread.

#include <functional>
#include <string>
#include <vector>

#include "Platform/UIKit/UIViewController.h"

inline constexpr const char* AVLayerVideoGravityResizeAspect = "AVLayerVideoGravityResizeAspect";
inline constexpr const char* AVLayerVideoGravityResizeAspectFill = "AVLayerVideoGravityResizeAspectFill";
inline constexpr const char* AVLayerVideoGravityResize = "AVLayerVideoGravityResize";

class UIViewControllerTransitioningDelegate
{
public:
    virtual ~UIViewControllerTransitioningDelegate() = default;
    // Asked as a presented controller is dismissed; null means the standard animation.
    virtual void* animationControllerForDismissedController(UIViewController* dismissed) = 0;
};

class AVPlayerViewController : public UIViewController
{
public:
    AVPlayerViewController();
    ~AVPlayerViewController() override;

    bool showsPlaybackControls = true;
    std::string videoGravity = AVLayerVideoGravityResizeAspect;
    float backgroundColor[4] = {0.0f, 0.0f, 0.0f, 0.0f};
    bool allowsPictureInPicturePlayback = true;
    // The player shown; not owned.
    void* player = nullptr;
    UIViewControllerTransitioningDelegate* transitioningDelegate = nullptr;

    // A tap recogniser on the view: its handler runs for each touch that begins on it.
    void addTapHandler(std::function<void()> handler) { m_TapHandlers.push_back(std::move(handler)); }
    size_t tapHandlerCount() const { return m_TapHandlers.size(); }
    void deliverTouchesBegan();

    // Dismisses it from its presenting controller (nothing when it is not presented) and
    // tells the transitioning delegate.
    void dismiss();

    uint32_t supportedInterfaceOrientations() const override;
    bool prefersStatusBarHidden() const override;

    // What every player controller of the process answers instead of its own; null
    // restores the defaults.
    static void SetSupportedInterfaceOrientationsOverride(std::function<uint32_t()> answer);
    static void SetPrefersStatusBarHiddenOverride(std::function<bool()> answer);

private:
    UIView m_OwnView;
    std::vector<std::function<void()>> m_TapHandlers;
};
