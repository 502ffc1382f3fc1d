/*
 * Drives one video playback for a component: it turns a clip or URL into a playback, starts it
 * when allowed, and pushes decoded frames, settings and seeks through it. Prepare creates the
 * playback, the per-frame Update notices when it is ready and calls OnPrepared, which applies
 * whatever was asked for in the meantime. Play requests, seeks and settings may therefore arrive
 * before a playback exists; flags and a stored seek target carry them over. Playback callbacks and
 * the player's own methods only queue events, and Update hands the queue to the dispatcher as its
 * last step. Stop gives the playback back and has to run before another source can be prepared.
 */
#include "Modules/Video/VideoPlayer.h"

#include <algorithm>
#include <cmath>

#include "Modules/Audio/AudioManager.h"
#include "Modules/Audio/AudioSource.h"
#include "Modules/Video/VideoClip.h"
#include "Modules/Video/VideoDecodeShader.h"
#include "Modules/Video/VideoManager.h"
#include "Modules/Video/VideoPlayback.h"
#include "Modules/Video/VideoPlaybackMgr.h"
#include "Modules/Video/VideoPlayerErrors.h"
#include "Runtime/BaseClasses/CoreTypeRegistration.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/TypeRegistry.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Graphics/RenderTexture.h"
#include "Runtime/Graphics/Renderer.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/ScriptBindings/FeatureModuleScriptClasses.h"
#include "Runtime/ScriptBindings/ScriptingClassCache.h"
#include "Runtime/Scripting/ScriptMethodCall.h"
#include "Runtime/Scripting/ScriptingWrapper.h"
#include "Runtime/Serialization/FieldTransfer.h"
#include "Runtime/Utilities/Word.h"

TypeRecord VideoPlayer::s_Type;

namespace
{
// Declared ahead of its body so that the dispatcher pointer below can start out with it.
void DispatchToScript(VideoPlayer& player, const VideoPlayerEvent& event);

// Shared by all players and never null, so DispatchEvents calls it without a check.
VideoPlayerEventDispatcher s_EventDispatcher = &DispatchToScript;

// Covers space and tab only; a line break at the end of a URL is kept by the trimming in
// CheckConsistency.
bool IsBlank(char c)
{
    return c == ' ' || c == '\t';
}
} // namespace

// Passing null restores the script dispatcher. The change applies to all players at once,
// including events that are already queued.
void SetVideoPlayerEventDispatcher(VideoPlayerEventDispatcher dispatcher)
{
    s_EventDispatcher = dispatcher != nullptr ? dispatcher : &DispatchToScript;
}

VideoPlayer::VideoPlayer(MemLabelId label, int creationMode)
    : Behaviour(label, creationMode), m_Url(kMemVideo), m_EnabledAudioTracks(kMemDynamicArray), m_TargetAudioSources(kMemDynamicArray),
      m_DirectAudioVolumes(kMemDynamicArray), m_DirectAudioMutes(kMemDynamicArray), m_PendingEvents(kMemDynamicArray)
{
    m_ExternalTime.Reset();
}

// The playback holds raw pointers to this player, as callback user data and possibly as the
// address of m_ExternalTime, so it must not outlive the player.
VideoPlayer::~VideoPlayer()
{
    // A player destroyed without its clean-up still gives its playback back.
    if (m_Playback != nullptr)
    {
        VideoPlayback* playback = m_Playback;
        // Cleared before the shutdown calls, so a callback arriving during them finds no playback
        // to act on.
        m_Playback = nullptr;
        playback->StopPlayback();
        VideoPlaybackMgr::Release(playback);
    }
}

// One list serves each kind of Fields, so the names, the order and the Align calls together form
// the layout; moving an entry changes it for reading and writing alike. Runtime state such as
// m_Prepared or m_PendingSeek is not listed and does not survive a transfer.
template<typename Fields>
void VideoPlayer::TransferFields(Fields& fields)
{
    fields.Reference("m_VideoClip", m_VideoClip, "VideoClip");
    fields.Basic("m_TargetCameraAlpha", m_TargetCameraAlpha);
    fields.Basic("m_TargetCamera3DLayout", m_TargetCamera3DLayout);
    fields.Reference("m_TargetCamera", m_TargetCamera, "Camera");
    fields.Reference("m_TargetTexture", m_TargetTexture, "RenderTexture");
    fields.Basic("m_TimeReference", m_TimeReference);
    fields.Reference("m_TargetMaterialRenderer", m_TargetMaterialRenderer, "Renderer");
    fields.String("m_TargetMaterialProperty", m_TargetMaterialProperty);
    fields.Basic("m_RenderMode", m_RenderMode);
    fields.Basic("m_AspectRatio", m_AspectRatio);
    fields.Basic("m_DataSource", m_DataSource);
    fields.Basic("m_PlaybackSpeed", m_PlaybackSpeed);
    fields.Basic("m_AudioOutputMode", m_AudioOutputMode);
    fields.Array("m_TargetAudioSources", m_TargetAudioSources, [&](PPtr<AudioSource>& source) { fields.Reference("data", source, "AudioSource"); });
    fields.Align();
    fields.Array("m_DirectAudioVolumes", m_DirectAudioVolumes, [&](float& volume) { fields.Basic("data", volume); });
    fields.Align();
    fields.String("m_Url", m_Url);
    fields.Align();
    fields.Array("m_EnabledAudioTracks", m_EnabledAudioTracks, [&](bool& enabled) { fields.Basic("data", enabled); });
    fields.Align();
    fields.Align();
    fields.Array("m_DirectAudioMutes", m_DirectAudioMutes, [&](bool& mute) { fields.Basic("data", mute); });
    fields.Align();
    fields.Align();
    fields.Basic("m_ControlledAudioTrackCount", m_ControlledAudioTrackCount);
    fields.Basic("m_PlayOnAwake", m_PlayOnAwake);
    fields.Basic("m_SkipOnDrop", m_SkipOnDrop);
    fields.Basic("m_Looping", m_Looping);
    fields.Basic("m_WaitForFirstFrame", m_WaitForFirstFrame);
    fields.Basic("m_FrameReadyEventEnabled", m_FrameReadyEventEnabled);
}

NUVRO_DEFINE_FIELD_TRANSFERS(VideoPlayer)

VideoClip* VideoPlayer::ResolveClip() const
{
    return m_VideoClip.Get();
}

// A clip source counts only if the reference resolves, a URL source only if the text is not empty.
// The other source's field is ignored even when it is filled in.
bool VideoPlayer::HasValidSource() const
{
    if (m_DataSource == kVideoSourceClip)
        return ResolveClip() != nullptr;
    return m_DataSource == kVideoSourceURL && !m_Url.empty();
}

// Creates the playback and connects callbacks, clock and audio to it. Readiness comes later,
// through Update; until then m_Preparing makes seeks wait. A second call while a playback exists
// does nothing, so a new source needs Stop first.
void VideoPlayer::Prepare()
{
    if (m_Playback != nullptr)
        return;
    VideoPlaybackCallbacks callbacks;
    callbacks.error = &OnPlaybackError;
    callbacks.reachedEnd = &OnLoopPoint;
    // A raw pointer: the static callbacks cast it back to the player, which is why the playback is
    // released in Stop and in the destructor.
    callbacks.userData = this;
    bool createForUrl = false;
    if (VideoClip* clip = ResolveClip())
    {
        m_Preparing = true;
        // An assigned clip does not decide the source by itself: with a URL source the clip is
        // passed over and the URL is opened.
        if (m_DataSource == kVideoSourceClip)
        {
            const StreamedResource& resource = clip->m_ExternalResources;
            m_Playback = VideoPlaybackMgr::CreatePlaybackForClip(resource.m_Source.c_str(), clip->m_OriginalPath.c_str(), resource.m_Offset, resource.m_Size,
                                                                 clip->m_Format, true, clip->m_HasSplitAlpha, callbacks, false);
        }
        else
            createForUrl = m_DataSource == kVideoSourceURL && !m_Url.empty();
    }
    else
    {
        // With neither clip nor URL there is nothing to open, so the call ends without an error
        // event.
        if (m_Url.empty())
            return;
        m_Preparing = true;
        createForUrl = m_DataSource == kVideoSourceURL;
    }
    if (createForUrl)
        m_Playback = VideoPlaybackMgr::CreatePlaybackForUrl(m_Url.c_str(), true, callbacks, false);

    // Reached when creation failed and also when the chosen source had nothing to open, for
    // example a clip source without a clip while a URL is still filled in. Clearing m_Preparing
    // lets a later call start afresh.
    if (m_Playback == nullptr)
    {
        m_Preparing = false;
        ReportError(0);
        return;
    }
    m_Playback->SetFrameDroppedCallback(&OnFrameDropped, this);
    m_Playback->SetSkipOnDrop(m_SkipOnDrop);
    // The playback has the last word on dropping frames, so its answer is read back. If it answers
    // false and cannot change the setting, the player still records true, and GetTime then uses
    // the playback's own time.
    m_SkipOnDrop = m_Playback->GetSkipOnDrop();
    if (!m_SkipOnDrop && !m_Playback->CanSetSkipOnDrop())
        m_SkipOnDrop = true;
    // Both set-up calls use m_Playback without a check and so belong after the null test above.
    SetupTimeReference();
    SetupAudioOutput();
    m_Prepared = false;
    m_FirstFrameShown = false;
    m_PlayPending = false;
    UpdateCameraHook(m_RenderMode);
}

// Starting needs two conditions, a play request and a running engine, which may come in either
// order. Each call records one of them; the call that completes the pair starts the playback. Only
// the request prepares a playback.
void VideoPlayer::SetPlayCondition(VideoPlayCondition condition)
{
    if (condition == kVideoPlayRequested)
    {
        m_PlayRequested = true;
        Prepare();
    }
    else
        m_EngineRunning = true;

    if (!m_EngineRunning || !m_PlayRequested)
    {
        // With one condition missing, an existing playback is held paused, ready for the other
        // condition to arrive.
        if (m_Playback != nullptr)
            m_Playback->PausePlayback();
        return;
    }
    // Keeps a repeated request from raising a second started event.
    if (IsPlaying())
        return;
    if (!m_Looping)
    {
        // A finished video restarts from its beginning.
        const double frame = std::floor(GetTime() * GetFrameRate() + 0.5);
        // The time is rounded to the nearest frame: 3.3 s at 30 fps is frame 99, the last of 100,
        // so playback goes back to 0. The count is converted to double before the subtraction
        // because it is unsigned, and 0 - 1 would wrap to a huge value.
        if (frame >= static_cast<double>(GetFrameCount()) - 1.0)
            SeekToTime(&OnSeekCompleted, this, 0.0);
    }
    // Prepare may have failed or found nothing to open; any error is already queued, and no
    // started event follows.
    if (m_Playback == nullptr)
        return;
    // Without m_WaitForFirstFrame the playback starts even while it is still preparing. Otherwise
    // the start is remembered, and OnPrepared repeats the request.
    if ((m_Prepared && !m_Preparing) || !m_WaitForFirstFrame)
    {
        m_Playback->StartPlayback();
        RaiseEvent(kVideoEventStarted);
    }
    else
        m_PlayPending = true;
}

// Leaves m_PlayRequested set, so the next engine-running condition resumes the video without a new
// request. A start or seek that was still waiting is dropped.
void VideoPlayer::OnEnginePaused()
{
    m_EngineRunning = false;
    if (m_Playback != nullptr)
        m_Playback->PausePlayback();
    m_PlayPending = false;
    m_PendingSeek = -1.0;
}

// Forgets the play request and any stored seek but keeps m_EngineRunning, so a later request can
// start by itself. It also works without a playback: the hooks and the output texture are released
// either way.
void VideoPlayer::Stop()
{
    m_PlayRequested = false;
    if (m_Playback != nullptr)
    {
        VideoPlayback* playback = m_Playback;
        // The player's state is reset before the playback is shut down, so code reached from the
        // shutdown already sees a stopped player.
        m_Playback = nullptr;
        m_Prepared = false;
        m_FirstFrameShown = false;
        m_Preparing = false;
        playback->StopPlayback();
        VideoPlaybackMgr::Release(playback);
    }
    m_PendingSeek = -1.0;
    UpdateCameraHook(kVideoRenderNone);
    UpdateMaterialOverride(kVideoRenderNone);
    ReleaseOutputTexture();
}

// A path that cannot be played, such as "a.ogv", raises an error event and leaves the current
// source and playback untouched. Null is treated as an empty path and goes through the same test.
void VideoPlayer::SetUrl(const char* url)
{
    const char* text = url != nullptr ? url : "";
    if (!VideoPlayback::CanPlayPath(text))
    {
        // The message quotes the address without its user info, so a login inside the URL does not
        // reach the error text.
        RaiseEvent(kVideoEventErrorReceived, 0, 0.0, FormatString("Can't play movie [%s]", VideoURLWithoutUserInfo(text).c_str()).c_str());
        return;
    }
    m_DataSource = kVideoSourceURL;
    m_Url = text;
    SetupOutputTexture();
    UpdateMaterialOverride(m_RenderMode);
    // Needed before the play request below: Prepare returns at once while the old playback exists,
    // and the new URL would not be opened.
    Stop();
    if (IsPlayModeActive() && m_PlayOnAwake)
        SetPlayCondition(kVideoPlayRequested);
    CheckConsistency();
}

bool VideoPlayer::IsPlaying() const
{
    return m_Playback != nullptr && m_Playback->IsPlaying();
}

// The per-frame step: notice readiness, react to errors, fetch a frame, advance the playback, then
// send events. Events are sent even without a playback, so an error raised by a failed Prepare is
// still heard.
void VideoPlayer::Update()
{
    if (m_Playback != nullptr)
    {
        bool becamePrepared = false;
        // True on one pass per playback. That pass runs OnPrepared instead of fetching a frame, so
        // the first frame comes from a later Update at the earliest.
        if (!m_Prepared && m_Playback->IsReady())
        {
            m_Prepared = true;
            becamePrepared = true;
            SetupOutputTexture();
        }
        // An error wins over readiness: a playback that turns ready and reports a non-zero status
        // in the same pass is stopped without a prepare-completed event.
        const int32_t status = m_Playback->GetStatus();
        if (status != 0)
        {
            ReportError(status);
            Stop();
        }
        else if (becamePrepared)
            OnPrepared();
        else if (m_Prepared && GetEnabled() && GetGameObject() != nullptr && GetGameObject()->IsActiveInHierarchy() && GetOutputTexture() != nullptr &&
                 m_Playback->IsClockRunning())
        {
            // Read before UpdateFrame so that the frame it returns can be compared with the one
            // shown before. Showing the same index again raises no frame-ready event.
            const int64_t previous = m_Playback->GetLastFrameIndex();
            int64_t frame = -1;
            if (m_Playback->UpdateFrame(GetOutputTexture(), &frame))
            {
                if (!m_FirstFrameShown)
                {
                    // Applied again with the first frame of each playback, when there is a picture
                    // to show.
                    UpdateMaterialOverride(m_RenderMode);
                    m_FirstFrameShown = true;
                }
                if (frame != previous && m_FrameReadyEventEnabled)
                    RaiseEvent(kVideoEventFrameReady, frame);
            }
        }
        // Tested again because Stop, in the error branch above, clears the pointer.
        if (m_Playback != nullptr)
            m_Playback->Update();
    }
    DispatchEvents();
}

// Carries out what was put off during preparation: settings first, then the stored seek, then the
// waiting start. If that start succeeds, its started event is queued ahead of prepare-completed.
void VideoPlayer::OnPrepared()
{
    // Must be cleared first. While it is set, SeekToTime would only store its target again and
    // SetPlayCondition would only mark the start as pending.
    m_Preparing = false;
    ApplySettings();
    ApplyPendingSeek();
    if (m_PlayPending)
        SetPlayCondition(kVideoPlayRequested);
    RaiseEvent(kVideoEventPrepareCompleted);
}

// Without a playback only the camera hook and material override are refreshed, so this can be
// called at load time; OnPrepared calls it again once a playback is ready.
void VideoPlayer::ApplySettings()
{
    UpdateCameraHook(m_RenderMode);
    UpdateMaterialOverride(m_RenderMode);
    if (m_Playback == nullptr)
        return;
    m_Playback->SetPlaybackSpeed(m_PlaybackSpeed);
    m_Playback->SetLoop(m_Looping);
    m_Playback->SetSkipOnDrop(m_SkipOnDrop);
    const uint16_t count = static_cast<uint16_t>(m_DirectAudioVolumes.size());
    for (uint16_t track = 0; track < count; ++track)
    {
        m_Playback->SetDirectAudioVolume(track, m_DirectAudioVolumes[track]);
        // The loop runs over the volumes, and the mute list may be shorter until CheckConsistency
        // has brought both to the same length.
        if (track < m_DirectAudioMutes.size())
            m_Playback->SetDirectAudioMute(track, m_DirectAudioMutes[track]);
    }
}

void VideoPlayer::ApplyPendingSeek()
{
    // -1.0 marks that no seek is stored, so a stored 0.0 is a real seek to the beginning.
    if (m_PendingSeek == -1.0)
        return;
    const double target = m_PendingSeek;
    // One double holds either seconds or a frame number, and the flag tells which: 250.0 is 250
    // seconds if it is set and frame 250 if not. A stored seek runs without a completion callback,
    // so it raises no seek-completed event.
    if (m_PendingSeekByTime)
        SeekToTime(nullptr, nullptr, target);
    else
        SeekToFrame(static_cast<int64_t>(target));
}

// During preparation, or without a playback, the target is stored and the completion callback is
// dropped with its user data. Only the latest target is kept, whether it came as a time or as a
// frame.
void VideoPlayer::SeekToTime(void (*completion)(void*), void* userData, double time)
{
    if (m_Playback == nullptr || m_Preparing)
    {
        m_PendingSeek = time;
        m_PendingSeekByTime = true;
        return;
    }
    m_Playback->Seek(completion, userData, time);
    m_PendingSeek = -1.0;
}

void VideoPlayer::SeekToFrame(int64_t frame)
{
    if (m_Playback == nullptr || m_Preparing)
    {
        m_PendingSeek = static_cast<double>(frame);
        m_PendingSeekByTime = false;
        return;
    }
    m_Playback->SeekFrame(frame, nullptr, nullptr);
    m_PendingSeek = -1.0;
}

double VideoPlayer::GetTime() const
{
    if (m_Playback == nullptr)
        return 0.0;
    // When frames may be dropped the playback's time is used. Otherwise time follows the frame
    // actually shown: index 45 at 30 fps gives 1.5 s.
    if (m_SkipOnDrop)
        return m_Playback->GetTime();
    const double rate = m_Playback->GetFrameRate();
    // Written as a negation so that a NaN rate is caught as well as zero and negative ones.
    if (!(rate > 0.0))
        return 0.0;
    // An index of -1, with no frame shown yet, would give a negative time and is raised to 0.
    return std::max(0.0, static_cast<double>(m_Playback->GetLastFrameIndex()) / rate);
}

// The playback's rate counts once it is prepared and positive; before that the clip's stored rate
// stands in. A URL has no such fallback and gives 0 until it is prepared.
double VideoPlayer::GetFrameRate() const
{
    if (m_Playback != nullptr && m_Prepared && m_Playback->GetFrameRate() > 0.0f)
        return m_Playback->GetFrameRate();
    if (m_DataSource == kVideoSourceClip)
        if (VideoClip* clip = ResolveClip())
            return clip->m_FrameRate;
    return 0.0;
}

// Zero means the count is not known, as for a URL that is still preparing. A zero from a prepared
// playback also falls back to the clip.
uint64_t VideoPlayer::GetFrameCount() const
{
    if (m_Playback != nullptr && m_Prepared && m_Playback->GetFrameCount() != 0)
        return m_Playback->GetFrameCount();
    if (m_DataSource == kVideoSourceClip)
        if (VideoClip* clip = ResolveClip())
            return clip->m_FrameCount;
    return 0;
}

void VideoPlayer::SetupTimeReference()
{
    const VideoReferenceTime* reference = nullptr;
    if (m_TimeReference == kVideoTimeInternal)
    {
        if (VideoManager* manager = GetVideoManagerPtr())
            reference = &manager->GetInternalTime();
    }
    else if (m_TimeReference == kVideoTimeExternal)
        reference = &m_ExternalTime;
    // The playback keeps this address and reads the time through it, so later changes to the
    // reference take effect without another call. Null is passed when neither mode matches or
    // there is no video manager.
    m_Playback->SetReferenceClock(reference, &OnClockResync, this);
}

// Tells the playback, for each controlled track, whether it is active and where it goes. With two
// enabled tracks but one audio source in AudioSource mode, track 0 plays through that source and
// track 1 is passed as inactive with ID 0.
void VideoPlayer::SetupAudioOutput()
{
    if (m_AudioOutputMode == kVideoAudioOutputNone)
        return;
    const bool audioOn = !IsAudioDisabled();
    const bool direct = audioOn && m_Playback->SupportsDirectAudio();
    const bool apiOnly = m_AudioOutputMode == kVideoAudioOutputAPIOnly;
    bool anyEnabled = false;
    for (uint16_t track = 0; track < m_ControlledAudioTrackCount; ++track)
    {
        const bool enabled = track < m_EnabledAudioTracks.size() && m_EnabledAudioTracks[track];
        anyEnabled = anyEnabled || enabled;
        AudioSource* source = nullptr;
        if (audioOn && m_AudioOutputMode == kVideoAudioOutputAudioSource && track < m_TargetAudioSources.size())
            source = m_TargetAudioSources[track].Get();
        bool active;
        if (m_AudioOutputMode == kVideoAudioOutputAudioSource && audioOn)
            active = enabled && source != nullptr;
        else
            active = enabled && (apiOnly || direct);
        m_Playback->SetAudioTarget(track, active, apiOnly, source != nullptr ? source->GetInstanceID() : 0);
    }
    // Raised once after the loop, however many tracks are enabled, and not at all if none is.
    if (m_AudioOutputMode == kVideoAudioOutputDirect && anyEnabled && !direct)
        WarningStringObject("Direct audio output mode not yet supported for this VideoPlayer backend. Use the AudioSource output mode instead.", GetInstanceID());
}

// Code 0 comes from Prepare, when no playback could be made; other codes are the playback's
// status. A clip source whose clip does not resolve is reported without a source or path.
void VideoPlayer::ReportError(int code)
{
    VideoErrorSource source = kVideoErrorSourceNone;
    const char* path = "";
    if (m_DataSource == kVideoSourceClip)
    {
        if (VideoClip* clip = ResolveClip())
        {
            source = kVideoErrorSourceClip;
            path = clip->m_OriginalPath.c_str();
        }
    }
    else if (m_DataSource == kVideoSourceURL)
    {
        source = kVideoErrorSourceURL;
        path = m_Url.c_str();
    }
    RaiseEvent(kVideoEventErrorReceived, 0, 0.0, BuildVideoPlayerErrorMessage(source, path, code).c_str());
}

void VideoPlayer::CheckConsistency()
{
    Super::CheckConsistency();
    if (m_DataSource == kVideoSourceURL)
        m_ControlledAudioTrackCount = std::min(m_ControlledAudioTrackCount, kVideoMaxControlledAudioTracks);
    else if (VideoClip* clip = ResolveClip())
        m_ControlledAudioTrackCount = clip->GetAudioTrackCount();
    const size_t count = m_ControlledAudioTrackCount;
    // Resizing keeps existing entries. Added tracks start enabled, without a source, at full
    // volume and not muted; entries beyond the count are lost.
    m_EnabledAudioTracks.resize(count, true);
    m_TargetAudioSources.resize(count, PPtr<AudioSource>());
    m_DirectAudioVolumes.resize(count, 1.0f);
    m_DirectAudioMutes.resize(count, false);

    size_t begin = 0;
    size_t end = m_Url.size();
    while (begin < end && IsBlank(m_Url[begin]))
        ++begin;
    while (end > begin && IsBlank(m_Url[end - 1]))
        --end;
    // " movie.mp4 " gives begin 1 and end 10, so nine characters are kept. A URL of blanks only
    // ends up empty, and HasValidSource then rejects it.
    if (begin != 0 || end != m_Url.size())
        m_Url = core::string(m_Url.c_str() + begin, end - begin);
}

// Restores defaults and then picks outputs from the components beside the player. A renderer takes
// precedence over a camera; with neither, the video goes to a render texture.
void VideoPlayer::Reset()
{
    Super::Reset();
    Stop();
    m_PlaybackSpeed = 1.0f;
    m_TargetCameraAlpha = 1.0f;
    m_TargetCamera3DLayout = 0;
    m_AspectRatio = kVideoAspectFitHorizontally;
    m_VideoClip = PPtr<VideoClip>();
    m_Url.clear();
    m_DataSource = kVideoSourceClip;
    m_TargetCamera = PPtr<Camera>();
    m_TargetTexture = PPtr<RenderTexture>();
    m_TargetMaterialRenderer = PPtr<Renderer>();
    UpdateMaterialOverride(kVideoRenderAPIOnly);
    m_TargetMaterialProperty = "_MainTex";
    m_Looping = false;
    m_FrameReadyEventEnabled = false;
    m_PlayOnAwake = true;
    m_WaitForFirstFrame = true;
    m_SkipOnDrop = true;
    // The count and the four per-track lists are set together to one track; the audio source found
    // below is written to entry 0.
    m_ControlledAudioTrackCount = 1;
    m_EnabledAudioTracks.assign(1, true);
    m_TargetAudioSources.assign(1, PPtr<AudioSource>());
    m_DirectAudioVolumes.assign(1, 1.0f);
    m_DirectAudioMutes.assign(1, false);

    GameObject* gameObject = GetGameObject();
    if (gameObject == nullptr)
    {
        m_RenderMode = kVideoRenderAPIOnly;
        m_AudioOutputMode = kVideoAudioOutputAudioSource;
        return;
    }
    if (gameObject->QueryComponent<Renderer>() != nullptr)
        m_RenderMode = kVideoRenderMaterialOverride;
    else if (Camera* camera = gameObject->QueryComponent<Camera>())
    {
        m_RenderMode = kVideoRenderCameraFarPlane;
        m_TargetCamera = PPtr<Camera>(camera);
    }
    else
        m_RenderMode = kVideoRenderRenderTexture;
    if (AudioSource* source = gameObject->QueryComponent<AudioSource>())
    {
        m_AudioOutputMode = kVideoAudioOutputAudioSource;
        m_TargetAudioSources[0] = PPtr<AudioSource>(source);
    }
    else
        m_AudioOutputMode = kVideoAudioOutputDirect;
}

// Play on awake needs an enabled player on an active object and play mode. OnLoaded runs in either
// case and makes its own check before applying settings.
void VideoPlayer::RegisterWithManager()
{
    if (VideoManager* manager = GetVideoManagerPtr())
        manager->AddVideoPlayer(this);
    GameObject* gameObject = GetGameObject();
    if (GetEnabled() && gameObject != nullptr && gameObject->IsActiveInHierarchy())
    {
        // The decode passes are looked up before the first frame needs them.
        PreloadVideoDecodePasses();
        SetupOutputTexture();
        UpdateMaterialOverride(m_RenderMode);
        if (IsPlayModeActive() && m_PlayOnAwake)
            SetPlayCondition(kVideoPlayRequested);
    }
    OnLoaded(3);
}

void VideoPlayer::UnregisterFromManager()
{
    // Stopped while still registered, so the manager never loses a player that holds a playback
    // through this call.
    Stop();
    if (VideoManager* manager = GetVideoManagerPtr())
        manager->RemoveVideoPlayer(this);
}

void VideoPlayer::OnLoaded(int loadMode)
{
    GameObject* gameObject = GetGameObject();
    if (GetEnabled() && gameObject != nullptr && gameObject->IsActiveInHierarchy())
        ApplySettings();
    Super::OnLoaded(loadMode);
}

// Only queues; nothing is called from here, so it can be used in the middle of a state change.
// Handlers run later, from DispatchEvents, and may see a state newer than the event.
void VideoPlayer::RaiseEvent(VideoPlayerEventKind kind, int64_t frame, double time, const char* message)
{
    VideoPlayerEvent event;
    event.kind = kind;
    event.frame = frame;
    event.time = time;
    if (message != nullptr)
        event.message = message;
    m_PendingEvents.push_back(std::move(event));
}

void VideoPlayer::DispatchEvents()
{
    // Events raised by a handler run in the same dispatch.
    for (size_t i = 0; i < m_PendingEvents.size(); ++i)
    {
        // Copied because a handler can raise further events, and the growing array may move its
        // elements. The loop reads the size afresh each time for the same reason.
        const VideoPlayerEvent event = m_PendingEvents[i];
        s_EventDispatcher(*this, event);
    }
    m_PendingEvents.clear();
}

void VideoPlayer::OnPlaybackError(void* userData, const char* message)
{
    static_cast<VideoPlayer*>(userData)->RaiseEvent(kVideoEventErrorReceived, 0, 0.0, message);
}

// Without looping, the end of the video withdraws the play request, so a running engine alone does
// not restart it. The event is raised in both cases, so handlers also hear the end of a video that
// does not loop.
void VideoPlayer::OnLoopPoint(void* userData)
{
    VideoPlayer& player = *static_cast<VideoPlayer*>(userData);
    if (!player.m_Looping)
    {
        player.m_PlayRequested = false;
        if (player.m_Playback != nullptr)
            player.m_Playback->PausePlayback();
        player.m_PlayPending = false;
        player.m_PendingSeek = -1.0;
    }
    player.RaiseEvent(kVideoEventLoopPointReached);
}

// The number of frames is not passed on: a report of two skipped frames raises one event.
void VideoPlayer::OnFrameDropped(void* userData, int64_t)
{
    static_cast<VideoPlayer*>(userData)->RaiseEvent(kVideoEventFrameDropped);
}

void VideoPlayer::OnSeekCompleted(void* userData)
{
    static_cast<VideoPlayer*>(userData)->RaiseEvent(kVideoEventSeekCompleted);
}

// The time given by the playback travels in the event and reaches the handler as its second
// argument.
void VideoPlayer::OnClockResync(void* userData, double time)
{
    static_cast<VideoPlayer*>(userData)->RaiseEvent(kVideoEventClockResyncOccurred, 0, time);
}

namespace
{
// Each event is a static raiser of the script class with the player's script object first;
// a handler's exception is logged and the next event still runs.
void DispatchToScript(VideoPlayer& player, const VideoPlayerEvent& event)
{
    const VideoScriptingClasses& classes = GetVideoScriptingClasses();
    ScriptingMethodPtr method = nullptr;
    switch (event.kind)
    {
        case kVideoEventPrepareCompleted: method = classes.videoPlayer_InvokePrepareCompletedCallback_Internal; break;
        case kVideoEventStarted: method = classes.videoPlayer_InvokeStartedCallback_Internal; break;
        case kVideoEventFrameReady: method = classes.videoPlayer_InvokeFrameReadyCallback_Internal; break;
        case kVideoEventLoopPointReached: method = classes.videoPlayer_InvokeLoopPointReachedCallback_Internal; break;
        case kVideoEventFrameDropped: method = classes.videoPlayer_InvokeFrameDroppedCallback_Internal; break;
        case kVideoEventErrorReceived: method = classes.videoPlayer_InvokeErrorReceivedCallback_Internal; break;
        case kVideoEventSeekCompleted: method = classes.videoPlayer_InvokeSeekCompletedCallback_Internal; break;
        case kVideoEventClockResyncOccurred: method = classes.videoPlayer_InvokeClockResyncOccurredCallback_Internal; break;
    }
    // Without a cached script method the event is dropped silently.
    if (method == nullptr)
        return;
    ScriptMethodCall call(method);
    call.AddObject(Scripting::GetScriptingWrapper(&player));
    // The arguments must match the raiser chosen above. Only these three kinds take a second one;
    // the others get the player alone.
    if (event.kind == kVideoEventFrameReady)
        call.AddInt64(event.frame);
    else if (event.kind == kVideoEventErrorReceived)
        call.AddString(event.message.c_str());
    else if (event.kind == kVideoEventClockResyncOccurred)
        call.AddDouble(event.time);
    call.contextInstanceID = player.GetInstanceID();
    InvokeCachedMethod(call, nullptr);
}
} // namespace

void RegisterVideoPlayerClass()
{
    ObjectClassDescription description{&VideoPlayer::s_Type, Behaviour::GetTypeStatic(), "VideoPlayer", "", "Video", 328, sizeof(VideoPlayer),
                                       &ProduceObjectOfType<VideoPlayer>};
    // Ties the video manager's creation and clean-up to this class registration, since players
    // look the manager up when they register.
    description.initialize = &InitializeVideoManager;
    description.cleanup = &CleanupVideoManager;
    RegisterObjectClass(description);
}
