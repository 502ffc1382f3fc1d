#pragma once
// A view whose layer shows a player's video: the shell's video player plays into it by
// handing it the platform player. Its player is its layer's; the view lets go of it first
// when it goes. Main thread.

#include <memory>

#include "Platform/AVFoundation/AVPlayerLayer.h"
#include "Platform/UIKit/UITouch.h"

class VideoPlayerView : public UIView
{
public:
    VideoPlayerView() = default;
    explicit VideoPlayerView(CGRect frame) : UIView(frame) {}
    ~VideoPlayerView() override { setPlayer(nullptr); }
    VideoPlayerView(const VideoPlayerView&) = delete;
    VideoPlayerView& operator=(const VideoPlayerView&) = delete;

    AVFoundation::AVPlayerLayer& layer() { return m_Layer; }
    const std::shared_ptr<AVFoundation::AVPlayer>& player() const { return m_Layer.player(); }
    void setPlayer(std::shared_ptr<AVFoundation::AVPlayer> player) { m_Layer.setPlayer(std::move(player)); }

private:
    AVFoundation::AVPlayerLayer m_Layer;
};
