#pragma once
// A channel proxy: one voice of a sound instance. It exists before its kit channel (while
// the sound still opens, or when the kit could not start it yet), keeps the played
// instance referenced, and binds the kit channel when it gets one. SoundChannel is a weak
// reference to a proxy; it reads null once the proxy is gone.

#include "Modules/Audio/SoundManager.h"

class SoundChannelInstance
{
public:
    SoundChannelInstance(const SoundHandle& sound, bool paused);
    virtual ~SoundChannelInstance();
    SoundChannelInstance(const SoundChannelInstance&) = delete;
    SoundChannelInstance& operator=(const SoundChannelInstance&) = delete;

    // Binds the kit channel (null unbinds) and hands it this proxy as its user data.
    void SetFMODChannel(FMOD::Channel* channel);
    void ApplyBufferedParameters();
    void UpdateVolume();
    void UpdatePauseState();
    // Once per frame: a proxy whose kit channel ended is destroyed.
    void Update();
    // Stops the kit channel, leaves every list and destroys the proxy.
    void Stop();

    void SetPaused(bool paused);
    bool GetPaused() const { return m_Paused; }
    void SetVolume(float volume);
    float GetVolume() const { return m_Volume; }
    FMOD::Channel* GetFMODChannel() const { return m_FMODChannel; }
    const SoundHandle& GetSound() const { return m_Sound; }
    WeakPtr<SoundChannelInstance> GetWeakPtr() const { return WeakPtr<SoundChannelInstance>(m_WeakSelf); }

private:
    friend class SoundHandle::Instance;
    friend class SoundManager;

    SoundUserDataGeneric m_UserData;
    FMOD::Channel* m_FMODChannel = nullptr;
    SoundHandle m_Sound;
    ListNode<SoundChannelInstance> m_InstanceChannelsNode{this};
    ListNode<SoundChannelInstance> m_InstancePendingNode{this};
    ListNode<SoundChannelInstance> m_ManagerNode{this};
    float m_Volume = 1.0f;
    bool m_Paused = false;
    WeakPtr<SoundChannelInstance>::SharedData* m_WeakSelf;
};

template<>
struct SoundUserDataType<SoundChannelInstance>
{
    static constexpr const char* kName = "SoundChannelInstance";
};

class SoundChannel
{
public:
    SoundChannel() = default;
    explicit SoundChannel(SoundChannelInstance* instance) : m_Instance(instance != nullptr ? instance->GetWeakPtr() : WeakPtr<SoundChannelInstance>()) {}

    // A new proxy of the sound, linked into the manager's channel list.
    static SoundChannel Create(const SoundHandle& sound, bool paused);

    SoundChannelInstance* Get() const { return m_Instance.Get(); }
    SoundChannelInstance* operator->() const { return Get(); }
    bool IsValid() const { return Get() != nullptr; }

private:
    WeakPtr<SoundChannelInstance> m_Instance;
};
