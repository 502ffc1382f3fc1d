#pragma once
// The shell's video player over the platform media player: it loads a movie from a URL,
// tells its delegate once both the item and the player are ready, plays it (into a view,
// or for the system's player view) or hands out its frames as textures of the selected
// rendering API read through an asset reader, seeks, sets the audio volume, and reports
// the end of the movie and errors (printed as "[category]Error: text") to the delegate.
// Key loads complete on the platform's threads and hop to the main run loop; the
// platform's notifications arrive there too. Main thread.

#include <memory>
#include <string>

#include "Classes/Nuvro/Video/VideoTextureCacheFunctions.h"
#include "Classes/UI/VideoPlayer.h"
#include "Platform/AVFoundation/AVMedia.h"

namespace AVFoundation
{
class AVAssetReader;
class AVAssetReaderTrackOutput;
struct CMSampleBuffer;
} // namespace AVFoundation

class VideoPlayerView;

class MediaVideoPlayer : public Shell::VideoPlayer
{
public:
    typedef std::function<double()> HostClock;
    MediaVideoPlayer(Shell::VideoPlayerDelegate& delegate, HostClock clock);
    ~MediaVideoPlayer() override;

    // Whether frames of the URL can be read into textures: file URLs only.
    static bool CanPlayToTexture(const std::string& url);

    bool loadVideo(const std::string& url) override;
    bool playVideoPlayer() override;
    // Hands the view the platform player and plays; false before the movie is ready.
    bool playToView(VideoPlayerView& view);
    bool playToTexture();
    bool readyToPlay() const { return m_PlayerReady; }
    bool isPlaying() const override;
    void pause();
    void resume() override;
    void rewind();
    // Whole seconds only: the target time has a time scale of 1.
    void seekTo(float seconds);
    void seekToTimestamp(AVFoundation::CMTime time);
    // The native texture of the frame shown at the player's time: the first sample whose
    // presentation time is later than it; 0 when none (or after the last sample).
    int64_t curFrameTexture();
    bool setAudioVolume(float volume);
    CGSize videoSize() const override { return m_VideoSize; }
    AVFoundation::CMTime duration() const { return m_Duration; }
    float durationSeconds() const;
    void* player() const override { return m_PlayerReady ? m_Player.get() : nullptr; }
    void unloadPlayer() override;

    // The platform's notifications, which the player observes while it has an item: the
    // item played to its end (the player is neither rewound nor let go); any audio route
    // change.
    void playerItemDidReachEnd();
    static void audioRouteChanged();
    static void ResetAudioRouteChangedForTests();

private:
    void prepareAsset(const std::shared_ptr<AVFoundation::AVURLAsset>& asset, const std::vector<std::string>& keys);
    void ObserveItemStatus();
    void ObserveCurrentItem();
    bool prepareReader();
    void reportErrorWithString(const std::string& text, const char* category);
    void cleanupCVTextureCache();
    void cleanupAssetReader();
    void cleanupPlayer();

    Shell::VideoPlayerDelegate& m_Delegate;
    HostClock m_Clock;
    std::shared_ptr<bool> m_Alive;
    std::shared_ptr<AVFoundation::AVURLAsset> m_Asset;
    std::shared_ptr<AVFoundation::AVPlayerItem> m_PlayerItem;
    // Shared with the views it plays into.
    std::shared_ptr<AVFoundation::AVPlayer> m_Player;
    std::unique_ptr<AVFoundation::AVAssetReader> m_Reader;
    std::unique_ptr<AVFoundation::AVAssetReaderTrackOutput> m_VideoOut;
    AVFoundation::CMSampleBuffer* m_CMSampleBuffer = nullptr;
    CMVideoSampling m_VideoSampling;
    AVFoundation::CMTime m_Duration;
    AVFoundation::CMTime m_CurTime;
    AVFoundation::CMTime m_CurFrameTimestamp;
    AVFoundation::CMTime m_LastFrameTimestamp;
    CGSize m_VideoSize;
    bool m_PlayerReady = false;
    bool m_AssetReady = false;
    bool m_ItemReady = false;
};

// Installs the factory of media players timed by the clock (null: the steady clock).
void InstallMediaVideoPlayer(MediaVideoPlayer::HostClock clock = nullptr);
