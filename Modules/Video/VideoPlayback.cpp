/*
 * Drives one video's playback by keeping the backend, the audio sample providers and the
 * presentation clock in step. Start, pause and stop pass through all three in that order, while
 * seeks flag the clock first and finish in static callbacks that receive the playback as user
 * data. UpdateFrame presents frames and counts the skipped ones; Update maintains the audio routes
 * and then corrects drift against the reference clock. Audio tracks are configured by
 * SetAudioTarget, opened by SetupAudioOutput and closed by ReleaseAudioOutputs. The rest selects
 * the native playback factory and classifies media by path.
 */
#include "Modules/Video/VideoPlayback.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstring>
#include <utility>

#include "Modules/Audio/AudioSource.h"
#include "Modules/Video/VideoPlatformPlayback.h"
#include "Modules/Video/VideoDataProvider.h"
#include "Modules/Video/VideoMedia.h"
#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/Logging/LogAssert.h"

// A target owns its channel through a raw pointer, so the moved-from object must give it up or
// both destructors would destroy it. Growing m_AudioTargets relocates entries, which makes this
// more than a convenience.
VideoPlayback::AudioTarget::AudioTarget(AudioTarget&& other) noexcept
    : targetSource(other.targetSource), hasTargetSource(other.hasTargetSource), channel(other.channel), enabled(other.enabled),
      active(other.active), apiOnly(other.apiOnly)
{
    other.channel = nullptr;
    provider.Reset(other.provider.Get());
    other.provider.Release();
}

VideoPlayback::AudioTarget& VideoPlayback::AudioTarget::operator=(AudioTarget&& other) noexcept
{
    // Without this check a self-move would destroy the channel and then carry on using it.
    if (this == &other)
        return *this;
    // The channel held so far has to go before its pointer is overwritten, as nothing else refers
    // to it.
    AudioSampleProviderChannel::Destroy(channel);
    targetSource = other.targetSource;
    hasTargetSource = other.hasTargetSource;
    channel = other.channel;
    other.channel = nullptr;
    provider.Reset(other.provider.Get());
    other.provider.Release();
    enabled = other.enabled;
    active = other.active;
    apiOnly = other.apiOnly;
    return *this;
}

VideoPlayback::AudioTarget::~AudioTarget()
{
    if (channel != nullptr)
        AudioSampleProviderChannel::Destroy(channel);
}

namespace
{
// Targets keep an instance ID instead of a pointer and look it up at each use. The result is null
// for ID 0, for an ID with no object, and for an object of another type.
AudioSource* ResolveAudioSource(int32_t instanceID)
{
    Object* object = instanceID != 0 ? Object::IDToPointer(instanceID) : nullptr;
    return object != nullptr && object->Is<AudioSource>() ? static_cast<AudioSource*>(object) : nullptr;
}

// Gives GetAudioProvider something to return by reference when a track has no active provider.
const AudioSampleProviderHandle& EmptyProviderHandle()
{
    static AudioSampleProviderHandle s_Empty;
    return s_Empty;
}

// The largest distance a resync acts on, and the drift it leaves alone, in frames.
constexpr double kResyncClampFrames = 20.0;
constexpr double kResyncThresholdFrames = 5.0;
// Share of the drift added ahead of the reference time, and its growth after each seek for
// positive drift: 0.5, then 0.75, then 1.125.
constexpr double kResyncLeadStart = 0.5;
constexpr double kResyncLeadGrowth = 1.5;
} // namespace

VideoPlayback::VideoPlayback() = default;

VideoPlayback::~VideoPlayback() = default;

void VideoPlayback::StartPlayback()
{
    Play();
    for (AudioTarget& target : m_AudioTargets)
        if (target.provider.IsValid())
            target.provider->SetPlaying(true);
    GetPresentationClock().Start();
}

void VideoPlayback::PausePlayback()
{
    Pause();
    for (AudioTarget& target : m_AudioTargets)
        if (target.provider.IsValid())
            target.provider->SetPlaying(false);
    GetPresentationClock().Pause();
}

void VideoPlayback::StopPlayback()
{
    Stop();
    for (AudioTarget& target : m_AudioTargets)
        if (target.provider.IsValid())
            target.provider->SetPlaying(false);
    GetPresentationClock().Stop();
}

void VideoPlayback::Seek(SeekCallback callback, void* userData, double time)
{
    // Set before the seek is issued, because UpdateFrame leaves its frame counting alone while
    // this flag is up.
    GetPresentationClock().m_UserSeek = true;
    m_SeekCallback = callback;
    m_SeekUserData = userData;
    SeekToTime(&VideoPlayback::OnSeekDone, this, time);
    // The next frame counted after the seek has no meaningful predecessor, so the jump must not be
    // reported as dropped frames.
    m_FrameDiscontinuity = true;
}

void VideoPlayback::SeekFrame(int64_t frame, SeekCallback callback, void* userData)
{
    GetPresentationClock().m_UserSeek = true;
    m_SeekCallback = callback;
    m_SeekUserData = userData;
    SeekToFrame(frame, &VideoPlayback::OnSeekDone, this);
    m_FrameDiscontinuity = true;
}

void VideoPlayback::OnSeekDone(void* userData)
{
    VideoPlayback* playback = static_cast<VideoPlayback*>(userData);
    VideoPresentationClock& clock = playback->GetPresentationClock();
    // The clock is updated before the caller's callback runs, so the callback sees it already
    // settled.
    clock.SetTime(clock.GetClockTime());
    if (playback->m_SeekCallback != nullptr)
        playback->m_SeekCallback(playback->m_SeekUserData);
}

void VideoPlayback::SetPlaybackSpeed(float speed)
{
    const float oldRate = GetPlaybackRate();
    SetPlaybackRate(speed);
    // The rate is read back so that the clock gets the one in effect, which may differ from the
    // one requested.
    const float newRate = GetPlaybackRate();
    GetPresentationClock().SetSpeed(oldRate, newRate);
}

void VideoPlayback::SetReferenceClock(const VideoReferenceTime* clock, TimeChangedCallback callback, void* userData)
{
    GetPresentationClock().SetReferenceClock(clock);
    m_TimeChangedCallback = callback;
    m_TimeChangedUserData = userData;
}

void VideoPlayback::SetFrameDroppedCallback(FrameDroppedCallback callback, void* userData)
{
    m_FrameDroppedCallback = callback;
    m_FrameDroppedUserData = userData;
}

// Returns false, with frameIndex untouched, when no frame was obtained. The skip-on-drop setting
// chooses between fetching the current frame and fetching strictly the next one.
bool VideoPlayback::UpdateFrame(Texture* target, int64_t* frameIndex)
{
    int64_t presented = -1;
    const bool got = GetSkipOnDrop() ? TryGetFrame(target, presented) : TryGetNextFrame(target, presented);
    if (!got)
        return false;
    if (frameIndex != nullptr)
        *frameIndex = presented;
    // The frame is still delivered during a user seek, but the last index and the discontinuity
    // mark stay as they are until the seek is over.
    if (GetPresentationClock().m_UserSeek)
        return true;
    // Presenting no frame (-1) only starts the count again: it skipped nothing.
    if (!m_FrameDiscontinuity && IsPlaying() && presented >= 0)
    {
        // An index that did not advance is taken as a loop, so one full length is added. With 100
        // frames, going from 98 to 1 gives 1 + 100 - 1 - 98 = 2 skipped, namely 99 and 0. Without
        // a wrap, going from 10 to 13 also gives 2.
        const int64_t wrap = presented <= m_LastFrameIndex ? static_cast<int64_t>(GetFrameCount()) : 0;
        const int64_t skipped = presented + wrap - 1 - m_LastFrameIndex;
        if (skipped != 0 && m_FrameDroppedCallback != nullptr)
            m_FrameDroppedCallback(m_FrameDroppedUserData, skipped);
    }
    m_LastFrameIndex = presented;
    m_FrameDiscontinuity = presented == -1;
    return true;
}

// A paused clock counts as running too; only a clock in neither state gives false.
bool VideoPlayback::IsClockRunning()
{
    const VideoPresentationClock& clock = GetPresentationClock();
    return clock.IsPlaying() || clock.IsPaused();
}

void VideoPlayback::Update()
{
    UpdateAudioOutputs();
    ResyncToReferenceClock();
}

// Seeks playback towards the reference clock when the drift exceeds the threshold. At 25 frames
// per second, drift is limited to 0.8 s and anything up to 0.2 s is ignored. A drift of 0.4 s with
// a lead of 0.5 aims 0.2 s past the reference time.
void VideoPlayback::ResyncToReferenceClock()
{
    if (!CanSetTime() || !IsPlaying() || GetPlaybackSpeed() == 0.0f)
        return;
    VideoPresentationClock& clock = GetPresentationClock();
    const double duration = GetDuration();
    double drift = 0.0;
    if (!clock.GetDrift(GetLoop(), duration, drift))
        return;
    const double frameRate = GetFrameRate();
    const double limit = kResyncClampFrames / frameRate;
    drift = std::clamp(drift, -limit, limit);
    if (std::fabs(drift) <= kResyncThresholdFrames / frameRate)
    {
        // Back within tolerance, so the next correction starts from the smallest lead again.
        m_ResyncLead = kResyncLeadStart;
        return;
    }
    // Growth applies only to a run of positive drifts; a negative one restarts it.
    if (drift < 0.0)
        m_ResyncLead = kResyncLeadStart;
    double target = clock.GetReferenceTime(clock.GetClockSpeed()) + std::fabs(drift) * m_ResyncLead;
    // When looping, a target past the end continues from the start: 10.2 s in a 10 s video becomes
    // 0.2 s. Without looping, the next step pins it to the end.
    if (GetLoop() && target >= duration && duration > 0.0)
        target = std::fmod(target, duration);
    target = std::min(target, duration);
    if (target < 0.0)
        target = 0.0;
    // Raised after the target is computed, so it affects only the following correction, which then
    // aims further ahead.
    if (drift > 0.0)
        m_ResyncLead *= kResyncLeadGrowth;
    // Must precede the seek: the completion callback clears the flag, and setting it afterwards
    // could leave it up for good.
    clock.m_ResyncSeek = true;
    SeekToTime(&VideoPlayback::OnResyncSeekDone, this, target);
}

void VideoPlayback::OnResyncSeekDone(void* userData)
{
    VideoPlayback* playback = static_cast<VideoPlayback*>(userData);
    playback->GetPresentationClock().m_ResyncSeek = false;
    if (playback->m_TimeChangedCallback != nullptr)
        playback->m_TimeChangedCallback(playback->m_TimeChangedUserData, playback->GetTime());
}

// Stores the routing for a track and then sets the track up. A source ID of 0 means no
// AudioSource, leaving either API-only or direct output.
void VideoPlayback::SetAudioTarget(uint16_t track, bool enabled, bool apiOnly, int32_t targetSource)
{
    // Tracks may be configured in any order, so gaps are filled with default targets. Growing can
    // move the entries, which invalidates references to them, including those handed out by
    // GetAudioProvider.
    if (m_AudioTargets.size() < static_cast<size_t>(track) + 1)
        m_AudioTargets.resize(static_cast<size_t>(track) + 1);
    AudioTarget& target = m_AudioTargets[track];
    target.targetSource = targetSource;
    target.hasTargetSource = targetSource != 0;
    target.enabled = enabled;
    target.apiOnly = apiOnly;
    SetupAudioTrack(track);
}

// Opens a track's provider and connects it by one of three routes: a channel attached to an
// AudioSource, no channel for API-only use, or a channel of its own for direct output. The target
// must already exist and be enabled.
bool VideoPlayback::SetupAudioOutput(uint16_t track, uint16_t channels, uint32_t sampleRate)
{
    // An empty format leaves nothing to open, which counts as success and changes no state.
    if (channels == 0 || sampleRate == 0)
        return true;
    if (track >= m_AudioTargets.size() || !m_AudioTargets[track].enabled)
        return false;
    AudioTarget& target = m_AudioTargets[track];
    const uint32_t id = AudioSampleProvider::Create(channels, sampleRate);
    if (!AudioSampleProvider::Acquire(id, target.provider))
    {
        target.active = false;
        return false;
    }
    // Playback may already be under way when a track is opened, so the provider takes over the
    // current state.
    target.provider->SetPlaying(IsPlaying());
    bool result = false;
    if (target.hasTargetSource)
    {
        AudioSource* source = ResolveAudioSource(target.targetSource);
        if (source != nullptr && source->IsPersistent())
            WarningString("Invalid AudioSource for VideoPlayback. Use an instance of an AudioSource in the scene.");
        else if (source != nullptr)
        {
            target.channel = AudioSampleProviderChannel::Create(id);
            if (target.channel != nullptr)
                source->AttachChannel(target.channel->GetChannel());
        }
        result = target.channel != nullptr;
    }
    else if (target.apiOnly)
        result = true;
    else
    {
        target.channel = AudioSampleProviderChannel::Create(id);
        result = target.channel != nullptr;
    }
    // If routing failed, the provider stays in the target until release, but GetAudioProvider
    // withholds it because the target is inactive.
    target.active = result;
    return result;
}

void VideoPlayback::UpdateAudioOutputs()
{
    for (size_t track = 0; track < m_AudioTargets.size(); ++track)
    {
        AudioTarget& target = m_AudioTargets[track];
        // API-only targets have no channel, so there is nothing to maintain for them here.
        if (target.channel == nullptr || !target.active)
            continue;
        const bool alive = target.channel->GetChannel().IsValid();
        if (!alive && target.provider.IsValid())
            target.provider->SetQueueEnabled(false);
        if (target.hasTargetSource)
        {
            // A routed channel is kept only while both it and its AudioSource exist. Direct volume
            // and mute are not applied on this route.
            if (alive && ResolveAudioSource(target.targetSource) != nullptr)
                continue;
        }
        else if (alive)
        {
            const uint16_t index = static_cast<uint16_t>(track);
            // Mute is applied as zero volume and refreshed on every update, so the stored volume
            // returns when mute is lifted.
            target.channel->SetVolume(GetDirectAudioMute(index) ? 0.0f : GetDirectAudioVolume(index));
            continue;
        }
        // Reached when the channel has become invalid or its AudioSource is gone.
        AudioSampleProviderChannel::Destroy(target.channel);
        target.active = false;
    }
}

// Closes channels and providers but keeps the target entries, so their routing settings survive
// for a later setup.
void VideoPlayback::ReleaseAudioOutputs()
{
    for (AudioTarget& target : m_AudioTargets)
    {
        if (target.channel != nullptr)
        {
            // The source has to let go of the channel before it is destroyed. A source that no
            // longer resolves needs no detaching.
            if (AudioSource* source = target.hasTargetSource ? ResolveAudioSource(target.targetSource) : nullptr)
                source->DetachChannel(target.channel->GetChannel());
            AudioSampleProviderChannel::Destroy(target.channel);
        }
        if (target.provider.IsValid())
        {
            // The ID is read first because the handle cannot supply it once released, and Destroy
            // needs it.
            const uint32_t id = target.provider->GetID();
            target.provider.Release();
            AudioSampleProvider::Destroy(id);
        }
    }
}

void VideoPlayback::ClearAudioProviders()
{
    for (AudioTarget& target : m_AudioTargets)
        if (target.provider.IsValid())
            target.provider->SkipBufferedSampleFrames();
}

// True for API-only tracks and for those whose AudioSource still resolves. A direct output track
// gives false, and the enabled flag plays no part.
bool VideoPlayback::HasAudioTarget(uint16_t track) const
{
    if (track >= m_AudioTargets.size())
        return false;
    const AudioTarget& target = m_AudioTargets[track];
    return target.apiOnly || ResolveAudioSource(target.targetSource) != nullptr;
}

bool VideoPlayback::IsAudioTrackEnabled(uint16_t track) const
{
    return track < m_AudioTargets.size() && m_AudioTargets[track].enabled;
}

const AudioSampleProviderHandle& VideoPlayback::GetAudioProvider(uint16_t track) const
{
    if (track < m_AudioTargets.size() && m_AudioTargets[track].active)
        return m_AudioTargets[track].provider;
    return EmptyProviderHandle();
}

// Returns 0 when the track is out of range, inactive or without a valid provider.
uint32_t VideoPlayback::GetAudioProviderId(uint16_t track) const
{
    const AudioSampleProviderHandle& provider = GetAudioProvider(track);
    return provider.IsValid() ? provider->GetID() : 0;
}

namespace
{
// Uses the steady clock so that changes to the system time cannot make playback time jump. Only
// differences between readings are meaningful.
double PlatformPlayerHostSeconds()
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

VideoPlatformPlaybackFactory s_PlatformFactory(&PlatformPlayerHostSeconds);
VideoNativePlaybackFactory* s_NativeFactory = &s_PlatformFactory;

// Folds only ASCII capitals in the text, so word must be lowercase. The explicit length allows
// matching part of a longer string, such as an extension followed by a query.
bool EqualsIgnoringCase(const char* text, size_t length, const char* word)
{
    if (std::strlen(word) != length)
        return false;
    for (size_t i = 0; i < length; ++i)
    {
        char c = text[i];
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
        if (c != word[i])
            return false;
    }
    return true;
}
} // namespace

VideoNativePlaybackFactory& GetVideoNativePlaybackFactory()
{
    return *s_NativeFactory;
}

// Null restores the built-in factory, so the getter always has an object to return. The pointer is
// not owned and must outlive its use here.
void SetVideoNativePlaybackFactory(VideoNativePlaybackFactory* factory)
{
    s_NativeFactory = factory != nullptr ? factory : &s_PlatformFactory;
}

// Classifies by extension first and falls back to the URL check. For "clip.MP4?x=1" the text after
// the last dot is "MP4?x=1", cutting at the question mark leaves "MP4", and the result is 0.
int32_t VideoPlayback::GetMediaKindFromPath(const char* path)
{
    if (path == nullptr)
        return kVideoMediaKindUnknown;
    const size_t length = std::strlen(path);
    size_t extensionStart = length;
    size_t extensionLength = 0;
    for (size_t i = length; i > 0; --i)
    {
        const char c = path[i - 1];
        // Stopping at the slash keeps a dot in a folder name from being read as an extension. The
        // extension then stays empty and matches none of the words.
        if (c == '/')
            break;
        if (c == '.')
        {
            extensionStart = i;
            extensionLength = length - i;
            break;
        }
    }
    const char* extension = path + extensionStart;
    // A query after the extension is not part of it.
    for (size_t i = extensionLength; i > 0; --i)
        if (extension[i - 1] == '?')
        {
            extensionLength = i - 1;
            break;
        }
    static const char* const kPlatform[] = {"mov", "dv", "mp4", "m4v", "mpg", "mpeg"};
    for (const char* word : kPlatform)
        if (EqualsIgnoringCase(extension, extensionLength, word))
            return 0;
    if (EqualsIgnoringCase(extension, extensionLength, "ogv"))
        return 3;
    static const char* const kEngine[] = {"vp8", "webm", "resource"};
    for (const char* word : kEngine)
        if (EqualsIgnoringCase(extension, extensionLength, word))
            return kVideoMediaKindWebM;
    if (!IsVideoDataURL(path))
        return kVideoMediaKindUnknown;
    // The length test ensures seven characters exist to compare. A file URL gets this far only if
    // its extension was not recognised, and is then reported as unknown.
    if (length >= 7 && EqualsIgnoringCase(path, 7, "file://"))
        return kVideoMediaKindUnknown;
    return 0;
}

// Depends on the path's classification alone; the installed playback factory is not consulted.
bool VideoPlayback::CanPlayPath(const char* path)
{
    const int32_t kind = GetMediaKindFromPath(path);
    return kind == 0 || kind == kVideoMediaKindWebM;
}
