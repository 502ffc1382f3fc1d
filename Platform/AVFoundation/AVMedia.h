#pragma once
// Stand-in for the AVFoundation media objects the engine's platform path plays a movie
// file through: an asset whose keys load on request, its tracks, a player item with a
// BGRA video output, and a player whose time runs on an injectable clock. Movie files are
// demuxed and decoded inside with FFmpeg; nothing of FFmpeg shows here.

#include "Platform/AVFoundation/AVAssetResourceLoader.h"
#include "Platform/AVFoundation/AVAudioMix.h"
#include "Platform/CoreVideo/CVPixelBuffer.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace AVFoundation
{
// A time as a count of 1/timescale seconds; an invalid time has timescale 0.
struct CMTime
{
    int64_t value = 0;
    int32_t timescale = 0;
    bool IsValid() const { return timescale > 0; }
};
CMTime CMTimeMake(int64_t value, int32_t timescale);
CMTime CMTimeMakeWithSeconds(double seconds, int32_t preferredTimescale);
// NaN for an invalid time.
double CMTimeGetSeconds(CMTime time);
constexpr CMTime kCMTimeInvalid = {};

enum AVKeyValueStatus
{
    AVKeyValueStatusUnknown,
    AVKeyValueStatusLoading,
    AVKeyValueStatusLoaded,
    AVKeyValueStatusFailed,
    AVKeyValueStatusCancelled
};

extern const char* const AVMediaTypeVideo; // "vide"
extern const char* const AVMediaTypeAudio; // "soun"

struct AVAssetTrack
{
    int32_t trackID = 0;
    std::string mediaType;
    // Pixels for video tracks, zero otherwise.
    float naturalWidth = 0;
    float naturalHeight = 0;
    float nominalFrameRate = 0;
    CMTime timeRangeDuration;
    // Ticks per second of the track's own times.
    int32_t naturalTimeScale = 0;
    // Bits per second, zero when the movie does not say.
    float estimatedDataRate = 0;
    // The first format description's media subtype (a four-character code: 'mp4v',
    // 'avc1', 'BGRA', 'ap4h', ...) and its depth extension in bits, zero without one.
    uint32_t mediaSubType = 0;
    int32_t formatDepth = 0;
    // Audio tracks: the channels and sample rate of their richest decodable format (zero
    // when none decodes), and their language code (ISO 639-2, empty when undetermined).
    uint32_t channelCount = 0;
    double sampleRate = 0;
    std::string languageCode;
};

struct AVMovieFile;
struct AVPlaybackFailure;

// Runs work of the platform's own away from the caller: by default each job on a thread of
// its own. Tests install their own (run at once, hold jobs, run them on a thread they
// join); null restores the default.
typedef std::function<void(std::function<void()>)> AVDispatchFunction;
void SetAVDispatchFunction(AVDispatchFunction dispatch);
void AVDispatch(std::function<void()> job);

// An asset of a "file://" URL or a plain path, or of a URL of another scheme whose bytes
// its resource loader's delegate serves. Its keys ("tracks", "duration", "playable") load
// when asked: the movie is opened and probed once, through the dispatch function, and each
// completion runs there once every key has its status. Until then the keys are loading and
// the asset's properties empty.
class AVURLAsset
{
public:
    explicit AVURLAsset(std::string url);
    ~AVURLAsset();
    AVURLAsset(const AVURLAsset&) = delete;
    AVURLAsset& operator=(const AVURLAsset&) = delete;

    const std::string& URL() const { return m_URL; }
    // Set its delegate before the keys load; the movie's reads go through it.
    AVAssetResourceLoader& resourceLoader() { return *m_ResourceLoader; }
    void loadValuesAsynchronouslyForKeys(const std::vector<std::string>& keys, const std::function<void()>& completion);
    // Keys still loading report cancelled from here on; their completions still run.
    void cancelLoading();
    // The key's status; a failed key gives the platform's reason in error.
    AVKeyValueStatus statusOfValueForKey(const std::string& key, std::string* error) const;

    // Valid once the keys loaded.
    CMTime duration() const;
    std::vector<AVAssetTrack> tracksWithMediaType(const std::string& mediaType) const;
    bool isPlayable() const;

    // The movie the item's outputs decode from (null before the keys loaded or on failure).
    const AVMovieFile* MovieFile() const;

private:
    struct LoadState;
    std::string m_URL;
    std::shared_ptr<AVAssetResourceLoader> m_ResourceLoader;
    std::shared_ptr<LoadState> m_State;
};

// A movie made of the whole time range of a loaded asset, which is compressed or
// stretched in time as a whole: an item of it plays the asset's media at its own time
// times the asset's duration over the composition's.
class AVMutableComposition
{
public:
    // Takes the asset's range from start for duration at the time: only the whole of a
    // loaded asset at time zero (false, nothing inserted, otherwise).
    bool insertTimeRange(CMTime start, CMTime duration, std::shared_ptr<AVURLAsset> asset, CMTime at);
    // Scales the range from start for duration to the new duration: only the whole of the
    // composition, to a positive duration (nothing happens otherwise). Any thread.
    void scaleTimeRange(CMTime start, CMTime duration, CMTime toDuration);
    // Invalid while empty.
    CMTime duration() const;
    const std::shared_ptr<AVURLAsset>& asset() const { return m_Asset; }
    // Seconds of the asset per second of the composition (1 when unscaled). Any thread.
    double AssetSecondsPerSecond() const;

private:
    std::shared_ptr<AVURLAsset> m_Asset;
    double m_AssetSeconds = 0.0;
    std::atomic<double> m_Seconds{0.0};
};

extern const char* const AVAudioTimePitchAlgorithmTimeDomain;
extern const char* const AVAudioTimePitchAlgorithmVarispeed;

enum AVPlayerItemStatus
{
    AVPlayerItemStatusUnknown,
    AVPlayerItemStatusReadyToPlay,
    AVPlayerItemStatusFailed
};

// Gives 32-bit BGRA frames of the item's video track at the item times asked for.
class AVPlayerItemVideoOutput
{
public:
    // Only kCVPixelFormatType_32BGRA is produced; other formats give no frames.
    explicit AVPlayerItemVideoOutput(CoreVideo::OSType pixelFormat);
    ~AVPlayerItemVideoOutput();
    AVPlayerItemVideoOutput(const AVPlayerItemVideoOutput&) = delete;
    AVPlayerItemVideoOutput& operator=(const AVPlayerItemVideoOutput&) = delete;

    // Whether the frame shown at that item time differs from the last one copied.
    bool hasNewPixelBufferForItemTime(CMTime itemTime);
    // The frame shown at that item time (the last one starting at or before it), with one
    // reference for the caller, or null. displayTime gets the frame's own time.
    CoreVideo::CVPixelBufferRef copyPixelBufferForItemTime(CMTime itemTime, CMTime* displayTime);

private:
    friend class AVPlayerItem;
    friend class AVAssetReaderTrackOutput;
    struct Decoder;
    void Attach(const AVMovieFile* file, std::shared_ptr<AVPlaybackFailure> failure, std::shared_ptr<const AVMutableComposition> composition);
    // The asset's time an item time plays.
    CMTime AssetTimeOf(CMTime itemTime) const;
    // Hands a failure the decoder met to the item it decodes for.
    void ReportFailure();
    // The shown frame's own timestamp, which tells frames apart.
    int64_t CurrentFrameKey() const;

    CoreVideo::OSType m_PixelFormat;
    std::unique_ptr<Decoder> m_Decoder;
    std::shared_ptr<AVPlaybackFailure> m_Failure;
    std::shared_ptr<const AVMutableComposition> m_Composition;
    int64_t m_LastCopiedKey = -1;
};

class AVPlayerItem
{
public:
    // The asset's keys must have been loaded; the item fails otherwise.
    explicit AVPlayerItem(std::shared_ptr<AVURLAsset> asset);
    // An item of the composition's asset, at the composition's time.
    explicit AVPlayerItem(std::shared_ptr<AVMutableComposition> composition);
    // Failed from the start when it cannot play, or later when a play fails (see
    // playbackError); any thread.
    AVPlayerItemStatus status() const { return m_Status.load(std::memory_order_acquire); }
    // Why the item failed, empty while it has not.
    std::string error() const;
    // Key-value observation of the status: the callback runs on the thread that turns the
    // main run loop each time the status changes after the item was made (its initial
    // value is read with status()). One callback per observer; a second replaces the first.
    void addStatusObserver(const void* observer, std::function<void()> callback);
    void removeStatusObserver(const void* observer);
    // The composition's duration for an item of one.
    CMTime duration() const;
    const std::shared_ptr<AVURLAsset>& asset() const { return m_Asset; }
    const std::shared_ptr<AVMutableComposition>& composition() const { return m_Composition; }
    // Seconds of the asset per second of the item.
    double AssetSecondsPerSecond() const { return m_Composition != nullptr ? m_Composition->AssetSecondsPerSecond() : 1.0; }
    // Kept, not applied: nothing is played to a device.
    void setAudioTimePitchAlgorithm(std::string algorithm) { m_PitchAlgorithm = std::move(algorithm); }
    const std::string& audioTimePitchAlgorithm() const { return m_PitchAlgorithm; }
    // The output stays the caller's and must outlive the item's use of it.
    void addOutput(AVPlayerItemVideoOutput* output);
    void removeOutput(AVPlayerItemVideoOutput* output);

    // The audio mix replaces the previous one as a whole; null plays every track as it is.
    void setAudioMix(std::shared_ptr<AVMutableAudioMix> mix) { m_AudioMix = std::move(mix); }
    const std::shared_ptr<AVMutableAudioMix>& audioMix() const { return m_AudioMix; }
    // The item's tracks (the asset's, by track ID) play only while enabled; all are at first.
    void setTrackEnabled(int32_t trackID, bool enabled);
    bool isTrackEnabled(int32_t trackID) const;

    // Why reading or decoding the item's media failed while it played (bytes missing, cut
    // short or damaged), empty while all goes well. The first failure stays; its player
    // posts failed-to-play-to-end with it. Any thread.
    std::string playbackError() const;

private:
    friend class AVPlayer;
    void SetStatus();
    // A play that failed leaves the item failed with its reason; its observers hear it.
    void FailPlay(const std::string& error);

    std::shared_ptr<AVPlaybackFailure> m_Failure;
    std::shared_ptr<AVURLAsset> m_Asset;
    std::shared_ptr<AVMutableComposition> m_Composition;
    std::string m_PitchAlgorithm = "AVAudioTimePitchAlgorithmLowQualityZeroLatency";
    std::shared_ptr<AVMutableAudioMix> m_AudioMix;
    std::vector<int32_t> m_DisabledTracks;
    std::atomic<AVPlayerItemStatus> m_Status{AVPlayerItemStatusUnknown};
    // Whether the item was made with media to play: a failed play keeps its duration.
    bool m_Playable = false;
    mutable std::mutex m_ErrorLock;
    std::string m_Error;
    std::vector<std::pair<const void*, std::function<void()>>> m_StatusObservers;
};

// Plays an item at a rate; its time is the host clock's (seconds) since the last change,
// scaled by the rate and kept within the item's duration. At each turn of the main run loop
// a player whose item's media failed to read or decode posts the item's
// failed-to-play-to-end notification with the error, once, and stops; otherwise a player
// playing forward that reached its item's end posts the item's did-play-to-end
// notification, once until the next seek or rate change.
class AVPlayer
{
public:
    typedef std::function<double()> HostClock;
    AVPlayer(std::shared_ptr<AVPlayerItem> item, HostClock clock);
    ~AVPlayer();

    void play() { setRate(1.0f); }
    void pause() { setRate(0.0f); }
    float rate() const { return m_Rate; }
    void setRate(float rate);
    void seekToTime(CMTime time);
    CMTime currentTime() const;
    const std::shared_ptr<AVPlayerItem>& currentItem() const { return m_Item; }

    // Stands for the platform's audio thread: runs the taps of the item's audio mix over
    // the audio of their enabled tracks from where the last call stopped to the player's
    // time, in pieces of at most 1024 frames. A time that went back, or ahead by more than
    // half a second, starts the track's audio there, as does a seek (at its target). Call
    // from one thread at a time.
    void RenderAudio();

private:
    struct AudioRenderer;
    double ItemSeconds() const;
    void PostEndOnceReached();
    bool PostFailureOnce();

    std::vector<std::shared_ptr<AudioRenderer>> m_AudioRenderers;
    // Where the last seek went, for the next rendering; negative for none.
    double m_AudioSeekSeconds = -1.0;
    std::shared_ptr<AVPlayerItem> m_Item;
    HostClock m_Clock;
    float m_Rate = 0.0f;
    double m_BaseItemSeconds = 0.0;
    double m_BaseHostSeconds = 0.0;
    bool m_EndPosted = false;
    bool m_FailurePosted = false;
};
} // namespace AVFoundation
