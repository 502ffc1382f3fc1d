#pragma once
// The notifications the stand-in's player items and audio session post through the
// default notification center. Every one is delivered on the thread that runs the main
// run loop, at its next turn: a player watches for its item's end or failed play at the
// start of each turn, and the conditions below, which nothing on this machine produces (a
// network that falls behind, a headset pulled out, a failure of the platform's own), are
// posted from any thread and wait in the run loop until it turns.

#include <cstdint>
#include <memory>
#include <string>

namespace AVFoundation
{
class AVPlayerItem;

// Sender: the item.
extern const char* const AVPlayerItemDidPlayToEndTimeNotification;
// Sender: the item; the error's localised description under the error key.
extern const char* const AVPlayerItemFailedToPlayToEndTimeNotification;
extern const char* const AVPlayerItemFailedToPlayToEndTimeErrorKey;
// Sender: the item.
extern const char* const AVPlayerItemPlaybackStalledNotification;
// Sender: the audio session (null here); the reason's number under the reason key.
extern const char* const AVAudioSessionRouteChangeNotification;
extern const char* const AVAudioSessionRouteChangeReasonKey;
constexpr int64_t AVAudioSessionRouteChangeReasonNewDeviceAvailable = 1;
constexpr int64_t AVAudioSessionRouteChangeReasonOldDeviceUnavailable = 2;

// Post the notification for the item as the platform would; nothing is delivered once the
// item is gone. Any thread.
void AVPostPlaybackStalled(const std::shared_ptr<AVPlayerItem>& item);
void AVPostFailedToPlayToEndTime(const std::shared_ptr<AVPlayerItem>& item, const std::string& error);
void AVPostAudioRouteChange(int64_t reason);
} // namespace AVFoundation
