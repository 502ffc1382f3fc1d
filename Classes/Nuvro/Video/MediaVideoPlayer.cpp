/*
 * Drives a platform AVPlayer through a movie's life, from loading and preparing an item to playing
 * it and pulling decoded frames. loadVideo hops to prepareAsset on the main run loop, where two
 * observations, of the item's status and of the player's current item, together raise
 * m_PlayerReady; the play calls and setAudioVolume return false before that. Texture playback runs
 * a separate asset reader beside the player, and curFrameTexture reads samples forward until one
 * lies past the player's time. unloadPlayer undoes all of this and also serves the destructor.
 */
#include "Classes/Nuvro/Video/MediaVideoPlayer.h"

#include <atomic>
#include <chrono>

#include "Classes/Nuvro/Video/VideoPlayerView.h"
#include "Platform/AVFoundation/AVAssetReader.h"
#include "Platform/AVFoundation/AVNotifications.h"
#include "Platform/Foundation/NSNotificationCenter.h"
#include "Platform/Foundation/NSRunLoop.h"
#include "Runtime/Logging/LogAssert.h"

using AVFoundation::AVAssetReader;
using AVFoundation::AVAssetReaderStatusReading;
using AVFoundation::AVAssetReaderTrackOutput;
using AVFoundation::AVAssetTrack;
using AVFoundation::AVAudioSessionRouteChangeNotification;
using AVFoundation::AVKeyValueStatusFailed;
using AVFoundation::AVMediaTypeAudio;
using AVFoundation::AVMediaTypeVideo;
using AVFoundation::AVMutableAudioMix;
using AVFoundation::AVPlayer;
using AVFoundation::AVPlayerItem;
using AVFoundation::AVPlayerItemDidPlayToEndTimeNotification;
using AVFoundation::AVPlayerItemStatusFailed;
using AVFoundation::AVPlayerItemStatusReadyToPlay;
using AVFoundation::AVURLAsset;
using AVFoundation::CMTime;
using AVFoundation::CMTimeMakeWithSeconds;

namespace
{
const CMTime kZeroTime = {0, 1};
// One flag for all players in the process. The notification only sets it and curFrameTexture acts
// on it later, so the restart happens on the next frame request.
std::atomic<bool> s_AudioRouteChanged{false};
MediaVideoPlayer::HostClock s_FactoryClock;

// -1, 0 or 1 as a is earlier than, the same as or later than b; invalid times are earliest.
int CompareTimes(const CMTime& a, const CMTime& b)
{
    if (!a.IsValid() || !b.IsValid())
        return a.IsValid() == b.IsValid() ? 0 : (a.IsValid() ? 1 : -1);
    // Cross-multiplying compares the fractions without rounding: 17/10 against 2/1 gives 17 * 1 =
    // 17 and 2 * 10 = 20, so the result is -1. A 64-bit value times a time scale can exceed 64
    // bits, hence the wider type.
    const __int128 left = static_cast<__int128>(a.value) * b.timescale;
    const __int128 right = static_cast<__int128>(b.value) * a.timescale;
    return left < right ? -1 : (left > right ? 1 : 0);
}

bool IsFileURL(const std::string& url)
{
    // A URL shorter than the prefix compares only the characters it has, so it is unequal and
    // nothing throws. The match is case-sensitive.
    return url.compare(0, 7, "file://") == 0;
}

// A monotonic clock: setting the system's wall time cannot make playback jump.
double SteadySeconds()
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

std::unique_ptr<Shell::VideoPlayer> MakeMediaVideoPlayer(Shell::VideoPlayerDelegate& delegate)
{
    // Each player gets its own copy of the clock, so a later install affects only players made
    // after it.
    return std::make_unique<MediaVideoPlayer>(delegate, s_FactoryClock ? s_FactoryClock : MediaVideoPlayer::HostClock(&SteadySeconds));
}
} // namespace

MediaVideoPlayer::MediaVideoPlayer(Shell::VideoPlayerDelegate& delegate, HostClock clock)
    : m_Delegate(delegate)
    , m_Clock(std::move(clock))
    , m_Alive(std::make_shared<bool>(true))
    , m_Duration(kZeroTime)
    , m_CurTime(kZeroTime)
    , m_CurFrameTimestamp(kZeroTime)
    , m_LastFrameTimestamp(kZeroTime)
{
}

MediaVideoPlayer::~MediaVideoPlayer()
{
    unloadPlayer();
}

bool MediaVideoPlayer::CanPlayToTexture(const std::string& url)
{
    return IsFileURL(url);
}

bool MediaVideoPlayer::loadVideo(const std::string& url)
{
    if (url.empty())
        return false;
    auto asset = std::make_shared<AVURLAsset>(url);
    const std::vector<std::string> keys = {"tracks", "playable"};
    // Held weakly, so the pending load does not keep the flag alive. The flag dies with the
    // player, and the raw this is used only after lock() has succeeded on the main run loop.
    std::weak_ptr<bool> alive = m_Alive;
    asset->loadValuesAsynchronouslyForKeys(keys, [this, alive, asset, keys] {
        // From the platform's thread to the main run loop; a player gone by then hears nothing.
        NSRunLoop::currentRunLoop().performBlock([this, alive, asset, keys] {
            if (alive.lock() != nullptr)
                prepareAsset(asset, keys);
        });
    });
    // True means only that loading has begun; a failed key or an unplayable movie reaches the
    // delegate later, from prepareAsset.
    return true;
}

void MediaVideoPlayer::prepareAsset(const std::shared_ptr<AVURLAsset>& asset, const std::vector<std::string>& keys)
{
    // These checks come before any member is touched, so a movie that fails here leaves an earlier
    // one loaded and playable. The first failed key ends the preparation, which gives one error
    // per load.
    for (const std::string& key : keys)
    {
        std::string error;
        if (asset->statusOfValueForKey(key, &error) == AVKeyValueStatusFailed)
        {
            PrintConsole("[%s]Error: %s\n", "prepareAsset", error.c_str());
            PrintConsole("%s\n", error.c_str());
            m_Delegate.onPlayerError(error);
            return;
        }
    }
    if (!asset->isPlayable())
    {
        reportErrorWithString("Item cannot be played", "prepareAsset");
        return;
    }
    // The end of the item is observed with the item's field as the observer, so a new item
    // drops the old one's registration and keeps the route change's.
    NSNotificationCenter& center = NSNotificationCenter::defaultCenter();
    if (m_PlayerItem != nullptr)
    {
        center.removeObserver(&m_PlayerItem);
        m_PlayerItem->removeStatusObserver(this);
        m_PlayerItem.reset();
    }
    // A movie loaded over a ready one is ready only once its own item is: the delegate
    // hears of it once more.
    m_AssetReady = false;
    m_PlayerReady = false;
    m_Asset = asset;
    m_PlayerItem = std::make_shared<AVPlayerItem>(asset);
    // Looked at once directly as well as through the observer, since an item may already have its
    // status before the observer is added.
    ObserveItemStatus();
    m_PlayerItem->addStatusObserver(this, [this] { ObserveItemStatus(); });
    center.addObserver(&m_PlayerItem, AVPlayerItemDidPlayToEndTimeNotification, [this](const NSNotification&) { playerItemDidReachEnd(); }, m_PlayerItem.get());
    // Registered only while there is no player, so loading movie after movie adds a single route
    // observer; cleanupPlayer removes it together with the player.
    if (m_Player == nullptr)
        center.addObserver(this, AVAudioSessionRouteChangeNotification, [](const NSNotification&) { audioRouteChanged(); });
    // The stand-in's player keeps the item it was made with: a new movie gets a player of
    // its own, from the start.
    m_Player = std::make_shared<AVPlayer>(m_PlayerItem, m_Clock);
    ObserveCurrentItem();
}

// One half of the readiness handshake; ObserveCurrentItem is the other. Each sets its own flag and
// then tests the other's, so whichever comes second announces the movie, and m_PlayerReady keeps a
// repeated status change from announcing it again.
void MediaVideoPlayer::ObserveItemStatus()
{
    if (m_PlayerItem->status() == AVPlayerItemStatusReadyToPlay)
    {
        const std::vector<AVAssetTrack> video = m_Asset->tracksWithMediaType(AVMediaTypeVideo);
        // A movie without a video track is still playable; m_VideoSize then keeps its previous
        // value.
        if (!video.empty())
            m_VideoSize = CGSize{video[0].naturalWidth, video[0].naturalHeight};
        m_Duration = m_PlayerItem->duration();
        m_AssetReady = true;
        if (m_ItemReady && !m_PlayerReady)
        {
            m_PlayerReady = true;
            m_Delegate.onPlayerReady();
        }
    }
    else if (m_PlayerItem->status() == AVPlayerItemStatusFailed)
    {
        PrintConsole("[%s]Error: %s\n", "prepareAsset", m_PlayerItem->error().c_str());
        m_Delegate.onPlayerError(m_PlayerItem->error());
    }
}

void MediaVideoPlayer::ObserveCurrentItem()
{
    if (m_Player->currentItem() == nullptr)
        return;
    m_ItemReady = true;
    if (m_AssetReady && !m_PlayerReady)
    {
        m_PlayerReady = true;
        m_Delegate.onPlayerReady();
    }
}

bool MediaVideoPlayer::playVideoPlayer()
{
    if (!m_PlayerReady)
        return false;
    m_CurFrameTimestamp = kZeroTime;
    m_LastFrameTimestamp = kZeroTime;
    m_Player->play();
    return true;
}

bool MediaVideoPlayer::playToView(VideoPlayerView& view)
{
    if (!m_PlayerReady)
        return false;
    view.setPlayer(m_Player);
    return playVideoPlayer();
}

bool MediaVideoPlayer::playToTexture()
{
    // The reader comes first: if it cannot be set up, playback does not start either.
    if (!m_PlayerReady || !prepareReader())
        return false;
    return playVideoPlayer();
}

// Builds a fresh reader for each texture playback, because an asset reader makes one forward pass
// and cannot be started again. Each failure is reported to the delegate here, so playToTexture
// only returns false.
bool MediaVideoPlayer::prepareReader()
{
    if (!m_PlayerReady)
        return false;
    cleanupAssetReader();
    if (!IsFileURL(m_Asset->URL()))
    {
        reportErrorWithString("non-file url. no video to texture.", "prepareReader");
        return false;
    }
    std::string error;
    m_Reader.reset(new AVAssetReader(m_Asset, &error));
    if (!error.empty())
    {
        PrintConsole("[%s]Error: %s\n", "prepareReader", error.c_str());
        m_Delegate.onPlayerError(error);
    }
    m_Reader->setTimeRange(kZeroTime, m_Duration);
    const std::vector<AVAssetTrack> video = m_Asset->tracksWithMediaType(AVMediaTypeVideo);
    if (video.empty())
    {
        reportErrorWithString("canAddOutput returned false", "prepareReader");
        return false;
    }
    m_VideoOut.reset(new AVAssetReaderTrackOutput(video[0], CoreVideo::kCVPixelFormatType_32BGRA));
    // Spares a copy of each frame; in return the sample's pixels may be shared and must not be
    // written to.
    m_VideoOut->setAlwaysCopiesSampleData(false);
    if (!m_Reader->canAddOutput(m_VideoOut.get()))
    {
        reportErrorWithString("canAddOutput returned false", "prepareReader");
        return false;
    }
    m_Reader->addOutput(m_VideoOut.get());
    if (!m_Reader->startReading())
    {
        PrintConsole("[%s]Error: %s\n", "prepareReader", m_Reader->error().c_str());
        m_Delegate.onPlayerError(m_Reader->error());
        return false;
    }
    // The textures of an earlier playback are let go before the sampling record is initialised
    // again, otherwise its references would be overwritten and lost.
    cleanupCVTextureCache();
    CMVideoSampling_Init(&m_VideoSampling);
    return true;
}

bool MediaVideoPlayer::isPlaying() const
{
    // m_PlayerReady implies a player: m_ItemReady is set only from an existing player's item, and
    // unloadPlayer clears the flags along with the player. Testing it first guards the
    // dereference.
    return m_PlayerReady && m_Player->rate() != 0.0f;
}

void MediaVideoPlayer::pause()
{
    if (isPlaying())
        m_Player->pause();
}

void MediaVideoPlayer::resume()
{
    if (m_PlayerReady && !isPlaying())
        m_Player->play();
}

void MediaVideoPlayer::rewind()
{
    seekToTimestamp(kZeroTime);
}

void MediaVideoPlayer::seekTo(float seconds)
{
    seekToTimestamp(CMTimeMakeWithSeconds(seconds, 1));
}

void MediaVideoPlayer::seekToTimestamp(CMTime time)
{
    if (m_Player != nullptr)
        m_Player->seekToTime(time);
    // Both stamps take the target, so only a sample later than it counts as a new frame in
    // curFrameTexture.
    m_CurFrameTimestamp = time;
    m_LastFrameTimestamp = time;
}

// Advances the reader to the player's time. With samples at 0.0, 0.1 and so on and the player at
// 0.05, the loop reads 0.0, which is not past 0.05, then 0.1, which is, and 0.1 becomes the
// texture. Samples passed over on the way are never converted.
int64_t MediaVideoPlayer::curFrameTexture()
{
    if (m_Reader == nullptr)
        return 0;
    intptr_t texture = CMVideoSampling_CurrentTexture(&m_VideoSampling);
    const CMTime now = m_Player != nullptr ? m_Player->currentTime() : kZeroTime;
    // Must stay ahead of the unchanged-time return below: a stopped player's time does not move,
    // so after that return the restart would not be reached.
    if (s_AudioRouteChanged.load() && m_Player != nullptr && m_Player->rate() == 0.0f)
        m_Player->setRate(1.0f);
    if (CompareTimes(now, m_CurTime) == 0 || m_Reader->status() != AVAssetReaderStatusReading)
        return texture;
    m_CurTime = now;
    while (m_Reader->status() == AVAssetReaderStatusReading)
    {
        if (CompareTimes(m_CurFrameTimestamp, m_CurTime) > 0)
            break;
        CMSampleBufferRelease(m_CMSampleBuffer);
        m_CMSampleBuffer = m_VideoOut->copyNextSampleBuffer();
        // No further sample: the reader has finished or failed. The last texture is released too,
        // so callers get 0 rather than a stale frame.
        if (m_CMSampleBuffer == nullptr)
        {
            cleanupCVTextureCache();
            return 0;
        }
        m_CurFrameTimestamp = CMSampleBufferGetPresentationTimeStamp(m_CMSampleBuffer);
    }
    // Converts only a sample newer than the last one shown; otherwise the current texture still
    // fits the player's time.
    if (CompareTimes(m_LastFrameTimestamp, m_CurFrameTimestamp) < 0 && m_CMSampleBuffer != nullptr)
    {
        m_LastFrameTimestamp = m_CurFrameTimestamp;
        int width = 0, height = 0;
        texture = CMVideoSampling_SampleBuffer(&m_VideoSampling, CMSampleBufferGetImageBuffer(m_CMSampleBuffer), &width, &height);
        // From the first converted frame on, the size is that of the decoded image instead of the
        // track's natural size.
        m_VideoSize = CGSize{static_cast<float>(width), static_cast<float>(height)};
    }
    return texture;
}

bool MediaVideoPlayer::setAudioVolume(float volume)
{
    if (!m_PlayerReady)
        return false;
    // The mix is rebuilt with an entry for each audio track, so the tracks share one volume. A
    // silent movie gets an empty mix and the call still returns true.
    auto mix = std::make_shared<AVMutableAudioMix>();
    for (const AVAssetTrack& track : m_Asset->tracksWithMediaType(AVMediaTypeAudio))
        mix->inputParameters.push_back({track.trackID, volume, nullptr});
    m_PlayerItem->setAudioMix(mix);
    return true;
}

float MediaVideoPlayer::durationSeconds() const
{
    return m_Duration.IsValid() ? static_cast<float>(CMTimeGetSeconds(m_Duration)) : 0.0f;
}

void MediaVideoPlayer::playerItemDidReachEnd()
{
    m_Delegate.onPlayerDidFinishPlayingVideo();
}

void MediaVideoPlayer::audioRouteChanged()
{
    s_AudioRouteChanged.store(true);
}

void MediaVideoPlayer::ResetAudioRouteChangedForTests()
{
    s_AudioRouteChanged.store(false);
}

void MediaVideoPlayer::reportErrorWithString(const std::string& text, const char* category)
{
    PrintConsole("[%s]Error: %s\n", category, text.c_str());
    // The delegate gets an empty string for the player's own errors; the text goes only to the
    // console. Platform errors are passed on with their text.
    m_Delegate.onPlayerError(std::string());
}

void MediaVideoPlayer::cleanupCVTextureCache()
{
    CMSampleBufferRelease(m_CMSampleBuffer);
    // Cleared because curFrameTexture and the next cleanup release this pointer again.
    m_CMSampleBuffer = nullptr;
    CMVideoSampling_Release(&m_VideoSampling);
}

void MediaVideoPlayer::cleanupAssetReader()
{
    // Reading is cancelled before the output is destroyed, since the reader was given it as a raw
    // pointer.
    if (m_Reader != nullptr)
        m_Reader->cancelReading();
    m_VideoOut.reset();
    m_Reader.reset();
}

void MediaVideoPlayer::cleanupPlayer()
{
    NSNotificationCenter& center = NSNotificationCenter::defaultCenter();
    if (m_Player != nullptr)
    {
        center.removeObserver(this);
        // Views may share this player and keep it alive after the reset below; without the pause
        // it would go on playing there.
        m_Player->pause();
    }
    m_Player.reset();
    if (m_PlayerItem != nullptr)
    {
        center.removeObserver(&m_PlayerItem);
        m_PlayerItem->removeStatusObserver(this);
    }
    m_PlayerItem.reset();
}

// Returns the object to its state before loadVideo. The clock, the delegate and m_Alive stay, so
// another movie can be loaded into the same player.
void MediaVideoPlayer::unloadPlayer()
{
    cleanupCVTextureCache();
    cleanupAssetReader();
    cleanupPlayer();
    m_Asset.reset();
    m_VideoSize = CGSize();
    m_Duration = kZeroTime;
    m_CurTime = kZeroTime;
    m_CurFrameTimestamp = kZeroTime;
    m_LastFrameTimestamp = kZeroTime;
    m_PlayerReady = false;
    m_AssetReady = false;
    m_ItemReady = false;
}

void InstallMediaVideoPlayer(MediaVideoPlayer::HostClock clock)
{
    s_FactoryClock = std::move(clock);
    Shell::SetVideoPlayerFactory(&MakeMediaVideoPlayer);
}
