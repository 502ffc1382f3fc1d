#pragma once
// The live form of one mixer: a kit channel group per mixer group, arranged as the group
// tree under a permanently muted holding group "MuteGroup" (muted groups hand sources
// that one instead); every effect of the constant as a kit unit on its group's channel
// group, in constant order, and a "VUFader" last on the groups that need one; shared
// side-chain buffers between sends, receives and duckers; and every automatable value,
// blended from a start copy toward one target snapshot. Each update pushes only the
// values that changed to the kit, and suspends the master when nothing plays and its
// output is quiet.

#include <cstdint>
#include <memory>
#include <vector>

#include "Modules/Audio/AudioMixerConstant.h"
#include "Modules/Audio/AudioMixerUnits.h"
#include "Platform/SoundKit/SoundKit.h"

struct MixerEffectRuntime
{
    FMOD::DSP* unit = nullptr;
    FMOD::DSPConnection* wetConnection = nullptr;
    FMOD::DSPConnection* dryConnection = nullptr;
    // The wet level as a linear gain, and for a send the level its ramp reached.
    MixerSendLevels levels;
    float* sideChainBuffer = nullptr;
};

class AudioMixerRuntime
{
public:
    static std::unique_ptr<AudioMixerRuntime> Create(const AudioMixerConstant& constant, FMOD::System* system, int startSnapshotIndex,
                                                     bool suspensionEnabled);
    ~AudioMixerRuntime();
    AudioMixerRuntime(const AudioMixerRuntime&) = delete;
    AudioMixerRuntime& operator=(const AudioMixerRuntime&) = delete;

    // Releases every kit object; the constant stays with its mixer.
    void Destroy(FMOD::System* system);
    void Update(float deltaTime, float suspendThreshold);
    void TransitionToSnapshot(int index, float time);
    int FindSnapshotByName(const char* name) const;
    int FindExposedParameter(const char* name) const;
    void SetExposedOverride(int index, float value);
    void ClearExposedOverride(int index);
    void ClearAllExposedOverrides();
    int FindGroupIndex(const GUID& guid) const;
    FMOD::ChannelGroup* GetGroupChannelGroup(const GUID& guid) const;
    void AttachToOutput(FMOD::ChannelGroup* parent);
    void SetGroupMuted(int group, bool muted);
    void ApplyBypass();
    void SetSuspended(bool suspended);
    bool IsAnyChannelPlaying(FMOD::ChannelGroup* group) const;

    // The value curve of a transition type from start to end at weight w.
    static float TransitionCurve(uint32_t type, float start, float end, float weight);

    // State, for tests.
    const std::vector<float>& GetCurrentValues() const { return m_Current; }
    float GetTransitionWeight() const { return m_Weight; }
    int GetTargetSnapshot() const { return m_Target; }
    FMOD::ChannelGroup* GetChannelGroup(int group) const { return m_ChannelGroups[static_cast<size_t>(group)]; }
    FMOD::ChannelGroup* GetMutedHoldingGroup() const { return m_MuteGroup; }
    FMOD::DSP* GetVUFader(int group) const { return m_VUFaders[static_cast<size_t>(group)]; }
    const MixerEffectRuntime& GetEffect(int index) const { return m_Effects[static_cast<size_t>(index)]; }
    FaderState& GetGroupFader(int group) { return m_GroupFaders[static_cast<size_t>(group)]; }
    FaderState& GetEmbeddedFader(int group) { return m_EmbeddedFaders[static_cast<size_t>(group)]; }
    bool IsGroupMuted(int group) const { return m_Muted[static_cast<size_t>(group)] != 0; }

private:
    explicit AudioMixerRuntime(const AudioMixerConstant& constant) : m_Constant(constant) {}
    void CreateEffectUnit(FMOD::System* system, size_t index);
    void ApplyBypassRule(size_t index, float wetLevel);

    const AudioMixerConstant& m_Constant;
    std::vector<FMOD::ChannelGroup*> m_ChannelGroups;
    std::vector<FMOD::DSP*> m_VUFaders;
    std::unique_ptr<FaderState[]> m_EmbeddedFaders;
    std::unique_ptr<FaderState[]> m_GroupFaders;
    std::vector<MixerEffectRuntime> m_Effects;
    std::vector<float> m_Start;
    std::vector<float> m_Current;
    std::vector<float> m_Previous;
    std::vector<uint8_t> m_Changed;
    std::vector<float> m_Overrides;
    float m_Weight = 1.0f;
    float m_TransitionTime = 0.0f;
    std::vector<float> m_WeightedTargets;
    bool m_Weighted = false;
    int m_Target = 0;
    std::vector<uint8_t> m_Muted;
    FMOD::ChannelGroup* m_MuteGroup = nullptr;
    std::vector<float> m_SideChainStorage;
    FMOD::System* m_System = nullptr;
    bool m_Destroyed = false;
};

// Prints a failed kit call of the mixer to the console; true when it succeeded.
bool CheckMixerCall(FMOD::RESULT result, const char* file, int line);
