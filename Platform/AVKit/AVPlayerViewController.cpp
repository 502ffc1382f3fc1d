/*
 * Keeps two process-wide answers, for orientations and for the status bar, that take the place of
 * the base controller's while set. Touches fan out to the tap handlers, and a dismissal goes
 * through the presenting controller before the transitioning delegate hears of it.
 */
#include "Platform/AVKit/AVPlayerViewController.h"

namespace
{
std::function<uint32_t()>& OrientationsOverride()
{
    static std::function<uint32_t()> answer;
    return answer;
}
std::function<bool()>& StatusBarOverride()
{
    static std::function<bool()> answer;
    return answer;
}
} // namespace

AVPlayerViewController::AVPlayerViewController()
{
    setView(&m_OwnView);
}

AVPlayerViewController::~AVPlayerViewController()
{
    // A controller destroyed while still presented is taken down here; unlike dismiss(), this path
    // does not call the transitioning delegate.
    if (UIViewController* presenting = presentingViewController())
        presenting->dismissViewController();
}

void AVPlayerViewController::deliverTouchesBegan()
{
    // A handler may end the movie and so remove this controller's handlers.
    std::vector<std::function<void()>> handlers = m_TapHandlers;
    // Runs over the copy, so a handler added during this touch first runs at the next one.
    for (const std::function<void()>& handler : handlers)
        handler();
}

void AVPlayerViewController::dismiss()
{
    UIViewController* presenting = presentingViewController();
    if (presenting == nullptr)
        return;
    presenting->dismissViewController();
    if (transitioningDelegate != nullptr)
        transitioningDelegate->animationControllerForDismissedController(this);
}

uint32_t AVPlayerViewController::supportedInterfaceOrientations() const
{
    // An empty function counts as no override, so setting null brings the base answer back.
    return OrientationsOverride() ? OrientationsOverride()() : UIViewController::supportedInterfaceOrientations();
}

bool AVPlayerViewController::prefersStatusBarHidden() const
{
    return StatusBarOverride() ? StatusBarOverride()() : UIViewController::prefersStatusBarHidden();
}

void AVPlayerViewController::SetSupportedInterfaceOrientationsOverride(std::function<uint32_t()> answer)
{
    OrientationsOverride() = std::move(answer);
}

void AVPlayerViewController::SetPrefersStatusBarHiddenOverride(std::function<bool()> answer)
{
    StatusBarOverride() = std::move(answer);
}
