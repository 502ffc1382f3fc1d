#include "Modules/Audio/SoundChannel.h"

#include "Modules/Audio/AudioManager.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Memory/MemoryLabels.h"

SoundChannelInstance::SoundChannelInstance(const SoundHandle& sound, bool paused)
    : m_UserData(MakeSoundUserData(this)),
      m_Sound(sound),
      m_Paused(paused),
      m_WeakSelf(NewThreadSharedObject<WeakPtr<SoundChannelInstance>::SharedData>(kMemAudio, this))
{
    SoundManager* manager = GetSoundManager();
    AssertMsg(manager != nullptr, "A sound channel needs the sound manager");
    if (manager != nullptr)
        manager->m_Channels.push_back(m_ManagerNode);
}

SoundChannelInstance::~SoundChannelInstance()
{
    m_WeakSelf->ClearObjectAndRelease();
}

void SoundChannelInstance::SetFMODChannel(FMOD::Channel* channel)
{
    m_FMODChannel = channel;
    if (channel == nullptr)
        return;
    FMOD_CHECKED(channel->setUserData(&m_UserData));
    UpdatePauseState();
}

void SoundChannelInstance::ApplyBufferedParameters()
{
    UpdateVolume();
}

void SoundChannelInstance::UpdateVolume()
{
    if (m_FMODChannel != nullptr)
        FMOD_CHECKED(m_FMODChannel->setVolume(m_Volume));
}

void SoundChannelInstance::UpdatePauseState()
{
    if (m_FMODChannel != nullptr)
        FMOD_CHECKED(m_FMODChannel->setPaused(m_Paused));
}

void SoundChannelInstance::SetPaused(bool paused)
{
    m_Paused = paused;
    UpdatePauseState();
}

void SoundChannelInstance::SetVolume(float volume)
{
    m_Volume = volume;
    UpdateVolume();
}

void SoundChannelInstance::Update()
{
    if (m_FMODChannel == nullptr)
        return;
    bool playing = false;
    if (m_FMODChannel->isPlaying(&playing) == FMOD::OK && playing)
        return;
    // The voice ended: the proxy goes, and with it its reference to the sound.
    m_FMODChannel = nullptr;
    Stop();
}

void SoundChannelInstance::Stop()
{
    if (m_FMODChannel != nullptr)
    {
        FMOD::Channel* channel = m_FMODChannel;
        m_FMODChannel = nullptr;
        channel->stop();
    }
    m_InstanceChannelsNode.RemoveFromList();
    m_InstancePendingNode.RemoveFromList();
    m_ManagerNode.RemoveFromList();
    // The handle goes last: it may hand the instance to the disposal queue.
    delete this;
}

SoundChannel SoundChannel::Create(const SoundHandle& sound, bool paused)
{
    return SoundChannel(new SoundChannelInstance(sound, paused));
}
