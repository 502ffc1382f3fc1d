// The audio source's playback: starts, one-shots, scheduling on the DSP clock, pause,
// stop, attached channels, and its life as a registered component.

#include "Modules/Audio/AudioSource.h"

#include <cmath>
#include <cstdio>
#include <string>

#include "Modules/Audio/AudioClip.h"
#include "Modules/Audio/AudioCustomFilter.h"
#include "Modules/Audio/AudioManager.h"
#include "Runtime/BaseClasses/CoreTypeRegistration.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/TypeRegistry.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Memory/MemoryManager.h"
#include "Runtime/Nova/NovaBehaviour.h"
#include "Runtime/Transform/Transform.h"

// Runs the playback of one audio source. Play and PlayOneShot check that the source is registered,
// set up its channel groups, get a voice, add the filters and settings, and then hand the source
// to the audio manager; Play leaves the start to the manager's schedule, while PlayOneShot starts
// through UpdatePauseState. Stop drops the voices first and only then releases the filter chain,
// which stays while a voice still needs it. Pausing runs through UpdatePauseState, which also
// moves a scheduled start after an application or listener pause. Unregistering releases the kit
// objects.
TypeRecord AudioSource::s_Type;

namespace
{
uint64_t CurrentDSPClock()
{
    AudioManager* manager = GetAudioManagerPtr();
    return manager != nullptr ? manager->GetDSPClock() : 0;
}

// Drops the handles whose proxy is gone, keeping the order of the others.
void DropDeadChannels(dynamic_array<SoundChannel>& channels)
{
    size_t kept = 0;
    for (size_t i = 0; i < channels.size(); ++i)
        if (channels[i].IsValid())
            channels[kept++] = channels[i];
    // The survivors have been moved to the front, so only the tail goes: with A, dead, B the loop
    // leaves kept at 2 and the list becomes A, B.
    channels.erase(channels.begin() + kept, channels.end());
}
} // namespace

AudioSource::AudioSource(MemLabelId label, int creationMode) : AudioBehaviour(label, creationMode)
{
    // This curve starts at 1 here, but at 0 in ResetToDefaults and when CheckConsistency fills an
    // empty curve, so the two starting states differ. The rolloff curve gets no key here and is
    // filled by those methods.
    m_PanLevelCustomCurve.AppendKey(Keyframe(0.0f, 1.0f));
    m_SpreadCustomCurve.AppendKey(Keyframe(0.0f, 0.0f));
    m_ReverbZoneMixCustomCurve.AppendKey(Keyframe(0.0f, 1.0f));
}

// The channel groups and the spatializer DSP are not released here; ReleaseKitResources does that
// when the source leaves the manager.
AudioSource::~AudioSource()
{
    m_ScheduledNode.RemoveFromList();
    FreeAmbisonicData();
}

void AudioSource::FreeAmbisonicData()
{
    if (m_AmbisonicData != nullptr)
        NuvroDelete(m_AmbisonicData, kMemAudio);
    m_AmbisonicData = nullptr;
}

AudioClip* AudioSource::GetAudioClip() const
{
    return m_AudioClip.Get();
}

void AudioSource::InvokePlayEvent()
{
    InvokeOnAudioSourcePlay(GetInstanceID());
}

// The time goes unchanged to the manager's ScheduleSource and is ignored when a paused channel
// resumes.
void AudioSource::Play(double time)
{
    if (IsAudioDisabled())
        return;
    if (!IsRegistered())
    {
        WarningStringObject("Can not play a disabled audio source", GetInstanceID());
        return;
    }
    AudioClip* clip = GetAudioClip();
    if (clip != nullptr && clip->m_Ambisonic && m_Spatialize)
        WarningStringObject("Playing an ambisonic audio clip on a spatialized audio source is not expected. Spatialization, distance "
                            "attenuation, and SetSpatializerFloat script calls may not work as expected.",
                            GetInstanceID());
    SetupGroups();
    if (clip != nullptr && !clip->GetSoundHandle().IsAlive())
        clip->LoadData();

    if (IsLive(m_Channel))
    {
        m_Channel->setChannelGroup(m_DryGroup);
        if (m_Channel->GetPaused())
        {
            // A paused start resumes where it was: no new channel, no new schedule.
            ApplySettings();
            UpdateChannel(m_Channel);
            UpdateSpatializerData();
            UpdateAmbisonicData();
            m_Paused = false;
            UpdatePauseState();
            return;
        }
        // A channel that is still running is replaced by a new one. One-shots keep sounding, and
        // the start below puts back the filters that Stop may have taken out.
        Stop(false);
    }

    if (clip != nullptr)
    {
        m_Channel = clip->CreateChannel(true, 0);
        // A clip that gives no voice started nothing: no play event.
        if (!IsLive(m_Channel))
            return;
    }
    else if (!PlayScriptFilter())
        return;

    if (IsLive(m_Channel))
    {
        m_Channel->setChannelGroup(m_DryGroup);
        if (clip != nullptr && clip->m_Ambisonic)
            SetupAmbisonicDecoder(m_Channel);
        ApplyFilters();
        // ApplySettings ends by computing the parameter cache, which the channel, the spatializer
        // and the decoder then take their values from, so it has to come first.
        ApplySettings();
        UpdateChannel(m_Channel);
        UpdateSpatializerData();
        UpdateAmbisonicData();
        m_Paused = false;
        if (AudioManager* manager = GetAudioManagerPtr())
        {
            // An earlier start can have left the node in the scheduled list, so it is unlinked
            // before it is linked again.
            m_ScheduledNode.RemoveFromList();
            manager->ScheduleSource(*this, time);
        }
    }
    InvokePlayEvent();
}

// Without a clip the first script filter of the game object is played as the sound; a
// built-in filter met first ends the search.
bool AudioSource::PlayScriptFilter()
{
    GameObject* gameObject = GetGameObject();
    if (gameObject == nullptr)
        return false;
    for (size_t i = 0; i < gameObject->GetComponentCount(); ++i)
    {
        Nuvro::Component* component = gameObject->GetComponentAt(i);
        if (dynamic_cast<AudioFilterEntry*>(component) != nullptr)
        {
            char message[512];
            std::snprintf(message, sizeof(message),
                          "Only custom filters can be played. Please add a custom filter or an audioclip to the audiosource (%s).",
                          gameObject->GetName());
            WarningStringObject(message, GetInstanceID());
            return false;
        }
        if (component == nullptr || !component->IsDerivedFrom(NovaBehaviour::GetTypeStatic()))
            continue;
        NovaBehaviour* behaviour = static_cast<NovaBehaviour*>(component);
        FMOD::DSP* dsp = behaviour->GetOrCreateAudioFilterDSP();
        AudioCustomFilter* filter = FindAudioCustomFilter(*behaviour);
        if (dsp == nullptr || filter == nullptr)
            continue;
        // The two pointers refer to each other until Stop clears both. ApplyFilters reads
        // m_PlayedFilter to keep this DSP out of the wet group's chain, because here the DSP is
        // the sound itself and not an effect on it.
        m_PlayedFilter = filter;
        filter->m_PlayingSource = this;
        FMOD_CHECKED(dsp->remove());
        FMOD::System* system = GetFMODSystem();
        FMOD::Channel* kitChannel = nullptr;
        // A missing FMOD system is turned into an error code so that it ends in the same error
        // report as a failed playDSP.
        FMOD::RESULT result = system != nullptr ? system->playDSP(-1, dsp, true, &kitChannel) : FMOD::ERR_UNINITIALIZED;
        if (result == FMOD::ERR_CHANNEL_ALLOC)
        {
            WarningStringObject("Ran out of virtual channels. Sound will not be played.", GetInstanceID());
            return false;
        }
        if (result != FMOD::OK)
        {
            std::string message = std::string("Sound could not be played. FMOD Error: ") + FMOD::ResultText(result);
            ErrorStringObject(message.c_str(), GetInstanceID());
            return false;
        }
        int rate = 0;
        FMOD_CHECKED(kitChannel->setMode(FMOD::MODE_SOFTWARE | FMOD::MODE_3D | FMOD::MODE_LOOP_NORMAL));
        FMOD_CHECKED(system->getSoftwareFormat(&rate, nullptr, nullptr, nullptr, nullptr, nullptr));
        // Running the channel at the output rate, for example 48000 on a 48000 Hz mixer, means the
        // filter's samples are not resampled.
        FMOD_CHECKED(kitChannel->setFrequency(static_cast<float>(rate)));
        // The proxy has no sound of its own. It wraps the kit channel so that pausing, stopping
        // and the per-frame update treat it like a clip's voice.
        m_Channel = SoundChannel::Create(SoundHandle(), true);
        if (m_Channel.IsValid())
            m_Channel->SetFMODChannel(kitChannel);
        return true;
    }
    return true;
}

// The voice goes into m_OneShots beside the main channel, so several can sound at once and a later
// Play does not cut them off. It skips the scheduled list and starts when UpdatePauseState
// unpauses it at the end.
void AudioSource::PlayOneShot(AudioClip& clip, float volumeScale)
{
    if (IsAudioDisabled())
        return;
    if (!IsRegistered())
    {
        WarningStringObject("Can not play a disabled audio source", GetInstanceID());
        return;
    }
    if (clip.m_Ambisonic && m_Spatialize)
        WarningStringObject("Playing an ambisonic audio clip on a spatialized audio source is not expected. Spatialization, distance "
                            "attenuation, and SetSpatializerFloat script calls will not work as expected.",
                            GetInstanceID());
    SetupGroups();
    if (!clip.GetSoundHandle().IsAlive())
        clip.LoadData();
    SoundChannel channel = clip.CreateChannel(true, 0);
    if (!IsLive(channel))
        return;
    channel->m_ChannelFlags |= 1u;
    channel->m_OneShotVolume = volumeScale;
    channel->UpdateVolume();
    // One-shots do not loop even when m_Loop is set; SetLoop keeps to the same rule.
    channel->SetLoop(false);
    if (clip.m_Ambisonic)
        SetupAmbisonicDecoder(channel);
    ApplyFilters();
    channel->setChannelGroup(m_DryGroup);
    FMOD::VECTOR position{0, 0, 0};
    if (GameObject* gameObject = GetGameObject())
        if (Transform* transform = gameObject->QueryComponent<Transform>())
        {
            const Vector3f p = transform->GetPosition();
            position = FMOD::VECTOR{p.x, p.y, p.z};
        }
    channel->set3DAttributes(&position, nullptr);
    // Added before ApplySettings, which sets the pitch on the voices in this list.
    m_OneShots.push_back(channel);
    ApplySettings();
    UpdateChannel(channel);
    UpdateSpatializerData();
    UpdateAmbisonicData();
    if (AudioManager* manager = GetAudioManagerPtr())
    {
        m_SourceNode.RemoveFromList();
        manager->AddSource(*this);
    }
    m_Paused = false;
    UpdatePauseState();
    InvokePlayEvent();
}

void AudioSource::Stop(bool stopOneShots)
{
    m_PendingPlayOnAwake = false;
    m_StartScheduled = false;
    if (IsLive(m_Channel))
        m_Channel->Stop();
    // The handle is dropped before ReleaseFilterChain, which returns early while it finds a live
    // main channel.
    m_Channel = SoundChannel();
    if (stopOneShots)
    {
        for (SoundChannel& oneShot : m_OneShots)
            if (IsLive(oneShot))
                oneShot->Stop();
        m_OneShots.clear();
    }
    if (m_PlayedFilter != nullptr)
    {
        if (FMOD::DSP* dsp = m_PlayedFilter->GetDSP())
            FMOD_CHECKED(dsp->remove());
        m_PlayedFilter->m_PlayingSource = nullptr;
        m_PlayedFilter = nullptr;
    }
    ReleaseFilterChain(false);
}

// Takes the filter DSPs out of the mix but does not destroy them; ApplyFilters puts them back at
// the next start. A live main channel or one-shot blocks this, and attached channels do too unless
// force is set.
void AudioSource::ReleaseFilterChain(bool force)
{
    if (IsLive(m_Channel))
        return;
    for (const SoundChannel& oneShot : m_OneShots)
        if (IsLive(oneShot))
            return;
    if (!force && !m_AttachedChannels.empty())
        return;
    dynamic_array<FMOD::DSP*> dsps;
    CollectFilterDSPs(dsps, false);
    for (FMOD::DSP* dsp : dsps)
        FMOD_CHECKED(dsp->remove());
    m_ScheduledNode.RemoveFromList();
}

void AudioSource::Pause()
{
    m_Paused = true;
    UpdatePauseState();
}

void AudioSource::UnPause()
{
    m_Paused = false;
    UpdatePauseState();
}

// Combines three pauses: the application's, the listener's and the source's own. With the listener
// paused, UnPause clears m_Paused but the voices stay paused. Only the first two record a start
// time, so a pause by Pause alone does not move a scheduled start.
void AudioSource::UpdatePauseState()
{
    AudioManager* manager = GetAudioManagerPtr();
    if (manager == nullptr)
        return;
    bool pause;
    if (manager->m_ApplicationPause)
    {
        pause = true;
        RecordPauseStart();
    }
    else
    {
        pause = manager->m_ListenerPause || m_Paused;
        if (manager->m_ListenerPause)
            RecordPauseStart();
        else if (m_PauseStartRecorded)
        {
            // The schedule moves by the length of the pause: paused at clock 48000 and resumed at
            // 96000, a start set for 72000 moves to 120000.
            if (m_StartScheduled)
                ShiftScheduledTimes(CurrentDSPClock() - m_PauseStartClock);
            m_PauseStartClock = 0;
            m_PauseStartRecorded = false;
        }
    }
    if (IsLive(m_Channel))
    {
        m_Channel->SetPaused(pause);
        m_Channel->UpdatePauseState();
    }
    for (SoundChannel& oneShot : m_OneShots)
        if (IsLive(oneShot))
        {
            oneShot->SetPaused(pause);
            oneShot->UpdatePauseState();
        }
}

void AudioSource::RecordPauseStart()
{
    // UpdatePauseState can run many times during one pause; only the first reading may count, or
    // the shift would come out too short.
    if (m_PauseStartRecorded)
        return;
    m_PauseStartClock = CurrentDSPClock();
    m_PauseStartRecorded = true;
}

void AudioSource::ShiftScheduledTimes(uint64_t ticks)
{
    if (!IsLive(m_Channel) || !m_StartScheduled)
        return;
    // The audio manager set the start on the kit channel itself; the proxy's buffer
    // knows only what went through it.
    unsigned high = 0, low = 0;
    FMOD::Channel* kitChannel = m_Channel->GetFMODChannel();
    if (kitChannel != nullptr ? !FMOD_CHECKED(kitChannel->getDelay(FMOD::DELAYTYPE_DSPCLOCK_START, &high, &low))
                              : !FMOD_CHECKED(m_Channel->getDelay(FMOD::DELAYTYPE_DSPCLOCK_START, &high, &low)))
        return;
    // FMOD splits the 64-bit clock into two 32-bit halves. With high 1 and low 5 the start is
    // 4294967301; the carry from adding ticks reaches the high half because the sum is made in 64
    // bits.
    const uint64_t start = ((static_cast<uint64_t>(high) << 32) | low) + ticks;
    FMOD_CHECKED(m_Channel->setDelay(FMOD::DELAYTYPE_DSPCLOCK_START, static_cast<unsigned>(start >> 32), static_cast<unsigned>(start)));
}

bool AudioSource::IsPlaying() const
{
    if (m_ScheduledNode.IsInList() && !m_Paused)
        return true;
    if (!m_OneShots.empty() && !m_Paused)
        return true;
    // A start still waiting for Update has no channel yet but already counts as playing.
    if (!IsLive(m_Channel))
        return m_PendingPlayOnAwake;
    if (m_Channel->GetPaused())
        return false;
    bool playing = false;
    if (m_Channel->isPlaying(&playing) == FMOD::OK && playing)
        return true;
    // A voice whose sound still opens has no kit channel yet.
    return m_Channel->GetFMODChannel() == nullptr;
}

FMOD::Channel* AudioSource::GetMainChannel()
{
    return IsLive(m_Channel) ? m_Channel->GetFMODChannel() : nullptr;
}

void AudioSource::SetAudioClip(AudioClip* clip)
{
    const int32_t id = clip != nullptr ? clip->GetInstanceID() : 0;
    if (id == m_AudioClip.GetInstanceID())
        return;
    Stop(false);
    m_AudioClip = PPtr<AudioClip>(id);
}

// The producer stays in charge of the playback: Stop does not end attached channels, and SetPitch
// and SetLoop do not touch them. The source gives them its routing, filters and spatial update.
void AudioSource::AttachChannel(const SoundChannel& channel)
{
    if (IsAudioDisabled() || !IsLive(channel))
        return;
    SetupGroups();
    channel->setChannelGroup(m_DryGroup);
    ApplyFilters();
    ApplySettings();
    UpdateChannel(channel);
    UpdateSpatializerData();
    UpdateAmbisonicData();
    if (AudioManager* manager = GetAudioManagerPtr())
    {
        m_SourceNode.RemoveFromList();
        manager->AddSource(*this);
    }
    m_AttachedChannels.push_back(channel);
}

void AudioSource::DetachChannel(const SoundChannel& channel)
{
    size_t kept = 0;
    for (size_t i = 0; i < m_AttachedChannels.size(); ++i)
    {
        const SoundChannel& attached = m_AttachedChannels[i];
        if (attached.IsValid() && attached.Get() != channel.Get())
            m_AttachedChannels[kept++] = attached;
    }
    m_AttachedChannels.erase(m_AttachedChannels.begin() + kept, m_AttachedChannels.end());
    ReleaseFilterChain(false);
}

void AudioSource::RegisterWithManager()
{
    AudioManager* manager = GetAudioManagerPtr();
    if (manager == nullptr)
        return;
    m_SourceNode.RemoveFromList();
    manager->AddSource(*this);
    if (m_PlayOnAwake)
    {
        if (manager->GetActiveListener() != nullptr)
        {
            m_PendingPlayOnAwake = false;
            Play(0);
        }
        else
        {
            // Nobody can hear the sound without a listener, so the start waits for Update and only
            // the clip data is loaded ahead.
            m_PendingPlayOnAwake = true;
            if (AudioClip* clip = GetAudioClip())
                clip->LoadData();
        }
    }
    if (!m_AttachedChannels.empty())
    {
        SetupGroups();
        DropDeadChannels(m_AttachedChannels);
        for (SoundChannel& channel : m_AttachedChannels)
        {
            channel->setChannelGroup(m_DryGroup);
            UpdateChannel(channel);
            channel->setMute(m_Mute);
        }
        ApplyFilters();
        ApplySettings();
        UpdateSpatializerData();
        UpdateAmbisonicData();
    }
}

void AudioSource::ReleaseKitResources()
{
    Stop(true);
    if (GameObject* gameObject = GetGameObject())
        for (size_t i = 0; i < gameObject->GetComponentCount(); ++i)
        {
            Nuvro::Component* component = gameObject->GetComponentAt(i);
            if (AudioFilterEntry* filter = dynamic_cast<AudioFilterEntry*>(component))
                filter->ReleaseDSP();
        }
    // The data block came with the DSP from CreateDSP, so the pointer must not outlive it.
    m_SpatializerData = nullptr;
    if (m_SpatializerDSP != nullptr)
        FMOD_CHECKED(m_SpatializerDSP->release());
    m_SpatializerDSP = nullptr;
    FreeAmbisonicData();
    if (m_DryGroup != nullptr)
        FMOD_CHECKED(m_DryGroup->release());
    m_DryGroup = nullptr;
    if (m_WetGroup != nullptr)
        FMOD_CHECKED(m_WetGroup->release());
    m_WetGroup = nullptr;
    m_ScratchChannels.clear();
    DropDeadChannels(m_AttachedChannels);
    // Attached channels belong to other producers, so they are silenced and not stopped.
    for (SoundChannel& channel : m_AttachedChannels)
        channel->setMute(true);
    // Forced, because the attached channels are still in the list and would otherwise keep the
    // chain.
    ReleaseFilterChain(true);
    m_AttachedChannels.clear();
}

void AudioSource::UnregisterFromManager()
{
    ReleaseKitResources();
    if (AudioManager* manager = GetAudioManagerPtr())
        manager->RemoveSource(*this);
    else
    {
        m_SourceNode.RemoveFromList();
        m_ScheduledNode.RemoveFromList();
    }
}

void AudioSource::CleanupBeforeDestroy()
{
    // Only attached channels can still hold the filter chain here: disabling released
    // everything else, and sibling components may already be gone.
    if (!m_AttachedChannels.empty())
    {
        for (SoundChannel& channel : m_AttachedChannels)
            if (IsLive(channel))
                channel->Stop();
        m_AttachedChannels.clear();
        ReleaseFilterChain(false);
    }
    Super::CleanupBeforeDestroy();
}

// A rigidbody on the object itself or on any parent moves the source in fixed steps, so its
// channels are updated there too. The callers ask only while the mode is unknown and keep the
// answer.
AudioSource::UpdateMode AudioSource::DecideUpdateMode() const
{
    // Looked up by name: audio does not depend on the physics module, which may be absent.
    const TypeRecord* rigidbody = FindTypeByName("Rigidbody");
    if (rigidbody == nullptr)
        return kUpdateModeFrame;
    GameObject* gameObject = GetGameObject();
    for (Transform* transform = gameObject != nullptr ? gameObject->QueryComponent<Transform>() : nullptr; transform != nullptr;
         transform = transform->GetParent())
    {
        GameObject* owner = transform->GetGameObject();
        if (owner != nullptr && owner->QueryComponentByType(rigidbody) != nullptr)
            return kUpdateModeFixed;
    }
    return kUpdateModeFrame;
}

void AudioSource::Update()
{
    if (m_PendingPlayOnAwake)
    {
        // Cleared first so that a failed start is not tried again every frame.
        m_PendingPlayOnAwake = false;
        UpdateParameterCache();
        Play(0);
    }
    // Update and FixedUpdate share this decision, and whichever runs first makes it. After that
    // only the matching one updates the channels.
    if (m_UpdateMode == kUpdateModeUnknown)
        m_UpdateMode = DecideUpdateMode();
    if (m_UpdateMode == kUpdateModeFrame)
        UpdateChannels();
}

void AudioSource::FixedUpdate()
{
    if (m_UpdateMode == kUpdateModeUnknown)
        m_UpdateMode = DecideUpdateMode();
    if (m_UpdateMode == kUpdateModeFixed)
        UpdateChannels();
}

void AudioSource::PlayFromScript(uint64_t delay)
{
    if (delay != 0)
        WarningStringObject("Delayed playback via the optional argument of Play is deprecated. Use PlayDelayed instead!", GetInstanceID());
    // The factor is 1/44100, which turns samples into seconds: a delay of 44100 reaches Play as
    // 1.0.
    Play(static_cast<double>(delay) * 2.2675736961451248e-05);
}

void AudioSource::PlayDelayed(float delay)
{
    // A delay of 2 becomes Play(-2.0), and a negative delay counts as none.
    Play(delay < 0 ? 0.0 : -static_cast<double>(delay));
}

void AudioSource::SetPitchFromScript(float pitch)
{
    if (std::isinf(pitch))
    {
        WarningStringObject("Attempt to set pitch to infinite value from script ignored!", GetInstanceID());
        return;
    }
    if (std::isnan(pitch))
    {
        WarningStringObject("Attempt to set pitch to NaN value from script ignored!", GetInstanceID());
        return;
    }
    SetPitch(pitch);
}

void RegisterAudioSourceClass()
{
    RegisterObjectClass({&AudioSource::s_Type, AudioBehaviour::GetTypeStatic(), "AudioSource", "", "Audio", 82, sizeof(AudioSource),
                         &ProduceObjectOfType<AudioSource>});
}
