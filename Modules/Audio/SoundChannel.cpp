/*
 * Runs one voice from its creation, possibly before the kit can play it, to its destruction. A
 * setter stores its value in the parameter buffer and asks Buffer whether a kit channel is bound;
 * if not, the value waits, otherwise it goes to the kit at once. SetFMODChannel binds a channel
 * that was started paused, replays the buffer, then applies volume, pitch and pause state, which
 * live outside the buffer. Update retries refused starts and positions. Stop and the kit's end
 * callback delete the proxy, so raw pointers to it must not be used after either.
 */
#include "Modules/Audio/SoundChannel.h"

#include <algorithm>

#include "Modules/Audio/AudioManager.h"
#include "Modules/Audio/AudioPluginEffect.h"
#include "Modules/Audio/SampleClip.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Memory/MemoryLabels.h"

namespace
{
// A voice that ran out in the mix is gone from the kit until the kit's next update
// delivers its end notice, and calls on it in between answer ERR_INVALID_HANDLE. That
// only says the voice has ended (its end notice follows), so it is no fault and counts
// as done; any other failure is logged with the call's text and goes on.
FMOD::RESULT SettleChannelCall(FMOD::RESULT result, int line, const char* text)
{
    if (result == FMOD::ERR_INVALID_HANDLE)
        return FMOD::OK;
    CheckFMODCall(result, __FILE__, line, text);
    return result;
}
} // namespace

// A macro, so that __LINE__ is the line of the kit call and not of the helper. It yields the
// settled result, which the setters return.
#define SOUND_CHANNEL_CHECKED(call, text) SettleChannelCall((call), __LINE__, (text))

// The new proxy joins only the manager's list, through which UpdateChannels reaches it. The sound
// instance that creates the channel adds it to its own channel and pending lists.
SoundChannelInstance::SoundChannelInstance(const SoundHandle& sound, bool paused)
    : m_Paused(paused),
      m_UserData(MakeSoundUserData(this)),
      m_Sound(sound),
      m_WeakSelf(NewThreadSharedObject<WeakPtr<SoundChannelInstance>::SharedData>(kMemAudio, this))
{
    SoundManager* manager = GetSoundManager();
    AssertMsg(manager != nullptr, "A sound channel needs the sound manager");
    if (manager != nullptr)
        manager->m_Channels.push_back(m_ManagerNode);
}

SoundChannelInstance::~SoundChannelInstance()
{
    // The decoder and the three list links go first, so that a list walk cannot meet a voice that
    // is being torn down.
    ReleaseAmbisonicDecoder();
    m_InstanceChannelsNode.RemoveFromList();
    m_InstancePendingNode.RemoveFromList();
    m_ManagerNode.RemoveFromList();
    SoundHandle::Instance* instance = m_Sound.GetInstance();
    // Only a stream with a non-empty resource goes back to its clip here. The instance reads null
    // when its weak record was already cleared, and the clip may be gone before its sound.
    if (instance != nullptr && (instance->GetMode() & FMOD::MODE_CREATESTREAM) != 0 && instance->GetResource().m_Size != 0)
        if (SampleClip* clip = instance->GetClip())
            clip->ReleaseEndedStream(instance);
    // From here on weak references read null, so a SoundChannel still held by a caller turns
    // invalid rather than pointing at freed memory.
    m_WeakSelf->ClearObjectAndRelease();
    // m_Sound goes last, as a member: it may queue the instance for disposal.
}

// Tells a setter where its value goes. The setter must have written the value to m_Parameters
// first, since only the bits are marked here. True means the value waits for the bind; false means
// a kit channel exists and the setter must call it.
bool SoundChannelInstance::Buffer(uint32_t bits)
{
    if (m_FMODChannel == nullptr)
    {
        // Apply tests kBufferedBit before anything else, so without it the stored values would not
        // be replayed.
        m_Parameters.dirty |= bits | kBufferedBit;
        return true;
    }
    // A direct call replaces what still waited under these bits. A position of 1000 left for a
    // retry is dropped when 2000 is set, and the bit comes back only if the kit is not ready for
    // 2000 either.
    m_Parameters.dirty &= ~bits;
    return false;
}

void SoundChannelInstance::SetFMODChannel(FMOD::Channel* channel)
{
    m_FMODChannel = channel;
    if (channel == nullptr)
        return;
    // A decoder attached while the voice was unbound had no channel to join, so it is added now.
    if (m_AmbisonicDSP != nullptr)
        FMOD_CHECKED(channel->addDSP(m_AmbisonicDSP, NULL));
    FMOD::Channel* fmodchannel = channel;
    // The callback finds the proxy through this record, so the record is set before the callback.
    // It is a member of the proxy, and its address is good only while the proxy lives.
    FMOD_CHECKED(fmodchannel->setUserData(&m_UserData));
    FMOD_CHECKED(fmodchannel->setCallback(FMODChannelCallback));
    // UpdatePitch multiplies by this rate, so it has to be read before the parameters are applied.
    FMOD_CHECKED(fmodchannel->getFrequency(&m_BaseFrequency));
    ApplyBufferedParameters();
}

void SoundChannelInstance::ParameterBuffer::Apply(FMOD::Channel* channel)
{
    if ((dirty & kBufferedBit) == 0)
        return;
    dirty &= ~kBufferedBit;
    // Reports whether one of the given bits was set and clears them together, so a group goes out
    // at most once per replay, whatever the kit answers.
    auto take = [this](uint32_t bits) {
        bool set = (dirty & bits) != 0;
        dirty &= ~bits;
        return set;
    };
    if (take(kMuteBit))
        FMOD_CHECKED(channel->setMute(mute));
    if (take(kLoopBit))
        channel->setMode(loop ? FMOD::MODE_LOOP_NORMAL : FMOD::MODE_LOOP_OFF);
    if (take(kPositionPCMBit))
        FMOD_CHECKED(channel->setPosition(position_pcm, FMOD::TIMEUNIT_PCM));
    if (take(kGroupBit))
        FMOD_CHECKED(channel->setChannelGroup(group));
    if (take(kPriorityBit))
        FMOD_CHECKED(channel->setPriority(priority));
    if (take(kReverbBit))
        FMOD_CHECKED(channel->setReverbProperties(&reverbproperties));
    const FMOD::DELAYTYPE delayOrder[] = {FMOD::DELAYTYPE_DSPCLOCK_START, FMOD::DELAYTYPE_DSPCLOCK_END, FMOD::DELAYTYPE_DSPCLOCK_PAUSE};
    // A delay type is marked by kDelayBit shifted by its value: the four types cover bits 12 to
    // 15, and type 2 has bit 14.
    for (FMOD::DELAYTYPE delaytype : delayOrder)
        if (take(kDelayBit << delaytype))
            FMOD_CHECKED(channel->setDelay(delaytype, delayhi[delaytype], delaylo[delaytype]));
    if (take(kPanBit))
        FMOD_CHECKED(channel->setPan(pan));
    // The kit takes both vectors in one call, so either bit sends the pair; a vector that was not
    // set goes out as zero.
    if (take(kPositionBit | kVelocityBit))
        FMOD_CHECKED(channel->set3DAttributes(&pos, &vel));
    // The stored distances are passed on unclamped, as are the pan level and spread below; the
    // limits are applied in the bound setters.
    if (take(kMinDistanceBit | kMaxDistanceBit))
        FMOD_CHECKED(channel->set3DMinMaxDistance(minDist, maxDist));
    if (take(kPanLevelBit))
        FMOD_CHECKED(channel->set3DPanLevel(panlevel));
    if (take(kSpreadBit))
        FMOD_CHECKED(channel->set3DSpread(spread));
}

void SoundChannelInstance::ApplyBufferedParameters()
{
    if (m_FMODChannel == nullptr)
        return;
    m_Parameters.Apply(m_FMODChannel);
    UpdateVolume();
    UpdatePitch();
    // The pause state comes last. The kit channel was started paused, so nothing is heard before
    // its volume and pitch are in place.
    UpdatePauseState();
}

void SoundChannelInstance::UpdateVolume()
{
    if (m_FMODChannel == nullptr)
        return;
    // Volume 0.5 with attenuation 0.8 and both base factors at 1 gives 0.4; on a one-shot voice
    // with a one-shot volume of 0.5 that becomes 0.2.
    float mixVolume = m_AttenuationVolume * m_Volume * m_BaseFactors[0] * m_BaseFactors[1];
    if ((m_ChannelFlags & 1u) != 0)
        mixVolume *= m_OneShotVolume;
    SOUND_CHANNEL_CHECKED(m_FMODChannel->setVolume(mixVolume), "m_FMODChannel->setVolume(mixVolume)");
}

void SoundChannelInstance::UpdatePitch()
{
    // The kit wants a rate, not a ratio: pitch 1.5 and Doppler pitch 1 on a base frequency of
    // 48000 give 72000.
    if (m_FMODChannel != nullptr)
        SOUND_CHANNEL_CHECKED(m_FMODChannel->setFrequency(m_Pitch * m_DopplerPitch * m_BaseFrequency), "m_FMODChannel->setFrequency(frequency)");
}

void SoundChannelInstance::UpdatePauseState()
{
    if (m_FMODChannel != nullptr)
        SOUND_CHANNEL_CHECKED(m_FMODChannel->setPaused(m_Paused), "m_FMODChannel->setPaused(paused)");
}

void SoundChannelInstance::SetPaused(bool paused)
{
    // Without a kit channel only this field changes, and the bind applies it later.
    m_Paused = paused;
    UpdatePauseState();
}

void SoundChannelInstance::SetVolume(float volume)
{
    m_Volume = volume;
    UpdateVolume();
}

FMOD::RESULT SoundChannelInstance::set3DAttributes(const FMOD::VECTOR* pos, const FMOD::VECTOR* vel)
{
    // A null vector leaves the stored one as it was. Once bound, the pointers go to the kit as
    // given, null included.
    if (pos != nullptr)
        m_Parameters.pos = *pos;
    if (vel != nullptr)
        m_Parameters.vel = *vel;
    if (Buffer(kPositionBit | kVelocityBit))
        return FMOD::OK;
    FMOD::RESULT result = m_FMODChannel->set3DAttributes(pos, vel);
    return SOUND_CHANNEL_CHECKED(result, "m_FMODChannel->set3DAttributes(pos, vel)");
}

FMOD::RESULT SoundChannelInstance::set3DMinMaxDistance(float minDist, float maxDist)
{
    m_Parameters.minDist = minDist;
    m_Parameters.maxDist = maxDist;
    if (Buffer(kMinDistanceBit | kMaxDistanceBit))
        return FMOD::OK;
    // The kit refuses a negative minimum or a maximum below it.
    minDist = minDist > 0.0f ? minDist : 0.0f;
    // Compared with the minimum after its own clamp: -1 and -5 become 0 and 0, while 10 and 4
    // become 10 and 10. The buffer keeps the values as the caller gave them.
    maxDist = minDist < maxDist ? maxDist : minDist;
    FMOD::RESULT result = m_FMODChannel->set3DMinMaxDistance(minDist, maxDist);
    return SOUND_CHANNEL_CHECKED(result, "m_FMODChannel->set3DMinMaxDistance(minDist, maxDist)");
}

FMOD::RESULT SoundChannelInstance::set3DPanLevel(float panlevel)
{
    m_Parameters.panlevel = panlevel;
    if (Buffer(kPanLevelBit))
        return FMOD::OK;
    FMOD::RESULT result = m_FMODChannel->set3DPanLevel(std::clamp(panlevel, 0.0f, 1.0f));
    return SOUND_CHANNEL_CHECKED(result, "m_FMODChannel->set3DPanLevel(panlevel)");
}

FMOD::RESULT SoundChannelInstance::set3DSpread(float spread)
{
    m_Parameters.spread = spread;
    if (Buffer(kSpreadBit))
        return FMOD::OK;
    FMOD::RESULT result = m_FMODChannel->set3DSpread(std::clamp(spread, 0.0f, 360.0f));
    return SOUND_CHANNEL_CHECKED(result, "m_FMODChannel->set3DSpread(spread)");
}

FMOD::RESULT SoundChannelInstance::setChannelGroup(FMOD::ChannelGroup* group)
{
    // Only the pointer is kept, so a group set before the bind must still exist when the buffer is
    // replayed.
    m_Parameters.group = group;
    if (Buffer(kGroupBit))
        return FMOD::OK;
    FMOD::RESULT result = m_FMODChannel->setChannelGroup(group);
    return SOUND_CHANNEL_CHECKED(result, "m_FMODChannel->setChannelGroup(group)");
}

FMOD::RESULT SoundChannelInstance::setDelay(FMOD::DELAYTYPE delaytype, unsigned delayhi, unsigned delaylo)
{
    // The type indexes the two delay arrays and shifts the dirty bit, so it must lie between 0 and
    // 3 before either is touched.
    if (delaytype < 0 || delaytype >= kDelayTypeCount)
        return FMOD::ERR_INVALID_PARAM;
    m_Parameters.delayhi[delaytype] = delayhi;
    m_Parameters.delaylo[delaytype] = delaylo;
    if (Buffer(kDelayBit << delaytype))
        return FMOD::OK;
    FMOD::RESULT result = m_FMODChannel->setDelay(delaytype, delayhi, delaylo);
    return SOUND_CHANNEL_CHECKED(result, "m_FMODChannel->setDelay(delaytype, delayhi, delaylo)");
}

FMOD::RESULT SoundChannelInstance::setMute(bool mute)
{
    m_Parameters.mute = mute;
    if (Buffer(kMuteBit))
        return FMOD::OK;
    FMOD::RESULT result = m_FMODChannel->setMute(mute);
    return SOUND_CHANNEL_CHECKED(result, "m_FMODChannel->setMute(mute)");
}

FMOD::RESULT SoundChannelInstance::setPan(float pan)
{
    m_Parameters.pan = pan;
    if (Buffer(kPanBit))
        return FMOD::OK;
    FMOD::RESULT result = m_FMODChannel->setPan(pan);
    return SOUND_CHANNEL_CHECKED(result, "m_FMODChannel->setPan(pan)");
}

FMOD::RESULT SoundChannelInstance::setPriority(int priority)
{
    m_Parameters.priority = priority;
    if (Buffer(kPriorityBit))
        return FMOD::OK;
    FMOD::RESULT result = m_FMODChannel->setPriority(priority);
    return SOUND_CHANNEL_CHECKED(result, "m_FMODChannel->setPriority(priority)");
}

FMOD::RESULT SoundChannelInstance::setReverbProperties(const FMOD::REVERB_CHANNELPROPERTIES* reverbproperties)
{
    if (reverbproperties != nullptr)
        m_Parameters.reverbproperties = *reverbproperties;
    if (Buffer(kReverbBit))
        return FMOD::OK;
    FMOD::RESULT result = m_FMODChannel->setReverbProperties(reverbproperties);
    return SOUND_CHANNEL_CHECKED(result, "m_FMODChannel->setReverbProperties(reverbproperties)");
}

FMOD::RESULT SoundChannelInstance::SetPositionPCM(unsigned samples)
{
    m_Parameters.position_pcm = samples;
    if (Buffer(kPositionPCMBit))
        return FMOD::OK;
    FMOD::RESULT result = m_FMODChannel->setPosition(samples, FMOD::TIMEUNIT_PCM);
    // Not an error for the caller: the position stays marked and Update sends it again. Other
    // failures are logged, and the answer is OK in each case.
    if (result == FMOD::ERR_NOTREADY)
        m_Parameters.dirty |= kPositionPCMBit | kBufferedBit;
    else
        SOUND_CHANNEL_CHECKED(result, "result");
    return FMOD::OK;
}

FMOD::RESULT SoundChannelInstance::SetLoop(bool loop)
{
    m_Parameters.loop = loop;
    if (Buffer(kLoopBit))
        return FMOD::OK;
    FMOD::RESULT result = m_FMODChannel->setMode(loop ? FMOD::MODE_LOOP_NORMAL : FMOD::MODE_LOOP_OFF);
    return SOUND_CHANNEL_CHECKED(result, "m_FMODChannel->setMode(loop ? FMOD_LOOP_NORMAL : FMOD_LOOP_OFF)");
}

// Answers from what setDelay stored, without asking the kit. Either output may be null when the
// caller needs just one half.
FMOD::RESULT SoundChannelInstance::getDelay(FMOD::DELAYTYPE delaytype, unsigned* delayhi, unsigned* delaylo) const
{
    if (delaytype < 0 || delaytype >= kDelayTypeCount)
        return FMOD::ERR_INVALID_PARAM;
    if (delayhi != nullptr)
        *delayhi = m_Parameters.delayhi[delaytype];
    if (delaylo != nullptr)
        *delaylo = m_Parameters.delaylo[delaytype];
    return FMOD::OK;
}

FMOD::RESULT SoundChannelInstance::isPlaying(bool* playing)
{
    if (m_FMODChannel == nullptr)
    {
        *playing = false;
        return FMOD::OK;
    }
    FMOD::RESULT result = m_FMODChannel->isPlaying(playing);
    // An ended voice gets a definite false here, because the settled result is OK and the caller
    // will read the flag.
    if (result == FMOD::ERR_INVALID_HANDLE)
        *playing = false;
    return SOUND_CHANNEL_CHECKED(result, "m_FMODChannel->isPlaying(playing)");
}

FMOD::RESULT SoundChannelInstance::getReverbProperties(FMOD::REVERB_CHANNELPROPERTIES* reverbproperties) const
{
    if (m_FMODChannel == nullptr)
    {
        *reverbproperties = m_Parameters.reverbproperties;
        return FMOD::OK;
    }
    const FMOD::RESULT result = m_FMODChannel->getReverbProperties(reverbproperties);
    // A voice that has ended answers like an unbound one, with the properties last stored here.
    if (result == FMOD::ERR_INVALID_HANDLE)
    {
        *reverbproperties = m_Parameters.reverbproperties;
        return FMOD::OK;
    }
    return result;
}

FMOD::RESULT SoundChannelInstance::isVirtual(bool* isVirtual)
{
    if (m_FMODChannel == nullptr)
    {
        *isVirtual = true;
        return FMOD::OK;
    }
    FMOD::RESULT result = m_FMODChannel->isVirtual(isVirtual);
    // An ended voice is heard no more than one without a kit channel.
    if (result == FMOD::ERR_INVALID_HANDLE)
        *isVirtual = true;
    return SOUND_CHANNEL_CHECKED(result, "m_FMODChannel->isVirtual(isVirtual)");
}

void SoundChannelInstance::TryStartPending()
{
    SoundHandle::Instance* instance = m_Sound.GetInstance();
    // The sound must have finished loading; until then the proxy simply stays pending.
    if (instance == nullptr || instance->GetLoadState() != SoundHandle::kLoadStateLoaded || instance->GetSound() == nullptr)
        return;
    FMOD::Channel* kitChannel = nullptr;
    // A refusal is not logged here, since this runs each frame and CreateChannel or
    // PlayPendingChannels has already reported the first one.
    if (GetSoundManager()->GetFMODSystem()->playSound(-1, instance->GetSound(), true, &kitChannel) != FMOD::OK || kitChannel == nullptr)
        return;
    m_InstancePendingNode.RemoveFromList();
    SetFMODChannel(kitChannel);
}

void SoundChannelInstance::Update()
{
    if (m_FMODChannel == nullptr)
    {
        // A start the kit refused while the sound was loaded (not ready, or a failed start
        // of a pending proxy) is tried again each frame until it starts or is stopped.
        if (m_InstancePendingNode.IsInList())
            TryStartPending();
        return;
    }
    // The bit is cleared only on success, so any refusal leaves the position for the next frame
    // without a message.
    if ((m_Parameters.dirty & kPositionPCMBit) != 0 && m_FMODChannel->setPosition(m_Parameters.position_pcm, FMOD::TIMEUNIT_PCM) == FMOD::OK)
        m_Parameters.dirty &= ~kPositionPCMBit;
}

void SoundChannelInstance::ReleaseAmbisonicDecoder()
{
    if (m_AmbisonicDSP == nullptr)
        return;
    FMOD_CHECKED(m_AmbisonicDSP->release());
    // Cleared because Stop releases the decoder and the destructor then comes through here again.
    m_AmbisonicDSP = nullptr;
}

FMOD::DSP* SoundChannelInstance::AttachAmbisonicDecoder(uint32_t pluginKind, AudioAmbisonicData* data)
{
    AudioManager* manager = GetAudioManagerPtr();
    AudioPluginEffect* plugin = manager != nullptr ? manager->FindAmbisonicDecoderPlugin(pluginKind) : nullptr;
    if (plugin == nullptr)
        return nullptr;
    // A later call returns the decoder already made and ignores its new data. If creation gave
    // null, the next call tries again.
    if (m_AmbisonicDSP == nullptr)
    {
        m_AmbisonicDSP = plugin->CreateDSP(manager->GetFMODSystem(), nullptr, nullptr, data, nullptr);
        if (m_AmbisonicDSP != nullptr && m_FMODChannel != nullptr)
            FMOD_CHECKED(m_FMODChannel->addDSP(m_AmbisonicDSP, NULL));
    }
    return m_AmbisonicDSP;
}

void SoundChannelInstance::Stop()
{
    ReleaseAmbisonicDecoder();
    if (m_FMODChannel != nullptr)
    {
        // The kit's end callback destroys a bound proxy; should the kit not raise it, the
        // proxy goes here, as callers rely on it being gone.
        WeakPtr<SoundChannelInstance> self = GetWeakPtr();
        // Copied to a local because the end callback may delete this proxy inside stop(); after
        // that only locals may be used.
        FMOD::Channel* channel = m_FMODChannel;
        SOUND_CHANNEL_CHECKED(channel->stop(), "m_FMODChannel->stop()");
        if (!self.IsAlive())
            return;
        // The proxy is about to go, so a late end notice must not find its record on the channel.
        channel->setUserData(nullptr);
    }
    delete this;
}

FMOD::RESULT SoundChannelInstance::FMODChannelCallback(FMOD::Channel* channel, FMOD::CHANNEL_CALLBACKTYPE type, void*, void*)
{
    FMOD::Channel* fmodchannel = channel;
    void* userData = nullptr;
    if (!FMOD_CHECKED(fmodchannel->getUserData((void**)&userData)))
        return FMOD::OK;
    SoundChannelInstance* proxy = GetSoundUserDataObject<SoundChannelInstance>(userData);
    // A record of another type gives null, and notices other than the end of the voice need no
    // action.
    if (proxy == nullptr || type != FMOD::CHANNEL_CALLBACKTYPE_END)
        return FMOD::OK;
    // The user data points into the proxy, so it is taken off the channel before the proxy is
    // deleted.
    FMOD_CHECKED(fmodchannel->setUserData(NULL));
    proxy->m_FMODChannel = nullptr;
    delete proxy;
    return FMOD::OK;
}

// Nothing owns the new proxy through the returned weak reference; dropping that reference leaves
// the voice running until Stop or its end notice.
SoundChannel SoundChannel::Create(const SoundHandle& sound, bool paused)
{
    return SoundChannel(new SoundChannelInstance(sound, paused));
}
