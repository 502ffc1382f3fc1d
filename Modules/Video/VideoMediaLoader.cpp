/*
 * Plays a video through AVFoundation and hands its pixel buffers and audio samples to the owning
 * playback. An open starts an asynchronous key load, whose completion queues Prepare; Prepare
 * builds the item and player, and once the tracks are read and the player has its item,
 * ConfigureOutput attaches the outputs and reports readiness. High rates are reached by squeezing
 * a composition in time, so positions are kept in media time and divided by the current multiplier
 * on the way to the player, then multiplied on the way back. Platform completions and engine
 * callbacks go through the update queue. Close undoes the whole setup and also clears the
 * callbacks.
 */
#include "Modules/Video/VideoMediaLoader.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

#include "Modules/Audio/AudioSampleProvider.h"
#include "Modules/Video/VideoByteRangeServing.h"
#include "Modules/Video/VideoDataProvider.h"
#include "Modules/Video/VideoPlayback.h"
#include "Modules/Video/VideoPlayerErrors.h"
#include "Platform/AVFoundation/AVMedia.h"
#include "Platform/AVFoundation/AVNotifications.h"
#include "Platform/Foundation/NSNotificationCenter.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Utilities/Word.h"

namespace
{
constexpr int32_t kStatusCannotReadFile = 2;
// Makes the time since the last frame infinite until Play or a finished seek stores a real time.
constexpr double kDistantPast = -std::numeric_limits<double>::infinity();
// In seconds of the host clock, counted from the moment Open asks for the keys and checked by
// Poll.
constexpr double kKeyLoadTimeout = 30.0;

// A time that is not numeric becomes the platform's invalid time, so its value and timescale are
// never read as a position.
AVFoundation::CMTime ToPlatformTime(const VideoMediaTime& time)
{
    if (!time.IsNumeric())
        return AVFoundation::kCMTimeInvalid;
    return AVFoundation::CMTimeMake(time.value, time.timescale);
}

VideoMediaTime FromPlatformTime(const AVFoundation::CMTime& time)
{
    return time.IsValid() ? VideoMediaTime::Make(time.value, time.timescale) : VideoMediaTime::Invalid();
}

// Escapes what a URL cannot hold as it is; slashes and the path's other delimiters stay.
std::string PercentEscaped(const char* text)
{
    static const char kHex[] = "0123456789ABCDEF";
    std::string escaped;
    for (const unsigned char* c = reinterpret_cast<const unsigned char*>(text); *c != 0; ++c)
    {
        // The loop ends at the zero byte, so strchr never gets 0, which it would find as the set's
        // own terminator. A percent sign, question mark and hash are not in the set: escaped, they
        // stay part of the path and do not start an escape, a query or a fragment.
        const bool plain = (*c >= 'a' && *c <= 'z') || (*c >= 'A' && *c <= 'Z') || (*c >= '0' && *c <= '9') || std::strchr("-._~/:@!$&'()*+,;=", *c) != nullptr;
        if (plain)
            escaped += static_cast<char>(*c);
        else
        {
            escaped += '%';
            // High half first: a space, 0x20, becomes %20, and the two UTF-8 bytes C3 A9 become
            // %C3%A9. Reading the text as unsigned char keeps the shifted index within 0 to 15 for
            // bytes above 0x7F.
            escaped += kHex[*c >> 4];
            escaped += kHex[*c & 15];
        }
    }
    return escaped;
}
// One per audio processing tap: the owning playback (the tap's client information), the
// interleaved samples of one call, the track and its sample provider.
struct VideoAudioTapStorage
{
    VideoPlayback* owner = nullptr;
    dynamic_array<float> buffer{kMemVideo};
    uint16_t trackIndex = 0;
    // Raised by StopOutput and checked by TapProcess before it uses the owner pointer, which stays
    // set in here after the stop.
    std::atomic<bool> stopped{false};
    AudioSampleProviderHandle provider;
};

// Returns the pointer TapInit stored, so it holds for taps created with these callbacks.
VideoAudioTapStorage* StorageOf(AVFoundation::MTAudioProcessingTapRef tap)
{
    return static_cast<VideoAudioTapStorage*>(AVFoundation::MTAudioProcessingTapGetStorage(tap));
}

// Runs while the tap is being created. The track index and the provider are not known here;
// ConfigureAudioOutput fills them in afterwards.
void TapInit(AVFoundation::MTAudioProcessingTapRef, void* clientInfo, void** storage)
{
    VideoAudioTapStorage* made = new VideoAudioTapStorage();
    made->owner = static_cast<VideoPlayback*>(clientInfo);
    *storage = made;
}

// Balances the allocation in TapInit. The storage lives as long as the tap, so code that reaches
// it through StorageOf needs the tap alive.
void TapFinalize(AVFoundation::MTAudioProcessingTapRef tap)
{
    delete StorageOf(tap);
}

// Sizes the buffer once for the largest call, so TapProcess need not allocate: 4096 frames of 2
// channels take 8192 floats. A missing format counts as one channel and a negative frame count as
// 0.
void TapPrepare(AVFoundation::MTAudioProcessingTapRef tap, int64_t maxFrames, const AVFoundation::AudioStreamBasicDescription* format)
{
    const uint32_t channels = format != nullptr ? format->mChannelsPerFrame : 1;
    StorageOf(tap)->buffer.resize_uninitialized(static_cast<size_t>(std::max<int64_t>(maxFrames, 0)) * channels);
}

// Interleaves the track's source audio into the storage and silences the platform's own
// output of it; the frames go to the track's provider while the track is enabled.
void TapProcess(AVFoundation::MTAudioProcessingTapRef tap, int64_t numberFrames, uint32_t, AVFoundation::AudioBufferList* list, int64_t* framesOut,
                uint32_t*)
{
    *framesOut = 0;
    VideoAudioTapStorage& storage = *StorageOf(tap);
    AVFoundation::CMTimeRangeSeconds range;
    int64_t obtained = 0;
    // On a failed fetch or an empty list the frame count already set to 0 stands as the answer.
    // The check also keeps the division by the number of buffers below from being by zero.
    if (AVFoundation::MTAudioProcessingTapGetSourceAudio(tap, numberFrames, list, nullptr, &range, &obtained) != 0 || list->mBuffers.empty())
        return;
    const size_t buffers = list->mBuffers.size();
    // Never more frames than the buffer holds: with 8192 floats and 2 buffers the limit is 4096,
    // even if more were obtained.
    const size_t frames = std::min(static_cast<size_t>(std::max<int64_t>(obtained, 0)), storage.buffer.size() / buffers);
    // Each platform buffer holds one channel. Sample j of channel k goes to j * buffers + k, so
    // frame 3 of the second stereo channel lands at index 7.
    for (size_t k = 0; k < buffers; ++k)
    {
        const float* samples = static_cast<const float*>(list->mBuffers[k].mData);
        for (size_t j = 0; j < frames; ++j)
            storage.buffer[j * buffers + k] = samples[j];
    }
    // Done before the early return below, so a disabled or stopped track is silent on the
    // platform's side too.
    for (AVFoundation::AudioBuffer& buffer : list->mBuffers)
        buffer.mDataByteSize = 0;
    // The stopped flag is tested first, because the owner may only be asked while it is not set.
    // The acquire load pairs with the release store in StopOutput.
    if (storage.stopped.load(std::memory_order_acquire) || !storage.owner->IsAudioTrackEnabled(storage.trackIndex))
        return;
    // Only a valid range of positive length is queued. An invalid one, a NaN or a length of 0
    // clears the owner's audio providers instead.
    if (range.valid && range.duration >= 0.0 && range.duration != 0.0)
    {
        if (storage.provider.IsValid())
            storage.provider->QueueSampleFrames(storage.buffer.data(), frames);
    }
    else
        storage.owner->ClearAudioProviders();
}
} // namespace

// The two 32-bit pixel formats have an alpha channel by definition. ProRes 4444 can come with or
// without one, so its depth decides: 32 has alpha, 24 has not.
bool VideoTrackHasAlpha(uint32_t mediaSubType, int32_t depth)
{
    constexpr uint32_t kProRes4444 = 0x61703468; // 'ap4h'
    return mediaSubType == CoreVideo::kCVPixelFormatType_32ARGB || mediaSubType == CoreVideo::kCVPixelFormatType_32BGRA || (mediaSubType == kProRes4444 && depth == 32);
}

// The link is a shared object that can outlive the loader. Completions on platform threads hold
// the link and find the loader through it, so they need no pointer of their own that could go
// stale.
VideoMediaLoader::VideoMediaLoader(VideoPlayback* owner, bool hasSplitAlpha, HostClock clock)
    : m_Link(std::make_shared<Link>())
    , m_Owner(owner)
    , m_Clock(std::move(clock))
    , m_HasSplitAlpha(hasSplitAlpha)
    , m_LastProducedPixelBufferTime(kDistantPast)
{
    m_Link->loader = this;
}

// The link is cut under its mutex before anything is torn down. A completion already inside the
// lock finishes queuing first; a later one finds null and does nothing.
VideoMediaLoader::~VideoMediaLoader()
{
    {
        std::lock_guard<std::mutex> lock(m_Link->mutex);
        m_Link->loader = nullptr;
    }
    Close();
}

// Without a clock the time stands at 0.0, so no elapsed time ever builds up from it.
double VideoMediaLoader::Now() const
{
    return m_Clock ? m_Clock() : 0.0;
}

// Used for messages: a user name and password in the URL are left out of them.
core::string VideoMediaLoader::AssetURLText() const
{
    return m_Asset != nullptr ? VideoURLWithoutUserInfo(m_Asset->URL().c_str()) : core::string();
}

bool VideoMediaLoader::SchemeSupported(const char* scheme)
{
    return scheme != nullptr && std::strcmp(scheme, kVideoByteRangeScheme) == 0;
}

bool VideoMediaLoader::OpenWithURL(const char* path)
{
    bool isHttp = false;
    const core::string url = MakeVideoPlatformURL(path, isHttp);
    if (!url.empty())
    {
        const bool hasScheme = std::strstr(url.c_str(), "://") != nullptr;
        if (Open(hasScheme ? std::string(url.c_str()) : "file://" + std::string(url.c_str())))
            return true;
    }
    // Closing first: it clears the status, and a failed open must keep its own.
    Close();
    m_Status = kStatusCannotReadFile;
    return false;
}

// Plays a range of a file, such as a clip packed inside a larger one. The URL gets a scheme the
// platform does not know, so the platform asks this loader for the bytes and the provider supplies
// them from the range. A loader that still holds a provider is closed and the call fails.
bool VideoMediaLoader::OpenWithFile(const char* path, uint64_t offset, uint64_t size)
{
    if (m_DataProvider == nullptr && path != nullptr && *path != '\0')
    {
        m_DataProvider.reset(new VideoDataFileProvider());
        if (m_DataProvider->Init(path, offset, size))
        {
            const std::string url = std::string(kVideoByteRangeScheme) + "://" + PercentEscaped(path);
            if (Open(url))
                return true;
        }
    }
    // Closing first: it clears the status, and a failed open must keep its own.
    Close();
    m_Status = kStatusCannotReadFile;
    return false;
}

// Refuses while an asset is held, so a caller closes first or, as the retry in Prepare does, drops
// the asset. Later failures arrive through the status and the error callback.
bool VideoMediaLoader::Open(const std::string& url)
{
    if (m_Asset != nullptr)
        return false;
    m_Asset = std::make_shared<AVFoundation::AVURLAsset>(url);
    // The provider must exist before this point, as the delegate is installed here and nowhere
    // else.
    if (m_DataProvider != nullptr)
        m_Asset->resourceLoader().setDelegate(this);
    // Reset here as well as in Close, because a retry comes back without closing. The count of
    // failed track loads is left alone on purpose of that retry: resetting it here would let the
    // retries go on without end.
    m_PlayerReady = false;
    m_PlayerItemReady = false;
    m_AssetTracksReady = false;
    m_ReadChunkSize.store(0, std::memory_order_relaxed);
    m_TrackWidth = 0.0;
    m_TrackHeight = 0.0;
    m_Duration = 0.0;
    m_FrameRate = 0.0;
    m_SourceHasAlpha = false;
    m_Initialized = true;
    m_IsHttp = IsVideoHttpURL(url.c_str());
    const char* keyNames[3];
    const int keyCount = GetVideoAssetKeys(m_IsHttp, keyNames);
    const std::vector<std::string> keys(keyNames, keyNames + keyCount);
    std::shared_ptr<AVFoundation::AVURLAsset> asset = m_Asset;
    // Raised before the load is asked for, since Prepare ignores a completion that finds this
    // false.
    m_KeysPending = true;
    m_KeysRequestedAt = Now();
    // The completion comes on a platform thread: it only queues the next stage.
    asset->loadValuesAsynchronouslyForKeys(keys, [link = m_Link, asset, keys] {
        // Held until the stage is queued, so the destructor cannot cut the link between the test
        // and the use of the loader.
        std::lock_guard<std::mutex> lock(link->mutex);
        if (VideoMediaLoader* loader = link->loader)
            loader->UpdateQueueAdd([loader, asset, keys] { loader->Prepare(asset, keys); });
    });
    return true;
}

// Drops completions that no longer matter: one for an asset since closed or replaced, or one that
// comes after Poll has given up.
void VideoMediaLoader::Prepare(const std::shared_ptr<AVFoundation::AVURLAsset>& asset, const std::vector<std::string>& keys)
{
    if (asset != m_Asset || !m_KeysPending)
        return;
    m_KeysPending = false;
    for (const std::string& key : keys)
    {
        if (asset->statusOfValueForKey(key, nullptr) == AVFoundation::AVKeyValueStatusLoaded)
            continue;
        // The key is compared first, so only failures of the tracks count as attempts. Within the
        // allowed retries the same URL is opened again and the new asset's completion brings
        // control back here; any other failed key ends the load at once.
        if (key == "tracks" && ++m_FailedLoadTracksAttempts <= kVideoTracksLoadRetries)
        {
            const std::string url = asset->URL();
            // The asset has to go before the retry, as Open refuses while one is held. The URL was
            // copied for this, and the parameter still keeps the old asset alive.
            m_Asset->resourceLoader().setDelegate(nullptr);
            m_Asset.reset();
            if (Open(url))
                return;
        }
        m_Status = kStatusCannotReadFile;
        ReportError(FormatString("Player failed to load \"%s\"", VideoURLWithoutUserInfo(asset->URL().c_str()).c_str()));
        return;
    }
    m_FailedLoadTracksAttempts = 0;
    // Rates beyond what the player handles well are reached by compressing a composition
    // of the asset in time by a power of two: the player then plays the composition at the
    // rate divided by it. An asset that is not playable is played as it is.
    if (!asset->isPlayable())
    {
        WarningString("Video unsupported by hardware: may not play smoothly or play at all.");
        // No composition is made on this path, so SetEffectivePlayerRate passes the rate straight
        // to the player.
        m_CompositionRateMultiplier = 1;
        m_PlayerItem = std::make_shared<AVFoundation::AVPlayerItem>(asset);
    }
    else
    {
        const AVFoundation::CMTime zero = AVFoundation::CMTimeMake(0, 1);
        m_Composition = std::make_shared<AVFoundation::AVMutableComposition>();
        m_Composition->insertTimeRange(zero, asset->duration(), asset, zero);
        // This scale lasts only until the tracks are read; ObserveItemStatus then sets it back to
        // 1.
        ScaleComposition(2);
        m_PlayerItem = std::make_shared<AVFoundation::AVPlayerItem>(m_Composition);
        m_PlayerItem->setAudioTimePitchAlgorithm(AVFoundation::AVAudioTimePitchAlgorithmTimeDomain);
    }
    // Observing the item's status and the player's current item reports their initial
    // values at once; a later change of the status (a play that failed) comes on the main
    // thread.
    ObserveItemStatus();
    m_PlayerItem->addStatusObserver(this, [this] { ObserveItemStatus(); });
    ObserveNotifications();
    m_Player.reset(new AVFoundation::AVPlayer(m_PlayerItem, m_Clock));
    ObserveCurrentItem(m_Player->currentItem() != nullptr);
}

// The tracks being read and the player having its item can come in either order. This method and
// ObserveCurrentItem both compare the state before and after, so whichever completes the pair
// queues ConfigureOutput, and repeated reports do not queue it again.
void VideoMediaLoader::ObserveItemStatus()
{
    const bool wereBothReady = m_PlayerItemReady && m_AssetTracksReady;
    if (m_PlayerItem->status() == AVFoundation::AVPlayerItemStatusFailed)
        ReportError(FormatString("Error decoding %s\n%s", AssetURLText().c_str(), m_PlayerItem->error().c_str()));
    else if (m_PlayerItem->status() == AVFoundation::AVPlayerItemStatusReadyToPlay && !m_AssetTracksReady)
    {
        const std::vector<AVFoundation::AVAssetTrack> video = m_Asset->tracksWithMediaType(AVFoundation::AVMediaTypeVideo);
        if (video.empty())
            ReportError(FormatString("No video tracks found in %s", AssetURLText().c_str()));
        else
        {
            // The first video track gives size, rate, timescale and alpha; further video tracks
            // are ignored.
            const AVFoundation::AVAssetTrack& track = video[0];
            m_TrackWidth = track.naturalWidth;
            m_TrackHeight = track.naturalHeight;
            m_TimeScale = track.naturalTimeScale;
            m_Duration = AVFoundation::CMTimeGetSeconds(track.timeRangeDuration);
            // An indefinite length, as a live stream has, converts to NaN. The item's duration is
            // tried next, and 0.0 is stored if that is not finite either, so later arithmetic
            // never meets a NaN.
            if (!std::isfinite(m_Duration))
                m_Duration = AVFoundation::CMTimeGetSeconds(m_PlayerItem->duration());
            if (!std::isfinite(m_Duration))
                m_Duration = 0.0;
            m_FrameRate = track.nominalFrameRate;
            m_SourceHasAlpha = VideoTrackHasAlpha(track.mediaSubType, track.formatDepth);
            // Stays 0 from Open until here, so byte requests served before the tracks are known
            // see 0.
            m_ReadChunkSize.store(ComputeVideoReadChunkSize(track.estimatedDataRate, m_FrameRate), std::memory_order_relaxed);
            m_AssetTracksReady = true;
            m_CompositionRateMultiplier = 1;
            if (m_Composition != nullptr)
                ScaleComposition(1);
            // The second assignment is the one that stands. For a composition that algorithm was
            // already set in Prepare, so going through another one makes this a change of value.
            m_PlayerItem->setAudioTimePitchAlgorithm(AVFoundation::AVAudioTimePitchAlgorithmVarispeed);
            m_PlayerItem->setAudioTimePitchAlgorithm(AVFoundation::AVAudioTimePitchAlgorithmTimeDomain);
        }
    }
    if (m_PlayerItemReady && !wereBothReady && m_AssetTracksReady)
        UpdateQueueAdd([this] { ConfigureOutput(); });
}

void VideoMediaLoader::ObserveNotifications()
{
    // The platform delivers them on the main thread (the playback factory turns its run
    // loop each frame), so the handlers act at once; the engine's callbacks still wait for
    // the update queue.
    NSNotificationCenter& center = NSNotificationCenter::defaultCenter();
    // Limits the three item notifications to this item, so another player's end or stall is not
    // taken for ours. The route change below has no such filter, as it concerns the whole audio
    // session.
    const void* item = m_PlayerItem.get();
    center.addObserver(this, AVFoundation::AVPlayerItemDidPlayToEndTimeNotification, [this](const NSNotification&) { PlayerReachedEnd(); }, item);
    center.addObserver(this, AVFoundation::AVPlayerItemFailedToPlayToEndTimeNotification,
        [this](const NSNotification& notification) { PlayerItemFailedToPlayToEndTime(notification.textForKey(AVFoundation::AVPlayerItemFailedToPlayToEndTimeErrorKey)); }, item);
    center.addObserver(this, AVFoundation::AVPlayerItemPlaybackStalledNotification, [this](const NSNotification&) { HandleStallNotification(); }, item);
    center.addObserver(this, AVFoundation::AVAudioSessionRouteChangeNotification,
        [this](const NSNotification& notification) { HandleAudioHardwareRouteChanged(notification.integerForKey(AVFoundation::AVAudioSessionRouteChangeReasonKey)); });
}

void VideoMediaLoader::ObserveCurrentItem(bool hasItem)
{
    const bool wereBothReady = m_PlayerItemReady && m_AssetTracksReady;
    if (hasItem)
        m_PlayerItemReady = true;
    if (m_PlayerItemReady && !wereBothReady && m_AssetTracksReady)
        UpdateQueueAdd([this] { ConfigureOutput(); });
}

// Runs from the update queue, by which time the item may have been closed or the output already
// made; both cases return without doing anything.
void VideoMediaLoader::ConfigureOutput()
{
    if (m_VideoOutput != nullptr || m_PlayerItem == nullptr)
        return;
    m_VideoOutput.reset(new AVFoundation::AVPlayerItemVideoOutput(CoreVideo::kCVPixelFormatType_32BGRA));
    m_PlayerItem->addOutput(m_VideoOutput.get());
    ConfigureAudioOutput();
    // Raised before the callback and before Play, because Play only records a request while the
    // loader is not ready.
    m_PlayerReady = true;
    if (m_ReadyCallback != nullptr)
        m_ReadyCallback(m_ReadyCallbackTarget);
    // Carries out a Play that came too early. The state is tested after the callback, so a handler
    // that pauses cancels the request.
    if (m_PlayState == kPlayStateRequested)
        Play();
}

// Sorts the audio tracks three ways: disabled ones are switched off in the item, enabled ones
// without a target are played by the platform, and enabled ones with a target get a tap that feeds
// the engine. It needs the asset and item, and returns false at the first tap or provider that
// cannot be set up, leaving the mix uninstalled.
bool VideoMediaLoader::ConfigureAudioOutput()
{
    const std::vector<AVFoundation::AVAssetTrack> tracks = m_Asset->tracksWithMediaType(AVFoundation::AVMediaTypeAudio);
    if (tracks.empty())
        return true;
    // One slot for each track, null where there is no tap, so the index remains the track number.
    m_AudioTaps.resize(tracks.size(), nullptr);
    auto mix = std::make_shared<AVFoundation::AVMutableAudioMix>();
    bool anyDirect = false;
    for (size_t i = 0; i < tracks.size(); ++i)
    {
        const uint16_t track = static_cast<uint16_t>(i);
        const bool enabled = m_Owner != nullptr && m_Owner->IsAudioTrackEnabled(track);
        m_PlayerItem->setTrackEnabled(tracks[i].trackID, enabled);
        if (!enabled)
            continue;
        // The owner cannot be null here, since a track only counts as enabled when there is one to
        // say so.
        if (!m_Owner->HasAudioTarget(track))
        {
            anyDirect = true;
            continue;
        }
        if (!m_Owner->SetupAudioOutput(track, static_cast<uint16_t>(tracks[i].channelCount), static_cast<uint32_t>(tracks[i].sampleRate)))
            return false;
        AVFoundation::MTAudioProcessingTapCallbacks callbacks;
        callbacks.clientInfo = m_Owner;
        callbacks.init = &TapInit;
        callbacks.finalize = &TapFinalize;
        callbacks.prepare = &TapPrepare;
        callbacks.process = &TapProcess;
        AVFoundation::MTAudioProcessingTapRef tap = nullptr;
        // With this flag the tap receives the samples after the platform's own effects have been
        // applied.
        if (AVFoundation::MTAudioProcessingTapCreate(callbacks, AVFoundation::kMTAudioProcessingTapCreationFlag_PostEffects, &tap) != 0 || tap == nullptr)
            return false;
        // Stored straight after creation, so Close releases the tap even when a later step of this
        // method fails.
        m_AudioTaps[i] = tap;
        VideoAudioTapStorage& storage = *StorageOf(tap);
        storage.trackIndex = track;
        if (!AudioSampleProvider::Acquire(m_Owner->GetAudioProviderId(track), storage.provider))
            return false;
        // The mix gets a hold of its own on the tap; the reference in the array is released
        // separately by Close.
        mix->inputParameters.push_back({tracks[i].trackID, 1.0f, AVFoundation::HoldAudioTap(tap)});
    }
    // Sized for all tracks so that it can be indexed by track number. While it is empty, the
    // direct volume and mute setters return early.
    if (anyDirect)
        m_DirectAudioInfos.resize(tracks.size());
    m_PlayerItem->setAudioMix(mix);
    return true;
}

// The caller must have checked the track against the direct audio list; only the asset's track
// count is tested here. Volume and mute changes both end in this method.
void VideoMediaLoader::InstallDirectAudioMix(uint16_t track)
{
    const std::vector<AVFoundation::AVAssetTrack> tracks = m_Asset != nullptr ? m_Asset->tracksWithMediaType(AVFoundation::AVMediaTypeAudio) : std::vector<AVFoundation::AVAssetTrack>();
    if (m_PlayerItem == nullptr || track >= tracks.size())
        return;
    const DirectAudioInfo& info = m_DirectAudioInfos[track];
    // Only this track's parameters change: the taps of the tracks routed to the engine stay.
    auto mix = std::make_shared<AVFoundation::AVMutableAudioMix>();
    if (m_PlayerItem->audioMix() != nullptr)
        for (const AVFoundation::AVMutableAudioMixInputParameters& parameters : m_PlayerItem->audioMix()->inputParameters)
            if (parameters.trackID != tracks[track].trackID)
                mix->inputParameters.push_back(parameters);
    // Muting sends 0 but leaves the stored volume, so a track at 0.4 returns to 0.4 when unmuted.
    // The null means no tap for a directly played track.
    mix->inputParameters.push_back({tracks[track].trackID, info.mute != 0.0f ? 0.0f : info.volume, nullptr});
    m_PlayerItem->setAudioMix(mix);
}

// A volume set while the track is muted is only stored; the mix picks it up when
// SetDirectAudioMute lifts the mute.
void VideoMediaLoader::SetDirectAudioVolume(uint16_t track, float volume)
{
    if (track >= m_DirectAudioInfos.size() || m_DirectAudioInfos[track].volume == volume)
        return;
    m_DirectAudioInfos[track].volume = volume;
    if (m_DirectAudioInfos[track].mute != 0.0f)
        return;
    InstallDirectAudioMix(track);
}

// Returns 0 for a track outside the list, which is also the answer for a track set to silence.
float VideoMediaLoader::GetDirectAudioVolume(uint16_t track) const
{
    return track < m_DirectAudioInfos.size() ? m_DirectAudioInfos[track].volume : 0.0f;
}

void VideoMediaLoader::SetDirectAudioMute(uint16_t track, bool mute)
{
    const float value = mute ? 1.0f : 0.0f;
    if (track >= m_DirectAudioInfos.size() || m_DirectAudioInfos[track].mute == value)
        return;
    m_DirectAudioInfos[track].mute = value;
    InstallDirectAudioMix(track);
}

bool VideoMediaLoader::GetDirectAudioMute(uint16_t track) const
{
    return track < m_DirectAudioInfos.size() && m_DirectAudioInfos[track].mute != 0.0f;
}

// Read from the asset on each call, as are the channel count and sample rate below. Without an
// asset or such a track the answer is empty or 0.
core::string VideoMediaLoader::GetAudioLanguageCode(uint16_t track) const
{
    const std::vector<AVFoundation::AVAssetTrack> tracks = m_Asset != nullptr ? m_Asset->tracksWithMediaType(AVFoundation::AVMediaTypeAudio) : std::vector<AVFoundation::AVAssetTrack>();
    return track < tracks.size() ? core::string(tracks[track].languageCode.c_str(), kMemVideo) : core::string(kMemVideo);
}

uint16_t VideoMediaLoader::GetAudioChannelCount(uint16_t track) const
{
    const std::vector<AVFoundation::AVAssetTrack> tracks = m_Asset != nullptr ? m_Asset->tracksWithMediaType(AVFoundation::AVMediaTypeAudio) : std::vector<AVFoundation::AVAssetTrack>();
    return track < tracks.size() ? static_cast<uint16_t>(tracks[track].channelCount) : 0;
}

uint32_t VideoMediaLoader::GetAudioSampleRate(uint16_t track) const
{
    const std::vector<AVFoundation::AVAssetTrack> tracks = m_Asset != nullptr ? m_Asset->tracksWithMediaType(AVFoundation::AVMediaTypeAudio) : std::vector<AVFoundation::AVAssetTrack>();
    return track < tracks.size() ? static_cast<uint32_t>(tracks[track].sampleRate) : 0;
}

void VideoMediaLoader::RenderAudio()
{
    if (m_Player != nullptr && !IsTerminated())
        m_Player->RenderAudio();
}

// Takes things down from the outside in: notifications first, so none acts on a half-closed
// loader, then playback, then what is attached to the item, then the objects. It copes with a
// loader that was never opened or only partly set up. Callbacks and the looping choice are cleared
// too, so set them again after a close.
void VideoMediaLoader::Close()
{
    NSNotificationCenter::defaultCenter().removeObserver(this);
    if (m_Player != nullptr)
        m_Player->pause();
    if (m_Asset != nullptr)
        m_Asset->resourceLoader().setDelegate(nullptr);
    if (m_PlayerItem != nullptr)
    {
        m_PlayerItem->removeStatusObserver(this);
        // Needs the output's pointer, so it has to come before the output is reset below.
        m_PlayerItem->removeOutput(m_VideoOutput.get());
        m_PlayerItem->setAudioMix(nullptr);
    }
    // Follows the removal of the mix, so the item no longer uses the taps when this loader lets go
    // of them.
    for (AVFoundation::MTAudioProcessingTapRef& tap : m_AudioTaps)
    {
        AVFoundation::MTAudioProcessingTapRelease(tap);
        tap = nullptr;
    }
    m_VideoOutput.reset();
    m_Player.reset();
    m_PlayerItem.reset();
    m_Asset.reset();
    m_Composition.reset();
    m_CompositionRateMultiplier = 0;
    m_PendingSeekTime = VideoMediaTime::Invalid();
    m_ChangingCompositionRateMultiplier = false;
    m_EndArrivedWhileChangingMultiplier = false;
    m_DataProvider.reset();
    m_TrackWidth = 0.0;
    m_TrackHeight = 0.0;
    m_Duration = 0.0;
    m_PlaybackRate = 1.0f;
    m_SourceHasAlpha = false;
    m_PlayerReady = false;
    m_PlayerItemReady = false;
    m_AssetTracksReady = false;
    m_FailedLoadTracksAttempts = 0;
    m_PlayState = kPlayStateStopped;
    m_Status = 0;
    m_LastProducedPixelBufferTime = kDistantPast;
    m_HaveReportedConnectivityError = false;
    m_Looping = false;
    m_Queue.SetErrorCallback(nullptr, nullptr);
    m_ReadyCallback = nullptr;
    m_ReadyCallbackTarget = nullptr;
    m_ReachedEndCallback = nullptr;
    m_ReachedEndCallbackTarget = nullptr;
    m_SeekCompletedCallback = nullptr;
    m_SeekCompletedCallbackTarget = nullptr;
    m_Initialized = false;
    m_KeysPending = false;
}

// Cuts the loader off from its owner without closing it. The taps have their own pointer to the
// owner, so clearing the member is not enough: each tap in the current mix is flagged, and its
// later calls stop before using that pointer.
void VideoMediaLoader::StopOutput()
{
    m_Owner = nullptr;
    m_Queue.Terminate();
    if (m_PlayerItem != nullptr && m_PlayerItem->audioMix() != nullptr)
        for (const AVFoundation::AVMutableAudioMixInputParameters& parameters : m_PlayerItem->audioMix()->inputParameters)
            if (parameters.audioTapProcessor != nullptr)
                StorageOf(parameters.audioTapProcessor.get())->stopped.store(true, std::memory_order_release);
}

// Ignored until the loader is ready, so a choice made earlier has to be made again from the ready
// callback or later.
void VideoMediaLoader::SetLoop(bool loop)
{
    if (IsReady())
        m_Looping = loop;
}

// Starts from the asset's duration and not the composition's present one, so scales replace each
// other and do not pile up: a 10 s asset is 5 s at divisor 2 and 2.5 s at divisor 4, whichever
// came before.
void VideoMediaLoader::ScaleComposition(int32_t divisor)
{
    if (m_Composition == nullptr || m_Asset == nullptr)
        return;
    const AVFoundation::CMTime assetDuration = m_Asset->duration();
    const VideoMediaTime divided = DivideVideoMediaTime(FromPlatformTime(assetDuration), divisor);
    m_Composition->scaleTimeRange(AVFoundation::CMTimeMake(0, 1), m_Composition->duration(), ToPlatformTime(divided));
}

// Splits the wanted rate between composition and player: at rate 4 with multiplier 2 the player
// runs at 2 over an item of half the length. The rate is in media time, as callers see it.
void VideoMediaLoader::SetEffectivePlayerRate(float rate)
{
    if (m_Player == nullptr)
        return;
    if (m_Composition == nullptr)
    {
        m_Player->setRate(rate);
        return;
    }
    const int32_t current = m_CompositionRateMultiplier;
    const int32_t multiplier = ChooseVideoCompositionRateMultiplier(rate, current, m_ChangingCompositionRateMultiplier);
    const float playerRate = rate / static_cast<float>(multiplier);
    // Without this, asking for the present rate again would pause the player and seek for nothing.
    if (multiplier == current && m_Player->rate() == playerRate)
        return;
    // The player stops while its item is rescaled and the play position found again in the
    // new item's time.
    m_Player->pause();
    // A seek still under way keeps its target. Otherwise the player's position is turned into
    // media time with the old multiplier, before that is replaced: 3 s in an item squeezed by 2 is
    // 6 s of media.
    if (!m_PendingSeekTime.IsValid())
    {
        VideoMediaTime now = FromPlatformTime(m_Player->currentTime());
        now.value *= current;
        m_PendingSeekTime = now;
    }
    if (multiplier != current)
    {
        // Stored before the rescale and the seek, since SeekTo divides by this value to reach the
        // new item's time.
        m_CompositionRateMultiplier = multiplier;
        // While this is up, GetCurrentTime answers with the seek target and PlayerReachedEnd
        // postpones its work. The seek's queued part lowers it.
        m_ChangingCompositionRateMultiplier = true;
        ScaleComposition(multiplier);
        m_PlayerItem->setAudioTimePitchAlgorithm(AVFoundation::AVAudioTimePitchAlgorithmVarispeed);
        m_PlayerItem->setAudioTimePitchAlgorithm(AVFoundation::AVAudioTimePitchAlgorithmTimeDomain);
    }
    VideoMediaTime before;
    VideoMediaTime after;
    ComputeVideoRateSeekTolerances(rate, multiplier, GetTimeScale(), before, after);
    SeekTo(m_PendingSeekTime, false, nullptr, nullptr, before, after);
    // Playing sets the player's rate to 1, so the wanted rate has to be set after it.
    m_Player->play();
    m_Player->setRate(playerRate);
}

// A call before readiness is remembered, and ConfigureOutput repeats it once the outputs exist.
void VideoMediaLoader::Play()
{
    if (!IsReady())
    {
        m_PlayState = kPlayStateRequested;
        return;
    }
    SetEffectivePlayerRate(m_PlaybackRate);
    m_PlayState = kPlayStatePlaying;
    // Starts the wait for frames from now; otherwise the first check for a slow stream would count
    // from the distant past or from before a pause.
    m_LastProducedPixelBufferTime = Now();
}

// Also withdraws a Play still waiting for readiness, because the state no longer says requested.
void VideoMediaLoader::Pause()
{
    if (m_Player != nullptr)
        m_Player->pause();
    m_PlayState = kPlayStateStopped;
}

// Rewinds as well as pausing. The seek asks for callbacks but gives none, which empties the slot,
// so an earlier seek still in the queue no longer reports completion.
void VideoMediaLoader::Stop()
{
    if (IsReady())
    {
        m_Player->pause();
        const VideoMediaTime zero = VideoMediaTime::Make(0, GetTimeScale());
        SeekTo(zero, true, nullptr, nullptr, zero, zero);
    }
    m_PlayState = kPlayStateStopped;
}

// Takes media time and moves the player in item time: with multiplier 4, 8 s becomes 2 s. There is
// one callback slot: a seek with callbacks replaces its content and one without leaves it alone.
void VideoMediaLoader::SeekTo(const VideoMediaTime& time, bool doCallbacks, EventCallback completion, void* target, const VideoMediaTime&,
                              const VideoMediaTime&)
{
    if (doCallbacks)
    {
        m_SeekCompletedCallback = completion;
        m_SeekCompletedCallbackTarget = target;
    }
    // Kept until the queued part below runs, so a rate change in between uses this target and not
    // the player's position.
    m_PendingSeekTime = time;
    if (m_Player == nullptr)
        return;
    // The stand-in's seeks are exact and finish at once; the tolerances are the
    // platform's to use.
    m_Player->seekToTime(ToPlatformTime(DivideVideoMediaTime(time, m_CompositionRateMultiplier)));
    UpdateQueueAdd([this, doCallbacks] {
        m_PendingSeekTime = VideoMediaTime::Invalid();
        m_LastProducedPixelBufferTime = Now();
        if (m_ChangingCompositionRateMultiplier)
        {
            // Lowered before the rate is applied again, as that call reads the flag when it
            // chooses a multiplier and may raise it for another change. Using the stored rate
            // picks up a SetPlaybackRate that came during the change.
            m_ChangingCompositionRateMultiplier = false;
            SetEffectivePlayerRate(m_PlaybackRate);
            // An end that arrived meanwhile counts only when the player is still at the end
            // of the rescaled item.
            if (m_EndArrivedWhileChangingMultiplier)
            {
                m_EndArrivedWhileChangingMultiplier = false;
                const double duration = AVFoundation::CMTimeGetSeconds(m_PlayerItem->duration());
                if (m_Player->rate() > 0.0f && std::isfinite(duration) && AVFoundation::CMTimeGetSeconds(m_Player->currentTime()) >= duration)
                    PlayerReachedEnd();
            }
        }
        // Comes last, so the handler sees the seek finished and may start a new one.
        if (doCallbacks && m_SeekCompletedCallback != nullptr)
            m_SeekCompletedCallback(m_SeekCompletedCallbackTarget);
    });
}

void VideoMediaLoader::SeekTo(const VideoMediaTime& time)
{
    const VideoMediaTime zero = VideoMediaTime::Make(0, time.IsValid() ? time.timescale : 1);
    SeekTo(time, false, nullptr, nullptr, zero, zero);
}

// The frame rate test matters because StepForward divides by it.
bool VideoMediaLoader::CanStep() const
{
    return m_PlayerItem != nullptr && m_PlayerItem->status() == AVFoundation::AVPlayerItemStatusReadyToPlay && m_FrameRate > 0.0;
}

void VideoMediaLoader::StepForward()
{
    if (!CanStep() || m_Player == nullptr)
        return;
    const double seconds = AVFoundation::CMTimeGetSeconds(m_Player->currentTime());
    // The small addition keeps a position that rounds to just under a frame boundary from counting
    // as the frame before. At 30 frames a second, 0.1 s is frame 3, so the step goes to frame 4 at
    // about 0.133 s.
    const int64_t frame = static_cast<int64_t>(std::floor(seconds * m_FrameRate + 1e-6)) + 1;
    m_Player->seekToTime(AVFoundation::CMTimeMakeWithSeconds(static_cast<double>(frame) / m_FrameRate, GetTimeScale()));
}

// Rates that are NaN or infinite are ignored. When nothing is playing the rate is only stored, and
// the next Play applies it.
void VideoMediaLoader::SetPlaybackRate(float rate)
{
    if (!std::isfinite(rate))
        return;
    m_PlaybackRate = rate;
    if (m_PlayState == kPlayStatePlaying)
        SetEffectivePlayerRate(rate);
}

// With split alpha the picture takes half the stored width, the other half being alpha: a track
// 3840 wide reports 1920.
uint32_t VideoMediaLoader::GetWidth() const
{
    const uint32_t width = static_cast<uint32_t>(m_TrackWidth);
    return m_HasSplitAlpha ? width / 2 : width;
}

// Returns 1 when the output carries alpha and 0 otherwise. Split alpha is known from construction,
// but a source's own alpha only once its tracks are read, so the answer can change from 0 to 1
// after opening.
int32_t VideoMediaLoader::GetPixelFormat() const
{
    if (m_HasSplitAlpha)
        return 1;
    return m_AssetTracksReady && m_SourceHasAlpha ? 1 : 0;
}

// Gives media time: 2 s in an item squeezed by 4 is 8 s. During a change of multiplier the
// player's position could belong to either scale, so the seek target is returned instead.
VideoMediaTime VideoMediaLoader::GetCurrentTime() const
{
    if (!IsReady())
        return VideoMediaTime::Make(0, 1);
    if (m_ChangingCompositionRateMultiplier)
        return m_PendingSeekTime;
    VideoMediaTime time = FromPlatformTime(m_Player->currentTime());
    time.value *= m_CompositionRateMultiplier;
    return time;
}

void VideoMediaLoader::SetErrorCallback(ErrorCallback callback, void* target)
{
    m_Queue.SetErrorCallback(callback, target);
}

// Called from ConfigureOutput when the outputs are in place, so set it before that stage runs.
void VideoMediaLoader::SetReadyCallback(EventCallback callback, void* target)
{
    m_ReadyCallback = callback;
    m_ReadyCallbackTarget = target;
}

void VideoMediaLoader::SetReachedEndCallback(EventCallback callback, void* target)
{
    m_ReachedEndCallback = callback;
    m_ReachedEndCallbackTarget = target;
}

void VideoMediaLoader::ReportError(const core::string& message)
{
    m_Queue.ReportError(message);
}

// Takes media time and returns a buffer whose reference passes to the caller, or null when there
// is no new frame for that time. Null is normal between frames, so the caller keeps showing the
// last one.
CoreVideo::CVPixelBufferRef VideoMediaLoader::CopyPixelBufferForItemTime(const VideoMediaTime& time)
{
    if (m_VideoOutput != nullptr)
    {
        const AVFoundation::CMTime itemTime = ToPlatformTime(DivideVideoMediaTime(time, m_CompositionRateMultiplier));
        if (m_VideoOutput->hasNewPixelBufferForItemTime(itemTime))
        {
            if (CoreVideo::CVPixelBufferRef buffer = m_VideoOutput->copyPixelBufferForItemTime(itemTime, nullptr))
            {
                m_LastProducedPixelBufferTime = Now();
                // A new frame arms the streaming report again, so each later interruption is
                // reported once.
                m_HaveReportedConnectivityError = false;
                return buffer;
            }
        }
    }
    // Only a playing HTTP media with no seek under way is watched; a paused player or a seek
    // produces no frames for good reason.
    if (!m_HaveReportedConnectivityError && m_PlayState == kPlayStatePlaying && !m_PendingSeekTime.IsValid() && m_IsHttp && m_Player != nullptr)
    {
        const double elapsed = Now() - m_LastProducedPixelBufferTime;
        // Two frame intervals at the player's rate, but at least 5 s: 25 frames a second gives
        // 0.08, so 5 applies, while one frame in 4 s gives 8. A frame rate or player rate of 0
        // makes the limit infinite and nothing is reported.
        const double limit = std::max(2.0 / (m_FrameRate * m_Player->rate()), 5.0);
        if (elapsed > limit)
        {
            m_HaveReportedConnectivityError = true;
            ReportError(FormatString("Player having difficulty streaming video \"%s\"", AssetURLText().c_str()));
        }
    }
    return nullptr;
}

// Looping seeks back to 0 and leaves the play state as it is; otherwise the player pauses and the
// state becomes stopped. The callback is queued in both cases, so a looping video reports the end
// of each pass.
void VideoMediaLoader::PlayerReachedEnd()
{
    // The end of an item being rescaled may be the old item's: it waits for the seek.
    if (m_ChangingCompositionRateMultiplier)
    {
        m_EndArrivedWhileChangingMultiplier = true;
        return;
    }
    if (m_Looping)
        SeekTo(VideoMediaTime::Make(0, GetTimeScale()));
    else
    {
        if (m_Player != nullptr)
            m_Player->pause();
        m_PlayState = kPlayStateStopped;
    }
    UpdateQueueAdd([this] {
        if (m_ReachedEndCallback != nullptr)
            m_ReachedEndCallback(m_ReachedEndCallbackTarget);
    });
}

// Has to be called regularly while keys are loading, as nothing else ends a load the platform does
// not answer.
void VideoMediaLoader::Poll()
{
    if (m_KeysPending && m_Asset != nullptr && Now() - m_KeysRequestedAt >= kKeyLoadTimeout)
    {
        // The platform never answered: the load fails as a failed key would, and the log
        // names what did not load.
        m_KeysPending = false;
        // The pending flag is already down, so a completion set off by the cancelling is ignored
        // by Prepare.
        m_Asset->cancelLoading();
        m_Status = kStatusCannotReadFile;
        const core::string message = FormatString("Player failed to load \"%s\"", AssetURLText().c_str());
        WarningString(message.c_str());
        ReportError(message);
    }
}

void VideoMediaLoader::PlayerItemFailedToPlayToEndTime(const std::string& error)
{
    ReportError(FormatString("Player failed to play to end \"%s\"\n%s", AssetURLText().c_str(), error.c_str()));
}

// Seeks to the position the player is already at, to get it going again. Both calls use media
// time, so the multiplier cancels out.
void VideoMediaLoader::HandleStallNotification()
{
    const VideoMediaTime time = GetCurrentTime();
    WarningString(FormatString("Video playback stalled at %.2fs. Forcing resume.\n\nUnable to maintain real-time playback of clip.", time.Seconds()).c_str());
    SeekTo(time);
}

// Acts only when the device in use has gone, such as unplugged headphones, and only if the video
// was playing. Other route changes leave playback alone.
void VideoMediaLoader::HandleAudioHardwareRouteChanged(int64_t reason)
{
    if (m_PlayState != kPlayStatePlaying || reason != AVFoundation::AVAudioSessionRouteChangeReasonOldDeviceUnavailable)
        return;
    LogString("Restarting video playback after audio device change");
    // Brings the player's rate to 0, so SetEffectivePlayerRate does not take the rate for
    // unchanged and return before restarting a composition.
    if (m_Player != nullptr)
        m_Player->pause();
    SetEffectivePlayerRate(m_PlaybackRate);
}

// Answers the platform's requests for bytes of a media opened by OpenWithFile. False declines the
// request, which happens without a provider or for another scheme. The lock goes along with the
// provider so that the serving code can guard its reads.
bool VideoMediaLoader::shouldWaitForLoadingOfRequestedResource(AVFoundation::AVAssetResourceLoadingRequest& request)
{
    if (m_DataProvider == nullptr || !SchemeSupported(request.URLScheme().c_str()))
        return false;
    return ServeVideoLoadingRequest(request, *m_DataProvider, m_DataProviderLock, GetReadChunkSize());
}
