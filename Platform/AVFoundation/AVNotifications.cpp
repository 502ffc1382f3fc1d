/*
 * Builds playback and audio route notifications and queues them on the calling thread's run loop,
 * to be posted to the default center when the block runs. Item events share one helper, which
 * fills in the sender only at delivery. A route change concerns no item, so it queues its own
 * block and leaves the sender unset.
 */
#include "Platform/AVFoundation/AVNotifications.h"

#include "Platform/AVFoundation/AVMedia.h"
#include "Platform/Foundation/NSNotificationCenter.h"
#include "Platform/Foundation/NSRunLoop.h"

namespace AVFoundation
{
const char* const AVPlayerItemDidPlayToEndTimeNotification = "AVPlayerItemDidPlayToEndTimeNotification";
const char* const AVPlayerItemFailedToPlayToEndTimeNotification = "AVPlayerItemFailedToPlayToEndTimeNotification";
const char* const AVPlayerItemFailedToPlayToEndTimeErrorKey = "AVPlayerItemFailedToPlayToEndTimeErrorKey";
const char* const AVPlayerItemPlaybackStalledNotification = "AVPlayerItemPlaybackStalledNotification";
const char* const AVAudioSessionRouteChangeNotification = "AVAudioSessionRouteChangeNotification";
const char* const AVAudioSessionRouteChangeReasonKey = "AVAudioSessionRouteChangeReasonKey";

namespace
{
// The item is held weakly: a notification waiting in the run loop for an item that is gone
// is dropped, so it cannot reach an observer of a new item at the same address.
void PostForItem(const std::shared_ptr<AVPlayerItem>& item, NSNotification notification)
{
    // A null item gives an empty weak pointer, so its notification is dropped in the block just
    // like that of a destroyed item.
    std::weak_ptr<AVPlayerItem> weak = item;
    // The block changes its own captured copy of the notification, which needs mutable.
    NSRunLoop::currentRunLoop().performBlock([weak, notification]() mutable {
        // This strong reference keeps the raw pointer in object valid until postNotification
        // returns.
        const std::shared_ptr<AVPlayerItem> alive = weak.lock();
        if (alive == nullptr)
            return;
        notification.object = alive.get();
        NSNotificationCenter::defaultCenter().postNotification(notification);
    });
}
} // namespace

void AVPostPlaybackStalled(const std::shared_ptr<AVPlayerItem>& item)
{
    NSNotification notification;
    notification.name = AVPlayerItemPlaybackStalledNotification;
    PostForItem(item, std::move(notification));
}

void AVPostFailedToPlayToEndTime(const std::shared_ptr<AVPlayerItem>& item, const std::string& error)
{
    NSNotification notification;
    notification.name = AVPlayerItemFailedToPlayToEndTimeNotification;
    // The error goes in the text field, while a route change reason goes in integer, so observers
    // must read the matching field.
    notification.userInfo[AVPlayerItemFailedToPlayToEndTimeErrorKey].text = error;
    PostForItem(item, std::move(notification));
}

void AVPostAudioRouteChange(int64_t reason)
{
    NSNotification notification;
    notification.name = AVAudioSessionRouteChangeNotification;
    notification.userInfo[AVAudioSessionRouteChangeReasonKey].integer = reason;
    // Capturing by value lets the block outlive this function's local notification.
    NSRunLoop::currentRunLoop().performBlock([notification] { NSNotificationCenter::defaultCenter().postNotification(notification); });
}
} // namespace AVFoundation
