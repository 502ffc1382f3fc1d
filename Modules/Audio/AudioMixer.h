#pragma once
// The audio mixer asset: AudioMixer owns its constant (read from the stored data) and,
// once used, its runtime; AudioMixerGroup is one bus, found by its GUID; AudioMixerSnapshot
// one named set of values. A mixer's master group feeds a group of another mixer (its
// output group) or the audio manager's "FX_UseVol"; the audio manager updates every
// loaded mixer each frame. Chains of outputs never close on themselves: a link that
// would is refused, and every walk along a chain stops at a mixer it has already seen.
//
// Stream forms after the name. AudioMixerGroup: "m_AudioMixer", "m_GroupID" (GUID),
// "m_Children" (vector of references, align). AudioMixerSnapshot: "m_AudioMixer",
// "m_SnapshotID". AudioMixer: "m_OutputGroup", "m_MasterGroup", "m_Snapshots" (vector of
// references, align), "m_StartSnapshot", "m_SuspendThreshold" (float),
// "m_EnableSuspend" (bool, align), "m_UpdateMode" (int, align), "m_MixerConstant"
// (align).

#include <memory>
#include <string>
#include <vector>

#include "Modules/Audio/AudioManagedObjects.h"
#include "Modules/Audio/AudioMixerConstant.h"
#include "Modules/Audio/AudioMixerRuntime.h"
#include "Runtime/BaseClasses/NamedObject.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Serialization/TransferFwd.h"

namespace FMOD
{
class ChannelGroup;
class DSP;
} // namespace FMOD
class AudioMixer;
class AudioMixerGroup;

// A capture tap on a group: while the mixer's runtime lives, a unit at the end of the
// group's chain copies each block into the buffer as far as it has room (positions in
// floats) and passes its input on, or silence when the output is muted. The unit reads
// the record on the kit's mixer thread; nothing else touches it while the unit lives.
struct MixerSink
{
    PPtr<AudioMixerGroup> group;
    float* buffer = nullptr;
    int32_t capacity = 0;
    int32_t writePosition = 0;
    FMOD::DSP* dsp = nullptr;
    bool muteOutput = false;
};

class AudioMixerGroup : public NamedObject
{
public:
    typedef NamedObject Super;
    AudioMixerGroup(MemLabelId label, int creationMode) : NamedObject(label, creationMode) {}
    const TypeRecord* GetTypeInfo() const override { return GetTypeStatic(); }
    static TypeRecord s_Type;
    static const TypeRecord* GetTypeStatic() { return &s_Type; }
    NUVRO_DECLARE_FIELD_TRANSFERS;
    void OnLoaded(int loadMode) override;

    AudioMixer* GetAudioMixer() const;

    std::vector<PPtr<AudioMixerGroup>> m_Children;
    PPtr<Object> m_AudioMixer;
    GUID m_GroupID;
};

class AudioMixerSnapshot : public NamedObject
{
public:
    typedef NamedObject Super;
    AudioMixerSnapshot(MemLabelId label, int creationMode) : NamedObject(label, creationMode) {}
    const TypeRecord* GetTypeInfo() const override { return GetTypeStatic(); }
    static TypeRecord s_Type;
    static const TypeRecord* GetTypeStatic() { return &s_Type; }
    NUVRO_DECLARE_FIELD_TRANSFERS;
    void OnLoaded(int loadMode) override;

    PPtr<Object> m_AudioMixer;
    GUID m_SnapshotID;
};

class AudioMixer : public NamedObject, public AudioMixerEntry
{
public:
    typedef NamedObject Super;
    AudioMixer(MemLabelId label, int creationMode);
    ~AudioMixer() override;
    const TypeRecord* GetTypeInfo() const override { return GetTypeStatic(); }
    static TypeRecord s_Type;
    static const TypeRecord* GetTypeStatic() { return &s_Type; }
    NUVRO_DECLARE_FIELD_TRANSFERS;
    void CleanupBeforeDestroy() override;
    void OnLoaded(int loadMode) override;
    void CheckConsistency() override;
    void ResetToDefaults() override;

    // What the audio manager calls.
    void Update(float deltaTime) override;
    bool UpdatesInUnscaledTime() const override { return m_UpdateMode != 0; }
    void ReleaseRuntime() override;
    void RerouteIfOutputTo(const AudioMixerEntry* mixer) override;

    bool EnsureRuntime();
    void SetCurrentSnapshot(AudioMixerSnapshot* snapshot);
    int FindSnapshotIndex(const AudioMixerSnapshot* snapshot);
    int GetStartSnapshotIndex();
    bool SetFloat(const char* name, float value);
    bool ClearFloat(const char* name);
    void ClearAllFloats();
    void ResetToStartState();
    FMOD::ChannelGroup* GetGroupChannelGroup(const GUID& group);
    void WakeOutputChain();
    void ApplyRouting();
    void ApplyMuteSolo();
    // Sets the output group; refused (false, with an error) when the group's mixer leads
    // back to this one.
    bool SetOutputGroup(AudioMixerGroup* group);
    // The mixer the output group belongs to; null without one.
    AudioMixer* GetOutputMixer() const;

    // Takes the constant (a loaded one, or one built by a test); an invalid one is
    // refused with an error and the mixer stays without one.
    bool SetConstant(std::unique_ptr<AudioMixerConstant> constant);
    const AudioMixerConstant* GetConstant() const { return m_Constant.get(); }
    AudioMixerRuntime* GetRuntime() const { return m_Runtime.get(); }

    // The capture taps; their units are made with the runtime and released with it,
    // which also empties the list. Records keep their address while listed.
    std::vector<std::unique_ptr<MixerSink>>& GetSinks() { return m_Sinks; }
    // Gives every sink without a unit one (dropping sinks without a buffer).
    void CreateSinks();
    void ReleaseSinks();

    PPtr<AudioMixerGroup> m_MasterGroup;
    std::vector<PPtr<AudioMixerSnapshot>> m_Snapshots;
    PPtr<AudioMixerSnapshot> m_StartSnapshot;
    PPtr<AudioMixerGroup> m_OutputGroup;
    float m_SuspendThreshold = -80.0f;
    bool m_EnableSuspend = true;
    int32_t m_UpdateMode = 0;

private:
    void RouteOutput();
    // Releases the runtime and the constant, and the runtimes of the mixers that output
    // into this one (their constants stay).
    void Cleanup();

    std::unique_ptr<AudioMixerConstant> m_Constant;
    std::unique_ptr<AudioMixerRuntime> m_Runtime;
    std::vector<std::unique_ptr<MixerSink>> m_Sinks;
};

// Re-routes the sources and mixers whose output is a group of the mixer (all of them for
// null).
void RerouteMixerDependents(const AudioMixer* mixer);

void RegisterAudioMixerClasses();
