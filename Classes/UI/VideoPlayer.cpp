/*
 * Creates players through one replaceable factory pointer that is never null, because a null
 * factory is swapped for the default. The default player fails each load and tells its delegate
 * so. The aspect check is independent of the factory.
 */
#include "Classes/UI/VideoPlayer.h"

#include <cmath>

namespace Shell
{
namespace
{
// No media player on this machine: nothing loads, and the delegate hears of it.
class PlayerWithoutMedia : public VideoPlayer
{
public:
    explicit PlayerWithoutMedia(VideoPlayerDelegate& delegate) : m_Delegate(delegate) {}
    bool loadVideo(const std::string&) override
    {
        // The delegate hears of the error before loadVideo returns, so it must cope with the call
        // while still inside its own load request.
        m_Delegate.onPlayerError("no media player is installed");
        return false;
    }
    bool playVideoPlayer() override { return false; }
    bool isPlaying() const override { return false; }
    void resume() override {}
    void unloadPlayer() override {}
    CGSize videoSize() const override { return CGSize(); }
    void* player() const override { return nullptr; }

private:
    VideoPlayerDelegate& m_Delegate;
};

std::unique_ptr<VideoPlayer> MakePlayerWithoutMedia(VideoPlayerDelegate& delegate)
{
    return std::make_unique<PlayerWithoutMedia>(delegate);
}

VideoPlayerFactory s_VideoPlayerFactory = &MakePlayerWithoutMedia;
} // namespace

bool VideoPlayer::CheckScalingModeAspectFill(CGSize videoSize, CGSize screenSize)
{
    const float videoAspect = videoSize.width / videoSize.height;
    const float screenAspect = screenSize.width / screenSize.height;
    // A 640x480 video on a 1920x1080 screen scales by 0.75 to a width of about 480, not 640, so
    // the answer is false. A zero-sized video gives 0/0, which compares unequal and is false too.
    return videoSize.width == std::ceil(videoSize.width * videoAspect / screenAspect) &&
           videoSize.height == std::ceil(videoSize.height * videoAspect / screenAspect);
}

void SetVideoPlayerFactory(VideoPlayerFactory factory)
{
    s_VideoPlayerFactory = factory != nullptr ? factory : &MakePlayerWithoutMedia;
}

std::unique_ptr<VideoPlayer> MakeVideoPlayer(VideoPlayerDelegate& delegate)
{
    return s_VideoPlayerFactory(delegate);
}
} // namespace Shell
