#pragma once
// A channel proxy: one voice of a sound instance. It exists before its kit channel (while
// the sound still opens, or when the kit could not start it yet), keeps every parameter
// set on it in a buffer, and replays the buffered ones once, in a fixed order, when a kit
// channel is bound. Later parameters go straight to the kit. SoundChannel is a weak
// reference to a proxy; it reads null once the proxy is gone.

#include "Modules/Audio/SoundManager.h"

struct AudioAmbisonicData;

class SoundChannelInstance
{
public:
    // Dirty bits of the parameter buffer; kBufferedBit is set whenever anything is stored
    // while no kit channel is bound.
    enum : uint32_t
    {
        kPositionBit = 1u << 0,
        kVelocityBit = 1u << 1,
        kMinDistanceBit = 1u << 6,
        kMaxDistanceBit = 1u << 7,
        kPanLevelBit = 1u << 8,
        kSpreadBit = 1u << 9,
        kGroupBit = 1u << 11,
        kDelayBit = 1u << 12,  // plus the delay type
        kPanBit = 1u << 20,
        kPositionPCMBit = 1u << 21,
        kPriorityBit = 1u << 22,
        kReverbBit = 1u << 23,
        kMuteBit = 1u << 24,
        kLoopBit = 1u << 25,
        kBufferedBit = 1u << 26,
    };
    static constexpr int kDelayTypeCount = 4;

    struct ParameterBuffer
    {
        FMOD::VECTOR pos{};
        FMOD::VECTOR vel{};
        float minDist = 0;
        float maxDist = 0;
        float panlevel = 0;
        float spread = 0;
        FMOD::ChannelGroup* group = nullptr;
        unsigned delayhi[kDelayTypeCount] = {};
        unsigned delaylo[kDelayTypeCount] = {};
        float pan = 0;
        unsigned position_pcm = 0;
        int priority = 0;
        FMOD::REVERB_CHANNELPROPERTIES reverbproperties{};
        bool mute = false;
        bool loop = false;
        uint32_t dirty = 0;

        // Replays every dirty group once, in a fixed order, and clears its bits.
        void Apply(FMOD::Channel* channel);
    };

    SoundChannelInstance(const SoundHandle& sound, bool paused);
    virtual ~SoundChannelInstance();
    SoundChannelInstance(const SoundChannelInstance&) = delete;
    SoundChannelInstance& operator=(const SoundChannelInstance&) = delete;

    // Binds the kit channel (null unbinds), hands it this proxy as its user data and the
    // end callback, and replays the buffer.
    void SetFMODChannel(FMOD::Channel* channel);
    void ApplyBufferedParameters();
    void UpdateVolume();
    void UpdatePitch();
    void UpdatePauseState();
    // Once per frame: a position the kit was not ready for is tried again, and a pending
    // proxy of a loaded sound is started again.
    void Update();
    // Leaves every list and is destroyed before it returns.
    void Stop();
    // Makes this voice's ambisonic decoder from the plug-in of the given kind that the
    // audio settings name, with the source's decoder data, once; a bound voice gets it
    // between its kit channel and its group. The decoder, or null when no plug-in matched.
    FMOD::DSP* AttachAmbisonicDecoder(uint32_t pluginKind, AudioAmbisonicData* data);
    FMOD::DSP* GetAmbisonicDSP() const { return m_AmbisonicDSP; }

    FMOD::RESULT set3DAttributes(const FMOD::VECTOR* pos, const FMOD::VECTOR* vel);
    FMOD::RESULT set3DMinMaxDistance(float minDist, float maxDist);
    FMOD::RESULT set3DPanLevel(float panlevel);
    FMOD::RESULT set3DSpread(float spread);
    FMOD::RESULT setChannelGroup(FMOD::ChannelGroup* group);
    FMOD::RESULT setDelay(FMOD::DELAYTYPE delaytype, unsigned delayhi, unsigned delaylo);
    FMOD::RESULT setMute(bool mute);
    FMOD::RESULT setPan(float pan);
    FMOD::RESULT setPriority(int priority);
    FMOD::RESULT setReverbProperties(const FMOD::REVERB_CHANNELPROPERTIES* reverbproperties);
    FMOD::RESULT SetPositionPCM(unsigned samples);
    FMOD::RESULT SetLoop(bool loop);
    FMOD::RESULT getDelay(FMOD::DELAYTYPE delaytype, unsigned* delayhi, unsigned* delaylo) const;
    // The buffered properties until a kit channel is bound.
    FMOD::RESULT getReverbProperties(FMOD::REVERB_CHANNELPROPERTIES* reverbproperties) const;
    FMOD::RESULT isPlaying(bool* playing);
    FMOD::RESULT isVirtual(bool* isVirtual);

    static FMOD::RESULT FMODChannelCallback(FMOD::Channel* channel, FMOD::CHANNEL_CALLBACKTYPE type, void* data1, void* data2);

    void SetPaused(bool paused);
    bool GetPaused() const { return m_Paused; }
    void SetVolume(float volume);
    float GetVolume() const { return m_Volume; }
    FMOD::Channel* GetFMODChannel() const { return m_FMODChannel; }
    const SoundHandle& GetSound() const { return m_Sound; }
    const ParameterBuffer& GetParameterBuffer() const { return m_Parameters; }
    WeakPtr<SoundChannelInstance> GetWeakPtr() const { return WeakPtr<SoundChannelInstance>(m_WeakSelf); }

    // Written by the audio source, then applied with the matching update.
    float m_Volume = 1.0f;
    float m_OneShotVolume = 1.0f;
    float m_Pitch = 1.0f;
    float m_DopplerPitch = 1.0f;
    float m_AttenuationVolume = 1.0f;
    float m_AmbisonicGain = 1.0f;  // folded into m_Volume by the audio source
    bool m_Paused = false;
    uint8_t m_ChannelFlags = 0;  // bit 0: one-shot voice (m_OneShotVolume applies)

private:
    friend class SoundHandle::Instance;
    friend class SoundManager;

    // Stores while unbound (returns true), else clears the bits for a kit call.
    bool Buffer(uint32_t bits);
    void TryStartPending();

    ParameterBuffer m_Parameters;
    SoundUserDataGeneric m_UserData;
    void ReleaseAmbisonicDecoder();

    FMOD::Channel* m_FMODChannel = nullptr;
    FMOD::DSP* m_AmbisonicDSP = nullptr;
    SoundHandle m_Sound;
    ListNode<SoundChannelInstance> m_InstanceChannelsNode{this};
    ListNode<SoundChannelInstance> m_InstancePendingNode{this};
    ListNode<SoundChannelInstance> m_ManagerNode{this};
    float m_BaseFactors[2] = {1.0f, 1.0f};
    float m_BaseFrequency = 1.0f;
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
